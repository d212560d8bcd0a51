// The IA_BILN pair solved over a whole step: the forces its rule hands the
// two ends' materials, from event to event along the step, for a member of
// EI 3.0E9, L 100 (4EI/L = 1.2E8, 2EI/L = 6.0E7), limits +-1.0E6, SP 0.05.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "elements/hinges/ia_biln_hinge.h"
#include "elements/inelastic/hinge_model.h"
#include "materials/ia_biln.h"

namespace {

using namespace elements::beam_column;
namespace ia = materials::ia_biln;

using State = std::array<float, ia::kNState + 1>;

State law_b_end(float yield_flag, float pyp, float pyn, float sp = 0.05f) {
  State s{};
  s[ia::kEI] = 3.0e9f;
  s[ia::kPYP] = pyp;
  s[ia::kPYN] = pyn;
  s[ia::kYield] = yield_flag;
  s[ia::kElas] = 1.0f;
  s[ia::kSP] = sp;
  s[ia::kLength] = 100.0f;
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
  int dir_a = 0;     // the direction A's material must read (0: its own)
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
  // 5. A yielded end turning on (+1.0E-4) while its far end, which holds,
  //    turns back four times as much: the hinge turns back (1.0E-4 - 2.0E-4
  //    < 0), so both ends are elastic: A 1.2E4 - 2.4E4 = -1.2E4 (handed
  //    1.0E6 - 0.05 x 1.2E4), B 6.0E3 - 4.8E4 = -4.2E4; A's material, which
  //    would read its end rotation going on, is told it turns back.
  // 6. The mirror of 5: the end turns back (-1.0E-4) but the far end's
  //    4.0E-4 keeps its hinge turning on (-1.0E-4 + 2.0E-4 > 0), so the pair
  //    of a yielded A carries the step: A 6.0E6 x -1.0E-4 + 3.0E6 x 4.0E-4 =
  //    +600, B 3.0E6 x -1.0E-4 + 9.15E7 x 4.0E-4 = 36,300 (far end
  //    3 x 0.95 + 4 x 0.05 = 3.05 EI/L); A's material is told it goes on.
  // 7. Yielded A turned back so far, with B turning on a little, that A
  //    crosses the whole elastic range in the step: A's hinge turns back
  //    (-0.02 + 0.0025 < 0); both elastic, A moves -2.1E6, B -6.0E5 per
  //    step, so A reaches -1.0E6 at 2.0E6 / 2.1E6 = 0.952381 (B at
  //    -571,428.6); the rest (-9.5238E-4, 2.38095E-4) with A yielded:
  //    A 6.0E6 x -9.5238E-4 + 3.0E6 x 2.38095E-4 = -5000, B 3.0E6 x
  //    -9.5238E-4 + 9.15E7 x 2.38095E-4 = +18,928.6. A's material is
  //    handed what its rule turns into -1,005,000: past the limit by 5000 /
  //    0.05, scaled back by SP from its committed 1.0E6: 1.0E6 + 0.05 x
  //    (-1,100,000 - 1.0E6) = 895,000; B -552,500.
  const float x = (4.0f * 1000200.0f - 2.0f * 95.0f) / 12.0f;
  const float z = (95.0f - 2.0f * x) / 4.0f;
  const float k = 100.0f / 3.0e9f;
  const std::array<Row, 7> rows{{
      {"first yield", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, x * k, z * k, 1000200.0f, 0.0f, true},
      {"turns back", 1.0f, 0.0f, 1.0e6f, 0.0f, 0.02f, 0.0f, -1.0e-4f, 0.0f, 1.0e6f - 0.05f * 1.2e4f, -6000.0f, true},
      {"elastic", 0.0f, 0.0f, 1.0e5f, 0.0f, 0.0f, 0.0f, 1.0e-3f, 0.0f, 0.0f, 0.0f, false},
      {"keeps yielding", 1.0f, 0.0f, 1.0e6f, 0.0f, 0.02f, 0.0f, 1.0e-3f, 0.0f, 0.0f, 0.0f, false},
      {"hinge turns back", 1.0f, 0.0f, 1.0e6f, 0.0f, 0.02f, 0.0f, 1.0e-4f, -4.0e-4f, 1.0e6f - 0.05f * 1.2e4f,
       -4.2e4f, true, -1},
      {"hinge turns on", 1.0f, 0.0f, 1.0e6f, 0.0f, 0.02f, 0.0f, -1.0e-4f, 4.0e-4f, 1.0e6f + 600.0f, 36300.0f, true, 1},
      {"across the opposite limit", 1.0f, 0.0f, 1.0e6f, 0.0f, 0.02f, 0.0f, -0.02f, 0.005f, 895000.0f, -552500.0f, true},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const State a = law_b_end(r.ya, 1.0e6f, -1.0e6f);
    const State b = law_b_end(r.yb, 1.0e6f, -1.0e6f);
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = r.ma, .mb = r.mb,
                         .dla = r.dla, .dlb = r.dlb, .da = r.da, .db = r.db};
    PlaneForces f;
    ASSERT_NE(kIaBilnHinge.plane_forces, nullptr);
    const bool solved = kIaBilnHinge.plane_forces(step, f);
    EXPECT_EQ(solved, r.solved);
    if (!solved) continue;
    EXPECT_NEAR(f.qa, r.qa, 1e-6 * 1.0e6 + 0.2);
    EXPECT_NEAR(f.qb, r.qb, 0.2);
    EXPECT_EQ(f.dir_a, r.dir_a);
    EXPECT_EQ(f.dir_b, 0);
    // The same step again gives the same forces: nothing is kept.
    PlaneForces g;
    kIaBilnHinge.plane_forces(step, g);
    EXPECT_EQ(g.qa, f.qa);
    EXPECT_EQ(g.qb, f.qb);
  }
}

// A yielded end whose far end reaches its limit within the step: A at
// +1.0E6 turns back by 1.0E-4 while B, elastic at 9.5E5, turns on by
// 1.0E-3. While B holds, A's hinge turns on (-1.0E-4 + 0.5 x 1.0E-3 > 0):
// the pair of a yielded A moves A by 6.0E6 x -1.0E-4 + 3.0E6 x 1.0E-3 =
// 2400 and B by 3.0E6 x -1.0E-4 + 9.15E7 x 1.0E-3 = 91,200 a step, so B
// reaches 1.0E6 at f = 5.0E4 / 91,200 = 0.548246 (A at 1,001,315.79). From
// there B's hinge turns too and A's turns by its own rotation alone, back:
// A is elastic again under the pair of a yielded B, 9.15E7 x -1.0E-4 +
// 3.0E6 x 1.0E-3 = -6150 a step, over the rest 0.451754: A ends at
// 1,001,315.79 - 2778.29 = 998,537.50 (handed 1.0E6 - 0.05 x 1462.50 =
// 999,926.88), B at 1.0E6 + (3.0E6 x -1.0E-4 + 6.0E6 x 1.0E-3) x 0.451754
// = 1,002,575 (handed 1.0E6 + 2575 / 0.05). Were A held on its limit for
// the whole step, it would end at 1,002,400.
TEST(IaBilnHinge, AFarEndReachingItsLimitTurnsTheNearEndBack) {
  const State a = law_b_end(1.0f, 1.0e6f, -1.0e6f);
  const State b = law_b_end(0.0f, 1.0e6f, -1.0e6f);
  const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = 1.0e6f, .mb = 9.5e5f,
                       .dla = 0.02f, .dlb = 0.0f, .da = -1.0e-4f, .db = 1.0e-3f};
  PlaneForces f;
  ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
  EXPECT_NEAR(f.qa, 1.0e6 - 0.05 * 1462.50, 0.2);
  EXPECT_NEAR(f.qb, 1.0e6 + 2575.0 / 0.05, 2.0);
  EXPECT_EQ(f.dir_a, 0);
  EXPECT_EQ(f.dir_b, 0);
}

