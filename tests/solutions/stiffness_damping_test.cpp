// Damping proportional to the stiffness in a structure that yields: a
// viscous damper holds no force at rest and never gives energy back.
//
// The deck sol2_spring_beta_damping_rest: a spring of 100 lb/in to 10 lb
// (then KIE 10 lb/in, kinematic hardening; or 0: elastic-perfectly plastic)
// carries a mass of 1 on the ground, damped by BETA 0.04 alone. A pulse of
// 0.1 g for 0.1 s swings it past yield both ways, and by 8 s it is at rest.
// The damping force is BETA*K_t*v with the spring's tangent K_t: at rest it
// is nil, so the spring's force is nil and it stands at its permanent set.
//
// The sets and damping energies are those of an independent integration of
// m x'' + BETA*K_t(x)*x' + F(x) = -m a_g(t) with the spring's rule (yield
// lines F = KIE*x +- PY*(1 - KIE/KE), elastic KE between them), the ground's
// acceleration linear between the record's points, by semi-implicit Euler
// steps of 1E-6 s (4E-6 s and 2E-6 s give the same figures to 5 digits):
//   KIE 10: set -0.33725 in, damping energy 1.8642;
//   KIE 0:  set -0.49983 in, damping energy 1.1570.
// (Summing the increments BETA*K_t*dv instead leaves a force of 3.05 lb in
// the damper at rest, the spring holding it at -0.019 in.)
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

// The force and deformation of the spring in the last step report.
struct SpringState {
  double force = NAN, deformation = NAN;
};

SpringState last_spring_state(const std::string& out) {
  const std::string head = "SPRING FORCES...     STEP:";
  const std::size_t at = out.rfind(head);
  SpringState s;
  if (at == std::string::npos) return s;
  std::istringstream in(out.substr(at, 600));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);  // the column heads
  std::getline(in, line);
  std::istringstream row(line);
  int element = 0, load = 0, nodei = 0, nodej = 0;
  std::string type;
  if (!(row >> element >> load >> type >> nodei >> nodej >> s.force >> s.deformation)) return SpringState{};
  return s;
}

struct RestRow {
  const char* name;
  std::vector<std::pair<std::string, std::string>> edits;  // deck text replaced
  double set;                                              // hand: rest position (in)
  double damping;                                          // hand: damping energy at rest
};

class SpringComesToRest : public ::testing::TestWithParam<RestRow> {};

TEST_P(SpringComesToRest, WithNoForceInItsDampersAndNoEnergyGivenBack) {
  const RestRow& row = GetParam();
  std::string deck = kvtest::read_file(kvtest::case_path("sol2_spring_beta_damping_rest.dat"));
  for (const auto& [from, to] : row.edits) deck = kvtest::replaced(deck, from, to);
  const kvtest::RunResult r = kvtest::run_deck(deck, "beta_rest", 120);
  ASSERT_EQ(r.status, 0) << r.console;

  const SpringState s = last_spring_state(r.output);
  // At rest the damper holds nothing, so the spring holds nothing either
  // (1E-4 of its yield force).
  EXPECT_NEAR(s.force, 0.0, 1.0e-3);
  EXPECT_NEAR(s.deformation, row.set, 0.01 * std::fabs(row.set));

  const std::vector<kvtest::EnergyBalance> b = kvtest::energy_balances(r.output);
  ASSERT_EQ(b.size(), 80u);
  // A damper only takes energy out: its total never falls (each print
  // holds six digits; at rest the steps add nothing).
  for (std::size_t k = 1; k < b.size(); ++k)
    EXPECT_GE(b[k].damping, b[k - 1].damping - 1.0e-5) << "print " << k;
  EXPECT_NEAR(b.back().damping, row.damping, 0.01 * row.damping);
  EXPECT_LT(std::fabs(b.back().error), 0.1);
}

const RestRow kRestRows[] = {
    {"Bilinear", {}, -0.33725, 1.8642},
    {"ElasticPerfectlyPlastic", {{"ELSPLS 100.0 10.0 10.0", "ELSPLS 100.0 10.0 0.0"}}, -0.49983, 1.1570},
    {"BilinearLinearAcceleration", {{"AVERAGE 0.0 F T", "LINEAR 0.0 F T"}}, -0.33725, 1.8642},
    {"BilinearUnbalanceDropped", {{"AVERAGE 0.0 F T", "AVERAGE 0.0 F F"}}, -0.33725, 1.8642},
};

