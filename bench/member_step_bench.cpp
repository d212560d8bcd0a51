// The segmented members' and the brace's step loops, as a user runs them:
// an R/C cantilever 24 x 16, L 100, 8 segments, its tip driven +2, -2, +2,
// 0 in at several steps a leg (end sections, and one section a segment), a
// frame of such members, 2 x 2 bays, its roof driven +-3 in (the unbalance
// carried and dropped), and the member decks of the suite. Prints per deck the
// CPU seconds of each program (best of RUNS; the wall clock's too), the first
// program's time over each other's, and whether their reports agree once the
// time stamps and CPU seconds are masked. A member costs more a step where its
// step is larger (more corrections, more passes of its own equilibrium): the
// cantilever runs at 48 to 384 steps a leg to show how.
//
//   member_step_bench [RUNS] [OTHER_EXE ...]
//
// With OTHER_EXE (say the build before a change) the programs run side by
// side, alternately.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process_run.h"

namespace {

namespace fs = std::filesystem;

// One R/C set: the 24 x 16 section with hardening bars, `nseg` segments.
std::string rc_set(char family, int nseg) {
  return std::string("'R/CONCRETE") + family + "' " + std::to_string(nseg) +
         " 60000.0 29.0E6 3 24.0 16.0 0.0 0.0 4 6 4000.0 0.01 0.015 0.0 1.5\n"
         " 0 0.0 0.0 0.0 384.0 0 3 0.01 0 1.5E6 1.0 1 3 1.0 3 1.0 0 0.0 "
         "60000.0 1.0 0.0 0.0 0.09\n"
         " 0.5 4.0 0.0 0.0\n";
}

// The step records of a driven joint: +amp, -amp, (+amp,) 0 in.
std::string legs(const std::string& joint, const char* unbal, int steps, const char* amp, bool twice) {
  const std::string n = std::to_string(steps);
  std::string d = "0 " + n + " 0 " + unbal + " 0.0\n1 " + joint + " 0 0 FX 1.0\n0 0 0 0 END 0\n";
  d += std::string("'UP' ") + amp + " 0.0 0.0 " + n + "\n'DOWN' -" + amp + " 0.0 0.0 " + n + "\n";
  if (twice) d += std::string("'UP2' ") + amp + " 0.0 0.0 " + n + "\n";
  d += "'BACK' 0.0 0.0 0.0 " + n + "\n'END' 0.0 0.0 0.0 0\nSTOP\n";
  return d;
}

// The cantilever of the R/C members' cycled decks, `family` '1' or '2'.
std::string cycled_cantilever(char family, int steps) {
  std::string d;
  d += "STR\n'R/C CANTILEVER 24 X 16, L 100, 8 SEGMENTS, BARS HARDENING 0.01'\n";
  d += "2 1 2 0 0 1.0\n1 0.0 0.0 0.0 1 0\n2 0.0 0.0 100.0 1 0\n1.0 0.0 0.0 0.0 "
       "1.0 0.0\n";
  d += "1 1 1 1 1 1 1 0 0\n2 1 0 0 0 0 0 0 0\n1\n" + rc_set(family, 8);
  d += "0 0 0 F\n1\nSTABILITY 'C1' 1 1 2 0.0 1.0 0.0 0.0 0.0 0\n0 0 F\n0.0 "
       "0.0\n";
  return d + "SOL4\n'TIP CYCLED'\n" + legs("2", "T", steps, "2.0", true);
}

// A frame of two bays (200 in) and two storeys (120 in) of 'R/CONCRETE2'
// members, 4 segments each, its roof driven +-3 in.
std::string cycled_frame(const char* unbal, int steps) {
  std::string d = "STR\n'R/C FRAME 2 X 2, END SECTIONS'\n9 1 9 0 0 1.0\n";
  for (int j = 0; j < 9; ++j) {
    d += std::to_string(j + 1) + " " + std::to_string(200 * (j % 3)) + ".0 0.0 " + std::to_string(120 * (j / 3)) +
         ".0 1 0\n";
  }
  d += "1.0 0.0 0.0 0.0 1.0 0.0\n";
  for (int j = 1; j <= 9; ++j) {
    d += std::to_string(j) + (j <= 3 ? " 1 1 1 1 1 1" : j == 7 ? " 1 1 0 1 0 1" : " 0 1 0 1 0 1") + " 0 0\n";
  }
  d += "10\n";
  for (int k = 0; k < 10; ++k) d += rc_set('2', 4);
  d += "0 0 0 F\n10\n";
  const int ends[10][2] = {{1, 4}, {4, 7}, {2, 5}, {5, 8}, {3, 6}, {6, 9}, {4, 5}, {5, 6}, {7, 8}, {8, 9}};
  for (int k = 0; k < 10; ++k) {
    const std::string e = std::to_string(k + 1);
    d += "STABILITY 'E" + e + "' " + e + " " + std::to_string(ends[k][0]) + " " + std::to_string(ends[k][1]) +
         " 0.0 1.0 0.0 0.0 0.0 0\n";
  }
  d += "0 0 F\n0.0 0.0\n";
  return d + "SOL4\n'ROOF CYCLED'\n" + legs("7", unbal, steps, "3.0", false);
}

struct Deck {
  std::string name;
  std::string text;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  std::vector<std::string> exes{KELVORAN_EXE};
  for (int a = 2; a < argc; ++a) exes.emplace_back(argv[a]);

