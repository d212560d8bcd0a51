// Moment-curvature members through the program: one STABILITY element of
// length 100 whose ends are turned by equal and opposite rotations in a
// static nonlinear solution, so that it bends uniformly (curvature 2 theta /
// L, 1E-4 a step). Its bilinear section (yield 1.0E6 at 1.0E-4, EI0 1E10,
// slope 1E8 after yield) gives end moments by hand: 1.00, 1.01, ... 1.04,
// then unloading by EI0 and the kinematic-hardening lines M = +-1E6 + 1E8
// (cu -+ 1E-4). Both types bend alike: the nodal-end sections of a uniformly
// bent segment have the same curvature.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

std::string deck() { return kvtest::read_file(kvtest::case_path("mc_member_sol4_uniform_bending.dat")); }

using kvtest::replaced;

// The k-th value (1-based) of every report line that holds `key`, in order.
std::vector<double> column(const std::string& text, const std::string& key, int k) {
  std::vector<double> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(key);
    if (at == std::string::npos) continue;
    std::istringstream l(line.substr(at + key.size()));
    double x = 0.0;
    for (int i = 0; i < k && (l >> x); ++i) {
    }
    v.push_back(x);
  }
  return v;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const char* const kHead = "MOMCURVA1 1 4.0E6 1.0E7 1 2000. 1000. 0. 0. 0. 0. 0. 2 1 0 0 0";

// End B's moment by hand at the 25 steps of the loop, in units of 1E6.
constexpr std::array<double, 25> kLoopMoments{1.00,  1.01,  1.02,  1.03,  1.04,  0.04,  -0.96, -0.97, -0.98,
                                              -0.99, -1.00, -1.01, -1.02, -1.03, -1.04, -0.04, 0.96,  0.97,
                                              0.98,  0.99,  1.00,  1.01,  1.02,  1.03,  1.04};
// The relative end rotation 2 theta of each step: up 5, down 10, up 10.
double loop_rotation_step(std::size_t i) { return (i < 5 || i >= 15) ? 0.01 : -0.01; }

TEST(McMemberDeck, UniformBendingLoopForBothTypes) {
  const auto& want = kLoopMoments;
  for (const char* keyword : {"MOMCURVA1", "MOMCURVA2"}) {
    const auto r = kvtest::run_deck(replaced(deck(), "MOMCURVA1", keyword), "mc_uniform", 120);
    ASSERT_EQ(r.status, 0) << keyword << r.console;
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos);
    // End B's moment about Y (the fifth value of node 2's FORCE line), end A's the negative.
    const std::vector<double> mb = column(r.output, "FORCE     2", 5);
    const std::vector<double> ma = column(r.output, "FORCE     1", 5);
    ASSERT_GE(mb.size(), 25u) << keyword;
    ASSERT_GE(ma.size(), 25u) << keyword;
    for (std::size_t i = 0; i < 25; ++i) {
      EXPECT_NEAR(mb[i], want[i] * 1e6, 5.0) << keyword << " step " << i + 1;
      EXPECT_NEAR(ma[i], -want[i] * 1e6, 5.0) << keyword << " step " << i + 1;
    }
    EXPECT_EQ(r.output.find("CURVATURE IS GREATER"), std::string::npos);
  }
}

// The energy balance of the loop by hand. The work of the end moments is
// the trapezoidal sum of M x 2 theta over the steps (the program sums its
// own steps the same way); the member's elastic flexibility L / EI0 holds
// M^2 L / (2 EI0) = M^2 / 2E8; the rest is plastic. So the first step stores
// all of its 5,000 as elastic energy, the second adds 10,050 of which
// M^2 L / (2 EI0) = 5,100.5 is elastic and 9,949.5 (the mean moment
// 1.005E6 times the plastic curvature 0.99E-4 over L = 100) plastic, and an
// unloading step gives back elastic energy and dissipates nothing. The loop
// cut in two solutions (the second "SOL" 4 going on from the first) gives
// the same balances: the second starts its input at the member's energy.
std::string loop_in_two_solutions() {
  std::string text = replaced(deck(), "'UP' 0.025 0.0 0.0 5\n",
                              "'UP' 0.025 0.0 0.0 5\n'END' 0.0 0.0 0.0 0\nSOL4\n'BACK AND UP AGAIN'\n0 1 0 F 0.0\n"
                              "1 1 0 0 MY -1.0\n1 2 0 0 MY 1.0\n0 0 0 0 END 0\n");
  text = replaced(text, "'DOWN' -0.025 0.0 0.0 10", "'DOWN' -0.05 0.0 0.0 10");
  return replaced(text, "'UP' 0.025 0.0 0.0 10", "'UP' 0.0 0.0 0.0 10");
}

TEST(McMemberDeck, LoopEnergyIsTheWorkOfTheEndMomentsSplitByTheInitialRigidity) {
  const std::pair<const char*, std::string> runs[] = {{"MOMCURVA1", deck()},
                                                      {"MOMCURVA2", replaced(deck(), "MOMCURVA1", "MOMCURVA2")},
                                                      {"MOMCURVA1 in two solutions", loop_in_two_solutions()}};
  ASSERT_EQ(count(runs[2].second, "SOL4\n"), 2u);
  ASSERT_EQ(count(runs[2].second, "'DOWN' -0.05 "), 1u);
  for (const auto& [keyword, text] : runs) {
    const auto r = kvtest::run_deck(text, "mc_energy", 120);
    ASSERT_EQ(r.status, 0) << keyword << r.console;
    const std::vector<kvtest::EnergyBalance> e = kvtest::energy_balances(r.output);
    ASSERT_EQ(e.size(), kLoopMoments.size()) << keyword;
    double work = 0.0, previous = 0.0, plastic_before = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i) {
      const double m = kLoopMoments[i] * 1e6;
      work += (previous + m) / 2.0 * loop_rotation_step(i);
      previous = m;
      const double elastic = m * m * 100.0 / (2.0 * 1.0e10);
      const double tol = 2e-5 * work;
      EXPECT_NEAR(e[i].input, work, tol) << keyword << " step " << i + 1;
      EXPECT_NEAR(e[i].elastic, elastic, tol) << keyword << " step " << i + 1;
      EXPECT_NEAR(e[i].plastic, work - elastic, tol) << keyword << " step " << i + 1;
      EXPECT_LT(std::fabs(e[i].error), 1e-4) << keyword << " step " << i + 1;
      // Unloading (steps 6 and 16) dissipates nothing; loading past yield does.
      if (i == 5 || i == 15) {
        EXPECT_NEAR(e[i].plastic, plastic_before, tol) << keyword << " step " << i + 1;
      }
      plastic_before = e[i].plastic;
    }
    EXPECT_NEAR(e[0].elastic, 5000.0, 0.01);
    EXPECT_EQ(e[0].plastic, 0.0);
    EXPECT_NEAR(e[1].elastic, 5100.5, 0.1);
    EXPECT_NEAR(e[1].plastic, 9949.5, 0.1);
  }
}

