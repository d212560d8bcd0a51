// Time histories of members whose bending ends are hinges in series with
// the member, solved over the whole step: they settle as the step shrinks
// and every step ends in equilibrium.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "elements/plate_point_model.h"
#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

using kvtest::replaced;

// A 2-second deck with its step and print interval set.
std::string with_step(const std::string& deck, double dt) {
  const std::string d = kvtest::read_file(kvtest::case_path(deck));
  const int steps = static_cast<int>(std::lround(2.0 / dt));
  std::ostringstream intervals, time;
  intervals << steps / 10 << " 0 201 F";
  time << "0.0 " << dt << " 2.00 386.4";
  return replaced(replaced(d, "20 0 201 F", intervals.str()), "0.0 0.01 2.00 386.4", time.str());
}

// The largest |DX| of a node in the closing "GCS MAXIMUM DISPLACEMENTS" table.
double peak_dx(const std::string& out, int node) {
  const auto rows = pptest::node_lines(out, "GCS MAXIMUM DISPLACEMENTS", node);
  return rows.empty() ? NAN : std::fabs(rows.back()[0]);
}

constexpr double kSteps[] = {0.01, 0.005, 0.0025, 0.00125};

// The deck run at step dt: it ends with the status given, every step in
// equilibrium.
kvtest::RunResult run_at(const std::string& deck, double dt, int status) {
  const auto r = kvtest::run_deck(with_step(deck, dt), deck.substr(0, deck.find('.')), 120);
  EXPECT_EQ(r.status, status) << r.console;
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
  return r;
}

// An idle TAKEDA beam-column beside the stiff yielding base spring: it never
// deforms, and the column's sway settles at 2.531 in (the value of steps of
// 4E-5 s without it) at every step, each balance closing to 1 %. When the
// idle member kept the model at one pass a step, 0.00125 s gave 3.04 in.
TEST(SeriesHingeSteps, AnIdleTakedaMemberLeavesTheStiffSpringColumnAlone) {
  for (const double dt : kSteps) {
    SCOPED_TRACE("DT " + std::to_string(dt));
    const auto r = run_at("sol2_stiff_base_spring_idle_takeda.dat", dt, 0);
    EXPECT_NEAR(peak_dx(r.output, 2), 2.531, 0.01 * 2.531);
    const auto balances = kvtest::energy_balances(r.output);
    ASSERT_GT(balances.size(), 5u);
    for (std::size_t i = 3; i < balances.size(); ++i) EXPECT_LE(std::fabs(balances[i].error), 1.0) << "balance " << i;
  }
}

// The softening LONG_OWJG cantilever: every step size finishes (no 300-in
// stop), the peaks lie within 10 % of one value and approach the 8.12 in of
// steps of 3.1E-4 s; before its planes were solved over the step, 0.00125 s
// ran away to 40 in and 0.000625 s stopped beyond 300 in.
TEST(SeriesHingeSteps, ASofteningLongOwjgCantileverSettles) {
  std::vector<double> peaks;
  for (const double dt : kSteps) {
    SCOPED_TRACE("DT " + std::to_string(dt));
    const auto r = run_at("ie3dbeam_sol2_long_owjg_shaken.dat", dt, 0);
    EXPECT_EQ(r.output.find("BEYOND"), std::string::npos);
    peaks.push_back(peak_dx(r.output, 2));
  }
  const auto [lo, hi] = std::minmax_element(peaks.begin(), peaks.end());
  const double mid = 0.5 * (*lo + *hi);
  for (const double p : peaks) EXPECT_NEAR(p, mid, 0.1 * mid);
  EXPECT_NEAR(peaks.back(), 8.12, 0.01 * 8.12);
  // Halving the step moves the answer less each time.
  for (std::size_t i = 2; i < peaks.size(); ++i)
    EXPECT_LT(std::fabs(peaks[i] - peaks[i - 1]), std::fabs(peaks[i - 1] - peaks[i - 2])) << i;
}

// The law-A end with MAXDUC 4.9 fails at every step size, as at the finest:
// its ductility is measured from the rotation where the step reached the
// limit (from the end of that step, coarse steps rated it 4.50 at 0.01 s and
// 4.84 at 0.0025 s, and the member stood where finer steps saw it fail).
TEST(SeriesHingeSteps, ALawAEndFailsAtEveryStepSize) {
  for (const double dt : {0.005, 0.0025, 0.00125}) {
    SCOPED_TRACE("DT " + std::to_string(dt));
    const auto r = run_at("ie3dbeam_sol2_law_a_failure.dat", dt, 3);
    EXPECT_NE(r.output.find("THE MY SPRING AT END A FAILS AT STEP"), std::string::npos);
  }
}

// IA_BILN ends of law B with two different post-yield ratios on one guided
// column: every step size is within 0.2 % of the 4.4945 in that steps of
// 3.1E-4 s settle at, taken in one pass or over the whole step alike (in one
// pass a step, 0.01 s gave 4.457 in).
TEST(SeriesHingeSteps, TwoPostYieldRatiosSettleAtEveryStepSize) {
  for (const double dt : kSteps) {
    SCOPED_TRACE("DT " + std::to_string(dt));
    const auto r = run_at("ie3dbeam_sol2_two_post_yield_ratios.dat", dt, 0);
    EXPECT_NEAR(peak_dx(r.output, 2), 4.4945, 0.002 * 4.4945);
  }
}

// IA_BILN members that once kept their model at one pass a step, each
// shaken at every step size: the peak sway lies within the tolerance of the
// value steps of 3.1E-4 s settle at, no step taken in one pass.
struct SettlingCase {
  const char* deck;
  double peak;       // in, at steps of 3.1E-4 s
  double tolerance;  // relative
};
const SettlingCase kSettlingCases[] = {
    // A law B base beside an elastic top end (ELAS 0) on one guided column:
    // once the base yields, the top end sees 3EI(1 - SP)/L + 4 SP EI/L for
    // the rest of the step. In one pass a step: 5.332 in at 0.01 s, 5.440 at
    // 0.00125.
    {"ie3dbeam_sol2_elastic_top.dat", 5.4777, 0.002},
    // A cantilever of the interaction family of ELAS 2 at all four ends (law
    // A). In one pass a step: 5.334 in at 0.01 s, 5.466 at 0.0025.
    {"ie3dbeam_sol2_family_one.dat", 5.5006, 0.005},
    // A law A base beside a law B top, a pair split by the stiffness of each
    // step's start, in equilibrium with the model all the same. In one pass a
    // step: 4.019 in at 0.01 s, 4.075 at 0.005.
    {"ie3dbeam_sol2_law_a_beside_law_b.dat", 4.1145, 0.006},
};

TEST(SeriesHingeSteps, IaBilnMembersOnceAtOnePassSettleAtEveryStepSize) {
  for (const SettlingCase& c : kSettlingCases) {
    for (const double dt : kSteps) {
      SCOPED_TRACE(std::string(c.deck) + " DT " + std::to_string(dt));
      const auto r = run_at(c.deck, dt, 0);
      EXPECT_EQ(r.output.find("ONE PASS"), std::string::npos);
      EXPECT_NEAR(peak_dx(r.output, 2), c.peak, c.tolerance * c.peak);
    }
  }
}

}  // namespace
