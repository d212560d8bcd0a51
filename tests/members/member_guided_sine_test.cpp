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
#include <tuple>
#include <vector>

#include "support/energy_balance.h"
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

// Column `column` (1 X, 3 Z) of `node` in every table of the run whose
// heading holds `heading`, in print order.
std::vector<double> node_values(const std::string& out, const char* heading, double node, std::size_t column) {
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
    xs.push_back(v[column]);
  }
  return xs;
}

// The X value (DX, or FX) of `node` in every table of the run whose heading
// holds `heading`, in print order.
std::vector<double> x_values(const std::string& out, const char* heading, double node) {
  return node_values(out, heading, node, 1);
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
  // the energy balance off by 320 %). A dropped step's unbalance is weighed
  // by the stiffness that resists it for the rest of the history, not through
  // the step's inertia, which grows as the step shrinks (at DT 0.000625 the
  // leftovers of every step were let through: first peak -4.24 in, balance
  // off by 2,700 %).
  const double plastic_shear = 56458.0, converged_first = -7.55, largest_sway = 9.2;
  for (double dt : {0.01, 0.005, 0.0025, 0.00125, 0.000625}) {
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

TEST(MemberGuidedSine, BoxColumnWithEndSectionsDropsAlikeAtEveryStep) {
  // The top, free along the column, drops as the bent column's chords turn;
  // its segments carry next to no axial force, so they keep their lengths.
  // Each segment's axial strain takes its chord's stretch as it turns: the
  // top at 2 s is 0.119 in down at every step size. Increments along the
  // chords the step started from alone lengthened every segment by its
  // turn's second order a step: 0.044 / 0.081 / 0.100 in down at DT 0.01 /
  // 0.005 / 0.0025, closing on the same 0.119 at first order.
  const double settled = -0.119;
  for (double dt : {0.01, 0.005, 0.0025}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at("stability2_sol2_guided_sine.dat", dt), "box_sine_drop", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    const std::vector<double> dz = node_values(r.output, "GCS DISPLACEMENTS,  LOADING", 2.0, 3);
    ASSERT_EQ(dz.size(), static_cast<std::size_t>(std::lround(2.0 / dt)));
    EXPECT_NEAR(dz.back(), settled, 0.02 * std::fabs(settled));
  }
}

TEST(MemberGuidedSine, BoxColumnWithEndSectionsUnderRambergOsgoodSettles) {
  // The same box column with Ramberg-Osgood fibres (IMATER 2, exponent 10).
  // Each end of a segment follows its own history: when both ends kept one
  // (end B starting from what end A had just written), the column ran away
  // to 29-31 in after its first half cycle at every step size, a step out of
  // equilibrium at DT 0.01. Now the peaks agree within 0.2 % from DT 0.01 to
  // 0.0025 (-7.41 / +9.61 / -6.28 / +6.14 in).
  std::vector<std::vector<double>> runs;
  for (double dt : {0.01, 0.005, 0.0025}) {
    SCOPED_TRACE(dt);
    std::string deck = deck_at("stability2_sol2_guided_sine.dat", dt);
    const std::string bilinear = " 90.25 0 0 0.02 0 11.2E6", ramberg_osgood = " 90.25 0 2 0.02 10 11.2E6";
    ASSERT_NE(deck.find(bilinear), std::string::npos);
    deck.replace(deck.find(bilinear), bilinear.size(), ramberg_osgood);
    const auto r = kvtest::run_deck(deck, "box_ro_sine", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    runs.push_back(half_cycle_peaks(r.output));
    ASSERT_GE(runs.back().size(), 4u);
    for (double p : runs.back()) EXPECT_LT(std::fabs(p), 10.5);
  }
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    for (std::size_t run = 1; run < runs.size(); ++run) {
      EXPECT_NEAR(runs[run][k], runs[0][k], 0.01 * std::fabs(runs[0][k]));
    }
  }
}

TEST(MemberGuidedSine, MomentCurvatureColumnWithEndSectionsSettles) {
  // Before, one pass a step: 2.86 in at DT 0.01 and 3.10 in at 0.005.
  const double converged = 3.367;
  // The energy balance closes to the trapezoidal rule's error, which falls
  // with the square of the step (0.080 % and 0.020 % measured). Before, the
  // ground work took the tangent's prediction of the base shear's increment
  // where the yielding column carries a small fraction of it: off by 8.8 %
  // and 4.3 % past yield, a counted warning at DT 0.01.
  for (const auto& [dt, within, balance] : {std::tuple{0.01, 0.05, 0.2}, std::tuple{0.005, 0.03, 0.05}}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at("mc_end_member_sol2_guided_sine.dat", dt), "mc_sine", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    double largest = 0.0;
    for (double p : half_cycle_peaks(r.output)) largest = std::max(largest, std::fabs(p));
    EXPECT_NEAR(largest, converged, within * converged);
    const std::vector<kvtest::EnergyBalance> e = kvtest::energy_balances(r.output);
    double input = 0.0;
    for (const kvtest::EnergyBalance& b : e) input = std::max(input, std::fabs(b.input));
    for (std::size_t k = 0; k < e.size(); ++k) {
      if (std::fabs(e[k].input) < 0.01 * input) continue;
      EXPECT_LT(std::fabs(e[k].error), balance) << "balance " << k + 1;
    }
  }
}

// The sway history of the MOMCURVA1 guided column (its deck edited by
// edit) at DT dt to 3 s, printed every 0.01 s, with no step out of
// equilibrium.
std::vector<double> mc_sine_history(double dt, const char* name, void (*edit)(std::string&)) {
  std::string deck = kvtest::read_file(kvtest::case_path("mc_member_sol2_guided_sine.dat"));
  edit(deck);
  const int every = static_cast<int>(std::lround(0.01 / dt));
  char line[64];
  std::snprintf(line, sizeof line, "\n%d 0 201 F\n", every);
  deck = kvtest::replaced(deck, "\n1 0 201 F\n", line);
  std::snprintf(line, sizeof line, "\n0.0 %.8g 3.00 386.4\n", dt);
  deck = kvtest::replaced(deck, "\n0.0 0.01 3.00 386.4\n", line);
  const auto r = kvtest::run_deck(deck, name, 300);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
  return x_values(r.output, "GCS DISPLACEMENTS", 2.0);
}

// At each DT of dts the history keeps within 0.2 % of its peak of the
// history at DT 0.0003125 (the average acceleration method's error falls
// with the square of the step); the peak is past sway.
void expect_settled(const char* name, void (*edit)(std::string&), std::initializer_list<double> dts, double sway) {
  const std::vector<double> fine = mc_sine_history(0.0003125, name, edit);
  ASSERT_EQ(fine.size(), 300u);
  double peak = 0.0;
  for (double x : fine) peak = std::max(peak, std::fabs(x));
  ASSERT_GT(peak, sway);
  for (double dt : dts) {
    SCOPED_TRACE(dt);
    const std::vector<double> h = mc_sine_history(dt, name, edit);
    ASSERT_EQ(h.size(), fine.size());
    double off = 0.0;
    for (std::size_t k = 0; k < h.size(); ++k) off = std::max(off, std::fabs(h[k] - fine[k]));
    EXPECT_LT(off, 2e-3 * peak);
  }
}

// The MOMCURVA1 twin of the column above, swaying free after the sine to
// 3 s, printed every 0.01 s: at DT 0.0025, 0.00125 and 0.000625 its sway
// history keeps within 0.2 % of its peak of the history at DT 0.0003125 (the
// error of the average acceleration method falls with the square of the
// step). Before, a step that yielded a segment within it stepped the moment
// gradient of the whole step by the yielded stiffness: the forces jumped
// with the increment, and DT 0.00125 drifted 2.7 % off.
TEST(MemberGuidedSine, MomentCurvatureColumnOfOneSectionASegmentSettles) {
  // Well past the yield sway, 0.1667 in.
  expect_settled("mc_one_section_sine", [](std::string&) {}, {0.0025, 0.00125, 0.000625}, 2.0);
}

// The same column of one segment with its top free to turn (a cantilever
// under its tip mass): the section's mean moment is the gradient's, its tip
// carrying none. At DT 0.005, 0.0025 and 0.00125 its sway history keeps
// within 0.2 % of its peak of the history at DT 0.0003125 (the average
// acceleration method's error falls with the square of the step). Before,
// the trial end moments' signs decided whether the section gave the mean
// moment at all (a tip moment of rounding size flips them), and the
// histories stayed 1.7 to 3.8 % of the peak apart.
TEST(MemberGuidedSine, MomentCurvatureCantileverOfOneSegmentSettles) {
  // Well past the yield sway, 0.6667 in.
  expect_settled(
      "mc_one_segment_cantilever_sine",
      [](std::string& deck) {
        deck = kvtest::replaced(deck, "2 0 1 0 1 1 1 0 0\n", "2 0 1 0 1 0 1 0 0\n");
        deck = kvtest::replaced(deck, "MOMCURVA1 8 ", "MOMCURVA1 1 ");
      },
      {0.005, 0.0025, 0.00125}, 2.0);
}

// Per printed step of a run without loads: the base's FX and FY (the
// reactions' summation), the printed resultant of the reactions, the
// ground's X displacement increment and the input energy.
struct BaseStep {
  double fx = 0.0, fy = 0.0, resultant = 0.0, ground_step = 0.0, input = 0.0;
};

std::vector<BaseStep> base_steps(const std::string& out) {
  std::vector<BaseStep> steps;
  const std::vector<kvtest::EnergyBalance> e = kvtest::energy_balances(out);
  std::istringstream in(out);
  BaseStep s;
  bool ground = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("INCRIMENTAL VALUES") != std::string::npos) {
      ground = true;
    } else if (ground && line.find("GLOBAL X AXIS TRANSLATION...") != std::string::npos) {
      s.ground_step = kvtest::row_numbers(line.substr(line.find("...") + 3)).at(0);
      ground = false;
    } else if (line.rfind(" SUMMATION", 0) == 0) {
      const std::vector<double> v = kvtest::row_numbers(line.substr(10));
      s.fx = v.at(0);
      s.fy = v.at(1);
    } else if (line.rfind("    RESULTANT OF REACTIONS,", 0) == 0) {
      s.resultant = kvtest::row_numbers(line.substr(line.find("FORCE=") + 6)).at(0);
      if (steps.size() < e.size()) s.input = e[steps.size()].input;
      steps.push_back(s);
      s = BaseStep{};
    }
  }
  return steps;
}

