// Each yielding step ends in equilibrium: a time history settles as its step
// shrinks. The deck is a guided column on a very stiff base spring that
// yields (its tangent drops a hundredfold and comes back at every
// excursion); its peak sway settles at 2.531 in, the value a run with steps
// of 4E-5 s gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

constexpr double kSettledSway = 2.531;

using kvtest::replaced;

// The stiff-spring deck with its step, print interval, UNBAL and method set.
std::string stiff_spring_deck(double dt, bool unbal, const std::string& method = "AVERAGE 0.0",
                              const char* deck = "sol2_stiff_base_spring.dat") {
  std::string d = kvtest::read_file(kvtest::case_path(deck));
  const int steps = static_cast<int>(std::lround(2.0 / dt));
  std::ostringstream intervals, time;
  intervals << steps / 10 << " 0 201 F";
  time << "0.0 " << dt << " 2.00 386.4";
  d = replaced(d, "AVERAGE 0.0 F T", method + (unbal ? " F T" : " F F"));
  d = replaced(d, "20 0 201 F", intervals.str());
  return replaced(d, "0.0 0.01 2.00 386.4", time.str());
}

// The largest DX of a node in the closing "GCS MAXIMUM DISPLACEMENTS" table.
double peak_dx(const std::string& out, int node) {
  const std::size_t table = out.find("GCS MAXIMUM DISPLACEMENTS");
  if (table == std::string::npos) return NAN;
  std::istringstream in(out.substr(table));
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    int n = 0;
    double dx = 0.0;
    if (ls >> n >> dx && n == node) return dx;
  }
  return NAN;
}

struct StepCase {
  double dt;
  double bound;  // relative to the settled sway
};

TEST(EquilibriumSteps, StiffYieldingSpringSettlesAsTheStepShrinks) {
  const StepCase cases[] = {{0.01, 0.02}, {0.005, 0.02}, {0.0025, 0.01}, {0.00125, 0.01}};
  for (const bool unbal : {true, false}) {
    std::vector<double> peaks;
    for (const StepCase& c : cases) {
      const kvtest::RunResult r = kvtest::run_deck(stiff_spring_deck(c.dt, unbal), "stiff_spring", 120);
      SCOPED_TRACE("DT " + std::to_string(c.dt) + (unbal ? ", UNBAL T" : ", UNBAL F"));
      EXPECT_TRUE(r.status == 0 || r.status == 3) << r.console;
      EXPECT_EQ(r.output.find("GREATER THAN 300"), std::string::npos);
      const double peak = std::fabs(peak_dx(r.output, 2));
      EXPECT_NEAR(peak, kSettledSway, c.bound * kSettledSway);
      peaks.push_back(peak);
      // Every printed balance closes to 1 %, but those of the first steps,
      // whose input is still small.
      const auto balances = kvtest::energy_balances(r.output);
      ASSERT_GT(balances.size(), 5u);
      for (std::size_t i = 3; i < balances.size(); ++i) EXPECT_LE(std::fabs(balances[i].error), 1.0) << "balance " << i;
    }
    // Halving the step moves the answer less each time.
    for (std::size_t i = 2; i < peaks.size(); ++i)
      EXPECT_LT(std::fabs(peaks[i] - peaks[i - 1]), std::fabs(peaks[i - 1] - peaks[i - 2]) + 1e-5) << "DT " << cases[i].dt;
  }
}

// A softening LONG_OWJG spring with a mass, most of its history on its floor
// (the moment held at 0.1 VA on a falling tangent): a step there leaves a
// residual of one sign, which UNBAL F must correct, not drop. Its peak settles
// at -3.5549 in (DT/32, both UNBAL); with F it stayed 3.5 % beyond that at
// every step size, its balance 2.9 % off.
TEST(EquilibriumSteps, SofteningSpringOnItsFloorDropsNothingWithUnbalF) {
  constexpr double kSettled = 3.5549;
  for (const bool unbal : {true, false}) {
    for (const double dt : {0.01, 0.005}) {
      const kvtest::RunResult r =
          kvtest::run_deck(stiff_spring_deck(dt, unbal, "AVERAGE 0.0", "sol2_long_owjg_spring_floor.dat"), "owjg_floor", 120);
      SCOPED_TRACE("DT " + std::to_string(dt) + (unbal ? ", UNBAL T" : ", UNBAL F"));
      ASSERT_EQ(r.status, 0) << r.console;
      EXPECT_NEAR(std::fabs(peak_dx(r.output, 2)), kSettled, 0.002 * kSettled);
      const auto balances = kvtest::energy_balances(r.output);
      ASSERT_GT(balances.size(), 5u);
      for (std::size_t i = 3; i < balances.size(); ++i) EXPECT_LE(std::fabs(balances[i].error), 0.5) << "balance " << i;
    }
  }
}

