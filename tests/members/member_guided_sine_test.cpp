// Guided columns of segmented members shaken by a 1 Hz sine past yield, at
// several time steps: the members take each step in equilibrium with the
// time history's corrections, so the sway settles as the step shrinks, onto
// the values of an independent fibre model (the R/C column) or the value the
// step sizes converge to (the moment-curvature column).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The deck at time step dt: the integration step and the step count (2 s).
std::string deck_at(const char* name, double dt) {
  std::string deck = kvtest::read_file(kvtest::case_path(name));
  const std::string step = "\n0.0 0.01 2.00 386.4\n", count = "\n1 0 201 F\n";
  const std::size_t at = deck.find(step), at_count = deck.find(count);
  EXPECT_NE(at, std::string::npos);
  EXPECT_NE(at_count, std::string::npos);
  char line[64];
  std::snprintf(line, sizeof line, "\n0.0 %g 2.00 386.4\n", dt);
  deck.replace(at, step.size(), line);
  std::snprintf(line, sizeof line, "\n1 0 %d F\n", static_cast<int>(std::lround(2.0 / dt)) + 1);
  return deck.replace(deck.find(count), count.size(), line);
}

// The X value (DX, or FX) of `node` in every table of the run whose heading
// holds `heading`, in print order.
std::vector<double> x_values(const std::string& out, const char* heading, double node) {
  std::vector<double> xs;
  std::istringstream in(out);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find(heading) != std::string::npos) {
      table = true;
      continue;
    }
    if (!table) continue;
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() != 7 || v[0] != node) continue;
    table = false;
    xs.push_back(v[1]);
  }
  return xs;
}

// Node 2's DX at every printed step, and the largest of each half cycle.
std::vector<double> half_cycle_peaks(const std::string& out) {
  std::vector<double> peaks;
  double peak = 0.0;
  for (const double x : x_values(out, "GCS DISPLACEMENTS", 2.0)) {
    if (peak != 0.0 && (x > 0.0) != (peak > 0.0)) {
      peaks.push_back(peak);
      peak = 0.0;
    }
    if (std::fabs(x) > std::fabs(peak)) peak = x;
  }
  if (peak != 0.0) peaks.push_back(peak);
  return peaks;
}

// The largest base shear (node 1's FX reaction) of the run.
double largest_base_shear(const std::string& out) {
  double largest = 0.0;
  for (const double x : x_values(out, "GCS RESTRAINT REACTIONS", 1.0)) largest = std::max(largest, std::fabs(x));
  return largest;
}

TEST(MemberGuidedSine, RcColumnFollowsTheFibreModelAtEveryStep) {
  const double reference[] = {-0.484, 0.693, -0.958, 0.953};
  for (double dt : {0.01, 0.005, 0.0025}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at("rc_member_sol2_guided_sine.dat", dt), "rc_sine", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    const std::vector<double> peaks = half_cycle_peaks(r.output);
    ASSERT_GE(peaks.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(peaks[k], reference[k], (k == 0 ? 0.05 : 0.10) * std::fabs(reference[k])) << "half cycle " << k + 1;
    }
  }
}

TEST(MemberGuidedSine, BoxColumnWithEndSectionsHoldsItsPlasticShear) {
  // Sections at both segment ends carry the member's end moments themselves,
  // so the base shear passes the plastic shear 2 Mp / L = 56,458 lb (by hand)
  // once the box yields through, and its fibres' 2 % hardening adds no more
  // than a fraction of it (an average section per segment carries the mean
  // moment of the end segment: its twin overshoots by half). Every step ends
  // in equilibrium although the solution drops its unbalance (UNBAL F). The
  // fibres take a step that leaves their band as many small steps would, so
  // the first half-cycle peak is -7.55 in at every step size (-7.546, -7.557,
  // -7.560 at DT 0.01, 0.005, 0.0025); fibres that took such a step whole at
  // the post-yield slope gave -8.72, -8.03, -7.71, closing on it as DT shrank.
  // The largest sway settles onto 9.2 in (an independent fibre model's
  // value): the steps' leftovers, dropped under UNBAL F, stay within a
  // hundredth of the input energy's share of the tolerance, so they do not
  // add up over the finer steps' many (before, 12.4 in at DT 0.00125 with
  // the energy balance off by 320 %).
  const double plastic_shear = 56458.0, converged_first = -7.55, largest_sway = 9.2;
  for (double dt : {0.01, 0.005, 0.0025, 0.00125}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at("stability2_sol2_guided_sine.dat", dt), "box_sine", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const double shear = largest_base_shear(r.output);
    EXPECT_GT(shear, plastic_shear);
    EXPECT_LT(shear, 1.35 * plastic_shear);
    const std::vector<double> peaks = half_cycle_peaks(r.output);
    ASSERT_GE(peaks.size(), 2u);
    EXPECT_LT(peaks[0], 0.0);
    EXPECT_NEAR(peaks[0], converged_first, 0.02 * std::fabs(converged_first));
    double largest = 0.0;
    for (double p : peaks) largest = std::max(largest, std::fabs(p));
    EXPECT_NEAR(largest, largest_sway, 0.05 * largest_sway);
  }
}

