// The bilinear hinges on paths that reverse: just past yield and back, a
// stepped cycle to +-3 times yield, a small cycle after yielding, +3 to -3
// times yield and back in one step each (across the far limit within the
// step), and a ratio high enough that hardening carries the far limit past
// zero. Every value by hand from the model's rules.
//
// HINGE and MR2 (HA 0.01, VA 10): SLOP1 = 1000; yielding along RATIO x 1000;
// a reversal starts a range 20 wide at the reversal point, and a step that
// crosses its far limit yields on from there within the step.
//
// IA_BILN (E TI = 1000, MP 100, yield at 0.1): the element hands the spring a
// trial formed with the tangent it committed (E TI elastic, SP E TI yielded,
// 0.0 yielded without a post-yield ratio); the tests do the same by writing
// that tangent into word 1, which the harness forms its trial with.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "materials/fixtures.h"
#include "materials/harness.h"
#include "materials/hinge.h"
#include "materials/ia_biln.h"
#include "materials/short_owjg_mr2.h"

namespace {

struct Row {
  float d;
  float p;  // moment after the step
};

struct Path {
  const char* name;
  float ratio;
  std::vector<Row> rows;
};

// ---------------------------------------------------------------- HINGE, MR2

const std::vector<Path> kLoopPaths{
    // 10 + 50 x 0.00001 at the peak; back to -0.02 in one step: the range
    // 10.0005 .. -9.9995 reaches its far limit at 0.01001 - 0.02 = -0.00999,
    // then -9.9995 + 50 (-0.02 + 0.00999) = -10.5.
    {"JustPastYieldThenToMinusTwice", 0.05f, {{0.01001f, 10.0005f}, {-0.02f, -10.5f}}},
    // Stepped cycle: 10, 10.5, 11; back: 1, then the far limit -9 reached
    // exactly, yielding to -11; back: -1, 9, and yielding to 11 again.
    {"SteppedCycle",
     0.05f,
     {{0.01f, 10.0f},  {0.02f, 10.5f},  {0.03f, 11.0f},   {0.02f, 1.0f},    {0.01f, -9.0f},
      {0.0f, -9.5f},   {-0.01f, -10.0f}, {-0.02f, -10.5f}, {-0.03f, -11.0f}, {-0.02f, -1.0f},
      {-0.01f, 9.0f},  {0.0f, 9.5f},    {0.01f, 10.0f},   {0.02f, 10.5f},   {0.03f, 11.0f}}},
    // A small cycle after yielding: back to 5.5, up to the limit 10.5 again
    // and on along the post-yield slope.
    {"SmallCycleAfterYielding", 0.05f, {{0.01f, 10.0f}, {0.02f, 10.5f}, {0.015f, 5.5f}, {0.02f, 10.5f}, {0.025f, 10.75f}}},
    // 11 at 3 HA; to -3 HA in one step: the range 11 .. -9 ends at 0.01, then
    // -9 + 50 (-0.04) = -11 (elastic alone would give -49); and back: 9 at
    // -0.01, 9 + 50 x 0.04 = 11.
    {"ThreeToMinusThreeAndBackInOneStep", 0.05f, {{0.03f, 11.0f}, {-0.03f, -11.0f}, {0.03f, 11.0f}}},
    // RATIO 0.5: 10 + 500 x 0.03 = 25; back to 0 in one step: the far limit
    // 5 at 0.02, then 5 + 500 (-0.02) = -5 (elastic alone: -15).
    {"PastTheFarLimitInOneStep", 0.5f, {{0.04f, 25.0f}, {0.0f, -5.0f}}},
    // RATIO 0.5 in steps: back to the far limit 5 exactly, then yielding down
    // while the moment is still positive: 2.5, 0, -2.5 along 500 (a side read
    // from the force's sign would unload elastically at 0.01 to -2.5).
    {"YieldingDownWithAPositiveMoment",
     0.5f,
     {{0.04f, 25.0f}, {0.02f, 5.0f}, {0.015f, 2.5f}, {0.01f, 0.0f}, {0.005f, -2.5f}}},
};

struct LoopModel {
  const char* name;
  int type;
  materials::MatDriver driver;
  const char* keyword;
  const char* tail;  // records after the first
};

const LoopModel kLoopModels[]{
    {"Hinge", 19, materials::mat19, "HINGE", " 0.\n0\n"},
    {"Mr2", 11, materials::mat11, "MR2", "\n"},
};

class LoopReversal : public ::testing::TestWithParam<std::tuple<LoopModel, Path>> {};

TEST_P(LoopReversal, FollowsItsRulesThroughTheReversals) {
  const auto& [model, path] = GetParam();
  char rec[160];
  std::snprintf(rec, sizeof rec, "%s 0.01 10. %g 0. 0. 3.0E9 0.", model.keyword, path.ratio);
  auto h = mtest::make_spring(model.type, model.driver, std::string(rec) + model.tail);
  for (const Row& r : path.rows) {
    h->step(r.d);
    EXPECT_NEAR(h->material_force(), r.p, 2.0e-4f) << "at " << r.d;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LoopReversal, ::testing::Combine(::testing::ValuesIn(kLoopModels), ::testing::ValuesIn(kLoopPaths)),
                         [](const auto& i) {
                           return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// ---------------------------------------------------------------- IA_BILN

struct BilnPath {
  const char* name;
  float elas;
  float sp;
  const char* rest;  // records after the first
  std::vector<Row> rows;
};

const std::vector<BilnPath> kBilnPaths{
    // Law B, SP 0.05. Just past yield: 100 + 0.05 x 0.1. Back to 0.05 (trial
    // with the yielded tangent 50): the spring has left its limit and unloads
    // elastically, 100.005 - 1000 x 0.0501 = 49.905, in the range 100.005 ..
    // -99.995; then to -0.2: the elastic trial -200.095 yields,
    // -99.995 + 0.05 (-100.1) = -105.0.
    {"LawBJustPastYieldThenToMinusTwice", 1.0f, 0.05f, "0\n", {{0.1001f, 100.005f}, {0.05f, 49.905f}, {-0.2f, -105.0f}}},
    // Stepped cycle: 100, 105, 110; back: 10 in 110 .. -90, then yielding at
    // -90 and down to -110; back: -10, then 90 and up to 110.
    {"LawBSteppedCycle",
     1.0f,
     0.05f,
     "0\n",
     {{0.1f, 100.0f},   {0.2f, 105.0f},   {0.3f, 110.0f},   {0.2f, 10.0f},   {0.1f, -90.0f},
      {0.0f, -95.0f},   {-0.1f, -100.0f}, {-0.2f, -105.0f}, {-0.3f, -110.0f}, {-0.2f, -10.0f},
      {-0.1f, 90.0f},   {0.0f, 95.0f},    {0.1f, 100.0f},   {0.2f, 105.0f},   {0.3f, 110.0f}}},
    {"LawBSmallCycleAfterYielding",
     1.0f,
     0.05f,
     "0\n",
     {{0.1f, 100.0f}, {0.2f, 105.0f}, {0.15f, 55.0f}, {0.2f, 105.0f}, {0.25f, 107.5f}}},
    // 110 at 0.3; to -0.3 in one step: elastic -490 in 110 .. -90, so
    // -90 + 0.05 (-400) = -110; and back the same way to 110.
    {"LawBThreeToMinusThreeAndBackInOneStep", 3.0f, 0.05f, "0\n", {{0.3f, 110.0f}, {-0.3f, -110.0f}, {0.3f, 110.0f}}},
    // Law A (fixed limits): clipped at 100; back to 0.05 unloads through SP,
    // 100 + (97.495 - 100)/0.05 = 49.9; clipped at -100; back to 0 in one step:
    // -100 + 200 passes the upper limit and holds there.
    {"LawAReversals", 2.0f, 0.05f, "1.0\n0\n", {{0.1001f, 100.0f}, {0.05f, 49.9f}, {-0.2f, -100.0f}, {0.0f, 100.0f}}},
    // Law B with SP 0.0 on a member of 4 E TI / L = 1000 (L = 4): held at
    // 100; back to 0.05: 100 - 1000 x 0.0501; to -0.2: held at -100; back to
    // 0.1 in one step: -100 + 300 passes the new upper limit 100 and holds.
    {"LawBFlatReversals", 1.0f, 0.0f, "0\n", {{0.1001f, 100.0f}, {0.05f, 49.9f}, {-0.2f, -100.0f}, {0.1f, 100.0f}}},
};

class BilnReversal : public ::testing::TestWithParam<BilnPath> {};

TEST_P(BilnReversal, FollowsItsRulesThroughTheReversals) {
  const BilnPath& path = GetParam();
  char rec[160];
  std::snprintf(rec, sizeof rec, "IA_BILN %.1f %g 1000.0 1.0 100.0 0.0 0.0 0.0\n", path.elas, path.sp);
  auto h = mtest::make_spring(10, materials::mat10, std::string(rec) + path.rest);
  h->set_state_word(21, 4.0f);  // the member length the element writes
  for (const Row& r : path.rows) {
    // The tangent the element forms its trial with.
    h->set_state_word(1, h->committed()[materials::ia_biln::kYield] == 1.0f ? path.sp * 1000.0f : 1000.0f);
    h->step(r.d);
    EXPECT_NEAR(h->material_force(), r.p, 2.0e-3f) << "at " << r.d;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, BilnReversal, ::testing::ValuesIn(kBilnPaths),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
