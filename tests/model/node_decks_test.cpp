// Node sections run end to end: what the structure input keeps of them shows
// in the solution's results.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// A floor constraint of a plane frame whose out-of-plane components are
// restrained at every node loses nothing: no warning, and the two cantilever
// columns (EI = 2.9E9, 100 high) share the floor load of 1000 lb, each
// swaying 500 x 100^3 / 3EI with base reactions -500 and -500 x 100.
TEST(NodeDecks, FloorOfAPlaneFrameConstrainsWithoutWarnings) {
  const std::string deck = kvtest::read_file(kvtest::case_path("floor_constraint_plane_frame.dat"));
  const kvtest::RunResult r = kvtest::run_deck(deck, "floor_plane");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
  EXPECT_EQ(r.output.find("IS RESTRAINED, CONSTRAINT"), std::string::npos) << r.output;
  for (const char* line : {"         3  5.747126E-02   0.000000E+00", "         4  5.747126E-02   0.000000E+00",
                           "         1 -5.0000000E+02  0.0000000E+00  0.0000000E+00  0.0000000E+00 -5.0000000E+04",
                           "         2 -5.0000000E+02  0.0000000E+00  0.0000000E+00  0.0000000E+00 -5.0000000E+04"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

// The text from the node table on, time stamps and CPU seconds masked.
std::string from_node_table(const std::string& out) { return kvtest::mask_volatile(out.substr(out.find("%1S%"))); }

// The first value of the eigenvector row of equation e ("DOF(     e)").
double mode_one(const std::string& out, int e) {
  const std::string key = "DOF(" + std::string(6 - std::to_string(e).size(), ' ') + std::to_string(e) + ")";
  const std::size_t at = out.find(key);
  if (at == std::string::npos) return std::nan("");
  return kvtest::row_numbers(out.substr(at + key.size(), out.find('\n', at) - at - key.size()))[0];
}

// A column numbered from the base up is solved from its top down; every
// equation number the output shows or the deck names stays the deck's, so the
// numbers pick the same joints as they do by hand (deck's comment), and a deck
// with its node records in another order gives the same output.
TEST(NodeDecks, EquationNumbersAreTheDecksWhicheverOrderSolves) {
  const std::string deck = kvtest::read_file(kvtest::case_path("numbering_column_from_the_base.dat"));
  const kvtest::RunResult r = kvtest::run_deck(deck, "numbering_column");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& out = r.output;
  EXPECT_NE(out.find("         4    1    0.00000E+00    0.00000E+00    3.00000E+02     5      21-R    22-R    23-R"
                     "     6      24-R"),
            std::string::npos)
      << out;
  // The first mode of a cantilever grows with height: level 1, 2, then the
  // top (the mode is scaled to 1.0 there).
  EXPECT_LT(std::fabs(mode_one(out, 1)), std::fabs(mode_one(out, 3))) << out;
  EXPECT_LT(std::fabs(mode_one(out, 3)), std::fabs(mode_one(out, 5))) << out;
  EXPECT_EQ(mode_one(out, 5), 1.0) << out;
  EXPECT_NE(out.find("DEGREE OF FREEDOM  #    5 IS WRITTEN TO UNIT #   21  JOINT:     4   DIRECTION: FX"),
            std::string::npos);
  EXPECT_NE(out.find("  JOINT:     4  DIRECTION: FX   DOF(S)    5   "), std::string::npos);

  // Histories: DOF 1 is node 2 FX; DOF 5 and joint 4 FX are the top.
  struct History {
    int unit;
    int equation;
    double sway;
  };
  for (const History h : {History{20, 1, 0.4597701}, History{21, 5, 3.1034483}, History{22, 5, 3.1034483}}) {
    std::istringstream file(kvtest::read_file(r.dir / ("temp" + std::to_string(h.unit) + ".out")));
    std::vector<std::vector<double>> rows;
    for (std::string l; std::getline(file, l);) rows.push_back(kvtest::row_numbers(l));
    ASSERT_EQ(rows.size(), 7u) << h.unit;
    EXPECT_EQ(rows[4][1], h.equation) << h.unit;
    EXPECT_NEAR(rows[6][1], h.sway, 1e-5 * h.sway) << h.unit;
  }

  const std::string shuffled =
      kvtest::replaced(deck, "1 0.0 0.0 0.0 1 0\n2 0.0 0.0 100.0 1 0\n3 0.0 0.0 200.0 1 0\n4 0.0 0.0 300.0 1 0\n",
                       "3 0.0 0.0 200.0 1 0\n1 0.0 0.0 0.0 1 0\n4 0.0 0.0 300.0 1 0\n2 0.0 0.0 100.0 1 0\n");
  const kvtest::RunResult s = kvtest::run_deck(shuffled, "numbering_column_shuffled");
  ASSERT_EQ(s.status, 0) << s.console;
  EXPECT_EQ(from_node_table(s.output), from_node_table(out));
}

}  // namespace
