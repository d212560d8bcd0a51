// The IA_BILN pair solved over a whole step: the forces its rule hands the
// two ends' materials, from event to event along the step, for a member of
// EI 3.0E9, L 100 (4EI/L = 1.2E8, 2EI/L = 6.0E7), limits +-1.0E6, SP 0.05.
#include <gtest/gtest.h>

#include <array>

#include "elements/hinges/ia_biln_hinge.h"
#include "elements/inelastic/hinge_model.h"
#include "materials/ia_biln.h"

namespace {

using namespace elements::beam_column;
namespace ia = materials::ia_biln;

using State = std::array<float, ia::kNState + 1>;

State law_b_end(float yield_flag, float pyp, float pyn) {
  State s{};
  s[ia::kEI] = 3.0e9f;
  s[ia::kPYP] = pyp;
  s[ia::kPYN] = pyn;
  s[ia::kYield] = yield_flag;
  s[ia::kElas] = 1.0f;
  s[ia::kSP] = 0.05f;
  s[ia::kMP] = 1.0e6f;
  return s;
}

struct Row {
  const char* what;
  float ya, yb;      // committed yield flags
  float ma, mb;      // committed end moments
  float dla, dlb;    // committed end rotations
  float da, db;      // the step's increments
  float qa, qb;      // by hand
  bool solved;       // the rule solves the step (else the committed terms split it)
};

TEST(IaBilnHinge, ThePlaneFollowsItsRuleFromEventToEvent) {
  // 1. A cantilever base (A) taken from rest to 1.00001 H in equilibrium:
  //    tip free, so in the end M_B = 0; by the rule the base carries
  //    1.0E6 + 0.05 x 200 = 1,000,010 (the material gets the elastic trial
  //    1,000,200 and keeps 5 % of its excess), the tip end 0: elastic
  //    (K du)_B = 95 up to the yield (at 1.0E6/1,000,200 of the step), then
  //    the pair of a yielded A, row B (2SP, 3 + SP) EI/L, for the rest:
  //    (0.1 x + 3.05 z) x 2.0E-4 = -475,000 x 2.0E-4 = -95.
  //    du from 4x + 2z = 1,000,200, 2x + 4z = 95 (x, z = du EI/L).
  // 2. The same end yielded and turning back by 1.0E-4 with its far end
  //    still: elastic again from 1.0E6, 1.0E6 - 1.2E4; the material scales
  //    the excess over its committed force by SP, so it is handed
  //    1.0E6 - 0.05 x 1.2E4; the far end 6.0E7 x -1.0E-4 = -6000.
  // 3. Elastic both ends, no limit reached: left to the committed terms.
  // 4. Yielded and going on: left to the committed terms (they are its pair).
  const float x = (4.0f * 1000200.0f - 2.0f * 95.0f) / 12.0f;
  const float z = (95.0f - 2.0f * x) / 4.0f;
  const float k = 100.0f / 3.0e9f;
  const std::array<Row, 4> rows{{
      {"first yield", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, x * k, z * k, 1000200.0f, 0.0f, true},
      {"turns back", 1.0f, 0.0f, 1.0e6f, 0.0f, 0.02f, 0.0f, -1.0e-4f, 0.0f, 1.0e6f - 0.05f * 1.2e4f, -6000.0f, true},
      {"elastic", 0.0f, 0.0f, 1.0e5f, 0.0f, 0.0f, 0.0f, 1.0e-3f, 0.0f, 0.0f, 0.0f, false},
      {"keeps yielding", 1.0f, 0.0f, 1.0e6f, 0.0f, 0.02f, 0.0f, 1.0e-3f, 0.0f, 0.0f, 0.0f, false},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const State a = law_b_end(r.ya, 1.0e6f, -1.0e6f);
    const State b = law_b_end(r.yb, 1.0e6f, -1.0e6f);
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = r.ma, .mb = r.mb,
                         .dla = r.dla, .dlb = r.dlb, .da = r.da, .db = r.db};
    float qa = 0.0f;
    float qb = 0.0f;
    ASSERT_NE(kIaBilnHinge.plane_forces, nullptr);
    const bool solved = kIaBilnHinge.plane_forces(step, qa, qb);
    EXPECT_EQ(solved, r.solved);
    if (!solved) continue;
    EXPECT_NEAR(qa, r.qa, 1e-6 * 1.0e6 + 0.2);
    EXPECT_NEAR(qb, r.qb, 0.2);
    // The same step again gives the same forces: nothing is kept.
    float qa2 = 0.0f;
    float qb2 = 0.0f;
    kIaBilnHinge.plane_forces(step, qa2, qb2);
    EXPECT_EQ(qa2, qa);
    EXPECT_EQ(qb2, qb);
  }
}

}  // namespace
