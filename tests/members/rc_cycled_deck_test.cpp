// An R/C cantilever 24 x 16 in, L 100 in, 8 segments (3 + 3 bars of 1.0 in,
// fy 60,000, f'c 4000, no axial load), its tip driven +2, -2, +2 and back to
// 0 in. The reference forces come from an independent fibre model of the same
// mesh and laws (a force-based element): +34,939 / -34,871 / +34,496 lb at
// the three peaks and -28,578 lb back at zero. With the bars hardening
// (RATIO3 0.01) both section families follow them; with bars that do not
// harden the section that yields in tension with its concrete open through
// the depth has no axial stiffness, and the solution ends saying so.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

struct Point {
  int step = 0;
  double tip = 0.0;    // node 2's DX
  double force = 0.0;  // the tip force (less node 1's FX reaction)
};

// The printed steps of each solution (a step number that starts again opens
// the next solution): node 2's DX and the negative of node 1's FX.
std::vector<std::vector<Point>> printed_points(const std::string& out) {
  std::vector<std::vector<Point>> runs;
  std::istringstream in(out);
  char table = ' ';
  int step = 0;
  double tip = 0.0;
  for (std::string line; std::getline(in, line);) {
    const auto st = line.find("STEP:");
    if (line.find("GCS DISPLACEMENTS,") != std::string::npos && st != std::string::npos) {
      table = 'd';
      step = std::stoi(line.substr(st + 5));
      continue;
    }
    if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos && st != std::string::npos) {
      table = 'r';
      continue;
    }
    if (table == ' ') continue;
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() != 7) continue;
    if (table == 'd' && v[0] == 2.0) {
      tip = v[1];
      table = ' ';
    } else if (table == 'r' && v[0] == 1.0) {
      if (runs.empty() || runs.back().back().step >= step) runs.emplace_back();
      runs.back().push_back({step, tip, -v[1]});
      table = ' ';
    }
  }
  return runs;
}

TEST(RcCycledDeck, BothFamiliesFollowTheReferenceOverTheCycle) {
  const auto r =
      kvtest::run_deck(kvtest::read_file(kvtest::case_path("rc_end_member_sol4_cycled.dat")), "rc_cycled", 120);
  const auto runs = printed_points(r.output);
  ASSERT_EQ(runs.size(), 3u) << r.console;
  const int legs[] = {48, 192, 48};
  const char* family[] = {"end sections, 48 steps a leg", "end sections, 192 steps a leg", "one section, 48"};
  const double tips[] = {2.0, -2.0, 2.0, 0.0};
  const double reference[] = {34939.0, -34871.0, 34496.0, -28578.0};
  const double within[] = {0.04, 0.04, 0.04, 0.12};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(family[k]);
    ASSERT_EQ(runs[k].size(), 4u);
    for (int p = 0; p < 4; ++p) {
      const Point& pt = runs[k][static_cast<std::size_t>(p)];
      EXPECT_EQ(pt.step, legs[k] * (p + 1));
      EXPECT_NEAR(pt.tip, tips[p], 1e-5);
      EXPECT_NEAR(pt.force, reference[p], within[p] * std::fabs(reference[p])) << "at the end of leg " << p + 1;
    }
  }
  // No section misses its axial force, none crushes or breaks its bars.
  EXPECT_EQ(r.console.find("NO. OF ITER"), std::string::npos) << r.console;
  EXPECT_EQ(r.output.find("REACHES ULTIMATE"), std::string::npos);
  EXPECT_EQ(r.output.find("CANNOT CARRY"), std::string::npos);
  EXPECT_EQ(r.output.find("NO STIFFNESS LEFT"), std::string::npos);
  // A fibre's crushing is told once, from the state its section keeps: the
  // section's axial passes (and the trials of their search) take their
  // entry state again, and what they found before is not told.
  std::set<std::string> crushed;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("AT ISTEP") == std::string::npos || line.find("STRAIN=") == std::string::npos) continue;
    EXPECT_TRUE(crushed.insert(line).second) << line;
  }
  // The finer steps of the end sections and the one-section member (the
  // runs after the first) keep their unbalance below the loads.
  const std::size_t later = r.output.find("SOLUTION.....: TIP CYCLED, 192 STEPS A LEG");
  ASSERT_NE(later, std::string::npos);
  EXPECT_EQ(r.output.find("REACH THE LOADS", later), std::string::npos);
}

