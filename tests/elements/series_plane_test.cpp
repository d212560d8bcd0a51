// A bending plane whose ends are hinges in series with the member (HINGE,
// MR2), taken over a whole step by hand: the end A turns by RY with end B
// and the chord held, EI 3.0E9 on L 100 (4EI/L = 1.2E8, 2EI/L = 6.0E7), the
// hinges of HA 0.001 and VA 1.0E6 (an elastic hinge stiffness of 1.0E9).
// Past yield, end A's hinge adds 1/(RATIO 1.0E9) - 1/1.0E9 to the member's
// L/4EI: with RATIO 0.05 the end's stiffness is 1/(8.3333E-9 + 1.9E-8) =
// 3.6585E7, so a turn of 0.02 in one step carries 1.0E6 + 3.6585E7 x
// (0.02 - 1/120) = 1.426829E6 at A and, through the member, 6.0E7 x (0.02 -
// 1.9E-8 x 426,829) = 713,415 at B. Turned back by 0.04 in one step, the hinge
// is elastic again from 1.426829E6 down to the far end of its 2 VA range,
// -573,171, and yields there: it ends at -1.426829E6 (and B at -713,415), as
// the same path in small steps would. Without a post-yield ratio (MR2, RATIO
// 0) the end holds 1.0E6 (B 5.0E5) and, turned back, -1.0E6 (B -5.0E5).
//
// TAKEDA ends (EI 3.0E9; cracking 3.0E5 at 1.0E-4, yield 1.0E6 at 6.0E-4 per
// unit length) turned by 0.01: cracked at 0.0025, the end then adds L (1/1.4E9
// - 1/3.0E9) = 3.8095E-8: 3.0E5 + 0.0075 / (8.3333E-9 + 3.8095E-8) =
// 461,538 at A, 6.0E7 x (0.01 - 3.8095E-8 x 161,538) = 230,769 at B (below
// cracking). LONG_OWJG ends (HA 0.0055556, VA 1.0E6: 1.8E8 elastic, the member
// 1.2E8 and 6.0E7) turned by 0.01: yielded at 1/120, the end softens on the
// loop's first slope, -202,324 x (VA/2700)/(HA/0.0042) = -5.66507E7, adding
// 1/-5.66507E7 - 1/1.8E8 = -2.32076E-8: 1.0E6 + (0.01 - 1/120) / (8.3333E-9 -
// 2.32076E-8) = 887,950 at A and 6.0E7 x (0.01 - 2.32076E-8 x -112,050) =
// 443,976 at B. Turned by 0.1 the LONG_OWJG end has softened to its floor,
// 0.1 VA, which it holds: 1.0E5 at A and, through the member, 5.0E4 at B.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "base/globals.h"
#include "elements/beam_column_model.h"
#include "elements/eledsp.h"
#include "elements/inelastic/beam_column.h"
#include "elements/inelastic/ie3dbeam.h"
#include "materials/hinge.h"
#include "materials/long_owjg.h"
#include "materials/short_owjg_mr2.h"
#include "materials/takeda.h"

namespace {

using namespace elements::beam_column;

struct SeriesCase {
  const char* name;
  int type;      // material type of the MY ends
  float ratio;   // post-yield ratio
  float out_a;   // end moments after the turn out ...
  float out_b;
  float back_a;  // ... and after the turn back (NaN: not taken)
  float back_b;
  float turn = 0.02f;  // the turn out
};

class SeriesPlane : public bctest::ColumnModel, public ::testing::WithParamInterface<SeriesCase> {
 protected:
  SeriesPlane() : ColumnModel("series_plane") {}

  void build(const SeriesCase& c) {
    material_table(5);
    std::array<float, 58> p{};
    std::size_t n = 7;
    if (c.type == materials::kTakedaType.code) {
      // The set's slopes as its reader derives them.
      p = {3.0e9f, 3.0e5f, 1.0e-4f, 1.0e6f, 6.0e-4f, 1.2e6f, 1.0e-2f};
      p[7] = p[1] / p[2];
      p[8] = (p[3] - p[1]) / (p[4] - p[2]);
      p[9] = (p[5] - p[3]) / (p[6] - p[4]);
      p[10] = (p[1] + p[3]) / (p[2] + p[4]);
      p[11] = p[1] * p[2] / 2.0f + (p[1] + p[3]) * 0.5f * (p[4] - p[2]);
      n = 13;
    } else if (c.type == materials::kLongOwjgType.code) {
      p[0] = 0.0055555556f;
      p[1] = 1.0e6f;
      n = 4;
    } else {
      p[0] = 0.001f;
      p[1] = 1.0e6f;
      p[2] = c.ratio;
      p[5] = 3.0e9f;
      if (c.type == materials::kHingeType.code) n = 58;
    }
    for (int set = 1; set <= 2; ++set) material_record(set, c.type, p.data(), n, 60);
    ia_biln_set(3, 0.0f, 3.0e7f, 100.0f, 1.0e6f);
    ia_biln_set(4, 0.0f, 3.0e7f, 100.0f, 1.0e6f);
    axial_set();
    column(9, elements::ie3dbeam::kRecordWords);
    ASSERT_GT(iword(1, kPosA), 0) << unit6();
    solution_tables(1);
    const int neq = kv::ctl(kv::kNEQ);
    kv::ctl(kv::kSolVector65) = static_cast<std::int32_t>(take(neq));
  }
  // A step in which end A turns by r, and its commit; the end moments MY.
  std::array<float, 2> step(float r) {
    for (int eq = 1; eq <= 12; ++eq) disp(eq) = 0.0f;
    disp(5) = r;
    option(elements::kEleState, 1);
    option(elements::kEleCommit, 1);
    return {rword(1, kFl + 4), rword(1, kFl + 10)};
  }
};

TEST_P(SeriesPlane, TurnsOutPastYieldAndBackAcrossTheFarLimitInOneStepEach) {
  const SeriesCase& c = GetParam();
  build(c);
  if (HasFatalFailure()) return;
  kv::solsta().istep = 1;
  const auto out = step(c.turn);
  EXPECT_NEAR(out[0], c.out_a, 2.0) << unit6();
  EXPECT_NEAR(out[1], c.out_b, 2.0);
  if (std::isnan(c.back_a)) return;
  kv::solsta().istep = 2;
  const auto back = step(-0.04f);
  EXPECT_NEAR(back[0], c.back_a, 2.0);
  EXPECT_NEAR(back[1], c.back_b, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Models, SeriesPlane,
    ::testing::Values(
        SeriesCase{"Hinge", materials::kHingeType.code, 0.05f, 1.426829e6f, 713415.0f, -1.426829e6f, -713415.0f},
        SeriesCase{"Mr2", materials::kShortOwjgMr2Type.code, 0.05f, 1.426829e6f, 713415.0f, -1.426829e6f, -713415.0f},
        SeriesCase{"Mr2WithoutPostYieldRatio", materials::kShortOwjgMr2Type.code, 0.0f, 1.0e6f, 5.0e5f, -1.0e6f,
                   -5.0e5f},
        SeriesCase{"TakedaPastCracking", materials::kTakedaType.code, 0.0f, 461538.0f, 230769.0f, NAN, NAN, 0.01f},
        SeriesCase{"LongOwjgPastYield", materials::kLongOwjgType.code, 0.0f, 887950.0f, 443976.0f, NAN, NAN, 0.01f},
        SeriesCase{"LongOwjgOnItsFloor", materials::kLongOwjgType.code, 0.0f, 1.0e5f, 5.0e4f, NAN, NAN, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
