// The section analysis of a reinforced-concrete segment, driven as a
// moment-curvature test of a rectangle against the cracked-section and
// Whitney hand calculations, and its pass rules on small cases.
#include <gtest/gtest.h>

#include "base/globals.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "members/rc/rc_fibre_mesh.h"
#include "members/rc/rc_member_record.h"
#include "members/rc/rc_section.h"
#include "members/rc/rc_section_head.h"
#include "rc_test_sections.h"

namespace {

using namespace members::rc;

// One segment of an R/C member laid out in its own record.
struct Member {
  std::vector<float> words;
  RcMemberRecord rec;
  float flp = 0.0f;
  float* prop() { return words.data(); }
};

// Rectangle SEC. HH 24 (bent about U, along V) x SEC. UU 16, cover 1.5,
// 3 top and 3 bottom bars of 1.0 in at 2 in from the faces (d = 22, d' = 2),
// fy 60,000, Es 29E6 without hardening, f'c 4000 unconfined, no tension.
Member rectangle_member(int nu, int nh) {
  Member m;
  std::array<float, kHeadWords + 1> h{};
  h[kNSEG] = 1; h[kYS] = 60000; h[kEM] = 29e6; h[kLIBN] = 3; h[kD1] = 24; h[kD2] = 16;
  h[kN1] = static_cast<float>(nu); h[kN2] = static_cast<float>(nh); h[kFPC] = 4000; h[kT2] = 1.5f;
  h[kIMATER] = 3; h[kIELAS] = 1; h[kNBAR1] = 3; h[kDBAR1] = 1; h[kNBAR2] = 3; h[kDBAR2] = 1;
  h[kTOTA] = 384; h[kG] = 1.5e6f; h[kESU] = 0.09f; h[kHOOP1] = 0.01f; h[kHOOP2] = 0.01f;
  h[kYSHOOP] = 60000;
  const int nump = static_cast<int>(fibre_count(h.data()));
  h[kNUMP] = static_cast<float>(nump);
  m.rec.layout = rc_layout(kSingleSectionType, 1, nump);
  m.words.assign(static_cast<std::size_t>(m.rec.layout.nprop) + 1, 0.0f);
  for (int w = 1; w <= kHeadWords; ++w) m.words[static_cast<std::size_t>(w)] = h[static_cast<std::size_t>(w)];
  m.rec.prop = m.words.data();
  const auto n = static_cast<std::size_t>(nump);
  float ex = 0.0f, ey = 0.0f;
  sectlb(section_geometry(m.prop()),
         {{m.rec.array(kU), n}, {m.rec.array(kV), n}, {m.rec.array(kAREA), n}, {m.rec.array(kLENGTH), n}}, ex,
         ey);
  start_fibres(rc_section_arrays(m.rec, 0), m.prop());
  return m;
}

members::SectionResponse step(RcSection& s, float dcu, float target, bool setup = false) {
  members::SectionCall c;
  c.iseg = 1;
  c.dcu = dcu;
  c.target_axial = target;
  c.setup = setup;
  return s.evaluate(c);
}

TEST(RcSectionAnalysis, MomentCurvatureOfTheRectangle) {
  // Hand values: Ec = 57000 sqrt(4000) = 3.605E6, n = 8.04; the cracked
  // transformed section puts the neutral axis at kd = 5.60, so the bars yield
  // (0.002069) at phi = 0.002069 / (22 - 5.60) = 1.262E-4 with M = 2.843E6.
  // Whitney at a bar strain of 0.015: the compression bars yield too, and
  // 0.85 f'c b a = As fy - As' fs' gives M near 2.936E6 at phi near 7.74E-4.
  Member m = rectangle_member(4, 6);
  rctest::Unit6 out;
  RcSection s(rc_section_arrays(m.rec, 0), rc_section_params(m.prop(), 0.0f, 1, false), &m.flp);
  const members::SectionResponse r0 = step(s, 0.0f, 0.0f, true);
  // Uncracked, the bars overlaid on the concrete: EA = Ec Ag + Es As.
  EXPECT_NEAR(r0.ea, 57000 * std::sqrt(4000.0) * 384 + 29e6 * 6 * 0.7854, 1e-3 * r0.ea);
  EXPECT_EQ(r0.beta, 0.0f);
  const float* lsonce = m.rec.array(k17LSONCE);
  const float dphi = 2.0e-7f;
  double phi = 0.0, phi_y = 0.0, m_y = 0.0, phi_n = 0.0, m_n = 0.0;
  for (int i = 0; i < 5000 && phi_n == 0.0; ++i) {
    const members::SectionResponse r = step(s, dphi, 0.0f);
    phi += dphi;
    EXPECT_LE(std::fabs(r.axial), 0.05f * 0.005f * 4000 * 384);
    if (phi_y == 0.0 && lsonce[0] == 1.0f) {
      phi_y = phi;
      m_y = r.mu;
    }
    if (lsonce[3] == 1.0f) {
      phi_n = phi;
      m_n = r.mu;
    }
  }
  EXPECT_NEAR(phi_y, 1.262e-4, 0.01 * 1.262e-4);
  EXPECT_NEAR(m_y, 2.843e6, 0.005 * 2.843e6);
  EXPECT_NEAR(phi_n, 7.74e-4, 0.02 * 7.74e-4);
  EXPECT_NEAR(m_n, 2.936e6, 0.015 * 2.936e6);
  EXPECT_EQ(m.flp, 3.5f);
}

TEST(RcSectionAnalysis, AxialPasses) {
  // A summed force a few pounds off a one-pound target converges in the first
  // pass against the absolute floor 0.05 * 0.005 f'c TOTA = 384 lb: DEC stays.
  {
    Member m = rectangle_member(2, 2);
    rctest::Unit6 out;
    RcSection s(rc_section_arrays(m.rec, 0), rc_section_params(m.prop(), 0.0f, 1, false), &m.flp);
    step(s, 0.0f, 0.0f, true);
    for (int i = 0; i < 100; ++i) step(s, 2e-6f, 0.0f);
    members::SectionCall c;
    c.target_axial = 1.0f;
    s.evaluate(c);
    EXPECT_EQ(c.dec, 0.0f);
    EXPECT_EQ(out.text().find("WARNING"), std::string::npos);
  }
  // IELAS 0: one pass; the summed force stands even when it misses the target.
  {
    Member m = rectangle_member(2, 2);
    m.words[kIELAS] = 0;
    m.words[kESU] = 0;
    rctest::Unit6 out;
    RcSection s(rc_section_arrays(m.rec, 0), rc_section_params(m.prop(), 0.0f, 1, false), &m.flp);
    step(s, 0.0f, 0.0f, true);
    members::SectionCall c;
    c.dec = 1e-4f;
    c.target_axial = -5e5f;
    const members::SectionResponse r = s.evaluate(c);
    EXPECT_EQ(c.dec, 1e-4f);
    // Elastic fibres: N = (Ec Ag + Es As) * 1e-4.
    EXPECT_NEAR(r.axial, (57000 * std::sqrt(4000.0) * 384 + 29e6 * 6 * 0.7854) * 1e-4, 1e-3 * r.axial);
    EXPECT_EQ(m.words[kESU], 0.09f);  // a non-positive ESU is replaced for good
    EXPECT_EQ(out.text().find("WARNING"), std::string::npos);
  }
  // IELAS 1 and a compression the section cannot carry: 50 passes, then the
  // warning with the counter 51; no axial strain carries it, so the section
  // stands at the nearest state the laws give (its largest compression, short
  // of crushing the core on average: no code 8) and the solution ends.
  {
    Member m = rectangle_member(2, 2);
    rctest::Unit6 out;
    RcSection s(rc_section_arrays(m.rec, 0), rc_section_params(m.prop(), 0.0f, 7, false), &m.flp);
    step(s, 0.0f, 0.0f, true);
    const members::SectionResponse r = step(s, 0.0f, -1e8f);
    EXPECT_TRUE(std::isfinite(r.ea) && std::isfinite(r.axial) && std::isfinite(r.eiu));
    const std::string text = out.text();
    EXPECT_NE(text.find(" ** WARNING: NO. OF ITER FOR STABILITY ELE    7SEG.     1IS GREATER THAN    51"),
              std::string::npos);
    EXPECT_NE(text.find(" *** THE SOLUTION ENDS: STABILITY ELEMENT    7 SEGMENT   1 AT STEP       0 CANNOT CARRY ITS "
                        "AXIAL FORCE -1.0000E+08"),
              std::string::npos);
    EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 1);
    EXPECT_LT(r.axial, 0.0f);
    EXPECT_EQ(m.rec.array(k17LSONCE)[7], 0.0f);
    kv::ctl(kv::kISTOP) = 0;
  }
}