// A MOMCURVA2 column of two segments, L = 100, its tip guided in X with a
// mass of 100, under a ground step of 0.4 g (UNBAL T): the lateral stiffness
// 12 EI0 / L^3 = 1.2E5 lb/in, yield at the end moments 1.0E6 (a shear of
// 2E4 lb), and the step overshoots to twice the static 15,456 lb. While it
// is elastic (step 20) the member holds 1/2 k x^2 of the tip drift x as
// elastic energy; past yield it dissipates; at every printed step the
// balance closes to the size of the time step, and to a fifth of it with a
// fifth of the step.
TEST(McMemberDeck, GroundStepBalanceClosesToTheTimeStep) {
  const std::string text = kvtest::read_file(kvtest::case_path("mc_member_sol2_ground_step.dat"));
  const auto r = kvtest::run_deck(text, "mc_ground_step", 120);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<kvtest::EnergyBalance> e = kvtest::energy_balances(r.output);
  ASSERT_EQ(e.size(), 15u) << r.output;
  const auto table = r.output.find("GCS DISPLACEMENTS");
  const auto row = r.output.find("\n         2 ", table);
  ASSERT_NE(row, std::string::npos);
  const double x = std::stod(r.output.substr(row + 11, 15));
  EXPECT_LT(std::fabs(x), 1.0e6 / 6.0e10 * 1.0e4);  // below the yield drift M L^2 / (6 EI0)
  EXPECT_NEAR(e[0].elastic, 0.5 * 1.2e5 * x * x, 1e-4 * e[0].elastic);
  EXPECT_LT(std::fabs(e[0].plastic), 1e-6 * e[0].input);
  for (std::size_t i = 0; i < e.size(); ++i) {
    EXPECT_LT(std::fabs(e[i].error), 0.5) << "step " << 20 * (i + 1);
    if (i > 0) {
      // What is dissipated stays so, to the sixth digit: with UNBAL T the member
      // carries the unbalance between its segments from step to step, and its end
      // forces, from which the recoverable part is taken, hold a share of it.
      EXPECT_GE(e[i].plastic, e[i - 1].plastic - 1e-5 * e[i - 1].plastic - 1e-3) << "step " << 20 * (i + 1);
    }
  }
  EXPECT_GT(e.back().plastic, 1000.0);

  const std::string fine = replaced(replaced(text, "20 0 301 F", "100 0 301 F"), "0.0 0.001 0.3 386.4", "0.0 0.0002 0.3 386.4");
  const auto f = kvtest::run_deck(fine, "mc_ground_step_fine", 120);
  ASSERT_EQ(f.status, 0) << f.console;
  const std::vector<kvtest::EnergyBalance> ef = kvtest::energy_balances(f.output);
  ASSERT_EQ(ef.size(), 15u);
  for (std::size_t i = 0; i < ef.size(); ++i) EXPECT_LT(std::fabs(ef[i].error), 0.1) << "time " << 0.02 * (i + 1);
}

TEST(McMemberDeck, NominalCurvatureReportedOnce) {
  // CURNM 2E-4 and PCMAX 1E-2: the curvature 2E-4 of step 2 reaches the
  // nominal curvature; the plastic curvature of 1E-2 is never reached.
  const std::string text =
      replaced(deck(), kHead, "MOMCURVA1 1 4.0E6 1.0E7 1 2000. 1000. 0. 0. 1.0E-2 2.0E-4 0. 2 1 0 0 0");
  const auto r = kvtest::run_deck(text, "mc_nominal", 120);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(count(r.output, "**** STABILITY ELEMENT          1 SEGMENT NO.          1 REACHES NOMINAL CURVATURE.\n"
                            "     CURNM: NOMINAL CURVATURE USER INPUT =   0.200000E-03\n"
                            "     CUR  : TOTAL CURVATURE =   0.200000E-03\n"),
            1u);
  EXPECT_EQ(count(r.output, "CURVATURE REACHES NOMINAL CURVATURE AT WHICH"), 1u);
  EXPECT_EQ(r.output.find("MAXIMUM PLASTIC CURVATURE"), std::string::npos);
}

