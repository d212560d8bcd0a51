// The fibre-section routine's sums where fibres mirrored about an axis cancel:
// a section symmetric about V and bent about U has no first moment of its
// tangents along U, no product and no moment about V. Float sums of the
// mirrored halves leave only rounding there, and that rounding must decide
// nothing: the principal angle stays 0 and the moment about V is 0. A real
// asymmetry, however small beside the section, still turns the axes as the
// closed form says.
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>

#include <gtest/gtest.h>

#include "members/fibre_section.h"
#include "base/globals.h"

namespace {

using members::PrincipalAxes;
using members::SectionSums;

// A 2 x 4 half-mesh (U 1.5 and 4.5, V -7.5 ... 7.5) of a bent section past
// its peak: tangent rigidities of both signs, mirrored to negative U. The
// tangents are such that both centroidal rigidities nearly vanish (softened
// concrete on one face, unloading on the other), so the rounding of the
// mirrored halves is of the size of the rigidities themselves.
constexpr float kU[2] = {1.5f, 4.5f};
constexpr float kV[4] = {-7.5f, -2.5f, 2.5f, 7.5f};
constexpr float kSoftened[2][4] = {{-2420448.25f, 1844007.25f, -535288.438f, -177087.234f},
                                   {17517.9043f, -106730.203f, 109991.953f, 122422.188f}};

// Fibres in mesh order: the half at positive U, then its mirror.
SectionSums mirrored_sums(const float (&t)[2][4]) {
  SectionSums s;
  for (float side : {1.0f, -1.0f}) {
    for (int c = 0; c < 2; ++c) {
      for (int r = 0; r < 4; ++r) members::add_fibre(s, t[c][r], side * kU[c], kV[r]);
    }
  }
  return s;
}

TEST(FibreSectionRounding, MirroredHalvesThatCancelOnlyToRoundingKeepTheAxes) {
  const SectionSums s = mirrored_sums(kSoftened);
  // The fixture is what it claims: the mirrored sums are rounding, not zero,
  // and both rigidities about the centroid are within a few units of it.
  ASSERT_NE(s.esu0, 0.0f);
  ASSERT_NE(s.eiuv0, 0.0f);
  ASSERT_LT(std::fabs(s.esu0), 1e-6f * s.esu_abs);
  ASSERT_LT(std::fabs(s.eiuv0), 1e-6f * s.eiuv_abs);
  // Taken at face value, these sums turn the axes by 1.535 rad (and the
  // sign of the rounding flips them from one step to the next).
  for (float before : {0.0f, 0.7f}) {
    const PrincipalAxes p = members::principal_axes(s, before, 9.0f, 9.0f);
    EXPECT_FALSE(p.degenerate);
    EXPECT_EQ(p.beta, 0.0f);
    EXPECT_EQ(p.uc0, 0.0f);
    EXPECT_EQ(p.eiuv1, 0.0f);
    // With the angle 0 the rigidities are the centroidal ones themselves.
    EXPECT_EQ(p.eiu, p.eiu1);
    EXPECT_EQ(p.eiv, p.eiv1);
    EXPECT_EQ(p.vc0, s.esv0 / s.ea0);
  }
}

struct AsymmetricCase {
  const char* what;
  float t[4];                  // tangent rigidity of each fibre
  float u[4], v[4];
  float beta, eiu, eiv;        // closed form
};

TEST(FibreSectionRounding, RealAsymmetryStillTurnsTheAxes) {
  const float pi = std::numbers::pi_v<float>;
  const AsymmetricCase cases[] = {
      // Four fibres at (+-1, +-1), the one at (1, 1) yielded to half its
      // tangent (biaxial bending): centroid (-1/7, -1/7), EIU1 = EIV1 =
      // 3.5 - 3.5/49 = 24/7, EIUV1 = -0.5 - 3.5/49 = -4/7: equal rigidities,
      // so the axes turn by -pi/4 to 24/7 -+ 4/7.
      {"one corner yielded", {0.5f, 1.0f, 1.0f, 1.0f}, {1, -1, 1, -1}, {1, 1, -1, -1}, -pi / 4, 20.0f / 7, 4.0f},
      // A product of 1.5 beside EIU1 = 4.5 and EIV1 = 18.5 (8 %), centroid at
      // the origin: beta = atan2(3, 14) / 2 = 0.1053, principal 11.5 -+
      // sqrt(49 + 2.25).
      {"small product", {1.0f, 1.0f, 1.0f, 1.0f}, {3, -3, 0.5f, -0.5f}, {0, 0, 1.5f, -1.5f},
       0.5f * std::atan2(3.0f, 14.0f), 11.5f - std::sqrt(51.25f), 11.5f + std::sqrt(51.25f)},
  };
  for (const AsymmetricCase& c : cases) {
    SCOPED_TRACE(c.what);
    SectionSums s;
    for (int k = 0; k < 4; ++k) members::add_fibre(s, c.t[k], c.u[k], c.v[k]);
    const PrincipalAxes p = members::principal_axes(s, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p.beta, c.beta, 1e-6);
    EXPECT_NEAR(p.eiu, c.eiu, 1e-5 * c.eiv);
    EXPECT_NEAR(p.eiv, c.eiv, 1e-5 * c.eiv);
  }
}

// Fibre forces of the section above under compression and bending about U,
// 0.7 times as large in the outer column: mirrored to negative U.
constexpr float kRowForce[4] = {-21345.7f, -9876.5f, 3210.9f, 15234.6f};

members::FibreForce mirrored_force(int i) {
  const int k = i - 1;
  const float side = k < 8 ? 1.0f : -1.0f;
  const int c = (k % 8) / 4, r = k % 4;
  return {side * kU[c], kV[r], kRowForce[r] * (c == 0 ? 1.0f : 0.7f)};
}

TEST(FibreSectionRounding, MirroredForcesHaveNoMomentAboutTheMirrorAxis) {
  PrincipalAxes ax;
  // By hand: MU = 2 (1 + 0.7) sum(F v) = 3.4 (160092.75 + 24691.25 + 8027.25
  // + 114259.5) = 1,044,040.55.
  const members::OriginMoments m = members::origin_moments(ax, 16, mirrored_force);
  EXPECT_EQ(m.mv, 0.0f);
  EXPECT_NEAR(m.mu, 1044040.55, 0.5);
  // The same forces 1 % larger on the negative side: a real moment about V,
  // -sum(F u) = 0.01 (1.5 + 0.7 * 4.5) sum(F) = 0.01 * 4.65 * (-12776.7) = -594.12.
  const members::OriginMoments a = members::origin_moments(ax, 16, [](int i) {
    members::FibreForce f = mirrored_force(i);
    if (f.u < 0.0f) f.force *= 1.01f;
    return f;
  });
  EXPECT_NEAR(a.mv, 0.01 * 4.65 * -12776.7, 0.1);
}

TEST(FibreSectionRounding, BeyondRoundingKeepsWhatTheTermsCannotMake) {
  struct Case {
    float sum, magnitude;
    int terms;
    float kept;
  };
  const Case cases[] = {
      {0.0039f, 461909.6f, 16, 0.0f},     // within 16 eps of the magnitudes: rounding
      {-0.5f, 461909.6f, 16, 0.0f},
      {1.0f, 461909.6f, 16, 1.0f},        // beyond: a real sum
      {3.0f, 0.0f, 0, 3.0f},              // nothing known of the terms: kept
      {0.0f, 0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(members::beyond_rounding(c.sum, c.magnitude, c.terms), c.kept) << c.sum;
}

}  // namespace

namespace {

// A section whose axial passes fail holds a force its member did not ask for:
// the run counts one warning per member (its once-flag), however often the
// passes fail again, and a warning without a flag word is not counted.
TEST(AxialPassWarning, CountedOncePerMember) {
  kv::reset_globals();
  float once = 0.0f;
  members::warn_axial_passes(3, 2, 51, 1.5e3f, &once);
  EXPECT_EQ(once, 1.0f);
  EXPECT_EQ(kv::fault_count().warnings, 1);
  members::warn_axial_passes(3, 4, 51, 2.0e3f, &once);
  members::count_axial_passes(3, 1, 51, &once);
  EXPECT_EQ(kv::fault_count().warnings, 1);
  float other = 0.0f;
  members::count_axial_passes(4, 1, 51, &other);
  EXPECT_EQ(kv::fault_count().warnings, 2);
  members::warn_axial_passes(5, 1, 51, 1.0f, nullptr);
  EXPECT_EQ(kv::fault_count().warnings, 2);
  EXPECT_EQ(kv::fault_count().errors, 0);
  kv::reset_globals();
}

}  // namespace

// The moments of mesh arrays, four fibres at a time, are those of one fibre
// at a time bit for bit, at any angle and count. Axes that do not turn take
// the mesh points as they stand: signed zeros, cancelling forces and a zero
// moment included; an angle whose cosine rounds to 1 still turns.
TEST(FibreSectionRounding, MomentsOfMeshArraysAreThoseOfOneFibreAtATime) {
  // Seven fibres with zero coordinates of both signs and forces that cancel
  // about U and V, then fibres of forces far apart in size, so that every
  // lane's order of addition shows in its rounding.
  constexpr int kMost = 61;
  float mu[kMost] = {-0.0f, 0.0f, 4.5f, -4.5f, -0.0f, 4.5f, 0.0f};
  float mv[kMost] = {7.5f, -0.0f, -0.0f, 2.5f, -7.5f, 2.5f, 7.5f};
  float mf[kMost] = {1250.0f, -830.5f, 0.0f, -1250.0f, -0.0f, 1250.0f, -1250.0f};
  std::uint32_t x = 987654u;
  auto next = [&x]() {  // a fixed sequence in (-1, 1)
    x = x * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<std::int32_t>(x)) / 2147483648.0f;
  };
  for (int k = 7; k < kMost; ++k) {
    mu[k] = next() * 12.0f;
    mv[k] = next() * 8.0f;
    mf[k] = next() * (k % 3 == 0 ? 4.0e6f : k % 3 == 1 ? 1.3f : 2.0e-4f);
  }
  auto force = [&](int k) { return mf[k]; };
  auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  for (float beta : {0.0f, -0.0f, 0.37f, -1.2f}) {
    for (int n : {4, 7, 9, 16, 23, kMost}) {
      PrincipalAxes ax;
      ax.beta = beta;
      const members::OriginMoments one =
          members::origin_moments(ax, n, [&](int i) { return members::FibreForce{mu[i - 1], mv[i - 1], mf[i - 1]}; });
      for (bool finite_mesh : {false, true}) {
        const members::OriginMoments four = members::origin_moments(ax, n, mu, mv, force, finite_mesh);
        EXPECT_EQ(bits(four.mu), bits(one.mu)) << beta << " " << n;
        EXPECT_EQ(bits(four.mv), bits(one.mv)) << beta << " " << n;
        EXPECT_EQ(bits(four.axial), bits(one.axial)) << beta << " " << n;
      }
    }
  }
  // By hand, the first seven: MU = 1250 (7.5 - 2.5 + 2.5 - 7.5) = 0 and
  // MV = -1250 (4.5 + 4.5) = -11250.
  PrincipalAxes ax;
  const members::OriginMoments m = members::origin_moments(ax, 7, mu, mv, force, true);
  EXPECT_EQ(m.mu, 0.0f);
  EXPECT_EQ(m.mv, -11250.0f);
  // cos(1e-5) rounds to 1 in float, but the sine turns a point at U = 0 by
  // 1e-5 V: a force of 1000 at V = 1000 has MV = -1000 (1e-5 1000) = -10,
  // whether the fibre is one of four or the one left over.
  ax.beta = 1e-5f;
  ASSERT_EQ(std::cos(ax.beta), 1.0f);
  const float zeros[5] = {}, thousands[5] = {1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f};
  auto thousand = [](int) { return 1000.0f; };
  EXPECT_NEAR(members::origin_moments(ax, 1, zeros, thousands, thousand, true).mv, -10.0f, 1e-4f);
  EXPECT_NEAR(members::origin_moments(ax, 5, zeros, thousands, thousand, true).mv, -50.0f, 5e-4f);
}

// Fibres added four at a time give the sums of add_fibre one fibre at a time
// bit for bit, whatever the count (a whole number of fours or not), with
// rigidities of both signs and magnitudes far apart (so that every lane's
// order of addition shows in its rounding) and a few zeros of both signs.
TEST(FibreSectionSums, FibresAddedFourAtATimeAreTheSumsOfOneAtATime) {
  constexpr int kMost = 23;
  float et[kMost], area[kMost], u[kMost], v[kMost], force[kMost];
  std::uint32_t x = 12345u;
  auto next = [&x]() {  // a fixed sequence in (-1, 1)
    x = x * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<std::int32_t>(x)) / 2147483648.0f;
  };
  for (int k = 0; k < kMost; ++k) {
    et[k] = next() * (k % 3 == 0 ? 3.0e7f : k % 3 == 1 ? 1.7f : 1.0e-5f);
    area[k] = 0.5f + next() * 0.25f;
    u[k] = k % 5 == 0 ? -0.0f : next() * 12.0f;
    v[k] = k % 7 == 0 ? 0.0f : next() * 8.0f;
    force[k] = next() * (k % 2 == 0 ? 1.0e5f : 3.0f);
  }
  auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  for (int n : {0, 3, 4, 7, 8, 16, kMost}) {
    SCOPED_TRACE(n);
    SectionSums one;
    float axial_one = 0.25f;
    for (int k = 0; k < n; ++k) {
      members::add_fibre(one, et[k] * area[k], u[k], v[k]);
      axial_one += force[k];
    }
    SectionSums four;
    const float axial_four = members::add_fibres(four, n, et, area, u, v, 0.25f, [&](int k) { return force[k]; });
    EXPECT_EQ(bits(axial_four), bits(axial_one));
    EXPECT_EQ(four.terms, one.terms);
    const float SectionSums::*fields[] = {&SectionSums::ea0,  &SectionSums::esu0,    &SectionSums::esv0,
                                          &SectionSums::eiu0, &SectionSums::eiv0,    &SectionSums::eiuv0,
                                          &SectionSums::esu_abs, &SectionSums::esv_abs, &SectionSums::eiuv_abs};
    for (const auto field : fields) EXPECT_EQ(bits(four.*field), bits(one.*field));
  }
}