// A cantilever base (A, limit 1.05E6) under a span load of 100 lb/in per
// factor (fixed-end moments +-wL²/12 = +-83,333.3), taken from factor 2.0
// (A at 1.0E6) to 2.25 along its path: elastic to 2.1, where A yields, with
// the end rotations from the chord 4.16667E-3 and -1.38889E-3 per factor,
// then 0.0701389 and -1.38889E-3 per factor (the yielded pair row A
// 0.05 x (4, 2) EI/L with the whole fixed-end moment, row B (0.1, 3.05) EI/L,
// carrying 5.0E5 and 0 per factor). The plane ends at the path's moments,
// A 1.125E6 (handed 1.05E6 + 7.5E4 / 0.05) and B 0, which the straight
// line of the step's rotations and loads alone would miss.
//
// With SP 0.001 the yielded base turns far more (da per factor
// 0.00347222 / SP + 6.94444E-4 from row A, 3.472917), so that the elastic
// share of the step's rotations is 6.7E-4 and a share of the loads off by
// 1E-5 moves the free end's moment by some 1,000: the share must be found,
// not approached. Written in other consistent units (lengths x a, forces
// x f: EI x f a^2, moments x f a, rotations unchanged) the rule hands the
// same forces in those units.
TEST(IaBilnHinge, AnEndYieldingUnderASpanLoadDoesSoAtItsShareOfTheLoads) {
  struct ShareRow {
    const char* what;
    float sp;
    float a, f;  // length and force scales
  };
  const std::array<ShareRow, 6> rows{{
      {"SP 0.05", 0.05f, 1.0f, 1.0f},
      {"SP 0.05, lengths x 10, forces x 1000", 0.05f, 10.0f, 1.0e3f},
      {"SP 0.001", 0.001f, 1.0f, 1.0f},
      {"SP 0.001, lengths x 10, forces x 1000", 0.001f, 10.0f, 1.0e3f},
      {"SP 0.001, kip-in", 0.001f, 1.0f, 1.0e-3f},
      {"SP 0.001, kip-ft", 0.001f, 1.0f / 12.0f, 1.0e-3f},
  }};
  for (const ShareRow& r : rows) {
    SCOPED_TRACE(r.what);
    const float mm = r.f * r.a;  // a moment's scale
    State a = law_b_end(0.0f, 1.05e6f * mm, -1.05e6f * mm, r.sp);
    State b = law_b_end(0.0f, 1.05e6f * mm, -1.05e6f * mm, r.sp);
    for (State* s : {&a, &b}) {
      (*s)[ia::kEI] = 3.0e9f * r.f * r.a * r.a;
      (*s)[ia::kLength] = 100.0f * r.a;
      (*s)[ia::kMP] = 1.05e6f * mm;
    }
    const float post = 3.472222e-3f / r.sp + 6.944444e-4f;
    const float da = 0.1f * 4.166667e-3f + 0.15f * post;
    const float db = 0.25f * -1.388889e-3f;
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f * r.a, .ma = 1.0e6f * mm, .mb = 0.0f,
                         .dla = 0.0f, .dlb = 0.0f, .da = da, .db = db, .fa = 20833.33f * mm, .fb = -20833.33f * mm};
    PlaneForces f;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    // A's material is handed 1.05E6 + 7.5E4 / SP for the moment 1.125E6.
    const double qa = 1.05e6 + 7.5e4 / r.sp;
    EXPECT_NEAR(f.qa / mm, qa, 4.0e-5 * qa);
    EXPECT_NEAR(f.qb / mm, 0.0, 2.0);
  }
}

