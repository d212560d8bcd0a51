// What a run writes of its committed states (the history files, the closing
// maxima) does not depend on which steps it prints: a printed step and an
// unprinted one commit the same state with the same energies, also with
// corrections halved in their line search and with a step refused at a
// limit point.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The text with its time and date stamps masked.
std::string masked(const std::string& text) { return kvtest::mask_volatile(text); }

// The closing reports: everything from the first line holding `heading`.
std::string closing(const std::string& out, const std::string& heading) {
  const std::size_t at = out.find(heading);
  EXPECT_NE(at, std::string::npos) << heading;
  return at == std::string::npos ? std::string() : masked(out.substr(out.rfind('\n', at) + 1));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct DeckRun {
  kvtest::RunResult r;
  std::vector<std::string> histories;  // each unit's file, masked
};

DeckRun run(const std::string& deck, const std::string& tag, const std::vector<int>& units) {
  DeckRun out{kvtest::run_deck(deck, tag, 120), {}};
  for (int u : units) out.histories.push_back(masked(kvtest::read_file(out.r.dir / ("temp" + std::to_string(u) + ".out"))));
  return out;
}

// The yielding 3 x 3 x 5 frame under its ground record (IE3DBEAM members
// with IA_BILN hinge ends, many yielding and turning back, corrections
// halved in their line search), its first 300 steps, with the roof's sway,
// the energies and a base column's forces written every step: printed at
// every step, at every 7th and at none.
TEST(StepCommit, TimeHistoryCommitsTheSameStatesWhicheverStepsItPrints) {
  std::string deck = kvtest::read_file(kvtest::case_path("ie3dbeam_sol2_yielding_frame.dat"));
  deck = kvtest::replaced(deck, "0.0 0.005000 15.000000 386.4",
                          "0.0 0.005000 1.500000 386.4\n'JOINT FX' 96 20 0 0 0\nENERGY 0 21 0 0 0\nELE 1 22 0 0 0\nEND");
  std::vector<DeckRun> runs;
  for (const char* every : {"1", "7", "1000"}) {
    SCOPED_TRACE(every);
    runs.push_back(run(kvtest::replaced(deck, "\n1000 0 1502 F\n", std::string("\n") + every + " 1 1502 F\n"),
                       std::string("step_commit_th_") + every, {20, 21, 22}));
    ASSERT_EQ(runs.back().r.status, 0) << runs.back().r.console;
  }
  // The frame yields within the steps run, and the base column's records
  // hold 301 states (the start and every step).
  const DeckRun& quiet = runs.back();
  EXPECT_NE(quiet.r.output.find("YIELD AT"), std::string::npos);
  const std::vector<std::string> column = lines_of(quiet.histories[2]);
  ASSERT_GT(column.size(), 301u);
  const std::vector<std::string> energy = lines_of(quiet.histories[1]);
  ASSERT_GT(energy.size(), 301u);
  // The plastic energy (input, elastic, kinetic, plastic, ... of the last
  // record) is the work the yielding hinges dissipated: not zero.
  const std::vector<double> last = kvtest::row_numbers(energy.back());
  ASSERT_GE(last.size(), 5u) << energy.back();
  EXPECT_GT(last[3], 0.0) << energy.back();
  const std::string maxima = closing(quiet.r.output, "MAXIMUN VALUES FOR ALL STEPS");
  for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
    for (std::size_t u = 0; u < 3; ++u) EXPECT_EQ(runs[k].histories[u], quiet.histories[u]) << "run " << k << " unit " << u;
    EXPECT_EQ(closing(runs[k].r.output, "MAXIMUN VALUES FOR ALL STEPS"), maxima) << "run " << k;
  }
}

// An MR_END cantilever column with an IA_BILN base hinge (EI = 3.0E9, L =
// 100, My = 1.0E6) pushed to its yield load H = My/L = 10,000 and on to 1.2 H
// in four steps, its element history written every step: printed at every
// step, at every second and at none. With a post-yield ratio of 0.05 the base
// carries 1.2 My at 1.2 H; with none the first step past the yield meets a
// tangent that is not positive definite and is refused, and the committed
// state is that of the yield step: the base at My.
struct PushCase {
  const char* name;
  const char* ratio;   // the hinges' post-yield ratio field
  double base_moment;  // of the last committed state, by hand
  int status;          // 3 where the push ends at a limit point (a warning)
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class StepCommitPush : public ::testing::TestWithParam<PushCase> {};

TEST_P(StepCommitPush, PushoverCommitsTheSameStatesWhicheverStepsItPrints) {
  const PushCase& c = GetParam();
  std::string deck = kvtest::read_file(kvtest::case_path("mr_end_sol4_ia_biln.dat"));
  deck = kvtest::replaced(deck, "IA_BILN 1.0 0.05 ", std::string("IA_BILN 1.0 ") + c.ratio + " ");
  deck = kvtest::replaced(deck, "IA_BILN 0.0 0.05 ", std::string("IA_BILN 0.0 ") + c.ratio + " ");
  std::vector<DeckRun> runs;
  for (const char* every : {"1", "2", "1000"}) {
    SCOPED_TRACE(every);
    runs.push_back(run(kvtest::replaced(deck, "\n0 1 1 T 0.0\n", std::string("\n0 ") + every + " 1 T 0.0\n"),
                       std::string("step_commit_push_") + every, {20}));
    ASSERT_EQ(runs.back().r.status, c.status) << runs.back().r.console;
  }
  const DeckRun& quiet = runs.back();
  // The last record of forces: node 1's line (FZ, MY at 3 and 5) then node
  // 2's, ending in the yielded flag.
  const std::vector<std::string> lines = lines_of(quiet.histories[0]);
  ASSERT_GE(lines.size(), 4u);
  const std::vector<double> base = kvtest::row_numbers(lines[lines.size() - 4]);
  ASSERT_EQ(base.size(), 7u) << lines[lines.size() - 4];
  EXPECT_NEAR(std::fabs(base[5]), c.base_moment, 1e-5 * c.base_moment) << lines[lines.size() - 4];
  EXPECT_NEAR(std::fabs(base[3]), c.base_moment / 100.0, 1e-4 * c.base_moment / 100.0);
  const std::string maxima = closing(quiet.r.output, "MAXIMUM DISPLACEMENTS");
  for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
    EXPECT_EQ(runs[k].histories[0], quiet.histories[0]) << "run " << k;
    EXPECT_EQ(closing(runs[k].r.output, "MAXIMUM DISPLACEMENTS"), maxima) << "run " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Hinges, StepCommitPush,
                         ::testing::Values(PushCase{"Hardening", "0.05", 1.2e6, 0},
                                           PushCase{"Refused", "0.0", 1.0e6, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
