// The nodal-end section state: the record of "STABILITY2", the two nodal-end
// fibre laws that differ from the segment-average ones, and the section at
// one end of a box 10 x 10 x 0.5 (36 fibres: A 19, mesh I 285.4258).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "member_fixture.h"
#include "members/steel/nodal_end_record.h"
#include "members/steel/nodal_end_section.h"

namespace {

using members::StbArray;
using members::StbEndArray;

TEST(NodalEndRecord, WordCountsAndStarts) {
  // N 1, NUMP 8: NPROP 1394, BETAB at PROP(1337), BETAM the last word.
  EXPECT_EQ(members::stb_end_nprop(1, 8), 1394);
  EXPECT_EQ(members::kStbEndFirstProp + members::stb_end_start(StbEndArray::BETAB, 1, 8), 1337);
  EXPECT_EQ(members::kStbEndFirstProp + members::stb_end_start(StbEndArray::BETAM, 1, 8), 1394);
  EXPECT_EQ(members::stb_end_nprop(2, 10), 2568);
  // 126N^2 + 20N*NUMP + 542N + 7NUMP + 480 and the starts of the table.
  for (auto [n, m] : {std::pair{1, 8}, {3, 36}, {32, 100}}) {
    const std::int64_t nn = n, mm = m;
    const std::int64_t base = 126 * nn * nn + 7 * mm + 480;
    EXPECT_EQ(members::stb_end_words(n, m), base + 20 * nn * mm + 542 * nn);
    EXPECT_EQ(members::stb_end_start(StbEndArray::BETAB, n, m), base + 13 * nn * mm + 540 * nn);
    EXPECT_EQ(members::stb_end_start(StbEndArray::USEGB, n, m), base + 13 * nn * mm + 541 * nn);
    EXPECT_EQ(members::stb_end_start(StbEndArray::SIGB, n, m), base + 19 * nn * mm + 541 * nn);
    EXPECT_EQ(members::stb_end_start(StbEndArray::BETAM, n, m), base + 20 * nn * mm + 541 * nn);
  }
}

members::SteelLaw small_law(int imater, int ir = 0, bool elastic = false) {
  members::SteelLaw l;
  l.imater = imater;
  l.em = 29000.0f;
  l.ys = 29.0f;
  l.ey = 0.001f;
  l.ratio3 = 0.02f;  // post-yield 580
  l.ir = ir;
  l.elastic = elastic;
  return l;
}

struct BandStep {
  std::string name;
  float e1, e2, sig, eps_before, de;  // entry
  float sig_after, et, e1_after, e2_after;
};

// The moving band: a step leaving it runs at EM up to the bound and at 580
// beyond it. Up to 2 EY (peak 29 + 580 x 0.001 = 29.58), back 2.5 EY: 2 EY
// at EM (-28.42 at zero strain), the rest at 580.
TEST(NodalEndLaws, MovingBandCases) {
  const std::vector<BandStep> steps = {
      {"inside the band", 0.001f, -0.001f, 0.0f, 0.0f, 0.0005f, 14.5f, 29000.0f, 0.001f, -0.001f},
      {"leaves upward: EM to the bound, 580 beyond", 0.001f, -0.001f, 14.5f, 0.0005f, 0.001f, 29.29f, 580.0f,
       0.0015f, -0.0005f},
      {"still upward", 0.0015f, -0.0005f, 29.29f, 0.0015f, 0.0005f, 29.58f, 580.0f, 0.002f, 0.0f},
      {"back inside the moved band", 0.002f, 0.0f, 29.58f, 0.002f, -0.0005f, 15.08f, 29000.0f, 0.002f,
       0.0f},
      {"through the lower bound", 0.002f, 0.0f, 15.08f, 0.0015f, -0.002f, -28.71f, 580.0f, 0.0015f,
       -0.0005f},
      {"no increment exactly at E1 moves the band", 0.001f, -0.0005f, 29.0f, 0.001f, 0.0f, 29.0f,
       580.0f, 0.001f, -0.001f},
      {"unloading beyond E1 is elastic", 0.001f, -0.001f, 30.0f, 0.0035f, -0.0005f, 15.5f, 29000.0f,
       0.001f, -0.001f},
      {"reloading below E2 is elastic", 0.001f, -0.001f, -30.0f, -0.0035f, 0.0005f, -15.5f, 29000.0f,
       0.001f, -0.001f},
  };
  for (const BandStep& s : steps) {
    SCOPED_TRACE(s.name);
    members::SteelFibre f;
    f.e1 = s.e1;
    f.e2 = s.e2;
    f.sig = s.sig;
    const members::FibreStep r = members::tangb0(small_law(0), f, s.de, s.eps_before + s.de, -1.0f);
    EXPECT_NEAR(r.s.sig, s.sig_after, 1e-4f);
    EXPECT_FLOAT_EQ(r.et, s.et);
    EXPECT_NEAR(r.s.e1, s.e1_after, 1e-9f);
    EXPECT_NEAR(r.s.e2, s.e2_after, 1e-9f);
  }
  // IELAS 0: elastic whatever the band says.
  members::SteelFibre f;
  f.e1 = 0.001f;
  f.e2 = -0.001f;
  const members::FibreStep r = members::tangb0(small_law(0, 0, true), f, 0.003f, 0.003f, -1.0f);
  EXPECT_FLOAT_EQ(r.s.sig, 87.0f);
  EXPECT_FLOAT_EQ(r.et, 29000.0f);
}

// Law 2 with IR 3: compliance (3x^2 + 1)/EM from x = 0.2, so that a branch
// reaches x (beyond 0.2) at the strain (x + x^3 - 0.008) YS/EM from its origin
// (scale 2 YS after a reversal). Each step ends where that closed form puts
// it, whatever the tangent of the step before; the tangent is EM/(1 + 3x^2).
TEST(NodalEndLaws, RambergOsgoodPath) {
  const members::SteelLaw l = small_law(2, 3);
  struct Step {
    float de, sig, et;
  };
  const std::vector<Step> path = {
      {0.0001f, 2.9f, 29000.0f},              // x 0.1: elastic
      {0.0003f, 10.468043f, 20849.936f},      // x + x^3 = 0.408: x 0.360967
      {0.0002f, 14.215916f, 16851.649f},      // x + x^3 = 0.608: x 0.490204
      {-0.0002f, 8.415916f, 29000.0f},        // reversal: 0.1 of 2 YS back, elastic
      {-0.0004f, -2.307129f, 23321.834f},     // x + x^3 = 0.308 from the reversal: x 0.284880
  };
  members::RoHistory h;
  float sig = 0.0f, eps = 0.0f;
  members::RoStep st = members::tangb2(l, sig, 0.0f, eps, true, h);  // set-up
  EXPECT_EQ(st.et, 29000.0f);
  EXPECT_EQ(st.h.etold, 29000.0f);
  h = st.h;
  sig = st.sig;
  int n = 0;
  for (const Step& s : path) {
    SCOPED_TRACE("step " + std::to_string(++n));
    eps += s.de;
    st = members::tangb2(l, sig, s.de, eps, false, h);
    EXPECT_NEAR(st.sig, s.sig, 2e-5f * std::fmax(1.0f, std::fabs(s.sig)));
    EXPECT_NEAR(st.et, s.et, 1e-5f * s.et);
    EXPECT_EQ(st.h.deold, s.de);
    EXPECT_EQ(st.h.sgold, st.sig);
    h = st.h;
    sig = st.sig;
  }
  EXPECT_NEAR(h.eprev, 0.0006f, 1e-9f);
  EXPECT_NEAR(h.sgrev, 14.215916f, 1e-4f);
  // A tangent without a finite value gives no stiffness, not a NaN.
  members::SteelLaw bad = l;
  bad.ys = 0.0f;
  members::RoHistory h2;
  h2.etold = 29000.0f;
  h2.deold = 1.0f;
  EXPECT_EQ(members::tangb2(bad, 0.0f, 0.001f, 0.001f, false, h2).et, 0.0f);
}

constexpr float kEm = 29.0e6f;
constexpr float kYs = 50000.0f;
constexpr float kArea = 19.0f;
constexpr float kInertia = 285.4258f;

// A one-segment "STABILITY2" record of the box, set up as the member rule
// leaves it (both ends: principal coordinates = mesh, band +-EY, ET = EM).
struct EndBox : memtest::MemberOutputTest {
  void make(int ielas, float ratio3 = 0.02f, int irev1 = 0, int imater = members::kLawBilinear) {
    members::SectionWords w = memtest::box_10x10_words();
    w.irev = {irev1, 0, 0, 0};
    p.words = w;
    p.tota = 90.25f;
    p.g = 11.2e6f;
    p.law.imater = imater;
    p.law.em = kEm;
    p.law.ys = kYs;
    p.law.ey = kYs / kEm;
    p.law.ratio3 = ratio3;
    p.law.ir = 3;
    p.law.elastic = ielas == 0;
    p.ielas = ielas;
    p.ielno = 4;
    state = 0.0f;
    nump = members::steel_fibre_count(w);
    const bool history = members::end_b_history(imater);
    words.assign(static_cast<std::size_t>(members::stb_end_words(1, nump, history)), 0.0f);
    rec = std::make_unique<members::StbEndMem>(words.data(), 1, nump);
    a = members::nodal_end_arrays(*rec, history);
    const auto n = static_cast<std::size_t>(nump);
    members::ecclib(w, {{a.u.p, n}, {a.v.p, n}, {a.area.p, n}, {a.flen.p, n}});
    for (auto& e : a.end) {
      for (int j = 1; j <= nump; ++j) {
        e.useg(1, j) = a.u(j);
        e.vseg(1, j) = a.v(j);
        e.e1(1, j) = p.law.ey;
        e.e2(1, j) = -p.law.ey;
      }
    }
    for (int j = 1; j <= nump; ++j) a.et(j) = kEm;
  }
  members::SectionResponse run(int end, float dec, float dcu, float target, bool setup = false) {
    members::NodalEndSection s(a, p, &state);
    call = {};
    call.end = end;
    call.dec = dec;
    call.dcu = dcu;
    call.target_axial = target;
    call.setup = setup;
    return s.evaluate(call);
  }
  members::SteelSectionParams p;
  int nump = 0;
  std::vector<float> words;
  std::unique_ptr<members::StbEndMem> rec;
  members::NodalEndArrays a;
  members::SectionCall call;
  float state = 0.0f;
};

TEST_F(EndBox, SetUpGivesElasticRigiditiesAtBothEnds) {
  make(1);
  for (int end : {1, 2}) {
    const members::SectionResponse r = run(end, 0.0f, 0.0f, 0.0f, true);
    EXPECT_NEAR(r.ea, kEm * kArea, 1e-5 * kEm * kArea);
    EXPECT_NEAR(r.eiu, kEm * kInertia, 1e-5 * kEm * kInertia);
    EXPECT_NEAR(r.eiv, kEm * kInertia, 1e-5 * kEm * kInertia);
    EXPECT_EQ(r.beta, 0.0f);
    EXPECT_EQ(r.axial, 0.0f);
    EXPECT_EQ(call.dec, 0.0f);
  }
  EXPECT_EQ(output().find("INEFFICIENT"), std::string::npos);
}

// 100,000 lb of compression asked at each end: the passes find the strain
// -100000/(E A) and the axial force carried is the target itself (IELAS 1);
// IELAS 0 replaces it at end 1 only; IELAS 2 at neither.
TEST_F(EndBox, AxialPassesAndTheReplacementOfEachIelas) {
  const float target = -100000.0f;
  const float strain = target / (kEm * kArea);
  struct Row {
    int ielas, end;
    float dec;         // entry increment
    bool replaced;
  };
  for (const Row& row : {Row{1, 1, 0.0f, true}, Row{1, 2, 0.0f, true}, Row{0, 1, -1.8e-4f, true},
                         Row{0, 2, -1.8e-4f, false}, Row{2, 1, -1.8e-4f, false}}) {
    SCOPED_TRACE("IELAS " + std::to_string(row.ielas) + " end " + std::to_string(row.end));
    make(row.ielas);
    const members::SectionResponse r = run(row.end, row.dec, 0.0f, target);
    if (row.ielas == 1) {
      EXPECT_NEAR(call.dec, strain, 1e-4f * std::fabs(strain));
    }
    if (row.replaced) {
      EXPECT_EQ(r.axial, target);
    } else {
      EXPECT_NEAR(r.axial, kEm * kArea * row.dec, 1e-4f * 1e5f);  // E A dec = -99,180
      EXPECT_NE(r.axial, target);
    }
    // The end's own fibres moved; the other end's did not.
    const auto& mine = a.end[static_cast<std::size_t>(row.end - 1)];
    const auto& other = a.end[static_cast<std::size_t>(2 - row.end)];
    EXPECT_NEAR(mine.sig(1, 1), kEm * call.dec, 1e-3f * std::fabs(kEm * call.dec));
    EXPECT_EQ(other.sig(1, 1), 0.0f);
  }
}

// At the segment's own strain the increment is measured at the member axis
// (the mesh origin), wherever the tangent centroid has moved: with the top
// flange yielded (strain 1E-3 and a curvature 3E-4 about U) the centroid
// lies below the axis, and the next step's fibre increments are dec + dcu v
// from the axis, the force handed back the fibres' sum, no target.
TEST_F(EndBox, OwnStrainIsTakenAtTheMemberAxis) {
  make(1);
  p.ielas = 2;
  const members::SectionResponse bent = run(2, 1.0e-3f, 3.0e-4f, 0.0f);
  ASSERT_LT(bent.vc0, -0.1f);
  const float dec = -2.0e-4f, dcu = 1.0e-4f;
  members::NodalEndSection sec(a, p, &state);
  call = {};
  call.end = 2;
  call.dec = dec;
  call.dcu = dcu;
  call.target_axial = 1.0e9f;
  call.strain_driven = true;
  const members::SectionResponse r = sec.evaluate(call);
  double sum = 0.0;
  for (int j = 1; j <= nump; ++j) {
    EXPECT_NEAR(a.end[1].de(1, j), dec + dcu * a.v(j), 1e-8f) << j;
    sum += static_cast<double>(a.end[1].sig(1, j)) * a.area(j);
  }
  EXPECT_NEAR(r.axial, sum, 1e-5 * std::fabs(sum));
}

// A curvature increment phi about U: M = E I phi at either end, with the
// sense of end B (end 1 places it negated); a zero target converges against
// 0.005 YS TOTA.
TEST_F(EndBox, ElasticMomentOfACurvature) {
  make(1);
  const float phi = 1.0e-5f;
  for (int end : {1, 2}) {
    const members::SectionResponse r = run(end, 0.0f, phi, 0.0f);
    EXPECT_NEAR(r.mu, kEm * kInertia * phi, 1e-4f * kEm * kInertia * phi);
    EXPECT_NEAR(r.mv, 0.0f, 1.0f);
    EXPECT_NEAR(r.axial, 0.0f, 1.0f);
  }
}

// RATIO3 0 and every fibre past yield: no axial rigidity at all. The section
// keeps the mesh centroid and its angle, reports no rigidity, no NaN, and
// prints its error lines. The step that leaves the band runs at EM up to the
// yield strain and at slope 0 past it, so every fibre holds the yield stress.
TEST_F(EndBox, FullyYieldedEndWithoutHardeningStaysFinite) {
  make(1, 0.0f);
  p.ielas = 2;
  run(1, -0.0017f, 0.0f, 0.0f);
  p.ielas = 1;
  ASSERT_EQ(output().find("INEFFICIENT"), std::string::npos);
  a.end[0].beta(1) = 0.25f;
  const members::SectionResponse r = run(1, -0.005f, 0.0f, -300000.0f);
  for (float x : {r.ea, r.eiu, r.eiv, r.uc0, r.vc0, r.beta, r.axial, r.mu, r.mv, call.dec}) {
    EXPECT_TRUE(std::isfinite(x));
  }
  EXPECT_EQ(r.ea, 0.0f);
  EXPECT_EQ(r.eiu, 0.0f);
  EXPECT_NEAR(r.uc0, 0.0f, 1e-5f);
  EXPECT_EQ(r.beta, 0.25f);
  EXPECT_NEAR(r.axial, -kYs * kArea, 5.0f);
  EXPECT_NE(output().find("EIU1 OR EIV1 IS NEGATIVE"), std::string::npos);
}

// Uniform shortening past yield of a box with its local-buckling switch: all
// four corners yield in compression, every fibre takes RATIO3*EM and the
// limit word reads 5. Without the switch the flags and the word stay 0.
TEST_F(EndBox, LocalBucklingSwitch) {
  for (int irev1 : {1, 0}) {
    SCOPED_TRACE("IREV1 " + std::to_string(irev1));
    make(2, 0.02f, irev1);
    const members::SectionResponse r = run(2, -0.003f, 0.0f, -1.0f);
    EXPECT_EQ(state, irev1 != 0 ? 5.0f : 0.0f);
    EXPECT_EQ(r.limit_code, state);
    for (int j = 1; j <= nump; ++j) EXPECT_EQ(a.bkflag(j), irev1 != 0 ? 1.0f : 0.0f);
    EXPECT_NEAR(r.ea, 0.02f * kEm * kArea, 1e-4f * kEm * kArea);
  }
}

// A law number outside 0-3 runs no law: the stresses never move, every pass
// misses the target by all of it, and after 50 the warning names the end and
// the pass count 51; the last pass stands.
TEST_F(EndBox, PassLimitWarningNamesTheEnd) {
  make(1, 0.02f, 0, 7);
  const members::SectionResponse r = run(2, 0.0f, 0.0f, -100000.0f);
  EXPECT_EQ(r.axial, 0.0f);
  EXPECT_NEAR(call.dec, 49.0f * -100000.0f / (kEm * kArea), 1e-7f);  // 49 corrections applied
  EXPECT_NE(output().find(" **** WARNING: NO. OF ITERATION FOR STABILITY ELE    4SEG.     1"
                          "NODAL END    2IS GREATER THAN    51 AT STEP=    0"),
            std::string::npos);
  // The run counts it, so that its console and status say so: every miss, as
  // the record keeps no once-flag for a nodal end.
  EXPECT_EQ(kv::fault_count().warnings, 1);
  run(2, 0.0f, 0.0f, -100000.0f);
  EXPECT_EQ(kv::fault_count().warnings, 2);
  EXPECT_EQ(kv::fault_count().errors, 0);
}

// Under law 2 each end of a segment keeps its own history (the record
// holds one for end B behind its other arrays). End 1 stretches by 1e-4 and
// end 2 shortens by 1e-4 from the same start: neither has reversed, and
// each carries EM x 1e-4 = 2900 psi of its own sign. Then end 1 comes back
// by 2e-4: it reverses at its own strain and stress, and end 2's history
// is left as it was.
TEST_F(EndBox, EachEndKeepsItsOwnRambergOsgoodHistory) {
  make(2, 0.02f, 0, members::kLawRambergOsgood);
  run(1, 0.0f, 0.0f, 0.0f, true);
  run(2, 0.0f, 0.0f, 0.0f, true);
  run(1, 1.0e-4f, 0.0f, 0.0f);
  run(2, -1.0e-4f, 0.0f, 0.0f);
  for (int end : {0, 1}) {
    SCOPED_TRACE(end);
    EXPECT_EQ(a.end[end].ro[4](1, 1), 0.0f);  // EPREV: no reversal
    EXPECT_NEAR(a.end[end].sig(1, 1), end == 0 ? 2900.0f : -2900.0f, 1e-2f);
  }
  run(1, -2.0e-4f, 0.0f, 0.0f);
  EXPECT_NEAR(a.end[0].ro[4](1, 1), 1.0e-4f, 1e-10f);  // EPREV: end 1's own strain
  EXPECT_NEAR(a.end[0].ro[5](1, 1), 2900.0f, 1e-2f);   // SGREV: and stress
  EXPECT_NEAR(a.end[0].sig(1, 1), -2900.0f, 1e-2f);
  EXPECT_EQ(a.end[1].ro[4](1, 1), 0.0f);
  EXPECT_NEAR(a.end[1].sig(1, 1), -2900.0f, 1e-2f);
}

}  // namespace