// Both ends yielded at +1.0E6; B turns on by 1.0E-3 while A turns back a
// little. A's hinge turns by its own rotation (B is hinged too), so it turns
// back and A is elastic under the pair of a yielded B, row A (3.05, 0.1) EI/L,
// row B (0.1, 0.2) EI/L: A moves 9.15E7 da + 3000, B 3.0E6 da + 6000. The
// far end's 3000 can carry A past the moment it turned from without its
// hinge turning on again: A's moment is the one line 1,003,000 + 9.15E7 da
// on both sides of 1.0E6 (at da = -3.2787E-5). Below 1.0E6 A's material is
// handed 1.0E6 + 0.05 x (t - 1.0E6), which its rule turns back into t;
// above it, t itself, which its rule keeps (yielded again at its committed
// moment, where its new range starts). Taken as a new yield at the step's
// start, A carried the pair of two yielded ends, 6.0E6 da + 3000: at
// da = -3.2E-5 1,002,808 beside 999,980.5 at -3.3E-5, a jump that a step's
// corrections cycled across.
TEST(IaBilnHinge, AnEndTurningBackMayPassItsMomentUnderTheFarEnd) {
  struct PassRow {
    float da;
    float qa, qb;
  };
  const std::array<PassRow, 3> rows{{
      {-3.3e-5f, 1.0e6f + 0.05f * (1.0e6f + 3000.0f - 3019.5f - 1.0e6f), 1.0e6f + 6000.0f - 99.0f},
      {-3.2e-5f, 1.0e6f + 3000.0f - 2928.0f, 1.0e6f + 6000.0f - 96.0f},
      {-1.0e-5f, 1.0e6f + 3000.0f - 915.0f, 1.0e6f + 6000.0f - 30.0f},
  }};
  for (const PassRow& r : rows) {
    SCOPED_TRACE(r.da);
    const State a = law_b_end(1.0f, 1.0e6f, -1.0e6f);
    const State b = law_b_end(1.0f, 1.0e6f, -1.0e6f);
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = 1.0e6f, .mb = 1.0e6f,
                         .dla = 0.02f, .dlb = 0.02f, .da = r.da, .db = 1.0e-3f};
    PlaneForces f;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    EXPECT_NEAR(f.qa, r.qa, 0.2);
    EXPECT_NEAR(f.qb, r.qb, 0.2);
    EXPECT_EQ(f.dir_a, 0);
    EXPECT_EQ(f.dir_b, 0);
  }
}

