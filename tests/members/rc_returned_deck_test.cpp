// An R/C cantilever without axial load (20 x 12 in, L 120 in, 10 segments,
// bars hardening 0.01) driven at its tip to 4.8 in in 4,800 steps, far past
// the yield of its base, then back to 0 in one step or a few. The step back
// is driven by the tip's support displacement alone. Oracles: statics (no
// axial load and a tip free to turn: the base moment is the tip shear times
// L) and the same return taken in 100 steps, whose state at 0 the shorter
// returns must reach within 1 % (a path-dependent section taken back in
// fewer steps differs only by its steps' size).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

constexpr double kLength = 120.0;

struct Returned {
  int status = -1;
  std::string console;
  double base_fx = NAN, base_my = NAN, tip_dx = NAN;
  int printed = 0;
};

// The deck returned in `steps` steps, its last step alone printed.
Returned run_returned(int steps) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_returned_in_one_step.dat"));
  deck = kvtest::replaced(deck, "0 4801 0 T 0.0", "0 " + std::to_string(4800 + steps) + " 0 T 0.0");
  deck = kvtest::replaced(deck, "'BACK' 0.0 0.0 0.0 1", "'BACK' 0.0 0.0 0.0 " + std::to_string(steps));
  const auto r = kvtest::run_deck(deck, "rc_returned_" + std::to_string(steps), 120);
  Returned out;
  out.status = r.status;
  out.console = r.console;
  std::istringstream in(r.output);
  enum { none, reactions, displacements } table = none;
  for (std::string line; std::getline(in, line);) {
    if (line.find("BACK") != std::string::npos && line.find("STEP:") != std::string::npos) {
      if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos) {
        table = reactions;
        ++out.printed;
        continue;
      }
      if (line.find("GCS DISPLACEMENTS,") != std::string::npos) {
        table = displacements;
        continue;
      }
    }
    if (table == none) continue;
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() != 7) continue;
    if (table == reactions && v[0] == 1.0) {
      out.base_fx = v[1];
      out.base_my = v[5];
      table = none;
    } else if (table == displacements && v[0] == 2.0) {
      out.tip_dx = v[1];
      table = none;
    }
  }
  return out;
}

TEST(RcReturnedDeck, CantileverBroughtBackToZeroInOneStepEndsWhereAFinerReturnDoes) {
  const Returned fine = run_returned(100);
  ASSERT_EQ(fine.status, 0) << fine.console;
  ASSERT_EQ(fine.printed, 1) << fine.console;
  // The reverse shear at 0 is well beyond cracking and below the pushed
  // peak (about 31,500 lb at 4.8 in).
  ASSERT_GT(fine.base_fx, 20000.0);
  ASSERT_LT(fine.base_fx, 31500.0);
  for (const int steps : {1, 2, 10}) {
    SCOPED_TRACE(steps);
    const Returned r = run_returned(steps);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    ASSERT_EQ(r.printed, 1) << r.console;
    EXPECT_NEAR(r.tip_dx, 0.0, 1e-6);
    // Statics of the cantilever at 0: M = V L.
    EXPECT_NEAR(r.base_my, r.base_fx * kLength, 2e-3 * std::fabs(r.base_my));
    EXPECT_NEAR(r.base_fx, fine.base_fx, 0.01 * fine.base_fx);
    EXPECT_NEAR(r.base_my, fine.base_my, 0.01 * std::fabs(fine.base_my));
  }
}

// The past-peak cantilever of the crushing decks (P = 192,000 lb) with bars
// that do not harden (RATIO3 0.0), pushed to 4.8 in in 4,800 steps and taken
// back to 0 in `steps` steps of the same solution.
std::string no_hardening_returned(int steps) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_cantilever_past_peak.dat"));
  deck = kvtest::replaced(deck, " 0 3 0.01 0 1.5E6", " 0 3 0.0 0 1.5E6");
  deck = kvtest::replaced(deck, "'PUSH' 4.8 0.0 0.0 4800\n",
                          "'PUSH' 4.8 0.0 0.0 4800\n'BACK' 0.0 0.0 0.0 " + std::to_string(steps) + "\n");
  return deck;
}

TEST(RcReturnedDeck, SectionTakenBackAtOnceUnderItsLoadIsNotCalledCrushed) {
  // The same return in ten steps runs: the member has not passed its
  // capacity under its load. A section that loses its axial stiffness only
  // in a trial of its member's passes ends nothing, so a longer step back
  // runs too, and nothing says the concrete crushed under the load.
  for (const int steps : {1, 2, 10}) {
    SCOPED_TRACE(steps);
    const auto r = kvtest::run_deck(no_hardening_returned(steps), "rc_no_hardening_" + std::to_string(steps), 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console.find("CRUSHED IN COMPRESSION"), std::string::npos) << r.console;
    EXPECT_EQ(r.output.find("HAS CRUSHED IN"), std::string::npos);
  }
}

}  // namespace
