// The energy balance of every element type closes: each deck of the table
// runs one model in "SOL" 4 and "SOL" 2, elastic and past yield, and every
// balance it prints whose input energy is at least 1 % of its solution's
// largest must close to the row's bound. The decks' comments say what they
// model; a few hand values (an open wall pushed in four steps, an elastic
// time history at rest, a free vibration from an initial velocity) are
// checked against the energies themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

struct BalanceRow {
  const char* deck;
  std::vector<double> bounds;  // percent, one per solution that prints a balance
  int status = 0;              // 3 where the deck's yielding run prints a counted warning
};

void PrintTo(const BalanceRow& r, std::ostream* os) { *os << r.deck; }

class EnergyBalanceDeck : public ::testing::TestWithParam<BalanceRow> {};

TEST_P(EnergyBalanceDeck, EveryPrintedBalanceCloses) {
  const BalanceRow& row = GetParam();
  const kvtest::RunResult r =
      kvtest::run_deck(kvtest::read_file(kvtest::case_path(row.deck)), "energy", 60);
  ASSERT_EQ(r.status, row.status) << r.console;
  const auto solutions = kvtest::energy_balances_by_solution(r.output);
  ASSERT_EQ(solutions.size(), row.bounds.size());
  for (std::size_t s = 0; s < solutions.size(); ++s) {
    double largest = 0.0;
    for (const kvtest::EnergyBalance& b : solutions[s]) largest = std::max(largest, std::fabs(b.input));
    ASSERT_GT(largest, 0.0) << "solution " << s + 1 << " has no input energy";
    int checked = 0;
    for (std::size_t i = 0; i < solutions[s].size(); ++i) {
      const kvtest::EnergyBalance& b = solutions[s][i];
      if (std::fabs(b.input) < 0.01 * largest) continue;
      ++checked;
      EXPECT_LE(std::fabs(b.error), row.bounds[s])
          << "solution " << s + 1 << ", balance " << i + 1 << ": input " << b.input << ", elastic " << b.elastic
          << ", kinetic " << b.kinetic << ", plastic " << b.plastic << ", damping " << b.damping;
    }
    EXPECT_GT(checked, 0) << "solution " << s + 1;
  }
}

// Each deck: "SOL" 4 below yield (with a reversal) and past it, then "SOL" 2
// with ELASTC T and with ELASTC F, each solution after a reset of the
// elements; the elastic types run the same solutions without yielding.
const std::vector<double> kClose{1.0, 1.0, 1.0, 1.0};
const BalanceRow kRows[] = {
    {"energy_beam3d.dat", kClose},
    {"energy_spring.dat", kClose},
    {"energy_shear_wall.dat", kClose},
    // Shaken past buckling: the brace finds its buckling and yield inside
    // the step, so every step comes into equilibrium.
    {"energy_brace.dat", kClose},
    {"energy_hinge_beam.dat", kClose},
    {"energy_ie3dbeam.dat", kClose},
    {"energy_mr_end.dat", kClose},
    {"energy_stability.dat", kClose},
    // Shaken past yield: its cracks close onto the concrete's envelope
    // within a step, and every section's axial passes converge.
    {"energy_rc_member.dat", kClose, 0},
    // A moment-curvature member with sections at its segment ends, shaken
    // past yield: its end sections take the segment's strain and the steps
    // end in equilibrium (taken in one pass, steps ended out of it, a
    // curvature ran past the backbone's last input point, and the balance
    // came apart).
    {"energy_momcurv.dat", kClose, 0},
    {"energy_open_wall.dat", kClose},
    {"energy_plate.dat", kClose},
    // A span load put on and taken off in load steps, on a 3D-BEAM, on an
    // IE3DBEAM and on a plate, and past the yield of an IE3DBEAM's hinge.
    {"energy_span_load.dat", {1.0, 1.0, 1.0, 1.0}},
    // One ground point of 0.1 g at t = 0, then zeros, under a storey: the
    // ground keeps the pulse's velocity, and the kinetic energy with it.
    {"bad_ground_first_point.dat", {1.0}},
    // A portal whose beam carries a span load in "SOL" 4, after a "SOL" 1
    // of another structure (whose static load case does no work here).
    {"portal_rotated_joint_axes.dat", {1.0, 1.0}},
    // Open: the point element ties its node to the ground, but its force is
    // no reaction, so the time history's ground work leaves it out: the
    // balance of its shaken runs is off, a counted warning.
    {"energy_point.dat", {1.0, 1.0, 3.0e4, 3.0e4}, 3},
    // The spring models that keep no hysteresis words of their own: one
    // spring driven through +0.4, -0.4, +0.4, 0 in ("SOL" 4), then shaken
    // past yield with ELASTC F ("SOL" 2). MR2 (and HINGE) and LONG_OWJG
    // keep the force their committed tangent predicts until a yield or a
    // turn: every step ends in equilibrium.
    {"energy_spring_mr2.dat", {1.0, 1.0}},
    {"energy_spring_gap.dat", {1.0, 1.0}},
    {"energy_spring_long_owjg.dat", {1.0, 1.0}},
    {"energy_spring_bispecial.dat", {1.0, 1.0}},
    // The HINGE law of the beam-columns' ends as a spring's material: the loop
    // of MR2, and its shaken steps alike.
    {"energy_spring_hinge.dat", {1.0, 1.0}},
    // BEND1 and SHEAR1 driven and shaken past their last backbone point.
    {"bend1_past_last_point.dat", {1.0, 1.0}},
    {"shear1_past_last_point.dat", {1.0, 1.0}},
    // Elastic pushes after a two-case "SOL" 1 of the same frame: after a
    // reset of its elements, and going on from what it left (out and back
    // past zero). The static load case kept for a time history does no work
    // in them: the balance closes to rounding.
    {"energy_push_after_release.dat", {1.0e-3}},
    {"energy_push_after_static.dat", {1.0e-3}},
};