// Law B without a post-yield ratio (SP 0): a yielded end holds its limit,
// and the far end of a yielded one sees 3EI/L. Its rule takes the moment of
// an end that turns back from the end rotation's step (4EI/L times it), so
// the plane hands it that step; an end that reaches its limit within the
// step is handed the elastic force of the whole step, which places its
// yield where the step reached it.
// 1. Yielded A turns back by 1.0E-4, B still: A 1.0E6 - 1.2E4 from the
//    step -1.0E-4 (4EI/L = 1.2E8), B 6.0E7 x -1.0E-4 = -6000.
// 2. From rest, A turned by 2 x 1.0E6 / 1.2E8, B still: A reaches 1.0E6
//    halfway (handed 2.0E6, the whole step's elastic moment), B takes
//    6.0E7 x 0.0083333 = 5.0E5 before, nothing after (A's pair row is 0).
// 3. Row 7 above without SP: A reaches -1.0E6 at 0.952381 as there and
//    holds it; B -571,428.6 then 3EI/L x 2.38095E-4 = +21,428.6, so
//    -550,000. A's rule reads the whole step's elastic moment, 1.0E6 -
//    2.0E6 / 0.952381 = -1,100,000, from a step of -2.1E6 / 1.2E8 = -0.0175
//    and holds the limit.
TEST(IaBilnHinge, APlaneWithoutPostYieldRatioHoldsItsLimit) {
  struct FlatRow {
    const char* what;
    float ya, ma, da, db;
    float qa, qb, step_a;
  };
  const std::array<FlatRow, 3> rows{{
      {"turns back", 1.0f, 1.0e6f, -1.0e-4f, 0.0f, 1.0e6f - 1.2e4f, -6000.0f, -1.0e-4f},
      {"first yield halfway", 0.0f, 0.0f, 2.0e6f / 1.2e8f, 0.0f, 2.0e6f, 5.0e5f, 0.0f},
      {"across the opposite limit", 1.0f, 1.0e6f, -0.02f, 0.005f, -1.1e6f, -550000.0f, -0.0175f},
  }};
  for (const FlatRow& r : rows) {
    SCOPED_TRACE(r.what);
    const State a = law_b_end(r.ya, 1.0e6f, -1.0e6f, 0.0f);
    const State b = law_b_end(0.0f, 1.0e6f, -1.0e6f, 0.0f);
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = r.ma, .mb = 0.0f,
                         .dla = 0.02f, .dlb = 0.0f, .da = r.da, .db = r.db};
    PlaneForces f;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    EXPECT_NEAR(f.qa, r.qa, 1e-6 * std::fabs(r.qa) + 0.5);
    EXPECT_NEAR(f.qb, r.qb, 0.5);
    EXPECT_NEAR(f.step_a, r.step_a, 1e-9);
    EXPECT_EQ(f.step_b, 0.0f);
  }
}

