// An "R/CONCRETE1" member past crushing (20 x 12 in, 4 + 4 bars of 1.0 in,
// fy 60,000 without hardening, f'c 4000 unconfined, no concrete tension):
// under a column load of 192,000 lb turned at its end to 0.2 rad, its base
// carries what the fibre laws give, never more than the section's peak moment
// at that load, and the load itself; pushed along its axis past what its
// section can carry, the solution ends at the step that asks for more.
// The hand values come from a strain-compatibility integration of the same
// laws over the gross section (unconfined envelope, cover falling off past
// 0.004, elastic-plastic bars at v = +-8 in).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

constexpr double kFc = 4000.0, kEcc = 0.002, kFy = 60000.0, kEs = 29.0e6;
constexpr double kHh = 20.0, kUu = 12.0, kCover = 1.5, kBarV = 8.0;
const double kBars = 4.0 * 3.14159265358979 / 4.0;  // four bars of 1.0 in a layer

// The unconfined envelope (compression positive): f'c x R / (x^R + R - 1),
// R = Ec / (Ec - f'c / ecc), and its slope.
double ec() { return 57000.0 * std::sqrt(kFc); }
double r_exp() { return ec() / (ec() - kFc / kEcc); }
double envelope(double e) {
  if (e <= 0.0) return 0.0;
  const double x = e / kEcc, r = r_exp();
  return kFc * x * r / (std::pow(x, r) + r - 1.0);
}
double envelope_slope(double e) {
  const double x = e / kEcc, r = r_exp(), d = std::pow(x, r) + r - 1.0;
  return (r * kFc / kEcc) * (1.0 / d - r * std::pow(x, r) / (d * d));
}
// Cover: the envelope to 0.004, then the straight line of its slope there, to zero.
double cover(double e) {
  if (e <= 0.004) return envelope(e);
  return std::max(envelope(0.004) + (e - 0.004) * envelope_slope(0.004), 0.0);
}
double bar(double e) { return std::clamp(kEs * e, -kFy, kFy); }

struct Forces {
  double n = 0.0, m = 0.0;  // compression positive; moment about the U axis
};
// Compression strain e0 at the centroid, curvature phi (compression at +v).
Forces section(double e0, double phi) {
  Forces f;
  constexpr int kStrips = 400;
  const double dv = kHh / kStrips;
  for (int i = 0; i < kStrips; ++i) {
    const double v = -kHh / 2.0 + (i + 0.5) * dv;
    const double e = e0 + phi * v;
    const double core_width = std::fabs(v) < kHh / 2.0 - kCover ? kUu - 2.0 * kCover : 0.0;
    const double s = (envelope(e) * core_width + cover(e) * (kUu - core_width)) * dv;
    f.n += s;
    f.m += s * v;
  }
  for (double v : {kBarV, -kBarV}) {
    const double s = bar(e0 + phi * v) * kBars;
    f.n += s;
    f.m += s * v;
  }
  return f;
}

// The largest moment the section carries at the axial load p, over the
// curvatures, the centroid strain found by halving at each.
double peak_moment(double p) {
  double peak = 0.0;
  for (int k = 1; k <= 300; ++k) {
    const double phi = k * 1.0e-5;
    double a = -0.02, b = 0.02;
    if ((section(a, phi).n - p) * (section(b, phi).n - p) > 0.0) continue;
    for (int h = 0; h < 60; ++h) {
      const double m = (a + b) / 2.0;
      ((section(m, phi).n - p > 0.0) == (section(a, phi).n - p > 0.0) ? a : b) = m;
    }
    peak = std::max(peak, section((a + b) / 2.0, phi).m);
  }
  return peak;
}

// What the fibre mesh carries at most along its axis (the concrete is not
// reduced by the bars' area, as in the mesh).
double squash_load() {
  double best = 0.0;
  for (int k = 1; k <= 1000; ++k) {
    const double e = k * 1.0e-5;
    best = std::max(best, envelope(e) * kHh * kUu + 2.0 * kBars * bar(e));
  }
  return best;
}