  std::vector<Deck> decks;
  for (int steps : {48, 96, 192, 384})
    decks.push_back({"rc2_cycled_" + std::to_string(steps), cycled_cantilever('2', steps)});
  decks.push_back({"rc1_cycled_96", cycled_cantilever('1', 96)});
  for (const char* unbal : {"T", "F"}) decks.push_back({std::string("rc2_frame_96_") + unbal, cycled_frame(unbal, 96)});
  for (const char* name :
       {"rc_end_member_sol4_tip_push", "rc_end_member_sol4_axial_push", "rc_end_member_sol4_guided_push",
        "rc_member_sol2_guided_sine", "stability2_sol4_pinned_column", "stability_sol4_pinned_column",
        "stability_sol4_buckling_column_16seg_unbal_t", "stability2_sol2_guided_sine", "mc_end_member_sol4_axial_push",
        "mc_end_member_sol2_guided_sine", "brace_shaken"}) {
    decks.push_back({name, kvbench::read_text(fs::path(KV_CASES_DIR) / (std::string(name) + ".dat"))});
  }

  const fs::path dir = fs::temp_directory_path() / ("kelvoran_member_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::printf(
      "best of %d run(s); CPU seconds of the process (wall clock in "
      "brackets)\n",
      runs);
  std::printf("%-46s", "deck");
  for (std::size_t e = 0; e < exes.size(); ++e) std::printf(" %17s", ("program " + std::to_string(e)).c_str());
  std::printf("\n");
  for (const Deck& d : decks) {
    std::ofstream(dir / (d.name + ".dat")) << d.text;
    std::vector<kvbench::Timing> best(exes.size());
    for (int r = 0; r < runs; ++r) {
      for (std::size_t e = 0; e < exes.size(); ++e) {
        const kvbench::Timing t =
            kvbench::run_program(exes[e], dir, d.name + ".dat", d.name + "_" + std::to_string(e) + ".out");
        best[e].cpu = std::min(best[e].cpu, t.cpu);
        best[e].wall = std::min(best[e].wall, t.wall);
        best[e].failed = best[e].failed || t.failed;
      }
    }
    std::printf("%-46s", d.name.c_str());
    for (const kvbench::Timing& t : best) std::printf(" %7.3f (%7.3f)", t.cpu, t.wall);
    for (std::size_t e = 1; e < exes.size(); ++e) {
      const bool same = kvbench::masked(dir / (d.name + "_0.out")) ==
                        kvbench::masked(dir / (d.name + "_" + std::to_string(e) + ".out"));
      std::printf("  0/%zu %.2f, reports %s", e, best[0].cpu / best[e].cpu, same ? "identical" : "differ");
    }
    for (std::size_t e = 0; e < exes.size(); ++e) {
      if (best[e].failed) std::printf("  (program %zu failed)", e);
    }
    std::printf("\n");
  }
  std::printf("(decks and reports in %s)\n", dir.string().c_str());
  return 0;
}
