// "SOL" 2 end to end: one-degree-of-freedom springs to ground (k = 100,
// m = 1) and a stiff two-mass system under a sine ground acceleration, run
// through the program; displacements against the closed-form response, the
// Wilson-theta period and decay against its amplification matrix, the energy
// balance, the history files and their "READ" listings, and the input faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/work_array.h"
#include "dynamic_harness.h"
#include "elements/eledsp.h"
#include "fio/fio.h"
#include "materials/matdsp.h"
#include "model/structure_input.h"
#include "solutions/dynamic/time_history.h"
#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr double kGrav = 386.4;
constexpr double kOmega = 10.0;              // sqrt(k/m), k = 100, m = 1
constexpr double kForcing = 2.0 * kPi;       // 1 Hz
constexpr double kAmplitude = 0.1 * kGrav;   // 0.1 g

std::string replace_line(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

kvtest::RunResult run_case(const std::string& name, const std::string& from = "", const std::string& to = "") {
  std::string deck = kvtest::read_file(kvtest::case_path(name));
  if (!from.empty()) deck = replace_line(deck, from, to);
  return kvtest::run_deck(deck, name.substr(0, name.find('.')));
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double x = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0') v.push_back(x);
  }
  return v;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The records of a history file (after its four title lines and its header),
// `lines` file lines to a record, their numbers joined.
std::vector<std::vector<double>> history(const fs::path& dir, int unit, int lines = 1) {
  const std::vector<std::string> all = lines_of(kvtest::read_file(dir / ("temp" + std::to_string(unit) + ".out")));
  std::vector<std::vector<double>> records;
  for (std::size_t k = 5; k + static_cast<std::size_t>(lines) <= all.size(); k += static_cast<std::size_t>(lines)) {
    std::vector<double> r;
    for (int j = 0; j < lines; ++j) {
      const std::vector<double> part = numbers_of(all[k + static_cast<std::size_t>(j)]);
      r.insert(r.end(), part.begin(), part.end());
    }
    records.push_back(r);
  }
  return records;
}

// Relative displacement of the undamped oscillator at rest at t = 0 under the
// ground acceleration A sin(Wt): steady state plus the transient that starts
// it from rest.
double closed_form(double t) {
  return -kAmplitude / (kOmega * kOmega - kForcing * kForcing) *
         (std::sin(kForcing * t) - kForcing / kOmega * std::sin(kOmega * t));
}

// The first line holding `text` and the `offset`-th line after it.
std::string line_after(const std::string& out, const std::string& text, int offset) {
  const auto lines = lines_of(out);
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find(text) != std::string::npos) {
      const std::size_t at = k + static_cast<std::size_t>(offset);
      return at < lines.size() ? lines[at] : std::string();
    }
  return {};
}

// The listing line of a "READ" whose first number is `step`, after the line
// holding `heading`.
std::vector<double> listed_step(const std::string& out, const std::string& heading, int step) {
  const auto lines = lines_of(out);
  bool in = false;
  for (const std::string& l : lines) {
    if (l.find(heading) != std::string::npos) in = true;
    if (!in) continue;
    if (l.find("%5E%") != std::string::npos) break;
    const std::vector<double> v = numbers_of(l);
    if (!v.empty() && v[0] == step && v.size() >= 3) return v;
  }
  return {};
}

// ---------------------------------------------------------------- response

struct MethodCase {
  const char* name;
  const char* method_line;
  bool pointwise;  // also within 1 % of the value itself at 0.5, 1.0, 1.5 and 2.0 s
};

class ElasticOscillator : public ::testing::TestWithParam<MethodCase> {};