// The held-load column's deck turned in `steps` steps (a quarter as many
// printed), its unbalance carried or dropped (`unbal` T or F).
std::string held_load_deck(const char* unbal, int steps) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_held_load_turned.dat"));
  deck = kvtest::replaced(deck, "0 2400 0 T 0.0", "0 " + std::to_string(steps / 4) + " 0 " + unbal + " 0.0");
  return kvtest::replaced(deck, "'ROTATE' 0.2 0.0 0.0 9600", "'ROTATE' 0.2 0.0 0.0 " + std::to_string(steps));
}

struct Step {
  int step = 0;
  double tip_dx = 0.0, tip_dz = 0.0;
  double base_fx = 0.0, base_fz = 0.0, base_my = 0.0;
  double end_my = NAN;  // node 2's MY reaction, where its rotation is driven
};

// The printed steps whose caption holds `label`: node 2's DX, DZ, node 1's
// FX, FZ, MY, and node 2's MY reaction.
std::vector<Step> printed_steps(const std::string& out, const std::string& label) {
  std::vector<Step> steps;
  std::istringstream in(out);
  char table = ' ';
  for (std::string line; std::getline(in, line);) {
    if (line.find("GCS ") != std::string::npos || line.find("FORCES...") != std::string::npos) {
      // A table's head: only the step tables of the label's records count
      // (not the maxima after a solution).
      table = ' ';
      const bool step_table =
          line.find("GCS DISPLACEMENTS,") != std::string::npos || line.find("GCS RESTRAINT REACTIONS,") != std::string::npos;
      const auto at = line.find(label);
      const auto st = line.find("STEP:", at == std::string::npos ? 0 : at);
      if (!step_table || at == std::string::npos || st == std::string::npos) continue;
      table = line.find("DISPLACEMENTS") != std::string::npos ? 'd' : 'r';
      const int step = std::stoi(line.substr(st + 5));
      if (steps.empty() || steps.back().step != step) steps.push_back({step});
      continue;
    }
    if (table == ' ') continue;
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() != 7) continue;
    if (table == 'd' && v[0] == 2.0) {
      steps.back().tip_dx = v[1];
      steps.back().tip_dz = v[3];
    }
    if (table == 'r' && v[0] == 2.0) steps.back().end_my = v[5];
    if (table == 'r' && v[0] == 1.0) {
      steps.back().base_fx = v[1];
      steps.back().base_fz = v[3];
      steps.back().base_my = v[5];
    }
  }
  return steps;
}