// Two elastic ends without a post-yield ratio that reach their lower limits
// (-1.0E6) at nearly one share of the step: A at -994,300 turned by -1.0E-4,
// B at -997,600 turned by 1.0E-5 + e. Elastic, A moves -1.2E4 + 6.0E7 x 1.0E-5
// = -11,400 a step and B -6000 + 1.2E8 x 1.0E-5 = -4800: both reach their
// limits at 5700 / 11,400 = 2400 / 4800 = 0.5. Once A yields its hinge takes
// A's rotation and B, on the pair of a hinged A (3EI/L = 9.0E7), moves by
// 9.0E7 x 1.0E-5 = +900 a step: B turns back and ends at -1.0E6 + 0.5 x 900
// = -999,550, inside its range. Where B reaches first (e < 0) A reaches
// right after it, both hinges turn and B's turns back (+1.0E-5 while A's
// holds -1.0E-4): B again ends at -999,550. Which end is first moves the
// ends by O(e) only (e = 1.0E-9: below 0.1 lb-in). A is handed the force
// whose line reaches its limit at 0.5: -994,300 - 5700 / 0.5 = -1,005,700.
// (Held on its limit, B would be handed -997,600 - 2400 / 0.5 = -1,002,400.)
// The member written from its other end is solved alike.
TEST(IaBilnHinge, TwoEndsReachingTheirLimitsTogetherEndAlikeInEitherOrder) {
  for (const float e : {1.0e-9f, -1.0e-9f}) {
    SCOPED_TRACE(e > 0.0f ? "A reaches first" : "B reaches first");
    const State a = law_b_end(0.0f, 1.0e6f, -1.0e6f, 0.0f);
    const State b = law_b_end(0.0f, 1.0e6f, -1.0e6f, 0.0f);
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = -994300.0f, .mb = -997600.0f,
                         .dla = -0.01f, .dlb = -0.01f, .da = -1.0e-4f, .db = 1.0e-5f + e};
    PlaneForces f;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    EXPECT_NEAR(f.qa, -1005700.0, 0.5);
    EXPECT_NEAR(f.qb, -999550.0, 0.5);
    EXPECT_EQ(f.dir_a, 0);
    EXPECT_EQ(f.dir_b, 0);
    // Taken again from the same committed ends: the same trial.
    PlaneForces again;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, again));
    EXPECT_EQ(again.qa, f.qa);
    EXPECT_EQ(again.qb, f.qb);
    const PlaneStep swapped{.a = b.data(), .b = a.data(), .length = 100.0f, .ma = -997600.0f, .mb = -994300.0f,
                            .dla = -0.01f, .dlb = -0.01f, .da = 1.0e-5f + e, .db = -1.0e-4f};
    PlaneForces g;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(swapped, g));
    EXPECT_NEAR(g.qa, -999550.0, 0.5);
    EXPECT_NEAR(g.qb, -1005700.0, 0.5);
  }
}

