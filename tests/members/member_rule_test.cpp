// The steel member rule driven through its set-up and state determination on
// hand-built records: the elastic condensation, the squash load and the full
// plastic moment of the box, eccentric loading points, segment lengths.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "member_fixture.h"
#include "members/steel/steel_member_rule.h"
#include "members/segment_routines.h"
#include "base/globals.h"

namespace {

using namespace members;

constexpr float kEm = 29.0e6f;
constexpr float kYs = 50000.0f;
constexpr float kG = 11.2e6f;

SectionWords rectangle() {
  SectionWords w;
  w.libn = kLibRectangle;
  w.d1 = 20;
  w.d2 = 10;
  w.n1 = 2;
  w.n2 = 4;
  return w;
}

SectionWords box() { return memtest::box_10x10_words(); }

struct Member {
  Member(const SectionWords& sw, int nseg, float xl, int istif = 1) {
    set.member.nseg = nseg;
    set.member.istif = istif;
    set.section.words = sw;
    set.section.tota = 90.25f;
    set.section.g = kG;
    set.section.law.imater = kLawBilinear;
    set.section.law.em = kEm;
    set.section.law.ys = kYs;
    set.section.law.ey = kYs / kEm;
    set.section.ielas = 1;
    nump = steel_fibre_count(sw);
    words.assign(static_cast<std::size_t>(stb_words(nseg, nump)), 0.0f);
    rec = StbMem(words.data(), nseg, nump);
    s.xl = xl;
    c.ielno = 3;
    c.state = &flp;
  }
  void setup() { hyst12(2, set, s, rec, c, p); }
  // One state determination for the 12 end increments (member axes).
  void step(const std::array<float, 12>& d) {
    for (int k = 1; k <= 12; ++k) rec.col(StbArray::DINC)(k) = d[k - 1];
    hyst12(3, set, s, rec, c, p);
  }
  float k(int r, int col) { return rec.square(StbArray::EEASAT)(r, col); }
  SteelMemberSet set;
  int nump = 0;
  std::vector<float> words;
  StbMem rec;
  MemberState s;
  MemberCall c;
  float flp = 0.0f;
  std::array<float, 12> p{};
};

class MemberRuleTest : public memtest::MemberOutputTest {};

TEST_F(MemberRuleTest, ElasticCondensationIsTheBeamStiffnessForAnySegmentCount) {
  // The reference: one segment of the whole length, which is the elastic beam.
  Member one(rectangle(), 1, 120);
  one.setup();
  for (int n : {1, 2, 8, 32}) {
    SCOPED_TRACE(n);
    Member m(rectangle(), n, 120);
    m.setup();
    for (int r = 1; r <= 12; ++r) {
      for (int col = 1; col <= 12; ++col) {
        const double scale = std::sqrt(std::fabs(double(one.k(r, r)) * one.k(col, col)));
        EXPECT_NEAR(m.k(r, col), one.k(r, col), 1e-5 * scale) << r << "," << col;
      }
    }
  }
  // And that beam, by hand: the rectangle's mesh EI about U and V.
  double eiu = 0, eiv = 0, a = 0;
  for (int j = 1; j <= one.nump; ++j) {
    const double ar = one.rec.col(StbArray::AREA)(j), u = one.rec.col(StbArray::U)(j),
                 v = one.rec.col(StbArray::V)(j);
    a += ar;
    eiu += kEm * ar * v * v;
    eiv += kEm * ar * u * u;
  }
  const double l = 120;
  EXPECT_NEAR(one.k(3, 3), kEm * a / l, 1e-5 * kEm * a / l);
  EXPECT_NEAR(one.k(1, 1), 12 * eiv / (l * l * l), 1e-5 * 12 * eiv / (l * l * l));
  EXPECT_NEAR(one.k(2, 4), -6 * eiu / (l * l), 1e-5 * 6 * eiu / (l * l));
  EXPECT_NEAR(one.k(4, 10), 2 * eiu / l, 1e-5 * 2 * eiu / l);
  EXPECT_NEAR(one.k(5, 11), 2 * eiv / l, 1e-5 * 2 * eiv / l);
  EXPECT_EQ(one.flp, 0.0f);
  EXPECT_EQ(output(), "");
}

// Hardening just enough to keep the yielded member invertible; one section
// pass, so that the section's own force stands.
void plastic(Member& m) {
  m.set.section.law.ratio3 = 1e-6f;
  m.set.section.ielas = 2;
}

TEST_F(MemberRuleTest, SquashLoadRaisesFirstYieldOnce) {
  Member m(box(), 1, 120);
  plastic(m);
  m.setup();
  // Shortening to a strain of 0.005 (2.9 EY): every fibre at YS.
  m.step({0, 0, 0, 0, 0, 0, 0, 0, -0.6f, 0, 0, 0});
  EXPECT_NEAR(m.p[8], -950000.0, 5.0);
  EXPECT_NEAR(m.p[2], 950000.0, 5.0);
  EXPECT_EQ(m.flp, 1.0f);
  EXPECT_EQ(m.rec.col(StbArray::LFLAG)(1), 2.0f);
  const std::string first = output();
  EXPECT_NE(first.find("**** STABILITY ELEMENT          3 SEGMENT NO.          1 REACHES FIRST YIELD,"
                       " MY DEFINED\n     AT STEP=     0\n"),
            std::string::npos);
  // Further shortening: the force stays at the squash load, no second message.
  m.flp = 0.0f;
  m.step({0, 0, 0, 0, 0, 0, 0, 0, -0.12f, 0, 0, 0});
  EXPECT_NEAR(m.p[8], -950000.0, 5.0);
  EXPECT_EQ(m.flp, 0.0f);
  EXPECT_EQ(output(), first);
  for (int r = 1; r <= 12; ++r) {
    for (int c = 1; c <= 12; ++c) EXPECT_TRUE(std::isfinite(m.k(r, c)));
  }
}

TEST_F(MemberRuleTest, EndRotationsBeyondThePlasticRangeGiveMp) {
  Member m(box(), 1, 120);
  plastic(m);
  m.setup();
  // Opposite end rotations about x: uniform curvature 0.01 rad/in about U.
  m.step({0, 0, 0, -0.6f, 0, 0, 0, 0, 0, 0.6f, 0, 0});
  EXPECT_NEAR(m.p[9], 3387500.0, 100.0);
  EXPECT_NEAR(m.p[3], -3387500.0, 100.0);
  EXPECT_EQ(m.flp, 1.0f);
}

TEST_F(MemberRuleTest, OneSegmentAtEccentricPointsKeepsItsStiffnessUnderZeroSteps) {
  SectionWords w = box();
  w.iecop = 1;
  w.eccx0 = 2;
  w.eccy0 = -1;
  Member m(w, 1, 120);
  m.set.member.iecop = 1;
  m.setup();
  std::array<float, 144> k0{};
  for (int i = 0; i < 144; ++i) k0[i] = m.rec.data(StbArray::EEASAT)[i];
  // The loading point off the centroid couples the axial force with the moments.
  EXPECT_NE(m.k(3, 5), 0.0f);
  for (int n = 0; n < 4; ++n) m.step({});
  for (int i = 0; i < 144; ++i) {
    EXPECT_NEAR(m.rec.data(StbArray::EEASAT)[i], k0[i], 1e-6 * std::fabs(k0[i]) + 1e-3) << i;
  }
  for (float f : m.p) EXPECT_EQ(f, 0.0f);
}

TEST_F(MemberRuleTest, AMemberWithoutStiffnessEndsTheSolution) {
  // No hardening: a fully yielded member has nothing left to condense. The
  // solution ends after the step (bit 0 of ISTOP); the member keeps its last
  // usable end stiffness and hands back finite forces, so nothing reaches the
  // report as NaN.
  Member m(box(), 2, 120);
  m.set.section.ielas = 2;
  m.setup();
  const std::vector<float> before(m.rec.data(StbArray::EEASAT), m.rec.data(StbArray::EEASAT) + 144);
  kv::ctl(kv::kISTOP) = 0;
  EXPECT_NO_THROW(m.step({0, 0, 0, 0, 0, 0, 0, 0, -0.6f, 0, 0, 0}));
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 1);
  kv::ctl(kv::kISTOP) = 0;
  EXPECT_NE(output().find(" *** STABILITY ELEMENT    3: ZERO"), std::string::npos);
  EXPECT_NE(output().find("THE SOLUTION ENDS: STABILITY ELEMENT    3"), std::string::npos);
  for (int i = 0; i < 144; ++i) EXPECT_EQ(m.rec.data(StbArray::EEASAT)[i], before[static_cast<std::size_t>(i)]) << i;
  for (float f : m.p) EXPECT_TRUE(std::isfinite(f));
  // A caller that steps once more still gets finite forces and the end.
  EXPECT_NO_THROW(m.step({0, 0, 0, 0, 0, 0, 0, 0, -0.01f, 0, 0, 0}));
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 1);
  kv::ctl(kv::kISTOP) = 0;
  for (float f : m.p) EXPECT_TRUE(std::isfinite(f));
}