TEST(MemberGuidedSine, InputEnergyIsTheWorkOfTheBaseShearOnTheGround) {
  // A structure shaken without loads takes its input energy from the ground
  // alone: the supports' force, at the start and the end of each step (the
  // trapezoidal rule the step integrates with), times the ground's
  // displacement in the step. The yielding moment-curvature column's tangent
  // predicts many times the base shear's true increment; the supports take
  // what the column carries, and the input and the printed resultant follow
  // them. Before, the input fell up to 6 % short of this work (the ground
  // work took the prediction and the uncarried part whole), and the
  // resultant was the prediction (22,215 lb beside a summation of 20,387).
  const auto r = kvtest::run_deck(deck_at("mc_end_member_sol2_guided_sine.dat", 0.01), "mc_sine_work", 300);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<BaseStep> steps = base_steps(r.output);
  ASSERT_EQ(steps.size(), 200u);
  double work = 0.0, last = 0.0, largest = 0.0;
  for (const BaseStep& s : steps) largest = std::max(largest, std::fabs(s.input));
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const BaseStep& s = steps[k];
    work += 0.5 * (last + s.fx) * s.ground_step;
    last = s.fx;
    EXPECT_NEAR(s.input, work, 1e-4 * largest) << "step " << k + 1;
    EXPECT_NEAR(s.resultant, std::hypot(s.fx, s.fy), 1e-4 * std::hypot(s.fx, s.fy) + 1e-3) << "step " << k + 1;
  }
  EXPECT_GT(largest, 3.0e5);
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
  // refined (first peaks -0.486 / -0.592 in at 8 segments, -0.539 / -0.554
  // at 24, -0.541 / -0.549 at 32; the later peaks within 4 % of one another
  // at 32). A fault of either layout would leave a gap that does not close.
  auto peaks_of = [](const char* family, int segments) {
    std::string deck = deck_at("rc_member_sol2_guided_sine.dat", 0.01);
    const std::string from = "'R/CONCRETE1' 8 ";
    deck.replace(deck.find(from), from.size(), std::string(family) + " " + std::to_string(segments) + " ");
    const auto r = kvtest::run_deck(deck, "rc_sine_mesh", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    return half_cycle_peaks(r.output);
  };
  double gap_before = INFINITY;
  for (int segments : {8, 16, 24, 32}) {
    SCOPED_TRACE(segments);
    const std::vector<double> average = peaks_of("'R/CONCRETE1'", segments);
    const std::vector<double> ends = peaks_of("'R/CONCRETE2'", segments);
    ASSERT_GE(average.size(), 4u);
    ASSERT_GE(ends.size(), 4u);
    // Stiffer with the mean moment, more flexible with the end moments.
    EXPECT_LT(std::fabs(average[0]), std::fabs(ends[0]) * 1.01);
    const double gap = std::fabs(ends[0] - average[0]) / std::fabs(ends[0]);
    if (segments <= 24) {
      EXPECT_LT(gap, gap_before / 2.0);
    }
    EXPECT_LT(gap, gap_before);
    gap_before = gap;
    if (segments == 32) {
      for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(ends[k], average[k], 0.04 * std::fabs(average[k])) << k + 1;
    }
  }
}

}  // namespace