// The pair above with SP 0.05 under a span load whose fixed-end moments over
// the step are +600 at A and -600 at B, A turned by -1.1E-4 and B by 2.0E-5
// + e: elastic, A moves -1.32E4 + 1200 + 600 = -11,400 and B -6600 + 2400 -
// 600 = -4800, so both reach -1.0E6 at 0.5 along the step's path. With a
// hinge locked an end moves by 4k (du_i - h_i) + 2k (du_j - h_j) + dF_i (k =
// EI/L = 3.0E7); over the rest (du -5.5E-5, 1.0E-5; dF +300, -300):
// - A first: A's hinge, B holding, turns by -5.5E-5 + 0.5 x 1.0E-5 + 300 /
//   1.2E8 = -4.75E-5 (on, its lower side); B on the pair of a hinged A (row
//   B 0.1, 3.05 EI/L) moves 3.0E6 x -5.5E-5 + 9.15E7 x 1.0E-5 - 300 = +450:
//   never past its limit, it ends at -999,550.
// - B first: B's hinge, A holding, turns by 1.0E-5 - 2.75E-5 - 2.5E-6 =
//   -2.0E-5 (on); A, on the pair of a hinged B, moves -5002.5 + 300 at once
//   and yields; both hinged, B's turns by 1.0E-5 + (2 x -300 - 300) / 1.8E8
//   = +5.0E-6: back. B is elastic again and ends at -999,550 as above (held
//   on its hinge it would end at -1.0E6 + 60 - 165 - 300 = -1,000,405).
// A ends at -1.0E6 + 3.0E6 (2 x -5.5E-5 + 1.0E-5) + 300 = -1.0E6: handed
// its limit. Written from the other end, and taken again from the same
// committed ends, alike.
TEST(IaBilnHinge, TwoEndsReachingTheirLimitsTogetherUnderASpanLoadEndAlikeInEitherOrder) {
  for (const float e : {1.0e-9f, -1.0e-9f}) {
    SCOPED_TRACE(e > 0.0f ? "A reaches first" : "B reaches first");
    const State a = law_b_end(0.0f, 1.0e6f, -1.0e6f);
    const State b = law_b_end(0.0f, 1.0e6f, -1.0e6f);
    const float da = -1.1e-4f;
    const float db = 2.0e-5f + e;
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = -994300.0f, .mb = -997600.0f,
                         .dla = -0.01f, .dlb = -0.01f, .da = da, .db = db, .fa = 600.0f, .fb = -600.0f,
                         .predicted = true, .pa = da, .pb = db};
    const PlaneStep swapped{.a = b.data(), .b = a.data(), .length = 100.0f, .ma = -997600.0f, .mb = -994300.0f,
                            .dla = -0.01f, .dlb = -0.01f, .da = db, .db = da, .fa = -600.0f, .fb = 600.0f,
                            .predicted = true, .pa = db, .pb = da};
    PlaneForces f;
    PlaneForces again;
    PlaneForces g;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, again));
    ASSERT_TRUE(kIaBilnHinge.plane_forces(swapped, g));
    EXPECT_NEAR(f.qa, -1.0e6, 1.0);
    EXPECT_NEAR(f.qb, -999550.0, 1.0);
    EXPECT_EQ(again.qa, f.qa);
    EXPECT_EQ(again.qb, f.qb);
    EXPECT_NEAR(g.qa, -999550.0, 1.0);
    EXPECT_NEAR(g.qb, -1.0e6, 1.0);
  }
}

// Without a post-yield ratio a yielded end holds its limit: A yielded at
// +1.0E6 turned back a little (da) while the step's span load pushes it on
// (fixed-end moments +600 at A, -600 at B), B still. Elastic again, A would
// move 1.2E8 da + 600, past its limit for da above -5.0E-6: there A keeps
// its hinge (handed 1.0E6 + 600, which its rule holds at the limit; its
// material told the step goes on, dir +1) and B, beside a hinged A (row B
// 0, 3EI/L), takes -600. Below -5.0E-6 A turns back: 1.0E6 + 1.2E8 da + 600
// from the step (that - 1.0E6) / 1.2E8, B 6.0E7 da - 600. At -5.0E-6 both
// give A 1.0E6: no jump.
TEST(IaBilnHinge, AHingeWithoutPostYieldRatioTurnsBackOnlyWhereItsSpanLoadLetsIt) {
  struct SpanTurnRow {
    float da;
    float qa, qb, step_a;
    int dir_a;
  };
  const std::array<SpanTurnRow, 2> rows{{
      {-2.0e-6f, 1.0e6f + 600.0f, -600.0f, 0.0f, 1},
      {-8.0e-6f, 1.0e6f - 960.0f + 600.0f, -480.0f - 600.0f, -3.0e-6f, 0},
  }};
  for (const SpanTurnRow& r : rows) {
    SCOPED_TRACE(r.da);
    const State a = law_b_end(1.0f, 1.0e6f, -1.0e6f, 0.0f);
    const State b = law_b_end(0.0f, 1.0e6f, -1.0e6f, 0.0f);
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = 1.0e6f, .mb = 0.0f,
                         .dla = 0.02f, .dlb = 0.0f, .da = r.da, .db = 0.0f, .fa = 600.0f, .fb = -600.0f};
    PlaneForces f;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    EXPECT_NEAR(f.qa, r.qa, 0.2);
    EXPECT_NEAR(f.qb, r.qb, 0.2);
    EXPECT_NEAR(f.step_a, r.step_a, 1e-10);
    EXPECT_EQ(f.dir_a, r.dir_a);
  }
}

