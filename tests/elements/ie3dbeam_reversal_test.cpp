// Cantilevers of the inelastic beam-column (type 9) with a hinge model at the
// base, driven by a support displacement at the tip just past yield and back:
// the first unloading of a member end. The tip rotation is free; a member
// whose planes are solved over the whole step ends the step that reverses in
// equilibrium, on the hand value; one taken in one pass keeps an error there,
// which the tests bound by a few per cent of the yield force and show halve
// with the step.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "elements/plate_point_model.h"

namespace {

using pptest::node_lines;
using pptest::run_case;

// The tip shear (reaction FX at node 2) of every printed step, in order;
// each solution ends with its maxima, which the caller skips.
std::vector<double> tip_shears(const std::string& out) {
  std::vector<double> v;
  for (const auto& n : node_lines(out, "GCS RESTRAINT REACTIONS", 2)) v.push_back(n[0]);
  return v;
}

// IA_BILN base, L 120, E 29E6, I 500, MP 2.0E6, SP 0.01 (its top end
// elastic, ELAS 0): k = 3EI/L³ = 25,173.61 lb/in; yield at 0.662069 in. At
// 0.6625 the elastic trial base moment 2,001,300 yields to 2.0E6 + 0.01 x
// 1300: shear 16,666.78. Elastic unloading: 14,149.4, 11,632.1, 9,114.7
// after 0.1, 0.2, 0.3 in back (before the fix: 16,633, 16,600, 16,566, never
// leaving the limit). Back in 0.1 in steps, then in 0.05 in steps: the plane
// is solved over each step, so both land on the hand values (split by the
// committed terms, the reversing step kept an error that halved with it).
TEST(Ie3dbeamReversal, IaBilnBaseUnloadsElasticallyAfterBarelyYielding) {
  const auto r = run_case("ie3dbeam_sol4_reversal_ia_biln.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> v = tip_shears(r.output);
  ASSERT_EQ(v.size(), 13u) << r.output;
  const double hand[3] = {14149.4, 11632.1, 9114.7};
  EXPECT_NEAR(v[0], 16666.78, 0.05);
  EXPECT_NEAR(v[5], 16666.78, 0.05);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[static_cast<std::size_t>(1 + i)], hand[i], 0.2) << i;
    EXPECT_NEAR(v[static_cast<std::size_t>(7 + 2 * i)], hand[i], 0.2) << i;
    // Half way there by 0.05 in: k x 0.05 = 1258.68 more.
    EXPECT_NEAR(v[static_cast<std::size_t>(6 + 2 * i)], hand[i] + 1258.68, 0.2) << i;
  }
}

// HINGE and MR2 bases (HA 0.001, VA = MP = 1.0E6, RATIO 0.05; EI 3.0E9,
// L 100): 3EI/L³ = 9000 lb/in, yield at 1.11111 in. Past yield the hinge
// adds the flexibility 1/(0.05 x 1.0E9) - 1/1.0E9 = 1.9E-8 in series with
// the member: a tip flexibility of 1/9000 + L² x 1.9E-8 = 3.01111E-4 in/lb,
// so 0.00111111 in past yield (1.1122222 in) carries 3.690 lb more: 10,003.69
// (the split by the committed tangent made it 10,000.5). Back by 1/6 in per
// step, elastic from the first step back on: 8,503.69, 7,003.69, 5,503.69;
// by 1/12 in per step the same values every second step.
TEST(Ie3dbeamReversal, HingeAndMr2BasesUnloadElasticallyWithoutOvershoot) {
  for (const char* deck : {"ie3dbeam_sol4_reversal_hinge.dat", "ie3dbeam_sol4_reversal_mr2.dat"}) {
    SCOPED_TRACE(deck);
    const auto r = run_case(deck);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<double> v = tip_shears(r.output);
    ASSERT_EQ(v.size(), 13u) << r.output;
    const double hand[3] = {8503.69, 7003.69, 5503.69};
    EXPECT_NEAR(v[0], 10003.69, 0.05);
    EXPECT_NEAR(v[5], 10003.69, 0.05);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[static_cast<std::size_t>(1 + i)], hand[i], 0.05) << i;
      EXPECT_NEAR(v[static_cast<std::size_t>(7 + 2 * i)], hand[i], 0.05) << i;
      EXPECT_NEAR(v[static_cast<std::size_t>(6 + 2 * i)], hand[i] + 750.0, 0.05) << i;
    }
  }
}

