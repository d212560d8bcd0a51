/*
 * Runs the program under test in temporary folders and reads back what it wrote. fresh_dir makes a
 * uniquely named folder and records it with a GoogleTest listener, which removes a test's folders
 * once that test passes and those made outside any test once the whole program passes. run_deck
 * writes the deck, and run_with_answers feeds an answers file to the executable through the shell
 * and captures the console; run_deck then reads the output file. The remaining helpers turn report
 * text into comparable pieces.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kvtest {

namespace fs = std::filesystem;

namespace {

// The folders made by fresh_dir: those of a test are removed when it passes,
// those made outside a test when the whole program passes. A failing test
// keeps its folders for a look at what the program wrote.
class RunFolders : public ::testing::EmptyTestEventListener {
 public:
  // The lock guards both lists, since add may run alongside the listener callbacks; a folder made
  // while no test is running goes to the program's list.
  void add(const fs::path& p) {
    std::lock_guard lock(mutex_);
    (::testing::UnitTest::GetInstance()->current_test_info() ? test_ : program_).push_back(p);
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    std::lock_guard lock(mutex_);
    if (info.result()->Passed()) remove(test_);
    // The list is cleared even after a failure, so a failing test's folders are forgotten and kept
    // rather than removed later with the program's.
    test_.clear();
  }
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    std::lock_guard lock(mutex_);
    if (unit.Passed()) remove(program_);
    program_.clear();
  }

 private:
  static void remove(const std::vector<fs::path>& dirs) {
    std::error_code ec;
    for (const fs::path& p : dirs) fs::remove_all(p, ec);
  }
  std::mutex mutex_;
  std::vector<fs::path> test_, program_;
};

// The static initialiser runs once, so the listener is appended only once however often this is
// called.
RunFolders& run_folders() {
  // Owned by GoogleTest's listener list once appended.
  static RunFolders* folders = [] {
    auto* f = new RunFolders;
    ::testing::UnitTest::GetInstance()->listeners().Append(f);
    return f;
  }();
  return *folders;
}

// Registered before the tests run, so that the folders of the first test are
// removed too.
[[maybe_unused]] const bool kFoldersRegistered = (run_folders(), true);

}  // namespace

fs::path fresh_dir(const std::string& tag) {
  // The pid separates concurrent test processes and the counter separates calls within one, e.g.
  // tag "deck", pid 4242, third call gives kvtest_deck_4242_2.
  static std::atomic<int> counter{0};
  fs::path p = fs::temp_directory_path() /
               ("kvtest_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // Clears whatever an earlier process with the same pid left under this name.
  fs::remove_all(p);
  fs::create_directories(p);
  run_folders().add(p);
  return p;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<double> row_numbers(const std::string& line) {
  std::istringstream l(line);
  std::vector<double> v;
  // Stops at the first item that is not a number, e.g. "12 3.5 -1e-3 FIXED 7" gives {12, 3.5,
  // -0.001}.
  for (double x = 0.0; l >> x;) v.push_back(x);
  return v;
}

int counted_warnings(const std::string& console) {
  const std::size_t at = console.find(" WARNING MESSAGES");
  // Takes the last "AND" before the count, e.g. "0 ERROR AND 2 WARNING MESSAGES" leaves " 2"
  // between them, which gives 2.
  const std::size_t and_at = at == std::string::npos ? at : console.rfind("AND", at);
  if (and_at == std::string::npos) return -1;
  return std::stoi(console.substr(and_at + 3, at - and_at - 3));
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

RunResult run_with_answers(const fs::path& dir, const std::string& answers, int time_limit) {
  RunResult r;
  r.dir = dir;
  write_file(dir / "answers.txt", answers);
  // The shell exits normally with timeout's code, so a killed run shows as status 137, not -1.
  const std::string limit = time_limit > 0 ? "timeout -s KILL " + std::to_string(time_limit) + " " : "";
  std::string cmd = "cd '" + dir.string() + "' && " + limit + "'" + std::string(KELVORAN_EXE) +
                    "' < answers.txt > console.txt 2>&1";
  int rc = std::system(cmd.c_str());
  // -1 only when the shell itself ended by a signal.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.console = read_file(dir / "console.txt");
  return r;
}

RunResult run_deck(const std::string& deck, const std::string& tag, int time_limit) {
  fs::path dir = fresh_dir(tag);
  write_file(dir / "input.dat", deck);
  // Answers one per line: the folder, the input name, the output name.
  RunResult r = run_with_answers(dir, dir.string() + "\ninput.dat\noutput.out\n", time_limit);
  r.output = read_file(dir / "output.out");
  return r;
}

std::string mask_volatile(const std::string& text) {
  static const std::regex time_re("TIME: \\d\\d:\\d\\d:\\d\\d, DATE: \\d\\d-[A-Z]{3}-\\d\\d");
  static const std::regex cpu_re("CPU TIME( *)[ 0-9.]{8} SEC");
  std::string s = std::regex_replace(text, time_re, "TIME: hh:mm:ss, DATE: dd-MON-yy");
  // The eight-character number field becomes eight characters of fixed text, and the captured
  // blanks are kept, so the columns stay aligned.
  return std::regex_replace(s, cpu_re, "CPU TIME$1    x.xx SEC");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::string rstrip_lines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::size_t keep = end;
    while (keep > start && text[keep - 1] == ' ') --keep;
    out.append(text, start, keep - start);
    if (!last) out += '\n';
    start = end + 1;
  }
  return out;
}

fs::path case_path(const std::string& name) { return fs::path(KELVORAN_CASES) / name; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // EXPECT records the failure but lets the test go on with the text unchanged.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace kvtest