// Every run of the held-load column turns on along the first one's path:
// its base moments at the printed turns within 0.5 % of the first run's.
void expect_on_path(const std::vector<Step>& printed, std::vector<double>& path) {
  std::vector<double> at;
  for (const Step& s : printed) at.push_back(s.base_my);
  if (path.empty()) path = at;
  ASSERT_EQ(at.size(), path.size());
  for (std::size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(at[k], path[k], 0.005 * std::fabs(path[k])) << k;
}

TEST(RcCrushingDeck, HandValuesOfTheSection) {
  // Strain compatibility at 192,000 lb: the peak near 4.52E6 lb-in; along the
  // axis f'c Ag + As fy near a strain of 0.00207.
  EXPECT_NEAR(peak_moment(192000.0), 4.52e6, 0.01 * 4.52e6);
  EXPECT_NEAR(squash_load(), 4000.0 * 240.0 + 8.0 * 0.785398 * 60000.0, 0.001 * 1.337e6);
}

TEST(RcCrushingDeck, CantileverPushedPastItsPeakEndsEveryStepInEquilibrium) {
  // The segments' stiffness in a plane holds no double curvature once their
  // sections are past the peak; the steps there still close, and the path
  // does not move as the steps are halved.
  const double p = 192000.0, len = 120.0;
  const double shears[] = {36684.3, 35555.9, 35288.0, 34329.8};
  for (int steps : {4800, 9600}) {
    SCOPED_TRACE(steps);
    std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_cantilever_past_peak.dat"));
    const std::string leg = "'PUSH' 4.8 0.0 0.0 4800", control = "0 1200 0 T 0.0";
    ASSERT_NE(deck.find(leg), std::string::npos);
    ASSERT_NE(deck.find(control), std::string::npos);
    deck.replace(deck.find(leg), leg.size(), "'PUSH' 4.8 0.0 0.0 " + std::to_string(steps));
    deck.replace(deck.find(control), control.size(), "0 " + std::to_string(steps / 4) + " 0 T 0.0");
    const auto r = kvtest::run_deck(deck, "rc_cantilever", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const std::vector<Step> printed = printed_steps(r.output, "PUSH");
    ASSERT_EQ(printed.size(), 4u) << r.console;
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const Step& s = printed[k];
      EXPECT_NEAR(s.tip_dx, 1.2 * static_cast<double>(k + 1), 1e-3);
      EXPECT_NEAR(-s.base_fx, shears[k], 0.01 * shears[k]);
      EXPECT_NEAR(s.base_fz, p, 1e-4 * p);
      // The deformed cantilever's statics (its tip shortens by a small part
      // of an inch).
      EXPECT_NEAR(-s.base_my, -s.base_fx * len + p * s.tip_dx, 0.002 * std::fabs(s.base_my));
    }
  }
}

TEST(RcCrushingDeck, CantileverPushedPastItsPeakTakesOneHistoryWithTheUnbalanceDropped) {
  // UNBAL F: the same base shears as the T push (the figures) at
  // 1.2, 2.4, 3.6 and 4.8 in, to 0.1 %. (Its tolerance is a hundredth of T's,
  // and a few steps past the peak are still told out of equilibrium there, by
  // at most 0.2 % of the shear: its status is not asserted.)
  const double shears[] = {36684.3, 35555.9, 35288.0, 34329.8};
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_cantilever_past_peak.dat"));
  deck = kvtest::replaced(deck, "0 20 0 T 0.0", "0 20 0 F 0.0");
  deck = kvtest::replaced(deck, "0 1200 0 T 0.0", "0 1200 0 F 0.0");
  const auto r = kvtest::run_deck(deck, "rc_cantilever_f", 120);
  EXPECT_NE(r.status, 2) << r.console;
  const std::vector<Step> printed = printed_steps(r.output, "PUSH");
  ASSERT_EQ(printed.size(), 4u) << r.console;
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(printed[k].tip_dx, 1.2 * static_cast<double>(k + 1), 1e-3);
    EXPECT_NEAR(-printed[k].base_fx, shears[k], 1e-3 * shears[k]);
  }
  const std::string said = "LARGEST UNBALANCE";
  if (const auto at = r.console.find(said); at != std::string::npos) {
    EXPECT_LT(std::stod(r.console.substr(at + said.size())), 2e-3 * shears[3]) << r.console;
  }
}

// The warnings a run counted, and how many of them are steps left out of
// equilibrium.
struct Warnings {
  int counted = -1;
  int out_of_equilibrium = 0;
};

Warnings console_warnings(const std::string& console) {
  Warnings w;
  w.counted = console.find("NO ERROR OR WARNING MESSAGES") != std::string::npos ? 0 : kvtest::counted_warnings(console);
  std::istringstream in(console);
  for (std::string line; std::getline(in, line);)
    if (line.find("*** WARNING IN THE COMMAND") != std::string::npos &&
        line.find("ENDED OUT OF EQUILIBRIUM") != std::string::npos)
      ++w.out_of_equilibrium;
  return w;
}

// The largest unbalanced force a console's out-of-equilibrium warning names
// (0 where there is none).
double largest_unbalance(const std::string& console) {
  const std::string said = "LARGEST UNBALANCE";
  const auto at = console.find(said);
  return at == std::string::npos ? 0.0 : std::stod(console.substr(at + said.size()));
}

