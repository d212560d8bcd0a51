// The wall-time ratio of 4 threads to 1 on the yielding frame of 5 x 5 bays
// and 20 storeys (yielding_frame_deck.h): the whole process run with
// OMP_NUM_THREADS=1 and with OMP_NUM_THREADS=4, OMP_DYNAMIC=false so that
// four means four on a busy machine. The runs go in pairs, alternately
// (1 then 4, 4 then 1, ...), so that a drift of the machine's speed falls on
// both sides; the ratio is taken pair by pair and its median printed, with
// the machine's load average before each pair and whether the two reports
// agree byte for byte once the time stamps and CPU seconds are masked.
//
//   frame_threads_bench [PAIRS] [STEPS] [THREADS] [PROGRAM]
//
// PAIRS 5, STEPS 3000, THREADS 4 and the build's own kelvoran by default.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

double load_average() {
  std::ifstream in("/proc/loadavg");
  double l = -1.0;
  in >> l;
  return l;
}

// One run with the given thread count; its wall-clock seconds (negative when
// the program failed).
double run(const std::string& exe, const fs::path& dir, int threads, const std::string& out) {
  const std::string cmd = "cd '" + dir.string() + "' && printf '%s\\n%s\\n%s\\n' '" + dir.string() +
                          "' frame.dat '" + out + "' | OMP_DYNAMIC=false OMP_NUM_THREADS=" +
                          std::to_string(threads) + " '" + exe + "' > /dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (rc != 0) {
    std::fprintf(stderr, "%s with %d thread(s): exit status %d\n", exe.c_str(), threads, WEXITSTATUS(rc));
    return -s;
  }
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  kvbench::YieldingFrame f;
  f.storeys = 20;
  f.bays = 5;
  f.steps = argc > 2 ? std::max(2, std::atoi(argv[2])) : 3000;
  const int threads = argc > 3 ? std::max(2, std::atoi(argv[3])) : 4;
  const std::string exe = argc > 4 ? argv[4] : KELVORAN_EXE;

  const fs::path dir = fs::temp_directory_path() / ("kelvoran_threads_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "frame.dat") << kvbench::yielding_frame_deck(f);

  std::printf("frame %d x %d x %d storeys, %d elements, %d steps: %d thread(s) against 1, %d pair(s)\n", f.bays,
              f.bays, f.storeys, f.elements(), f.steps, threads, pairs);
  std::printf("%-5s %8s %10s %10s %8s\n", "pair", "load", "1 thread s", "n thread s", "ratio");
  std::vector<double> ratios;
  bool failed = false;
  bool same = true;
  const std::string one_out = "one.out";
  const std::string many_out = "many.out";
  for (int p = 0; p < pairs; ++p) {
    const double load = load_average();
    double one = 0.0;
    double many = 0.0;
    // Alternate which side runs first.
    if (p % 2 == 0) {
      one = run(exe, dir, 1, one_out);
      many = run(exe, dir, threads, many_out);
    } else {
      many = run(exe, dir, threads, many_out);
      one = run(exe, dir, 1, one_out);
    }
    failed = failed || one < 0.0 || many < 0.0;
    same = same && kvbench::masked(dir / one_out) == kvbench::masked(dir / many_out);
    ratios.push_back(many / one);
    std::printf("%-5d %8.2f %10.2f %10.2f %8.3f\n", p + 1, load, one, many, many / one);
  }
  const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("ratio %d:1 median %.3f (min %.3f, max %.3f), load %.2f at the end; reports %s%s\n", threads,
              median(ratios), *lo, *hi, load_average(), same ? "identical" : "DIFFER",
              failed ? "; a run FAILED" : "");
  std::printf("(deck and reports in %s)\n", dir.string().c_str());
  return failed || !same ? 1 : 0;
}
