// The moment-curvature section law: backbone interpolation by axial load
// against hand-interpolated values, and the hysteresis rule along strain
// paths whose moments follow from the lines of the backbone by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/globals.h"
#include "fio/fio.h"
#include "materials/pass_notes.h"
#include "members/member_notices.h"
#include "members/momcurv/mc_section_rule.h"
#include "support/test_support.h"

namespace {

using namespace members::momcurv;
using members::SegTable;

// Per-segment tables of nseg segments, every segment holding the same table
// (loads, then NC moments and NC curvatures per load).
struct Tables {
  int nseg, na, nc;
  std::vector<float> pa, pm, pc;
  Tables(int nseg_, const std::vector<float>& loads, const std::vector<std::vector<float>>& m,
         const std::vector<std::vector<float>>& c)
      : nseg(nseg_), na(static_cast<int>(loads.size())), nc(static_cast<int>(m[0].size())) {
    pa.resize(static_cast<std::size_t>(nseg * na));
    pm.resize(static_cast<std::size_t>(nseg * na * nc));
    pc.resize(pm.size());
    const SegBackbones t = view();
    for (int s = 1; s <= nseg; ++s)
      for (int k = 1; k <= na; ++k) {
        pa[static_cast<std::size_t>((k - 1) * nseg + s - 1)] = loads[static_cast<std::size_t>(k - 1)];
        for (int j = 1; j <= nc; ++j) {
          pm[static_cast<std::size_t>(t.offset(s, k, j))] = m[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
          pc[static_cast<std::size_t>(t.offset(s, k, j))] = c[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
        }
      }
  }
  SegBackbones view() const { return {pa.data(), pm.data(), pc.data(), nseg, na, nc}; }
};

Tables three_loads(int nseg) {
  return Tables(nseg, {0.0f, 1e5f, 2e5f}, {{1.0e6f, 1.2e6f, 1.3e6f}, {1.5e6f, 1.8e6f, 1.9e6f}, {1.8e6f, 2.1e6f, 2.15e6f}},
                {{1e-4f, 5e-4f, 20e-4f}, {1.2e-4f, 4e-4f, 15e-4f}, {1.4e-4f, 3e-4f, 10e-4f}});
}

TEST(Interpo, BackbonesBetweenAndAtTheLoads) {
  const Tables t = three_loads(2);
  struct Case {
    float p;
    int irev3;
    std::array<float, 3> m, c;
  };
  const Case cases[] = {
      {1.5e5f, 1, {1.65e6f, 1.95e6f, 2.025e6f}, {1.3e-4f, 3.5e-4f, 12.5e-4f}},  // halfway between loads 2 and 3
      {5e4f, 1, {1.25e6f, 1.5e6f, 1.6e6f}, {1.1e-4f, 4.5e-4f, 17.5e-4f}},       // halfway between 1 and 2
      {0.0f, 1, {1.0e6f, 1.2e6f, 1.3e6f}, {1e-4f, 5e-4f, 20e-4f}},              // at the first load
      {-3e5f, 1, {1.0e6f, 1.2e6f, 1.3e6f}, {1e-4f, 5e-4f, 20e-4f}},             // tension: no extrapolation
      {1e5f, 1, {1.5e6f, 1.8e6f, 1.9e6f}, {1.2e-4f, 4e-4f, 15e-4f}},            // at load 2
      {2e5f, 1, {1.8e6f, 2.1e6f, 2.15e6f}, {1.4e-4f, 3e-4f, 10e-4f}},           // at the last load
      {9e9f, 0, {1.0e6f, 1.2e6f, 1.3e6f}, {1e-4f, 5e-4f, 20e-4f}},              // IREV3 0: always the first
  };
  for (const Case& c : cases) {
    std::array<float, 3> bkm{}, bkc{};
    interpo(c.p, t.view(), 2, 1, bkm, bkc, c.irev3);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(bkm[j], c.m[j], 1e-6 * c.m[j]) << "P=" << c.p << " point " << j + 1;
      EXPECT_NEAR(bkc[j], c.c[j], 1e-6 * c.c[j]) << "P=" << c.p << " point " << j + 1;
    }
  }
  std::array<float, 3> bkm{}, bkc{};
  interpo(1.5e5f, t.view(), 1, 1, bkm, bkc, 1);
  EXPECT_NEAR(bkm[0] / bkc[0], 1.269e10f, 0.001e10f);  // the initial rigidity 1.65E6/1.3E-4
}

// Unit 6 on a scratch file for the messages.
class McSectionMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::reset_globals();
    fio::close_all();
    path_ = kvtest::fresh_dir("mc_rule") / "unit6.out";
    ASSERT_TRUE(fio::open(6, path_.string()));
  }
  void TearDown() override { fio::close_all(); }
  std::string output() {
    fio::close(6);
    return kvtest::read_file(path_);
  }
  std::filesystem::path path_;
};