// The turned-end deck with its second solution's UNBAL and step count.
std::string turned_deck(const char* unbal, int steps) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_crushing_rotation.dat"));
  const std::string leg = "'ROTATE' 0.2 0.0 0.0 20000";
  const std::string control = "0 250 0 F 0.0";
  if (deck.find(leg) == std::string::npos || deck.find(control) == std::string::npos) return {};
  deck.replace(deck.find(leg), leg.size(), "'ROTATE' 0.2 0.0 0.0 " + std::to_string(steps));
  deck.replace(deck.find(control), control.size(), std::string("0 250 0 ") + unbal + " 0.0");
  return deck;
}

TEST(RcCrushingDeck, EndTurnedUnderItsLoadTurnsOnPastTheCrushingOfItsBase) {
  // Its bars do not harden. Turned under its column load, the base softens
  // past the concrete's peak and crushes, but a state of equilibrium exists
  // at every turn: once the compressed concrete is spent, the two bar layers
  // yielded in compression alone carry twice the load. The column turns on
  // to 0.2 rad along one path, whether the unbalance is carried (T) or
  // dropped (F) and at each step count, every step in equilibrium. Where
  // the base section passes a fold (near 0.051 and 0.054 rad) the path at a
  // fixed turn jumps to a far branch: the tip sways on by some hundredths of
  // an inch in one step while the base moment snaps down. Nothing is told as
  // a fracture, a member that cannot carry its load or a runaway. Carrying
  // the unbalance, every step ends in equilibrium; dropping it (a tolerance a
  // hundredth as wide), a step may be told left out of it by a pound or so,
  // rounding's share of the column load.
  struct Row {
    const char* unbal;
    int steps;
  };
  const Row rows[] = {{"T", 12000}, {"T", 24000}, {"T", 48000}, {"F", 12000}, {"F", 24000}, {"F", 48000}};
  const double p = 192000.0, peak = peak_moment(p);
  // The base moments at 0.1, 0.15 and 0.2 rad of the first run.
  std::vector<double> path;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unbal);
    SCOPED_TRACE(row.steps);
    const auto r = kvtest::run_deck(turned_deck(row.unbal, row.steps), "rc_crushing", 120);
    const std::vector<Step> printed = printed_steps(r.output, "ROTATE");
    ASSERT_GE(printed.size(), 2u);
    const Warnings w = console_warnings(r.console);
    if (row.unbal[0] == 'T') {
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(w.counted, 0) << r.console;
    } else {
      EXPECT_EQ(r.status, w.counted == 0 ? 0 : 3) << r.console;
      EXPECT_EQ(w.counted, w.out_of_equilibrium) << r.console;
      EXPECT_LE(w.out_of_equilibrium, 1);
      EXPECT_LT(largest_unbalance(r.console), 1.0e-5 * p) << r.console;
    }
    EXPECT_EQ(printed.back().step, row.steps);
    std::vector<double> at;
    for (const Step& s : printed)
      if (s.step == row.steps / 2 || s.step == row.steps * 3 / 4 || s.step == row.steps) at.push_back(s.base_my);
    ASSERT_EQ(at.size(), 3u);
    if (path.empty()) path = at;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(at[k], path[k], 0.005 * std::fabs(path[k])) << k;
    // Nor what a correction solved from a state without one would report (a
    // zero diagonal of the member's stiffness, a displacement that is not
    // finite).
    for (const char* failure : {"CANNOT CARRY", "NO STIFFNESS LEFT", "NO. OF ITER", "ZERO DIAGONAL", "NOT FINITE"}) {
      EXPECT_EQ(r.output.find(failure), std::string::npos) << failure;
    }
    for (const Step& s : printed) {
      SCOPED_TRACE(s.step);
      // The base holds the column load, and its moment stays within the
      // peak (2 %: the mesh's eight rows of cells against the integration);
      // the axis lengthens by less than the turn times the half depth.
      EXPECT_NEAR(s.base_fz, p, 0.005 * p);
      EXPECT_LE(std::fabs(s.base_my), 1.02 * peak);
      EXPECT_LT(s.tip_dz, 0.2 * 10.0);
    }
  }
  // Past the peak the base moment falls as the column turns on.
  ASSERT_EQ(path.size(), 3u);
  EXPECT_LT(std::fabs(path[2]), std::fabs(path[1]));
  EXPECT_LT(std::fabs(path[1]), std::fabs(path[0]));
  EXPECT_LT(std::fabs(path[0]), 0.6 * peak);
}

