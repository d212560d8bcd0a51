// An R/C cantilever 24 x 16 in, L 100 in, 8 segments (3 + 3 bars of 1.0 in,
// fy 60,000, f'c 4000, no axial load), its tip driven +2, -2, +2 and back to
// 0 in. The reference forces come from an independent fibre model of the same
// mesh and laws (a force-based element): +34,939 / -34,871 / +34,496 lb at
// the three peaks and -28,578 lb back at zero. With the bars hardening
// (RATIO3 0.01) both section families follow them; with bars that do not
// harden the section that yields in tension with its concrete open through
// the depth has no axial stiffness, and the solution ends saying so.
#include <gtest/gtest.h>

#include <algorithm>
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

// A run of the deck (48 steps a leg, printed at each leg's end, UNBAL T)
// taken in `steps` steps a leg, printed as often, with UNBAL `unbal`.
std::string cycled_in(std::string deck, int steps, const char* unbal) {
  const std::string leg = " 0.0 0.0 48\n";
  for (auto at = deck.find(leg); at != std::string::npos; at = deck.find(leg, at + 1))
    deck.replace(at, leg.size(), " 0.0 0.0 " + std::to_string(steps) + "\n");
  const std::string print = "\n0 48 0 T 0.0\n";
  const auto at = deck.find(print);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos)
    deck.replace(at, print.size(), "\n0 " + std::to_string(steps) + " 0 " + unbal + " 0.0\n");
  return deck;
}

// The four leg ends of a run of one solution, which ends with no error or
// warning (empty where it did not print them).
std::vector<Point> leg_ends(const std::string& deck, const char* name) {
  const auto r = kvtest::run_deck(deck, name, 120);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
  const auto runs = printed_points(r.output);
  if (runs.size() != 1 || runs[0].size() != 4) {
    ADD_FAILURE() << r.console;
    return {};
  }
  const double tips[] = {2.0, -2.0, 2.0, 0.0};
  for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(runs[0][p].tip, tips[p], 1e-5);
  return runs[0];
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
  // Every step of every run in equilibrium; the end sections' forces at 48
  // and 192 steps a leg agree within 0.2 % of the reference.
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("REACH THE LOADS"), std::string::npos);
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
  for (int p = 0; p < 4; ++p) {
    const auto k = static_cast<std::size_t>(p);
    EXPECT_NEAR(runs[0][k].force, runs[1][k].force, 0.002 * std::fabs(reference[p])) << "at the end of leg " << p + 1;
  }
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
  const double reference[] = {34939.0, -34871.0, 34496.0, -28578.0};
  for (const auto& [steps, unbal] : {std::pair{24, "T"}, std::pair{96, "T"}, std::pair{384, "T"}, std::pair{96, "F"}}) {
    SCOPED_TRACE(steps);
    SCOPED_TRACE(unbal);
    const std::vector<Point> ends = leg_ends(cycled_in(one, steps, unbal), "rc_one_section");
    for (std::size_t p = 0; p < ends.size(); ++p) {
      EXPECT_NEAR(ends[p].force, reference[p], 0.01 * std::fabs(reference[p])) << "at the end of leg " << p + 1;
    }
  }
}

TEST(RcCycledDeck, EndSectionMemberInEquilibriumGivesOneAnswerAtEveryStepCount) {
  // The member with sections at the segment ends takes each step in
  // equilibrium too, its two end sections splitting the segment's strain so
  // that both carry one axial force: 12 to 384 steps a leg, the unbalance
  // carried or dropped, end the legs within 0.3 % of one another, and within
  // 2.5 / 2.5 / 2.5 / 6 % of the reference (the end sections see the segment's
  // end moments, and at 8 segments the member is the more flexible).
  const std::string full = kvtest::read_file(kvtest::case_path("rc_end_member_sol4_cycled.dat"));
  const std::string first = full.substr(0, full.find("STR", 3));
  const double reference[] = {34939.0, -34871.0, 34496.0, -28578.0};
  const double within[] = {0.025, 0.025, 0.025, 0.06};
  std::vector<Point> first_run;
  for (const auto& [steps, unbal] : {std::pair{12, "T"}, std::pair{384, "T"}, std::pair{48, "F"}, std::pair{96, "F"}}) {
    SCOPED_TRACE(steps);
    SCOPED_TRACE(unbal);
    const std::vector<Point> ends = leg_ends(cycled_in(first, steps, unbal) + "STOP\n", "rc_end_sections");
    if (first_run.empty()) first_run = ends;
    for (std::size_t p = 0; p < ends.size(); ++p) {
      EXPECT_NEAR(ends[p].force, reference[p], within[p] * std::fabs(reference[p])) << "at the end of leg " << p + 1;
      if (p < first_run.size()) {
        EXPECT_NEAR(ends[p].force, first_run[p].force, 0.003 * std::fabs(reference[p])) << "at the end of leg " << p + 1;
      }
    }
  }
}