TEST_F(McSectionMessages, AxialLoadAboveTheTableEndsTheSolution) {
  // Beyond the last load the section takes the last backbone, and the
  // solution (not the run) ends after this step.
  const Tables t = three_loads(2);
  std::array<float, 3> bkm{}, bkc{};
  interpo(2.5e5f, t.view(), 2, 7, bkm, bkc, 1);
  const std::array<float, 3> last_m{1.8e6f, 2.1e6f, 2.15e6f}, last_c{1.4e-4f, 3e-4f, 10e-4f};
  EXPECT_EQ(bkm, last_m);
  EXPECT_EQ(bkc, last_c);
  EXPECT_NE(kv::ctl(kv::kISTOP) & 1, 0);
  EXPECT_EQ(output(),
            " IELNO=  7ISEG=  2:AXIAL LOAD=   0.250000E+06\n"
            " THE AXIAL LOAD IS GREATER THAN MAXIMUM CONTROL POINT VALUE=   0.200000E+06\n"
            "\n"
            " *** THE SOLUTION ENDS: STABILITY ELEMENT    7 SEGMENT   2 AT STEP       0\n");
}

TEST_F(McSectionMessages, AxialLoadAboveTheTableInATrialPassIsANoteOfThePass) {
  // A trial state of a step still being corrected: nothing is written and
  // nothing stops until the step keeps that pass.
  const Tables t = three_loads(2);
  std::array<float, 3> bkm{}, bkc{};
  // Each pass brackets the section as the element's determination does.
  const auto pass = [&](float p) {
    members::hold_notices(7);
    materials::begin_pass(1);
    interpo(p, t.view(), 2, 7, bkm, bkc, 1);
    materials::end_pass();
    members::release_notices();
  };
  materials::hold_pass_notes(true);
  pass(2.5e5f);
  EXPECT_TRUE(materials::pass_stop_pending());
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 0);
  EXPECT_FLOAT_EQ(bkm[2], 2.15e6f);
  // Another pass of the same copy within the table drops the note.
  pass(1.5e5f);
  EXPECT_FALSE(materials::pass_stop_pending());
  materials::drop_pass_notes();
  materials::hold_pass_notes(false);
  EXPECT_EQ(output(), "");
}

// ------------------------------------------------------------------ the rule

// Bilinear: yield 1.0E6 at 1.0E-4 (EI0 1E10), then slope 1E8 to 2.0E6 at 1.01E-2.
const std::array<float, 2> kBiM{1.0e6f, 2.0e6f};
const std::array<float, 2> kBiC{1.0e-4f, 1.01e-2f};
// Trilinear: (1E-4, 1E6), (5E-4, 1.2E6), (20E-4, 1.3E6): slopes 1E10, 5E8, 2E8/3.
const std::array<float, 3> kTriM{1.0e6f, 1.2e6f, 1.3e6f};
const std::array<float, 3> kTriC{1.0e-4f, 5.0e-4f, 20.0e-4f};
constexpr double kTriSL = 0.1e6 / 15e-4;