TEST_F(MemberRuleTest, SegmentLengthsThatDoNotFitBecomeEqual) {
  // Five segments with 4 SMALL > XL: the layout's middle segment would be
  // negative.
  Member m(box(), 5, 100);
  m.set.member.small = 30;
  m.setup();
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(m.rec.col(StbArray::SLEN)(i), 20.0f);
  EXPECT_NE(output().find(" ** WARNING: STABILITY ELEMENT    3 SHORT SEGMENTS"), std::string::npos);
  // Six segments with room: 1, 3, 4, 6 short, 2 and 5 share the rest.
  Member s(box(), 6, 100);
  s.set.member.small = 10;
  s.setup();
  const float want[] = {10, 30, 10, 10, 30, 10};
  for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(s.rec.col(StbArray::SLEN)(i), want[i - 1]);
  EXPECT_FLOAT_EQ(s.rec.zseg()(6, 3, 2), 100.0f);
}

TEST_F(MemberRuleTest, HalfSineImperfection) {
  Member m(box(), 4, 100);
  m.set.member.ratix0 = 0.001f;
  m.setup();
  // Interior node 2 (between segments 2 and 3) at mid-length: x offset 0.1.
  EXPECT_NEAR(m.rec.col(StbArray::DIMP)(7), 0.1, 1e-6);
  EXPECT_EQ(m.rec.col(StbArray::DIMP)(8), 0.0f);
  EXPECT_NEAR(m.rec.col(StbArray::DIMP)(19), 0.0, 1e-7);  // end A
  // The chord of segment 1 includes the offset of its far end.
  const double dx = 0.1 * std::sin(3.1415925 / 4);
  EXPECT_NEAR(m.rec.col(StbArray::SLEN)(1), std::sqrt(25.0 * 25.0 + dx * dx), 1e-5);
}

}  // namespace