// IA_BILN bases of EI 3.0E9, L 100, MP 1.0E6 (tip 9000 lb/in), back by 1/6 in
// after the peak: law A (code 2, SP 0.05) holds its moment at 10,000 and
// unloads elastically to 8,500; law B without post-yield slope, 10,000 and
// 8,500; law B (SP 0.05) pushed on to 3.3333 in along the yielded tangent
// 12p/(3 + p) EI/L³ = 590.164 lb/in, 10,000.5 + 590.164 x 2.2211111 =
// 11,311.3, hand 9,811.3. Every member solves its planes over the step, so
// the reversing steps end in equilibrium on the hand values (law A's, split
// by its committed tangent, fell short by up to 5 % of the yield force).
// Law A's stiffness keeps its ratio while its moment holds: the loop's
// corrections leave its free tip a moment of some lb-in.
TEST(Ie3dbeamReversal, IaBilnLawsUnloadOnTheirHandValues) {
  const auto r = run_case("ie3dbeam_sol4_reversal_ia_biln_laws.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> v = tip_shears(r.output);
  ASSERT_EQ(v.size(), 13u) << r.output;
  EXPECT_NEAR(v[0], 10000.0, 0.2);
  EXPECT_NEAR(v[3], 10000.0, 0.05);
  EXPECT_NEAR(v[10], 11311.3, 1.0);
  EXPECT_NEAR(v[1], 8500.0, 0.2);
  EXPECT_NEAR(v[4], 8500.0, 0.5);
  EXPECT_NEAR(v[11], 9811.3, 0.5);
  // The same decks with each way back in two steps: each step unloads
  // elastically by k x h (9000 lb/in x 1/12 in), to the same hand values.
  std::string text = kvtest::read_file(kvtest::case_path("ie3dbeam_sol4_reversal_ia_biln_laws.dat"));
  for (const char* back : {"'BACK' 0.9455556 0.0 0.0 1", "'BACK' 3.1666667 0.0 0.0 1"}) {
    for (std::size_t at = text.find(back); at != std::string::npos; at = text.find(back, at)) {
      text[at + std::string(back).size() - 1] = '2';
    }
  }
  const auto h = kvtest::run_deck(text, "ia_biln_laws_half", 60);
  ASSERT_EQ(h.status, 0) << h.console;
  const std::vector<double> w = tip_shears(h.output);
  ASSERT_EQ(w.size(), 16u) << h.output;
  for (const std::size_t at : {std::size_t{2}, std::size_t{6}, std::size_t{14}}) {
    EXPECT_NEAR(w[at], at == 14 ? 9811.3 : 8500.0, 0.5) << at;
    EXPECT_NEAR(w[at - 1] - w[at], 750.0, 0.5) << at;
  }
}

// TAKEDA and LONG_OWJG bases (their decks' headers give the models): pushed
// past yield, then back in steps of h and of h / 2. From the reversing step
// on the base unloads along a straight line of the model's rule: the steps
// drop by equal amounts, the reversing one too (the split of the step by the
// committed tangent left it off that line by up to 6 % of the yield force),
// and the half steps by half as much.
struct UnloadingCase {
  const char* deck;
  std::size_t peak;    // index of the peak shear in the first structure
  std::size_t steps;   // back steps of the first structure (the second has twice as many)
};

// The drop of each step back from the peak, all equal; returns it.
double unloading_drop(const std::vector<double>& v, std::size_t peak, std::size_t steps) {
  const double d1 = v[peak] - v[peak + 1];
  for (std::size_t i = 1; i < steps; ++i) EXPECT_NEAR(v[peak + i] - v[peak + i + 1], d1, 1e-3 * std::fabs(d1)) << i;
  return d1;
}

TEST(Ie3dbeamReversal, TakedaAndLongOwjgBasesUnloadOnTheirRuleFromTheReversingStep) {
  for (const UnloadingCase& u : {UnloadingCase{"ie3dbeam_sol4_reversal_takeda.dat", 59, 3},
                                 UnloadingCase{"ie3dbeam_sol4_reversal_long_owjg.dat", 29, 6}}) {
    SCOPED_TRACE(u.deck);
    const auto r = run_case(u.deck);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<double> v = tip_shears(r.output);
    // Each structure: the push, the steps back, the maxima.
    const std::size_t second = u.peak + u.steps + 2;
    ASSERT_GE(v.size(), second + u.peak + 2 * u.steps + 2) << r.output;
    EXPECT_EQ(v[u.peak], v[second + u.peak]);  // the same push
    const double coarse = unloading_drop(v, u.peak, u.steps);
    const double fine = unloading_drop(v, second + u.peak, 2 * u.steps);
    EXPECT_GT(coarse, 0.0);
    EXPECT_NEAR(fine, coarse / 2.0, 1e-3 * coarse);
  }
}

// The TAKEDA base (its deck's first structure) driven to 6 in and back to 4
// in however many steps: the reversing step unloads from the peak, so the
// base unloads on S1 = CPY (DY/DMAX)^0.5 = 1.5855E9 (DMAX the base's
// deformation at the peak, 8.2328E-4) whatever the step ends at. As a hinge
// of a unit-length member that is a tip stiffness of 1 / (L^3/3EI + L^2
// (L/S1 - L/OC)) = 2,448.0 lb/in: 10,047.5 - 2 x 2,448.0 = 5,151.7. (The
// slope was taken from wherever the first step back ended: 5,028.6 at 12
// steps back, 5,148.2 at 384.)
TEST(Ie3dbeamReversal, TakedaBaseUnloadsOnOneSlopeHoweverTheWayBackIsCut) {
  const std::string text = kvtest::read_file(kvtest::case_path("ie3dbeam_sol4_reversal_takeda.dat"));
  const std::string back = "'BACK' 4.0 0.0 0.0 3";
  const std::size_t at = text.find(back);
  ASSERT_NE(at, std::string::npos);
  // The first structure alone, its way back cut into n steps.
  const std::size_t second = text.find("STR", at);
  ASSERT_NE(second, std::string::npos);
  for (const int n : {3, 6, 12, 24, 48, 384}) {
    SCOPED_TRACE(n);
    std::string deck = text.substr(0, second) + "STOP\n";
    deck.replace(at, back.size(), "'BACK' 4.0 0.0 0.0 " + std::to_string(n));
    const auto r = kvtest::run_deck(deck, "takeda_back_" + std::to_string(n), 120);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<double> v = tip_shears(r.output);
    // The push, the steps back, the maxima.
    ASSERT_EQ(v.size(), 60u + static_cast<std::size_t>(n) + 1u) << r.output;
    EXPECT_NEAR(v[59], 10047.5, 0.1);
    EXPECT_NEAR(v[59 + static_cast<std::size_t>(n)], 5151.7, 1e-3 * 5151.7);
  }
}

// The LONG_OWJG base driven to 15 times yield and then to -15 times and back
// in steps of 3 times yield: every moment lies within the envelope (+-VA, a
// shear of +-10,000 lb), and each leg keeps its side once it has reached it
// (the fault flipped the side every step: -10,000, +13,992, -10,000, ...).
TEST(Ie3dbeamReversal, LongOwjgBaseInLongStepsKeepsItsSideWithinTheEnvelope) {
  const auto r = run_case("ie3dbeam_sol4_reversal_long_owjg.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> v = tip_shears(r.output);
  // The third structure: 20 steps out, 10 back, 10 again, its maxima.
  ASSERT_EQ(v.size(), 37u + 43u + 41u) << r.output;
  const std::size_t out = 80;
  for (std::size_t i = out; i < out + 40; ++i) EXPECT_LE(std::fabs(v[i]), 1.0001 * 10000.0) << i;
  // Out on the positive floor, back on the negative side, again positive.
  EXPECT_GT(v[out + 19], 0.0);
  for (std::size_t i = out + 20; i < out + 30; ++i) EXPECT_LT(v[i], 0.0) << i;
  for (std::size_t i = out + 30; i < out + 40; ++i) EXPECT_GT(v[i], 0.0) << i;
  // On the floor the shear stays near a tenth of VA / L.
  EXPECT_NEAR(v[out + 19], 1000.0, 50.0);
  EXPECT_NEAR(v[out + 21], -1000.0, 50.0);
}

// The same base given a fourth leg, to -15 times yield in 20 steps (1.5
// times yield each): a leg of the size of the first, which ends on the
// negative floor, a tenth of VA (-1,000 lb), with every step in equilibrium.
// The member (EI 3.0E9) is stiff beside the hinge, so the tip turns with the
// chord, DX / L (the fault lost the branch at step 42: 19 steps out of
// equilibrium and the tip's rotation run to -54 rad).
TEST(Ie3dbeamReversal, LongOwjgBaseRunsAFourthLongLegInEquilibrium) {
  const auto r = run_case("ie3dbeam_sol4_reversal_long_owjg_fourth_leg.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("ENDED OUT OF EQUILIBRIUM"), std::string::npos);
  EXPECT_EQ(r.output.find(" *** STEP "), std::string::npos);
  const std::vector<double> v = tip_shears(r.output);
  const auto tip = node_lines(r.output, "GCS DISPLACEMENTS", 2);
  // 20 + 10 + 10 + 20 steps, then the maxima.
  ASSERT_EQ(v.size(), 61u) << r.output;
  ASSERT_EQ(tip.size(), 61u) << r.output;
  for (std::size_t i = 0; i < 60; ++i) {
    EXPECT_LE(std::fabs(v[i]), 1.0001 * 10000.0) << i;
    EXPECT_NEAR(tip[i][4], tip[i][0] / 100.0, 0.01) << i;
  }
  const double per_step = -16.666667 * 2.0 / 20.0;
  for (std::size_t i = 40; i < 60; ++i) {
    EXPECT_NEAR(tip[i][0], 16.666667 + per_step * static_cast<double>(i - 39), 1e-4) << i;
    EXPECT_LT(v[i], 0.0) << i;
  }
  EXPECT_NEAR(v[59], -1000.0, 50.0);
}

}  // namespace

// A five-storey frame of 3 x 3 bays (IE3DBEAM members with IA_BILN law B
// ends, SP 0.03) under a two-component ground record, 3,000 steps of
// average acceleration with UNBAL F. Its bilinear hinges have a state of
// equilibrium at every step, which the corrections with the trial tangent
// reach; where a column end's hinge turns back while its far end turns on
// hard, the end's moment passes the one it turned from, and a plane that
// took that as a new yield jumped there: steps 770 and 2237 cycled across
// the jump and ended out of equilibrium after 30 corrections. At DT / 2 and
// DT / 4 every step ends in equilibrium too, and the roof's peak sway along
// X (node 96) moves less with each halving of the step.
TEST(Ie3dbeamReversal, AYieldingFrameEndsEveryStepInEquilibrium) {
  const std::string deck = kvtest::read_file(kvtest::case_path("ie3dbeam_sol2_yielding_frame.dat"));
  const std::string times = "0.0 0.005000 15.000000 386.4";
  ASSERT_NE(deck.find(times), std::string::npos);
  std::vector<double> peaks;
  for (const char* dt : {"0.005000", "0.002500", "0.001250"}) {
    SCOPED_TRACE(dt);
    std::string d = deck;
    d.replace(d.find(times), times.size(), std::string("0.0 ") + dt + " 15.000000 386.4");
    const auto r = kvtest::run_deck(d, "ie3dbeam_sol2_yielding_frame", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    // The run went through its steps to the maxima.
    const std::size_t maxima = r.output.find("MAXIMUN VALUES FOR ALL STEPS");
    ASSERT_NE(maxima, std::string::npos);
    const std::size_t at = r.output.find("OUT OF EQUILIBRIUM");
    EXPECT_EQ(at, std::string::npos) << r.output.substr(at == std::string::npos ? 0 : at - 100, 300);
    const std::size_t table = r.output.find("GCS MAXIMUM DISPLACEMENTS", maxima);
    ASSERT_NE(table, std::string::npos);
    std::istringstream in(r.output.substr(table));
    double dx = 0.0;
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      int node = 0;
      if (ls >> node >> dx && node == 96) break;
      dx = 0.0;
    }
    ASSERT_NE(dx, 0.0);
    peaks.push_back(std::fabs(dx));
  }
  ASSERT_EQ(peaks.size(), 3u);
  EXPECT_LT(std::fabs(peaks[2] - peaks[1]), std::fabs(peaks[1] - peaks[0]));
  EXPECT_NEAR(peaks[0], peaks[2], 0.03 * peaks[2]);
}