TEST(McMemberDeck, AxialLoadAboveTheTableEndsTheSolution) {
  // Interpolation by axial force (IREV3 1) on a table of the one axial load
  // 0.0, and a push on end B: any compression is above the table, however
  // the step is cut, so the member cannot carry the step's state. That ends
  // the solution (status 2), with the message, not the run.
  std::string text = replaced(deck(), kHead, "MOMCURVA1 1 4.0E6 1.0E7 1 2000. 1000. 0. 0. 0. 0. 0. 2 1 1 0 0");
  text = replaced(text, "1 2 0 0 MY 1.0\n", "1 2 0 0 MY 1.0\n1 2 0 0 FZ -1.0\n");
  const auto r = kvtest::run_deck(text, "mc_axial_stop", 120);
  EXPECT_EQ(r.status, 2) << r.console;
  EXPECT_NE(r.output.find(" IELNO=  1ISEG=  1:AXIAL LOAD=   0."), std::string::npos);
  EXPECT_NE(r.output.find(" THE AXIAL LOAD IS GREATER THAN MAXIMUM CONTROL POINT VALUE=   0.000000E+00\n\n"
                          " *** THE SOLUTION ENDS: STABILITY ELEMENT    1 SEGMENT   1 AT STEP       1\n"),
            std::string::npos);
  EXPECT_EQ(r.output.find("PROGRAM STOP"), std::string::npos);
  EXPECT_NE(r.console.find("THE AXIAL LOAD IS GREATER THAN THE MAXIMUM CONTROL POINT VALUE"), std::string::npos);
}

// The six values of node `node`'s line in the last block headed by a line
// holding both `head` and `label`.
std::array<double, 6> last_node_line(const std::string& text, const std::string& head, const std::string& label,
                                     int node) {
  std::array<double, 6> v{};
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find(head) != std::string::npos) {
      inside = line.find(label) != std::string::npos;
      continue;
    }
    if (!inside) continue;
    std::istringstream l(line);
    int n = 0;
    if (!(l >> n) || n != node) continue;
    std::array<double, 6> w{};
    bool all = true;
    for (double& x : w) all = all && static_cast<bool>(l >> x);
    if (all) {
      v = w;
      inside = false;
    }
  }
  return v;
}

TEST(McMemberDeck, YieldedCantileverUnloadedInOneStepComesToRest) {
  // The cantilever under its axial load, yielded at the base and unloaded in
  // one large step (or a few): the trial states on the way carry axial
  // forces far beyond the table, and are cut back; the step ends at rest.
  const std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_unload_one_step.dat"));
  std::vector<double> drifts;
  for (const char* steps : {"1", "2", "5"}) {
    SCOPED_TRACE(steps);
    const std::string text = replaced(base, "'BACK' 0.0 0.0 0.0 1\n", std::string("'BACK' 0.0 0.0 0.0 ") + steps + "\n");
    const auto r = kvtest::run_deck(text, "mc_unload_one_step", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("GREATER THAN"), std::string::npos);
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const std::array<double, 6> reac = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "BACK", 1);
    const std::array<double, 6> tip = last_node_line(r.output, "GCS DISPLACEMENTS", "BACK", 2);
    EXPECT_NEAR(reac[0], 0.0, 1.0);          // no base shear
    EXPECT_NEAR(reac[2], 50000.0, 5.0);      // the axial load
    // A residual drift in the push's direction, below the peak's 0.42 in.
    EXPECT_GT(tip[0], 0.01);
    EXPECT_LT(tip[0], 0.42);
    EXPECT_NEAR(-reac[4], 50000.0 * tip[0], 0.01 * 50000.0 * tip[0]);
    drifts.push_back(tip[0]);
  }
  // Unloading is elastic: the drift it leaves does not depend on the steps.
  for (double d : drifts) EXPECT_NEAR(d, drifts.front(), 0.01 * drifts.front());
}

TEST(McMemberDeck, ElementNamingARejectedSetIsRejected) {
  // IMATER 0: the set is rejected at input, and so is the element that names
  // it; the solution then finds no stiffness and ends the run.
  const std::string text = replaced(deck(), "0. 0. 0. 100. 0 1 0. 0 0. 1. 1 1.", "0. 0. 0. 100. 0 0 0. 0 0. 1. 1 1.");
  const auto r = kvtest::run_deck(text, "mc_rejected", 120);
  EXPECT_NE(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("ERROR"), std::string::npos);
  EXPECT_NE(r.output.find(" *** MAT. NO.    =  1: IMATER MUST BE 1\n"), std::string::npos);
  EXPECT_NE(r.output.find("THE ELEMENT IS REJECTED"), std::string::npos);
}

TEST(McMemberDeck, MaterialTraceOfBothTypes) {
  // Trace letter K: the section rule prints the backbone it interpolated and
  // the curvatures, the section its rigidities; the run is otherwise the same.
  for (const char* keyword : {"MOMCURVA1", "MOMCURVA2"}) {
    const auto r = kvtest::run_deck("BUG=K\n" + replaced(deck(), "MOMCURVA1", keyword), "mc_trace", 120);
    ASSERT_EQ(r.status, 0) << keyword << r.console;
    EXPECT_NE(r.output.find(" STABILITY ELE.    1SEG. NO.    1BACKBONE CURVE CONTROL PTS AFTER INTERPO SUB:\n"
                            " AXIAL LOAD        MOMENT        CURVATURE\n"),
              std::string::npos);
    EXPECT_NE(r.output.find("   0.000000E+00   1.000000E+09   1.000000E+10   2.000000E+10"), std::string::npos);
    const std::vector<double> mb = column(r.output, "FORCE     2", 5);
    ASSERT_GE(mb.size(), 5u);
    EXPECT_NEAR(mb[4], 1.04e6, 5.0);
  }
}

