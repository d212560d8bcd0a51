// The cap on the bytes a run writes holds for every writer, not only the step
// loops: a static solution of many load cases and repeated "READ" listings
// end the run at the cap as a long pushover does. The cap is lowered here so
// that no test writes gigabytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include "base/globals.h"
#include "driver/main_program.h"
#include "elements/eledsp.h"
#include "materials/matdsp.h"
#include "solutions/run_limits.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct InProcessRun {
  int status = 0;
  std::string console;
  std::string output;
  std::uintmax_t written = 0;  // bytes of every file the run made
};

InProcessRun run_capped(const std::string& deck, long long cap) {
  materials::register_builtin_materials();
  elements::register_builtin_elements();
  kv::reset_globals();
  solutions::set_output_limit(cap);
  const fs::path dir = kvtest::fresh_dir("outcap");
  kvtest::write_file(dir / "input.dat", deck);
  std::istringstream answers(dir.string() + "\ninput.dat\noutput.out\n");
  std::streambuf* old = std::cin.rdbuf(answers.rdbuf());
  testing::internal::CaptureStdout();
  InProcessRun r;
  r.status = kv::main_program();
  r.console = testing::internal::GetCapturedStdout();
  std::cin.rdbuf(old);
  solutions::set_output_limit(solutions::kMaxOutputBytes);
  kv::reset_globals();
  r.output = kvtest::read_file(dir / "output.out");
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != "input.dat") r.written += e.file_size();
  return r;
}

const std::string kPortal =
    "STR\n'PORTAL FRAME'\n4 1 1 0 0 1.0\n1 0.0 0.0 0.0 1 0\n2 0.0 0.0 144.0 1 0\n3 240.0 0.0 144.0 1 0\n"
    "4 240.0 0.0 0.0 1 0\n1.0 0.0 0.0 0.0 1.0 0.0\n1 1 1 1 1 1 1 1 3\n1\n"
    "3D-BEAM 29.0E6 11.2E6 20.0 10.0 10.0 5.0 300.0 900.0\n0 0 0 F\n3\n"
    "3D-BEAM 'C1' 1 1 2 1.0 0.0 0.0 0.0 0.0 0.0 0 0\n3D-BEAM 'B' 1 2 3 0.0 0.0 1.0 0.0 0.0 0.0 0 0\n"
    "3D-BEAM 'C2' 1 4 3 1.0 0.0 0.0 0.0 0.0 0.0 0 0\n0 0 F\n0.0 0.0\n";

// 300 load cases of wind at the top: each prints its own pages.
std::string many_load_cases() {
  std::string d = kPortal + "SOL1\n'300 LOAD CASES'\n300 0\n";
  for (int lc = 1; lc <= 300; ++lc) d += std::to_string(lc) + " 2 0 0 FX 1000.0\n";
  return d + "0 0 0 0 END 0\nSTOP\n";
}

const std::string kSpring =
    "STR\n'SPRING'\n2 1 2 0 0 1.0\n1 0.0 0.0 0.0 1 0\n2 1.0 0.0 0.0 1 0\n1.0 0.0 0.0 0.0 1.0 0.0\n"
    "1 1 1 1 1 1 1 0 0\n2 1 1 1 1 1 1 0 0\n1\nBILINEAR 100.0 10.0 5.0 10.0 0.0\n0 0 0 F\n1\n"
    "SPRING 'S1' 1 1 2 1 0.0 0.0 1.0 0.0 0.0 0.0 0\n0 0 F\n0.0 0.0\n";

// A pushover of 200 steps writing node 2's history, printed 40 times.
std::string many_reads() {
  std::string d = kSpring +
                  "SOL4\n'PUSH'\n0 200 1 F 0.0\n'JOINT FX' 2 20 0 0 0\nEND\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n"
                  "'PUSH' 0.3 0.0 0.0 200\n'END' 0.0 0.0 0.0 0\n";
  for (int k = 0; k < 40; ++k) d += "'READ UNIT=20'\n";
  return d + "STOP\n";
}

// The same pushover printing every one of its 400 steps.
std::string many_steps() {
  return kSpring +
         "SOL4\n'PUSH'\n0 1 0 F 0.0\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n'PUSH' 0.3 0.0 0.0 400\n"
         "'END' 0.0 0.0 0.0 0\nSTOP\n";
}

// The input line of the command the console names.
std::string command_at(const std::string& deck, const std::string& console) {
  static const std::regex re(" \\*\\*\\* ERROR IN THE COMMAND AT INPUT LINE +([0-9]+): ");
  std::smatch m;
  if (!std::regex_search(console, m, re)) return "";
  std::istringstream in(deck);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n)
    if (n == std::stoi(m[1].str())) return line;
  return "";
}

struct CapCase {
  const char* name;
  std::string deck;
  const char* command;  // the command the cap ends
};

TEST(OutputCap, EveryWriterStopsTheRunAtTheCap) {
  constexpr long long kCap = 60000;
  const std::string message = "     *** THE OUTPUT FILES HAVE PASSED      60000 BYTES\n     SOLN IS ABORTED\n";
  const CapCase cases[] = {
      {"static load cases", many_load_cases(), "SOL1"},
      {"history listings", many_reads(), "'READ UNIT=20'"},
      {"pushover steps", many_steps(), "SOL4"},
  };
  for (const CapCase& c : cases) {
    // Uncapped, each deck ends normally and writes more than the cap.
    const InProcessRun full = run_capped(c.deck, solutions::kMaxOutputBytes);
    EXPECT_EQ(full.status, 0) << c.name << "\n" << full.console;
    EXPECT_GT(full.written, static_cast<std::uintmax_t>(2 * kCap)) << c.name;

    const InProcessRun r = run_capped(c.deck, kCap);
    EXPECT_EQ(r.status, kv::kStatusSolutionStop) << c.name << "\n" << r.console;
    // The report ends with the message, the files stay within the cap and it.
    ASSERT_GE(r.output.size(), message.size()) << c.name;
    EXPECT_EQ(r.output.substr(r.output.size() - message.size()), message) << c.name;
    EXPECT_LE(r.written, static_cast<std::uintmax_t>(kCap) + message.size() + 1) << c.name;
    EXPECT_NE(r.console.find(": SOLUTION ABORTED: THE OUTPUT FILES HAVE PASSED 60000 BYTES\n"), std::string::npos)
        << c.name << "\n" << r.console;
    EXPECT_EQ(command_at(c.deck, r.console), c.command) << c.name << "\n" << r.console;
    EXPECT_NE(r.console.find(" ***     1 ERROR AND     0 WARNING MESSAGES: SEE THE OUTPUT FILE"), std::string::npos)
        << c.name << "\n" << r.console;
    EXPECT_EQ(r.console.find("NORMAL STOP"), std::string::npos) << c.name << "\n" << r.console;
  }
}

}  // namespace