TEST(RcCrushingDeck, EndTurnedInSmallStepsGoesOnWhereItsTangentTurnsSingular) {
  // As the crushed base softens, the column's resistance to twisting under
  // its load passes through zero near 0.049 rad: in 48,000 steps of the turn
  // a step starts exactly there, its tangent singular (a pivot of rounding),
  // where steps of another size meet a negative pivot of full size and pass
  // it. Driven by the turn from a state of equilibrium, that is no
  // mechanism: the step goes on through a stiffened tangent and its
  // corrections, and the column turns on to 0.2 rad along the path of
  // 12,000 steps.
  const double p = 192000.0;
  std::vector<double> path;
  for (const int steps : {12000, 48000}) {
    SCOPED_TRACE(steps);
    const auto r = kvtest::run_deck(turned_deck("T", steps), "rc_crushing_singular", 120);
    EXPECT_EQ(r.output.find("PIVOT IS LE 0"), std::string::npos);
    EXPECT_LT(largest_unbalance(r.console), 1.0e-4 * p) << r.console;
    const std::vector<Step> printed = printed_steps(r.output, "ROTATE");
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.back().step, steps);
    std::vector<double> at;
    for (const Step& s : printed)
      if (s.step == steps / 2 || s.step == steps * 3 / 4 || s.step == steps) at.push_back(s.base_my);
    ASSERT_EQ(at.size(), 3u);
    if (path.empty()) path = at;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(at[k], path[k], 0.01 * std::fabs(path[k])) << k;
  }
}

// The turned-end deck taken to 0.0505 rad in `approach` steps, then on to
// 0.051 rad in 120 steps of the size of 48,000 steps of the whole turn,
// dropping the unbalance (UNBAL F); every fifth step printed.
std::string turned_on_in_fine_steps(int approach) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_crushing_rotation.dat"));
  const std::string leg = "'ROTATE' 0.2 0.0 0.0 20000", control = "0 250 0 F 0.0";
  if (deck.find(leg) == std::string::npos || deck.find(control) == std::string::npos) return {};
  deck.replace(deck.find(leg), leg.size(),
               "'APPROACH' 0.0505 0.0 0.0 " + std::to_string(approach) + "\n'NEAR' 0.051 0.0 0.0 120");
  deck.replace(deck.find(control), control.size(), "0 5 0 F 0.0");
  return deck;
}

