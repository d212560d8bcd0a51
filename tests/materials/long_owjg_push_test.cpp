// The LONG_OWJG base of an IE3DBEAM cantilever pushed at its tip to +15 and
// to -15 times its yield sway in 20 steps (deck long_owjg_mirrored_push.dat).
// L 100, VA 1.0E6: yield at a tip shear of VA / L = 10,000 lb; the first step,
// 0.75 of the yield sway, is elastic: 7,500 lb. The floor 0.1 VA is a tip
// shear of 1,000 lb, which the base holds: the two pushes mirror each other at
// every step and neither goes below the floor (before the mend the + push
// softened to 965 lb and the - push to 649 lb). Each step ends in equilibrium
// within the step loop's tolerance, which leaves the free tip a moment of
// about 1 lb-in: the shears agree to 1E-4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "elements/plate_point_model.h"

namespace {

TEST(LongOwjgPush, MirroredPushesHoldTheFloor) {
  const auto r = pptest::run_case("long_owjg_mirrored_push.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  std::vector<double> v;
  for (const auto& n : pptest::node_lines(r.output, "GCS RESTRAINT REACTIONS", 2)) v.push_back(n[0]);
  // Each structure: 20 steps, then its maxima.
  ASSERT_EQ(v.size(), 42u) << r.output;
  EXPECT_NEAR(v[0], 7500.0, 7500.0 * 1e-4);
  // Step 2, 1.5 times the yield sway in one step, passes the base's second
  // envelope point. The member's end flexibility is 2 HA/VA and the base's
  // rotation D is its plastic rotation plus M HA/VA, so the chord rotation is
  // psi = M HA/VA + D = 0.016667. On the steeper branch, M = VB + SLOP3 (D -
  // HB) with VB = 2235 SM, SLOP3 = -100000 SMR, HB = 0.0065 SR (SR = HA/0.0042,
  // SM = VA/2700, SMR = SM/SR): D - HB = (psi - VB HA/VA - HB)/(1 + SLOP3
  // HA/VA) = 0.0041092, M = 712,719, a tip shear of 7,127.19 (before, the step
  // ran on the first branch past HB, 5,407). Steps 3 and 4 (psi 0.025 and
  // 0.033333) go on along that branch, 4,364.03 and 1,600.88, before the floor
  // (before, the floor already at step 3).
  EXPECT_NEAR(v[1], 7127.19, 7127.19 * 1e-4);
  EXPECT_NEAR(v[2], 4364.03, 4364.03 * 1e-4);
  EXPECT_NEAR(v[3], 1600.88, 1600.88 * 1e-4);
  for (std::size_t i = 0; i < 20; ++i) {
    const double plus = v[i], minus = v[21 + i];
    EXPECT_NEAR(minus, -plus, 1e-4 * std::fabs(plus)) << "step " << i + 1;
    EXPECT_GE(plus, 1000.0 * (1.0 - 1e-4)) << "step " << i + 1;
  }
  // From step 5 on the shear sits on the floor.
  for (std::size_t i = 4; i < 20; ++i) EXPECT_NEAR(v[i], 1000.0, 1000.0 * 1e-4) << "step " << i + 1;
}

}  // namespace
