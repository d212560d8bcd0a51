// A time-history step whose corrections meet a state that ends the solution
// on their way (a force that is no number) treats it as a trial: the
// correction is cut back and the step corrected from there, as the static
// loop does, instead of the solution ending with that trial's message.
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
    const std::size_t r = out.find(reac, at);
    if (top.empty() || r == std::string::npos) break;
    const std::vector<double> base = node_row(out, r, 1);
    if (base.empty()) break;
    p.top_dx = top[1];
    p.top_dz = top[3];
    p.base_fz = base[3];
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

}  // namespace