// An elastic end (ELAS 0) beside a law B end never reaches a limit, though
// its words hold a capacity of 1.0E6, and is handed its moment as it stands.
// 1. A yielded at 1.0E6 turns back by 1.0E-4 while B, at 9.5E5, turns on by
//    1.0E-3: A's hinge turns on (-1.0E-4 + 0.5 x 1.0E-3 > 0), so the pair of
//    a yielded A carries the whole step: A 1.0E6 + 6.0E6 x -1.0E-4 + 3.0E6 x
//    1.0E-3 = 1,002,400, B 9.5E5 + 3.0E6 x -1.0E-4 + 9.15E7 x 1.0E-3 =
//    1,041,200 (a law B end there would have yielded at 1.0E6).
// 2. Row 7 of the first table with B elastic: A crosses to -1.0E6 at
//    0.952381 and B ends at -552,500 as there; A handed 895,000.
// The same member written from its other end (B yields, A elastic) is
// solved alike: each end is handed the force its twin's end is.
TEST(IaBilnHinge, AnElasticEndBesideAYieldingOneNeverReachesALimit) {
  struct ElasticRow {
    const char* what;
    float mb, da, db;
    float qa, qb;
  };
  const std::array<ElasticRow, 2> rows{{
      {"far end past the capacity", 9.5e5f, -1.0e-4f, 1.0e-3f, 1002400.0f, 1041200.0f},
      {"across the opposite limit", 0.0f, -0.02f, 0.005f, 895000.0f, -552500.0f},
  }};
  for (const ElasticRow& r : rows) {
    SCOPED_TRACE(r.what);
    const State a = law_b_end(1.0f, 1.0e6f, -1.0e6f);
    State b = law_b_end(0.0f, 1.0e6f, -1.0e6f);
    b[ia::kElas] = 0.0f;
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = 1.0e6f, .mb = r.mb,
                         .dla = 0.02f, .dlb = 0.0f, .da = r.da, .db = r.db};
    PlaneForces f;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    EXPECT_NEAR(f.qa, r.qa, 1e-6 * std::fabs(r.qa) + 0.5);
    EXPECT_NEAR(f.qb, r.qb, 2.0);
    // With the ends swapped (B yields, A elastic) the plane is the same.
    const PlaneStep swapped{.a = b.data(), .b = a.data(), .length = 100.0f, .ma = r.mb, .mb = 1.0e6f,
                            .dla = 0.0f, .dlb = 0.02f, .da = r.db, .db = r.da};
    PlaneForces g;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(swapped, g));
    EXPECT_NEAR(g.qa, r.qb, 2.0);
    EXPECT_NEAR(g.qb, r.qa, 1e-6 * std::fabs(r.qa) + 0.5);
    EXPECT_EQ(g.dir_a, f.dir_b);
    EXPECT_EQ(g.dir_b, f.dir_a);
  }
}

