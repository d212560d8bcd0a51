// The door's energy pass on several threads: 80 axial springs between two
// nodes, on 8 material sets that they share, each at its own share of a
// common stretch so that some stay elastic and some yield. Each spring's two
// words are worked by hand, and the pass on 4 threads gives the words and
// the sums of the pass on one, bit for bit.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/thread_count.h"
#include "base/threads.h"
#include "elements/spring_model.h"
#include "elements/structure_pass.h"

namespace {

using stest::near_rel;

using kvtest::Threads;

class EnergyPassThreads : public stest::SpringModel {};

// Springs of L = 1 and KE = 100, elastic-perfectly plastic at PY = 10 s (set
// s = 1..8); spring e of set 1 + (e - 1) % 8 is a strut (ktype 1) whose
// stretch is node 2's u = 0.5: the element's deformation is u for every
// spring. Elastic (100 u <= PY): ESE = (100 u)^2 / 200, PSE = 0; yielded:
// ESE = PY^2 / 200, PSE = PY (u - PY / 100).
TEST_F(EnergyPassThreads, FourThreadsGiveTheWordsAndSumsOfOne) {
  nodes({{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 1, 0, 0, {7, 8, 9, 10, 11, 12}}}, 12);
  constexpr int kSets = 8;
  constexpr int kSprings = 80;
  for (int s = 1; s <= kSets; ++s) bilinear(100, 10.0f * s, 0, 100, 0.1f);
  for (int e = 1; e <= kSprings; ++e)
    element(2, "S" + std::to_string(e), {.set = float(1 + (e - 1) % kSets), .node_i = 1, .node_j = 2, .ktype = 1});
  solution(1, false);
  const double u = 0.5;
  step({{7, static_cast<float>(u)}});
  const kv::StepMode mode;
  const elements::structure::Tables t{.idisp = kv::ctl(kv::kUTOTAL), .iload = kv::ctl(kv::kPTOTAL)};
  std::vector<double> sums(12, 0.0);
  elements::structure::determine(mode, t, sums.data());

  auto pass = [&](int threads, std::vector<float>& words) {
    const Threads on(threads);
    words.assign(2 * kSprings, -1.0f);
    return elements::structure::energies(mode, t, words.data());
  };
  std::vector<float> one;
  std::vector<float> four;
  const elements::structure::Energies e1 = pass(1, one);
  const elements::structure::Energies e4 = pass(4, four);

  double estrn = 0.0;
  double eplas = 0.0;
  for (int e = 1; e <= kSprings; ++e) {
    const double py = 10.0 * (1 + (e - 1) % kSets);
    const double f = std::min(100.0 * u, py);
    const double ese = f * f / 200.0;
    const double pse = 100.0 * u > py ? py * (u - py / 100.0) : 0.0;
    EXPECT_TRUE(near_rel(one[2 * (e - 1)], ese)) << e;
    EXPECT_TRUE(near_rel(one[2 * (e - 1) + 1], pse)) << e;
    estrn += ese;
    eplas += pse;
  }
  EXPECT_TRUE(near_rel(e1.estrn, estrn)) << e1.estrn;
  EXPECT_TRUE(near_rel(e1.eplas, eplas)) << e1.eplas;
  EXPECT_EQ(std::memcmp(one.data(), four.data(), sizeof(float) * one.size()), 0);
  EXPECT_EQ(std::memcmp(&e1.estrn, &e4.estrn, sizeof(double)), 0) << e1.estrn << " " << e4.estrn;
  EXPECT_EQ(std::memcmp(&e1.eplas, &e4.eplas, sizeof(double)), 0) << e1.eplas << " " << e4.eplas;
}

}  // namespace
