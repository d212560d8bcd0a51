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

#include "members/fibre_section.h"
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

// The force of each printed "RESULTANT OF REACTIONS" line.
std::vector<double> reaction_resultants(const std::string& out) {
  std::vector<double> forces;
  std::istringstream in(out);
  const std::string head = "    RESULTANT OF REACTIONS,   FORCE=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) == 0) forces.push_back(std::stod(line.substr(head.size())));
  }
  return forces;
}

TEST(MemberLargeSteps, RcCantileverCycledAtAnyStepCountEndsEveryStepInEquilibrium) {
  // 6 and 12 steps a leg with the unbalance carried; 12, 48 and 192 with it
  // dropped, where the step loop balances the tip's axial force (0: no axial
  // load) to about a pound, as closely as the member hands it on.
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("rc_member_sol4_large_steps.dat")),
                                  "rc_large_steps", 60);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
  const auto runs = tip_forces(r.output);
  ASSERT_EQ(runs.size(), 5u) << r.console;
  const char* name[] = {"6 steps a leg, UNBAL T", "12 steps a leg, UNBAL T", "12 steps a leg, UNBAL F",
                        "48 steps a leg, UNBAL F", "192 steps a leg, UNBAL F"};
  const double reference[] = {34939.0, -34871.0, 34496.0, -28578.0};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(name[k]);
    ASSERT_EQ(runs[k].size(), 4u);
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_NEAR(runs[k][p], reference[p], 0.01 * std::fabs(reference[p])) << "at the end of leg " << p + 1;
    }
  }
  // No load acts: the base and the driven tip carry one shear, and their
  // reactions cancel to the rounding of the step, at every printed step. (A
  // step whose last correction was solved with a tangent formed after the
  // elements took their state put that tangent's prediction into the
  // reactions instead of the elements' forces: 133 lb at the end of the
  // 12-step UNBAL F run.)
  const std::vector<double> resultants = reaction_resultants(r.output);
  ASSERT_EQ(resultants.size(), 20u);
  for (std::size_t k = 0; k < resultants.size(); ++k) EXPECT_LT(resultants[k], 1.0e-3 * 34939.0) << "print " << k;
}

TEST(MemberLargeSteps, SectionAxialForceNearZeroHasNoJump) {
  // 16 fibre forces whose magnitudes add up to 461,909.6 lb: their float sum
  // is rounding within 16 eps of that, b = 0.88103 lb. The axial force of a
  // section at its segment's strain is 0 up to b / 2, the sum itself from b
  // on, and the line 2 s - b between: no jump for the member to balance.
  const float mag = 461909.6f;
  const double b = 16.0 * 1.1920929e-7 * 461909.6;
  struct Case {
    float sum;
    double axial;
  };
  const Case cases[] = {{0.0f, 0.0}, {0.3f, 0.0}, {-0.44f, 0.0}, {0.66f, 2 * 0.66 - b},
                        {-0.7f, -(2 * 0.7 - b)}, {0.9f, 0.9}, {-1.0f, -1.0}, {25.0f, 25.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(members::beyond_rounding_continuous(c.sum, mag, 16), c.axial, 1e-5) << c.sum;
  }
  // Either side of both corners the force moves by no more than the sum.
  for (const double at : {0.5 * b, b}) {
    const float below = static_cast<float>(at) - 1e-4f, above = static_cast<float>(at) + 1e-4f;
    EXPECT_LT(std::fabs(members::beyond_rounding_continuous(above, mag, 16) -
                        members::beyond_rounding_continuous(below, mag, 16)),
              5e-4)
        << at;
  }
}

}  // namespace