TEST(RcCrushingDeck, EndTurnedInFineStepsWhereItsTensionBarsStopYieldingEndsEveryStepInEquilibrium) {
  // Near 0.0508 rad the yielded tension bars of the base stop stretching and
  // unload: within a step of 4.2E-6 rad their tangent is nothing on one side
  // of no increment and the steel's modulus on the other. The member's
  // internal joints are balanced from its committed state at every pass, so
  // its end forces follow the turn without a jump there, and the steps close
  // to the narrow tolerance of a dropped unbalance, whatever the path that
  // led there; both paths meet at 0.051 rad.
  const double p = 192000.0, peak = peak_moment(p);
  std::vector<double> ends;
  for (const int approach : {505, 2020}) {
    SCOPED_TRACE(approach);
    const auto r = kvtest::run_deck(turned_on_in_fine_steps(approach), "rc_crushing_fine", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(console_warnings(r.console).counted, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const std::vector<Step> printed = printed_steps(r.output, "NEAR");
    ASSERT_GE(printed.size(), 2u) << r.console;
    EXPECT_EQ(printed.back().step, approach + 120);
    for (const Step& s : printed) {
      SCOPED_TRACE(s.step);
      EXPECT_NEAR(s.base_fz, p, 0.005 * p);
      EXPECT_LE(std::fabs(s.base_my), 1.02 * peak);
    }
    ends.push_back(printed.back().base_my);
  }
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[1], ends[0], 0.005 * std::fabs(ends[0]));
}

TEST(RcCrushingDeck, EndSectionsTurnedUnderTheirLoadTurnOnPastTheCrushingOfTheirBase) {
  // The same column with a section at both ends of every segment. Past the
  // crushing of its base the member's own passes over its internal joints
  // may try a state in which a base-end section has no axial tangent (all
  // its bars yielded, its concrete spent), while the pass the member ends on
  // is a state of equilibrium: such a trial ends nothing. Each row is a step
  // count and the UNBAL of the axial and the turning leg; before, 12,000
  // steps carrying the unbalance in both legs ended at step 2,562 (0.043
  // rad) and 48,000 dropping it at step 10,247, each "HAS NO AXIAL
  // STIFFNESS". Both turn on to 0.2 rad along one path (1 %: a step or two
  // at the folds is left out of equilibrium by well under a thousandth of
  // the load), the base holding the load and never more than the section's
  // peak moment at it (strain compatibility), the moment falling as it turns.
  struct Row {
    const char* axial_unbal;
    const char* turn_unbal;
    int steps;
  };
  const Row rows[] = {{"T", "T", 12000}, {"F", "F", 48000}};
  const double p = 192000.0, peak = peak_moment(p);
  std::vector<double> path;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.steps);
    std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_crushing_rotation.dat"));
    deck = kvtest::replaced(deck, "'R/CONCRETE1' 4 ", "'R/CONCRETE2' 4 ");
    deck = kvtest::replaced(deck, "0 10 0 F 0.0", std::string("0 10 0 ") + row.axial_unbal + " 0.0");
    deck = kvtest::replaced(deck, "0 250 0 F 0.0",
                            "0 " + std::to_string(row.steps / 4) + " 0 " + row.turn_unbal + " 0.0");
    deck = kvtest::replaced(deck, "'ROTATE' 0.2 0.0 0.0 20000", "'ROTATE' 0.2 0.0 0.0 " + std::to_string(row.steps));
    const auto r = kvtest::run_deck(deck, "rc_end_crushing", 120);
    EXPECT_NE(r.status, 2) << r.console;
    EXPECT_EQ(r.output.find("NO AXIAL STIFFNESS"), std::string::npos);
    EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
    EXPECT_LT(largest_unbalance(r.console), 1.0e-3 * p) << r.console;
    const std::vector<Step> printed = printed_steps(r.output, "ROTATE");
    ASSERT_EQ(printed.size(), 4u) << r.console;
    EXPECT_EQ(printed.back().step, row.steps);
    std::vector<double> at;
    for (const Step& s : printed) {
      SCOPED_TRACE(s.step);
      EXPECT_NEAR(s.base_fz, p, 0.005 * p);
      EXPECT_LE(std::fabs(s.base_my), 1.02 * peak);
      at.push_back(s.base_my);
    }
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_LT(std::fabs(at[k]), std::fabs(at[k - 1])) << k;
    if (path.empty()) path = at;
    for (std::size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(at[k], path[k], 0.01 * std::fabs(path[k])) << k;
  }
}

