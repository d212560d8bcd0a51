// State determination that can be repeated, over every hysteresis model: a
// step loop that iterates calls option 3 several times from the same committed
// state before it commits the last pass. Each row drives one model along a
// path that crosses yield and reverses, once with one pass a step (the
// reference) and once with two or three passes a step (an overshoot past the
// target, a pass in the opposite sense past the opposite yield, then the
// target). The trial copy and force of the last pass, the committed copy, the
// results and damage index after the commit, the property words, everything
// printed and every counted fault must be the same bits in both runs: a pass
// that is thrown away leaves no trace.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "materials/axlmod.h"
#include "materials/bend1.h"
#include "materials/bilinear.h"
#include "materials/brace.h"
#include "materials/fixtures.h"
#include "materials/gap.h"
#include "materials/harness.h"
#include "materials/hinge.h"
#include "materials/ia_biln.h"
#include "materials/local_buckling.h"
#include "materials/long_owjg.h"
#include "materials/pass_notes.h"
#include "materials/shear1.h"
#include "materials/shear2.h"
#include "materials/short_owjg_mr2.h"
#include "materials/takeda.h"

namespace {

struct Model {
  const char* name;
  int type;
  materials::MatDriver driver;
  const char* set;
  float length;  // a member spring (brace, tube): its length, KEFF 1; 0: a plain spring
  float dy;      // the yield deformation the path is written in
};

// The sets of the reversal-path table, and the hinge models with and without
// a failure ductility (a failed spring carries no force).
const Model kModels[] = {
    {"AXLMOD", 2, materials::mat02, "AXLMOD 1000 1000 0 10 0.5 0.3 10 0.1\n", 0.0f, 0.01f},
    {"AXLMOD_hardening", 2, materials::mat02, "AXLMOD 1000 1000 100 10 0.5 0.3 3 0.1\n", 0.0f,
     0.01f},
    {"BEND1", 3, materials::mat03, "BEND1 3 2 0.001 0.05\n100 150 160\n0.001 0.005 0.02\n", 0.0f,
     0.005f},
    {"SHEAR1", 4, materials::mat04, "SHEAR1 3 2 0.002 0.1\n100 150 160\n0.001 0.005 0.02\n", 0.0f,
     0.005f},
    // Past the last point (0.02) at 4.5 DY: the plateau, steps along it (5 to
    // 6 DY, 4 to 6) and turns from it (6 to -6, 5 to 3, 8 to -8).
    {"BEND1_past_last_point", 3, materials::mat03,
     "BEND1 3 2 0.001 0.05\n100 150 160\n0.001 0.005 0.02\n", 0.0f, 0.0045f},
    {"SHEAR1_past_last_point", 4, materials::mat04,
     "SHEAR1 3 2 0.002 0.1\n100 150 160\n0.001 0.005 0.02\n", 0.0f, 0.0045f},
    {"TAKEDA", 6, materials::mat06, "TAKEDA 1.0 3 0.001 10 0.01 12 0.05 0.1\n", 0.0f, 0.01f},
    // Steps far past the last backbone point (DU 0.05): 0.5 to 8 x 10.
    {"TAKEDA_far", 6, materials::mat06, "TAKEDA 1.0 3 0.001 10 0.01 12 0.05 0.1\n", 0.0f, 10.0f},
    {"ELSPLS", 7, materials::mat07, "ELSPLS 1000. 10. 50. 10. 0.1\n", 0.0f, 0.01f},
    {"BILINEAR", 7, materials::mat07, "BILINEAR 1000. 10. 50. 3. 0.1\n", 0.0f, 0.01f},
    {"BRACE", 8, materials::mat08, "BRACE 32000. 10. 2. 40. 1. 10. 0.1\n", 200.0f, 0.25f},
    {"LONG_OWJG", 9, materials::mat09, "LONG_OWJG 0.0042 2700. 0. 0.\n", 0.0f, 0.0042f},
    {"IA_BILN", 10, materials::mat10, "IA_BILN 1.0 0.05 1000.0 1.0 100.0 0.0 0.0 0.0\n0\n", 0.0f,
     0.1f},
    {"IA_BILN_failing", 10, materials::mat10, "IA_BILN 1.0 0.05 1000.0 1.0 100.0 4.0 0.3 0.0\n0\n",
     0.0f, 0.1f},
    {"MR2", 11, materials::mat11, "MR2 0.01 100. 0.05 0. 0.3 5.0 0.02\n", 0.0f, 0.01f},
    {"MR2_failing", 11, materials::mat11, "MR2 0.01 100. 0.05 4. 0.3 5.0 0.02\n", 0.0f, 0.01f},
    {"LOCBKL", 13, materials::mat13, "LOCBKL 32000. 10. 2. 40. 10. 0.1\n", 200.0f, 0.25f},
    {"SHEAR2", 14, materials::mat14,
     "SHEAR2 4 0.1\n100. 250. 300. 200.\n0.001 0.004 0.01 0.02\n1. 2. 3. 4. 5.\n", 0.0f, 0.004f},
    {"BISPECIAL", 15, materials::mat15, "BISPECIAL 1000. 10. 50. 10. 0.1\n", 0.0f, 0.01f},
    {"GAP", 150, materials::mat150, "GAP 1000. 100. 10. -0.5 1.0 50. 1.\n", 0.0f, 1.5f},
    {"HINGE", 19, materials::mat19, "HINGE 0.01 100. 0.05 0. 0.3 5. 0.02 0.\n0\n", 0.0f, 0.01f},
    {"HINGE_failing", 19, materials::mat19, "HINGE 0.01 100. 0.05 4. 0.3 5. 0.02 0.\n0\n", 0.0f,
     0.01f},
};

// In multiples of the yield deformation: into yield, on, back across zero
// past the opposite yield, small cycles, and reversals of one step.
const float kPath[] = {0.5f, 1.5f, 3.0f, 2.0f, 0.0f, -1.5f, -3.0f, -2.5f, -1.0f, 1.0f,
                       2.0f, 4.0f, 6.0f, -6.0f, 0.0f, 5.0f, 3.0f, 8.0f, -8.0f, 0.5f};

// What one step leaves: the last pass's call, the copies, the results.
struct Trace {
  std::vector<std::uint32_t> trial;      // trial copy after the last pass
  std::uint32_t p = 0;                   // force of the last pass
  bool failed = false;
  std::vector<std::uint32_t> committed;  // committed copy after the commit
  std::vector<std::uint32_t> results;    // ESE, PSE, DUCT(3), EX(6), DI
  std::vector<std::uint32_t> prop;       // property words
};

struct Drive {
  std::vector<Trace> steps;
  std::string output;
  kv::FaultCount faults;
};

// The model's spring set up as its element does: a member spring gets its
// length and KEFF 1 before the set-up.
std::unique_ptr<mtest::MaterialHarness> set_up(const Model& m) {
  if (m.length <= 0.0f) return mtest::make_spring(m.type, m.driver, m.set);
  materials::register_material(m.type, m.driver);
  auto h = std::make_unique<mtest::MaterialHarness>(m.type, m.set);
  mtest::set_up_member(*h, m.length, 1.0f);
  return h;
}

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

std::vector<std::uint32_t> words(const float* w, int n) {
  std::vector<std::uint32_t> out;
  for (int k = 1; k <= n; ++k) out.push_back(bits(w[k]));
  return out;
}

// extra_passes: each step first passes to an overshoot (three times the
// step's increment) and to the opposite side (back by the increment and two
// yield deformations further), then to its target.
Drive drive(const Model& m, bool extra_passes) {
  // The iterating loop holds the passes' notes and prints them at the commit.
  struct Held {
    explicit Held(bool on) { materials::hold_pass_notes(on); }
    ~Held() {
      materials::drop_pass_notes();
      materials::hold_pass_notes(false);
    }
  } held(extra_passes);
  const auto spring = set_up(m);
  mtest::MaterialHarness& h = *spring;
  Drive run;
  for (float x : kPath) {
    const float d = x * m.dy;
    if (extra_passes) {
      const float dl = h.deformation();
      h.pass(dl + 3.0f * (d - dl));
      h.pass(dl - (d - dl) - std::copysign(2.0f * m.dy, d - dl));
    }
    const materials::MatCall c = h.pass(d);
    Trace t;
    t.trial = words(h.trial(), h.nstate());
    t.p = bits(c.p);
    t.failed = c.failed;
    h.commit();
    materials::print_pass_notes();
    t.committed = words(h.committed(), h.nstate());
    const materials::MatCall r = h.results();
    for (float v : {r.ese, r.pse, r.duct[0], r.duct[1], r.duct[2], r.ex[0], r.ex[1], r.ex[2],
                    r.ex[3], r.ex[4], r.ex[5]})
      t.results.push_back(bits(v));
    t.results.push_back(bits(h.damage().di));
    t.prop = words(h.prop(), h.nprop());
    run.steps.push_back(std::move(t));
  }
  run.output = h.output();
  run.faults = kv::fault_count();
  return run;
}

void PrintTo(const Model& m, std::ostream* os) { *os << m.name; }

class RepeatableState : public ::testing::TestWithParam<Model> {};

TEST_P(RepeatableState, ExtraPassesLeaveNoTrace) {
  const Model& m = GetParam();
  const Drive once = drive(m, false);
  const Drive repeated = drive(m, true);
  ASSERT_EQ(once.steps.size(), repeated.steps.size());
  for (std::size_t i = 0; i < once.steps.size(); ++i) {
    const Trace& a = once.steps[i];
    const Trace& b = repeated.steps[i];
    const std::string where = std::string(m.name) + " step " + std::to_string(i) + " to " +
                              std::to_string(kPath[i]) + " DY";
    EXPECT_EQ(a.trial, b.trial) << where << ": trial copy";
    EXPECT_EQ(a.p, b.p) << where << ": force";
    EXPECT_EQ(a.failed, b.failed) << where << ": failure";
    EXPECT_EQ(a.committed, b.committed) << where << ": committed copy";
    EXPECT_EQ(a.results, b.results) << where << ": results";
    EXPECT_EQ(a.prop, b.prop) << where << ": property words";
  }
  EXPECT_EQ(once.output, repeated.output) << m.name << ": printed";
  EXPECT_EQ(once.faults.errors, repeated.faults.errors) << m.name;
  EXPECT_EQ(once.faults.warnings, repeated.faults.warnings) << m.name;
}

// The path really yields and reverses: the reference run leaves the elastic
// tangent (or, for a hinge whose tangent its element forms, the elastic line)
// and comes back to a force of the opposite sign.
TEST_P(RepeatableState, PathCrossesYieldAndReverses) {
  const Model& m = GetParam();
  const auto spring = set_up(m);
  mtest::MaterialHarness& h = *spring;
  const float k0 = h.tangent();
  bool left_elastic = false, positive = false, negative = false;
  for (float x : kPath) {
    const float p = h.step(x * m.dy);
    left_elastic = left_elastic || h.tangent() != k0 || std::fabs(p) < 0.9f * std::fabs(k0 * x * m.dy);
    positive = positive || p > 0.0f;
    negative = negative || p < 0.0f;
  }
  EXPECT_TRUE(left_elastic) << m.name;
  EXPECT_TRUE(positive && negative) << m.name;
}

std::string model_name(const ::testing::TestParamInfo<Model>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, RepeatableState, ::testing::ValuesIn(kModels), model_name);

}  // namespace
