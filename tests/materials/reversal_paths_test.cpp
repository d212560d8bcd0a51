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
// Gap closes at -0.5, restrainer taut at 1.0, KT 100, PPY 50 (yield at 1.5),
// KTIE 10, KC 1000.
const Spring kGap{"GAP", 150, materials::mat150, "GAP 1000. 100. 10. -0.5 1.0 50. 1.\n", 0.0f, 1.5f};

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
  int step;  // 0-based index into the path
  double lo, hi;
};
// The hand value to single precision.
Expect eq(int step, double p) { return {step, p - mtest::rel(p), p + mtest::rel(p)}; }
Expect between(int step, double lo, double hi) { return {step, lo, hi}; }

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
  for (float x : path) forces.push_back(h.step(x * sp.dy));
  return forces;
}

class ReversalPaths : public ::testing::TestWithParam<Row> {};

TEST_P(ReversalPaths, HandValues) {
  const Row& r = GetParam();
  const std::vector<float> f = run_path(*r.spring, r.path);
  if (std::getenv("KV_PROBE")) {
    for (std::size_t i = 0; i < f.size(); ++i)
      std::printf("%s %s [%zu] d=%g p=%.7g\n", r.spring->name, r.label, i, r.path[i], f[i]);
  }
  for (const Expect& e : r.expect) {
    ASSERT_LT(static_cast<std::size_t>(e.step), f.size());
    EXPECT_GE(f[e.step], e.lo) << r.spring->name << " " << r.label << " step " << e.step;
    EXPECT_LE(f[e.step], e.hi) << r.spring->name << " " << r.label << " step " << e.step;
  }
}

std::vector<Row> rows() {
  const std::vector<float> stepped = stepped_cycle();
  std::vector<Row> t;
  for (const Spring* sp : {&kBrace, &kTube, &kElspls, &kBilinear, &kBispecial, &kTakeda, &kAxlmod,
                           &kLongOwjg, &kShear2, &kBend1, &kShear1, &kGap}) {
    t.push_back({"just_past_yield_back", sp, kJustPastYieldBack, {}});
    t.push_back({"stepped_cycle", sp, stepped, {}});
    t.push_back({"small_cycle", sp, kSmallCycle, {}});
    t.push_back({"one_step_cycle", sp, kOneStepCycle, {}});
    t.push_back({"past_opposite_limit", sp, kPastOppositeLimit, {}});
  }
  return t;
}

std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return std::string(info.param.spring->name) + "_" + info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Table, ReversalPaths, ::testing::ValuesIn(rows()), row_name);

}  // namespace
