// An R/C column whose ends are held along it, shaken past yield at several
// step sizes. Whatever the step, its section never carries more tension than
// its bars (3 + 3 of 1.0 in at 60,000 psi: 282,743 lb), and the solution ends
// for an axial force it cannot carry only when the section stands at that
// capacity (the sway stretching the held chord past the bars' yield), never
// for a force below it. Below that, the chord carries its bars' rigidity
// times its stretch at every step, and its base forces settle as the step
// shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

constexpr double kBarArea = 6.0 * 3.14159265358979 / 4.0;
constexpr double kBarTension = kBarArea * 60000.0;

std::string deck_at(double dt) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol2_shaken.dat"));
  const std::string from = "\n0.0 0.01 2.00 386.4\n";
  const std::size_t at = deck.find(from);
  EXPECT_NE(at, std::string::npos);
  char line[64];
  std::snprintf(line, sizeof line, "\n0.0 %g 2.00 386.4\n", dt);
  return deck.replace(at, from.size(), line);
}

// The largest tension (the axial force at the base, tension negative) the
// printed element forces hold.
double largest_tension(const std::string& out) {
  static const std::regex re(R"(\n +1 +1  FORCE +1 +(-?[0-9.]+E[-+][0-9]+))");
  double largest = 0.0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
    largest = std::max(largest, -std::stod((*it)[1]));
  return largest;
}

TEST(RcShakenColumn, CarriesNoMoreTensionThanItsBarsAndStopsOnlyAtThem) {
  for (double dt : {0.01, 0.005, 0.0025, 0.00125}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at(dt), "rc_shaken", 300);
    EXPECT_LE(largest_tension(r.output), 1.001 * kBarTension);
    static const std::regex stop(R"(CANNOT CARRY ITS AXIAL FORCE +(-?[0-9.]+E[-+][0-9]+)\s*\n \*\*\* +\(THE NEAREST ITS SECTION CARRIES: +(-?[0-9.]+E[-+][0-9]+)\))");
    std::smatch m;
    if (std::regex_search(r.output, m, stop)) {
      // A stop: the section is at its bars' tension, and the member asks more.
      EXPECT_EQ(r.status, 2) << r.console;
      const double target = std::stod(m[1]), nearest = std::stod(m[2]);
      EXPECT_NEAR(nearest, kBarTension, 1e-3 * kBarTension);
      EXPECT_GT(target, nearest);
    } else {
      EXPECT_TRUE(r.status == 0 || r.status == 3) << r.console;
    }
  }
}

// The base forces of one run at every printed step: the time, the top's
// sway and the base's axial force and shear (member axes, tension negative).
struct Printed {
  double t, sway, axial, shear;
};

std::vector<Printed> printed_steps(const std::string& out) {
  static const std::regex re(
      R"(TIME: +(\S+) *\n +ELEMENT LOAD[^\n]*\n\s*\n +1 +1  DISPL +1[^\n]*\n +DISPL +2 +\S+ +\S+ +(\S+)[^\n]*\n\s*\n)"
      R"( +1 +1  FORCE +1 +(\S+) +\S+ +(\S+))");
  std::vector<Printed> steps;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    steps.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return steps;
}

constexpr double kLength = 100.0;
// The bars' axial rigidity: the only fibres that carry tension (IR 0).
constexpr double kBarRigidity = kBarArea * 29.0e6;

// Held at both ends and turned at neither, the one segment keeps a mean
// curvature of zero: its section takes the chord's stretch sqrt(L^2 + D^2) - L
// alone (the concrete never compressed), and the bars, elastic at these
// strains (below 3E-4), carry EA of it. The chord's force, turned from the
// base's forces in the member's axes by the chord's angle (cosine L / chord,
// sine D / chord), is that at every printed step, at DT 0.01 and 0.000625.
TEST(RcShakenColumn, HeldChordCarriesItsBarsRigidityTimesItsStretch) {
  for (double dt : {0.01, 0.000625}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at(dt), "rc_shaken_held", 300);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<Printed> steps = printed_steps(r.output);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(std::lround(0.1 / dt)));  // every 20th step
    double peak = 0.0;
    for (const Printed& p : steps) {
      peak = std::max(peak, kBarRigidity * (std::hypot(kLength, p.sway) - kLength) / kLength);
    }
    ASSERT_GT(peak, 2.0e4);
    for (const Printed& p : steps) {
      SCOPED_TRACE(p.t);
      const double chord = std::hypot(kLength, p.sway);
      const double stretch = chord - kLength;
      const double force = p.axial * kLength / chord + p.shear * p.sway / chord;
      EXPECT_NEAR(force, -kBarRigidity * stretch / kLength, 1.0e-3 * peak);
    }
  }
}

// The base's axial force and shear at 0.6, 1.2 and 2.0 s settle as the
// step shrinks: DT/8 and DT/16 within 2 % of the run's peak.
TEST(RcShakenColumn, HeldColumnsBaseForcesSettleAsTheStepShrinks) {
  std::vector<Printed> at[2];
  for (int k = 0; k < 2; ++k) {
    const auto r = kvtest::run_deck(deck_at(0.01 / (8 << k)), "rc_shaken_settle", 300);
    ASSERT_EQ(r.status, 0) << r.console;
    at[k] = printed_steps(r.output);
    ASSERT_FALSE(at[k].empty());
  }
  double axial = 0.0, shear = 0.0;
  for (const Printed& p : at[1]) {
    axial = std::max(axial, std::fabs(p.axial));
    shear = std::max(shear, std::fabs(p.shear));
  }
  for (double t : {0.6, 1.2, 2.0}) {
    SCOPED_TRACE(t);
    const Printed* p[2] = {};
    for (int k = 0; k < 2; ++k) {
      for (const Printed& s : at[k]) {
        if (std::fabs(s.t - t) < 1.0e-6) p[k] = &s;
      }
      ASSERT_NE(p[k], nullptr);
    }
    EXPECT_NEAR(p[0]->axial, p[1]->axial, 0.02 * axial);
    EXPECT_NEAR(p[0]->shear, p[1]->shear, 0.02 * shear);
  }
}

}  // namespace