TEST(RcCycledDeck, OneSectionMemberInEquilibriumHoldsTheReferenceAtEveryStepCount) {
  // The one-section member takes each step in equilibrium with its sections
  // at the segment's own strain: its forces at the four leg ends stay within
  // 1 % of the reference at 24 to 384 steps a leg, every step in equilibrium,
  // whether the unbalance is carried (UNBAL T) or dropped (F).
  const std::string full = kvtest::read_file(kvtest::case_path("rc_end_member_sol4_cycled.dat"));
  const std::size_t third = full.find("STR", full.find("STR", full.find("STR") + 3) + 3);
  ASSERT_NE(third, std::string::npos);
  const std::string one = full.substr(third);
  const double tips[] = {2.0, -2.0, 2.0, 0.0};
  const double reference[] = {34939.0, -34871.0, 34496.0, -28578.0};
  for (const auto& [steps, unbal] : {std::pair{24, "T"}, std::pair{96, "T"}, std::pair{384, "T"}, std::pair{96, "F"}}) {
    SCOPED_TRACE(steps);
    SCOPED_TRACE(unbal);
    std::string deck = one;
    const std::string leg = " 0.0 0.0 48\n";
    for (auto at = deck.find(leg); at != std::string::npos; at = deck.find(leg, at + 1))
      deck.replace(at, leg.size(), " 0.0 0.0 " + std::to_string(steps) + "\n");
    const std::string print = "\n0 48 0 T 0.0\n";
    ASSERT_NE(deck.find(print), std::string::npos);
    deck.replace(deck.find(print), print.size(), "\n0 " + std::to_string(steps) + " 0 " + unbal + " 0.0\n");
    const auto r = kvtest::run_deck(deck, "rc_one_section", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    const auto runs = printed_points(r.output);
    ASSERT_EQ(runs.size(), 1u) << r.console;
    ASSERT_EQ(runs[0].size(), 4u);
    for (int p = 0; p < 4; ++p) {
      const Point& pt = runs[0][static_cast<std::size_t>(p)];
      EXPECT_NEAR(pt.tip, tips[p], 1e-5);
      EXPECT_NEAR(pt.force, reference[p], 0.01 * std::fabs(reference[p])) << "at the end of leg " << p + 1;
    }
  }
}

TEST(RcCycledDeck, BarsWithoutHardeningEndTheSolutionWhereTheSectionLosesItsAxialStiffness) {
  struct Row {
    const char* deck;
    int step;  // the step at which the base section yields open through the depth
  };
  // With sections at the segment ends the member takes each step in one
  // pass, and its sections find the strain of their axial force; the
  // one-section member takes each step in equilibrium with its sections at
  // the segment's own strain, and its base loses its axial stiffness at the
  // top of the first push (step 48 of 48 a leg).
  const Row rows[] = {{"rc_end_member_sol4_cycled_no_hardening.dat", 60},
                      {"rc_member_sol4_cycled_no_hardening.dat", 48}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.deck);
    const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path(row.deck)), "rc_no_hardening", 60);
    EXPECT_EQ(r.status, 2) << r.console;
    const std::string said = "SOLUTION ENDS: STABILITY ELEMENT     1 SEGMENT   1 AT STEP      " +
                             std::to_string(row.step) + ": THE SECTION HAS NO AXIAL STIFFNESS (GIVE RATIO3 ABOVE 0)";
    EXPECT_NE(r.console.find(said), std::string::npos) << r.console;
    EXPECT_NE(r.console.find("1 ERROR AND     0 WARNING MESSAGES"), std::string::npos) << r.console;
    EXPECT_NE(r.output.find("ITS AXIAL STRAIN IS UNDETERMINED. GIVE RATIO3 ABOVE 0"), std::string::npos);
    // Not told as a failure of the member: no crushing, fracture, failed
    // passes or runaway before it.
    for (const char* failure : {"REACHES ULTIMATE", "CANNOT CARRY", "NO. OF ITER", "REACH THE LOADS"}) {
      EXPECT_EQ(r.output.find(failure), std::string::npos) << failure;
    }
  }
}

}  // namespace
