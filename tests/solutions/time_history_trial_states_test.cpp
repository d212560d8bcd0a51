// A time-history step whose corrections meet a state that ends the solution
// on their way (a force that is no number) treats it as a trial: the
// correction is cut back and the step corrected from there, as the static
// loop does, instead of the solution ending with that trial's message. A
// step that no state reached from the last accepted one carries (a structure
// that collapses) is refused, and the solution ends at the step before it,
// saying so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

struct Printed {
  int step = 0;
  double top_dx = NAN, top_dz = NAN, base_fz = NAN;
  double top_ax = NAN;             // the top's acceleration across, relative to the ground
  double base_fx = NAN, sum_my = NAN;  // the base's shear, the reactions' moment sum
};

// The row of node `node` in the first table after `from` (its ID and six values).
std::vector<double> node_row(const std::string& text, std::size_t from, int node) {
  std::istringstream in(text.substr(from));
  for (std::string line; std::getline(in, line);) {
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() == 7 && v[0] == node) return v;
  }
  return {};
}

// The printed steps of the time history: the top's displacements, the base's
// axial reaction.
std::vector<Printed> printed_steps(const std::string& out) {
  std::vector<Printed> steps;
  const std::string disp = "GCS DISPLACEMENTS,  LOADING #    1     STEP:";
  const std::string reac = "GCS RESTRAINT REACTIONS,   LOADING #    1     STEP:";
  for (std::size_t at = out.find(disp); at != std::string::npos; at = out.find(disp, at + 1)) {
    Printed p;
    p.step = std::stoi(out.substr(at + disp.size(), 8));
    const std::vector<double> top = node_row(out, at, 2);
    const std::size_t acc = out.find("GCS ACCELERATIONS", at);
    const std::size_t r = out.find(reac, at);
    if (top.empty() || acc == std::string::npos || r == std::string::npos) break;
    const std::vector<double> top_a = node_row(out, acc, 2);
    const std::vector<double> base = node_row(out, r, 1);
    const std::vector<double> top_r = node_row(out, r, 2);
    if (base.empty() || top_a.empty() || top_r.empty()) break;
    p.top_dx = top[1];
    p.top_dz = top[3];
    p.top_ax = top_a[1];
    p.base_fz = base[3];
    p.base_fx = base[1];
    p.sum_my = base[5] + top_r[5];
    steps.push_back(p);
  }
  return steps;
}