TEST(MemberGuidedSine, MomentCurvatureColumnWithEndSectionsSettles) {
  // Before, one pass a step: 2.86 in at DT 0.01 and 3.10 in at 0.005.
  const double converged = 3.367;
  for (const auto& [dt, within] : {std::pair{0.01, 0.05}, std::pair{0.005, 0.03}}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at("mc_end_member_sol2_guided_sine.dat", dt), "mc_sine", 300);
    // Open: its energy balance is off by about 9 % past yield at DT 0.01 (4 %
    // at 0.005), a counted warning, though the sway has settled: the ground
    // work takes the supports' force as the sum of the tangent's predictions
    // and adds a step's uncarried support force in that step only, and the
    // end sections' moments keep off the segment tangent step after step.
    EXPECT_LE(r.status, 3) << r.console;
    EXPECT_NE(r.status, 2) << r.console;
    double largest = 0.0;
    for (double p : half_cycle_peaks(r.output)) largest = std::max(largest, std::fabs(p));
    EXPECT_NEAR(largest, converged, within * converged);
  }
}

}  // namespace

namespace {

TEST(MemberGuidedSine, RcColumnWithoutHardeningStopsWhereItsSectionLosesAxialStiffness) {
  // The same column with bars that do not harden: once the base section's
  // bars yield with its concrete open through the depth, its axial strain is
  // undetermined, and the solution says so at every step size (near 0.64 s),
  // never reporting crushing, fracture or a runaway.
  for (double dt : {0.01, 0.005}) {
    SCOPED_TRACE(dt);
    std::string deck = deck_at("rc_member_sol2_guided_sine.dat", dt);
    const std::string hardening = " 3 0.01 0 1.5E6";
    deck.replace(deck.find(hardening), hardening.size(), " 3 0.0 0 1.5E6");
    const auto r = kvtest::run_deck(deck, "rc_sine_epp", 300);
    EXPECT_EQ(r.status, 2) << r.console;
    EXPECT_NE(r.console.find(": THE SECTION HAS NO AXIAL STIFFNESS (GIVE RATIO3 ABOVE 0)"), std::string::npos)
        << r.console;
    for (const char* failure : {"REACHES ULTIMATE", "CANNOT CARRY", "NO. OF ITER", "BEYOND"}) {
      EXPECT_EQ(r.output.find(failure), std::string::npos) << failure;
    }
    const std::size_t at = r.console.find("AT STEP");
    ASSERT_NE(at, std::string::npos);
    const double t = std::stod(r.console.substr(at + 7)) * dt;
    EXPECT_NEAR(t, 0.64, 0.03);
  }
}

}  // namespace

namespace {

TEST(MemberGuidedSine, RcColumnsOfBothSectionLayoutsCloseOnOneAnotherAsTheSegmentsAreRefined) {
  // A segment-average section sees the mean moment of its segment, sections
  // at the segment ends see the end moments: with few segments the first
  // makes the column stiffer and the second more flexible, so their sways
  // bracket the member's and close on one value as the segments are
  // refined (first peaks -0.486 / -0.588 in at 8 segments, -0.539 / -0.542
  // at 24). A fault of either layout would leave a gap that does not close.
  auto peaks_of = [](const char* family, int segments) {
    std::string deck = deck_at("rc_member_sol2_guided_sine.dat", 0.01);
    const std::string from = "'R/CONCRETE1' 8 ";
    deck.replace(deck.find(from), from.size(), std::string(family) + " " + std::to_string(segments) + " ");
    const auto r = kvtest::run_deck(deck, "rc_sine_mesh", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    return half_cycle_peaks(r.output);
  };
  double gap_before = INFINITY;
  for (int segments : {8, 16, 24}) {
    SCOPED_TRACE(segments);
    const std::vector<double> average = peaks_of("'R/CONCRETE1'", segments);
    const std::vector<double> ends = peaks_of("'R/CONCRETE2'", segments);
    ASSERT_GE(average.size(), 4u);
    ASSERT_GE(ends.size(), 4u);
    // Stiffer with the mean moment, more flexible with the end moments.
    EXPECT_LT(std::fabs(average[0]), std::fabs(ends[0]) * 1.01);
    const double gap = std::fabs(ends[0] - average[0]) / std::fabs(ends[0]);
    EXPECT_LT(gap, gap_before / 2.0);
    gap_before = gap;
    if (segments == 24) {
      for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(ends[k], average[k], 0.04 * std::fabs(average[k])) << k + 1;
    }
  }
}

}  // namespace
