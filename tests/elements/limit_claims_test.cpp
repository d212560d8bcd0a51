// Limit-state points are held by the first element, in element order, that
// reaches them at the commit. A pass that captures each element's effects
// on a worker logs the claims instead of deciding them; the replay in
// element order decides, whatever order the elements ran in. The page
// header's previous type is likewise known before the pass.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/limit_claims.h"
#include "elements/brace_stand_in.h"
#include "elements/claim_log.h"
#include "elements/eledsp.h"
#include "elements/spring_model.h"
#include "elements/structure_pass.h"
#include "materials/matdsp.h"

namespace {

using ctest::Capturing;
using ctest::ClaimLog;
using Op = ctest::ClaimOp;

void clear_points() {
  kv::solsta().lsflag.fill(0.0f);
  kv::solsta().lselem.fill(0);
}

class LimitClaims : public stest::SpringModel {
 protected:
  void SetUp() override {
    SpringModel::SetUp();
    materials::register_material(8, btest::test_brace);
    clear_points();
  }
  void TearDown() override {
    kv::set_claim_sink(nullptr);
    clear_points();
    materials::register_material(8, nullptr);
    materials::register_builtin_materials();
    SpringModel::TearDown();
  }
};

// The claim itself, element 7 for point 2, with and without a log on the
// thread: at once it takes a free point and leaves a held one; captured it
// leaves the flags as the pass began with them and logs the claim, once per
// point and element, with its group closed at the end of its scope.
TEST_F(LimitClaims, TakenAtOnceOrLoggedForTheReplay) {
  struct Case {
    const char* name;
    bool captured;
    int held_by;  // the element holding point 2 before the claim, 0: free
    int claims;   // how often element 7 claims point 2 in its commit
    bool taken;   // what the first claim answers
    int holder;   // who holds point 2 after the claims (before any replay)
    std::size_t logged;
  };
  const Case cases[] = {
      {"free_at_once", false, 0, 1, true, 7, 0},
      {"held_at_once", false, 3, 1, false, 3, 0},
      {"free_captured", true, 0, 1, true, 0, 1},
      {"held_captured", true, 3, 1, false, 3, 0},
      {"twice_captured", true, 0, 2, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_points();
    if (c.held_by != 0) kv::take_limit_point(2, c.held_by);
    ClaimLog log;
    std::vector<bool> answers;
    {
      std::optional<Capturing> on;
      if (c.captured) on.emplace(log);
      for (int i = 0; i < c.claims; ++i) {
        const kv::LimitClaim claim(2, 7);
        answers.push_back(static_cast<bool>(claim));
      }
    }
    EXPECT_EQ(answers[0], c.taken);
    for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_FALSE(answers[i]) << "claim " << i + 1;
    EXPECT_EQ(kv::solsta().lselem[2], c.holder);
    EXPECT_EQ(kv::solsta().lsflag[2], c.holder != 0 ? 1.0f : 0.0f);
    ASSERT_EQ(log.ops.size(), c.logged);
    for (const Op& o : log.ops) {
      EXPECT_EQ(o.point, 2);
      EXPECT_EQ(o.ielno, 7);
      EXPECT_TRUE(o.group);
      EXPECT_TRUE(o.closed);
    }
  }
}

// Two braces 200 long (KE = 1600, allowable elongation DU = 0.5) both pulled
// 0.7 in one step: each reports its excess elongation and claims point 3.
// Captured one by one in either order, neither takes the point on the
// worker; replayed in element order, element 1 holds it, as in the serial
// commit, unless an element (9) held it before the step.
TEST_F(LimitClaims, TwoBracesInOneStepLeaveThePointToTheLowerNumberWhateverOrderTheyRan) {
  nodes({{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 200, 0, 0, {7, 8, 9, 10, 11, 12}}}, 12);
  const int set = material(8, {320000.0f, 100.0f, 0.5f, 0.05f});
  const stest::SpringInput strut{.set = float(set), .node_i = 1, .node_j = 2, .ktype = 1, .length = 0.8f};

  struct Case {
    const char* name;
    std::vector<int> run_order;
    int held_before;
    int holder;
  };
  const Case cases[] = {
      {"in_order", {1, 2}, 0, 1},
      {"reversed", {2, 1}, 0, 1},
      {"held_before_the_step", {2, 1}, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_points();
    const int first = element(8, "FIRST", strut).ielno;
    const int second = element(8, "SECOND", strut).ielno;
    solution(1, false);
    if (c.held_before != 0) kv::take_limit_point(3, c.held_before);
    kv::solsta().istep = 4;
    step({{7, 0.7f}});
    take6();

    std::vector<ClaimLog> logs(2);
    for (int which : c.run_order) {
      const int n = which == 1 ? first : second;
      option(elements::kEleState, n);
      Capturing on(logs[static_cast<std::size_t>(which - 1)]);
      option(elements::kEleCommit, n);
    }
    EXPECT_EQ(stest::count_of(take6(), " ELONGATION AT "), 2);  // each brace reports its own
    EXPECT_EQ(kv::solsta().lselem[3], c.held_before);          // no worker decided
    for (int which : {1, 2}) {
      const ClaimLog& log = logs[static_cast<std::size_t>(which - 1)];
      ASSERT_EQ(log.ops.size(), c.held_before == 0 ? 1u : 0u) << which;
      for (const Op& o : log.ops) {
        EXPECT_EQ(o.point, 3);
        EXPECT_EQ(o.ielno, which == 1 ? first : second);
        EXPECT_FALSE(o.group);  // the brace's message does not depend on it
      }
    }
    for (const ClaimLog& log : logs) log.replay();
    EXPECT_EQ(kv::solsta().lselem[3], c.holder == 1 ? first : c.holder);
    EXPECT_EQ(kv::solsta().lsflag[3], 1.0f);
  }
}

// Springs (type 2) and braces (type 8) with a skipped record (type 0): each
// element's previous type is that of the last element before it that was
// not skipped, as eledsp's running type has it when it reaches the element.
TEST_F(LimitClaims, PreviousTypeOfEachElementIsKnownBeforeThePass) {
  nodes({{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 200, 0, 0, {7, 8, 9, 10, 11, 12}}}, 12);
  const int brace = material(8, {320000.0f, 100.0f, 0.5f, 0.05f});
  const int spring = bilinear(100, 10, 0, 10, 0.1f);
  const stest::SpringInput strut{.set = float(brace), .node_i = 1, .node_j = 2, .ktype = 1, .length = 0.8f};
  const stest::SpringInput axial{.set = float(spring), .node_i = 1, .node_j = 2, .ktype = 1};
  element(2, "S1", axial);
  element(2, "S2", axial);
  element(8, "B3", strut);
  element(2, "SKIPPED", axial);
  element(2, "S5", axial);
  element(8, "B6", strut);
  kv::izm(record(4)) = 0;
  std::vector<int> prev;
  elements::structure::previous_types(prev);
  EXPECT_EQ(prev, (std::vector<int>{0, 2, 2, 8, 8, 2}));

  // The serial pass's running type agrees at every element.
  solution(1, false);
  int ltype = 0;
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(ltype, prev[static_cast<std::size_t>(n - 1)]) << n;
    option(elements::kEleCommit, n, false, &ltype);
  }
}

}  // namespace