// Pulled to 1 % tension the concrete has cracked and the bars have yielded
// without hardening: a trace of stiffness is left (EA some 1e-12 of its set-up
// value), no use to the member. The section keeps its last usable rigidities
// and says so once.
TEST(RcSectionAnalysis, SectionWithoutStiffnessKeepsItsLastRigidities) {
  Member m = rectangle_member(2, 2);
  m.words[kIELAS] = 2;  // inelastic fibres, one pass: the imposed strain stands
  rctest::Unit6 out;
  RcSection s(rc_section_arrays(m.rec, 0), rc_section_params(m.prop(), 0.0f, 4, false), &m.flp);
  const members::SectionResponse r0 = step(s, 0.0f, 0.0f, true);
  ASSERT_GT(r0.ea, 1.0e9f);
  for (int i = 0; i < 2; ++i) {
    members::SectionCall c;
    c.dec = -0.005f;
    const members::SectionResponse r = s.evaluate(c);
    EXPECT_EQ(r.ea, r0.ea) << i;
    EXPECT_EQ(r.eiu, r0.eiu) << i;
    EXPECT_EQ(r.eiv, r0.eiv) << i;
    EXPECT_TRUE(std::isfinite(r.axial) && r.axial < 0.0f) << r.axial;
  }
  const std::string text = out.text();
  const std::string warning = " **** WARNING: STABILITY ELEMENT    4 SEG.     1 AT STEP=";
  const std::size_t first = text.find(warning);
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(warning, first + 1), std::string::npos) << text;
}

