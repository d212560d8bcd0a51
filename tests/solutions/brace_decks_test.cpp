// A brace, and a local-buckling tube on the brace element, whose buckling,
// tension yield and turns fall inside the steps of a solution: driven through
// two cycles by "SOL" 4 and shaken by "SOL" 2 (tests/cases/brace_driven.dat,
// brace_shaken.dat, locbkl_driven.dat, locbkl_shaken.dat). The forces are
// worked out by hand from the member's own rules; the shaken brace's peak is
// the converged one, the tube's settles as the step halves.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <utility>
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

// Where a force report names its step, and the line of element 1's axial
// force (tension positive) in it.
struct ForceLines {
  std::regex head;     // its group 1 is the label of the load-step record
  std::regex line;
  std::size_t column;  // of the force among the line's numbers
};

// A BRACE element: element, load, nodes, force.
const ForceLines& brace_lines() {
  static const ForceLines k{std::regex(R"(BRACE FORCES\.\.\. +(\S+) +STEP:)"),
                            std::regex(R"(^ {9}1 {4}1 +AXIAL +1 +2 )"), 4};
  return k;
}

// An IE3DBEAM: the step's label line, then its end J's force along the axis.
const ForceLines& ie3dbeam_lines() {
  static const ForceLines k{std::regex(R"(^ +(\S+) +STEP: +\d+ FACTOR:)"),
                            std::regex(R"(^ +FORCE +2 )"), 1};
  return k;
}

// The committed force of element 1 at every step, by the label of the
// load-step record the step belongs to.
std::map<std::string, std::vector<double>> forces_by_label(const std::string& out,
                                                           const ForceLines& k = brace_lines()) {
  std::map<std::string, std::vector<double>> f;
  std::string label;
  for (const std::string& l : lines_of(out)) {
    std::smatch m;
    if (std::regex_search(l, m, k.head)) {
      label = m[1];
    } else if (!label.empty() && std::regex_search(l, k.line)) {
      f[label].push_back(numbers_of(l).at(k.column));
      label.clear();
    }
  }
  return f;
}