namespace {

TEST(MemberGuidedSine, RcColumnsOfBothSectionLayoutsLengthenAlikeAsTheySway) {
  // A cracked column that sways lengthens: its cracks open further than the
  // compressed concrete shortens, and the guided top, free along the
  // member, rises. Both section layouts take the same total increments
  // whatever the solution, so the end-section column rises as the
  // segment-average one does, and as it does when pushed statically to the
  // same 1.06 in.
  auto largest_rise = [](const char* family, double dt) {
    std::string deck = deck_at("rc_member_sol2_guided_sine.dat", dt);
    const std::string from = "'R/CONCRETE1' 8 ";
    deck.replace(deck.find(from), from.size(), std::string(family) + " 8 ");
    const auto r = kvtest::run_deck(deck, "rc_sine_rise", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    double rise = 0.0;
    for (const double z : node_values(r.output, "GCS DISPLACEMENTS", 2.0, 3)) rise = std::max(rise, z);
    return rise;
  };
  for (double dt : {0.01, 0.005}) {
    SCOPED_TRACE(dt);
    const double average = largest_rise("'R/CONCRETE1'", dt);
    const double ends = largest_rise("'R/CONCRETE2'", dt);
    EXPECT_GT(average, 0.15);
    EXPECT_NEAR(ends, average, 0.10 * average);
  }
}

TEST(MemberGuidedSine, EndSectionColumnLengthensAlikeShakenAndPushedThroughTheSameSways) {
  // A member's state is the same function of its committed state and its
  // increments whatever the solution: the 'R/CONCRETE2' column shaken at
  // DT 0.005, and the same column pushed statically through the shaken
  // run's half-cycle peaks in turn, rise alike at the top (the cracks open
  // further than the compressed concrete shortens).
  std::string shaken = deck_at("rc_member_sol2_guided_sine.dat", 0.005);
  shaken = kvtest::replaced(shaken, "'R/CONCRETE1' 8 ", "'R/CONCRETE2' 8 ");
  const auto r = kvtest::run_deck(shaken, "rc2_shaken_rise", 300);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> peaks = half_cycle_peaks(r.output);
  ASSERT_GE(peaks.size(), 4u);
  double shaken_rise = 0.0;
  for (const double z : node_values(r.output, "GCS DISPLACEMENTS", 2.0, 3)) shaken_rise = std::max(shaken_rise, z);

  // The same column, its top driven along X through the same peaks (100
  // steps an inch) and free along the member.
  std::string pushed = kvtest::replaced(shaken, "\n2 0 1 0 1 1 1 0 0\n", "\n2 1 1 0 1 1 1 0 0\n");
  const std::size_t sol = pushed.find("SOL2");
  ASSERT_NE(sol, std::string::npos);
  std::ostringstream legs;
  legs << "SOL4\n'THROUGH THE SHAKEN PEAKS'\n0 1 0 T 0.0\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n";
  double at = 0.0;
  for (const double peak : peaks) {
    const int steps = std::max(1, static_cast<int>(std::lround(100.0 * std::fabs(peak - at))));
    legs << "'PEAK' " << peak << " 0.0 0.0 " << steps << "\n";
    at = peak;
  }
  legs << "'END' 0.0 0.0 0.0 0\nSTOP\n";
  pushed = pushed.substr(0, sol) + legs.str();
  const auto p = kvtest::run_deck(pushed, "rc2_pushed_rise", 300);
  ASSERT_EQ(p.status, 0) << p.console;
  double pushed_rise = 0.0;
  for (const double z : node_values(p.output, "GCS DISPLACEMENTS", 2.0, 3)) pushed_rise = std::max(pushed_rise, z);
  EXPECT_GT(shaken_rise, 0.15);
  EXPECT_NEAR(shaken_rise, pushed_rise, 0.10 * pushed_rise);
}

}  // namespace

namespace {

// The guided column's deck at dt with `segments` segments; bent about its
// weak axis where weak (local y along X); with a spring of the material set
// `spring` (a record, per unit length) from its top to a fixed node 10 in
// along X where one is given.
std::string guided_column(double dt, int segments, bool weak, const char* spring) {
  std::string deck = deck_at("rc_member_sol2_guided_sine.dat", dt);
  deck = kvtest::replaced(deck, "'R/CONCRETE1' 8 ", "'R/CONCRETE1' " + std::to_string(segments) + " ");
  if (spring != nullptr) {
    deck = kvtest::replaced(deck, "\n2 1 2 0 0 1.0\n", "\n3 1 3 0 0 1.0\n");
    deck = kvtest::replaced(deck, "\n2 0.0 0.0 100.0 1 0\n", "\n2 0.0 0.0 100.0 1 0\n3 10.0 0.0 100.0 1 0\n");
    deck = kvtest::replaced(deck, "\n2 0 1 0 1 1 1 0 0\n", "\n2 0 1 0 1 1 1 0 0\n3 1 1 1 1 1 1 0 0\n");
    deck = kvtest::replaced(deck, "\n1\n'R/CONCRETE1'", "\n2\n'R/CONCRETE1'");
    deck = kvtest::replaced(deck, " 0.5 4.0 0.0 0.0\n0 0 0 F\n1\n",
                            std::string(" 0.5 4.0 0.0 0.0\n") + spring + "\n0 0 0 F\n2\n");
    deck = kvtest::replaced(deck, "STABILITY 'C1' 1 1 2 0.0 1.0 0.0 0.0 0.0 0\n",
                            "STABILITY 'C1' 1 1 2 0.0 1.0 0.0 0.0 0.0 0\nSPRING 'S1' 2 3 2 1 0.0 0.0 1.0 0.0 0.0 0.0 0\n");
  }
  if (weak) deck = kvtest::replaced(deck, "STABILITY 'C1' 1 1 2 0.0 1.0 0.0 ", "STABILITY 'C1' 1 1 2 1.0 0.0 0.0 ");
  return deck;
}

TEST(MemberGuidedSine, RcColumnCompletesEveryMeshAndStepInEquilibrium) {
  // The cracked column sways past 2 in about its weak axis, or yields a
  // spring that hardens beside it: a step that turns it back closes the
  // cracks its sections opened, and a segment's corrections, by the
  // committed (cracked) stiffness, overshoot the closure at every whole
  // correction. Where a cut correction brought the member's passes nearer,
  // the next whole one threw that away: the passes ran out far from their
  // balance, the member handed the step loop an axial unbalance of most of
  // its segment forces, and the step ended out of equilibrium after 30
  // corrections (20 and 24 segments at DT 0.01: 328 and 464 lb left; the
  // spring with KIE 2.0E4 about the weak axis: 121 lb). Every mesh and step
  // now completes with every step in equilibrium and no section past
  // crushing or without stiffness; the column with the yielding spring
  // beside it peaks alike at every step size (0.328 / 0.330 in at DT 0.01 /
  // 0.00125).
  // KE 2.0E6 lb/in (2.0E7 over the 10-in spring), yielding at 2.0E4 lb,
  // then flat; and 2.0E5 lb/in hardening at 2.0E3 lb/in.
  const char* flat = "BILINEAR 2.0E7 2.0E4 0.0 10.0 0.1";
  const char* hardening = "BILINEAR 2.0E6 2.0E4 2.0E4 10.0 0.1";
  struct Case {
    double dt;
    int segments;
    bool weak;
    const char* spring;
  };
  const Case cases[] = {{0.01, 12, false, nullptr}, {0.01, 20, false, nullptr}, {0.01, 28, false, nullptr},
                        {0.005, 24, false, nullptr}, {0.01, 20, true, nullptr},   {0.01, 24, true, nullptr},
                        {0.01, 8, false, flat},      {0.00125, 8, false, flat},   {0.01, 8, true, hardening}};
  std::vector<double> spring_peaks;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DT " << c.dt << ", " << c.segments << " segments"
                                      << (c.weak ? ", weak axis" : "") << ", spring " << (c.spring ? c.spring : "none"));
    const auto r = kvtest::run_deck(guided_column(c.dt, c.segments, c.weak, c.spring), "rc_sine_matrix", 300);
    EXPECT_EQ(r.status, 0) << r.console;
    for (const char* fault :
         {"OUT OF EQUILIBRIUM", "NO STIFFNESS LEFT", "NOT FINITE", "ULTIMATE CONCRETE", "NO AXIAL STIFFNESS"}) {
      EXPECT_EQ(r.output.find(fault), std::string::npos) << fault;
      EXPECT_EQ(r.console.find(fault), std::string::npos) << fault;
    }
    const std::vector<double> peaks = half_cycle_peaks(r.output);
    ASSERT_GE(peaks.size(), 4u);
    double largest = 0.0;
    for (double p : peaks) largest = std::max(largest, std::fabs(p));
    EXPECT_LT(largest, c.weak ? 3.0 : (c.spring != nullptr ? 0.5 : 1.2));
    if (c.spring == flat) spring_peaks.push_back(largest);
  }
  ASSERT_EQ(spring_peaks.size(), 2u);
  EXPECT_NEAR(spring_peaks[1], spring_peaks[0], 0.02 * spring_peaks[0]);
}

}  // namespace
