// The frame member's transformations: of end actions to the joints, g = T u,
// and of joint displacements to the member, u = T' g, each component summed
// over k = 1..12 in turn. Checked bit for bit against that plain sum, on
// values whose sum depends on its order, and against hand values of a turned
// member.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "elements/beam_frame.h"

namespace {

using elements::frame::Mat12;

// Component i of T v (transposed: of T' v) in float, one term at a time:
// ((0 + T(i,1) v(1)) + T(i,2) v(2)) + ...
std::array<float, 12> plain_sum(const Mat12& t, const std::array<float, 12>& v, bool transposed) {
  std::array<float, 12> out{};
  for (int i = 0; i < 12; ++i) {
    float sum = 0.0f;
    for (int k = 0; k < 12; ++k)
      sum += t[static_cast<std::size_t>(transposed ? k + 12 * i : i + 12 * k)] * v[static_cast<std::size_t>(k)];
    out[static_cast<std::size_t>(i)] = sum;
  }
  return out;
}

struct JointCase {
  const char* name;
  float big;    // a term large enough to swallow the small ones in one order and not in another
  float small;
};

class ToJoints : public ::testing::TestWithParam<JointCase> {};

TEST_P(ToJoints, EachComponentIsTheSumInTheOrderOfItsTerms) {
  const JointCase& c = GetParam();
  Mat12 t{};
  std::array<float, 12> v{};
  for (int k = 0; k < 12; ++k) {
    v[static_cast<std::size_t>(k)] = (k % 3 == 0 ? c.big : c.small) * (k % 2 == 0 ? 1.0f : -1.0f);
    for (int i = 0; i < 12; ++i)
      t[static_cast<std::size_t>(i + 12 * k)] = 1.0f + 0.1f * static_cast<float>((i * 7 + k * 5) % 11);
  }
  std::array<float, 12> g{};
  elements::frame::to_joints(t, v.data(), g.data());
  const std::array<float, 12> ref = plain_sum(t, v, false);
  EXPECT_EQ(std::memcmp(g.data(), ref.data(), sizeof g), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(g[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)]) << i;

  std::array<float, 12> u{};
  elements::frame::to_local(t, v.data(), u.data());
  const std::array<float, 12> ref_local = plain_sum(t, v, true);
  EXPECT_EQ(std::memcmp(u.data(), ref_local.data(), sizeof u), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(u[static_cast<std::size_t>(i)], ref_local[static_cast<std::size_t>(i)]) << i;
}

INSTANTIATE_TEST_SUITE_P(Orders, ToJoints,
                         ::testing::Values(JointCase{"Plain", 3.0f, 0.7f}, JointCase{"SwallowedTerms", 1.0e8f, 3.0f},
                                           JointCase{"Tiny", 1.0e-30f, 7.0e-38f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A member along global Y: local x = Y, local y = -X, local z = Z in the four
// 3x3 blocks (T(row, col) at row + 12 col, a global row and a local column).
// The local end actions go back to X = -fy, Y = fx, Z = fz.
TEST(ToJoints, TurnedMemberTakesItsActionsToTheGlobalAxesAndBack) {
  Mat12 t{};
  for (int b = 0; b < 4; ++b) {
    const int o = 3 * b;
    t[static_cast<std::size_t>((o + 1) + 12 * (o + 0))] = 1.0f;   // local x = Y
    t[static_cast<std::size_t>((o + 0) + 12 * (o + 1))] = -1.0f;  // local y = -X
    t[static_cast<std::size_t>((o + 2) + 12 * (o + 2))] = 1.0f;   // local z = Z
  }
  std::array<float, 12> u{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::array<float, 12> g{};
  elements::frame::to_joints(t, u.data(), g.data());
  EXPECT_EQ(g, (std::array<float, 12>{-2, 1, 3, -5, 4, 6, -8, 7, 9, -11, 10, 12}));
  // And back: joint X, Y, Z displacements to local x = Y, y = -X, z = Z.
  std::array<float, 12> back{};
  elements::frame::to_local(t, g.data(), back.data());
  EXPECT_EQ(back, u);
}

// The block forms skip only T's zero blocks: on a T of transformation()'s
// form (with end offsets) they give the whole product's bits, on values whose
// sums depend on their order; and a non-finite value spreads as the whole
// product spreads it.
TEST_P(ToJoints, TheBlockFormsGiveTheWholeProductOfATransformation) {
  const JointCase& c = GetParam();
  std::array<float, 9> cts{}, bs{}, cte{}, be{};
  for (int q = 0; q < 9; ++q) {
    cts[static_cast<std::size_t>(q)] = 0.3f + 0.1f * static_cast<float>((q * 4) % 7);
    bs[static_cast<std::size_t>(q)] = q % 4 == 0 ? 0.0f : -12.0f + 3.0f * static_cast<float>(q);
    cte[static_cast<std::size_t>(q)] = -0.2f + 0.15f * static_cast<float>((q * 5) % 8);
    be[static_cast<std::size_t>(q)] = q % 3 == 1 ? 0.0f : 7.5f - 2.0f * static_cast<float>(q);
  }
  Mat12 t{};
  elements::frame::transformation(cts.data(), bs.data(), cte.data(), be.data(), t);
  std::array<float, 12> v{};
  for (int k = 0; k < 12; ++k)
    v[static_cast<std::size_t>(k)] = (k % 3 == 0 ? c.big : c.small) * (k % 2 == 0 ? 1.0f : -1.0f);
  const auto same_bits = [](const std::array<float, 12>& a, const std::array<float, 12>& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
  };
  for (int nan_at : {-1, 1, 7}) {
    std::array<float, 12> w = v;
    if (nan_at >= 0) w[static_cast<std::size_t>(nan_at)] = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 12> whole{}, blocks{};
    elements::frame::to_local(t.data(), w.data(), whole.data());
    elements::frame::to_local_blocks(t.data(), w.data(), blocks.data());
    EXPECT_TRUE(same_bits(whole, blocks)) << "to local, NaN at " << nan_at;
    elements::frame::to_joints(t.data(), w.data(), whole.data());
    elements::frame::to_joints_blocks(t.data(), w.data(), blocks.data());
    EXPECT_TRUE(same_bits(whole, blocks)) << "to joints, NaN at " << nan_at;
  }
}

}  // namespace