// The same column with its base rotation condensed out and no rotary inertia
// there: each yielding step is brought into equilibrium with the condensed
// row's residual condensed as the step's load is, and the sway is within
// 0.5 % of the settled 2.532 in at every step size, the balances within 1 %.
// In one pass a step it was 2.633 / 2.620 / 2.558 in, balances 13 % off
// (average acceleration); by Wilson theta 2.62 in at DT 0.005, 8 % off.
TEST(EquilibriumSteps, CondensedBaseRotationSettlesAsTheUncondensedOne) {
  for (const char* method : {"AVERAGE 0.0", "WILSON 1.4"})
  for (const double dt : {0.01, 0.005, 0.0025}) {
    SCOPED_TRACE(std::string(method) + ", DT " + std::to_string(dt));
    const kvtest::RunResult r = kvtest::run_deck(
        stiff_spring_deck(dt, true, method, "sol2_stiff_base_spring_condensed.dat"), "stiff_spring_cond", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NEAR(std::fabs(peak_dx(r.output, 2)), 2.532, 0.005 * 2.532);
    EXPECT_EQ(r.output.find("IN ONE PASS"), std::string::npos);
    const auto balances = kvtest::energy_balances(r.output);
    ASSERT_GT(balances.size(), 5u);
    for (std::size_t i = 3; i < balances.size(); ++i) EXPECT_LE(std::fabs(balances[i].error), 1.0) << "balance " << i;
  }
}

// The same condensed column with damping proportional to the stiffness too
// (BETA 1.0E-4): the one model of a time history whose yielding steps stay
// one pass. The report says so and why, and counts no step out of
// equilibrium (none was corrected).
TEST(EquilibriumSteps, CondensedModelWithStiffnessDampingTakesOnePass) {
  const std::string deck = replaced(stiff_spring_deck(0.01, true, "AVERAGE 0.0", "sol2_stiff_base_spring_condensed.dat"),
                                    "\n2.0 0.0\n", "\n2.0 0.0001\n");
  const kvtest::RunResult r = kvtest::run_deck(deck, "stiff_spring_cond_damped", 120);
  EXPECT_EQ(r.status, 0) << r.console;
  const std::size_t line = r.output.find("     *** TIME HISTORY: ");
  ASSERT_NE(line, std::string::npos);
  const std::string said = r.output.substr(line, r.output.find('\n', line) - line);
  EXPECT_NE(said.find(" STEP(S) TAKEN IN ONE PASS FROM STEP "), std::string::npos) << said;
  EXPECT_TRUE(said.ends_with(": CONDENSED DEGREES OF FREEDOM WITH STIFFNESS DAMPING")) << said;
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
}

// Damping proportional to the stiffness (BETA 1.0E-4 beside the deck's
// ALPHA 2.0) is taken with the stiffness a step started with, also when the
// step's corrections form the spring's yielded tangent: its force then does
// not jump with each formation, and the corrections converge. Taken with
// each formed tangent it ended steps out of equilibrium (status 3); in one
// pass a step the peak wandered (1.86 in at DT 0.0025 with a balance 16 %
// off, 3.34 in at 0.000625). Now every step size closes its balance and
// gives the same peak within 1 %.
TEST(EquilibriumSteps, StiffnessDampingKeepsTheStepsStartingStiffness) {
  std::vector<double> peaks;
  for (const double dt : {0.01, 0.005, 0.0025, 0.00125}) {
    const std::string deck = replaced(stiff_spring_deck(dt, true), "\n2.0 0.0\n", "\n2.0 0.0001\n");
    const kvtest::RunResult r = kvtest::run_deck(deck, "stiff_spring_damped", 120);
    SCOPED_TRACE("DT " + std::to_string(dt));
    EXPECT_EQ(r.status, 0) << r.console;
    peaks.push_back(std::fabs(peak_dx(r.output, 2)));
    const auto balances = kvtest::energy_balances(r.output);
    ASSERT_GT(balances.size(), 5u);
    for (std::size_t i = 3; i < balances.size(); ++i) EXPECT_LE(std::fabs(balances[i].error), 1.0) << "balance " << i;
  }
  const auto [low, high] = std::minmax_element(peaks.begin(), peaks.end());
  EXPECT_LT(*high - *low, 0.01 * *high);
  EXPECT_GT(*low, 2.4);
}

// A guided IA_BILN column (12EI/L^3 = 36000 lb/in, both MY ends of law B
// with SP 0.05 yield at 20,000 lb of shear) shaken past yield, its bending
// planes solved over each step: at DT 0.01 down to 0.00125 every run ends in
// equilibrium, its peak sway moves less with each halving of the step, and
// the coarsest step is within 0.2 % of the finest.
TEST(EquilibriumSteps, YieldingBeamColumnSettlesAsTheStepShrinks) {
  std::string base = kvtest::read_file(kvtest::case_path("ie3dbeam_sol2_energy.dat"));
  // Both MZ ends elastic, so that the member is solved plane by plane.
  base = replaced(base, "IE3DBEAM 'C1' 1 1 2 1 3 3", "IE3DBEAM 'C1' 1 1 2 2 3 3");
  std::vector<double> peaks;
  for (const double dt : {0.01, 0.005, 0.0025, 0.00125}) {
    std::ostringstream time;
    time << "0.0 " << dt << " 4.0 386.4";
    const kvtest::RunResult r = kvtest::run_deck(replaced(base, "0.0 0.005 4.0 386.4", time.str()), "guided_ia_biln", 120);
    SCOPED_TRACE("DT " + std::to_string(dt));
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    peaks.push_back(std::fabs(peak_dx(r.output, 2)));
  }
  for (std::size_t i = 2; i < peaks.size(); ++i)
    EXPECT_LT(std::fabs(peaks[i] - peaks[i - 1]), std::fabs(peaks[i - 1] - peaks[i - 2])) << i;
  EXPECT_NEAR(peaks.front(), peaks.back(), 0.002 * peaks.back());
}

// Wilson theta iterates on its extended step: with the unbalance of each
// interpolated step end carried, it settles on the same sway.
TEST(EquilibriumSteps, WilsonThetaSettlesOnTheSameSway) {
  const StepCase cases[] = {{0.01, 0.02}, {0.005, 0.02}, {0.0025, 0.01}, {0.00125, 0.01}};
  std::vector<double> peaks;
  for (const StepCase& c : cases) {
    const kvtest::RunResult r = kvtest::run_deck(stiff_spring_deck(c.dt, true, "WILSON 1.4"), "stiff_spring", 120);
    SCOPED_TRACE("DT " + std::to_string(c.dt));
    EXPECT_EQ(r.status, 0) << r.console;
    const double peak = std::fabs(peak_dx(r.output, 2));
    EXPECT_NEAR(peak, kSettledSway, c.bound * kSettledSway);
    peaks.push_back(peak);
  }
  for (std::size_t i = 2; i < peaks.size(); ++i)
    EXPECT_LT(std::fabs(peaks[i] - peaks[i - 1]), std::fabs(peaks[i - 1] - peaks[i - 2]) + 1e-5) << "DT " << cases[i].dt;
}

// A static step that crosses yield, and one that reverses across both yield
// lines, each end where the spring's rules put them (the deck's comment):
// 1.1 in under 20 lb and -1.1 in under -20 lb, with the spring carrying the
// load and nothing left unbalanced for the next step.
TEST(EquilibriumSteps, StaticStepsPastYieldEndOnTheSpringsLines) {
  const kvtest::RunResult r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("sol4_spring_one_step_past_yield.dat")));
  ASSERT_EQ(r.status, 0) << r.console;
  std::vector<double> tip;
  std::istringstream in(r.output);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("GCS DISPLACEMENTS,") != std::string::npos) table = true;
    std::istringstream ls(line);
    int node = 0;
    double dx = 0.0;
    if (table && ls >> node >> dx && node == 2) {
      tip.push_back(dx);
      table = false;
    }
  }
  ASSERT_EQ(tip.size(), 2u) << r.output;
  EXPECT_NEAR(tip[0], 1.1, 1e-5);
  EXPECT_NEAR(tip[1], -1.1, 1e-5);
  // The supports carry what the spring carries: -20 lb, then +20 lb (a
  // corrected step's reactions are formed once, from its final stiffness).
  std::vector<double> sums;
  std::istringstream rin(r.output);
  for (std::string line; std::getline(rin, line);) {
    std::istringstream ls(line);
    std::string word;
    double fx = 0.0;
    if (ls >> word >> fx && word == "SUMMATION") sums.push_back(fx);
  }
  ASSERT_GE(sums.size(), 2u) << r.output;
  EXPECT_NEAR(sums[0], -20.0, 1e-4);
  EXPECT_NEAR(sums[1], 20.0, 1e-4);
  // The second step's header: what the first left unbalanced.
  const std::size_t second = r.output.find("BACK       STEP:    2");
  ASSERT_NE(second, std::string::npos);
  const std::size_t norm = r.output.find("NORM OF UNBALANCED FORCE:", second);
  ASSERT_NE(norm, std::string::npos);
  EXPECT_LT(std::fabs(std::stod(r.output.substr(norm + 25, 12))), 1e-4);
}

}  // namespace

