// What the closing warnings of a solution tell: the unbalance its steps left,
// forces and moments apart, and the likely cause of an energy balance that
// came apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "base/node_tables.h"
#include "dynamic_harness.h"
#include "solutions/dynamic/step_report.h"
#include "solutions/run_limits.h"

namespace {

// Joint 1 free in FX, FY and MZ (equations 1-3); joint 2 a slave of it in
// FX and MZ (its FY on equation 4): equation 3 is a moment however many
// joints share it.
void two_joints() {
  dyntest::make_nodes({{.id = 1, .eq = {1, 2, 0, 0, 0, 3}}, {.id = 2, .eq = {1, 4, 0, 0, 0, 3}}},
                      {{1, 0, 0, 0, 1, 0, 0, 0, 1}});
}

TEST(UnbalanceApart, LargestForceAndMomentByTheJointsDirections) {
  dyntest::start("unbalance_apart", "");
  two_joints();
  struct Case {
    std::vector<double> v;
    std::size_t lo, hi;
    double force, moment;
  };
  const Case cases[] = {
      // A moment of 3.5E6 lb-in next to forces of a few lb: each told alone.
      {{-5.0, 2.0, -3.5e6, 4.0}, 0, 4, 5.0, 3.5e6},
      // The moment's equation outside the rows asked about.
      {{-5.0, 2.0, -3.5e6, 4.0}, 0, 2, 5.0, 0.0},
      {{-5.0, 2.0, -3.5e6, 7.5}, 3, 4, 7.5, 0.0},
      // Nothing left.
      {{0.0, 0.0, 0.0, 0.0}, 0, 4, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const base::ForceAndMoment d = base::largest_force_and_moment(c.v.data(), c.lo, c.hi);
    EXPECT_EQ(d.force, c.force) << c.lo << ".." << c.hi;
    EXPECT_EQ(d.moment, c.moment) << c.lo << ".." << c.hi;
    std::vector<float> f(c.v.begin(), c.v.end());
    const base::ForceAndMoment r = base::largest_force_and_moment(f.data(), c.lo, c.hi);
    EXPECT_FLOAT_EQ(static_cast<float>(r.force), static_cast<float>(c.force));
    EXPECT_FLOAT_EQ(static_cast<float>(r.moment), static_cast<float>(c.moment));
  }
  dyntest::finish();
}

// Three steps out of equilibrium: step 4 leaves the largest force (12 lb),
// step 5 the largest moment (3.5E6 lb-in, where step 4 left 1E3). The
// closing lines give each with its own step.
TEST(UnbalanceApart, ClosingLinesTellForceAndMomentApart) {
  dyntest::start("unbalance_closing", "");
  two_joints();
  solutions::UnbalancedSteps steps;
  const std::vector<std::vector<double>> left = {
      {3.0, 0.0, 0.0, 0.0}, {0.0, -12.0, 1.0e3, 0.0}, {0.5, 0.0, -3.5e6, 0.0}};
  int istep = 3;
  for (const auto& v : left) steps.note(istep++, base::largest_force_and_moment(v.data(), 0, v.size()));
  solutions::report_unconverged(steps, 30, "TIME HISTORY");
  const std::string out = dyntest::finish();
  EXPECT_NE(out.find("     *** TIME HISTORY:        3 STEP(S) ENDED OUT OF EQUILIBRIUM AFTER  30 CORRECTIONS, THE "
                     "FIRST AT STEP 3\n"
                     "         THE LARGEST UNBALANCED FORCE LEFT:  1.2000E+01 AT STEP 4\n"
                     "         THE LARGEST UNBALANCED MOMENT LEFT:  3.5000E+06 AT STEP 5\n"),
            std::string::npos)
      << out;
}

// A balance 12 % off (input 100, strain energy 112) at step 10. Average
// acceleration has no stability limit: the warning does not blame the time
// step, and counts the steps left out of equilibrium; linear acceleration
// still asks about its limit. Both say that an error which stays as DT
// halves is no matter of the time step.
TEST(UnbalanceApart, BalanceWarningNamesTheLikelyCause) {
  struct Case {
    solutions::BalanceWatch::Causes causes;
    std::vector<std::string> told, not_told;
  };
  const std::string limit = "IS THE TIME STEP PAST THE METHOD'S STABILITY LIMIT?";
  const std::string none = "THE METHOD HAS NO STABILITY LIMIT: IT IS NOT THE TIME STEP";
  const std::string halves = "AN ERROR THAT DOES NOT SHRINK AS DT IS HALVED IS NOT THE TIME STEP";
  const std::string steps = "4 STEP(S) ENDED OUT OF EQUILIBRIUM: THE WORK OF THEIR UNBALANCED FORCES IS IN THE ERROR";
  const Case cases[] = {
      {{.stability_limit = false, .unbalanced_steps = 4}, {none, steps, halves}, {limit}},
      {{.stability_limit = true, .unbalanced_steps = 0}, {limit, halves}, {none, "ENDED OUT OF EQUILIBRIUM"}},
  };
  for (const Case& c : cases) {
    dyntest::start("balance_cause", "");
    kv::ctl_double(kv::kEINPUT) = 100.0;
    kv::ctl_double(kv::kESTRN) = 112.0;
    solutions::BalanceWatch watch;
    watch.note(10);
    watch.report("TIME HISTORY", c.causes);
    const std::string out = dyntest::finish();
    EXPECT_NE(out.find("THE LARGEST RELATIVE ERROR: -1.2000E+01%"), std::string::npos) << out;
    for (const std::string& t : c.told) EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
    for (const std::string& t : c.not_told) EXPECT_EQ(out.find(t), std::string::npos) << t << "\n" << out;
  }
}

}  // namespace