// One step the way the member rule drives a section.
McRuleResult step(std::span<const float> m, std::span<const float> c, McState& s, float dcu, bool elastic = false) {
  s.pcu = s.cu;
  s.cu += dcu;
  s.pmu = s.mu;
  const McRuleResult r = mc_rule(m, c, s, dcu, elastic);
  s.mu = r.mu;
  return r;
}

TEST(McRule, BilinearLoopWithKinematicHardening) {
  McState s;
  std::vector<float> dcu, want;
  for (int i = 0; i < 5; ++i) dcu.push_back(1e-4f);
  for (int i = 0; i < 10; ++i) dcu.push_back(-1e-4f);
  for (int i = 0; i < 10; ++i) dcu.push_back(1e-4f);
  for (float m : {1.00f, 1.01f, 1.02f, 1.03f, 1.04f}) want.push_back(m);
  for (float m : {0.04f, -0.96f, -0.97f, -0.98f, -0.99f, -1.00f, -1.01f, -1.02f, -1.03f, -1.04f}) want.push_back(m);
  for (float m : {-0.04f, 0.96f, 0.97f, 0.98f, 0.99f, 1.00f, 1.01f, 1.02f, 1.03f, 1.04f}) want.push_back(m);
  std::vector<int> rules;
  for (std::size_t i = 0; i < dcu.size(); ++i) {
    const McRuleResult r = step(kBiM, kBiC, s, dcu[i]);
    EXPECT_NEAR(r.mu, want[i] * 1e6f, 2.0f) << "step " << i + 1;
    EXPECT_FALSE(r.beyond);
    if (rules.empty() || rules.back() != static_cast<int>(s.rule)) rules.push_back(static_cast<int>(s.rule));
  }
  // 1, 2 (up), 3 (elastic unloading), 4 (negative line), 5 (elastic), 41 (positive line);
  // where a trial lands exactly on a target the order of 3/4 or 5/41 may come one step late.
  EXPECT_EQ(rules, (std::vector<int>{1, 2, 3, 4, 5, 41}));
}

// The point where the line of slope k1 through (c1, m1) meets the line of slope k2 through (c2, m2).
std::pair<double, double> meet(double c1, double m1, double k1, double c2, double m2, double k2) {
  const double c = (m2 - m1 + k1 * c1 - k2 * c2) / (k1 - k2);
  return {c, m1 + k1 * (c - c1)};
}