TEST(RcSectionAnalysis, NodalEndsAreSeparateSections) {
  // A type-170 record: end 2 works on its own twin arrays. With IELAS 0 a
  // converged end 1 takes the target force exactly, end 2 keeps its summed
  // force (here 0: no strain).
  std::array<float, kHeadWords + 1> h{};
  h[kNSEG] = 2; h[kYS] = 60000; h[kEM] = 29e6; h[kLIBN] = 3; h[kD1] = 24; h[kD2] = 16; h[kN1] = 2; h[kN2] = 2;
  h[kFPC] = 4000; h[kT2] = 1.5f; h[kIMATER] = 3; h[kIELAS] = 0; h[kNBAR1] = 3; h[kDBAR1] = 1; h[kNBAR2] = 3;
  h[kDBAR2] = 1; h[kTOTA] = 384; h[kG] = 1.5e6f; h[kESU] = 0.09f;
  const int nump = static_cast<int>(fibre_count(h.data()));
  h[kNUMP] = static_cast<float>(nump);
  RcMemberRecord rec;
  rec.layout = rc_layout(kNodalEndType, 2, nump);
  std::vector<float> words(static_cast<std::size_t>(rec.layout.nprop) + 1, 0.0f);
  for (int w = 1; w <= kHeadWords; ++w) words[static_cast<std::size_t>(w)] = h[static_cast<std::size_t>(w)];
  rec.prop = words.data();
  const auto n = static_cast<std::size_t>(nump);
  float ex = 0.0f, ey = 0.0f;
  sectlb(section_geometry(rec.prop),
         {{rec.array(kU), n}, {rec.array(kV), n}, {rec.array(kAREA), n}, {rec.array(kLENGTH), n}}, ex, ey);
  const RcSectionArrays a1 = rc_section_arrays(rec, 1), a2 = rc_section_arrays(rec, 2);
  EXPECT_NE(a1.e0, a2.e0);
  start_fibres(a1, rec.prop);
  start_fibres(a2, rec.prop);
  float flp = 0.0f;
  rctest::Unit6 out;
  RcSection s1(a1, rc_section_params(rec.prop, 0.0f, 1, false), &flp);
  RcSection s2(a2, rc_section_params(rec.prop, 0.0f, 1, false), &flp);
  members::SectionCall c;
  c.iseg = 2;
  c.end = 1;
  c.target_axial = 100.0f;
  EXPECT_EQ(s1.evaluate(c).axial, 100.0f);
  c.end = 2;
  EXPECT_EQ(s2.evaluate(c).axial, 0.0f);
  // Bending end 2 of segment 2 strains only the twin rows of segment 2.
  c.dcu = 1e-4f;
  c.target_axial = 0.0f;
  const members::SectionResponse r = s2.evaluate(c);
  EXPECT_GT(r.mu, 0.0f);
  for (int k = 1; k <= nump; ++k) {
    EXPECT_EQ(a1.e0[static_cast<std::size_t>(1 + (k - 1) * 2)], 0.0f);
    EXPECT_EQ(a2.e0[static_cast<std::size_t>((k - 1) * 2)], 0.0f);
  }
  EXPECT_NE(a2.e0[static_cast<std::size_t>(1 + (nump - 1) * 2)], 0.0f);
}

