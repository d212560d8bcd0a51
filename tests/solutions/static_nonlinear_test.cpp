// "SOL" 4: the arithmetic of the step loop in tables, and decks of
// tests/cases run through the program with the values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "solution_harness.h"
#include "solutions/static_nonlinear.h"
#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

using soltest::lines_of;
using soltest::numbers_of;
using solutions::SpReference;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------- SP

// Three equations: a free translation, a free rotation, a restrained
// translation whose entries are the reaction.
const std::vector<std::uint8_t> kKinds{0, 1, 0};

float sp_of(bool first, std::vector<float> dp, std::vector<float> du, std::vector<float> pt, SpReference& ref) {
  return solutions::stiffness_parameter(first, dp, du, pt, kKinds, ref);
}

TEST(StiffnessParameter, StepOneSetsTheReferenceAndGivesOne) {
  SpReference ref;
  const float sp = sp_of(true, {10.0f, 2.0f, -10.0f}, {0.1f, 0.01f, 0.0f}, {10.0f, 2.0f, -10.0f}, ref);
  EXPECT_FLOAT_EQ(sp, 1.0f);
  // The first of two equal magnitudes stays: 10, not -10.
  EXPECT_EQ(ref.pr[0], 10.0f);
  EXPECT_EQ(ref.pr[1], 2.0f);
  EXPECT_FLOAT_EQ(ref.pnorm1, 1.0f);     // sqrt((1 + 1 + 1) / 3)
  EXPECT_FLOAT_EQ(ref.winc1, 1.02f);     // 10 * 0.1 + 2 * 0.01
}

struct SpCase {
  const char* name;
  std::vector<float> dp, du, pt;  // the second step
  float expected;
};
void PrintTo(const SpCase& c, std::ostream* os) { *os << c.name; }

class StiffnessParameterLater : public ::testing::TestWithParam<SpCase> {};