INSTANTIATE_TEST_SUITE_P(Decks, EnergyBalanceDeck, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<BalanceRow>& p) {
                           std::string n = p.param.deck;
                           n = n.substr(0, n.find('.'));
                           return n;
                         });

// The report of a deck of tests/cases or examples/, with text replaced.
kvtest::RunResult run_edited(const std::filesystem::path& deck, const std::string& from, const std::string& to) {
  std::string text = kvtest::read_file(deck);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return kvtest::run_deck(text, "energy", 60);
}

// The open wall pushed to 1000 lb in four steps: the work 1000 x 0.104 / 2 =
// 52.0 is held by the shear spring (1000 x 0.1 / 2 = 50.0) and the two edges
// (1000 x 0.002 / 2 = 1.0 each); after step k of four, (k / 4)^2 of it.
TEST(EnergyBalanceByHand, OpenWallEdgesHoldTheirShareOfTheWork) {
  const kvtest::RunResult r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("energy_open_wall_push.dat")));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto b = kvtest::energy_balances(r.output);
  ASSERT_EQ(b.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    const double share = (k + 1) * (k + 1) / 16.0;
    EXPECT_NEAR(b[k].input, 52.0 * share, 1e-4 * 52.0);
    EXPECT_NEAR(b[k].elastic, 52.0 * share, 1e-4 * 52.0);
    EXPECT_NEAR(b[k].plastic, 0.0, 1e-4);
    EXPECT_LT(std::fabs(b[k].error), 1e-3);
  }
}

// The spring of examples/ground_step.dat run as elastic: critically damped,
// the mass comes to rest at D = -m a / k = -0.3864 in, where the spring holds
// k D^2 / 2 = 100 x 0.3864^2 / 2 = 7.4652.
TEST(EnergyBalanceByHand, ElasticTimeHistoryReportsTheSpringsStrainEnergy) {
  const kvtest::RunResult r = run_edited(std::filesystem::path(KELVORAN_EXAMPLES) / "ground_step.dat",
                                         "LINEAR 0.0 F F", "LINEAR 0.0 T F");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto b = kvtest::energy_balances(r.output);
  ASSERT_FALSE(b.empty());
  EXPECT_NEAR(b.back().elastic, 7.4652, 1e-4 * 7.4652);
  EXPECT_NEAR(b.back().plastic, 0.0, 1e-6);
  for (const kvtest::EnergyBalance& x : b) EXPECT_LT(std::fabs(x.error), 0.01);
}