// The core's average strain counts only its fibres in compression: beyond
// ECU (0.004 without confinement, KE 0) it raises code 8 once with its
// message. The core of the rectangle (NU = NH = 2) is 4 x 4 cells of 21 / 4
// along V, at V = +-2.625 and +-7.875: bent about U with the curvature phi,
// its compressed half averages 5.25 phi whatever its other half does.
TEST(RcSectionAnalysis, CoreAverageStrainOfItsCompressedFibres) {
  struct Case {
    const char* what;
    float dec, dcu;
    bool beyond;
  };
  const Case cases[] = {
      {"uniform 0.0035", -0.0035f, 0.0f, false},
      {"uniform 0.0045", -0.0045f, 0.0f, true},
      // 5.25 x 0.0007 = 0.0036 on average, 0.0055 at the extreme cells
      {"bent to 0.0036", 0.0f, 0.0007f, false},
      // 5.25 x 0.001 = 0.00525 on average, 0 over the whole core
      {"bent to 0.00525", 0.0f, 0.001f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Member m = rectangle_member(2, 2);
    m.words[kIELAS] = 2;  // inelastic fibres, one pass: the imposed strain stands
    rctest::Unit6 out;
    RcSection s(rc_section_arrays(m.rec, 0), rc_section_params(m.prop(), 0.0f, 9, false), &m.flp);
    step(s, 0.0f, 0.0f, true);
    members::SectionCall call;
    call.dec = c.dec;
    call.dcu = c.dcu;
    s.evaluate(call);
    const float* lsonce = m.rec.array(k17LSONCE);
    EXPECT_EQ(lsonce[7], c.beyond ? 1.0f : 0.0f);
    if (c.beyond) {
      EXPECT_EQ(m.flp, 8.0f);
    }
    const std::string text = out.text();
    EXPECT_EQ(text.find("AVERAGE CONCRETE STRAIN IS GREATER THAN ECU OF    0.400000E-02") != std::string::npos,
              c.beyond)
        << text;
  }
}

}  // namespace