// After a step 1 of loads (10, 2) and displacements (0.1, 0.01), the second
// step's SP: a linear structure stays at 1.0 whatever the increment (the
// totals of later steps must not enter the norm: normalised by the totals the
// doubled step would give (2/3)^2 * 1.02 / 4.08 = 0.111), a stiffness halved
// gives 0.5, a displacement against the load gives a negative SP.
TEST_P(StiffnessParameterLater, FollowsTheStiffnessAgainstStepOne) {
  const SpCase& c = GetParam();
  SpReference ref;
  sp_of(true, {10.0f, 2.0f, -10.0f}, {0.1f, 0.01f, 0.0f}, {10.0f, 2.0f, -10.0f}, ref);
  EXPECT_NEAR(sp_of(false, c.dp, c.du, c.pt, ref), c.expected, 1e-6f);
  EXPECT_EQ(ref.pr[0], 10.0f) << "the reference is kept from step 1";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StiffnessParameterLater,
    ::testing::Values(SpCase{"LinearSameStep", {10.0f, 2.0f, -10.0f}, {0.1f, 0.01f, 0.0f}, {20.0f, 4.0f, -20.0f}, 1.0f},
                      SpCase{"LinearDoubledStep", {20.0f, 4.0f, -20.0f}, {0.2f, 0.02f, 0.0f}, {30.0f, 6.0f, -30.0f}, 1.0f},
                      SpCase{"LinearQuarterStep", {2.5f, 0.5f, -2.5f}, {0.025f, 0.0025f, 0.0f}, {12.5f, 2.5f, -12.5f}, 1.0f},
                      SpCase{"HalfStiffness", {10.0f, 2.0f, -10.0f}, {0.2f, 0.02f, 0.0f}, {20.0f, 4.0f, -20.0f}, 0.5f},
                      SpCase{"PastLimitPoint", {10.0f, 2.0f, -10.0f}, {-0.1f, -0.01f, 0.0f}, {20.0f, 4.0f, -20.0f}, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StiffnessParameter, KindWithoutReferenceLoadIsLeftOut) {
  SpReference ref;
  // Step 1 loads the translations only: the rotation takes no part later.
  sp_of(true, {10.0f, 0.0f, -10.0f}, {0.1f, 0.0f, 0.0f}, {10.0f, 0.0f, -10.0f}, ref);
  EXPECT_EQ(ref.pr[1], 0.0f);
  EXPECT_FLOAT_EQ(sp_of(false, {10.0f, 5.0f, -10.0f}, {0.1f, 0.0f, 0.0f}, {20.0f, 5.0f, -20.0f}, ref), 1.0f);
}

// A step 1 whose loads do negative work (a structure that an earlier
// solution left past its limit point) measures itself against a positive
// reference: SP = -1.0, and a later step like it stays at -1.0.
TEST(StiffnessParameter, StepOneAgainstItsLoadIsNegative) {
  SpReference ref;
  EXPECT_FLOAT_EQ(sp_of(true, {10.0f, 2.0f, -10.0f}, {-0.1f, -0.01f, 0.0f}, {10.0f, 2.0f, -10.0f}, ref), -1.0f);
  EXPECT_FLOAT_EQ(ref.winc1, -1.02f);
  EXPECT_FLOAT_EQ(sp_of(false, {10.0f, 2.0f, -10.0f}, {-0.1f, -0.01f, 0.0f}, {20.0f, 4.0f, -20.0f}, ref), -1.0f);
}

// Increments whose work lies beyond the REAL range (2 x 1E20 x 1E19): a
// linear structure still has SP = 1.0, at the first step and after it, and a
// stiffness halved still gives 0.5.
TEST(StiffnessParameter, WorkBeyondTheRealRangeStaysDefined) {
  SpReference ref;
  EXPECT_FLOAT_EQ(sp_of(true, {1.0e20f, 0.0f, -1.0e20f}, {1.0e19f, 0.0f, 0.0f}, {1.0e20f, 0.0f, -1.0e20f}, ref), 1.0f);
  EXPECT_FLOAT_EQ(sp_of(false, {1.0e20f, 0.0f, -1.0e20f}, {1.0e19f, 0.0f, 0.0f}, {2.0e20f, 0.0f, -2.0e20f}, ref), 1.0f);
  EXPECT_FLOAT_EQ(sp_of(false, {1.0e20f, 0.0f, -1.0e20f}, {2.0e19f, 0.0f, 0.0f}, {3.0e20f, 0.0f, -3.0e20f}, ref), 0.5f);
}

// A step 1 whose work is nothing (displacements that round to zero under a
// tiny load) gives no reference: a later step's SP is undefined, not 0.0 (a
// limit point).
TEST(StiffnessParameter, StepOneWithoutWorkLeavesItUndefined) {
  SpReference ref;
  EXPECT_TRUE(std::isnan(sp_of(true, {10.0f, 2.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, {10.0f, 2.0f, -10.0f}, ref)));
  EXPECT_TRUE(std::isnan(sp_of(false, {10.0f, 2.0f, -10.0f}, {0.1f, 0.01f, 0.0f}, {20.0f, 4.0f, -20.0f}, ref)));
}

struct StartCase {
  const char* name;
  bool applies, support;
  float sp;
  bool stops;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class FirstStepPastLimitPoint : public ::testing::TestWithParam<StartCase> {};

TEST_P(FirstStepPastLimitPoint, StopsOnlyUnderLoadsWithNegativeSp) {
  const StartCase& c = GetParam();
  EXPECT_EQ(solutions::starts_past_limit_point(c.applies, c.support, c.sp), c.stops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStepPastLimitPoint,
    ::testing::Values(StartCase{"Negative", true, false, -1.0f, true},
                      StartCase{"Positive", true, false, 1.0f, false},
                      StartCase{"UndefinedAsBefore", true, false, kNaN, false},
                      StartCase{"SupportDisplacements", true, true, -1.0f, false},
                      StartCase{"NoLoads", false, false, -1.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StiffnessParameter, NothingToNormaliseWithIsUndefined) {
  SpReference ref;
  EXPECT_TRUE(std::isnan(sp_of(true, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, ref)));
}

// ---------------------------------------------------------------- stop test

struct StopCase {
  const char* name;
  bool applies, support;
  float sp_prev, sp, dfact_prev, dfact;
  bool stops;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class LimitPoint : public ::testing::TestWithParam<StopCase> {};

TEST_P(LimitPoint, StopsOnlyUnderLoadControlWhenSpTurns) {
  const StopCase& c = GetParam();
  EXPECT_EQ(solutions::passed_limit_point(c.applies, c.support, c.sp_prev, c.sp, c.dfact_prev, c.dfact), c.stops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LimitPoint,
    ::testing::Values(StopCase{"SignChange", true, false, 1.0f, -0.1f, 5.0f, 5.0f, true},
                      StopCase{"SofteningOnly", true, false, 1.0f, 0.5f, 5.0f, 5.0f, false},
                      StopCase{"ZeroSp", true, false, 1.0f, 0.0f, 5.0f, 5.0f, true},
                      // An undefined SP (a load that rounds to nothing) is no limit point.
                      StopCase{"UndefinedSp", true, false, 1.0f, kNaN, 5.0f, 5.0f, false},
                      StopCase{"NegativeAfterUndefined", true, false, kNaN, -0.1f, 5.0f, 5.0f, true},
                      StopCase{"PositiveAfterUndefined", true, false, kNaN, 0.5f, 5.0f, 5.0f, false},
                      StopCase{"StillNegative", true, false, -0.5f, -0.3f, 5.0f, 5.0f, false},
                      StopCase{"SupportDisplacements", true, true, 1.0f, -0.1f, 5.0f, 5.0f, false},
                      StopCase{"NoLoads", false, false, 1.0f, -0.1f, 5.0f, 5.0f, false},
                      StopCase{"IncrementReversed", true, false, 1.0f, -0.1f, -5.0f, 5.0f, false},
                      StopCase{"FirstStep", true, false, 1.0f, -0.1f, 0.0f, 5.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- switch

struct SwitchCase {
  const char* name;
  bool now;
  float sp_prev, splimit;
  solutions::UnbalancedSwitch expected;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class UnbalancedSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(UnbalancedSwitch, FollowsAbsSpAgainstTheLimit) {
  const SwitchCase& c = GetParam();
  EXPECT_EQ(solutions::unbalanced_switch(c.now, c.sp_prev, c.splimit), c.expected);
}

using solutions::UnbalancedSwitch::keep;
using solutions::UnbalancedSwitch::off;
using solutions::UnbalancedSwitch::on;
INSTANTIATE_TEST_SUITE_P(
    Cases, UnbalancedSwitch,
    ::testing::Values(SwitchCase{"OnBelowGoesOff", true, 0.4f, 0.5f, off},
                      SwitchCase{"OnAtLimitStays", true, 0.5f, 0.5f, keep},
                      SwitchCase{"OnNegativeLargeStays", true, -0.6f, 0.5f, keep},
                      SwitchCase{"OffAtLimitGoesOn", false, 0.5f, 0.5f, on},
                      SwitchCase{"OffBelowStays", false, 0.4f, 0.5f, keep},
                      // SPLIMIT 0 switches nothing off, an undefined SP neither.
                      SwitchCase{"UndefinedKeepsItOn", true, kNaN, 0.0f, keep},
                      SwitchCase{"UndefinedKeepsItOnUnderALimit", true, kNaN, 0.5f, keep},
                      SwitchCase{"UndefinedKeepsItOff", false, kNaN, 0.0f, keep}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- step size

struct SizeCase {
  const char* name;
  float pm, dm, pmax, dmax;
  int nsub;
  float ratio;
  bool scaled, last;
  int nsub_after;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class StepSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StepSize, LimitsScaleAndEqualStepsCount) {
  const SizeCase& c = GetParam();
  const solutions::StepSize s = solutions::step_size(c.pm, c.dm, c.pmax, c.dmax, c.nsub);
  EXPECT_FLOAT_EQ(s.ratio, c.ratio);
  EXPECT_EQ(s.scaled, c.scaled);
  EXPECT_EQ(s.last, c.last);
  EXPECT_EQ(s.nsub, c.nsub_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepSize,
    ::testing::Values(SizeCase{"DisplacementLimit", 100.0f, 0.25f, 0.0f, 0.1f, 0, 2.5f, true, false, 0},
                      SizeCase{"LoadLimit", 300.0f, 0.05f, 100.0f, 0.1f, 0, 3.0f, true, false, 0},
                      SizeCase{"BothExceededLargerWins", 300.0f, 0.5f, 100.0f, 0.1f, 0, 5.0f, true, false, 0},
                      SizeCase{"WithinLimits", 50.0f, 0.05f, 100.0f, 0.1f, 3, 1.0f, false, true, 3},
                      SizeCase{"EqualStepsGoOn", 50.0f, 0.05f, 0.0f, 0.0f, 4, 1.0f, false, false, 3},
                      SizeCase{"LastEqualStep", 50.0f, 0.05f, 0.0f, 0.0f, 1, 1.0f, false, true, 1},
                      SizeCase{"OneStep", 50.0f, 0.05f, 0.0f, 0.0f, 0, 1.0f, false, true, 0},
                      // A limit given negative bounds the magnitude all the same.
                      SizeCase{"NegativeLimit", 100.0f, 0.25f, 0.0f, -0.1f, 0, 2.5f, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- reversal

struct ReverseCase {
  const char* name;
  float factor, dfact, target, next;
  bool reverses;
};
void PrintTo(const ReverseCase& c, std::ostream* os) { *os << c.name; }

class LoadReversal : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(LoadReversal, OnlyAtTheTargetOfATurningRecord) {
  const ReverseCase& c = GetParam();
  EXPECT_EQ(solutions::load_reverses(c.factor, c.dfact, c.target, c.next), c.reverses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadReversal,
    ::testing::Values(ReverseCase{"UpThenDown", 0.5f, 0.25f, 0.75f, -1.0f, true},
                      ReverseCase{"UpThenFurtherUp", 0.5f, 0.25f, 0.75f, 1.0f, false},
                      ReverseCase{"TargetNotReached", 0.5f, 0.125f, 0.75f, -1.0f, false},
                      ReverseCase{"DownThenFurtherDown", 1.0f, -0.25f, 0.75f, 0.5f, false},
                      ReverseCase{"DownThenUp", 1.0f, -0.25f, 0.75f, 2.0f, true},
                      ReverseCase{"NextHoldsTheTarget", 0.5f, 0.25f, 0.75f, 0.75f, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- decks

kvtest::RunResult run_case(const std::string& name) {
  return kvtest::run_deck(kvtest::read_file(kvtest::case_path(name)), name.substr(0, name.find('.')));
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The commit lines of element 1, load case 1, in step order: force,
// deformation, stiffness (the decks print every step).
std::vector<std::vector<double>> commit_lines(const std::string& out) {
  static const std::regex kLine(R"(^ {9}1 {4}1 +AXIAL +1 +2 )");
  std::vector<std::vector<double>> v;
  for (const std::string& l : lines_of(out)) {
    if (!std::regex_search(l, kLine)) continue;
    std::vector<double> n = numbers_of(l);
    if (n.size() == 7) v.emplace_back(n.begin() + 4, n.end());
  }
  return v;
}

// The totals of every energy balance line that starts with `what`.
std::vector<double> energy_totals(const std::string& out, const std::string& what) {
  std::vector<double> v;
  for (const std::string& l : lines_of(out)) {
    if (l.find(what) == std::string::npos) continue;
    const std::vector<double> n = numbers_of(l);
    if (n.size() == 2) v.push_back(n[1]);
  }
  return v;
}

// The value after the last line holding `header`, from the first line that
// starts with the element number 1.
double value_after(const std::string& out, const std::string& header) {
  const std::vector<std::string> lines = lines_of(out);
  std::size_t i = lines.size();
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find(header) != std::string::npos) i = k;
  for (++i; i < lines.size(); ++i) {
    const std::vector<double> n = numbers_of(lines[i]);
    if (n.size() >= 2 && n[0] == 1.0) return n[1];
  }
  return std::nan("");
}

TEST(StaticNonlinearDeck, ElastoplasticSpringFollowsItsCycleByHand) {
  const auto r = run_case("sol4_ep_spring_cycle.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  // KE 100, PY 10, no hardening, DY = 0.1: 0 -> +0.3 -> -0.3 -> +0.3 in
  // steps of 0.1. Unloading from +0.3 is elastic down to +0.1, where the
  // spring yields in compression, and likewise from -0.3 up to -0.1.
  const std::array<double, 15> d{0.1, 0.2, 0.3, 0.2, 0.1, 0.0, -0.1, -0.2, -0.3, -0.2, -0.1, 0.0, 0.1, 0.2, 0.3};
  const std::array<double, 15> p{10, 10, 10, 0, -10, -10, -10, -10, -10, 0, 10, 10, 10, 10, 10};
  const auto lines = commit_lines(r.output);
  ASSERT_EQ(lines.size(), d.size()) << r.output;
  for (std::size_t k = 0; k < d.size(); ++k) {
    EXPECT_NEAR(lines[k][0], p[k], 1e-4) << "force at step " << k + 1;
    EXPECT_NEAR(lines[k][1], d[k], 1e-6) << "deformation at step " << k + 1;
  }
  // Work done: 2.5 to +0.3, none back to +0.1 (elastic), 4.0 on the yield
  // line to -0.3, none back to -0.1, 4.0 on to +0.3: 10.5, of which
  // P^2 / (2 KE) = 0.5 is elastic.
  const std::vector<double> ese = energy_totals(r.output, "ELASTIC STRAIN ENERGY");
  const std::vector<double> pse = energy_totals(r.output, "PLASTIC STRAIN ENERGY");
  ASSERT_EQ(ese.size(), 15u);
  ASSERT_EQ(pse.size(), 15u);
  EXPECT_NEAR(ese[2], 0.5, 1e-5);
  EXPECT_NEAR(pse[2], 2.0, 1e-5);
  EXPECT_NEAR(pse[8], 6.0, 1e-5);
  EXPECT_NEAR(ese.back(), 0.5, 1e-5);
  EXPECT_NEAR(pse.back(), 10.0, 1e-5);
  // Ductility: the excursion to +0.3 (and to -0.3) is rated at its turning point, 0.3 / DY.
  EXPECT_NEAR(value_after(r.output, "PEAK DUCTILITIES"), 3.0, 1e-5);
  EXPECT_NE(r.output.find("  UNBALANCED JOINT FORCES ARE ADDED TO THE NEXT CYCLE"), std::string::npos);
}

// A BEND1 or SHEAR1 spring whose backbone ends at (1.0, 13) (10 at 0.1, 12 at
// 0.5), driven to +1.05, -1.05 and 0 in steps of 0.05, then shaken. Past the
// last point the force is held at 13 with a zero tangent; turned back the
// spring unloads as from a peak at (1.05, 13), the other peak being the
// first point (-0.1, -10): r = 0.1 / 1.05, and pushed the other way past the
// last point it holds -13. The forces the spring takes on its way are not
// locked at +13 any more, so the balance closes (checked with the energy
// decks) and the shaken mass stays near the last point.
struct PastLastPoint {
  const char* deck;
  double at_1_00;  // one step back from the plateau, 1.05 -> 1.0
  double at_0_95;
};

void PrintTo(const PastLastPoint& c, std::ostream* os) { *os << c.deck; }

class PastLastBackbonePoint : public ::testing::TestWithParam<PastLastPoint> {};

TEST_P(PastLastBackbonePoint, UnloadsFromWhereItTurnsAndReachesTheOppositeBranch) {
  const PastLastPoint& c = GetParam();
  const auto r = run_case(c.deck);
  ASSERT_EQ(r.status, 0) << r.console;
  const auto lines = commit_lines(r.output);
  ASSERT_GE(lines.size(), 84u) << r.output;
  EXPECT_NEAR(lines[20][1], 1.05, 1e-6);
  EXPECT_NEAR(lines[20][0], 13.0, 1e-4);
  EXPECT_NEAR(lines[21][0], c.at_1_00, 1e-4 * 13.0);
  EXPECT_NEAR(lines[22][0], c.at_0_95, 1e-4 * 13.0);
  EXPECT_NEAR(lines[62][1], -1.05, 1e-6);
  EXPECT_NEAR(lines[62][0], -13.0, 1e-4);
  // Shaken, the mass passes the last point (1.0) by little, where the locked
  // force drove it tens of inches away.
  double peak = 0.0;
  for (std::size_t k = 84; k < lines.size(); ++k) peak = std::max(peak, std::fabs(lines[k][1]));
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(peak, 1.2);
}

// BEND1: S1 = 100 r^0.294 = 50.0929 down to 3/4 of 13 at da = 1.05 - 3.25 /
// S1; from there max(ka, S2) = S2 = 100 (1 + 0.8344 (r - 1)) = 24.5071 (ka =
// 9.75 / (da - d0), d0 = 1.05 - 13 x 1.15 / 23 = 0.4, is 16.66).
// SHEAR1: KU = 100 x 1.4675 r^0.343 = 65.5089 down to 13 - 10 = 3.
double bend1_at(double d) {
  const double r = 0.1 / 1.05;
  const double s1 = 100.0 * std::pow(r, 0.294);
  const double da = 1.05 - 3.25 / s1;
  if (d >= da) return 13.0 - s1 * (1.05 - d);
  const double s2 = 100.0 * (1.0 + 0.8344 * (r - 1.0));
  return 9.75 - s2 * (da - d);
}
double shear1_at(double d) { return 13.0 - 100.0 * 1.4675 * std::pow(0.1 / 1.05, 0.343) * (1.05 - d); }

INSTANTIATE_TEST_SUITE_P(Decks, PastLastBackbonePoint,
                         ::testing::Values(PastLastPoint{"bend1_past_last_point.dat", bend1_at(1.0), bend1_at(0.95)},
                                           PastLastPoint{"shear1_past_last_point.dat", shear1_at(1.0),
                                                         shear1_at(0.95)}));

// SHEAR1 (10 at 0.1, 12 at 0.5, 13 at 1.0) pushed to +0.4, 10 + 2 x 0.3 /
// 0.4 = 11.5 on the backbone, and back to -0.4. Past its first point the
// negative side reloads toward 95 % of the largest excursion on the first
// unloading slope (KU = 100 x 1.4675 x 0.25^0.343 = 91.22) and from there
// along KU to the excursion's mirror: -11.5 at -0.4, at any step count.
// Thousands of steps a leg must not drift off the backbone's line either
// (the first leg crosses its first point inside a step at most counts).
TEST(StaticNonlinearDeck, Shear1ReloadsToTheMirrorOfItsPeakAtAnyStepCount) {
  const std::string deck = kvtest::read_file(kvtest::case_path("shear1_reload_to_peak.dat"));
  for (const int n : {48, 96, 192, 384, 768, 1536, 3072, 6144, 12288}) {
    SCOPED_TRACE(n);
    std::string d = deck;
    const auto edit = [&](const std::string& from, const std::string& to) {
      const std::size_t at = d.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      d.replace(at, from.size(), to);
    };
    const std::string leg = std::to_string(n), legs = std::to_string(2 * n);
    edit("\n0 96 0 T 0.0\n", "\n0 " + leg + " 0 T 0.0\n");
    edit("'UP' 0.4 0.0 0.0 96\n", "'UP' 0.4 0.0 0.0 " + leg + "\n");
    edit("'DOWN' -0.4 0.0 0.0 192\n", "'DOWN' -0.4 0.0 0.0 " + legs + "\n");
    const kvtest::RunResult r = kvtest::run_deck(d, "shear1_reload_" + leg);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto lines = commit_lines(r.output);
    ASSERT_EQ(lines.size(), 3u) << r.output;
    EXPECT_NEAR(lines[0][1], 0.4, 1e-6);
    EXPECT_NEAR(lines[0][0], 11.5, 1e-5 * 11.5);
    EXPECT_NEAR(lines[2][1], -0.4, 1e-6);
    EXPECT_NEAR(lines[2][0], -11.5, 1e-5 * 11.5);
  }
}

// The reaction FX of `node` in every step's reaction report, in step order.
std::vector<double> step_reactions_fx(const std::string& out, int node) {
  std::vector<double> v;
  bool in_table = false;
  for (const std::string& l : lines_of(out)) {
    if (l.find("  GCS RESTRAINT REACTIONS,   LOADING #") == 0) in_table = true;
    if (l.find(" SUMMATION") == 0) in_table = false;
    if (!in_table) continue;
    const std::vector<double> n = numbers_of(l);
    if (n.size() == 7 && n[0] == node) v.push_back(n[1]);
  }
  return v;
}

TEST(StaticNonlinearDeck, ReactionsAtAYieldingStepAreTheSpringForce) {
  const auto r = run_case("sol4_ep_spring_yield_reactions.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  // KE 100, PY 10, DY 0.1; support 2 is driven 0 -> 0.2 -> 0.4 -> 0.2 -> 0.0.
  // The spring yields inside the first step (K du = 20 predicted, 10
  // carried), stays on the plateau, unloads by 20 to -10 (the tangent 0 of
  // the plateau predicted no change) and yields in compression. The
  // supports carry the spring force, with and without the correction.
  const std::array<double, 4> force{10, 10, -10, -10};
  const std::vector<double> r1 = step_reactions_fx(r.output, 1);
  const std::vector<double> r2 = step_reactions_fx(r.output, 2);
  const auto lines = commit_lines(r.output);
  ASSERT_EQ(r1.size(), 2 * force.size()) << r.output;
  ASSERT_EQ(r2.size(), 2 * force.size()) << r.output;
  ASSERT_EQ(lines.size(), 2 * force.size()) << r.output;
  for (std::size_t k = 0; k < r2.size(); ++k) {
    const double f = force[k % force.size()];
    EXPECT_NEAR(lines[k][0], f, 1e-4) << "spring force at step " << k;
    EXPECT_NEAR(r2[k], f, 1e-4) << "reaction of the driven support at step " << k;
    EXPECT_NEAR(r1[k], -f, 1e-4) << "reaction of the fixed support at step " << k;
  }
  // The unbalance of the yield step stays on its own line in the next step's
  // header: 10 at each end of the spring, over the 12 equations,
  // sqrt(2 x 10^2 / 12).
  EXPECT_EQ(count_of(r.output, "NORM OF UNBALANCED FORCE:  4.0825E+00"), 2) << r.output;
}

TEST(StaticNonlinearDeck, LinearSpringKeepsSpAtOneAndTheTotalsCarryOver) {
  const auto r = run_case("sol4_linear_spring.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  // SPLIMIT 0.99: an SP that fell with the growing totals would switch the
  // correction off with a note from step 2 on.
  EXPECT_EQ(r.output.find("@@@@"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" INTERVAL FOR PRINTING DATA.............    1"), std::string::npos)
      << "IPRINT 0 is used as 1";
  // Four equal steps to 8, then DMAX 0.025 cuts the step of 4 (0.04) by 1.6
  // to 2.5 and leaves 1.5; the second solution starts its factor at 0 but
  // adds to the displacements the first left.
  const std::array<double, 7> factor{2, 4, 6, 8, 10.5, 12, 14};
  const auto lines = commit_lines(r.output);
  ASSERT_EQ(lines.size(), factor.size()) << r.output;
  for (std::size_t k = 0; k < factor.size(); ++k) {
    EXPECT_NEAR(lines[k][0], factor[k], 1e-4 * factor[k]) << "force at step " << k + 1;
    EXPECT_NEAR(lines[k][1], factor[k] / 100.0, 1e-4 * factor[k] / 100.0) << "deformation at step " << k + 1;
  }
  EXPECT_NE(r.output.find("INC. FACTOR....:  2.5000E+00  PREV. FACTOR.:  8.0000E+00"), std::string::npos);
  EXPECT_NE(r.output.find("  MORE       STEP:    1 FACTOR: 2.0000E+00"), std::string::npos)
      << "the step count restarts with the solution";
}

TEST(StaticNonlinearDeck, SofteningPastTheLimitPointStopsTheSolutionOnly) {
  const auto r = run_case("sol4_softening_stop.dat");
  // The end at the limit point is a warning on the console.
  ASSERT_EQ(r.status, 3) << r.console;
  // Steps of 5: elastic to 5 and to 10 (yield), then the tangent -10 sends
  // the free end back by 0.5: WINC = -2.5 against 0.25 at step 1, SP = -0.1.
  EXPECT_NE(r.output.find(" @@@@ STABILITY PARAMETER IS NEGATIVE OF   -0.100000E+00 AT ISTEP =               3\n"
                          "    PROGRAM WILL STOP. CHANGE SIGN OF LOAD INCREMENT AT ISTEP =               3"
                          " AND RERUN THE PROGRAM"),
            std::string::npos)
      << r.output;
  // The capacity: the factor of step 2, the last accepted.
  EXPECT_NE(r.output.find(" @@@@ LAST ACCEPTED LOAD FACTOR    1.000000E+01 AT ISTEP =      2: THE SOLUTION ENDS THERE"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(count_of(r.output, "STABILITY PARAMETER IS NEGATIVE"), 1);
  // The step that passed the limit point is not committed or reported; the
  // end reports follow.
  const std::string marker = "SOLUTION #4, STATIC NONLINEAR SOLUTION";
  ASSERT_EQ(count_of(r.output, marker), 2);
  const std::string first = r.output.substr(0, r.output.rfind(marker));
  EXPECT_EQ(first.find("PUSH       STEP:    4"), std::string::npos);
  EXPECT_NE(first.find(",  LOADING #    0     MAXIMUM DISPLACEMENTS"), std::string::npos);
  EXPECT_NE(first.find(",  LOADING #    0     PEAK DUCTILITIES"), std::string::npos);
  // The run goes on: the next solution pushes the reset spring to 5.
  const auto lines = commit_lines(r.output);
  ASSERT_EQ(lines.size(), 3u) << r.output;
  EXPECT_NEAR(lines[0][0], 5.0, 1e-4);
  EXPECT_NEAR(lines[1][0], 10.0, 1e-4);
  EXPECT_NEAR(lines[2][0], 5.0, 1e-4);
  EXPECT_NEAR(lines[2][1], 0.05, 1e-6);
  EXPECT_NE(r.console.find("NORMAL STOP"), std::string::npos);
}

// The numbers of the line after `header` whose first number is the node or
// row `first` (the first such line).
std::vector<double> row_after(const std::string& out, const std::string& header, double first) {
  const std::vector<std::string> lines = lines_of(out);
  std::size_t k = 0;
  while (k < lines.size() && lines[k].find(header) == std::string::npos) ++k;
  for (; k < lines.size(); ++k) {
    const std::vector<double> n = numbers_of(lines[k]);
    if (n.size() == 7 && n[0] == first) return n;
  }
  return {};
}

// The base shear (node 1 FX) of every step's reaction table, in step order.
std::vector<double> base_shears(const std::string& out) {
  std::vector<double> v;
  const std::vector<std::string> lines = lines_of(out);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find("GCS RESTRAINT REACTIONS,   LOADING") == std::string::npos) continue;
    for (std::size_t j = k + 1; j < lines.size() && j < k + 8; ++j) {
      const std::vector<double> n = numbers_of(lines[j]);
      if (n.size() == 7 && n[0] == 1.0) {
        v.push_back(-n[1]);
        break;
      }
    }
  }
  return v;
}

// A law-B IA_BILN base driven just past yield and back (the deck's header
// holds the hand values): every step is in equilibrium with UNBAL F as with
// T. In one pass a step, UNBAL F left the first step back at 7,015 lb.
TEST(StaticNonlinearDeck, UnbalancedForcesDroppedStillLeaveEveryStepInEquilibrium) {
  const std::string deck = kvtest::read_file(kvtest::case_path("ie3dbeam_sol4_reversal_unbal_f.dat"));
  const std::string f = "\n0 1 0 F 0.0\n";
  ASSERT_NE(deck.find(f), std::string::npos);
  std::string with_t = deck;
  with_t.replace(with_t.find(f), f.size(), "\n0 1 0 T 0.0\n");
  const double tip_yield = 1.0e6 * 1.0e4 / 9.0e9;
  const double peak = 10000.0 + 3000.0 * 0.12 / 3.01 * (1.112 - tip_yield);
  for (const std::string& d : {deck, with_t}) {
    const auto r = kvtest::run_deck(d, "ia_biln_unbal");
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<double> v = base_shears(r.output);
    ASSERT_EQ(v.size(), 5u) << r.output;
    for (std::size_t i = 0; i < v.size(); ++i)
      EXPECT_NEAR(v[i], peak - 9000.0 * 0.1667 * static_cast<double>(i), 0.1) << "step " << i + 1;
  }
}

// Steps in which an element leaves its tangent but that are not brought into
// equilibrium are said once per solution, with the count, the first step and
// why, and what they dropped is a counted warning: SPLIMIT above the
// stiffness parameter switches the correction off from step 1; the spring deck as
// it stands, and an R/C member with sections at its segments' ends pushed
// past its nominal moment in 3000 steps, bring every step into equilibrium
// and say nothing.
TEST(StaticNonlinearDeck, OnePassStepsAreSaidOncePerSolution) {
  struct Case {
    const char* deck;
    const char* from;  // replaced by `to` (nullptr: the deck as it stands)
    const char* to;
    const char* line;  // nullptr: no such line
    int status = 0;
  };
  const Case cases[] = {
      // Step 1 yields in one pass and drops what it leaves, 20 - (10 + 10 x
      // 0.1) = 9 lb: a counted warning. Step 2 turns the load back and is
      // brought into equilibrium.
      {"sol4_spring_one_step_past_yield.dat", "\n0 1 0 T 0.0\n", "\n0 1 0 T 2.0\n",
       "\n     *** STATIC NONLINEAR SOLUTION: 1 STEP(S) TAKEN IN ONE PASS FROM STEP 1: SPLIMIT HAS SWITCHED THE "
       "CORRECTION OFF\n         1 OF THEM DROPPED THEIR UNBALANCED FORCES, THE FIRST AT STEP 1\n"
       "         THE LARGEST UNBALANCED FORCE DROPPED:  9.0000E+00 AT STEP 1\n",
       3},
      {"rc_end_member_sol4_tip_push.dat", nullptr, nullptr, nullptr},
      {"sol4_spring_one_step_past_yield.dat", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    std::string deck = kvtest::read_file(kvtest::case_path(c.deck));
    if (c.from != nullptr) {
      ASSERT_NE(deck.find(c.from), std::string::npos);
      deck.replace(deck.find(c.from), std::string(c.from).size(), c.to);
    }
    const auto r = kvtest::run_deck(deck, "one_pass");
    ASSERT_EQ(r.status, c.status) << r.console;
    if (c.line == nullptr) {
      EXPECT_EQ(r.output.find("IN ONE PASS"), std::string::npos);
    } else {
      EXPECT_EQ(count_of(r.output, "IN ONE PASS"), 1);
      EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
    }
  }
}

// A yielded MR_END base pushed back (the decks' headers hold the hand
// values): a step whose loads turn back unloads the base and is brought into
// equilibrium though SPLIMIT has switched the correction off (taken in one
// pass with the yielded tangent, the tip ended at -36.17 in and the base at
// 40,500 lb); a step back to zero load is a sound state, its unbalance
// rounding against the forces carried before (it was called unsound).
TEST(StaticNonlinearDeck, StepsBackFromAYieldedBaseEndWhereTheHandHasThem) {
  struct Case {
    const char* deck;
    const char* step;  // the caption of the step checked
    double tip, base;  // node 2 DX, node 1 FX
  };
  const Case cases[] = {
      {"mr_end_sol4_splimit_reversal.dat", "BACK       STEP:    9", -4.5, 12000.0},
      {"mr_end_sol4_unloaded.dat", "BACK       STEP:    6", 4.5 - 12000.0 / 9000.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    const auto r = run_case(c.deck);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    EXPECT_EQ(r.output.find("NOT IN EQUILIBRIUM"), std::string::npos);
    const std::vector<double> u = row_after(r.output, std::string("GCS DISPLACEMENTS,  LOADING #    1     ") + c.step, 2.0);
    ASSERT_EQ(u.size(), 7u) << r.output;
    EXPECT_NEAR(u[1], c.tip, 1.0e-5 * 4.5);
    const std::vector<double> f =
        row_after(r.output, std::string("GCS RESTRAINT REACTIONS,   LOADING #    1     ") + c.step, 1.0);
    ASSERT_EQ(f.size(), 7u) << r.output;
    EXPECT_NEAR(f[1], c.base, 1.0e-4 * 12000.0);
  }
}

// SPLIMIT 0 switches nothing off, and neither does a stiffness parameter
// that has nothing to measure: a GAP spring driven through its slack in 768
// steps a leg is brought into equilibrium at every step and reaches the
// hand values of the deck's header (one step was taken in one pass, "SP=
// UNDEFINED" notes switched the correction off and on).
TEST(StaticNonlinearDeck, SplimitZeroSwitchesNothingOff) {
  const auto r = run_case("sol4_gap_splimit_zero.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("IN ONE PASS"), std::string::npos);
  EXPECT_EQ(r.output.find("UNBALANCE FORCES ARE NOT ADJUSTED"), std::string::npos);
  const auto lines = commit_lines(r.output);
  ASSERT_EQ(lines.size(), 6u) << r.output;
  EXPECT_NEAR(lines[0][0], 11.0, 1.0e-4 * 11.0);
  EXPECT_NEAR(lines[2][0], -30.0, 1.0e-4 * 30.0);
  EXPECT_NEAR(lines[4][0], 11.0, 1.0e-4 * 11.0);
}

// Steps left out of equilibrium are named: how many, the first of them and
// the one with the largest unbalance, in the report and on the console (which
// named no step). A step's unbalance is the difference of the two springs'
// forces at node 2 in its element table; the deck's header says why steps 12
// to 16 have no state of equilibrium.
TEST(StaticNonlinearDeck, StepsLeftOutOfEquilibriumAreNamed) {
  const auto r = run_case("sol4_snap_back_unbalanced.dat");
  EXPECT_EQ(r.status, 3) << r.console;
  static const std::regex kS1(R"(^ {9}1 {4}1 +AXIAL +1 +2 )");
  static const std::regex kS2(R"(^ {9}2 {4}1 +AXIAL +2 +3 )");
  std::vector<double> f1, f2;
  for (const std::string& l : lines_of(r.output)) {
    const bool s1 = std::regex_search(l, kS1);
    if (!s1 && !std::regex_search(l, kS2)) continue;
    const std::vector<double> n = numbers_of(l);
    if (n.size() == 7) (s1 ? f1 : f2).push_back(n[4]);
  }
  ASSERT_EQ(f1.size(), 16u) << r.output;
  ASSERT_EQ(f2.size(), 16u) << r.output;
  int count = 0, first = 0, worst = 0;
  double largest = 0.0;
  for (std::size_t k = 0; k < f1.size(); ++k) {
    const double u = std::fabs(f2[k] - f1[k]);
    if (u < 1.0e-3) continue;
    ++count;
    if (first == 0) first = static_cast<int>(k) + 1;
    if (u > largest) {
      largest = u;
      worst = static_cast<int>(k) + 1;
    }
  }
  ASSERT_EQ(count, 5);
  std::smatch m;
  static const std::regex kReport(
      R"(\*\*\* STATIC NONLINEAR SOLUTION: +(\d+) STEP\(S\) ENDED OUT OF EQUILIBRIUM AFTER +\d+ CORRECTIONS, THE FIRST AT )"
      R"(STEP (\d+)\n +THE LARGEST UNBALANCED FORCE LEFT: +(\S+) AT STEP (\d+)\n)");
  ASSERT_TRUE(std::regex_search(r.output, m, kReport)) << r.output;
  EXPECT_EQ(std::stoi(m[1].str()), count);
  EXPECT_EQ(std::stoi(m[2].str()), first);
  EXPECT_NEAR(std::stod(m[3].str()), largest, 1.0e-3 * largest);
  EXPECT_EQ(std::stoi(m[4].str()), worst);
  static const std::regex kConsole(
      R"(STATIC NONLINEAR SOLUTION: +(\d+) STEP\(S\) ENDED OUT OF EQUILIBRIUM, LARGEST UNBALANCE +(\S+) AT STEP (\d+), )"
      R"(FIRST AT STEP (\d+))");
  ASSERT_TRUE(std::regex_search(r.console, m, kConsole)) << r.console;
  EXPECT_EQ(std::stoi(m[1].str()), count);
  EXPECT_NEAR(std::stod(m[2].str()), largest, 1.0e-3 * largest);
  EXPECT_EQ(std::stoi(m[3].str()), worst);
  EXPECT_EQ(std::stoi(m[4].str()), first);
}

// The step past the limit point is refused before any element takes it: no
// report, no event, and the maxima are those of step 2 (10 over KE 100 =
// 0.1, the reaction -10), not the refused step's -0.4 and 40.
TEST(StaticNonlinearDeck, ARefusedStepLeavesNoTraceInTheMaxima) {
  const auto r = run_case("sol4_softening_stop.dat");
  // The end at the limit point is a warning on the console.
  ASSERT_EQ(r.status, 3) << r.console;
  const std::string first = r.output.substr(0, r.output.find("PEAK DUCTILITIES"));
  EXPECT_EQ(first.find("PUSH       STEP:    3 FACTOR"), std::string::npos) << "the refused step is not reported";
  const std::vector<double> d = row_after(first, "MAXIMUM DISPLACEMENTS", 2.0);
  ASSERT_EQ(d.size(), 7u) << first;
  EXPECT_NEAR(d[1], 0.1, 1e-6);
  const std::vector<double> p = row_after(first, "MAXIMUM GCS RESTRAINT REACTIONS", 1.0);
  ASSERT_EQ(p.size(), 7u) << first;
  EXPECT_NEAR(p[1], -10.0, 1e-4);
  // The last energy total is that of step 2: 1/2 10 0.1.
  const std::vector<double> e = energy_totals(first, "ELASTIC STRAIN ENERGY");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(e[1], 0.5, 1e-6);
}

// Without the reset, the second push goes on from the spring past its peak:
// its tangent, -10, is not positive definite before any step, so no state of
// equilibrium answers the push. The solution ends with the pivot (-10) as on
// a mechanism, no step is taken, and the run ends.
TEST(StaticNonlinearDeck, APushThatStartsPastTheLimitPointEndsWithThePivot) {
  std::string deck = kvtest::read_file(kvtest::case_path("sol4_softening_stop.dat"));
  const std::string reset = "'RELEASE ELEMENT'\n";
  ASSERT_NE(deck.find(reset), std::string::npos);
  deck.erase(deck.find(reset), reset.size());
  const auto r = kvtest::run_deck(deck, "sol4_push_again");
  ASSERT_EQ(r.status, 2) << r.console;
  EXPECT_NE(r.output.find(" *                      PIVOT:  -1.000000E+01     *\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" *** THE PIVOT IS BELOW 0.0: THE STIFFNESS IS NOT POSITIVE DEFINITE"), std::string::npos);
  EXPECT_EQ(r.output.find("AGAIN      STEP:    1 FACTOR"), std::string::npos);
}

// A negative NSUB counts as none: one step to the target (8 over 100).
TEST(StaticNonlinearDeck, NegativeStepCountMakesOneStep) {
  std::string deck = kvtest::read_file(kvtest::case_path("sol4_linear_spring.dat"));
  const std::string from = "'EQUAL' 8.0 0.0 0.0 4";
  ASSERT_NE(deck.find(from), std::string::npos);
  deck.replace(deck.find(from), from.size(), "'EQUAL' 8.0 0.0 0.0 -5");
  const auto r = kvtest::run_deck(deck, "sol4_negative_nsub");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.output.find("\n  EQUAL      STEP:    1 FACTOR: 8.0000E+00\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("EQUAL      STEP:    2"), std::string::npos);
  const std::vector<double> d = row_after(r.output, "EQUAL      STEP:    1", 2.0);
  ASSERT_EQ(d.size(), 7u);
  EXPECT_NEAR(d[1], 0.08, 1e-7);
}

// The step after the elastic-perfectly-plastic end yields finds a tangent
// that is not positive definite: a limit point under a load, which ends the
// solution as a negative stiffness parameter does, with the maxima of step
// 1, 1.00001E4 x 100^3 / (3 x 3.0E9) = 1.11112, and the run goes on (a static
// elastic 5,000 lb after the reset: 0.55556 in).
TEST(StaticNonlinearDeck, ALimitPointUnderLoadEndsTheSolutionNotTheRun) {
  const auto r = run_case("bad_mr_end_no_hardening_past_capacity.dat");
  // The end at the limit point is a warning on the console, with the last
  // accepted factor (step 1).
  EXPECT_EQ(r.status, 3) << r.console;
  EXPECT_NE(r.output.find(" @@@@ LAST ACCEPTED LOAD FACTOR    1.000010E+00 AT ISTEP =      1:"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("PIVOT IS LE 0"), std::string::npos);
  EXPECT_NE(r.output.find(" @@@@ STABILITY PARAMETER IS NEGATIVE OF    0.000000E+00 AT ISTEP =               2\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("THE TANGENT STIFFNESS OF STEP      2 IS NOT POSITIVE DEFINITE"), std::string::npos);
  EXPECT_EQ(r.output.find("PAST       STEP:    2 FACTOR"), std::string::npos) << "the refused step is not reported";
  const std::vector<double> d = row_after(r.output, "MAXIMUM DISPLACEMENTS", 2.0);
  ASSERT_EQ(d.size(), 7u) << r.output;
  EXPECT_NEAR(d[1], 1.111122, 1e-5);
  EXPECT_NEAR(d[5], 1.5 * 1.111122 / 100.0, 1e-6);  // P L^2 / 2EI = 1.5 tip / L
  const std::vector<double> e =
      row_after(r.output.substr(r.output.rfind("GCS DISPLACEMENTS,  LOADING #    1")), "GCS DISPLACEMENTS", 2.0);
  ASSERT_EQ(e.size(), 7u) << r.output;
  EXPECT_NEAR(e[1], 5000.0 * 1.0e6 / 9.0e9, 1e-5);
}

TEST(StaticNonlinearDeck, BraceBucklesOnceAndDefinesLimitStatePointThree) {
  const auto r = run_case("sol4_brace_elongation.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  // KE = EA/L = 300, SLR = 100 < CC = 140.5: PCR = -(1 - 100^2/(2 CC^2)) 30
  // = -22.40, reached at -0.075: the first step (-0.1) buckles the brace.
  EXPECT_EQ(count_of(r.output, " BUCKLED AT STEP = "), 1);
  EXPECT_NE(r.output.find("**** BRACE ELEMENT          1 BUCKLED AT STEP =     1."), std::string::npos);
  // DY = YS L / E = 0.1, allowable 9.5 DY = 0.95: from -0.3 in steps of 0.1
  // the elongation first passes it at 1.0, step 3 + 13.
  EXPECT_EQ(count_of(r.output, "LIMIT STATE POINT"), 1);
  EXPECT_NE(r.output.find("\n %9 % LIMIT STATE POINT 3 DEFINED DUE TO ELEMENT NO     1 AT STEP=   16\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("ELONGATION AT STEP =    16"), std::string::npos);
}

TEST(StaticNonlinearDeck, HistoriesPrintingIntervalAndClosingLabels) {
  const auto r = run_case("sol4_histories.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  // 'NOEND' does not close the list ("END" right after "NO"), 'BENDING' does.
  EXPECT_EQ(r.output.find("INVALID OPTION"), std::string::npos) << r.output;
  // IPRINT 3: the step headers of steps 3 and 6 only.
  EXPECT_NE(r.output.find("\n  NOEND      STEP:    3 FACTOR: 4.0000E+00\n"), std::string::npos);
  EXPECT_NE(r.output.find("\n  MORE       STEP:    6 FACTOR: 8.0000E+00\n"), std::string::npos);
  EXPECT_EQ(count_of(r.output, "    TARGET FACTOR...:"), 2);
  // NWRITE 2: records of steps 0, 2, 4, 6, 8: load, displacement and two
  // zeros (no velocities or accelerations in a static solution).
  const std::vector<std::string> lines = lines_of(kvtest::read_file(r.dir / "temp20.out"));
  ASSERT_EQ(lines.size(), 10u);
  const std::vector<double> head = numbers_of(lines[4]);
  ASSERT_EQ(head.size(), 5u);
  EXPECT_EQ(head[2], 2.0);
  EXPECT_EQ(head[3], 0.0);
  EXPECT_EQ(head[4], 0.0);
  for (int k = 0; k < 5; ++k) {
    const std::vector<double> rec = numbers_of(lines[static_cast<std::size_t>(5 + k)]);
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_NEAR(rec[0], 2.0 * k, 1e-4);
    EXPECT_NEAR(rec[1], 0.02 * k, 1e-6);
    EXPECT_EQ(rec[2], 0.0);
    EXPECT_EQ(rec[3], 0.0);
  }
}

// A spring of stiffness 1.0E-40 passes the exact-zero pivot test, but a load
// of 1.0 over it is no number: the step ends like a zero pivot, the end
// reports follow with the totals of no step, and the run ends.
TEST(StaticNonlinearDeck, ADenormalPivotEndsTheSolutionLikeAZeroPivot) {
  std::string deck = kvtest::read_file(kvtest::case_path("sol4_linear_spring.dat"));
  const std::string from = "ELSPLS 100.0 1.0E6";
  ASSERT_NE(deck.find(from), std::string::npos);
  deck.replace(deck.find(from), from.size(), "ELSPLS 1.0E-40 1.0E-40");
  const auto r = kvtest::run_deck(deck, "sol4_denormal");
  EXPECT_EQ(r.output.find("ROR IN SUBROUTINE MSOLL"), std::string::npos) << "no pivot is exactly zero";
  EXPECT_NE(r.output.find(" *  ER" "ROR IN SUBROUTINE NLSTEP                    *\n"
                          " *  DISPLACEMENT IS NOT FINITE - ROW:     1       *\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(",  LOADING #    0     MAXIMUM REACTIONS"), std::string::npos);
  EXPECT_EQ(r.output.find("TARGET FACTOR...:"), std::string::npos) << "no step was reported";
  EXPECT_EQ(count_of(r.output, "SOLUTION #4, STATIC NONLINEAR SOLUTION"), 1) << "the run ends after the solution";
  EXPECT_EQ(r.output.find("NaN"), std::string::npos);
  EXPECT_EQ(r.output.find("Inf"), std::string::npos);
}

TEST(StaticNonlinearDeck, ZeroPivotEndsWithTheReportsAndTheRun) {
  const auto r = run_case("sol4_zero_pivot.dat");
  EXPECT_NE(r.output.find("ROR IN SUBROUTINE MSOLL"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(",  LOADING #    0     MAXIMUM REACTIONS"), std::string::npos);
  EXPECT_NE(r.output.find(",  LOADING #    0     PEAK ELEMENT FORCES"), std::string::npos);
  EXPECT_EQ(count_of(r.output, "SOLUTION #4, STATIC NONLINEAR SOLUTION"), 1) << "the run ends after the solution";
  EXPECT_EQ(r.output.find("TARGET FACTOR...:"), std::string::npos) << "no step was reported";
}

// A push that reaches its mechanism names its capacity: the load factor of
// the last step accepted, after the kept stop line, and the console says it
// as a warning (the run goes on). The cantilever's base yields at MP / L =
// 10,000 lb, 40 units of the 250-lb pattern: in steps of 1.0 the 40th step
// reaches it and the 41st is refused; in steps of 1.2 (300 lb) the 33rd
// reaches 39.6 (9,900 lb) and the 34th, to 10,200 lb, is refused.
TEST(StaticNonlinearDeck, ACollapseNamesTheLastAcceptedLoadFactor) {
  struct Case {
    const char* step_record;  // the push's load-step record
    int refused;              // the step refused at the limit point
    double factor;            // the last accepted factor
  };
  const Case cases[] = {
      {"'PUSH' 60.0 0.0 0.0 60", 41, 40.0},
      {"'PUSH' 72.0 0.0 0.0 60", 34, 39.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step_record);
    std::string deck = kvtest::read_file(kvtest::case_path("sol4_cantilever_capacity.dat"));
    const std::string from = "'PUSH' 60.0 0.0 0.0 60";
    ASSERT_NE(deck.find(from), std::string::npos);
    deck.replace(deck.find(from), from.size(), c.step_record);
    const auto r = kvtest::run_deck(deck, "capacity");
    // A warning on the console, and the run reaches its end.
    ASSERT_EQ(r.status, 3) << r.console;
    const std::string refused = std::to_string(c.refused);
    const std::string accepted = std::to_string(c.refused - 1);
    // The kept stop line, then the capacity line.
    const std::string lead = "    PROGRAM WILL STOP. CHANGE SIGN OF LOAD INCREMENT AT ISTEP = " +
                             std::string(15 - refused.size(), ' ') + refused +
                             " AND RERUN THE PROGRAM\n\n\n @@@@ LAST ACCEPTED LOAD FACTOR ";
    const std::size_t at = r.output.find(lead);
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string line = r.output.substr(at + lead.size(), r.output.find('\n', at + lead.size()) - at - lead.size());
    EXPECT_NEAR(std::stod(line.substr(0, 15)), c.factor, 1e-4 * c.factor) << line;
    EXPECT_EQ(line.substr(15), " AT ISTEP = " + std::string(6 - accepted.size(), ' ') + accepted +
                                   ": THE SOLUTION ENDS THERE, THE RUN GOES ON WITH THE NEXT COMMAND");
    EXPECT_NE(r.console.find("WARNING IN THE COMMAND AT INPUT LINE    24: THE LOADS PASSED A LIMIT POINT: THE "
                             "SOLUTION ENDS AT THE LAST ACCEPTED LOAD FACTOR"),
              std::string::npos)
        << r.console;
    EXPECT_NE(r.console.find("(STEP" + std::string(6 - accepted.size(), ' ') + accepted + "), THE RUN GOES ON"),
              std::string::npos)
        << r.console;
    EXPECT_NE(r.console.find("0 ERROR AND     1 WARNING MESSAGES"), std::string::npos) << r.console;
    EXPECT_NE(r.console.find("NORMAL STOP"), std::string::npos) << r.console;
  }
}

// A push that goes on from another starts its strain energies at those the
// spring holds: its step-0 history record carries the elastic energy 0.125
// (5 lb on 100 lb/in) as input and strain energy with no error, and its step
// to 8 lb adds its own work, 0.195, to reach 0.32 (the deck's header).
TEST(StaticNonlinearDeck, AContinuedPushStartsItsBalanceWithTheEnergyItTakesOver) {
  const auto r = run_case("sol4_continued_energy_record.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  std::vector<std::vector<double>> records;
  for (const std::string& l : lines_of(kvtest::read_file(r.dir / "temp22.out"))) {
    const std::vector<double> n = numbers_of(l);
    if (n.size() == 6 && l.find("ENERGY") == std::string::npos) records.push_back(n);
  }
  ASSERT_EQ(records.size(), 2u);
  const double want[2][2] = {{0.125, 0.125}, {0.32, 0.32}};  // input, elastic
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(records[k][0], want[k][0], 1e-6) << "input, record " << k;
    EXPECT_NEAR(records[k][1], want[k][1], 1e-6) << "elastic strain energy, record " << k;
    EXPECT_EQ(records[k][3], 0.0) << "plastic strain energy, record " << k;
    EXPECT_NEAR(records[k][5], 0.0, 1e-4) << "relative error %, record " << k;
  }
  // The step's printed increments: input and elastic strain energy 0.195.
  EXPECT_NE(r.output.find("INPUT ENERGY              1.95000E-01    3.20000E-01"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ELASTIC STRAIN ENERGY     1.95000E-01    3.20000E-01"), std::string::npos) << r.output;
}

// The input energy of a step is the trapezoid of its end loads; a bilinear
// spring (KE 100, PY 10, KIE 10) that yields within a step books its work
// along its path: pushed to 20 lb in one step it books 0.5 + 15 = 15.5 where
// the input is 20 x 1.1 / 2 = 11.0, and back to -20 lb in one more it books
// 18.0 where the input is 0.0: (11.0 - 33.5) / 11.0 = -204.5 %. The solution
// tells that such a balance is approximate, once, with the first step and
// that error; in 200 and 400 steps the balance closes and nothing is said.
TEST(StaticNonlinearDeck, TheBalanceOfAStepThatYieldsIsToldApproximate) {
  const auto one = run_case("sol4_spring_one_step_past_yield.dat");
  ASSERT_EQ(one.status, 0) << one.console;
  const std::string note =
      "\n     *** STATIC NONLINEAR SOLUTION: THE ENERGY BALANCE IS APPROXIMATE WHERE AN ELEMENT YIELDS OR TURNS BACK "
      "WITHIN A STEP, FIRST AT STEP     1\n";
  EXPECT_EQ(count_of(one.output, note), 1) << one.output;
  const std::size_t at = one.output.find("THE LARGEST RELATIVE ERROR FROM THERE ON:");
  ASSERT_NE(at, std::string::npos) << one.output;
  const std::size_t from = one.output.find(':', at) + 1;
  const std::vector<double> worst = numbers_of(one.output.substr(from, one.output.find('%', from) - from));
  ASSERT_EQ(worst.size(), 1u);
  EXPECT_NEAR(worst[0], (11.0 - 33.5) / 11.0 * 100.0, 0.01);

  std::string deck = kvtest::read_file(kvtest::case_path("sol4_spring_one_step_past_yield.dat"));
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"'OUT' 20.0 0.0 0.0 1", "'OUT' 20.0 0.0 0.0 200"},
                                 {"'BACK' -20.0 0.0 0.0 1", "'BACK' -20.0 0.0 0.0 400"}}) {
    ASSERT_NE(deck.find(from), std::string::npos);
    deck.replace(deck.find(from), from.size(), to);
  }
  const auto many = kvtest::run_deck(deck, "many_steps");
  ASSERT_EQ(many.status, 0) << many.console;
  EXPECT_EQ(many.output.find("THE ENERGY BALANCE IS APPROXIMATE"), std::string::npos);
  const auto b = kvtest::energy_balances(many.output);
  ASSERT_EQ(b.size(), 600u);
  EXPECT_NEAR(b.back().input, 33.5, 0.01);
  for (std::size_t k = 0; k < b.size(); ++k) {
    if (std::fabs(b[k].input) < 0.01 * 33.5) continue;
    EXPECT_LE(std::fabs(b[k].error), 1.0) << "step " << k + 1;
  }
}

}  // namespace