TEST(McMemberDeck, CantileverCycledThroughFourYieldDisplacements) {
  // The tip force at the three peaks of +-4 yield displacements against the
  // hand value of the deck (moment-area over the 8 segments): 11,540 lb at
  // each, whatever the steps a leg and whether the unbalance is carried:
  // every step is taken in equilibrium (one pass a step ran away at 12 steps
  // a leg, where the step across yield left an unbalance that the next
  // step's post-yield tangent blew up).
  const std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_cycled_cantilever.dat"));
  for (const auto& [steps, unbal] : {std::pair{"96", "T"}, std::pair{"48", "T"}, std::pair{"24", "T"},
                                     std::pair{"12", "T"}, std::pair{"12", "F"}}) {
    SCOPED_TRACE(unbal);
    // The three legs and the print interval.
    std::string text = base;
    const std::string leg = "0.0 0.0 96\n";
    for (auto at = text.find(leg); at != std::string::npos; at = text.find(leg, at + 1))
      text.replace(at, leg.size(), std::string("0.0 0.0 ") + steps + "\n");
    text = replaced(text, "0 96 0 T 0.0", std::string("0 ") + steps + " 0 " + unbal + " 0.0");
    const auto r = kvtest::run_deck(text, "mc_cycled", 120);
    ASSERT_EQ(r.status, 0) << steps << r.console;
    EXPECT_EQ(r.output.find("REACH THE LOADS"), std::string::npos) << steps;
    // The base shear (the third value of node 1's FORCE line) at the peaks.
    const std::vector<double> v = column(r.output, "FORCE     1", 3);
    ASSERT_GE(v.size(), 3u) << steps;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], (k == 1 ? -1.0 : 1.0) * 11540.0, 12.0) << steps << " peak " << k + 1;
  }
}

// The MOMCURVA2 guided column of energy_momcurv.dat (two segments, L = 100,
// EI0 1E10, yield 1E6 at 1E-4, slope 1E8 after it) pushed past yield to
// 24,000 lb: on the hardening line it has a positive stiffness, so every
// step is brought into equilibrium (no limit point). By hand, with the
// curvature linear between the sections at the joints and none at the
// middle joint (antisymmetry), the tip drifts 1666.67 k0, k0 the curvature
// of the base moment on the backbone; the base moment is V L / 2 less the
// moment of the tension T the vertical guide takes, T x / 2.
TEST(McMemberDeck, NodalEndColumnPushedPastYieldDriftsByItsBaseCurvature) {
  std::string text = kvtest::read_file(kvtest::case_path("energy_momcurv.dat"));
  const auto first = text.find("'RELEASE ELEMENT'");
  const auto second = text.find("'RELEASE ELEMENT'", first + 1);
  ASSERT_NE(second, std::string::npos);
  text = text.substr(0, text.find('\n', second) + 1) + "STOP\n";
  const auto r = kvtest::run_deck(text, "mc_nodal_end_past_yield", 120);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("LIMIT POINT"), std::string::npos);
  // Per printed step: the tip drift and the base reactions (FX, FZ, MY).
  std::vector<std::array<double, 4>> steps;
  std::istringstream in(r.output);
  int table = 0;  // 1: displacements, 2: reactions
  double x = 0.0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("GCS DISPLACEMENTS,") != std::string::npos) table = 1;
    if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos) table = 2;
    std::istringstream l(line);
    int node = 0;
    std::array<double, 6> v{};
    if (!(l >> node >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5])) continue;
    if (table == 1 && node == 2) x = v[0];
    if (table == 2 && node == 1) {
      steps.push_back({x, -v[0], -v[2], -v[4]});
      table = 0;
    }
  }
  // 3 + 11 steps below yield and back, then 4 + 8 past it.
  ASSERT_EQ(steps.size(), 26u);
  EXPECT_NEAR(steps.back()[1], 24000.0, 1.0);
  for (std::size_t i = 14; i < steps.size(); ++i) {
    const auto& [drift, v, t, m] = steps[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(m, v * 50.0 - t * drift / 2.0, 1e-4 * m);
    const double k0 = m <= 1.0e6 ? m / 1.0e10 : 1.0e-4 + (m - 1.0e6) / 1.0e8;
    EXPECT_NEAR(drift, 1666.6667 * k0, 1e-3 * std::fabs(drift));
  }
  EXPECT_GT(steps.back()[0], 1.5);  // well past the yield drift 0.1667
}

// The cantilever of mc_member_sol4_falling_peak.dat past the peak of its
// falling backbone, pushed to 2.7 in in 135 to 1,080 steps (and to 6 in), or
// pushed to 2.0 or 2.7 in and taken back to -2.7 in. By hand (the deck) it
// softens to 13,640 lb at 2.7 in (12,871 lb at 6 in, where the turning
// chords add 0.15 %), never above its section's peak, 13,714 lb. Taken back,
// the base section unloads by EI0 to the line of the other side's falling
// branch, extended (M = -1.2E6 - 4.444E7 (k + 1.0E-3)), which it meets at
// -14,519 lb (from 2.0 in) or -14,678 lb (from 2.7 in), then follows to
// -13,640 lb at -2.7 in: the line gives the push's moment mirrored for the
// mirrored curvature, whatever came before. Every step ends in equilibrium.
TEST(McMemberDeck, CantileverPastAFallingPeakSoftensAtAnyStepCount) {
  const std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_falling_peak.dat"));
  constexpr double kPeak = 1.2e6 / 87.5;
  struct Case {
    int steps;          // a leg
    double to;          // the push's tip displacement
    bool back;          // then back to -2.7 in
    double end;         // the tip force at the end, by hand
    double within;      // its tolerance, relative
    double turned;      // the largest force taken back, by hand (0: none)
  };
  const std::vector<Case> cases{
      {135, 2.7, false, 13640.2, 2e-3, 0.0},       {270, 2.7, false, 13640.2, 2e-3, 0.0},
      {540, 2.7, false, 13640.2, 2e-3, 0.0},       {1080, 2.7, false, 13640.2, 2e-3, 0.0},
      {300, 6.0, false, 12871.4, 3e-3, 0.0},       {100, 2.0, true, -13640.2, 2e-3, -14519.3},
      {200, 2.7, true, -13640.2, 2e-3, -14678.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " steps to " + std::to_string(c.to) + (c.back ? " and back" : ""));
    std::string legs = "'PUSH' " + std::to_string(c.to) + " 0.0 0.0 " + std::to_string(c.steps) + "\n";
    if (c.back) legs += "'BACK' -2.7 0.0 0.0 " + std::to_string(c.steps) + "\n";
    const std::string text = replaced(base, "'PUSH' 2.7 0.0 0.0 135\n", legs);
    const auto r = kvtest::run_deck(text, "mc_falling_peak", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    // The tip force (element 1's shear at its base) at every step.
    const std::vector<double> v =
        column(r.output.substr(0, r.output.find("MAXIMUM DISPLACEMENTS")), "    1    1  FORCE     1", 3);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(c.back ? 2 * c.steps : c.steps));
    double largest = 0.0, least = 0.0;
    for (double f : v) {
      largest = std::max(largest, f);
      least = std::min(least, f);
    }
    EXPECT_LT(largest, kPeak * (1.0 + 1e-3));
    EXPECT_NEAR(v.back(), c.end, c.within * std::fabs(c.end));
    if (c.back) {
      EXPECT_NEAR(least, c.turned, 2e-3 * std::fabs(c.turned));
    }
  }
}


