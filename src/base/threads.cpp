#include "base/threads.h"

#include "base/globals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace kv {

namespace {

bool fixed_threads = false;

// Processors that no other task of the machine is running on just now: the
// kernel's count of runnable tasks less this process's own running threads
// (its idle solver threads may still be spinning). The load average would do
// as well, but it lags: it still counts a run that ended a minute ago.
int idle_processors(int processors) {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (f == nullptr) return processors;
  double l1 = 0.0;
  double l5 = 0.0;
  double l15 = 0.0;
  int running = 0;
  int tasks = 0;
  const int got = std::fscanf(f, "%lf %lf %lf %d/%d", &l1, &l5, &l15, &running, &tasks);
  std::fclose(f);
  if (got != 5) return processors;
  int own = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::FILE* t = std::fopen((task.path() / "stat").c_str(), "r");
    if (t == nullptr) continue;
    char line[512];
    const std::size_t len = std::fread(line, 1, sizeof line - 1, t);
    std::fclose(t);
    line[len] = '\0';
    // The state follows the command name in parentheses, which may hold blanks.
    const char* close = std::strrchr(line, ')');
    if (close != nullptr && close[1] == ' ' && close[2] == 'R') ++own;
  }
  return std::clamp(processors - std::max(0, running - own), 1, processors);
}

}  // namespace

void fix_worker_threads(bool fixed) { fixed_threads = fixed; }

namespace {
int least_elements = 0;  // set by a test, 0: the default
}

void pass_threads_from(int elements) { least_elements = elements; }

int pass_threads(int nelem) {
  static const int least = [] {
    const char* v = std::getenv("KELVORAN_PASS_MIN_ELEMENTS");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : 64;
  }();
  if (nelem < (least_elements > 0 ? least_elements : least)) return 1;
  if (titles().ibug != 0 || titles().ibugm != 0) return 1;
  return worker_threads();
}

int worker_threads() {
#ifdef _OPENMP
  // Threads that wait for one another's columns while the one they wait for
  // is descheduled cost far more than they save: a kernel takes the
  // processors that are idle at its start. The runtime's own rule, on the load
  // average, applies only where OMP_DYNAMIC asks for it.
  static const bool runtime_rule = [] {
    const bool asked = std::getenv("OMP_DYNAMIC") != nullptr;
    if (!asked) omp_set_dynamic(0);
    return asked;
  }();
  // Within a parallel part (a kernel a threaded pass over the elements
  // reaches) one thread: the rule's own words are the master's.
  if (omp_in_parallel()) return 1;
  const int most = omp_get_max_threads();
  if (most <= 1 || fixed_threads || runtime_rule) return most;
  // Read again at most twice a second: a solution that factors at every step
  // must not read /proc at every step.
  static int idle = 0;
  static std::chrono::steady_clock::time_point read_at;
  const auto now = std::chrono::steady_clock::now();
  if (idle == 0 || now - read_at > std::chrono::milliseconds(500)) {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    idle = idle_processors(processors > 0 ? processors : most);
    read_at = now;
  }
  return std::min(most, idle);
#else
  return 1;
#endif
}

}  // namespace kv
