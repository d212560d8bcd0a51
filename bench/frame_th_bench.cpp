// The step loop of a yielding building's time history: a generated frame of
// type-9 members with bilinear hinges (yielding_frame_deck.h) under a
// two-component ground record, average acceleration. Each program runs the
// deck with the given steps and with one step; the difference over the steps
// between is the step loop alone, without the input and the set-up. Prints
// per program the seconds per step and per element-step (CPU seconds of the
// process, less disturbed by other work on a shared machine than the wall
// clock, which is printed too), and whether the reports of the programs agree
// once the time stamps and CPU seconds are masked.
//
//   frame_th_bench STOREYS BAYS STEPS [RUNS] [OTHER_EXE ...]
//
// With OTHER_EXE (say the build before a change) the programs run side by
// side, alternately, each timing the best of RUNS. OMP_NUM_THREADS is 1 unless
// the environment sets it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_run.h"
#include "yielding_frame_deck.h"

namespace {

namespace fs = std::filesystem;

using kvbench::masked;
using kvbench::Timing;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s STOREYS BAYS STEPS [RUNS] [OTHER_EXE ...]\n", argv[0]);
    return 2;
  }
  kvbench::YieldingFrame f;
  f.storeys = std::max(1, std::atoi(argv[1]));
  f.bays = std::max(1, std::atoi(argv[2]));
  f.steps = std::max(2, std::atoi(argv[3]));
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
  std::vector<std::string> exes{KELVORAN_EXE};
  for (int a = 5; a < argc; ++a) exes.emplace_back(argv[a]);

  const fs::path dir = fs::temp_directory_path() / ("kelvoran_th_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "long.dat") << kvbench::yielding_frame_deck(f);
  kvbench::YieldingFrame one = f;
  one.steps = 1;
  std::ofstream(dir / "one.dat") << kvbench::yielding_frame_deck(one);

  std::vector<Timing> full(exes.size()), start(exes.size());
  for (int r = 0; r < runs; ++r)
    for (std::size_t e = 0; e < exes.size(); ++e) {
      const std::string tag = std::to_string(e);
      const Timing a = kvbench::run_program(exes[e], dir, "long.dat", "long" + tag + ".out");
      const Timing b = kvbench::run_program(exes[e], dir, "one.dat", "one" + tag + ".out");
      full[e].cpu = std::min(full[e].cpu, a.cpu);
      full[e].wall = std::min(full[e].wall, a.wall);
      start[e].cpu = std::min(start[e].cpu, b.cpu);
      start[e].wall = std::min(start[e].wall, b.wall);
    }

  std::printf("frame %d x %d x %d storeys, %d elements, %d steps, best of %d run(s)\n", f.bays, f.bays, f.storeys,
              f.elements(), f.steps, runs);
  std::printf("%-4s %10s %12s %14s %12s  %s\n", "exe", "run s cpu", "ms/step cpu", "us/elem-step", "ms/step wall",
              "program");
  const double steps = f.steps - 1;
  double first = 0.0;
  for (std::size_t e = 0; e < exes.size(); ++e) {
    const double per = (full[e].cpu - start[e].cpu) / steps;
    const double wall = (full[e].wall - start[e].wall) / steps;
    if (e == 0) first = per;
    std::printf("%-4zu %10.2f %12.3f %14.3f %12.3f  %s", e, full[e].cpu, 1e3 * per, 1e6 * per / f.elements(),
                1e3 * wall, exes[e].c_str());
    if (e > 0) {
      const bool same = masked(dir / "long0.out") == masked(dir / ("long" + std::to_string(e) + ".out"));
      std::printf("  (the first takes %.2f of its time; reports %s)", first / per, same ? "identical" : "DIFFER");
    }
    std::printf("\n");
  }
  std::printf("(decks and reports in %s)\n", dir.string().c_str());
  return 0;
}