// The cantilever of the falling-peak deck with 2 and 3 segments, on the
// bilinear set (EI0 1.0E10 to 1.0E6 at 1.0E-4, EI1 1.0E8 past it) or the
// falling one, its tip driven across in one leg of 3 to 400 steps: the
// leg ends at one answer however many steps take it, the segments' yields
// falling where they will within the steps. By hand, the segments' rule in
// fine increments (a script of the rule, outside the program):
//   h = L / n; segment k's mean moment F (L - x_k), x_k its middle;
//   drive the base segment's curvature c1 up in increments of 1E-8:
//     F = M(c1) / (L - h / 2) by the backbone;
//     each other segment on its backbone while its moment rises past the
//     largest it reached, else unloading by EI0 from there;
//     S_k += dF h / (6 EI_t / h), EI_t the section's rising tangent over
//     the increment (EI0 on a falling branch or unloading): the sum of the
//     segment's end turns against its chord, whose gradient is F h;
//     tip = sum over k of c_k h (L - x_k) + S_k h / 2;
//   until the tip reaches the drive. (Bilinear in closed form: S_k =
//   F_yk h^2 / 6 EI0 + (F - F_yk) h^2 / 6 EI1 past the segment's yield
//   force F_yk = 1.0E6 / (L - x_k).)
// It gives 13,865.9 lb at 2.0 in (2 segments, bilinear), 12,084.9 at 0.6
// in (3, bilinear), 15,676.7 at 6.0 in (2, falling: past the peak of
// 16,000 lb near 4 in) and 14,007.0 at 5.0 in (3, falling: past 14,400).
// The turning chords the small-rotation sum leaves out add up to 0.05 %.
TEST(McMemberDeck, CantileverOfSeveralSegmentsEndsItsLegAtTheHandForceAtAnyStepCount) {
  const std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_falling_peak.dat"));
  const std::string head = "MOMCURVA1 4 4.0E6 1.0E7 1 2000. 1000. 0. 0. 0. 0. 0. 3 1 0 0 0\n";
  struct Case {
    int segments;
    bool bilinear;
    double to;                 // the tip's drive
    std::vector<int> counts;   // steps of the leg
    double hand;               // the tip force by hand
  };
  const std::vector<Case> cases{
      {2, true, 2.0, {5, 40, 400}, 13865.9},
      {3, true, 0.6, {3, 7, 40}, 12084.9},
      {2, false, 6.0, {10, 60, 300}, 15676.7},
      {3, false, 5.0, {10, 50, 400}, 14007.0},
  };
  for (const Case& c : cases) {
    std::string deck_text = replaced(base, head,
                                     "MOMCURVA1 " + std::to_string(c.segments) +
                                         " 4.0E6 1.0E7 1 2000. 1000. 0. 0. 0. 0. 0. " + (c.bilinear ? "2" : "3") +
                                         " 1 0 0 0\n");
    if (c.bilinear) {
      deck_text = replaced(deck_text, "1.0E6 1.2E6 0.8E6\n1.0E-4 1.0E-3 1.0E-2\n", "1.0E6 2.0E6\n1.0E-4 1.01E-2\n");
    }
    std::vector<double> ends;
    for (const int steps : c.counts) {
      SCOPED_TRACE(std::to_string(c.segments) + (c.bilinear ? " segments, bilinear, " : " segments, falling, ") +
                   std::to_string(steps) + " steps");
      const std::string text = replaced(deck_text, "'PUSH' 2.7 0.0 0.0 135\n",
                                        "'PUSH' " + std::to_string(c.to) + " 0.0 0.0 " + std::to_string(steps) + "\n");
      const auto r = kvtest::run_deck(text, "mc_several_segments_leg", 120);
      ASSERT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
      const std::array<double, 6> reac = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "PUSH", 1);
      EXPECT_NEAR(-reac[0], c.hand, 1e-3 * c.hand);
      ends.push_back(-reac[0]);
    }
    const auto [least, most] = std::minmax_element(ends.begin(), ends.end());
    EXPECT_LT(*most - *least, 5e-4 * c.hand) << c.segments << " segments";
  }
}

}  // namespace