namespace {

// K44 - K4,10 of the condensed member under an axial compression P carried by
// every segment: it changes sign at the member's critical load of the
// symmetric (pinned-pinned) mode.
float pinned_mode_stiffness(int nseg, int istif, double p) {
  Member m(box(), nseg, 480, istif);
  m.setup();
  for (int i = 1; i <= nseg; ++i) {
    m.rec.table(StbArray::FLOC)(i, 3) = static_cast<float>(p);
    m.rec.table(StbArray::FLOC)(i, 9) = static_cast<float>(-p);
  }
  m.step({});
  return m.k(4, 4) - m.k(4, 10);
}

TEST_F(MemberRuleTest, PinnedColumnCriticalLoads) {
  const double pe = 3.1415926535 * 3.1415926535 * kEm * 285.4258 / (480.0 * 480.0);
  struct Case {
    int nseg, istif;
    double ratio;  // critical load over the Euler load
  };
  // Linearised segments: 12 EI/L^2 for one, converging with more; the
  // stability functions are exact for any count.
  for (const Case c : {Case{1, 1, 1.2159}, Case{2, 1, 1.0075}, Case{4, 1, 1.00051},
                       Case{1, 0, 1.0}, Case{8, 0, 1.0}}) {
    SCOPED_TRACE(c.nseg * 10 + c.istif);
    EXPECT_GT(pinned_mode_stiffness(c.nseg, c.istif, c.ratio * pe * (1 - 2.5e-4)), 0.0f);
    EXPECT_LT(pinned_mode_stiffness(c.nseg, c.istif, c.ratio * pe * (1 + 2.5e-4)), 0.0f);
  }
}

}  // namespace