TEST(RcCrushingDeck, EndSectionsTurnedInCoarseStepsCrossTheFoldOnTheFineStepsPath) {
  // The end-turned column of 'R/CONCRETE2' sections, both legs carrying the
  // unbalance, at 6,000 steps of the turn: one step near 0.043 rad was left
  // out of equilibrium by 121 lb, its sway and shortening at a fold. Its
  // sway and its shortening each held lead over the fold to one state, and
  // every step ends in equilibrium; the path is the one 24,000 steps take
  // (0.5 % at the four printed turns), the base carrying the load (1E-4).
  const double p = 192000.0;
  std::vector<double> path;
  for (const int steps : {24000, 6000}) {
    SCOPED_TRACE(steps);
    std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_crushing_rotation.dat"));
    deck = kvtest::replaced(deck, "'R/CONCRETE1' 4 ", "'R/CONCRETE2' 4 ");
    deck = kvtest::replaced(deck, "0 10 0 F 0.0", "0 10 0 T 0.0");
    deck = kvtest::replaced(deck, "0 250 0 F 0.0", "0 " + std::to_string(steps / 4) + " 0 T 0.0");
    deck = kvtest::replaced(deck, "'ROTATE' 0.2 0.0 0.0 20000", "'ROTATE' 0.2 0.0 0.0 " + std::to_string(steps));
    const auto r = kvtest::run_deck(deck, "rc_end_coarse", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const std::vector<Step> printed = printed_steps(r.output, "ROTATE");
    ASSERT_EQ(printed.size(), 4u) << r.console;
    EXPECT_EQ(printed.back().step, steps);
    std::vector<double> at;
    for (const Step& s : printed) {
      SCOPED_TRACE(s.step);
      EXPECT_NEAR(s.base_fz, p, 1.0e-4 * p);
      at.push_back(s.base_my);
    }
    if (path.empty()) path = at;
    for (std::size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(at[k], path[k], 0.005 * std::fabs(path[k])) << k;
  }
}

TEST(RcCrushingDeck, HeldLoadColumnTurnedPastTheFoldsOfItsBaseTurnsOnAtEveryStepCount) {
  // The held-load column of hardening bars (rc_member_sol4_held_load_turned):
  // near 0.045 rad its base passes a fold of its axial force at the turn, and
  // a step left there starts the next from a tangent that holds the
  // shortening by nothing. That step's prediction went far past any branch
  // (the member in tension), its corrections into forces that are no number:
  // 9,600 steps carrying the unbalance ended at step 2,310 "NOT FINITE". Each
  // row is a step count and the UNBAL of the turn; every run turns on to 0.2
  // rad along one path (0.5 % at the four printed turns), its base holding
  // the load and next to no shear (its top is free of sway force; a step
  // left out of equilibrium at a fold by a dropped unbalance keeps its
  // share), and at every printed turn the deformed column's statics: the
  // base moment takes the end moment, the axial force on the tip's sway and
  // the shear on the column's height.
  struct Row {
    const char* unbal;
    int steps;
  };
  const Row rows[] = {{"T", 9600}, {"T", 2400}, {"T", 4800}, {"F", 9600}};
  const double p = 192000.0;
  std::vector<double> path;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unbal);
    SCOPED_TRACE(row.steps);
    const std::string deck = held_load_deck(row.unbal, row.steps);
    const auto r = kvtest::run_deck(deck, "rc_held_turned", 120);
    EXPECT_NE(r.status, 2) << r.console;
    EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
    EXPECT_LT(largest_unbalance(r.console), 1.0e-3 * p) << r.console;
    const std::vector<Step> printed = printed_steps(r.output, "ROTATE");
    ASSERT_EQ(printed.size(), 4u) << r.console;
    EXPECT_EQ(printed.back().step, row.steps);
    for (const Step& s : printed) {
      SCOPED_TRACE(s.step);
      EXPECT_NEAR(s.base_fz, p, 0.005 * p);
      EXPECT_NEAR(s.base_fx, 0.0, 1.0e-3 * p);
    }
    // The end moment is the turned joint's reaction.
    for (const Step& s : printed) {
      SCOPED_TRACE(s.step);
      ASSERT_FALSE(std::isnan(s.end_my));
      EXPECT_NEAR(-s.base_my, s.end_my + s.base_fz * s.tip_dx - s.base_fx * (100.0 + s.tip_dz),
                  1.0e-3 * std::fabs(s.base_my));
    }
    expect_on_path(printed, path);
  }
}