// A member of one segment whose chord turns, its tip held along the member
// or free along it: carried 2.5 in across and turned by 0.05 rad (the shape
// of uniform bending), then back, each leg in 1 to 500 steps. The force
// along the chord is EA x stretch / L whatever the steps: the chord is
// sqrt(100^2 + 2.5^2) = 100.031245 long, so 1.0E9 x 0.031245 / 100 =
// 312,451 LB (D^2 / 2L gives 312,500), the resultant of the tip's reaction;
// back on the axis it carries nothing. Free along its axis the member keeps
// its length: the tip drops by 100 - sqrt(100^2 - 2.5^2) = 0.031255 in and
// comes back to 0.
TEST(McMemberDeck, ChordTurnedInAnyStepsCarriesItsStretch) {
  const std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_chord_turned.dat"));
  constexpr double kForce = 1.0e9 * (100.031245 - 100.0) / 100.0;
  constexpr double kDrop = -0.031255;
  struct Case {
    const char* keyword;
    const char* steps;
    bool held;
  };
  const std::vector<Case> cases{
      {"MOMCURVA1", "1", true},   {"MOMCURVA1", "5", true},   {"MOMCURVA1", "50", true},
      {"MOMCURVA1", "500", true}, {"MOMCURVA1", "1", false},  {"MOMCURVA1", "500", false},
      {"MOMCURVA2", "1", true},   {"MOMCURVA2", "500", true}, {"MOMCURVA2", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + (c.held ? " held, steps " : " free, steps ") + c.steps);
    std::string text = replaced(base, "MOMCURVA1", c.keyword);
    text = replaced(text, "'OUT' 0.05 0.0 0.0 1\n", std::string("'OUT' 0.05 0.0 0.0 ") + c.steps + "\n");
    text = replaced(text, "'BACK' 0.0 0.0 0.0 1\n", std::string("'BACK' 0.0 0.0 0.0 ") + c.steps + "\n");
    if (!c.held) text = replaced(text, "2 1 1 1 1 1 1 0 0\n", "2 1 1 0 1 1 1 0 0\n");
    const auto r = kvtest::run_deck(text, "mc_chord_turned", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::array<double, 6> out_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "OUT", 2);
    const std::array<double, 6> back_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "BACK", 2);
    const std::array<double, 6> out_d = last_node_line(r.output, "GCS DISPLACEMENTS", "OUT", 2);
    const std::array<double, 6> back_d = last_node_line(r.output, "GCS DISPLACEMENTS", "BACK", 2);
    EXPECT_NEAR(out_d[0], 2.5, 1e-4);  // the steps' increments summed in single precision
    if (c.held) {
      EXPECT_NEAR(std::hypot(out_r[0], out_r[2]), kForce, 1e-3 * kForce);
      EXPECT_NEAR(out_r[0] / out_r[2], 2.5 / 100.0, 1e-4);  // along the chord
      EXPECT_NEAR(back_r[2], 0.0, 10.0);  // along the chord, on the axis again
    } else {
      EXPECT_NEAR(out_d[2], kDrop, 1e-5);
      EXPECT_NEAR(back_d[2], 0.0, 1e-5);
    }
  }
}

// The member of one segment turned by 0.05 rad at its tip and back, the tip
// free across the member (tests/cases/mc_member_sol4_tip_free_across.dat,
// elastic, EI 1.0E8): the chord's tension holds the shear of the moment
// gradient, which takes the beam-column part of the axial force there is
// now, whatever the steps. Hand values (the deck's header): held along, the
// tip 1.43973 across and P = 103,636 LB along the chord, in any count of
// steps; back at 0.0 straight and free of force. Free along as well, the
// member carries nothing, so its gradient is nil, its chord turns by half
// the end's turn (psi = 0.025: the tip 100 sin(psi) = 2.49974 across) and
// keeps its length L = 100: the tip drops 100 (1 - cos(psi)) = 0.031247 in.
// (A step that turns the chord by 0.025 at once measures the turn by its
// sine: 2.5 across and a drop of 0.031255, 1E-4 off.)
TEST(McMemberDeck, LoneSegmentTurnedWithItsTipFreeAcrossTakesItsChordAtAnyStepCount) {
  const std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_tip_free_across.dat"));
  constexpr double kAcross = 1.43973, kForce = 103636.0;
  struct Case {
    const char* steps;
    bool held;
  };
  const std::vector<Case> cases{{"1", true}, {"5", true}, {"50", true}, {"500", true}, {"1", false}, {"50", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held ? "held along, steps " : "free along, steps ") + c.steps);
    std::string text = replaced(base, "'OUT' 0.05 0.0 0.0 1\n", std::string("'OUT' 0.05 0.0 0.0 ") + c.steps + "\n");
    text = replaced(text, "'BACK' 0.0 0.0 0.0 1\n", std::string("'BACK' 0.0 0.0 0.0 ") + c.steps + "\n");
    if (!c.held) text = replaced(text, "2 0 1 1 1 1 1 0 0\n", "2 0 1 0 1 1 1 0 0\n");
    const auto r = kvtest::run_deck(text, "mc_tip_free_across", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::array<double, 6> out_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "OUT", 2);
    const std::array<double, 6> back_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "BACK", 2);
    const std::array<double, 6> out_d = last_node_line(r.output, "GCS DISPLACEMENTS", "OUT", 2);
    const std::array<double, 6> back_d = last_node_line(r.output, "GCS DISPLACEMENTS", "BACK", 2);
    EXPECT_NEAR(out_d[4], 0.05, 1e-6);
    if (c.held) {
      EXPECT_NEAR(out_d[0], kAcross, 1e-3 * kAcross);
      EXPECT_NEAR(out_r[2], kForce, 1e-3 * kForce);
      EXPECT_NEAR(back_r[2], 0.0, 10.0);
    } else {
      EXPECT_NEAR(out_d[0], 2.49974, 5e-4);
      EXPECT_NEAR(out_d[2], -0.031247, 1.5e-5);
      EXPECT_NEAR(std::hypot(out_d[0], 100.0 + out_d[2]), 100.0, 1e-4);
      EXPECT_NEAR(back_d[2], 0.0, 1e-5);
    }
    EXPECT_NEAR(back_d[0], 0.0, 1e-3);
  }
}