namespace {

// The step and the two spring forces of each "SPRING FORCES... STEP:" block.
struct SpringPair {
  int step;
  double f1, f2;
};

std::vector<SpringPair> spring_pairs(const std::string& out) {
  std::vector<SpringPair> pairs;
  const std::string head = "SPRING FORCES...     STEP:";
  for (std::size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    std::istringstream in(out.substr(at + head.size(), 400));
    SpringPair p{};
    std::string line;
    in >> p.step;
    std::getline(in, line);
    std::getline(in, line);  // the column heads
    double f[2] = {NAN, NAN};
    for (double& v : f) {
      std::getline(in, line);
      std::istringstream row(line);
      int element = 0, load = 0, nodei = 0, nodej = 0;
      std::string type;
      if (!(row >> element >> load >> type >> nodei >> nodej >> v)) v = NAN;
    }
    pairs.push_back({p.step, f[0], f[1]});
  }
  return pairs;
}

// The number after a label in the report, NAN where it is not there.
double number_after(const std::string& out, const std::string& label) {
  const std::size_t at = out.find(label);
  if (at == std::string::npos) return NAN;
  std::istringstream in(out.substr(at + label.size(), 40));
  double v = NAN;
  in >> v;
  return v;
}

}  // namespace

// A massless joint between a softening spring (100 lb/in to 10 lb, then
// -50 lb/in) and a 10 lb/in spring carrying a shaken mass: the joint has no
// mass and no damping (the damping is proportional to the mass), so a step
// is in equilibrium there only when the two springs carry one force. Past the
// softening spring's peak the row's effective diagonal is negative, and no
// step there may pass as converged: with UNBAL T every step whose springs
// differ by more than 0.01 lb is counted out of equilibrium, the largest
// force left at least what the springs show; with UNBAL F the first such
// step is named (what a step drops stays on the joint in the steps after it,
// which need not be out of equilibrium themselves). The joint condensed out
// is held to the same.
struct MasslessCase {
  bool unbal;
  bool condensed;
  bool each_counted;
  const char* name;
};