TEST(RcCrushingDeck, HeldLoadColumnTurnedOverTheHumpOfItsFoldEndsEveryStepInEquilibrium) {
  // The held-load column again, at the counts and UNBALs that left a step
  // out of equilibrium at a fold (by 20-190 lb, or "NOT FINITE" at 9,600
  // steps carrying the unbalance). Held at its turn, the column's top sway
  // with its shortening in equilibrium leaves a sway residual that falls to
  // a few pounds and rises again over a hump some hundreds of pounds high
  // before the hardening bars' branch carries the load, hundredths of an
  // inch on: corrections and damped steps crept toward the top of that
  // hump. Every step now ends in equilibrium, so the statics of the
  // deformed column hold at every printed turn (no base shear: the top is
  // free of sway force; base moment = end moment + P x tip sway), to the
  // tolerance's rounding where the unbalance is carried and to what the
  // dropped leftovers add up to over thousands of steps otherwise (5E-4 of
  // P), and every count and UNBAL turns on along one path (0.5 % at the
  // four printed turns).
  struct Row {
    const char* unbal;
    int steps;
    double share;  // of P: the statics' tolerance
  };
  const Row rows[] = {{"T", 9600, 1.0e-5}, {"T", 19200, 1.0e-5}, {"F", 4800, 5.0e-4}, {"F", 9600, 5.0e-4}};
  const double p = 192000.0;
  std::vector<double> path;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unbal);
    SCOPED_TRACE(row.steps);
    const std::string deck = held_load_deck(row.unbal, row.steps);
    const auto r = kvtest::run_deck(deck, "rc_held_over_hump", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const std::vector<Step> printed = printed_steps(r.output, "ROTATE");
    ASSERT_EQ(printed.size(), 4u) << r.console;
    EXPECT_EQ(printed.back().step, row.steps);
    for (const Step& s : printed) {
      SCOPED_TRACE(s.step);
      ASSERT_FALSE(std::isnan(s.end_my));
      EXPECT_NEAR(s.base_fz, p, row.share * p);
      EXPECT_NEAR(s.base_fx, 0.0, row.share * p);
      EXPECT_NEAR(-s.base_my, s.end_my + p * s.tip_dx, 10.0 * row.share * std::fabs(s.base_my));
    }
    expect_on_path(printed, path);
  }
}

TEST(RcCrushingDeck, AxialPushPastTheSectionEndsTheSolutionAtThatStep) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("rc_member_sol4_axial_overload.dat")),
                                  "rc_overload", 60);
  // Steps of 110,000 lb: step 12 lies below the squash load, step 13 beyond
  // it. No strain of the member carries step 13's load: the solution ends
  // there as at a limit point, at the factor of step 12, and the run goes on
  // (a warning).
  const double po = squash_load();
  ASSERT_LT(12 * 110000.0, po);
  ASSERT_GT(13 * 110000.0, po);
  EXPECT_EQ(r.status, 3) << r.console;
  EXPECT_NE(r.output.find(" @@@@ LAST ACCEPTED LOAD FACTOR    1.320000E+06 AT ISTEP =     12: THE SOLUTION ENDS THERE"),
            std::string::npos);
  EXPECT_NE(r.output.find("@@@@ THE LOADS OF STEP     13 CANNOT BE BROUGHT INTO EQUILIBRIUM: THEY HAVE PASSED A "
                          "LIMIT POINT"),
            std::string::npos);
  const std::vector<Step> steps = printed_steps(r.output, "PUSH");
  // The step that cannot be carried is not reported as a state.
  ASSERT_EQ(steps.size(), 12u);
  EXPECT_EQ(steps.back().step, 12);
  EXPECT_NEAR(steps[11].base_fz, 12 * 110000.0, 1e-4 * 12 * 110000.0);
}

}  // namespace
