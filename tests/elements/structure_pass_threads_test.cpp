// A state determination of the structure on several threads gives the same
// bits as on one: the unbalance sums, every word of every element record,
// what unit 6 received and the journal's pending notes. The one-thread
// determination of the same committed state is the oracle for the bits; the
// sums also meet the hand value of the springs' rule.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <vector>

#include "support/thread_count.h"
#include "base/threads.h"
#include "elements/spring_model.h"
#include "elements/structure_pass.h"

namespace {

using stest::near_rel;

using kvtest::Threads;

class StructurePassThreads : public stest::SpringModel {
 protected:
  struct Result {
    elements::structure::Determined d;
    std::vector<double> sums;
    std::vector<float> records;  // every element's record, word by word
    std::string unit6;
    bool notices = false;
  };

  Result determine(int threads) {
    const Threads t(threads);
    Result r;
    r.sums.assign(static_cast<std::size_t>(kv::ctl(kv::kNEQ)), 0.0);
    r.d = elements::structure::determine(step_mode, {.idisp = kv::ctl(kv::kUTOTAL), .iload = kv::ctl(kv::kPTOTAL)},
                                         r.sums.data());
    for (int n = 1; n <= kv::ctl(kv::kNELEM); ++n)
      for (int k = 0; k < kRecordWords; ++k) r.records.push_back(rword(n, k));
    r.unit6 = take6();
    r.notices = elements::structure::notices_held();
    return r;
  }
};

// Sixteen axial springs side by side between two nodes, KE = 100, PY = 2, 4,
// .., 16 (eight sets, each serving two springs), node 2 moved u along x.
// A spring keeps min(100 u, PY) and leaves the rest, 100 u - PY where it
// yields, to node 1 (+) and node 2 (-): for u = 0.15 the springs with PY < 15
// leave 2 sum_{i=1..7} (15 - 2 i) = 98; for u = 0.35 all leave
// 2 sum_{i=1..8} (35 - 2 i) = 416; for u = 0.01 none yields.
TEST_F(StructurePassThreads, SameBitsOnOneAndFourThreads) {
  nodes({{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 1, 0, 0, {7, 8, 9, 10, 11, 12}}}, 12);
  for (int i = 1; i <= kMaxElements; ++i) {
    const int set = i <= kMaxSets ? bilinear(100, 2.0f * i, 0, 10, 0.1f) : i - kMaxSets;
    element(2, "S" + std::to_string(i), {.set = float(set), .node_i = 1, .node_j = 2, .ktype = 1});
  }
  solution(1, false);
  elements::structure::hold(true);
  elements::structure::parallel_from(1);
  take6();  // the records' echo

  struct Case {
    const char* name;
    float u;
    double unbalance;  // at node 1 along x
  };
  const Case cases[] = {
      {"seven_of_sixteen_yield", 0.15f, 2 * ((15.0 - 2) + (15.0 - 4) + (15.0 - 6) + (15.0 - 8) + (15.0 - 10) +
                                             (15.0 - 12) + (15.0 - 14))},
      {"all_yield", 0.35f, 2 * (8 * 35.0 - 2 * 36.0)},
      {"none_yield", 0.01f, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    step({{7, c.u}});
    const Result one = determine(1);
    const Result four = determine(4);
    EXPECT_TRUE(near_rel(one.sums[0], c.unbalance));
    EXPECT_TRUE(near_rel(one.sums[6], -c.unbalance));
    EXPECT_EQ(four.d.threads, 4);
    EXPECT_EQ(four.d.tangent_changed, one.d.tangent_changed);
    EXPECT_EQ(four.d.failed, one.d.failed);
    EXPECT_EQ(four.d.unbalanced, one.d.unbalanced);
    ASSERT_EQ(four.sums.size(), one.sums.size());
    EXPECT_EQ(std::memcmp(four.sums.data(), one.sums.data(), one.sums.size() * sizeof(double)), 0);
    ASSERT_EQ(four.records.size(), one.records.size());
    EXPECT_EQ(std::memcmp(four.records.data(), one.records.data(), one.records.size() * sizeof(float)), 0);
    EXPECT_EQ(four.unit6, one.unit6);
    EXPECT_EQ(four.notices, one.notices);
  }
  elements::structure::parallel_from(0);
  elements::structure::hold(false);
}

}  // namespace
