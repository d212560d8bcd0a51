// The energy balance of decks whose structure is STABILITY members of every
// section family and layout (steel sections once per segment and at the
// segment ends, R/C sections at the segment ends): the members' elastic and
// plastic energy is the work done on them, so every balance closes to what
// the step leaves (the trapezoidal rule, the unbalanced force of a yielding
// step), and neither part is negative; a member that never left its elastic
// range reports no plastic energy. The hand-worked paths of each family are
// checked with its own decks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

struct BalanceCase {
  const char* deck;
  std::size_t balances;  // printed steps
  double error;          // largest relative error, per cent, allowed
};

class MemberBalance : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(MemberBalance, ClosesToTheStepError) {
  const BalanceCase& c = GetParam();
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path(c.deck)), "member_balance", 300);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<kvtest::EnergyBalance> e = kvtest::energy_balances(r.output);
  ASSERT_EQ(e.size(), c.balances) << r.output;
  for (std::size_t k = 0; k < e.size(); ++k) {
    EXPECT_LT(std::fabs(e[k].error), c.error) << "balance " << k + 1;
    EXPECT_GE(e[k].elastic, 0.0) << "balance " << k + 1;
    EXPECT_GE(e[k].plastic, 0.0) << "balance " << k + 1;
  }
}

// Balances that left out the members' plastic share were 9 to 55 % off.
INSTANTIATE_TEST_SUITE_P(Decks, MemberBalance,
                         ::testing::Values(BalanceCase{"stability_sol4_end_moments.dat", 40, 1e-4},
                                           BalanceCase{"stability_sol4_pinned_column.dat", 3, 0.15},
                                           BalanceCase{"stability2_sol4_case4.dat", 20, 1e-4},
                                           BalanceCase{"stability2_sol4_local_buckling.dat", 20, 1e-4},
                                           BalanceCase{"stability2_sol4_pinned_column.dat", 3, 0.15},
                                           // 10,000 steps with UNBAL F: the deck's
                                           // one-section twin closes to the same
                                           // -0.025 % at its end.
                                           BalanceCase{"rc_end_member_sol4_end_rotation.dat", 10, 0.03},
                                           // 3,000 steps with UNBAL F: -0.005 % at the end.
                                           BalanceCase{"rc_end_member_sol4_guided_push.dat", 3, 0.01},
                                           BalanceCase{"rc_end_member_sol4_tip_push.dat", 3, 0.15},
                                           BalanceCase{"rc_member_sol4_plane_bending.dat", 41, 1e-3}),
                         [](const auto& info) {
                           const std::string deck = info.param.deck;
                           return deck.substr(0, deck.find('.'));
                         });

// Steel members that signal no limit code are elastic, whatever bends
// them: the imperfect pinned columns pushed by their axial load to 0.9 of
// the Euler load (work the flexibility at set-up does not see, over a third of
// the input at the last step), and the column swinging under a ground step,
// report all their work as elastic energy and no plastic energy.
TEST(MemberBalance, MembersWithoutALimitCodeAreElastic) {
  for (const char* deck : {"stability_sol4_pinned_column.dat", "stability2_sol4_pinned_column.dat",
                           "stability_dynamics.dat"}) {
    const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path(deck)), "member_elastic", 300);
    ASSERT_EQ(r.status, 0) << deck << r.console;
    EXPECT_EQ(r.output.find("REACHES FIRST YIELD"), std::string::npos) << deck;
    const std::vector<kvtest::EnergyBalance> e = kvtest::energy_balances(r.output);
    ASSERT_FALSE(e.empty()) << deck;
    for (std::size_t k = 0; k < e.size(); ++k) {
      EXPECT_EQ(e[k].plastic, 0.0) << deck << " balance " << k + 1;
      EXPECT_GT(e[k].elastic, 0.0) << deck << " balance " << k + 1;
    }
  }
}

}  // namespace