// A law B end B beside an elastic end A (a member written from its elastic
// end) yields, hardens, turns back and yields the other way as end A of its
// twin does, by its own ratio (SP 0.05; end A's set has none). EI/L = 3.0E7:
// elastic 4EI/L = 1.2E8, 2EI/L = 6.0E7; B yielded: 9.15E7, 3.0E6, 6.0E6.
// 1. From rest B turned by 2.5E6 / 1.2E8 = 0.0208333 with A still: B reaches
//    1.0E6 at 0.4 of the step (A at 0.4 x 1.25E6 = 5.0E5), the rest 0.0125
//    on the pair of a yielded B: B 1.0E6 + 6.0E6 x 0.0125 = 1,075,000, A
//    5.0E5 + 3.0E6 x 0.0125 = 537,500. B's material is handed what its rule
//    turns into 1,075,000: 1.0E6 + 75,000 / 0.05 = 2,500,000.
// 2. B yielded at 1.0E6 turns back by 1.0E-4, A still: elastic again, B
//    1.0E6 - 1.2E4, A -6000; B's material is handed 1.0E6 - 0.05 x 1.2E4.
// 3. B yielded at 1.0E6 turned back by 0.02, A still: elastic down to -1.0E6
//    after 2.0E6 / 1.2E8 = 0.0166667 (A then 6.0E7 x -0.0166667 = -1.0E6),
//    the rest -0.0033333 yielded the other way: B -1.0E6 - 6.0E6 x 0.0033333
//    = -1,020,000, A -1.0E6 - 3.0E6 x 0.0033333 = -1,010,000. B is handed
//    its rule's force for -1,020,000, -1.0E6 - 20,000 / 0.05 = -1,400,000,
//    scaled back by SP from its committed 1.0E6: 1.0E6 + 0.05 x -2.4E6 =
//    880,000.
TEST(IaBilnHinge, AYieldingEndBFollowsItsOwnRuleBesideAnElasticEndA) {
  struct Row {
    const char* what;
    float yb, mb, db;
    float qa, qb;
  };
  const std::array<Row, 3> rows{{
      {"first yield within the step", 0.0f, 0.0f, 2.5e6f / 1.2e8f, 537500.0f, 2500000.0f},
      {"turns back", 1.0f, 1.0e6f, -1.0e-4f, -6000.0f, 1.0e6f - 0.05f * 1.2e4f},
      {"across the opposite limit", 1.0f, 1.0e6f, -0.02f, -1010000.0f, 880000.0f},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    State a = law_b_end(0.0f, 1.0e6f, -1.0e6f, 0.0f);
    a[ia::kElas] = 0.0f;
    const State b = law_b_end(r.yb, 1.0e6f, -1.0e6f, 0.05f);
    const PlaneStep step{.a = a.data(), .b = b.data(), .length = 100.0f, .ma = 0.0f, .mb = r.mb,
                         .dla = 0.0f, .dlb = 0.02f, .da = 0.0f, .db = r.db};
    PlaneForces f;
    ASSERT_TRUE(kIaBilnHinge.plane_forces(step, f));
    EXPECT_NEAR(f.qa, r.qa, 1e-6 * std::fabs(r.qa) + 1.0);
    EXPECT_NEAR(f.qb, r.qb, 1e-6 * std::fabs(r.qb) + 1.0);
  }
}

// The stiffness of the plane follows each end's own set: an elastic end A
// (with no ratio of its own) beside a yielded end B gives the pair of a
// yielded B by B's ratio, as the twin written from B gives it mirrored; two
// elastic ends stay elastic whatever their flags. EI/L = 3.0E7, SP 0.05:
// yielded end 4p = 0.2 -> 6.0E6, 2p = 0.1 -> 3.0E6, far end 3(1 - p) + 4p =
// 3.05 -> 9.15E7; elastic 1.2E8, 6.0E7.
TEST(IaBilnHinge, ThePairFollowsEachEndsOwnSet) {
  struct Row {
    const char* what;
    float code_a, code_b, ya, yb;
    PairTerms t;
    bool report_b;
  };
  const std::array<Row, 4> rows{{
      {"elastic A, yielded B", 0.0f, 1.0f, 0.0f, 1.0f, {9.15e7f, 3.0e6f, 6.0e6f}, true},
      {"yielded A, elastic B", 1.0f, 0.0f, 1.0f, 0.0f, {6.0e6f, 3.0e6f, 9.15e7f}, false},
      {"elastic A, B not yielded", 0.0f, 1.0f, 0.0f, 0.0f, {1.2e8f, 6.0e7f, 1.2e8f}, false},
      {"both elastic", 0.0f, 0.0f, 0.0f, 0.0f, {1.2e8f, 6.0e7f, 1.2e8f}, false},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    State a = law_b_end(r.ya, 1.0e6f, -1.0e6f, r.code_a == 0.0f ? 0.0f : 0.05f);
    State b = law_b_end(r.yb, 1.0e6f, -1.0e6f, r.code_b == 0.0f ? 0.0f : 0.05f);
    a[ia::kElas] = r.code_a;
    b[ia::kElas] = r.code_b;
    float ta = 0.0f, tb = 0.0f, fa = 0.0f, fb = 0.0f;
    const PairEnds ends{.a = a.data(), .b = b.data(), .length = 100.0f, .tangent_a = &ta, .tangent_b = &tb,
                        .flag_a = &fa, .flag_b = &fb};
    const PairForm form = kIaBilnHinge.pair(ends);
    ASSERT_TRUE(form.formed);
    EXPECT_NEAR(form.terms.aa, r.t.aa, 1e-5 * r.t.aa);
    EXPECT_NEAR(form.terms.ab, r.t.ab, 1e-5 * r.t.ab);
    EXPECT_NEAR(form.terms.bb, r.t.bb, 1e-5 * r.t.bb);
    EXPECT_EQ(form.yield_b, r.report_b);
    EXPECT_EQ(form.inelastic_b, r.report_b);
  }
}

}  // namespace