INSTANTIATE_TEST_SUITE_P(Decks, SpringComesToRest, ::testing::ValuesIn(kRestRows),
                         [](const ::testing::TestParamInfo<RestRow>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// The frame's deck run at another time line and method line.
kvtest::RunResult run_frame(const std::string& deck, const char* time, const char* method, const std::string& tag) {
  std::string d = kvtest::replaced(deck, "0.0 0.005 15 386.4", time);
  d = kvtest::replaced(d, "AVERAGE 0.0 F T", method);
  return kvtest::run_deck(d, tag, 120);
}

// The roof's (node 5) largest sway along X in the closing maxima.
double roof_peak(const std::string& out) {
  const std::size_t maxima = out.find("MAXIMUN VALUES FOR ALL STEPS");
  if (maxima == std::string::npos) return NAN;
  const std::size_t table = out.find("GCS MAXIMUM DISPLACEMENTS", maxima);
  if (table == std::string::npos) return NAN;
  std::istringstream in(out.substr(table));
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    int node = 0;
    double dx = 0.0;
    if (ls >> node >> dx && node == 5) return std::fabs(dx);
  }
  return NAN;
}

}  // namespace

// The two-storey R/C frame of rc_frame_record_beta_damping under its record,
// damped by BETA alone: its columns yield and unload many times. With the
// increments BETA*K_t*dV summed over the changing tangents, the dampers held
// forces that pushed it to one side from about 2 s: it ran off to 27-195 in
// or ended "NOT FINITE" at every DT. Damped, it must sway less than the
// same frame undamped (whose peak is the first run's), come through the
// record at each DT, and give one peak within 1 %.
TEST(StiffnessDampedFrame, SwaysLessThanUndampedAtEveryStep) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_frame_record_beta_damping.dat"));
  const kvtest::RunResult undamped = kvtest::run_deck(kvtest::replaced(deck, "\n0.0 1.4E-3\n", "\n0.0 0.0\n"),
                                                      "beta_frame_undamped", 120);
  ASSERT_NE(undamped.status, 2) << undamped.console;
  const double free_peak = roof_peak(undamped.output);
  ASSERT_GT(free_peak, 5.0);

  struct Run {
    const char* time;
    const char* method;
  };
  const Run runs[] = {{"0.0 0.005 15 386.4", "AVERAGE 0.0 F T"},
                      {"0.0 0.005 15 386.4", "AVERAGE 0.0 F F"},
                      {"0.0 0.01 15 386.4", "AVERAGE 0.0 F T"}};
  std::vector<double> peaks;
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string(run.time) + " " + run.method);
    const kvtest::RunResult r = run_frame(deck, run.time, run.method, "beta_frame");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
    const double peak = roof_peak(r.output);
    ASSERT_FALSE(std::isnan(peak)) << r.console;
    EXPECT_LT(peak, free_peak);
    peaks.push_back(peak);
  }
  for (double p : peaks) EXPECT_NEAR(p, peaks.front(), 0.01 * peaks.front());
}

// At DT 0.0025 the frame's step 975 started from a tangent whose diagonal at
// the left roof joint's rotation, which has no mass, was below zero (-4.0E7
// lb-in/rad): column 3's tangent at its top fell below zero while the roof
// beam's end there held on its plateau. BETA*K with that K is a damper that drives the joint; with
// 2*BETA/DT = 1.12 it outweighs the joint's stiffness, so the joint's moment
// has no root: its residual is least, 13,448 lb-in, where the beam's end
// turns back, and grows either way. The step ended out of equilibrium after
// 30 corrections (UNBAL T and F alike). The damping keeps the stiffness the
// step before took until a tangent positive on every free row is formed:
// every step is in equilibrium, and the runs with the unbalance carried and
// dropped, and at the halved step, give one peak.
TEST(StiffnessDampedFrame, EveryStepIsInEquilibriumWhereAStepStartsFromATangentBelowZeroAtAMasslessJoint) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_frame_record_beta_damping.dat"));
  struct Run {
    const char* time;
    const char* method;
  };
  const Run runs[] = {{"0.0 0.0025 15 386.4", "AVERAGE 0.0 F T"},
                      {"0.0 0.0025 15 386.4", "AVERAGE 0.0 F F"},
                      {"0.0 0.00125 15 386.4", "AVERAGE 0.0 F T"},
                      {"0.0 0.00125 15 386.4", "AVERAGE 0.0 F F"}};
  std::vector<double> peaks;
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string(run.time) + " " + run.method);
    const kvtest::RunResult r = run_frame(deck, run.time, run.method, "beta_frame_joint");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("ENDED OUT OF EQUILIBRIUM"), std::string::npos);
    const double peak = roof_peak(r.output);
    ASSERT_FALSE(std::isnan(peak)) << r.console;
    peaks.push_back(peak);
  }
  // F against T at each step, and the two steps against each other.
  EXPECT_NEAR(peaks[1], peaks[0], 0.01 * peaks[0]);
  EXPECT_NEAR(peaks[3], peaks[2], 0.01 * peaks[2]);
  EXPECT_NEAR(peaks[0], peaks[2], 0.01 * peaks[2]);
}

