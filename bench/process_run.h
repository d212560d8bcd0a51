// One run of a program on a deck, as a user runs it (the three answers
// piped in), timed in CPU seconds of the process (less disturbed by other
// work on a shared machine than the wall clock, which is kept too); and a
// report with its time stamps and CPU seconds masked, so that the reports of
// two builds compare.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "children_cpu.h"

namespace kvbench {

struct Timing {
  double cpu = 1e300;
  double wall = 1e300;
  bool failed = false;
};

// OMP_NUM_THREADS is 1 unless the environment sets it.
inline Timing run_program(const std::string& exe, const std::filesystem::path& dir, const std::string& deck,
                          const std::string& out) {
  const char* threads = std::getenv("OMP_NUM_THREADS");
  const std::string env = std::string("OMP_NUM_THREADS=") + (threads != nullptr ? threads : "1") + ' ';
  const std::string cmd = "cd '" + dir.string() + "' && printf '%s\\n%s\\n%s\\n' '" + dir.string() + "' '" + deck +
                          "' '" + out + "' | " + env + "'" + exe + "' > /dev/null 2>&1";
  const double c0 = children_cpu();
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  Timing t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.cpu = children_cpu() - c0;
  t.failed = rc != 0;
  if (t.failed) std::fprintf(stderr, "%s on %s: exit status %d\n", exe.c_str(), deck.c_str(), WEXITSTATUS(rc));
  return t;
}

// A file's whole text.
inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string masked(const std::filesystem::path& p) {
  static const std::regex clock("[0-9]{1,2}:[0-9]{2}:[0-9]{2}");
  static const std::regex date("[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}");
  // The field's blanks too: a run of ten seconds or more takes one more digit.
  static const std::regex cpu("(CPU TIME) *[0-9]+\\.[0-9]+");
  std::string t = std::regex_replace(read_text(p), clock, "HH:MM:SS");
  t = std::regex_replace(t, date, "DD/MM/YY");
  return std::regex_replace(t, cpu, "$1 T");
}

}  // namespace kvbench
