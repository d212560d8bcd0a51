// An R/C cantilever of four segments with elastic fibres (IELAS 0), 24 x 16
// in, L 120 in (tests/cases/rc_member_sol4_elastic_cycled_four_segments.dat):
// its top takes 266,650 lb along the axis, then its tip is driven along X to
// +4, 0, -4 and 0 in. An elastic member has one state for each position of
// its ends, whatever the path and the step: back at 0 in it is back at its
// length under its load, P L / EA by hand, and at +4 and -4 in it is as
// short as the other. The increments along the chord a step starts from
// leave out the chord's stretch as it turns, so a member of several segments
// shortened or lengthened with the step count (0.0053 in a return at 30
// steps a leg, halving as the steps doubled). The same member with a section
// at each end of a segment ('R/CONCRETE2') has the same EA and the same
// length under the load; without the stretch at its ends it came back
// 0.0053 in long at 30 steps a leg and 0.0013 in at 120 (in one segment
// 0.0044 in at 30).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Node 2's DX and DZ at each printed step of the output.
struct Tip {
  double dx = 0.0, dz = 0.0;
};
std::vector<Tip> printed_tips(const std::string& out) {
  std::vector<Tip> tips;
  std::istringstream in(out);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("GCS DISPLACEMENTS,") != std::string::npos && line.find("STEP:") != std::string::npos) {
      table = true;
      continue;
    }
    if (!table) continue;
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() == 7 && v[0] == 2.0) {
      tips.push_back({v[1], v[3]});
      table = false;
    }
  }
  return tips;
}

TEST(RcMemberLength, ElasticMemberOfSeveralSegmentsIsBackAtItsLengthAtAnyStepCount) {
  // EA of the gross concrete (57,000 sqrt(f'c) psi over 384 in^2) and of
  // the six 1.0-in bars (29.0E6 psi): 1.52098E9 lb.
  const double ea = 57000.0 * std::sqrt(4000.0) * 384.0 + 29.0e6 * 6.0 * std::numbers::pi / 4.0;
  const double load = 266650.0, length = 120.0;
  struct Row {
    double p;        // axial load (0: the load case left out)
    int steps;       // steps a leg
    bool end_pairs;  // 'R/CONCRETE2': a section at each end of a segment
    int segments = 4;
  };
  const Row rows[] = {{load, 30, false}, {load, 60, false}, {load, 120, false}, {0.0, 30, false},
                      {0.0, 120, false}, {load, 30, true},   {load, 120, true},  {0.0, 30, true},
                      {0.0, 120, true},  {load, 30, true, 1}};
  const std::string base = kvtest::read_file(kvtest::case_path("rc_member_sol4_elastic_cycled_four_segments.dat"));
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << (row.end_pairs ? "R/CONCRETE2" : "R/CONCRETE1") << ", "
                                      << row.segments << " segments, P " << row.p << ", " << row.steps
                                      << " steps a leg");
    std::string deck = base;
    if (row.end_pairs) {
      deck = kvtest::replaced(
          deck, "'R/CONCRETE1' 4 60000.0 29.0E6 3 24.0 16.0 0.0 0.0 4 6 4000.0 0.01 0.015 0.75 1.5\n",
          "'R/CONCRETE2' " + std::to_string(row.segments) + " 60000.0 29.0E6 3 24.0 16.0 0.0 0.0 4 6 4000.0 0.01 0.015 0.0 1.5\n");
    }
    if (row.p == 0.0) {
      deck = kvtest::replaced(deck,
                              "SOL4\n'AXIAL LOAD'\n0 20 0 T 0.0\n1 2 0 0 FZ -266650.0\n0 0 0 0 END 0\n"
                              "'P' 1.0 0.0 0.0 20\n'END' 0.0 0.0 0.0 0\n",
                              "");
    }
    const std::string n = std::to_string(row.steps);
    deck = kvtest::replaced(deck, "\n0 30 0 T 0.0\n", "\n0 " + n + " 0 T 0.0\n");
    for (const char* leg : {"'L0' 4.0", "'L1' 0.0", "'L2' -4.0", "'L3' 0.0"})
      deck = kvtest::replaced(deck, std::string(leg) + " 0.0 0.0 30\n", std::string(leg) + " 0.0 0.0 " + n + "\n");
    const auto r = kvtest::run_deck(
        deck, std::string(row.end_pairs ? "rc2" : "rc") + "_" + std::to_string(row.segments) + "_elastic_length_" + n,
        120);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    const std::vector<Tip> tips = printed_tips(r.output);
    // The load case's end (with the load), then the four legs' ends.
    const std::size_t first = row.p == 0.0 ? 0 : 1;
    ASSERT_EQ(tips.size(), first + 4);
    const double held = -row.p * length / ea;  // -0.0210378 in under the load
    if (first == 1) {
      EXPECT_NEAR(tips[0].dz, held, 1.0e-6);
    }
    const double dx[] = {4.0, 0.0, -4.0, 0.0};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(tips[first + k].dx, dx[k], 1.0e-5) << "leg " << k;
    // Back at 0 in: the length under the load, within 1E-4 in (0.5 % of
    // P L / EA).
    EXPECT_NEAR(tips[first + 1].dz, held, 1.0e-4) << "first return";
    EXPECT_NEAR(tips[first + 3].dz, held, 1.0e-4) << "second return";
    // At -4 in as short as at +4 in (the member bends the other way alike).
    EXPECT_NEAR(tips[first + 2].dz, tips[first].dz, 1.0e-4);
    EXPECT_LT(tips[first].dz, held - 0.05);  // it does shorten as it bends
  }
}

}  // namespace