namespace {

// The member's end forces at its two nodes (axial, shear FZ, moment MY) in
// the last step report before the closing maxima.
struct EndForces {
  double axial = NAN, shear = NAN, moment = NAN;
};

std::vector<double> numbers_in(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x = 0.0; in >> x;) v.push_back(x);
  return v;
}

std::pair<EndForces, EndForces> last_member_ends(const std::string& out) {
  const std::size_t maxima = out.find("MAXIMUN VALUES FOR ALL STEPS");
  const std::string steps = out.substr(0, maxima);
  const std::size_t block = steps.rfind("ELEMENT  FORCES");
  if (block == std::string::npos) return {};
  std::istringstream in(steps.substr(block));
  std::pair<EndForces, EndForces> ends;
  for (std::string line; std::getline(in, line);) {
    for (int node : {1, 2}) {
      const std::string head = "FORCE     " + std::to_string(node);
      const std::size_t at = line.find(head);
      if (at == std::string::npos) continue;
      const std::vector<double> v = numbers_in(line.substr(at + head.size()));
      if (v.size() < 6) continue;
      EndForces& e = node == 1 ? ends.first : ends.second;
      e = {v[0], v[2], v[4]};
      if (node == 2) return ends;
    }
  }
  return ends;
}

}  // namespace

// The R/C cantilever of rc_end_member_sol2_cantilever (mass 1,500 at its
// tip across the member only: the tip's vertical and rotation carry no
// mass), its sections cracking and yielding under the 1 Hz sine, then free
// to 16 s damped by BETA 0.05 (some 15 % of critical at the cracked
// period): by then it is at rest. A cantilever is statically determinate:
// at rest, with no load on it, its member carries nothing at either end,
// whatever permanent set it took, unless its dampers hold forces. Summed as
// increments BETA*K_t*dV over the changing tangents, the dampers held
// forces at the massless tip directions that the member carried: at rest an
// axial force of 851,827 lb, a shear of 16,010 lb and 2.71E6 lb-in at the
// base, and the damping energy fell from 44,630 to 12,790. A damper only
// takes energy out: its total never falls from one print to the next.
TEST(StiffnessDampedCantilever, ComesToRestCarryingNothingAndItsDampersNeverGiveEnergyBack) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_end_member_sol2_cantilever.dat"));
  deck = kvtest::replaced(deck, "0 0\n0.0 0.0\nSOL2\n", "0 0\n0.0 0.05\nSOL2\n");
  deck = kvtest::replaced(deck, "10 0 201 F\n0.0 0.01 2.00 386.4", "80 0 201 F\n0.0 0.01 16.00 386.4");
  const kvtest::RunResult r = kvtest::run_deck(deck, "beta_cantilever_rest", 120);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM:"), std::string::npos);

  // Its base shear peaks near the member's capacity of about 31,000 lb and
  // its base moment near 3.1E6 lb-in: at rest a thousandth of those is left
  // at most.
  const auto [base, tip] = last_member_ends(r.output);
  ASSERT_FALSE(std::isnan(tip.moment)) << r.output.substr(r.output.size() - 3000);
  for (const EndForces& e : {base, tip}) {
    EXPECT_LT(std::fabs(e.shear), 31.0);
    EXPECT_LT(std::fabs(e.axial), 31.0);
    EXPECT_LT(std::fabs(e.moment), 3100.0);
  }

  const std::vector<kvtest::EnergyBalance> b = kvtest::energy_balances(r.output);
  ASSERT_EQ(b.size(), 20u);
  for (std::size_t k = 1; k < b.size(); ++k) EXPECT_GE(b[k].damping, b[k - 1].damping - 1.0e-3) << "print " << k;
}