// Every step within 1 % of the response amplitude. Linear acceleration also
// keeps each of the four values within 1 % of itself; the trapezoidal rule's
// period error (0.08 % at 63 steps a cycle) shifts the phase of the transient
// by 0.012 rad at 1.5 s, 1.5 % of the value there but 0.6 % of the amplitude.
TEST_P(ElasticOscillator, FollowsTheClosedFormSteadyStatePlusTransient) {
  const kvtest::RunResult r = run_case("sol2_sdof_sine.dat", "LINEAR 0.0 F F", GetParam().method_line);
  ASSERT_EQ(r.status, 0) << r.console;
  const auto dof = history(r.dir, 20);
  ASSERT_EQ(dof.size(), 201u);
  double peak = 0.0;
  for (int n = 0; n <= 200; ++n) peak = std::max(peak, std::fabs(closed_form(0.01 * n)));
  for (int n = 0; n <= 200; ++n) {
    ASSERT_EQ(dof[static_cast<std::size_t>(n)].size(), 4u);
    EXPECT_NEAR(dof[static_cast<std::size_t>(n)][1], closed_form(0.01 * n), 0.01 * peak) << "step " << n;
  }
  if (!GetParam().pointwise) return;
  for (int n : {50, 100, 150, 200}) {
    const double u = closed_form(0.01 * n);
    EXPECT_NEAR(dof[static_cast<std::size_t>(n)][1], u, 0.01 * std::fabs(u)) << "t = " << 0.01 * n;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ElasticOscillator,
                         ::testing::Values(MethodCase{"Linear", "LINEAR 0.0 F F", true},
                                           MethodCase{"Average", "AVERAGE 0.0 F F", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The eigenvalues of the textbook Wilson-theta amplification matrix of an
// undamped oscillator (total form: equilibrium at t + theta*h, the end of the
// step interpolated), returned as the complex pair.
std::complex<double> wilson_eigenvalue(double omega, double h, double theta) {
  const double tau = theta * h;
  const double k = omega * omega;
  auto step = [&](const std::array<double, 3>& x) {
    const double a = x[0], v = x[1], u = x[2];
    const double ut = (6.0 / (tau * tau) * u + 6.0 / tau * v + 2.0 * a) / (k + 6.0 / (tau * tau));
    const double at = 6.0 / (tau * tau) * (ut - u) - 6.0 / tau * v - 2.0 * a;
    const double a1 = a + (at - a) / theta;
    return std::array<double, 3>{a1, v + h / 2.0 * (a + a1), u + h * v + h * h / 6.0 * (a1 + 2.0 * a)};
  };
  double m[3][3];
  for (int j = 0; j < 3; ++j) {
    std::array<double, 3> e{};
    e[static_cast<std::size_t>(j)] = 1.0;
    const auto c = step(e);
    for (int i = 0; i < 3; ++i) m[i][j] = c[static_cast<std::size_t>(i)];
  }
  const double tr = m[0][0] + m[1][1] + m[2][2];
  const double minors = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) + (m[0][0] * m[2][2] - m[0][2] * m[2][0]) +
                        (m[1][1] * m[2][2] - m[1][2] * m[2][1]);
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // The real (spurious) root by Newton, then the pair from the quadratic left.
  double x = 0.0;
  for (int it = 0; it < 100; ++it) x -= (((x - tr) * x + minors) * x - det) / ((3.0 * x - 2.0 * tr) * x + minors);
  const double b = x - tr;
  const double c = minors + x * b;
  return {-b / 2.0, std::sqrt(c - b * b / 4.0)};
}

// Free vibration from an initial velocity at ten steps a period: the
// displacements follow u(n+1) = 2 Re(L) u(n) - |L|^2 u(n-1) with L the
// method's eigenvalue, whatever the step; both coefficients are fitted to the
// history and compared with the amplification matrix, which gives Wilson
// theta = 1.4 its known 6 % period elongation and 1.4 % damping ratio.
TEST(TimeHistory, WilsonThetaReproducesItsPeriodElongationAndDecay) {
  const kvtest::RunResult r = run_case("sol2_free_vibration.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.output.find(" THETA............................   1.400000E+00"), std::string::npos);
  const auto dof = history(r.dir, 20);
  ASSERT_EQ(dof.size(), 61u);
  EXPECT_NEAR(dof[0][2], 10.0, 1e-6);  // the initial velocity

  // Least squares over the steps after the spurious root (0.26^n) has died out.
  double s11 = 0, s12 = 0, s22 = 0, b1 = 0, b2 = 0;
  for (std::size_t n = 8; n + 1 < dof.size(); ++n) {
    const double x1 = dof[n][1], x2 = -dof[n - 1][1], y = dof[n + 1][1];
    s11 += x1 * x1;
    s12 += x1 * x2;
    s22 += x2 * x2;
    b1 += x1 * y;
    b2 += x2 * y;
  }
  const double det = s11 * s22 - s12 * s12;
  const double p = (b1 * s22 - b2 * s12) / det;
  const double q = (s11 * b2 - s12 * b1) / det;

  const double h = 0.06283185;
  const std::complex<double> l = wilson_eigenvalue(kOmega, h, 1.4);
  EXPECT_NEAR(p, 2.0 * l.real(), 2e-5);
  EXPECT_NEAR(q, std::norm(l), 2e-5);

  const double arg = std::atan2(std::sqrt(q - p * p / 4.0), p / 2.0);
  const double elongation = kOmega * h / arg - 1.0;
  const double damping = -std::log(std::sqrt(q)) / arg;
  EXPECT_NEAR(elongation, kOmega * h / std::arg(l) - 1.0, 2e-4);
  EXPECT_NEAR(damping, -std::log(std::abs(l)) / std::arg(l), 2e-4);
  EXPECT_NEAR(elongation, 0.0615, 0.001);
  EXPECT_NEAR(damping, 0.0140, 0.0005);
}

// A time step 2.25 times the short period of the stiff link: the constant
// average acceleration stays bounded; linear acceleration (stable only below
// 0.551 of a period) runs away into the displacement stop.
TEST(TimeHistory, AverageAccelerationStaysBoundedBeyondTheShortPeriod) {
  const kvtest::RunResult avg = run_case("sol2_stiff_two_dof.dat");
  ASSERT_EQ(avg.status, 0) << avg.console;
  EXPECT_EQ(avg.output.find("GREATER THAN 300."), std::string::npos);
  const auto soft = history(avg.dir, 20);
  const auto stiff = history(avg.dir, 21);
  ASSERT_EQ(soft.size(), 201u);
  ASSERT_EQ(stiff.size(), 201u);
  double umax = 0.0, gap = 0.0;
  for (std::size_t n = 0; n < soft.size(); ++n) {
    umax = std::max(umax, std::fabs(soft[n][1]));
    gap = std::max(gap, std::fabs(stiff[n][1] - soft[n][1]));
  }
  // The two masses move as one on the soft spring (1.30 Hz beside the 1 Hz
  // ground): a few inches, the stiff link stretched by far less.
  EXPECT_GT(umax, 1.0);
  EXPECT_LT(umax, 5.0);
  EXPECT_LT(gap, 1e-3 * umax);

  const kvtest::RunResult lin = run_case("sol2_stiff_two_dof.dat", "AVERAGE 0.0 T F", "LINEAR 0.0 T F");
  EXPECT_NE(lin.output.find(" DISP("), std::string::npos);
  EXPECT_NE(lin.output.find(") GREATER THAN 300. PROGRAM STOP"), std::string::npos);
  // The closing reports follow the stop.
  EXPECT_NE(lin.output.find("MAXIMUN VALUES FOR ALL STEPS"), std::string::npos);
}

// A ground motion scaled by 3.0E38 makes a load beyond the float range at the
// first step: the step ends as after a zero pivot, before the totals take the
// increment, so the displacement stop never sees it and the closing reports
// hold no Infinity or NaN.
TEST(TimeHistory, ANonFiniteIncrementEndsTheLoopBeforeTheTotals) {
  const kvtest::RunResult r = run_case("sol2_sdof_sine.dat", "\n1 1.0 0.0 0.01 F\n", "\n1 3.0E38 0.0 0.01 F\n");
  const std::size_t box = r.output.find(" *  ER" "ROR IN SUBROUTINE THSTEP                    *\n"
                                        " *  DISPLACEMENT IS NOT FINITE - ROW:     1       *\n");
  ASSERT_NE(box, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("GREATER THAN 300."), std::string::npos);
  const std::string closing = r.output.substr(box);
  EXPECT_NE(closing.find("MAXIMUN VALUES FOR ALL STEPS"), std::string::npos);
  EXPECT_EQ(closing.find("NaN"), std::string::npos);
  EXPECT_EQ(closing.find("Inf"), std::string::npos);
  EXPECT_EQ(r.output.find("DUMPING MEMORY"), std::string::npos);
}

// ---------------------------------------------------------------- energy

double largest_relative_error(const std::vector<std::vector<double>>& energy) {
  double e = 0.0;
  for (std::size_t n = 1; n < energy.size(); ++n) e = std::max(e, std::fabs(energy[n][5]));
  return e;
}

// ELASTC false on a spring that stays elastic: the ground work is the work of
// the reactions alone, and the balance closes.
TEST(TimeHistory, EnergyBalanceClosesOnAnElasticSpring) {
  const kvtest::RunResult r = run_case("sol2_sdof_sine.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto energy = history(r.dir, 21);
  ASSERT_EQ(energy.size(), 201u);
  EXPECT_LT(largest_relative_error(energy), 0.5);
  // Nothing was dissipated; the input went into strain and motion.
  EXPECT_LT(std::fabs(energy.back()[3]), 1e-3);
  EXPECT_GT(energy[50][0], 100.0);
}

// An elastoplastic spring (PY = 50) through several yield cycles, the
// unbalanced forces of each step carried into the next: the balance closes
// and the plastic energy is the area of the hysteresis loops, PY times the
// plastic travel read from the displacement and reaction histories.
TEST(TimeHistory, EnergyBalanceClosesThroughYieldCycles) {
  const kvtest::RunResult r = run_case("sol2_sdof_yield.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto dof = history(r.dir, 20);
  const auto energy = history(r.dir, 21);
  const auto sums = history(r.dir, 23);
  ASSERT_EQ(dof.size(), 801u);
  ASSERT_EQ(energy.size(), 801u);
  ASSERT_EQ(sums.size(), 801u);
  EXPECT_LT(largest_relative_error(energy), 0.5);

  constexpr double py = 50.0, k = 100.0;
  double loops = 0.0;
  int excursions = 0;
  int sense = 0;
  for (std::size_t n = 1; n < dof.size(); ++n) {
    // The spring force is the reaction with its sign turned.
    const double df = -(sums[n][0] - sums[n - 1][0]);
    const double dplastic = (dof[n][1] - dof[n - 1][1]) - df / k;
    loops += py * std::fabs(dplastic);
    if (std::fabs(dplastic) > 1e-3) {
      const int s = dplastic > 0 ? 1 : -1;
      if (s != sense) ++excursions;
      sense = s;
    }
    EXPECT_LE(std::fabs(sums[n][0]), py * (1.0 + 1e-5)) << "step " << n;
  }
  EXPECT_GE(excursions, 6);
  const double eplas = energy.back()[3];
  EXPECT_GT(eplas, 10.0 * py);
  EXPECT_NEAR(eplas, loops, 0.005 * loops);
  EXPECT_NE(r.output.find("  ** ELEMENT     1 FIRST REACH TO CRITICAL LOAD **"), std::string::npos);
  EXPECT_NE(r.output.find("STRUCTURE DAMAGE INDEX="), std::string::npos);
}

// The DX of node 2 in each "MAXIMUM DISPLACEMENTS" table of a report.
std::vector<double> peak_sways(const std::string& out) {
  std::vector<double> v;
  for (std::size_t at = out.find("GCS MAXIMUM DISPLACEMENTS"); at != std::string::npos;
       at = out.find("GCS MAXIMUM DISPLACEMENTS", at + 1)) {
    const std::size_t row = out.find("\n         2 ", at);
    if (row == std::string::npos) break;
    v.push_back(numbers_of(out.substr(row + 1, out.find('\n', row + 1) - row - 1)).at(1));
  }
  return v;
}

// An SDOF of T = 1 s under a 0.01-s record holding one 1-g point at t = 0.01 s
// (the deck's comment): stepped at the record's interval it sways to the
// pulse's impulse over omega, 0.01 x 386.4 / (2 pi) = 0.615 in; stepped at
// twice the interval, the 50 points between the steps (0.01, 0.03, ... 0.99)
// are not felt, and the report says so before the first step, counted.
struct CoarseStep {
  const char* dt_line;
  int status;
  const char* said;  // the warning's count line; empty: no warning
  double sway;
};

void PrintTo(const CoarseStep& c, std::ostream* os) { *os << c.dt_line; }

class RecordBetweenSteps : public ::testing::TestWithParam<CoarseStep> {};

TEST_P(RecordBetweenSteps, APointTheStepsMissIsWarnedAbout) {
  const CoarseStep& c = GetParam();
  const kvtest::RunResult r = run_case("sol2_record_between_steps.dat", "0.0 0.02 1.0 386.4", c.dt_line);
  ASSERT_EQ(r.status, c.status) << r.console;
  const std::string said = c.said;
  if (said.empty()) {
    EXPECT_EQ(r.output.find("RECORD POINT(S) FALL BETWEEN"), std::string::npos) << r.output;
  } else {
    EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
    EXPECT_EQ(kvtest::counted_warnings(r.console), 1) << r.console;
  }
  const std::vector<double> sway = peak_sways(r.output);
  ASSERT_EQ(sway.size(), 1u) << r.output;
  EXPECT_NEAR(std::fabs(sway[0]), c.sway, 0.01 * 0.615);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RecordBetweenSteps,
    ::testing::Values(CoarseStep{"0.0 0.01 1.0 386.4", 0, "", 0.01 * kGrav / (2.0 * kPi)},
                      CoarseStep{"0.0 0.02 1.0 386.4", 3,
                                 "*** 50 RECORD POINT(S) FALL BETWEEN THE STEPS AND ARE NOT FELT", 0.0}));

// A record that does not start at 0.0 is felt from its first value: the
// structure starts at rest while the ground accelerates. An undamped
// oscillator of T = 1 s under 0.1 g held from t = 0 sways to 2 ag / w^2 =
// 1.9575 in (it felt nothing before); under one point of 0.1 g at t = 0 and
// zeros after it, the pulse's sway (1/w)|integral ag exp(iwt) dt| =
// 0.030745 in, and its energy balance closes while the ground keeps the
// pulse's velocity. A cantilever column whose tip rotation is condensed
// sways to 2 ag / (3EI/L^3), its rotation starting with the acceleration
// 3/(2L) of its sway's.
TEST(TimeHistory, AGroundRecordIsFeltFromItsFirstValue) {
  const kvtest::RunResult r = run_case("sol2_ground_start.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> sway = peak_sways(r.output);
  ASSERT_EQ(sway.size(), 3u) << r.output;
  EXPECT_NEAR(std::fabs(sway[0]), 2.0 * kAmplitude / (4.0 * kPi * kPi), 0.01 * 1.9575);
  EXPECT_LT(sway[0], 0.0) << "the structure lags behind the ground";
  EXPECT_NEAR(std::fabs(sway[1]), 0.030745, 0.01 * 0.030745);
  // A condensed rotation starts with the acceleration its free sway gives it.
  const double k = 3.0 * 29.0e6 * 1.149 / 1.0e6;
  EXPECT_NEAR(std::fabs(sway[2]), 2.0 * kAmplitude / k, 0.01 * 0.7731);
  const std::size_t acc = r.output.rfind("GCS MAXIMUM ACCELERATIONS");
  ASSERT_NE(acc, std::string::npos);
  const std::size_t row = r.output.find("\n         2 ", acc);
  ASSERT_NE(row, std::string::npos);
  const std::vector<double> a = numbers_of(r.output.substr(row + 1, r.output.find('\n', row + 1) - row - 1));
  ASSERT_EQ(a.size(), 7u);
  EXPECT_NEAR(std::fabs(a[6]), 1.5 / 100.0 * kAmplitude, 0.01 * 0.5796);
  EXPECT_NE(r.output.find("NOTE: THE RECORD STARTS AT  1.0000E-01 G'S, NOT AT 0.0, AT TIME  0.0000E+00: THE "
                          "STRUCTURE, AT REST, FEELS THE JUMP FROM 0.0 TO IT"),
            std::string::npos);

  const auto balances = kvtest::energy_balances_by_solution(r.output);
  ASSERT_EQ(balances.size(), 3u);
  for (const auto& solution : balances) {
    double largest = 0.0;
    for (const kvtest::EnergyBalance& b : solution) largest = std::max(largest, std::fabs(b.input));
    ASSERT_GT(largest, 0.0);
    for (const kvtest::EnergyBalance& b : solution)
      if (std::fabs(b.input) >= 0.01 * largest) {
        EXPECT_LE(std::fabs(b.error), 1.0) << "input " << b.input;
      }
  }
}

// The linear-acceleration method just past its stability limit (w DT =
// 3.486 on the column tip's rotation, the limit 2 sqrt(3) = 3.464): the
// balance holds to 0.3 % up to step 60, then the rotation grows and the
// balance is -128 % at step 80; the solution ends with a counted warning
// naming step 80 and the largest error (-3.7E4 % at step 100). The
// average-acceleration method, stable at any step, closes the balance and
// ends without it.
TEST(TimeHistory, ABalanceThatComesApartEndsWithAWarning) {
  const kvtest::RunResult r = run_case("sol2_balance_off.dat");
  EXPECT_EQ(r.status, 3) << r.console;
  const std::size_t at = r.output.find("*** TIME HISTORY: THE ENERGY BALANCE IS OFF BY MORE THAN 5 %, FIRST AT STEP        80");
  ASSERT_NE(at, std::string::npos) << r.output;
  const std::vector<double> worst = numbers_of(r.output.substr(r.output.find("ERROR:", at) + 6, 12));
  ASSERT_EQ(worst.size(), 1u);
  EXPECT_LT(worst[0], -1.0e4);
  EXPECT_NE(r.console.find("TIME HISTORY: ENERGY BALANCE OFF BY MORE THAN 5 % FROM STEP        80"), std::string::npos)
      << r.console;

  const kvtest::RunResult a = run_case("sol2_balance_off.dat", "LINEAR 0.0 F F", "AVERAGE 0.0 F F");
  EXPECT_EQ(a.status, 0) << a.console;
  EXPECT_EQ(a.output.find("ENERGY BALANCE IS OFF"), std::string::npos);
}

// ---------------------------------------------------------------- history files

TEST(TimeHistory, HistoryFilesAreWrittenAndReadBack) {
  const kvtest::RunResult r = run_case("sol2_sdof_sine.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& out = r.output;

  // Headers: kind, identifier, record interval, start time, time step.
  const auto header = [&](int unit) {
    return lines_of(kvtest::read_file(r.dir / ("temp" + std::to_string(unit) + ".out")))[4];
  };
  EXPECT_EQ(numbers_of(header(20)), (std::vector<double>{1, 1, 1, 0.0, 0.01}));
  EXPECT_EQ(numbers_of(header(21)), (std::vector<double>{3, 0, 1, 0.0, 0.01}));
  EXPECT_EQ(numbers_of(header(22)), (std::vector<double>{5, 0, 1, 0.0, 0.01}));
  EXPECT_EQ(header(21).substr(header(21).size() - 13), "      0ENERGY");
  EXPECT_EQ(header(22).substr(header(22).size() - 13), "      0GROUND");

  const auto dof = history(r.dir, 20);
  const auto ground = history(r.dir, 22, 2);
  ASSERT_EQ(ground.size(), 201u);

  // DOF: the listing prints every 50th record of the file.
  EXPECT_NE(out.find("DEGREE OF FREEDOM #    1 IS READ FROM UNIT #   20"), std::string::npos);
  for (int step : {0, 50, 100, 150, 200}) {
    const std::vector<double> v = listed_step(out, "IS READ FROM UNIT #   20", step);
    ASSERT_EQ(v.size(), 6u) << step;
    EXPECT_DOUBLE_EQ(v[1], 0.01 * step);
    EXPECT_NEAR(v[3], dof[static_cast<std::size_t>(step)][1], 1e-5 + 1e-5 * std::fabs(v[3]));
  }
  EXPECT_TRUE(listed_step(out, "IS READ FROM UNIT #   20", 49).empty());

  // GROUND: velocity A/W (1 - cos Wt), displacement A/W t - A/W^2 sin Wt.
  EXPECT_NE(out.find("GROUND MOTION IS READ FROM UNIT #   22"), std::string::npos);
  for (int step : {50, 100, 200}) {
    const double t = 0.01 * step;
    const std::vector<double> v = listed_step(out, "GROUND MOTION IS READ FROM UNIT #   22", step);
    ASSERT_EQ(v.size(), 11u) << step;
    const double vel = kAmplitude / kForcing * (1.0 - std::cos(kForcing * t));
    const double dsp = kAmplitude / kForcing * t - kAmplitude / (kForcing * kForcing) * std::sin(kForcing * t);
    EXPECT_NEAR(v[5], vel, 2e-3 * kAmplitude / kForcing) << step;
    EXPECT_NEAR(v[8], dsp, 2e-3 * dsp) << step;
    EXPECT_NEAR(v[2], kAmplitude * std::sin(kForcing * t), 1e-3) << step;
  }

  // ENERGY: the listing and its closing lines.
  EXPECT_NE(out.find("ENERGY DATA IS READ FROM UNIT #   21"), std::string::npos);
  const std::vector<double> e100 = listed_step(out, "ENERGY DATA IS READ FROM UNIT #   21", 100);
  ASSERT_EQ(e100.size(), 8u);
  const auto energy = history(r.dir, 21);
  EXPECT_NEAR(e100[2], energy[100][0], 1e-4 * energy[100][0]);
  std::string gross_line = line_after(out, "GROSS RE:", 0);
  ASSERT_FALSE(gross_line.empty());
  EXPECT_EQ(gross_line.back(), '%');
  gross_line.pop_back();
  const std::vector<double> gross = numbers_of(gross_line);
  ASSERT_EQ(gross.size(), 1u);
  EXPECT_LT(std::fabs(gross[0]), 0.5);
}

// ---------------------------------------------------------------- float range

// Gravity 1e30 on an elastic spring (ELASTC T: a yielding one isolates the
// mass, and its energies stay finite): the displacements (1e24) are REALs,
// but the ground work of the first step (1e26 x 1e24) is not. The solution ends with the step report's
// message before the balance is printed, the closing reports follow, and the
// run ends there.
TEST(TimeHistory, AnEnergyBeyondTheRealRangeEndsTheSolution) {
  const kvtest::RunResult r = run_case("sol2_huge_gravity.dat");
  ASSERT_EQ(r.status, 2) << "a run a solution ended reports it\n" << r.console;
  const std::string& out = r.output;
  EXPECT_NE(out.find(" *  ERROR IN SUBROUTINE THPRNT                    *\n"
                     " *  INPUT ENERGY IS NOT FINITE                    *\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("RELATIVE ERROR"), std::string::npos);
  EXPECT_NE(out.find("PEAK ENERGY VALUES"), std::string::npos);
  EXPECT_EQ(out.find("SOLUTION.....: NEVER RUN"), std::string::npos);
  const std::string energy = kvtest::read_file(r.dir / "temp21.out");
  for (const std::string* text : {&out, &energy})
    for (const char* bad : {"Infinity", "NaN"}) EXPECT_EQ(text->find(bad), std::string::npos) << bad;
}

// Mass 1e24 and stiffness 1e26: reactions of 1e20 whose squares are beyond the
// REAL range. With one horizontal component the resultant is that component.
TEST(TimeHistory, ResultantOfReactionsBeyondTheSquaresOfTheRealRange) {
  const kvtest::RunResult r = run_case("sol2_heavy_reactions.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& out = r.output;
  EXPECT_EQ(out.find("Infinity"), std::string::npos);
  const std::vector<std::string> lines = lines_of(out);
  std::vector<double> fx, force;
  double maximum = -1.0;
  for (const std::string& l : lines) {
    if (l.rfind(" SUMMATION", 0) == 0) fx.push_back(std::fabs(numbers_of(l.substr(10))[0]));
    if (l.rfind("    RESULTANT OF REACTIONS,   FORCE=", 0) == 0) force.push_back(numbers_of(l.substr(36))[0]);
    if (l.rfind("    MAXIMUM RESULTANT OF REACTIONS,   FORCE=", 0) == 0) maximum = numbers_of(l.substr(44))[0];
  }
  // Two printed steps, each with its reaction table and its resultant.
  ASSERT_EQ(force.size(), 2u);
  ASSERT_EQ(fx.size(), 2u);
  EXPECT_GT(fx[0], 1.0e19);
  EXPECT_NEAR(force[0], fx[0], 1e-4 * fx[0]);
  EXPECT_NEAR(force[1], fx[1], 1e-4 * fx[1]);
  EXPECT_NEAR(maximum, std::max(fx[0], fx[1]), 1e-4 * fx[1]);
}

// The base's reactions and the member's end forces there at each printed step
// of a report, in global axes: FX, FZ and MY of node 1's reaction row, and the
// member's shear, axial force and moment at its node 1 turned to them (the
// member's x runs up global Z and its y along global Y, so its z points
// against global X).
struct BaseForces {
  double fx = 0.0, fz = 0.0, my = 0.0;
};
std::vector<std::pair<BaseForces, BaseForces>> base_forces(const std::string& out) {
  std::vector<std::pair<BaseForces, BaseForces>> steps;
  enum { none, table, forces } at = none;
  BaseForces reaction;
  for (const std::string& l : lines_of(out)) {
    if (l.find("GCS RESTRAINT REACTIONS") != std::string::npos && l.find("STEP:") != std::string::npos) {
      at = table;
    } else if (at == table && l.find("ELEMENT  FORCES") != std::string::npos) {
      at = forces;
    } else if (at == table) {
      const std::vector<double> v = numbers_of(l);
      if (v.size() == 7 && v[0] == 1.0) reaction = {v[1], v[3], v[5]};
    } else if (at == forces && l.find("FORCE     1") != std::string::npos) {
      const std::vector<double> v = numbers_of(l.substr(l.find("FORCE") + 5));
      if (v.size() == 7) steps.push_back({reaction, BaseForces{-v[3], v[1], v[5]}});
      at = none;
    }
  }
  return steps;
}

// An R/C cantilever with a mass at its free tip shaken past yield, and again
// with the tip's vertical and rotation condensed out: the base joint holds
// only the member, so its reactions are the member's end forces at every
// printed step. (A step whose corrections ended on the work of one it did not
// take had formed the tangent after the member took its state; its reactions
// held that tangent's prediction instead of the member's forces: a vertical
// reaction of 115 lb, and 282 lb condensed, on a member with no axial force.)
// Nothing acts along the member: the vertical reaction stays far below the
// base shear.
TEST(TimeHistory, SupportReactionsAreTheMemberForcesThere) {
  const kvtest::RunResult r = run_case("rc_member_sol2_cantilever_reactions.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::size_t second = r.output.find("STRUCTURE....: THE SAME CANTILEVER");
  ASSERT_NE(second, std::string::npos);
  for (int run = 0; run < 2; ++run) {
    const auto steps = base_forces(run == 0 ? r.output.substr(0, second) : r.output.substr(second));
    ASSERT_EQ(steps.size(), 20u) << "run " << run;
    double peak = 0.0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const BaseForces& reaction = steps[k].first;
      const BaseForces& member = steps[k].second;
      EXPECT_NEAR(reaction.fx, member.fx, 0.5) << "run " << run << ", print " << k;
      EXPECT_NEAR(reaction.fz, member.fz, 0.5) << "run " << run << ", print " << k;
      EXPECT_NEAR(reaction.my, member.my, 50.0) << "run " << run << ", print " << k;
      if (run == 0) {
        EXPECT_LT(std::fabs(reaction.fz), 1.0e-3 * 35600.0) << "print " << k;
      }
      peak = std::max(peak, std::fabs(reaction.fx));
    }
    // Past yield: near the member's capacity of about 35,000 lb.
    EXPECT_GT(peak, 34000.0) << "run " << run;
  }
}

// The same cantilever, both runs, dropping what each step leaves (UNBAL F):
// by statics the base's vertical reaction is zero at every printed step. A
// cracked member lengthens as it sways, so a step whose member left its
// tangent leaves a residual of one sign on the member's axis, where the
// work measure barely sees it: it takes at least one correction, or what it
// drops adds up over the steps (19.7 lb at the base, uncondensed, 1.9 lb
// condensed, when such steps were let stand).
TEST(TimeHistory, DroppedUnbalanceLeavesNoAxialForceAtTheBase) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol2_cantilever_reactions.dat"));
  deck = replace_line(deck, "AVERAGE 0.0 F T", "AVERAGE 0.0 F F");
  deck = replace_line(deck, "AVERAGE 0.0 F T", "AVERAGE 0.0 F F");
  const kvtest::RunResult r = kvtest::run_deck(deck, "rc_cantilever_unbal_f");
  // The condensed run counts a few steps out of equilibrium by about 1 lb: a
  // warning.
  ASSERT_TRUE(r.status == 0 || r.status == 3) << r.console;
  const auto steps = base_forces(r.output);
  ASSERT_EQ(steps.size(), 40u);
  double peak = 0.0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    // 2 lb: the tolerance of a step's equilibrium on the member's axis, about
    // 1E-5 of the bars' and concrete's resultants.
    EXPECT_LT(std::fabs(steps[k].first.fz), 2.0) << "print " << k;
    peak = std::max(peak, std::fabs(steps[k].first.fx));
  }
  EXPECT_GT(peak, 34000.0);
}

// The same cantilever with its tip's vertical and rotation condensed, run
// alone at several step sizes by each method (UNBAL T). No load acts along
// the member, so by statics its axial force at the tip and the base's
// vertical reaction stay near zero: the uncondensed model keeps them within
// 11 lb (about 3E-4 of the peak base shear of 35,600 lb). The unbalance a
// step carries onto the condensed rows is their own load: the condensation
// passes it on to the free rows, and the condensed displacements take it
// too. Recovered as if those rows had no load, the member was stretched step
// by step: 503 / 84 / 23 lb at DT 0.005 / 0.01 / 0.02 by average
// acceleration, 1,126 / 120 lb at DT 0.005 / 0.01 by linear, 1,972 / 2,260 lb
// at DT 0.0025 / 0.005 by Wilson theta, whose runs at DT 0.01 and 0.02 ended
// when the member's strains ran away: the end of its step, whose condensed
// rows are corrected with the extended step's tangent, overshot pass after
// pass where the member had turned onto a stiffer branch.
TEST(TimeHistory, CondensedTipCarriesNoAxialForce) {
  struct Case {
    const char* method;
    double dt;
  };
  const Case cases[] = {{"AVERAGE 0.0 F T", 0.005}, {"AVERAGE 0.0 F T", 0.01}, {"AVERAGE 0.0 F T", 0.02},
                        {"LINEAR 0.0 F T", 0.005},  {"LINEAR 0.0 F T", 0.01},  {"WILSON 1.4 F T", 0.0025},
                        {"WILSON 1.4 F T", 0.005},  {"WILSON 1.4 F T", 0.01},  {"WILSON 1.4 F T", 0.02}};
  const std::string whole = kvtest::read_file(kvtest::case_path("rc_member_sol2_cantilever_reactions.dat"));
  const std::string condensed = whole.substr(whole.find("STR\n'THE SAME CANTILEVER"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + ", DT " + std::to_string(c.dt));
    std::ostringstream time, intervals;
    time << "0.0 " << c.dt << " 2.00 386.4";
    intervals << static_cast<int>(std::lround(0.1 / c.dt)) << " 0 201 F";
    std::string deck = replace_line(condensed, "AVERAGE 0.0 F T", c.method);
    deck = replace_line(deck, "0.0 0.01 2.00 386.4", time.str());
    deck = replace_line(deck, "10 0 201 F", intervals.str());
    const kvtest::RunResult r = kvtest::run_deck(deck, "rc_condensed_tip");
    // A DT above the record's 0.01-s interval steps over record points: a
    // counted warning, the history run as asked.
    ASSERT_EQ(r.status, c.dt > 0.01 ? 3 : 0) << r.console;
    const auto steps = base_forces(r.output);
    ASSERT_EQ(steps.size(), 20u);
    double peak = 0.0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      EXPECT_LT(std::fabs(steps[k].second.fz), 5.0e-4 * 35600.0) << "print " << k;
      EXPECT_LT(std::fabs(steps[k].first.fz), 5.0e-4 * 35600.0) << "print " << k;
      peak = std::max(peak, std::fabs(steps[k].first.fx));
    }
    // Past yield: near the member's capacity of about 35,000 lb.
    EXPECT_GT(peak, 34000.0);
  }
}

// An R/C cantilever with sections at its segment ends shaken past yield: the
// cracked member lengthens as it sways, and its tangent is unsymmetric. The
// global stiffness holds the symmetric part; the corrections take the rest
// too, as Newton's would, scaled as the stiffness is within the effective
// matrix (with stiffness damping the elements take C1 times its solution):
// with the symmetric part alone they closed in by a fixed share each, 4.7 a
// step undamped and 5.4 under stiffness damping. The damped member takes
// more: its dampers carry real moments at the massless tip rotation in each
// yielding swing (the damping force follows the tangent in total form), so
// its budget stands between the two.
// Traced (F and H), every formation of the stiffness is told: the step's
// own, with its matrix print, and one for each correction's trial tangent.
// The answer is the same within the tolerance: the base joint holds only the
// member, whose axial force stays near zero.
TEST(TimeHistory, CorrectionsTakeTheUnsymmetricRestOfAMembersTangent) {
  struct Case {
    const char* name;
    const char* damping;       // ALPHA BETA
    double corrections_a_step;  // below what the symmetric part alone takes
  };
  for (const Case& c : {Case{"undamped", "0.0 0.0", 3.75}, Case{"stiffness damping", "0.0 0.002", 4.5}}) {
    SCOPED_TRACE(c.name);
    std::string deck = kvtest::read_file(kvtest::case_path("rc_end_member_sol2_cantilever.dat"));
    deck = replace_line(deck, "0 0\n0.0 0.0\nSOL2\n", std::string("0 0\n") + c.damping + "\nBUG=FH\nSOL2\n");
    const kvtest::RunResult r = kvtest::run_deck(deck, "rc_end_cantilever");
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const auto count = [&r](const std::string& text) {
      std::size_t n = 0;
      for (std::size_t at = r.output.find(text); at != std::string::npos; at = r.output.find(text, at + 1)) ++n;
      return static_cast<double>(n);
    };
    constexpr double kSteps = 200.0;
    const double step_formations = count("GLOBAL STIFFNESS DUMP=7");
    const double corrections = count("IN ROUTINE FORM IOPT:") - step_formations;
    EXPECT_GT(step_formations, 0.5 * kSteps);
    EXPECT_LT(corrections, c.corrections_a_step * kSteps);
    const auto steps = base_forces(r.output);
    ASSERT_EQ(steps.size(), 20u);
    double peak = 0.0;
    for (const auto& [reaction, member] : steps) peak = std::max(peak, std::fabs(reaction.fx));
    // Past cracking and yield: near the member's capacity of about 31,000 lb.
    EXPECT_GT(peak, 30000.0);
    // (The reactions of the damped member take its damping forces too.)
    if (std::string(c.damping) != "0.0 0.0") continue;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      EXPECT_NEAR(steps[k].first.fx, steps[k].second.fx, 0.5) << "print " << k;
      EXPECT_NEAR(steps[k].first.fz, steps[k].second.fz, 0.5) << "print " << k;
      EXPECT_LT(std::fabs(steps[k].first.fz), 5.0e-4 * peak) << "print " << k;
    }
  }
}

// The same cantilever uncondensed: its tip's vertical and rotation carry no
// mass. Linear acceleration grows such a direction without bound, and
// Wilson theta's step ends leave it out of equilibrium (the Wilson run went
// 2 steps out of equilibrium by 145,000 lb, reported crushing, then ended on
// "AN ELEMENT FORCE IS NOT FINITE"): both refuse it, naming the first
// such direction, and the run goes on with its next solution (the condensed
// tip, by average acceleration).
TEST(TimeHistory, LinearAndWilsonRefuseAFreeDirectionWithoutMass) {
  for (const char* method : {"LINEAR 0.0 F T", "WILSON 1.4 F T"}) {
    SCOPED_TRACE(method);
    const kvtest::RunResult r = run_case("rc_member_sol2_cantilever_reactions.dat", "AVERAGE 0.0 F T", method);
    EXPECT_EQ(r.status, 3) << r.console;  // the run reached its end, one solution short
    const std::string name = std::string(method).starts_with("WILSON") ? "WILSON THETA" : "LINEAR ACCELERATION";
    EXPECT_NE(r.output.find("     *** " + name + " NEEDS MASS AT EVERY FREE DEGREE OF FREEDOM: JOINT 2 FZ HAS NONE\n"
                            "     *** CONDENSE IT (CONDENSATION RECORDS), GIVE IT MASS, OR USE AVERAGE\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.console.find("TIME HISTORY ABORTED: " + name + " NEEDS MASS AT EVERY FREE DEGREE OF FREEDOM"),
              std::string::npos)
        << r.console;
    EXPECT_NE(r.console.find("***     1 ERROR AND     0 WARNING MESSAGES"), std::string::npos) << r.console;
    for (const char* fault : {"NOT FINITE", "ULTIMATE", "OUT OF EQUILIBRIUM"})
      EXPECT_EQ(r.output.find(fault), std::string::npos) << fault;
    const std::size_t second = r.output.find("STRUCTURE....: THE SAME CANTILEVER");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(base_forces(r.output.substr(0, second)).size(), 0u);
    EXPECT_EQ(base_forces(r.output.substr(second)).size(), 20u);
  }
}

// ---------------------------------------------------------------- reports

TEST(TimeHistory, ElasticRunReportsMaximaAndPeakEnergiesWithoutDamage) {
  const kvtest::RunResult r = run_case("sol2_sdof_sine.dat", "LINEAR 0.0 F F", "LINEAR 0.0 T F");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& out = r.output;
  EXPECT_NE(out.find(" THE STRUCTURE IS ASSUMED TO BEHAVE ELASTICALLY"), std::string::npos);
  EXPECT_NE(out.find("  GCS MAXIMUM DISPLACEMENTS"), std::string::npos);
  EXPECT_NE(out.find("  GCS MAXIMUM VELOCITIES"), std::string::npos);
  EXPECT_NE(out.find("  GCS MAXIMUM ACCELERATIONS"), std::string::npos);
  EXPECT_NE(out.find("    MAXIMUM RESULTANT OF REACTIONS,   FORCE="), std::string::npos);
  EXPECT_EQ(out.find("STRUCTURE DAMAGE INDEX="), std::string::npos);
  EXPECT_EQ(out.find("SPRING DUCTILITIES"), std::string::npos);
  EXPECT_EQ(out.find("FIRST REACH TO CRITICAL"), std::string::npos);

  // The largest displacement of node 2 is the largest of the history, and
  // the largest reaction is the spring force k times it.
  const auto dof = history(r.dir, 20);
  double umax = 0.0;
  for (const auto& rec : dof)
    if (std::fabs(rec[1]) > std::fabs(umax)) umax = rec[1];
  const std::vector<double> node2 = numbers_of(line_after(out, "  GCS MAXIMUM DISPLACEMENTS", 7));
  ASSERT_EQ(node2.size(), 7u);
  EXPECT_NEAR(node2[1], umax, 1e-5 * std::fabs(umax));
  const std::vector<double> force = numbers_of(line_after(out, "MAXIMUM RESULTANT OF REACTIONS,   FORCE=", 0));
  ASSERT_FALSE(force.empty());
  EXPECT_NEAR(force[0], 100.0 * std::fabs(umax), 1e-3 * 100.0 * std::fabs(umax));

  const std::vector<double> input = numbers_of(line_after(out, "   MAX INPUT ENERGY...............", 0));
  const std::vector<double> kinetic = numbers_of(line_after(out, "   MAX KINETIC ENERGY.............", 0));
  ASSERT_EQ(input.size(), 1u);
  ASSERT_EQ(kinetic.size(), 1u);
  EXPECT_GT(input[0], 100.0);
  EXPECT_LE(kinetic[0], input[0] * 1.005);
}

// ---------------------------------------------------------------- faults

const char* const kSdofModel =
    "STR\n'SDOF'\n2 1 2 0 0 1.0\n1 0.0 0.0 0.0 1 0\n2 1.0 0.0 0.0 1 0\n1.0 0.0 0.0 0.0 1.0 0.0\n"
    "1 1 1 1 1 1 1 0 0\n2 0 1 1 1 1 1 0 0\n1\nELSPLS 100.0 1.0E10 0.0 10.0 0.1\n0 0 0 F\n1\n"
    "SPRING 'S1' 1 1 2 1 0.0 0.0 1.0 0.0 0.0 0.0 0\n1 1 F\n2 1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0 0\n0.0 0.0\n";

// The rule under a method heading: 14 + the method text + 26 "=".
std::string rule(std::size_t method_text) { return std::string(14 + method_text + 26, '='); }

// The whole section of a solution without ground records.
std::string section(const std::string& method, const std::string& time) {
  return "SOL2\n'CASE'\n" + method + "\n1000 1 10 F\n" + time +
         "\nDOF 1 20 0 0 0\nEND\n0\n0 0 0 END\n0 1.0 0.0 0.01 F\n1.0 0.0 0.0 0.0 1.0 0.0\n";
}

TEST(TimeHistory, AMethodThatMatchesNoneEndsTheSolution) {
  const kvtest::RunResult r =
      kvtest::run_deck(std::string(kSdofModel) + "SOL2\n'CASE'\nNEWMARK 0.0 F F\n1 0 10 F\n0.0 0.01 1.0 386.4\nSTOP\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find(" INVALID INTEGRATION METHOD"), std::string::npos);
  EXPECT_NE(r.output.find("  SOLUTION #2, NEWMARK              OF NUMERICAL INTEGRATION\n " + rule(20) + "\n"),
            std::string::npos);
  EXPECT_EQ(r.output.find("INITIAL TIME"), std::string::npos);
}

TEST(TimeHistory, MethodHeadingsAndTheFirstMatch) {
  struct Case {
    const char* method;
    std::string heading;
    bool theta;
  };
  const Case cases[] = {
      {"LINEAR 1.4 T F", "  SOLUTION #2, LINEAR ACCELERATION METHOD OF NUMERICAL INTEGRATION\n " + rule(26) + "\n\n", false},
      {"AVERAGE 1.4 T F", "  SOLUTION #2, AVERAGE ACCELERATION METHOD OF NUMERICAL INTEGRATION\n " + rule(27) + "\n\n",
       false},
      {"'WILSON LINEAR' 1.4 T F", "  SOLUTION #2, LINEAR ACCELERATION METHOD OF NUMERICAL INTEGRATION\n", false},
      {"WILSON 1.4 T F",
       "  SOLUTION #2, WILSON THETA METHOD OF NUMERICAL INTEGRATION\n " + rule(19) +
           "\n\n  THETA............................   1.400000E+00\n",
       true},
  };
  for (const Case& c : cases) {
    const kvtest::RunResult r =
        kvtest::run_deck(std::string(kSdofModel) + section(c.method, "0.0 0.01 0.05 386.4") + "STOP\n");
    EXPECT_EQ(r.status, 0) << c.method;
    EXPECT_NE(r.output.find(c.heading), std::string::npos) << c.method;
    EXPECT_EQ(r.output.find(" THETA......") != std::string::npos, c.theta) << c.method;
    EXPECT_NE(r.output.find("MAXIMUN VALUES FOR ALL STEPS"), std::string::npos) << c.method;
  }
}

// No time step to take: a message, the solution ends without closing
// reports, and the run goes on with the next command.
TEST(TimeHistory, ATimeStepThatCannotAdvanceEndsTheSolution) {
  struct Case {
    const char* method;
    const char* time;
    const char* message;
  };
  const Case cases[] = {
      {"LINEAR 0.0 F F", "0.0 0.0 1.0 386.4", " IS NOT ABOVE 0.0"},
      {"LINEAR 0.0 F F", "0.0 -0.01 1.0 386.4", " IS NOT ABOVE 0.0"},
      {"LINEAR 0.0 F F", "0.0 0.01 0.005 386.4", "LEAVES NO TIME STEP"},
      {"WILSON 0.0 F F", "0.0 0.01 1.0 386.4", "WILSON THETA"},
  };
  for (const Case& c : cases) {
    const kvtest::RunResult r = kvtest::run_deck(std::string(kSdofModel) + section(c.method, c.time) +
                                                 section("LINEAR 0.0 F F", "0.0 0.01 0.02 386.4") + "STOP\n");
    EXPECT_EQ(r.status, 3) << c.time;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.time;
    EXPECT_NE(r.output.find("     SOLN IS ABORTED"), std::string::npos) << c.time;
    // Only the second solution ends with closing reports.
    const std::size_t first = r.output.find("MAXIMUN VALUES FOR ALL STEPS");
    const std::size_t second_solution = r.output.rfind("SOLUTION #2, LINEAR");
    ASSERT_NE(first, std::string::npos) << c.time;
    EXPECT_GT(first, second_solution) << c.time;
    EXPECT_EQ(r.output.find("NaN"), std::string::npos) << c.time;
  }
}

// Damping that is not proportional (only a model that "STR" never built has
// it): linear and average acceleration refuse to run; Wilson theta does not
// check.
TEST(TimeHistory, LinearAndAverageNeedProportionalDamping) {
  for (const char* method : {"LINEAR 0.0 F F", "AVERAGE 0.0 F F"}) {
    dyntest::start("damping", std::string(method) + "\n1 0 10 F\n0.0 0.01 1.0 386.4\nNEXT\n");
    kv::ctl(kv::kIDAMP) = 0;
    solutions::sol02();
    std::string next;
    fio::read_record(5, next);
    const std::string out = dyntest::finish();
    EXPECT_NE(out.find("     INTEGRATION METHOD IS ONLY VALID FOR PROPORTIONAL DAMPING\n\n     SOLN IS ABORTED"),
              std::string::npos)
        << method;
    EXPECT_EQ(out.find("INITIAL TIME"), std::string::npos) << method;
    EXPECT_EQ(next, "NEXT") << method;
  }
}

// Increments and unbalanced forces that an earlier solution left in the
// shared vectors do not feed the first step: a spring at rest, no ground
// motion, stays at rest even with the unbalanced forces carried.
TEST(TimeHistory, VectorsLeftByAnEarlierSolutionDoNotFeedTheFirstStep) {
  materials::register_builtin_materials();
  elements::register_builtin_elements();
  const std::string model(kSdofModel);
  const std::string structure = model.substr(model.find("2 1 2 0 0 1.0"));
  dyntest::start("leftovers", structure + "LINEAR 0.0 F T\n1000 1 10 F\n0.0 0.01 0.05 386.4\n"
                                          "DOF 1 20 0 0 0\nEND\n0\n0 0 0 END\n0 1.0 0.0 0.01 F\n"
                                          "1.0 0.0 0.0 0.0 1.0 0.0\n");
  model::strinp();
  kv::ctl(kv::kIZ0) = kv::ctl(kv::kIZ);
  const int neq = kv::ctl(kv::kNEQ);
  for (int word : {53, 54, 55, 56, 57, 58, 59, 60, static_cast<int>(kv::kSolVector65)}) {
    kv::ctl(word) = static_cast<std::int32_t>(dyntest::put(std::vector<float>(static_cast<std::size_t>(neq), 0.0f)));
    if (word >= 57)
      for (int i = 0; i < neq; ++i) kv::rzm(kv::ctl(word) + i) = 5.0f;
  }
  solutions::sol02();
  dyntest::finish();
  for (int i = 0; i < neq; ++i) {
    EXPECT_EQ(static_cast<float>(kv::rzm(kv::ctl(kv::kUTOTAL) + i)), 0.0f) << "U " << i + 1;
    EXPECT_EQ(static_cast<float>(kv::rzm(kv::ctl(kv::kVTOTAL) + i)), 0.0f) << "V " << i + 1;
  }
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 0);
}

}  // namespace