TEST(EquilibriumSteps, MasslessJointOnAFallingTangentIsBalancedOrTold) {
  const std::string base = kvtest::read_file(kvtest::case_path("sol2_massless_node_softening.dat"));
  const MasslessCase cases[] = {{true, false, true, "UNBAL T"},
                                {false, false, false, "UNBAL F"},
                                {true, true, true, "UNBAL T, joint 2 condensed"}};
  for (const MasslessCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string deck = c.unbal ? base : replaced(base, "AVERAGE 0.0 F T", "AVERAGE 0.0 F F");
    if (c.condensed) {
      deck = replaced(deck, "3 1 3 0 0 1.0", "3 1 3 1 0 1.0");
      deck = replaced(deck, "3 0 1 1 1 1 1 0 0\n", "3 0 1 1 1 1 1 0 0\n2 1 0 0 0 0 0 0 0\n");
    }
    const kvtest::RunResult r = kvtest::run_deck(deck, "massless_softening", 120);
    const std::vector<SpringPair> pairs = spring_pairs(r.output);
    ASSERT_EQ(pairs.size(), 200u) << r.console;
    std::vector<int> off;
    double largest = 0.0;
    for (const SpringPair& p : pairs) {
      ASSERT_TRUE(std::isfinite(p.f1) && std::isfinite(p.f2)) << "step " << p.step;
      const double left = std::fabs(p.f1 - p.f2);
      if (left > 0.01) off.push_back(p.step);
      largest = std::max(largest, left);
    }
    ASSERT_FALSE(off.empty());  // the mass drives the joint past the spring's peak
    const std::string told = "STEP(S) ENDED OUT OF EQUILIBRIUM AFTER  30 CORRECTIONS, THE FIRST AT STEP";
    const std::size_t at = r.output.find(told);
    ASSERT_NE(at, std::string::npos) << off.size() << " steps off, the first " << off.front();
    EXPECT_EQ(number_after(r.output, told), off.front());
    EXPECT_EQ(r.status, 3) << r.console;
    if (!c.each_counted) continue;
    const std::size_t colon = r.output.rfind(':', at);
    std::istringstream count(r.output.substr(colon + 1, at - colon - 1));
    std::size_t counted = 0;
    count >> counted;
    EXPECT_GE(counted, off.size());
    EXPECT_GE(number_after(r.output, "THE LARGEST UNBALANCED FORCE LEFT:"), 0.999 * largest);
  }
}
