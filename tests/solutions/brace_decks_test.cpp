// A brace whose buckling, tension yield and turns fall inside the steps of a
// solution: driven through two cycles by "SOL" 4 and shaken by "SOL" 2
// (tests/cases/brace_driven.dat, brace_shaken.dat). The forces are worked out
// by hand from the brace's own rules; the shaken peak is the converged one.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "solution_harness.h"
#include "support/test_support.h"

namespace {

using soltest::lines_of;
using soltest::numbers_of;

kvtest::RunResult run_text(const std::string& deck, const std::string& tag) {
  return kvtest::run_deck(deck, tag);
}

std::string case_text(const std::string& name) { return kvtest::read_file(kvtest::case_path(name)); }

// The committed force of element 1 at every step, by the label of the
// load-step record the step belongs to.
std::map<std::string, std::vector<double>> forces_by_label(const std::string& out) {
  static const std::regex kHead(R"(BRACE FORCES\.\.\. +(\S+) +STEP:)");
  static const std::regex kLine(R"(^ {9}1 {4}1 +AXIAL +1 +2 )");
  std::map<std::string, std::vector<double>> f;
  std::string label;
  for (const std::string& l : lines_of(out)) {
    std::smatch m;
    if (std::regex_search(l, m, kHead)) {
      label = m[1];
    } else if (!label.empty() && std::regex_search(l, kLine)) {
      f[label].push_back(numbers_of(l).at(4));  // element, load, nodes, force
      label.clear();
    }
  }
  return f;
}

// Brace 100 long, E 29000, A 1, R 1, YS 36, shape 1: KE 290, PY 36,
// DY = 0.124138, KL/R = 100. Driven to +0.5, -0.5, +0.5, -0.5:
// - leg 1 yields at DY and ends on the plateau, 36 + 0.0001 (0.5 - DY);
// - leg 2 turns there (cycle 2) and unloads on KE to the cycle-2 buckling
//   load -30/100 PY = -10.8 at H = 2.727777 (D 0.338621): on along A-B,
//   sAB = 0.12/(-5 - 2.727777), to H = -4.027778: 36 (-0.3 + sAB (H - HA))
//   = -7.023494;
// - leg 3 turns on A-B below HH = -1.763 and reloads on KE onto C-D and D-E;
//   the growth at -0.5, G = (0.55 x 0.5/100 + 0.0002 x 0.25) 1.75 = 0.0049,
//   has moved E to HE = G L/DY + 1 = 4.947222 and D to (-1.208940,
//   0.323934): sDE = 0.109819, and at H = 4.027778 36 (1 + sDE (H - HE)) =
//   32.364980;
// - leg 4 turns on D-E above where D-E meets the elastic line through A
//   (H = 3.914): a cycle is counted and it unloads on KE to the cycle-3
//   buckling load -25/100 PY = -9 at H = 2.878751 (D 0.357362), then runs
//   along A-B, sAB = 0.07/(-5 - 2.878751), to H = -4.027778: -6.790963.
// The same at 12 and at 24 steps for each 0.5 in.
TEST(BraceDeck, DrivenThroughTwoCyclesBucklesInTheFourthLegAtAnyStep) {
  const kvtest::RunResult r = run_text(case_text("brace_driven.dat"), "brace_driven");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto f = forces_by_label(r.output);
  for (const char* run : {"A", "B"}) {
    SCOPED_TRACE(run);
    const std::string leg = run;
    const int n = leg == "A" ? 12 : 24;
    ASSERT_EQ(f.count(leg + "4"), 1u);
    ASSERT_EQ(f.at(leg + "1").size(), static_cast<std::size_t>(n));
    ASSERT_EQ(f.at(leg + "4").size(), static_cast<std::size_t>(2 * n));
    EXPECT_NEAR(f.at(leg + "1").back(), 36.0, 1.0e-4 * 36.0);
    EXPECT_NEAR(f.at(leg + "2").back(), -7.023494, 1.0e-4 * 7.02);
    EXPECT_NEAR(f.at(leg + "3").back(), 32.364980, 1.0e-4 * 32.4);
    EXPECT_NEAR(f.at(leg + "4").back(), -6.790963, 1.0e-4 * 6.79);
    // No step of the fourth leg passes the buckling load of its cycle.
    for (double p : f.at(leg + "4")) EXPECT_GE(p, -9.0 * (1.0 + 1.0e-5));
  }
}

// The peak displacement of node 2 along x over the time history.
double peak_of(const std::string& out) {
  const std::size_t at = out.find("GCS MAXIMUM DISPLACEMENTS");
  if (at == std::string::npos) return 0.0;
  for (const std::string& l : lines_of(out.substr(at))) {
    const std::vector<double> n = numbers_of(l);
    if (n.size() == 7 && n[0] == 2.0) return n[1];
  }
  return 0.0;
}

// Shaken, the brace buckles, yields and turns inside steps of 0.01 s; every
// step comes into equilibrium, and its peak is the converged 6.38 in at the
// step and at half of it.
TEST(BraceDeck, ShakenPeakSettlesAtTheStepAndAtHalfOfIt) {
  const std::string deck = case_text("brace_shaken.dat");
  const std::string at_01 = "0.0 0.01 2.0 386.4";
  ASSERT_NE(deck.find(at_01), std::string::npos);
  std::string halved = deck;
  halved.replace(halved.find(at_01), at_01.size(), "0.0 0.005 2.0 386.4");
  const kvtest::RunResult r01 = run_text(deck, "brace_shaken_01");
  const kvtest::RunResult r005 = run_text(halved, "brace_shaken_005");
  for (const kvtest::RunResult* r : {&r01, &r005}) {
    ASSERT_EQ(r->status, 0) << r->console;
    EXPECT_EQ(r->output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    EXPECT_NE(r->output.find("BRACE ELEMENT          1 BUCKLED AT STEP"), std::string::npos);
  }
  const double p01 = peak_of(r01.output);
  const double p005 = peak_of(r005.output);
  EXPECT_NEAR(p01, -6.38, 0.05 * 6.38);
  EXPECT_NEAR(p005, -6.38, 0.02 * 6.38);
  EXPECT_NEAR(p01, p005, 0.005 * 6.38);
}

}  // namespace