// The same member with the bilinear set of the uniform-bending deck (EI0
// 1.0E10 to 1.0E-4, 1.0E8 after), its tip held along and free across, the
// turn to 0.05 rad taken in 50 and in 500 steps. By hand, in the chord's axes
// as the deck's header: elastic to the yield at 0.01 rad (psi 0.0049948, the
// sum of the end turns 1.0382E-5, the elastic gradient's moment 3,115); then
// the gradient grows by 12 x 1.0E8 / L / 4 times that sum's growth, plus the
// axial force's part P L / 20 times the sum now: at 0.05 rad psi = 0.0145415,
// the tip 1.45426 across, P = 105,738 LB.
TEST(McMemberDeck, LoneSegmentYieldedWithItsTipFreeAcrossSettlesOnTheHandValue) {
  std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_tip_free_across.dat"));
  base = replaced(base, "1.0E-2 3.0E-2\n", "1.0E-4 1.01E-2\n");
  base = replaced(base, "'BACK' 0.0 0.0 0.0 1\n", "");
  for (const char* steps : {"50", "500"}) {
    SCOPED_TRACE(steps);
    const std::string text =
        replaced(base, "'OUT' 0.05 0.0 0.0 1\n", std::string("'OUT' 0.05 0.0 0.0 ") + steps + "\n");
    const auto r = kvtest::run_deck(text, "mc_tip_free_across_yielded", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::array<double, 6> out_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "OUT", 2);
    const std::array<double, 6> out_d = last_node_line(r.output, "GCS DISPLACEMENTS", "OUT", 2);
    EXPECT_NEAR(out_d[0], 1.45426, 2e-3 * 1.45426);
    EXPECT_NEAR(out_r[2], 105738.0, 2e-3 * 105738.0);
  }
}

// The turned member of one segment with the bilinear set, its leg of turn
// left to the caller ('OUT' 0.05 in one step), in inches and pounds or the
// same member in kips and feet.
namespace {
std::string yielding_tip_free_across(bool in_kip_ft) {
  std::string base = kvtest::read_file(kvtest::case_path("mc_member_sol4_tip_free_across.dat"));
  base = replaced(base, "1.0E-2 3.0E-2\n", "1.0E-4 1.01E-2\n");
  base = replaced(base, "'BACK' 0.0 0.0 0.0 1\n", "");
  if (!in_kip_ft) return base;
  std::string kip_ft = replaced(base, "2 0.0 0.0 100.0 1 0\n", "2 0.0 0.0 8.333333 1 0\n");
  kip_ft = replaced(kip_ft, std::string(kHead) + "\n",
                    "MOMCURVA1 1 5.76E5 1.44E6 1 0.09645062 0.04822531 0. 0. 0. 0. 0. 2 1 0 0 0\n");
  kip_ft = replaced(kip_ft, "  0. 0. 0. 100. 0 1", "  0. 0. 0. 0.6944444 0 1");
  return replaced(kip_ft, "1.0E6 2.0E6\n1.0E-4 1.01E-2\n", "83.33333 166.6667\n1.2E-3 0.1212\n");
}
}  // namespace

// A lone segment whose section yields within a step: its moment gradient
// takes the part of the step past the yield on the yielded branch, so the
// member keeps to the path of fine steps wherever the yield falls in a step.
// The turned member above (hand: the tip 1.45426 across, P = 105,738 LB at
// 0.05 rad), whose yield at 0.01 rad ends a step of 40, 50 and 100 steps
// (within the rounding of the curvature), falls at 0.8 of step 10 of 49 and
// 0.2 of step 11 of 51; the same member written in kips and feet (L 8.33333
// ft, EM 1.44E6 ksf, the set's backbone 83.3333 and 166.667 kip-ft at 1.2E-3
// and 0.1212 per ft) puts it just inside step 11 of 50. By hand there the tip
// is 1.45426 / 12 = 0.121188 ft across and P = 105.738 kips.
TEST(McMemberDeck, LoneSegmentYieldingWithinAStepSettlesOnTheHandValueWhereverTheYieldFalls) {
  const std::string base = yielding_tip_free_across(false);
  const std::string kip_ft = yielding_tip_free_across(true);
  struct Case {
    const char* steps;
    bool in_kip_ft;
  };
  const std::vector<Case> cases{{"40", false}, {"49", false}, {"50", false},
                                {"51", false}, {"100", false}, {"50", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.steps) + (c.in_kip_ft ? " steps, kip-ft" : " steps"));
    const double length = c.in_kip_ft ? 12.0 : 1.0, force = c.in_kip_ft ? 1000.0 : 1.0;
    const std::string text = replaced(c.in_kip_ft ? kip_ft : base, "'OUT' 0.05 0.0 0.0 1\n",
                                      std::string("'OUT' 0.05 0.0 0.0 ") + c.steps + "\n");
    const auto r = kvtest::run_deck(text, "mc_tip_free_across_yield_inside", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::array<double, 6> out_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "OUT", 2);
    const std::array<double, 6> out_d = last_node_line(r.output, "GCS DISPLACEMENTS", "OUT", 2);
    EXPECT_NEAR(out_d[4], 0.05, 1e-6);
    EXPECT_NEAR(out_d[0] * length, 1.45426, 5e-4 * 1.45426);
    EXPECT_NEAR(out_r[2] * force, 105738.0, 5e-4 * 105738.0);
  }
}