namespace {

TEST_F(MemberRuleTest, StiffnessParameterReferencesAndBuckling) {
  // The second state determination takes the references; the same increments
  // then give SP = 1.
  Member m(box(), 2, 120);
  m.set.member.iauto = 1;
  m.setup();
  const std::array<float, 12> d{0.001f, 0, -0.0001f, 0, 0, 0, 0.002f, 0, -0.0002f, 0, 0, 0};
  m.step(d);
  EXPECT_EQ(m.s.ncall, 1);
  EXPECT_EQ(m.s.fnorm0, 0.0f);
  m.step(d);
  EXPECT_EQ(m.s.ncall, 2);
  EXPECT_GT(m.s.fnorm0, 0.0f);
  EXPECT_GT(m.s.work0, 0.0f);
  EXPECT_FLOAT_EQ(m.s.sp, 1.0f);
  EXPECT_EQ(m.flp, 0.0f);
  EXPECT_TRUE(std::isfinite(m.s.rneee));

  // Zero steps first: no reference can be taken, no parameter is formed and no
  // buckling is reported; the references come with the first real step.
  Member z(box(), 2, 120);
  z.set.member.iauto = 1;
  z.setup();
  for (int k = 0; k < 3; ++k) z.step({});
  EXPECT_EQ(z.s.fnorm0, 0.0f);
  EXPECT_EQ(z.s.sp, 0.0f);
  EXPECT_EQ(z.flp, 0.0f);
  z.step(d);
  EXPECT_GT(z.s.fnorm0, 0.0f);
  EXPECT_FLOAT_EQ(z.s.sp, 1.0f);
  EXPECT_TRUE(std::isfinite(z.s.sp));
  EXPECT_EQ(z.flp, 0.0f);
  EXPECT_EQ(output().find("BUCKLED"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MemberRuleTest, TracesOfSetUpAndStateDetermination) {
  SectionWords w = box();
  w.iecop = 1;
  Member m(w, 2, 120);
  m.set.member.iecop = 1;
  m.set.member.iauto = 1;
  m.c.trace = true;
  m.setup();
  m.step({0, 0, 0, 0, 0, 0, 0, 0, -0.01f, 0, 0, 0});
  m.step({0, 0, 0, 0, 0, 0, 0, 0, -0.01f, 0, 0, 0});
  const std::string out = output();
  for (const char* line : {
           "1THE STABILITY MEMBER     3 SECTIONAL LOCAL COORDINATE:\n",
           "1STABILITY ELEMENT    3 SEGMENT END\"S COORDINATES IN LONGITUDINAL DIRECTION\n",
           " THE INITIAL IMPERFECTION OF ELEMENT     3:\n",
           " SEGMENT     2 THE INITIAL ROTATIONAL MATRIX:\n",
           "1 THE STABILITY MEMBER  3 ASAT MATRIX:\n",
           " 1 THE FINAL EEASAT MATRIX AFTER CALL TRANK:\n",
           "1THE STABILITY MEMBER   3 INTERNAL DISPLACEMENT:\n",
           " *** STABILITY MEMBER  3 DISP. NORM =",
           "1ELEMENT  3 GDOF FORCES AT TWO-ENDS(FROM HYST12):\n",
           "1ELEMENT  3 GDOF FORCES AT ECCENTRICALLY LOADING POINT (FROM HYST12):\n",
       }) {
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
}

}  // namespace

namespace {

// End rotation of an imperfect pinned column (half-sine offsets of L/1000 at
// the segment joints, straight segments between them) brought to an axial
// force alpha*PE in `steps` equal load steps, each held by Newton iteration on
// the condensed member: end A pinned, end B free to shorten, both ends free to
// rotate about y.
double imperfect_end_rotation(int nseg, double alpha, int steps) {
  Member m(box(), nseg, 480);
  m.set.section.ielas = 0;
  m.set.member.ratix0 = 0.001f;
  m.setup();
  const double pe = 3.1415926535 * 3.1415926535 * kEm * 285.4258 / (480.0 * 480.0);
  const int free[3] = {9, 5, 11};
  double theta = 0.0;
  for (int k = 1; k <= steps; ++k) {
    const double p = alpha * pe * k / steps;
    for (int it = 0; it < 8; ++it) {
      const double r[3] = {m.p[8] + p, m.p[4], m.p[10]};
      if (it > 0 && std::fabs(r[0]) < 1e-6 * p && std::fabs(r[1]) + std::fabs(r[2]) < 1e-2) break;
      double a[3][4];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) a[i][j] = m.k(free[i], free[j]);
        a[i][3] = -r[i];
      }
      for (int c = 0; c < 3; ++c)
        for (int i = c + 1; i < 3; ++i) {
          const double f = a[i][c] / a[c][c];
          for (int j = c; j < 4; ++j) a[i][j] -= f * a[c][j];
        }
      double x[3];
      for (int i = 2; i >= 0; --i) {
        double sum = a[i][3];
        for (int j = i + 1; j < 3; ++j) sum -= a[i][j] * x[j];
        x[i] = sum / a[i][i];
      }
      std::array<float, 12> d{};
      for (int i = 0; i < 3; ++i) d[static_cast<std::size_t>(free[i] - 1)] = static_cast<float>(x[i]);
      theta += x[1];
      m.step(d);
    }
  }
  return std::fabs(theta);
}

TEST_F(MemberRuleTest, ImperfectPinnedColumnEndRotation) {
  // The member's forces follow its load steps with a lag of the order of one step, so the
  // rotation is taken at 200 and 800 steps and extrapolated to fine steps. Smooth closed
  // form pi*d0/L*alpha/(1 - alpha) at alpha 0.5. Straight segments through the half-sine
  // joints, each an exact beam-column, in equilibrium at every joint: 1.3 % under it with 8
  // segments, 0.08 % with 32. The member: 1.98 % and 0.11 % under. The extra comes from its
  // force recovery, not from the segment frames, deformations or the condensation: lfadjust
  // sets a segment's mean end moment to the section moment of its average curvature,
  // EI*kappa, which is the mean moment along the segment. In single curvature a
  // beam-column's end moments are smaller than that by P*kappa*h^2/12, a share
  // P*h^2/(12*EI) of them: 0.64 % with 8 segments and 0.04 % with 32 at 0.5 PE, hence the
  // square of the segment length h. With the beam-column's end moments there and the joints
  // in equilibrium the member would come within 0.05 % of the chain's figures. The member
  // solves its joints with zero loads and never returns the unbalance the stiffer moments
  // leave at them, so only part of the error reaches the end rotation; equilibrated joints
  // would fall further under.
  const double smooth = 3.1415926535 / 1000.0;
  struct Case {
    int nseg;
    double under;  // largest shortfall from the smooth closed form
  };
  for (const Case c : {Case{8, 0.021}, Case{32, 0.0015}}) {
    const double t200 = imperfect_end_rotation(c.nseg, 0.5, 200);
    const double t800 = imperfect_end_rotation(c.nseg, 0.5, 800);
    EXPECT_LT(t200, t800) << "finer steps lag less";
    const double fine = t800 + (t800 - t200) / 3.0;
    EXPECT_LT(fine, smooth) << c.nseg;
    EXPECT_GT(fine, smooth * (1.0 - c.under)) << c.nseg;
  }
}

// A box member of 8 segments (L 120, end A fixed) squashed to 0.3 of its squash load,
// then pushed sideways at end B by 2 in in 200 steps, end B turning by 1.5 times the
// chord rotation as a cantilever tip does (its end moment stays under 5 % of the base
// moment): the base yields. A member with no load along it obeys its statics: the end
// forces along and across it are equal and opposite, and the end moments with the
// lever of end B's forces about end A sum to zero (here to the second-order terms of
// one step, under 0.1 % of the base moment). A solution that carries its unbalance
// (UNBAL T) has the member carry its own: its end forces hold their share of it.
struct PushedMember {
  double axial_sum = 0.0, shear_sum = 0.0, moment_sum = 0.0, axial = 0.0, shear = 0.0, moment = 0.0;
};
// carried: the step loop carries its unbalance (UNBAL T).
PushedMember push_cantilever_member(bool carried) {
  Member m(box(), 8, 120);
  m.c.mode.carry_unbalance = carried;
  m.setup();
  std::array<float, 12> d{};
  const float dz = -0.3f * kYs * 120.0f / kEm / 10.0f;
  float xb = 0.0f, zb = 0.0f;
  for (int k = 0; k < 10; ++k) {
    d.fill(0.0f);
    d[8] = dz;
    zb += dz;
    m.step(d);
  }
  for (int k = 0; k < 200; ++k) {
    d.fill(0.0f);
    d[6] = 0.01f;
    d[10] = 1.5f * 0.01f / 120.0f;
    xb += 0.01f;
    m.step(d);
  }
  const auto& p = m.p;
  PushedMember r;
  r.axial_sum = double(p[2]) + p[8];
  r.shear_sum = double(p[0]) + p[6];
  r.moment_sum = double(p[4]) + p[10] + (120.0 + zb) * double(p[6]) - double(xb) * p[8];
  r.axial = std::fabs(p[8]);
  r.shear = std::fabs(p[6]);
  r.moment = std::fabs(p[4]);
  return r;
}

TEST_F(MemberRuleTest, CarriedUnbalanceKeepsAYieldedMembersEndForcesInBalance) {
  const PushedMember r = push_cantilever_member(true);
  EXPECT_GT(r.moment, 2.5e6);  // past the yield moment 50,000 x 57 = 2.85e6 less the axial share
  // Held at its squashed length, the yielded member sheds axial force (285,000 before the push).
  EXPECT_GT(r.axial, 1.5e5);
  EXPECT_LT(std::fabs(r.axial_sum), 1e-5 * r.axial);
  EXPECT_LT(std::fabs(r.shear_sum), 1e-5 * r.shear);
  EXPECT_LT(std::fabs(r.moment_sum), 1e-3 * r.moment);
}

}  // namespace