TEST(TimeHistoryTrialStates, ALoadedColumnWhoseBaseCrushesRunsThroughAsWhereItsUnbalanceIsCarried) {
  // rc_member_sol2_guided_loaded_shaken: the guided R/C column under 600,000
  // lb shaken until its base crushes. With UNBAL F a correction of the step
  // where the crushing starts (step 46) ran into forces that are no number,
  // and the old loop ended the solution there ("NOT FINITE" at 0.45 s). Both
  // rows now run the 2 S: every step in equilibrium, the base holding the
  // 600,000 lb at every printed step (the top has no mass along the member:
  // its axial force is static), and the two histories one path (within 0.5 %
  // of the peak sway; the unbalance a step leaves is carried in one, dropped
  // in the other).
  const double p = 600000.0;
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol2_guided_loaded_shaken.dat"));
  std::vector<std::vector<Printed>> runs;
  for (const char* unbal : {"F", "T"}) {
    SCOPED_TRACE(unbal);
    const auto r = kvtest::run_deck(kvtest::replaced(deck, "AVERAGE 0.0 F F", std::string("AVERAGE 0.0 F ") + unbal),
                                    "th_trial_states", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    std::vector<Printed> steps = printed_steps(r.output);
    ASSERT_EQ(steps.size(), 10u) << r.console;
    EXPECT_EQ(steps.back().step, 200);
    for (const Printed& s : steps) {
      SCOPED_TRACE(s.step);
      EXPECT_NEAR(s.base_fz, p, 1.0e-3 * p);
    }
    runs.push_back(std::move(steps));
  }
  ASSERT_EQ(runs.size(), 2u);
  double peak = 0.0;
  for (const Printed& s : runs[1]) peak = std::max(peak, std::fabs(s.top_dx));
  // The base crushed: the top settled by inches.
  EXPECT_LT(runs[1].back().top_dz, -5.0);
  for (std::size_t k = 0; k < runs[0].size(); ++k) {
    SCOPED_TRACE(runs[0][k].step);
    EXPECT_NEAR(runs[0][k].top_dx, runs[1][k].top_dx, 5.0e-3 * peak);
    EXPECT_NEAR(runs[0][k].top_dz, runs[1][k].top_dz, 5.0e-3 * std::fabs(runs[1][k].top_dz) + 1.0e-3);
  }
}

TEST(TimeHistoryTrialStates, AColumnThatCollapsesEndsAtTheLastStepACarriedStateReachesSayingSo) {
  // rc_member_sol2_guided_column_collapses: the guided R/C column under
  // 1,200,000 lb shaken by a 1 HZ sine of 0.6 G, every step printed. Its base
  // passes crushing at step 13; at step 14 the corrections run into forces
  // that are no number and the damped steps from the predictor find no
  // equilibrium. The old loop ended "AN ELEMENT FORCE IS NOT FINITE" (status
  // 2); the step is now refused and the solution ends at step 13, told as a
  // warning (status 3, as the static loop's step that no state carries).
  // Whether the unbalance is carried or dropped, the last accepted step is
  // in equilibrium by hand statics (small displacements, the chord's P-delta
  // as the member takes it): the top has no mass along the member, so the
  // base holds P; its shear is the mass's inertia m (a + ag) with ag the
  // sine at 0.13 S; the reactions' moments sum to L m (a + ag) - P dx.
  const double p = 1.2e6, m = 1500.0, l = 100.0;
  const double pi = std::acos(-1.0);
  const double t = 0.13;
  const double ag = 0.6 * 386.4 * std::sin(2.0 * pi * t);
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol2_guided_column_collapses.dat"));
  for (const char* unbal : {"F", "T"}) {
    SCOPED_TRACE(unbal);
    const auto r = kvtest::run_deck(kvtest::replaced(deck, "AVERAGE 0.0 F F", std::string("AVERAGE 0.0 F ") + unbal),
                                    "th_collapse", 60);
    EXPECT_EQ(r.status, 3) << r.console;
    EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
    EXPECT_EQ(r.console.find("NOT FINITE"), std::string::npos);
    EXPECT_NE(r.output.find("@@@@ STEP     14 (TIME  1.40000E-01) CANNOT BE BROUGHT INTO EQUILIBRIUM"),
              std::string::npos);
    EXPECT_NE(r.output.find("THE STRUCTURE MAY BE COLLAPSING. THE SOLUTION ENDS WITH THE STEPS BEFORE IT (STEP     13,"),
              std::string::npos);
    EXPECT_NE(r.console.find("NO STATE NEAR THE LAST ACCEPTED ONE CARRIES STEP    14 (TIME 1.40000E-01): THE "
                             "STRUCTURE MAY BE COLLAPSING; THE SOLUTION ENDS AT STEP    13 (TIME 1.30000E-01)"),
              std::string::npos)
        << r.console;
    // The closing reports follow, and the run stops normally.
    EXPECT_NE(r.output.find("MAXIMUN VALUES FOR ALL STEPS", r.output.find("CANNOT BE BROUGHT")), std::string::npos);
    const std::vector<Printed> steps = printed_steps(r.output);
    ASSERT_FALSE(steps.empty()) << r.console;
    const Printed& last = steps.back();
    EXPECT_EQ(last.step, 13);
    EXPECT_NEAR(last.base_fz, p, 1.0e-4 * p);
    const double inertia = m * (last.top_ax + ag);
    EXPECT_GT(std::fabs(inertia), 1.0e4);
    EXPECT_NEAR(last.base_fx, inertia, 1.0e-3 * std::fabs(inertia));
    const double moment = l * inertia - p * last.top_dx;
    EXPECT_NEAR(last.sum_my, moment, 1.0e-3 * std::fabs(moment));
    // The base had crushed: the top settled and swayed.
    EXPECT_LT(last.top_dz, -0.1);
  }
}

// The output of the solution titled `title` on, its clock lines left out.
std::string solution_from(const std::string& out, const std::string& title) {
  const std::size_t at = out.find("SOLUTION.....: " + title);
  if (at == std::string::npos) return {};
  std::istringstream in(out.substr(at));
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.find("CPU TIME") != std::string::npos) continue;
    if (const std::size_t c = line.find("TIME: "); c != std::string::npos && line.find(", DATE:") != std::string::npos)
      line.resize(c);
    kept += line + "\n";
  }
  return kept;
}

TEST(TimeHistoryTrialStates, TheCommandAfterACollapseGoesOnFromTheLastAcceptedStep) {
  // The collapsing column's time history followed by a second one that
  // continues it for a step. A refused step leaves nothing behind: the second
  // history runs as it does after a first that ends at its last accepted step
  // (step 13) by its final time. The old loop ended the run at the first
  // history's "NOT FINITE" (status 2): the second never ran.
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol2_guided_column_collapses.dat"));
  const std::size_t sol2 = deck.find("\nSOL2\n");
  const std::size_t stop = deck.rfind("STOP");
  ASSERT_NE(sol2, std::string::npos);
  ASSERT_NE(stop, std::string::npos);
  // Its first step alone (out of equilibrium: the column has collapsed).
  const std::string again = kvtest::replaced(
      kvtest::replaced(deck.substr(sol2 + 1, stop - sol2 - 1), "'COLLAPSE'", "'CONTINUED'"), "0.0 0.01 0.50 386.4",
      "0.0 0.01 0.01 386.4");
  const std::string twice = deck.substr(0, stop) + again + "STOP\n";
  const auto refused = kvtest::run_deck(twice, "th_collapse_then", 60);
  const auto ended = kvtest::run_deck(kvtest::replaced(twice, "0.0 0.01 0.50 386.4\n0\n0 0 0 END\n1 0.6",
                                                       "0.0 0.01 0.13 386.4\n0\n0 0 0 END\n1 0.6"),
                                      "th_collapse_then", 60);
  EXPECT_NE(refused.console.find("NO STATE NEAR THE LAST ACCEPTED ONE CARRIES STEP    14"), std::string::npos)
      << refused.console;
  EXPECT_EQ(ended.console.find("CARRIES STEP    14"), std::string::npos) << ended.console;
  const std::string after_refused = solution_from(refused.output, "CONTINUED");
  ASSERT_FALSE(after_refused.empty()) << refused.console;
  EXPECT_NE(after_refused.find("GCS DISPLACEMENTS"), std::string::npos);
  EXPECT_EQ(after_refused, solution_from(ended.output, "CONTINUED"));
}

}  // namespace
