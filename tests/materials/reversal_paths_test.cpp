// Every spring model driven through MATDSP on the paths that reverse: just past
// yield and back to -2 x yield; to 3 x, -3 x and back in steps; a small cycle
// after yielding; 3 x to -3 x and back in one step each; a one-step reversal
// past the opposite limit. Each row holds the values the model's own rules give
// by hand (worked in the comments). The sound models stay in the table as
// controls. A new model is a Spring entry and its rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "materials/axlmod.h"
#include "materials/bend1.h"
#include "materials/bilinear.h"
#include "materials/brace.h"
#include "materials/fixtures.h"
#include "materials/gap.h"
#include "materials/harness.h"
#include "materials/local_buckling.h"
#include "materials/long_owjg.h"
#include "materials/shear1.h"
#include "materials/shear2.h"
#include "materials/takeda.h"

namespace {

// One model and one property set. A member spring (brace, tube) gets its
// length and KEFF 1 written before the set-up, as the strut element does.
struct Spring {
  const char* name;
  int type;
  materials::MatDriver driver;
  const char* set;
  float length;  // 0: a plain spring
  float dy;      // the yield deformation the paths are written in
};

// E 32000, A 10, R 2, YS 40, MAX DUC 10, BETA 0.1, length 200: PY 400,
// KE 1600, DY 0.25, SLR 100 (above 40), CC = 40 pi.
const Spring kBrace{"BRACE", 8, materials::mat08, "BRACE 32000. 10. 2. 40. 1. 10. 0.1\n", 200.0f,
                    0.25f};
const Spring kTube{"LOCBKL", 13, materials::mat13, "LOCBKL 32000. 10. 2. 40. 10. 0.1\n", 200.0f,
                   0.25f};
// KE 1000, PY 10, KIE 50: DY 0.01, PYEQ = (1 - 0.05) 10 = 9.5.
const Spring kElspls{"ELSPLS", 7, materials::mat07, "ELSPLS 1000. 10. 50. 10. 0.1\n", 0.0f, 0.01f};
const Spring kBilinear{"BILINEAR", 7, materials::mat07, "BILINEAR 1000. 10. 50. 10. 0.1\n", 0.0f,
                       0.01f};
const Spring kBispecial{"BISPECIAL", 15, materials::mat15, "BISPECIAL 1000. 10. 50. 10. 0.1\n",
                        0.0f, 0.01f};
// PC 3 at DC 0.001, PY 10 at DY 0.01, PU 12 at DU 0.05.
const Spring kTakeda{"TAKEDA", 6, materials::mat06, "TAKEDA 1.0 3 0.001 10 0.01 12 0.05 0.1\n",
                     0.0f, 0.01f};
// KC 1000, KT1 1000, KT2 0, PY 10, ALPHA 0.5, BETA 0.3: DYT 0.01, DYC -0.01.
const Spring kAxlmod{"AXLMOD", 2, materials::mat02, "AXLMOD 1000 1000 0 10 0.5 0.3 10 0.1\n", 0.0f,
                     0.01f};
// HA 0.0042, VA 2700: the reference loop itself (SR = SM = 1).
const Spring kLongOwjg{"LONG_OWJG", 9, materials::mat09, "LONG_OWJG 0.0042 2700. 0. 0.\n", 0.0f,
                       0.0042f};
// Backbone (0.001, 100), (0.004, 250), (0.01, 300), (0.02, 200): E2 is taken
// as the yield deformation.
const Spring kShear2{"SHEAR2", 14, materials::mat14,
                     "SHEAR2 4 0.1\n100. 250. 300. 200.\n0.001 0.004 0.01 0.02\n1. 2. 3. 4. 5.\n",
                     0.0f, 0.004f};
const Spring kBend1{"BEND1", 3, materials::mat03,
                    "BEND1 3 2 0.001 0.05\n100 150 160\n0.001 0.005 0.02\n", 0.0f, 0.005f};
const Spring kShear1{"SHEAR1", 4, materials::mat04,
                     "SHEAR1 3 2 0.002 0.1\n100 150 160\n0.001 0.005 0.02\n", 0.0f, 0.005f};
// Backbone 10 / 12 / 13 at 0.01 / 0.3 / 0.6, the paths written in inches.
const Spring kBend1Long{"BEND1", 3, materials::mat03, "BEND1 3 0 0.01 0.0\n10 12 13\n0.01 0.3 0.6\n",
                        0.0f, 1.0f};
const Spring kShear1Long{"SHEAR1", 4, materials::mat04,
                         "SHEAR1 3 0 0.01 0.0\n10 12 13\n0.01 0.3 0.6\n", 0.0f, 1.0f};
// Gap closes at -0.5, restrainer taut at 1.0, KT 100, PPY 50 (yield at 1.5),
// KTIE 10, KC 1000.
const Spring kGap{"GAP", 150, materials::mat150, "GAP 1000. 100. 10. -0.5 1.0 50. 1.\n", 0.0f,
                  1.5f};

// The paths, in multiples of the row's yield deformation.
const std::vector<float> kJustPastYieldBack{1.001f, -2.0f};
const std::vector<float> kOneStepCycle{3.0f, -3.0f, 3.0f};
const std::vector<float> kPastOppositeLimit{1.5f, -1.5f};
const std::vector<float> kSmallCycle{2.0f, 1.8f, 2.0f};

// To 3 x, -3 x and back to 3 x in steps of 0.25 x yield.
std::vector<float> stepped_cycle() {
  std::vector<float> path;
  for (int i = 1; i <= 12; ++i) path.push_back(0.25f * i);
  for (int i = 11; i >= -12; --i) path.push_back(0.25f * i);
  for (int i = -11; i <= 12; ++i) path.push_back(0.25f * i);
  return path;
}

// What a step of a path must give: the force within [lo, hi].
struct Expect {
  int step;  // 0-based index into the path; -1 the last step
  double lo, hi;
};
// The hand value to single precision.
Expect eq(int step, double p) { return {step, p - mtest::rel(p), p + mtest::rel(p)}; }
Expect between(int step, double lo, double hi) { return {step, lo, hi}; }
// Every step of the path within [lo, hi].
constexpr int kEveryStep = -2;
Expect always(double lo, double hi) { return {kEveryStep, lo, hi}; }

struct Row {
  const char* label;
  const Spring* spring;
  std::vector<float> path;
  std::vector<Expect> expect;
};

std::vector<float> run_path(const Spring& sp, const std::vector<float>& path) {
  materials::register_material(sp.type, sp.driver);
  mtest::MaterialHarness h(sp.type, sp.set);
  if (sp.length > 0.0f) {
    mtest::set_up_member(h, sp.length, 1.0f);
  } else {
    h.init();
  }
  std::vector<float> forces;
  for (float x : path) {
    forces.push_back(h.step(x * sp.dy));
  }
  return forces;
}

class ReversalPaths : public ::testing::TestWithParam<Row> {};

TEST_P(ReversalPaths, HandValues) {
  const Row& r = GetParam();
  const std::vector<float> f = run_path(*r.spring, r.path);
  const auto check = [&](int i, const Expect& e) {
    ASSERT_LT(static_cast<std::size_t>(i), f.size());
    const std::string where = std::string(r.spring->name) + " " + r.label + " step " +
                              std::to_string(i);
    EXPECT_GE(f[i], e.lo) << where;
    EXPECT_LE(f[i], e.hi) << where;
  };
  for (const Expect& e : r.expect) {
    if (e.step == kEveryStep) {
      for (std::size_t i = 0; i < f.size(); ++i) check(static_cast<int>(i), e);
    } else {
      check(e.step >= 0 ? e.step : static_cast<int>(f.size()) - 1, e);
    }
  }
}

// Hand values. Brace and tube: PY 400, KE 1600, DY 0.25; leaving the plateau
// unloads on KE from the step's start and counts a cycle; the brace's cycle-2
// load is -(30/100) PY = -120, the tube's -0.2 PY = -80; A lies where that
// unloading line reaches the load, VA = PCR/PY, HA = VA - PL/PY + DL/DY, and
// the force goes onto A-B (B = (-5, -0.18) brace, (-5, -0.15) tube) within the
// step: P = PCR + KE sAB (D - HA DY).
std::vector<Row> rows() {
  const std::vector<float> stepped = stepped_cycle();
  const int last = -1;
  return {
      // Just past yield (400.4 on the plateau: PY), then -2 DY: HA = -0.3 -
      // 1 + 1.001 = -0.299, sAB = 0.12/-4.701.
      {"just_past_yield_back", &kBrace, kJustPastYieldBack, {eq(0, 400.0), eq(1, -102.631780)}},
      // 400 + 1600 (0.2375 - 0.25025), then 1600 x 0.0125 less.
      {"shorten_from_plateau", &kBrace, {1.001f, 0.95f, 0.9f},
       {eq(0, 400.0), eq(1, 379.6), eq(2, 359.6)}},
      // 3 DY to -3 DY: HA = -0.3 - 1 + 3 = 1.7, sAB = 0.12/-6.7. Along A-B,
      // with its tensile extreme on record, the brace grows: G = (0.55 x
      // 0.75/100 + 0.0002 x 0.75^2) 1.75 moves E out to HE = G L/DY + 1 =
      // 6.9325, D to (-1.082015, 0.289925) (C at (-12, -0.12)), sDE =
      // 0.0885986. Back to 3 DY it goes up the elastic line, C-D and D-E and
      // ends on D-E short of E: 400 (1 + sDE (3 - HE)).
      {"one_step_cycle", &kBrace, kOneStepCycle, {eq(0, 400.0), eq(1, -86.328358), eq(2, 260.634346)}},
      // 1.5 DY to -1.5 DY: HA = -0.3 - 1 + 1.5 = 0.2, sAB = 0.12/-5.2.
      {"past_opposite_limit", &kBrace, kPastOppositeLimit, {eq(0, 400.0), eq(1, -104.307692)}},
      // 400 - 1600 x 0.05 = 320, and back onto the plateau.
      {"small_cycle", &kBrace, kSmallCycle, {eq(0, 400.0), eq(1, 320.0), eq(2, 400.0)}},
      // Reloading from -3 DY runs up C-D and D-E, never above the plateau.
      {"stepped_cycle", &kBrace, stepped, {eq(11, 400.0), between(last, 0.0, 400.0)}},

      // Tube: HA = -0.2 - 1 + 1.001 = -0.199, sAB = 0.05/-4.801.
      {"just_past_yield_back", &kTube, kJustPastYieldBack, {eq(0, 400.0), eq(1, -72.497396)}},
      {"shorten_from_plateau", &kTube, {1.001f, 0.95f, 0.9f},
       {eq(0, 400.0), eq(1, 379.6), eq(2, 359.6)}},
      // HA = -0.2 - 1 + 3 = 1.8, sAB = 0.05/-6.8. Along A-B the tube grows:
      // G = (0.55 x 0.75/40 + 0.0002 x 0.75^2) 1.4 moves E out to HE =
      // 12.676 and D to (-0.695833, 0.186448) (C at (-12, -0.1)), sDE =
      // 0.0608407. Back to 3 DY, below HH = -1.061: up the elastic line, C-D
      // and D-E short of E: 400 (1 + sDE (3 - HE)).
      {"one_step_cycle", &kTube, kOneStepCycle, {eq(0, 400.0), eq(1, -65.882353), eq(2, 164.521978)}},
      {"small_cycle", &kTube, kSmallCycle, {eq(0, 400.0), eq(1, 320.0), eq(2, 400.0)}},
      {"stepped_cycle", &kTube, stepped, {eq(11, 400.0), between(last, 0.0, 400.0)}},

      // Takeda: 7 DY is past DU (zero tangent, PU held); 0.5 DY back unloads
      // on S1 = CPY (DY/Dmax)^0.5 = (13/0.011) (1/7)^0.5.
      {"past_last_point_back", &kTakeda, {7.0f, 6.5f}, {eq(0, 12.0), eq(1, 9.766574)}},
      // The backbone: 10 + 50 (D - DY) on either side.
      {"just_past_yield_back", &kTakeda, kJustPastYieldBack, {eq(0, 10.0005), eq(1, -10.5)}},
      {"one_step_cycle", &kTakeda, kOneStepCycle, {eq(0, 11.0), eq(1, -11.0), eq(2, 11.0)}},
      {"stepped_cycle", &kTakeda, stepped, {eq(11, 11.0), eq(35, -11.0), eq(last, 11.0)}},

      // AXLMOD with KT2 = 0: PY held past yield; back 0.5 DYT on
      // KR = KC (DMAX/DYT)^-0.5 = 1000/sqrt(7) (KS = 10/0.053542 < KR).
      {"past_last_point_back", &kAxlmod, {7.0f, 6.5f}, {eq(0, 10.0), eq(1, 8.110178)}},
      {"stepped_cycle", &kAxlmod, stepped, {eq(11, 10.0), between(last, 0.0, 10.0 + 0.01)}},

      // LONG_OWJG (the reference loop): one step to 3 HA leaves the elastic
      // range at HA and follows the envelope as many steps do: SLOP2 to HB =
      // 0.0065 (2235), then SLOP3, 2235 - 100000 x 0.0061 = 1625; the first
      // unloading on KU(0.0126) x 1 = 200445.4 reaches -2700 at HAP =
      // 0.0126 - 4325/KU and then follows the new envelope: past HBP = HAP -
      // 0.0023 on VBP + SLOP3 (D - HBP), VBP = -2235.
      {"one_step_cycle", &kLongOwjg, kOneStepCycle, {eq(0, 1625.0), eq(1, -2102.695038)}},
      // Past HB in the step: 2235 - 100000 x 0.0019.
      {"small_cycle", &kLongOwjg, kSmallCycle, {eq(0, 2045.0)}},
      // Just past yield, 2700 - 202324 (0.0000042); back to -2 HA on
      // KU(0.0042042) = 637280.6 to -2700 at HAP = 0.0042042 - 5399.15/KU,
      // past HBP = HAP - 0.0023 on -2235 - 100000 (D - HBP).
      {"just_past_yield_back", &kLongOwjg, kJustPastYieldBack,
       {eq(0, 2699.150239), eq(1, -2051.797104)}},
      // 1.5 HA before HB: 2700 - 202324 x 0.0021; back to -1.5 HA on
      // KU(0.0063) = 528235.7 across the opposite limit -2700 (at HAP =
      // 0.0063 - 4975.12/KU) and past HBP.
      {"past_opposite_limit", &kLongOwjg, kPastOppositeLimit,
       {eq(0, 2275.1196), eq(1, -2146.837081)}},
      // 15 HA: the floor 0.1 VA; back to 10 HA the unloading line from
      // (0.063, 270) on KU = 200445.375 meets -2700 at HAP = 0.063 - 2970/KU,
      // beyond HBP on the steep part. Every step stays within the envelope.
      {"long_steps", &kLongOwjg,
       {15.0f, 10.0f, 5.0f, 0.0f, -5.0f, -10.0f, -15.0f, -10.0f, -5.0f, 0.0f, 5.0f},
       {eq(0, 270.0), eq(1, -1846.700438), always(-2700.0, 2700.0)}},

      // SHEAR2: 3 E2 on the falling segment, 300 - 10000 (0.012 - 0.01). Back
      // to -3 E2 in one step the unloading heads for the opposite second
      // backbone point and, past it, goes on along the backbone: negative, and
      // at most the backbone's 280 at that deformation. In steps the degraded
      // backbone never rises above the input one (peak 300).
      {"one_step_cycle", &kShear2, kOneStepCycle, {eq(0, 280.0), between(1, -280.0, 0.0)}},
      {"stepped_cycle", &kShear2, stepped,
       {eq(11, 280.0), between(35, -280.0, 0.0),
        always(-300.0 - mtest::rel(300.0), 300.0 + mtest::rel(300.0))}},

      // Controls. ELSPLS/BILINEAR: the yield lines 50 D +- 9.5, elastic KE
      // between them.
      {"small_cycle", &kElspls, kSmallCycle, {eq(0, 10.5), eq(1, 8.5), eq(2, 10.5)}},
      {"stepped_cycle", &kElspls, stepped, {eq(11, 11.0), eq(35, -11.0), eq(last, 11.0)}},
      {"small_cycle", &kBilinear, kSmallCycle, {eq(0, 10.5), eq(1, 8.5), eq(2, 10.5)}},
      {"stepped_cycle", &kBilinear, stepped, {eq(11, 11.0), eq(35, -11.0), eq(last, 11.0)}},
      // BISPECIAL: tension on 50 D through the origin, compression as ELSPLS.
      {"small_cycle", &kBispecial, kSmallCycle, {eq(0, 1.0)}},
      {"one_step_cycle", &kBispecial, kOneStepCycle, {eq(0, 1.5)}},
      // BEND1 and SHEAR1 past their last point (0.02 = 4 DY) hold its force,
      // 160, and unload from where they turn as from a peak there, (0.025,
      // 160), with the other peak at the first point, (-0.001, -100): r =
      // 0.001/0.025, the line through the peaks meets zero at d0 = 0.009.
      // BEND1: S1 = 1E5 r^0.294 = 38815.54 down to 120 at da = 0.0239695,
      // then max(ka, S2) = S2 = 19897.6: 120 - 19897.6 (da - 0.0225).
      // SHEAR1: KU = 1E5 x 1.4675 r^0.343 down to 60 at 0.0229445, K1 =
      // 27750.8 down to 50 at 0.0225842, then K2 = 12546 (1.369 r + 0.0707):
      // 50 - 12546 (0.0225842 - 0.0225). Back to 2 DY both cross zero.
      {"past_last_point_back", &kBend1, {5.0f, 4.5f, 2.0f},
       {eq(0, 160.0), eq(1, 90.760777), between(2, -160.0, 0.0)}},
      {"past_last_point_back", &kShear1, {5.0f, 4.5f, 2.0f},
       {eq(0, 160.0), eq(1, 48.944121), between(2, -160.0, 0.0)}},
      // Past the last point on both sides in single steps: the plateau of
      // the side the step ends on.
      // (BEND1 back to +6 DY in one step meets more events than its walk
      // takes passes.)
      {"past_last_point_cycle", &kBend1, {6.0f, -6.0f}, {eq(0, 160.0), eq(1, -160.0)}},
      {"past_last_point_cycle", &kShear1, {6.0f, -6.0f, 6.0f}, {eq(0, 160.0), eq(1, -160.0), eq(2, 160.0)}},
      // Pushed to 0.5 in (on the segment to 13 at 0.6), then pulled far past
      // the last point on the other side in one step: a monotone leg, so the
      // plateau of that side, -13, as the same leg taken in many steps gives.
      {"far_past_last_point_in_one_step", &kBend1Long, {0.5f, -100.0f}, {eq(1, -13.0)}},
      {"far_past_last_point_in_one_step", &kShear1Long, {0.5f, -70.0f}, {eq(1, -13.0)}},
      // GAP: restrainer taut at 1.0, yield at 1.5: 50 + 10 (D - 1.5); back to
      // -3 in one step it stays on the restrainer's unloading line for that
      // step, 50.015 + 100 (-3 - 1.5015) (one rule per call).
      {"just_past_yield_back", &kGap, kJustPastYieldBack, {eq(0, 50.015), eq(1, -400.135)}},
      {"small_cycle", &kGap, kSmallCycle, {eq(0, 65.0)}},
  };
}

// Turned back from past the last point in steps of a few float spacings, as
// a short time step takes them near a turn: the spring unloads from where it
// turned as it does in one step. (A probe a thousandth into such a step
// rounded back onto its start: the spring stayed on its plateau and slid
// back at the last force, and unloaded late from wherever the steps grew.)
TEST(ReversalPathsInTinySteps, TurnFromPastTheLastPointUnloadsAsInOneStep) {
  for (const Spring* sp : {&kTakeda, &kBend1, &kShear1}) {
    SCOPED_TRACE(sp->name);
    const float out = (sp == &kTakeda ? 7.0f : 5.0f) * sp->dy;
    const float back = out - 0.01f * sp->dy;
    const float one_step = run_path(*sp, {out / sp->dy, back / sp->dy}).back();
    std::vector<float> tiny{out / sp->dy};
    for (int i = 1; i <= 1000; ++i) tiny.push_back((out + (back - out) * static_cast<float>(i) / 1000.0f) / sp->dy);
    const std::vector<float> f = run_path(*sp, tiny);
    // The one-step value unloads by its first slope from the turning point.
    EXPECT_LT(one_step, f.front() - 1e-3f * std::fabs(f.front()));
    EXPECT_NEAR(f.back(), one_step, 1e-4 * std::fabs(one_step));
  }
}

std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return std::string(info.param.spring->name) + "_" + info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Table, ReversalPaths, ::testing::ValuesIn(rows()), row_name);

}  // namespace
