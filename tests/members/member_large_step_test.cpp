// Segmented members taken in few large steps. An R/C cantilever of one
// section a segment (24 x 16 in, L 100 in, 8 segments, bars hardening 0.01,
// no axial load) has its tip driven +2, -2, +2 and back to 0 in. The first
// steps back from a peak close the cracks of its soft base section, which
// stiffens many times over within the step: the member's own equilibrium
// passes must reach it from the committed state, whatever the step. The
// reference forces at the leg ends come from an independent fibre model of
// the same mesh and laws: +34,939 / -34,871 / +34,496 / -28,578 lb.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The tip force (less node 1's FX reaction) of every printed step, one list
// a solution (a step number that starts again opens the next).
std::vector<std::vector<double>> tip_forces(const std::string& out) {
  std::vector<std::vector<double>> runs;
  std::istringstream in(out);
  bool table = false;
  int step = 0, last = 0;
  for (std::string line; std::getline(in, line);) {
    const auto st = line.find("STEP:");
    if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos && st != std::string::npos) {
      table = true;
      step = std::stoi(line.substr(st + 5));
      continue;
    }
    if (!table) continue;
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() != 7 || v[0] != 1.0) continue;
    if (runs.empty() || step <= last) runs.emplace_back();
    runs.back().push_back(-v[1]);
    last = step;
    table = false;
  }
  return runs;
}

TEST(MemberLargeSteps, RcCantileverCycledInFewStepsALegEndsEveryStepInEquilibrium) {
  // 6 and 12 steps a leg with the unbalance carried, 12 with it dropped.
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("rc_member_sol4_large_steps.dat")),
                                  "rc_large_steps", 60);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
  const auto runs = tip_forces(r.output);
  ASSERT_EQ(runs.size(), 3u) << r.console;
  const char* name[] = {"6 steps a leg, UNBAL T", "12 steps a leg, UNBAL T", "12 steps a leg, UNBAL F"};
  const double reference[] = {34939.0, -34871.0, 34496.0, -28578.0};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(name[k]);
    ASSERT_EQ(runs[k].size(), 4u);
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_NEAR(runs[k][p], reference[p], 0.01 * std::fabs(reference[p])) << "at the end of leg " << p + 1;
    }
  }
}

}  // namespace