// The same member whose yield falls within the leg's second or third step,
// where the steps before give too short a path to find the gradient at the
// yield from: its gradient grows as the cube of the turn from the straight
// state (the chord's tension, which holds the gradient's shear, grows as the
// square of the chord's turn), so a line or parabola through the committed
// steps falls far short of it (-0.49 % of the tip at 7 steps, -0.30 % at
// 13, before). The hand values of the test above, which a script of the
// rule reproduces (bisection on the chord's turn psi at each of 20,000
// increments of the turn, the gradient's section part growing by
// 6 EI_t / L times the growth of S, the end turns' sum against the chord,
// EI_t the backbone's slope where the increment starts; the tip
// L tan(psi)): 1.45426 in across, P = 105,738 LB. The yield falls at 0.2 /
// 0.4 / 0.6 / 0.8 of step 2 of 6 / 7 / 8 / 9 and at 0.4 / 0.6 of step 3 of
// 12 / 13 (and of 7 in kips and feet). The chord's tension, the square of
// its turn, doubles the tip's share of an error: P is held to 0.1 %.
// With a backbone of three points (1.0E6 at 1.0E-4, 1.02E6 at 3.0E-4,
// 1.04E6 at 1.03E-2) the section yields again from its hardened branch at
// 0.03 rad, within step 5 of 7, 6 of 9 and 14 of 23: the same script gives
// the tip 1.156585 in across and P = 66,882 LB. The slopes the tangents
// predict there are a few per cent off the path, which the cubic carries
// past the step: that second yield is held to 0.2 % of the tip (it was
// -0.72 / -0.88 / -0.11 % at 7 / 9 / 23 steps, the first yield's error
// with it).
TEST(McMemberDeck, LoneSegmentYieldingInALegsFirstStepsSettlesOnTheHandValue) {
  struct Case {
    int steps;
    bool in_kip_ft;
    bool three_points;
  };
  const std::vector<Case> cases{{6, false, false},  {7, false, false}, {8, false, false}, {9, false, false},
                                {12, false, false}, {13, false, false}, {7, true, false}, {7, false, true},
                                {9, false, true},   {23, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + (c.in_kip_ft ? " steps, kip-ft" : " steps") +
                 (c.three_points ? ", three points" : ""));
    const double length = c.in_kip_ft ? 12.0 : 1.0, force = c.in_kip_ft ? 1000.0 : 1.0;
    std::string text = replaced(yielding_tip_free_across(c.in_kip_ft), "'OUT' 0.05 0.0 0.0 1\n",
                                "'OUT' 0.05 0.0 0.0 " + std::to_string(c.steps) + "\n");
    if (c.three_points) {
      text = replaced(text, std::string(kHead) + "\n",
                      "MOMCURVA1 1 4.0E6 1.0E7 1 2000. 1000. 0. 0. 0. 0. 0. 3 1 0 0 0\n");
      text = replaced(text, "1.0E6 2.0E6\n1.0E-4 1.01E-2\n", "1.0E6 1.02E6 1.04E6\n1.0E-4 3.0E-4 1.03E-2\n");
    }
    const double tip = c.three_points ? 1.156585 : 1.45426, along = c.three_points ? 66882.0 : 105738.0;
    const double within = c.three_points ? 2e-3 : 5e-4;
    const auto r = kvtest::run_deck(text, "mc_tip_free_across_yield_early", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const std::array<double, 6> out_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "OUT", 2);
    const std::array<double, 6> out_d = last_node_line(r.output, "GCS DISPLACEMENTS", "OUT", 2);
    EXPECT_NEAR(out_d[4], 0.05, 1e-6);
    EXPECT_NEAR(out_d[0] * length, tip, within * tip);
    EXPECT_NEAR(out_r[2] * force, along, 2.0 * within * along);
  }
}

// A lone segment fixed at its base whose tip is driven 2.0 in across and
// back to -2.0 in, free to turn and to move along it: the tip carries no
// moment, so the section's mean moment M = F L / 2 is the gradient's too. By
// hand (the uniform-bending set, EI0 1.0E10 to the yield at M_y = 1.0E6,
// 1.0E8 past it; the segment's curvature c and the sum S of its end turns
// against the chord, whose gradient moment grows by 3 EI / L times S): the
// tip v = c L^2 / 2 + S L / 2, elastic F L^3 / 3 EI0 = 0.6667 in at the yield
// (F 20,000 LB); past it v = L^2 c_y / 2 + M_y L^2 / (6 EI0) + (2/3) (M - M_y)
// L^2 / EI1, so at 2.0 in M - M_y = 1.3333 / 6.6667E-5 = 20,000 and F = 2 M /
// L = 20,400 LB. Back, the section unloads by EI0 from (1.02E6, 3.0E-4) to
// the other side's line M = -1.0E6 + 1.0E8 (c + 1.0E-4), met at (-0.98E6,
// 1.0E-4), and the gradient with it (elastic over the 2.0E6 back to there,
// yielded past it): at -2.0 in the section is at (-1.02E6, -3.0E-4) and S is
// the mirror of its value at 2.0 in, so F = -20,400 LB. The yield falls at
// 1/3 of step 3 of 7, inside step 4 of 10 and step 5 of 13, and back inside
// a step too (the gradient there before the yield, stepped elastic, would
// have carried on past it: +0.10 / +0.07 / +0.06 % at 2.0 in, 2.3 % back).
TEST(McMemberDeck, LoneCantileverYieldingWithinAStepTakesTheHandTipForce) {
  std::string base = replaced(deck(), "2 0 0 0 0 1 0 0 0\n", "2 1 1 0 1 0 1 0 0\n");
  base = replaced(base, "0 1 0 F 0.0\n", "0 1 0 T 0.0\n");
  base = replaced(base, "1 1 0 0 MY -1.0\n1 2 0 0 MY 1.0\n", "1 2 0 0 FX 1.0\n");
  base = replaced(base, "'UP' 0.025 0.0 0.0 10\n", "");
  for (const int steps : {7, 10, 13, 400}) {
    SCOPED_TRACE(steps);
    std::string text = replaced(base, "'UP' 0.025 0.0 0.0 5\n", "'UP' 2.0 0.0 0.0 " + std::to_string(steps) + "\n");
    text = replaced(text, "'DOWN' -0.025 0.0 0.0 10\n", "'DOWN' -2.0 0.0 0.0 " + std::to_string(2 * steps) + "\n");
    const auto r = kvtest::run_deck(text, "mc_lone_cantilever_yield_inside", 120);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::array<double, 6> up_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", " UP ", 2);
    const std::array<double, 6> up_d = last_node_line(r.output, "GCS DISPLACEMENTS", " UP ", 2);
    const std::array<double, 6> down_r = last_node_line(r.output, "GCS RESTRAINT REACTIONS", "DOWN", 2);
    EXPECT_NEAR(up_d[0], 2.0, 1e-5);
    EXPECT_NEAR(up_r[0], 20400.0, 3e-4 * 20400.0);
    EXPECT_NEAR(down_r[0], -20400.0, 1.5e-3 * 20400.0);
  }
}
