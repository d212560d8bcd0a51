// BEND1, SHEAR1 and BISPECIAL rate their ductility as they load past yield,
// as the bilinear spring and TAKEDA do: a one-way push to 3 x the yield
// deformation reports 3.0, in one step as in many, with no unloading.
#include <gtest/gtest.h>

#include <string>

#include "materials/bend1.h"
#include "materials/bilinear.h"
#include "materials/fixtures.h"
#include "materials/harness.h"
#include "materials/shear1.h"

namespace {

struct Push {
  const char* name;
  int type;
  materials::MatDriver driver;
  const char* set;
  float dy;  // the set's yield deformation, signed as the push goes
};

// BEND1 and SHEAR1: DY 0.005 on the backbone (0.001, 100), (0.005, 150),
// (0.02, 160), 3 DY short of its last point. BISPECIAL: KE 1000, PY 10, so DY
// 0.01, pushed in compression onto its yield line.
const Push kPushes[] = {
    {"BEND1", 3, materials::mat03, "BEND1 3 2 0.005 0.05\n100 150 160\n0.001 0.005 0.02\n",
     0.005f},
    {"SHEAR1", 4, materials::mat04, "SHEAR1 3 2 0.005 0.1\n100 150 160\n0.001 0.005 0.02\n",
     0.005f},
    {"BISPECIAL", 15, materials::mat15, "BISPECIAL 1000. 10. 50. 10. 0.1\n", -0.01f},
};

void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }

class LoadingDuctility : public ::testing::TestWithParam<Push> {};

TEST_P(LoadingDuctility, RatedAsItLoads) {
  const Push& p = GetParam();
  for (const int n : {1, 4, 8}) {  // no step ends at DY itself
    auto h = mtest::make_spring(p.type, p.driver, p.set);
    for (int i = 1; i <= n; ++i) {
      h->step(3.0f * p.dy * static_cast<float>(i) / static_cast<float>(n));
      // Within the elastic range nothing is rated yet; past it, the step's own
      // deformation over DY.
      const float x = 3.0f * static_cast<float>(i) / static_cast<float>(n);
      const float expected = x > 1.0f ? x : 0.0f;
      EXPECT_NEAR(h->results().duct[0], expected, mtest::rel(expected))
          << p.name << " in " << n << " steps, step " << i;
    }
  }
}

std::string push_name(const ::testing::TestParamInfo<Push>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, LoadingDuctility, ::testing::ValuesIn(kPushes), push_name);

}  // namespace