TEST(McRule, SingleTransitions) {
  struct Case {
    const char* what;
    McState before;   // pcu, pmu taken from cu, mu
    float dcu;
    double mu, eiu;
    float rule;
    bool beyond;
  };
  McState virgin;
  McState on2;  // on the second segment... of the trilinear, at 3E-4
  on2.cu = 3e-4f; on2.mu = 1.1e6f; on2.rule = 2.0f;
  McState low2 = on2;  // rule 2 at a curvature under the first point (a moved backbone)
  low2.cu = 0.5e-4f; low2.mu = 0.5e6f;
  McState low21 = low2;
  low21.cu = -0.5e-4f; low21.mu = -0.5e6f; low21.rule = 21.0f;
  McState unl = on2;  // rule 3 after unloading to 2E-4, 0.1E6
  unl.cu = 2e-4f; unl.mu = 0.1e6f; unl.rule = 3.0f;
  const auto [cun, mun] = meet(2e-4, 0.1e6, 1e10, -5e-4, -1.2e6, kTriSL);
  unl.cun = static_cast<float>(cun); unl.mun = static_cast<float>(mun);
  McState deep = unl;  // rule 3 at 0.5E-4, -0.4E6
  deep.cu = 0.5e-4f; deep.mu = -0.4e6f;
  McState near_end = on2;  // rule 2 at 19E-4 on the last segment
  near_end.cu = 19e-4f; near_end.mu = static_cast<float>(1.2e6 + kTriSL * 14e-4);
  McState on4;  // on the negative last-segment line at 0
  on4.cu = 0.0f; on4.mu = static_cast<float>(-1.2e6 + kTriSL * 5e-4); on4.rule = 4.0f;

  const Case cases[] = {
      {"virgin at the first point stays elastic", virgin, 1e-4f, 1e6, 1e10, 1.0f, false},
      {"virgin jump onto segment 2", virgin, 3e-4f, 1.1e6, 5e8, 2.0f, false},
      {"virgin jump onto negative segment 2", virgin, -3e-4f, -1.1e6, 5e8, 21.0f, false},
      {"virgin jump past the last point: the extension", virgin, 30e-4f, 1.3e6 + kTriSL * 10e-4, kTriSL, 2.0f, true},
      {"virgin jump past the negative last point", virgin, -30e-4f, -1.3e6 - kTriSL * 10e-4, kTriSL, 21.0f, true},
      {"backbone unloads elastically", on2, -1e-4f, 0.1e6, 1e10, 3.0f, false},
      {"backbone loads along segment 2", on2, 1e-4f, 1.15e6, 5e8, 2.0f, false},
      {"zero increment counts as loading", on2, 0.0f, 1.1e6, 5e8, 2.0f, false},
      {"rule 2 under the first point: elastic", low2, 0.1e-4f, 0.6e6, 1e10, 2.0f, false},
      {"rule 21 over the negative first point: elastic", low21, -0.1e-4f, -0.6e6, 1e10, 21.0f, false},
      {"past the last point along the last line", near_end, 2e-4f, 1.3e6 + kTriSL * 1e-4, kTriSL, 2.0f, true},
      {"reloading meets segment 2", unl, 1.5e-4f, 1.125e6, 5e8, 2.0f, false},
      {"reloading short of the initial branch", deep, 0.2e-4f, -0.2e6, 1e10, 3.0f, false},
      {"unloading passes the negative target", unl, -2e-4f, -1.2e6 + kTriSL * 5e-4, kTriSL, 4.0f, false},
      {"unloading short of the target", unl, -1e-4f, -0.9e6, 1e10, 3.0f, false},
      {"along the negative line", on4, -1e-4f, -1.2e6 + kTriSL * 4e-4, kTriSL, 4.0f, false},
  };
  for (const Case& c : cases) {
    McState s = c.before;
    const McRuleResult r = step(kTriM, kTriC, s, c.dcu);
    EXPECT_NEAR(r.mu, c.mu, 1e-5 * std::fabs(c.mu) + 1.0) << c.what;
    EXPECT_NEAR(r.eiu, c.eiu, 1e-5 * c.eiu) << c.what;
    EXPECT_EQ(s.rule, c.rule) << c.what;
    EXPECT_EQ(r.beyond, c.beyond) << c.what;
  }
}

TEST(McRule, TargetPoints) {
  // Unloading from segment 2 sets only the negative target, where the
  // elastic line meets the negative last segment, extended.
  McState s;
  s.cu = 3e-4f; s.mu = 1.1e6f; s.rule = 2.0f; s.cup = 7.0f; s.mup = 8.0f;
  step(kTriM, kTriC, s, -1e-4f);
  const auto [cun, mun] = meet(2e-4, 0.1e6, 1e10, -5e-4, -1.2e6, kTriSL);
  EXPECT_NEAR(s.cun, cun, 1e-4 * std::fabs(cun));
  EXPECT_NEAR(s.mun, mun, 1e-5 * std::fabs(mun));
  EXPECT_EQ(s.cup, 7.0f);
  EXPECT_EQ(s.mup, 8.0f);

  // Reversal on the negative line: the turning point becomes the negative
  // target, the positive one is recomputed from the first elastic point.
  McState r4;
  r4.cu = 0.0f; r4.mu = static_cast<float>(-1.2e6 + kTriSL * 5e-4); r4.rule = 4.0f;
  const float turn_m = r4.mu;
  step(kTriM, kTriC, r4, 1e-4f);
  EXPECT_EQ(r4.rule, 5.0f);
  EXPECT_EQ(r4.cun, 0.0f);
  EXPECT_EQ(r4.mun, turn_m);
  const auto [cup, mup] = meet(1e-4, turn_m + 1e6, 1e10, 5e-4, 1.2e6, kTriSL);
  EXPECT_NEAR(r4.cup, cup, 1e-4 * cup);
  EXPECT_NEAR(r4.mup, mup, 1e-5 * mup);
  // Rule 5 stays elastic between the targets, then continues along the positive line.
  McRuleResult r = step(kTriM, kTriC, r4, 0.5e-4f);
  EXPECT_EQ(r4.rule, 5.0f);
  EXPECT_EQ(r.eiu, 1e10f);
  r = step(kTriM, kTriC, r4, 2e-4f);
  EXPECT_EQ(r4.rule, 41.0f);
  EXPECT_NEAR(r.mu, 1.2e6 + kTriSL * (3.5e-4 - 5e-4), 2.0);
}

