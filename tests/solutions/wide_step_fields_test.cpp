// Runs whose step numbers pass five digits (the step cap is 10,000,000):
// every caption, step header and listing prints the step in full. Both decks
// reach step 100,000 in well under a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>
#include <string>

#include "support/test_support.h"

namespace {

// The first number after the node on node's line of the first table that
// follows `caption`.
double first_value(const std::string& out, const std::string& caption, const std::string& node) {
  const std::size_t table = out.find(caption);
  if (table == std::string::npos) return NAN;
  const std::size_t at = out.find("\n" + node + " ", table);
  if (at == std::string::npos) return NAN;
  return std::strtod(out.c_str() + at + 1 + node.size(), nullptr);
}

// A spring of K 100 loaded to 8.0 in 100,000 equal steps, printed at the
// last: the tip moves 8 / 100 = 0.08.
TEST(WideStepFields, StaticNonlinearCaptionsOfStep100000) {
  const kvtest::RunResult r =
      kvtest::run_deck(kvtest::read_file(kvtest::case_path("bad_sol4_step_caption_100000.dat")), "sol4_step_100000");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("*****"), std::string::npos) << r.output;
  const std::string cap = "EQUAL      STEP:100000 FACTOR: 8.0000E+00";
  for (const std::string& line : {std::string("  INTERVAL FOR PRINTING DATA.............100000\n"), "  " + cap + "\n",
                                 "  GCS DISPLACEMENTS,  LOADING #    1     " + cap + "\n",
                                 "  GCS RESTRAINT REACTIONS,   LOADING #    1     " + cap + "\n",
                                 "       SPRING FORCES...     " + cap + "\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << "missing: " << line << "\n" << r.output;
  EXPECT_NEAR(first_value(r.output, "GCS DISPLACEMENTS", "         2"), 0.08, 0.08e-4) << r.output;
}

// The free vibration of K 100 and M 1 from a velocity of 10: u = sin(10 t),
// v = 10 cos(10 t); 100,000 steps of 3.78E-5 end at t = 3.78, where
// u = sin(37.8) = 0.100714 and v = 9.94915. The step page, the interval and
// the history listing print the step in full.
TEST(WideStepFields, TimeHistoryCaptionsOfStep100000) {
  const kvtest::RunResult r =
      kvtest::run_deck(kvtest::read_file(kvtest::case_path("bad_sol2_step_caption_100000.dat")), "sol2_step_100000");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("*****"), std::string::npos) << r.output;
  for (const std::string line : {"  STEP INTERVAL FOR PRINTING ......100000\n",
                                 "   ,  LOADING #100000     STEP:100000,  TIME:  3.78000E+00",
                                 "  GCS DISPLACEMENTS,  LOADING #    1     STEP:100000,  TIME:  3.78000E+00"})
    EXPECT_NE(r.output.find(line), std::string::npos) << "missing: " << line << "\n" << r.output;
  // The history listing's last line: step, time, load, displacement, velocity.
  const std::size_t at = r.output.find("\n    100000 ");
  ASSERT_NE(at, std::string::npos) << r.output;
  double step = 0, t = 0, p = 0, u = 0, v = 0;
  ASSERT_EQ(std::sscanf(r.output.c_str() + at, "%lf %lf %lf %lf %lf", &step, &t, &p, &u, &v), 5);
  EXPECT_NEAR(t, 3.78, 1e-5);
  EXPECT_NEAR(u, std::sin(37.8), 2e-4 * 0.1);
  EXPECT_NEAR(v, 10.0 * std::cos(37.8), 2e-4 * 10.0);
}

// The same spring taken to 8.0 in 1,000,000 steps, then toward 8.000001
// (8.00000095 as a REAL) in 100 more: an increment of 9.5367E-09 cannot
// change a factor of 8.0 (its spacing is 9.5E-07), and the step that finds
// it, 1,000,001, prints in full. It runs in about two seconds.
TEST(WideStepFields, StaticNonlinearMessageOfStep1000001) {
  std::string deck = kvtest::read_file(kvtest::case_path("bad_sol4_step_caption_100000.dat"));
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"0 100000 0 T 0.99", "0 1000000 0 T 0.0"},
                                 {"'EQUAL' 8.0 0.0 0.0 100000", "'EQUAL' 8.0 0.0 0.0 1000000\n'TINY' 8.000001 0.0 0.0 100"}}) {
    const std::size_t at = deck.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    deck.replace(at, from.size(), to);
  }
  const kvtest::RunResult r = kvtest::run_deck(deck, "sol4_step_1000001");
  ASSERT_EQ(r.status, 3) << r.console;
  EXPECT_NE(r.output.find("     *** STEP1000001: THE INCREMENT  9.5367E-09 CANNOT CHANGE THE LOAD FACTOR  8.0000E+00\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("STEP***"), std::string::npos);
}

// Input numbers wider than the fields of the lines that echo or reject them
// print in full: a static solution of 2,000,000,000 load cases (it needs
// more storage than there is: the run stops, status 1) and a member end
// that names material set 1,000,000,000 (there is none: the solution cannot
// stiffen that end, status 2).
struct WideInput {
  const char* deck;
  const char* from;
  const char* to;
  int status;
  std::vector<std::string> lines;  // each in the report, in full
};

void PrintTo(const WideInput& w, std::ostream* os) { *os << w.deck << ": " << w.to; }

class WideInputFields : public ::testing::TestWithParam<WideInput> {};

TEST_P(WideInputFields, PrintInFull) {
  const WideInput& w = GetParam();
  std::string deck = kvtest::read_file(kvtest::case_path(w.deck));
  const std::size_t at = deck.find(w.from);
  ASSERT_NE(at, std::string::npos) << w.from;
  deck.replace(at, std::string(w.from).size(), w.to);
  const kvtest::RunResult r = kvtest::run_deck(deck, "wide_input");
  ASSERT_EQ(r.status, w.status) << r.console;
  for (const std::string& line : w.lines) EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  for (const char* stars : {"=**", ".**", "-**"}) EXPECT_EQ(r.output.find(stars), std::string::npos) << stars;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WideInputFields,
    ::testing::Values(
        WideInput{"energy_push_after_release.dat", "\n2 2\n1 2 0 0 FX", "\n2000000000 2\n1 2 0 0 FX", 1,
                  {" NUMBER OF LOAD CASES ............2000000000\n", "***  REQURIED STORAGE =4800000"}},
        WideInput{"ie3dbeam_sol1_cantilever.dat", "'C1' 1 1 2 2 3 3 1 2", "'C1' 1 1 2 2 3 1000000000 1 2", 2,
                  {"MATERIAL # : (FX  )-1000000000 , (MX  )- 3 ,(MY-A)- 1 , (MY-B)- 1 ,(MZ-A)- 2 , (MZ-B)- 2\n"}}));

}  // namespace