// Free vibration from an initial velocity of 10 in/s on a mass of 1 with no
// ground motion: the input is the initial kinetic energy 1 x 10^2 / 2 = 50.0
// at every step. Wilson theta 1.4 at a tenth of the period damps the motion
// by its own numerical damping: 11 % of the energy is gone after one period,
// 59 % after six, and the solution ends with the warning of a balance off
// by more than 5 % (status 3).
TEST(EnergyBalanceByHand, AnInitialVelocityIsInputEnergy) {
  const kvtest::RunResult r =
      run_edited(kvtest::case_path("sol2_free_vibration.dat"), "1000 1 1 F", "10 1 1 F");
  ASSERT_EQ(r.status, 3) << r.console;
  EXPECT_NE(r.output.find("THE ENERGY BALANCE IS OFF BY MORE THAN 5 %, FIRST AT STEP        10"), std::string::npos);
  const auto b = kvtest::energy_balances(r.output);
  ASSERT_EQ(b.size(), 6u);
  for (const kvtest::EnergyBalance& x : b) EXPECT_NEAR(x.input, 50.0, 1e-4 * 50.0);
}

// The driven springs of the table above at steps where the work is known by
// hand (steps of 1/30 in, every yield and unloading point on a step's end):
// the elastic share is P^2 / (2 K), K the spring's elastic stiffness, the
// rest of the work is plastic.
struct DrivenEnergy {
  const char* deck;
  int step;  // 1-based, of the "SOL" 4 run
  double elastic, plastic;
};

void PrintTo(const DrivenEnergy& e, std::ostream* os) { *os << e.deck << " step " << e.step; }

class DrivenSpringEnergy : public ::testing::TestWithParam<DrivenEnergy> {};

TEST_P(DrivenSpringEnergy, HoldsTheWorkOfItsForce) {
  const DrivenEnergy& e = GetParam();
  const kvtest::RunResult r = kvtest::run_deck(kvtest::read_file(kvtest::case_path(e.deck)), "energy", 60);
  const auto solutions = kvtest::energy_balances_by_solution(r.output);
  ASSERT_FALSE(solutions.empty());
  ASSERT_GE(solutions[0].size(), static_cast<std::size_t>(e.step));
  const kvtest::EnergyBalance& b = solutions[0][static_cast<std::size_t>(e.step - 1)];
  EXPECT_NEAR(b.elastic, e.elastic, 1e-4 * std::max(e.elastic, 1e-3));
  EXPECT_NEAR(b.plastic, e.plastic, 1e-4 * std::max(e.plastic, 1e-3));
  EXPECT_NEAR(b.input, e.elastic + e.plastic, 1e-4 * (e.elastic + e.plastic));
}

const DrivenEnergy kDriven[] = {
    // MR2 as a bilinear spring, 100 LB/IN to 10 LB, then 5 LB/IN: at +0.4 in
    // P = 10 + 5 x 0.3 = 11.5, work 0.5 + (10 + 11.5) / 2 x 0.3 = 3.725, of
    // which 11.5^2 / 200 = 0.66125 elastic. Down to -0.4: elastic to -8.5 at
    // +0.2 (work -0.3), on the line to -11.5 (+6.0). Up to +0.4 alike (+5.7),
    // back to 0: -0.3, then from -8.5 at +0.2 to -9.5 at 0 (+1.8): 16.625 of
    // which 9.5^2 / 200 = 0.45125 elastic.
    {"energy_spring_mr2.dat", 12, 0.66125, 3.06375},
    {"energy_spring_mr2.dat", 36, 0.66125, 8.76375},
    {"energy_spring_mr2.dat", 72, 0.45125, 16.17375},
    // GAP: open to +0.1, the restrainer taut to its yield (10 LB at +0.2),
    // hardening at 5 LB/IN to 11 LB at +0.4: 0.5 + (10 + 11) / 2 x 0.2 = 2.6,
    // 11^2 / 200 = 0.605 elastic. Down: the restrainer gives back its steps'
    // work, (11 + 2 x 7.667 + 2 x 4.333 + 2 x 1 + 0) / 60 = 37/60 (its slack
    // end 0.29 lies inside the step to 0.2667), the gap closes at -0.1 and
    // holds 30^2 / 200 = 4.5 at -0.4: 2.6 - 37/60 + 4.5 = 6.48333.
    {"energy_spring_gap.dat", 12, 0.605, 1.995},
    {"energy_spring_gap.dat", 36, 4.5, 1.98333},
    {"energy_spring_gap.dat", 72, 0.0, 1.98333},
    // BISPECIAL in tension from rest leaves its elastic range at zero force:
    // at 1/30 in, P = 5/30 and the work is P x D / 2 = 1/360, of which
    // P^2 / 200 = 1/7200 elastic (no yield point's work).
    {"energy_spring_bispecial.dat", 1, 1.0 / 7200.0, 1.0 / 360.0 - 1.0 / 7200.0},
};