TEST(McRule, ElasticSectionKeepsItsInitialRigidity) {
  McState s;
  s.cu = 30e-4f; s.mu = 5.0f; s.rule = 3.0f;
  const McRuleResult r = step(kTriM, kTriC, s, 10e-4f, true);
  EXPECT_EQ(r.eiu, 1e10f);
  EXPECT_NEAR(r.mu, 5.0 + 1e7, 1.0);
  EXPECT_EQ(s.rule, 3.0f);
  EXPECT_FALSE(r.beyond);
}

TEST_F(McSectionMessages, WarningOncePastTheLastPointAndTheEndNumber) {
  const Tables t(2, {0.0f}, {{1.0e6f, 1.2e6f, 1.3e6f}}, {{1e-4f, 5e-4f, 20e-4f}});
  std::vector<float> mcst(10, 0.0f), mcstp(10, 0.0f), floc(24, 0.0f);
  const SegTable st{mcst.data(), 2}, stp{mcstp.data(), 2}, fl{floc.data(), 2};
  st(1, 3) = st(2, 3) = 1.0f;
  std::array<float, 3> bkm{}, bkc{};
  float flp = 0.0f;
  kv::solsta().istep = 12;
  McRuleCall c;
  c.iseg = 2;
  c.ielno = 4;
  c.dcu = 25e-4f;
  st(2, 1) = 25e-4f;  // the caller has added the increment
  McRuleResult r = mcrule(c, t.view(), st, stp, fl, flp, bkm, bkc);
  EXPECT_EQ(flp, 10.0f);
  EXPECT_NEAR(r.mu, 1.3e6 + kTriSL * 5e-4, 2.0);
  EXPECT_EQ(st(2, 3), 2.0f);
  EXPECT_EQ(st(1, 3), 1.0f);
  // Segment 1 at its end B runs past the last point too: no second warning.
  c.iseg = 1;
  c.nend = 2;
  st(1, 1) = -25e-4f;
  c.dcu = -25e-4f;
  r = mcrule(c, t.view(), st, stp, fl, flp, bkm, bkc);
  EXPECT_EQ(st(1, 3), 21.0f);
  flp = 3.0f;
  st(1, 3) = 1.0f;
  r = mcrule(c, t.view(), st, stp, fl, flp, bkm, bkc);
  EXPECT_EQ(flp, 10.0f);
  EXPECT_EQ(output(),
            " **** CURVATURE IS GREATER THAN THE MAXIMUM INPUT CURVATURE POINT CUR(IREV1), PROGRAM CONTINUE\n"
            " IELNO=  4ISEG=  2\n"
            " CU=   0.250000E-02DB(NB)=   0.200000E-02AT ISTEP=             12\n"
            "\n"
            " **** CURVATURE IS GREATER THAN THE MAXIMUM INPUT CURVATURE POINT CUR(IREV1), PROGRAM CONTINUE\n"
            " IELNO=  4ISEG=  1END NO.  2\n"
            " CU=  -0.250000E-02DB(NB)=   0.200000E-02AT ISTEP=             12\n"
            "\n");
}

}  // namespace