// The runs of a driven deck, each of its legs labelled run + 1, 2, ... with n
// steps in the first and 2n in the others: each leg ends at its hand value
// (within rel of it), and no step of the legs named passes the load floor.
void expect_legs(const std::string& out, const std::vector<std::pair<std::string, int>>& runs,
                 const std::vector<double>& ends, double rel, double floor,
                 const std::vector<std::string>& floor_legs, const ForceLines& k = brace_lines()) {
  const auto f = forces_by_label(out, k);
  const std::string last = std::to_string(ends.size());
  for (const auto& [run, n] : runs) {
    SCOPED_TRACE(run);
    ASSERT_EQ(f.count(run + last), 1u);
    ASSERT_EQ(f.at(run + "1").size(), static_cast<std::size_t>(n));
    ASSERT_EQ(f.at(run + last).size(), static_cast<std::size_t>(2 * n));
    for (std::size_t leg = 1; leg <= ends.size(); ++leg) {
      const double end = ends[leg - 1];
      EXPECT_NEAR(f.at(run + std::to_string(leg)).back(), end, rel * std::fabs(end)) << leg;
    }
    for (const std::string& leg : floor_legs) {
      for (double p : f.at(run + leg)) EXPECT_GE(p, floor * (1.0 + 1.0e-5)) << leg;
    }
  }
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
// The same at 12 and at 24 steps for each 0.5 in; no step of the fourth leg
// passes the buckling load of its cycle.
TEST(BraceDeck, DrivenThroughTwoCyclesBucklesInTheFourthLegAtAnyStep) {
  const kvtest::RunResult r = run_text(case_text("brace_driven.dat"), "brace_driven");
  ASSERT_EQ(r.status, 0) << r.console;
  expect_legs(r.output, {{"A", 12}, {"B", 24}}, {36.0, -7.023494, 32.364980, -6.790963}, 1.0e-4,
              -9.0, {"4"});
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

// A shaken deck (time step 0.01 s) run at the time step dt.
std::string at_step(const std::string& deck, const char* dt) {
  const std::string at_01 = "0.0 0.01 2.0 386.4";
  std::string d = deck;
  const std::size_t at = d.find(at_01);
  if (at != std::string::npos) d.replace(at, at_01.size(), std::string("0.0 ") + dt + " 2.0 386.4");
  return d;
}

// Shaken, the brace buckles, yields and turns inside steps of 0.01 s; every
// step comes into equilibrium, and its peak is the converged 6.38 in at the
// step and at half of it.
TEST(BraceDeck, ShakenPeakSettlesAtTheStepAndAtHalfOfIt) {
  const std::string deck = case_text("brace_shaken.dat");
  const std::string halved = at_step(deck, "0.005");
  ASSERT_NE(halved, deck);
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

// Tube 100 long, E 29000, A 1, R 1, YS 36, KEFF 1: KE 290, PY 36,
// DY = 0.124138, KL/R = 100 below CC = pi sqrt(2 E/YS) = 126.1, so it first
// buckles at -PY; from the second cycle at -0.2 PY = -7.2; B = (-5, -0.15),
// C = (-12, -0.1). Driven to +0.5, -0.5, +0.5, -0.5 (H = 4.027778):
// - leg 1 yields at DY and ends on the plateau, 36 + 0.0001 (0.5 - DY);
// - leg 2 turns there (cycle 2) and unloads on KE to -7.2 at H = 2.827777
//   (= HA: VA - PL/PY + DL/DY), then runs along A-B, sAB = 0.05/(-5 - HA),
//   to H = -4.027778: 36 (-0.2 + sAB (H - HA)) = -5.623563;
// - along A-B, with its tensile extreme on record, it grows: at -0.5 G =
//   (0.55 x 0.5/40 + 0.0002 x 0.25) 1.4 = 0.009695 puts E at HE = G L/DY + 1
//   = 8.809861 and D = D1 x 20/40 at (-0.832762, 0.223138), HH at -1.229981;
//   leg 3 turns on A-B below HH and reloads on KE onto C-D and D-E, sDE =
//   0.0805654: at H = 4.027778 36 (1 + sDE (H - HE)) = 22.130258;
// - leg 4 turns on D-E above where D-E meets the elastic line through A
//   (H = 3.608747): a cycle is counted and it unloads on KE; it buckles at
//   -7.2 at H = 3.213048 before it reaches A-B, A moves there, and it runs
//   along the new A-B, sAB = 0.05/(-5 - 3.213048), to H = -4.027778:
//   -5.613076.
// The same at 12, 24 and 48 steps for each 0.5 in; no step of the second
// or fourth leg passes -7.2.
TEST(LocbklDeck, DrivenThroughTwoCyclesEndsEachLegAtItsHandValueAtAnyStep) {
  const kvtest::RunResult r = run_text(case_text("locbkl_driven.dat"), "locbkl_driven");
  ASSERT_EQ(r.status, 0) << r.console;
  expect_legs(r.output, {{"A", 12}, {"B", 24}, {"C", 48}},
              {36.0000376, -5.623563, 22.130258, -5.613076}, 1.0e-5, -7.2, {"2", "4"});
}

// The tube as the axial set of an IE3DBEAM column (the member's length,
// KEFF 1): E 3.0E7, A 10, R 2, YS 50000, L 100: KE 3.0E6, PY 5.0E5, DY 1/6,
// KL/R = 50 below CC, so it buckles at -PY; its top driven to -0.3, +0.3,
// -0.3 (H = 1.8):
// - leg 1 buckles at H = -1 and runs along A-B, sAB = -0.85/4, to H = -1.8:
//   PY (-1 + 0.2125 x 0.8) = -415,000, and grows: G = (0.55 x 0.3/40 +
//   0.0002 x 0.09) 1.4 puts E at HE = 4.48012, D at (-1.047166, 0.280587),
//   HH at -2.095055, sDE = 0.1301566;
// - leg 2 turns on A-B above HH and goes up the elastic line onto D-E:
//   PY (1 + sDE (1.8 - HE)) = 325,582.35;
// - leg 3 turns on D-E above where D-E meets the elastic line through A
//   (H = 0.479), counts cycle 2 and unloads on KE; it buckles at -0.2 PY at
//   H = 0.948835 (A moves there, sAB = 0.05/-5.948835) and runs along A-B to
//   H = -1.8: PY (-0.2 + sAB (-1.8 - 0.948835)) = -88,448.01.
// The same at 12 and 48 steps for each 0.3 in (one pass gave -444,161 and
// -422,507 at the end of leg 1).
TEST(LocbklDeck, BeamColumnAxialTubeEndsEachLegAtItsHandValueAtAnyStep) {
  const kvtest::RunResult r = run_text(case_text("ie3dbeam_tube_driven.dat"), "ie3dbeam_tube_driven");
  ASSERT_EQ(r.status, 0) << r.console;
  expect_legs(r.output, {{"A", 12}, {"B", 48}}, {-415000.0, 325582.35, -88448.01}, 1.0e-5, -5.0e5,
              {"1"}, ie3dbeam_lines());
}

// Shaken, the tube buckles, yields in tension, turns and is pushed far past C
// inside steps of 0.01 s; every step comes into equilibrium, and its peak
// shortening settles as the step halves: 0.01, 0.005 and 0.0025 s agree
// within 0.1 % (about 5.80 in; the one-pass tube gave 8.09, 6.11 and 5.67).
TEST(LocbklDeck, ShakenPeakSettlesAsTheStepHalves) {
  const std::string deck = case_text("locbkl_shaken.dat");
  std::vector<double> peaks;
  for (const char* dt : {"0.01", "0.005", "0.0025"}) {
    SCOPED_TRACE(dt);
    const std::string d = at_step(deck, dt);
    const kvtest::RunResult r = run_text(d, std::string("locbkl_shaken_") + dt);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    peaks.push_back(peak_of(r.output));
  }
  // Far past C: H = D/DY beyond -12.
  EXPECT_LT(peaks[2], -12.0 * 0.124138 * 3.0);
  EXPECT_NEAR(peaks[0], peaks[2], 0.001 * std::fabs(peaks[2]));
  EXPECT_NEAR(peaks[1], peaks[2], 0.001 * std::fabs(peaks[2]));
}

}  // namespace