INSTANTIATE_TEST_SUITE_P(Decks, DrivenSpringEnergy, ::testing::ValuesIn(kDriven));

// A cantilever (L 100, EI 3.0E9) under 10 lb/in put on in four load steps
// and taken off in two: at factor 1.0 the strain energy of its end
// deformations is 7 w^2 L^5 / 288 EI = 8.1019 (the equivalent tip loads'
// work, the input), for the 3D-BEAM and the IE3DBEAM alike, and taken off
// the 3D-BEAM carries no force again (each step took its own share of the
// fixed-end forces).
TEST(EnergyBalanceByHand, ASpanLoadIsBookedWithTheBeam) {
  const kvtest::RunResult r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("energy_span_load.dat")), "span");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto solutions = kvtest::energy_balances_by_solution(r.output);
  ASSERT_EQ(solutions.size(), 4u);
  constexpr double kHand = 7.0 * 100.0 * 1.0e10 / (288.0 * 3.0e9);
  for (std::size_t s = 0; s < 2; ++s) {
    const auto& b = solutions[s];
    ASSERT_EQ(b.size(), 6u);
    EXPECT_NEAR(b[3].elastic, kHand, 1e-4 * kHand);
    EXPECT_NEAR(b[3].input, kHand, 1e-4 * kHand);
    EXPECT_NEAR(b[5].elastic, 0.0, 1e-5 * kHand);
  }
  const std::size_t off = r.output.find("       OFF        STEP:    6 FACTOR: 0.0000E+00");
  ASSERT_NE(off, std::string::npos);
  const std::size_t line = r.output.find("  FORCE     1", off);
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(r.output.substr(line, r.output.find('\n', line) - line),
            "  FORCE     1   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00");
  // The yielded cantilever at factor 3.0 (its step 12): the support holds
  // 3.0 x wL = 3.0E4 and 3.0 x wL^2/2 = 1.5E6 whatever the hinge did, and
  // the hinge has done plastic work.
  EXPECT_NE(r.output.find("RESULTANT OF REACTIONS,   FORCE=  3.0000E+04   MOMENT=  1.5000E+06"), std::string::npos);
  EXPECT_GT(solutions[3][11].plastic, 0.1 * solutions[3][11].input);
}

// An AXLMOD spring of one stiffness both ways (KC = KT1 = 100) loaded
// elastically to +5, -5 and back to 0 lb: its elastic strain energy is what
// it stores now, P^2 / 200, and nothing is plastic; every balance with input
// closes, and at rest every energy is 0.0 again. It kept the 0.125 of its
// compression peak on the way back (balance -300 %).
TEST(EnergyBalanceByHand, AnElasticAxlmodCycleStoresWhatItCarriesNow) {
  const kvtest::RunResult r =
      kvtest::run_deck(kvtest::read_file(kvtest::case_path("energy_spring_axlmod_elastic.dat")), "energy", 60);
  ASSERT_EQ(r.status, 0) << r.console;
  const auto solutions = kvtest::energy_balances_by_solution(r.output);
  ASSERT_EQ(solutions.size(), 2u);
  // One step a leg: +5, -5, 0; then 2, 4 and 2 steps: +2.5, +5, +2.5, 0,
  // -2.5, -5, -2.5, 0.
  const std::vector<std::vector<double>> forces{{5.0, -5.0, 0.0}, {2.5, 5.0, 2.5, 0.0, -2.5, -5.0, -2.5, 0.0}};
  for (std::size_t s = 0; s < 2; ++s) {
    ASSERT_EQ(solutions[s].size(), forces[s].size()) << "solution " << s + 1;
    for (std::size_t i = 0; i < forces[s].size(); ++i) {
      const kvtest::EnergyBalance& b = solutions[s][i];
      const double stored = forces[s][i] * forces[s][i] / 200.0;
      EXPECT_NEAR(b.elastic, stored, 1e-6) << "solution " << s + 1 << ", step " << i + 1;
      EXPECT_NEAR(b.input, stored, 1e-6) << "solution " << s + 1 << ", step " << i + 1;
      EXPECT_NEAR(b.plastic, 0.0, 1e-6) << "solution " << s + 1 << ", step " << i + 1;
      // At rest the input is 0.0 again: the report's rule prints 100 % there.
      if (forces[s][i] != 0.0) {
        EXPECT_LE(std::fabs(b.error), 1.0e-3) << "solution " << s + 1 << ", step " << i + 1;
      }
    }
  }
}

}  // namespace