TEST(RcCycledDeck, BarsWithoutHardeningEndTheSolutionWhereTheSectionLosesItsAxialStiffness) {
  struct Row {
    const char* deck;
    int step;  // the step at which the base section yields open through the depth
  };
  // Both members take each step with their sections at the segment's own
  // strain, and both bases lose their axial stiffness early in the first
  // reversal: the base-end section of the member with sections at the
  // segment ends 11 steps into it, the one-section member's base 13 steps
  // into it (a quarter of the leg, as it is at 24 and 96 steps a leg). As a
  // base nears that state its axial stiffness vanishes, and a step the
  // corrections cannot bring into equilibrium there is told (a warning),
  // though the solution ends soon after.
  const Row rows[] = {{"rc_end_member_sol4_cycled_no_hardening.dat", 59},
                      {"rc_member_sol4_cycled_no_hardening.dat", 61}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.deck);
    // Every step printed: without an axial load, a base that carries an
    // axial force marks a step the tip's axis is out of equilibrium at.
    std::string deck = kvtest::read_file(kvtest::case_path(row.deck));
    const std::string control = "0 48 0 T 0.0";
    ASSERT_NE(deck.find(control), std::string::npos);
    deck.replace(deck.find(control), control.size(), "0 1 0 T 0.0");
    const auto r = kvtest::run_deck(deck, "rc_no_hardening", 60);
    EXPECT_EQ(r.status, 2) << r.console;
    const std::string said = "SOLUTION ENDS: STABILITY ELEMENT     1 SEGMENT   1 AT STEP      " +
                             std::to_string(row.step) + ": THE SECTION HAS NO AXIAL STIFFNESS (GIVE RATIO3 ABOVE 0)";
    EXPECT_NE(r.console.find(said), std::string::npos) << r.console;
    EXPECT_NE(r.console.find("***     1 ERROR AND"), std::string::npos) << r.console;
    const int counted = kvtest::counted_warnings(r.console);
    ASSERT_GE(counted, 0) << r.console;
    EXPECT_LE(counted, 1) << r.console;
    if (counted == 1) {
      EXPECT_NE(r.console.find("STEP(S) ENDED OUT OF EQUILIBRIUM"), std::string::npos) << r.console;
    }
    // A step the base shows out of equilibrium (hundreds of pounds along an
    // axis that carries no load; a step within the tolerance leaves a few) is
    // told, though the solution ended (the stop) before its closing reports.
    double largest_fz = 0.0;
    std::istringstream in(r.output);
    bool reactions = false;
    for (std::string line; std::getline(in, line);) {
      if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos) reactions = true;
      if (!reactions) continue;
      const std::vector<double> v = kvtest::row_numbers(line);
      if (v.size() == 7 && v[0] == 1.0) {
        largest_fz = std::max(largest_fz, std::fabs(v[3]));
        reactions = false;
      }
    }
    if (largest_fz > 50.0) {
      EXPECT_EQ(counted, 1) << "base axial force " << largest_fz;
    }
    EXPECT_NE(r.output.find("ITS AXIAL STRAIN IS UNDETERMINED. GIVE RATIO3 ABOVE 0"), std::string::npos);
    // Not told as a failure of the member: no crushing, fracture, failed
    // passes or runaway before it.
    for (const char* failure : {"REACHES ULTIMATE", "CANNOT CARRY", "NO. OF ITER", "REACH THE LOADS"}) {
      EXPECT_EQ(r.output.find(failure), std::string::npos) << failure;
    }
  }
}

}  // namespace
