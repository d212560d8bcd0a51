// The two-storey R/C frame of rc_member_sol4_two_storey_frame.dat pushed
// sideways after its gravity load. The first sway step turns an end moment
// of the beams' end segments through zero; a segment must not jump there
// from its section's mean moment to its stepped one, or the member's passes
// go round a cycle and the step ends out of equilibrium. The oracle: every
// step in equilibrium, and the base shear at the roof's 2.6 in the same
// (within 0.5 %) whatever the number of steps that reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The deck with every `from` replaced by `to`.
std::string every(std::string text, const std::string& from, const std::string& to) {
  EXPECT_NE(text.find(from), std::string::npos) << from;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The base shear (less the FX reactions of the base joints) at every printed
// step, in the order printed.
std::vector<double> base_shears(const std::string& out, std::initializer_list<double> bases = {1.0, 2.0}) {
  std::istringstream in(out);
  std::vector<double> shears;
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos && line.find("STEP:") != std::string::npos) {
      table = true;
      shears.push_back(0.0);
      continue;
    }
    if (!table) continue;
    if (line.find("SUMMATION") != std::string::npos) table = false;
    const auto v = kvtest::row_numbers(line);
    if (v.size() == 7 && std::find(bases.begin(), bases.end(), v[0]) != bases.end()) shears.back() -= v[1];
  }
  return shears;
}

// The base shear at the last printed step.
double last_base_shear(const std::string& out) {
  const auto shears = base_shears(out);
  return shears.empty() ? NAN : shears.back();
}

// Statics at every printed step of the push: the X reactions (the bases'
// and the driven roof's) sum to nothing and the bases carry the 4 x load put
// on the upper joints, each within what the steps out of equilibrium leave
// (fx_left, fz_left). Returns the number of printed steps.
int push_statics(const std::string& out, double load, double fx_left, double fz_left) {
  const std::string table = "GCS RESTRAINT REACTIONS,   LOADING #    1     PUSH       STEP:";
  int printed = 0;
  for (auto t = out.find(table); t != std::string::npos; t = out.find(table, t + 1)) {
    std::istringstream in(out.substr(t));
    std::string line;
    std::getline(in, line);
    double fx = 0.0, fz = 0.0;
    for (int k = 0; k < 6 && std::getline(in, line);) {
      const std::vector<double> v = kvtest::row_numbers(line);
      if (v.size() != 7) continue;
      ++k;
      fx += v[1];
      fz += v[3];
    }
    EXPECT_NEAR(fx, 0.0, fx_left) << line;
    EXPECT_NEAR(fz, 4.0 * load, fz_left) << line;
    ++printed;
  }
  return printed;
}

struct Push {
  int steps;                // steps to the roof's push
  const char* unbal;
  const char* to;           // the push's roof displacement
};

class RcFrameDeck : public ::testing::TestWithParam<const char*> {};

TEST_P(RcFrameDeck, EveryPushStepEndsInEquilibriumAndTheBaseShearDoesNotDependOnTheSteps) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_two_storey_frame.dat"));
  const std::string segments = std::string(" 0 ") + GetParam() + " 0.0 0.0 ";
  const std::string frame = every(deck, " 0 8.0 0.0 0.0 ", segments);
  double reference = NAN;
  // UNBAL T or F: one history (the F push to 2.6 in against the T ones).
  for (const Push& p : {Push{520, "T", "2.6"}, Push{130, "T", "2.6"}, Push{260, "T", "2.6"}, Push{260, "F", "2.6"},
                        Push{400, "F", "4.0"}}) {
    SCOPED_TRACE(std::to_string(p.steps) + " steps to " + p.to + " in, UNBAL " + p.unbal);
    std::string text = kvtest::replaced(frame, "'PUSH' 2.6 0.0 0.0 130",
                                        std::string("'PUSH' ") + p.to + " 0.0 0.0 " + std::to_string(p.steps));
    text = kvtest::replaced(text, "0 13 0 T 0.0", "0 " + std::to_string(p.steps / 10) + " 0 " + p.unbal + " 0.0");
    if (std::string(p.unbal) == "F") text = kvtest::replaced(text, "0 10 0 T 0.0", "0 10 0 F 0.0");
    const auto r = kvtest::run_deck(text, "rc_frame", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    if (std::string(p.to) != "2.6") continue;
    const double shear = last_base_shear(r.output);
    if (std::isnan(reference)) reference = shear;
    EXPECT_GT(shear, 30000.0);
    EXPECT_NEAR(shear, reference, 0.005 * std::fabs(reference));
  }
}

// The frame pushed to 2.6 in with UNBAL F in 260 steps, its joints given
// once by their own IDs and once renumbered (the joints, supports, members
// and loads then name the same points by other IDs). Only the equation
// order differs, and with it the rounding: the beams carry no moment of
// their own under the gravity load, and each end moment they are left with
// is rounding of one sign or the other. Both orders must bring every step
// into equilibrium and push the same base shear at every printed step, to
// far less than the equilibrium tolerance moves it.
TEST(RcFrameDeckRenumbered, EveryStepEndsInEquilibriumAndTheBaseShearsAreThoseOfTheOriginalOrder) {
  std::string frame = kvtest::read_file(kvtest::case_path("rc_member_sol4_two_storey_frame.dat"));
  frame = kvtest::replaced(frame, "'PUSH' 2.6 0.0 0.0 130", "'PUSH' 2.6 0.0 0.0 260");
  frame = kvtest::replaced(frame, "0 13 0 T 0.0", "0 26 0 F 0.0");
  frame = kvtest::replaced(frame, "0 10 0 T 0.0", "0 10 0 F 0.0");
  // Old joint 1 becomes 4, 2 -> 5, 3 -> 2, 4 -> 3, 5 -> 6, 6 -> 1.
  std::string renumbered = frame;
  for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
           {"\n1 0.0 0.0 0.0 1 0\n", "\n4 0.0 0.0 0.0 1 0\n"},
           {"\n2 240.0 0.0 0.0 1 0\n", "\n5 240.0 0.0 0.0 1 0\n"},
           {"\n3 0.0 0.0 120.0 1 0\n", "\n2 0.0 0.0 120.0 1 0\n"},
           {"\n4 240.0 0.0 120.0 1 0\n", "\n3 240.0 0.0 120.0 1 0\n"},
           {"\n5 0.0 0.0 240.0 1 0\n", "\n6 0.0 0.0 240.0 1 0\n"},
           {"\n6 240.0 0.0 240.0 1 0\n", "\n1 240.0 0.0 240.0 1 0\n"},
           {"\n1 1 1 1 1 1 1 0 0\n2 1 1 1 1 1 1 0 0\n5 1 0 0 0 0 0 0 0\n",
            "\n4 1 1 1 1 1 1 0 0\n5 1 1 1 1 1 1 0 0\n6 1 0 0 0 0 0 0 0\n"},
           {"'C1' 1 1 3 ", "'C1' 1 4 2 "},
           {"'C2' 2 2 4 ", "'C2' 2 5 3 "},
           {"'C3' 3 3 5 ", "'C3' 3 2 6 "},
           {"'C4' 4 4 6 ", "'C4' 4 3 1 "},
           {"'B1' 5 3 4 ", "'B1' 5 2 3 "},
           {"'B2' 6 5 6 ", "'B2' 6 6 1 "},
           {"\n1 3 3 1 FZ -60000.0\n", "\n1 2 1 1 FZ -60000.0\n1 6 0 0 FZ -60000.0\n1 1 0 0 FZ -60000.0\n"},
           {"\n1 5 0 0 FX 1.0\n", "\n1 6 0 0 FX 1.0\n"}}) {
    renumbered = kvtest::replaced(renumbered, from, to);
  }
  std::vector<double> shears[2];
  int order = 0;
  for (const std::string* deck : {&frame, &renumbered}) {
    SCOPED_TRACE(order == 0 ? "joints in their own order" : "joints renumbered");
    const auto r = kvtest::run_deck(*deck, "rc_frame_renumbered", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    shears[order] = order == 0 ? base_shears(r.output) : base_shears(r.output, {4.0, 5.0});
    ++order;
  }
  ASSERT_EQ(shears[0].size(), shears[1].size());
  ASSERT_FALSE(shears[0].empty());
  EXPECT_GT(shears[0].back(), 30000.0);
  for (std::size_t k = 0; k < shears[0].size(); ++k)
    EXPECT_NEAR(shears[1][k], shears[0][k], 1.0e-4 * std::fabs(shears[0].back())) << "printed step " << k;
}

// The frame of rc_member_sol4_frame_pushed_past_crushing.dat: 400,000 lb at
// each upper joint, the roof pushed to 16 in, far past the crushing of the
// columns' bases under that load (their axial force passes folds past about
// 11 in). Before, 960 steps ended "AN ELEMENT FORCE IS NOT FINITE" near 11.7
// in: a step left at a fold predicted the next from its all but singular
// tangent. Oracle: 960 steps push the base shear of 120 steps at every
// printed 1.6 in (0.5 % of the largest), each run to 16 in, whatever it
// leaves out of equilibrium at the folds well under a thousandth of the load.
TEST(RcFramePushedPastCrushing, TheBaseShearAtEveryPrintedPushIsThatOfAnotherStepCount) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_frame_pushed_past_crushing.dat"));
  const double load = 400000.0;
  std::vector<double> reference;
  for (const int steps : {120, 960}) {
    SCOPED_TRACE(steps);
    std::string text = kvtest::replaced(deck, "'PUSH' 16.0 0.0 0.0 960", "'PUSH' 16.0 0.0 0.0 " + std::to_string(steps));
    text = kvtest::replaced(text, "0 96 0 T 0.0", "0 " + std::to_string(steps / 10) + " 0 T 0.0");
    const auto r = kvtest::run_deck(text, "rc_frame_crushing", 120);
    EXPECT_NE(r.status, 2) << r.console;
    EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
    const std::string said = "LARGEST UNBALANCE";
    if (const auto at = r.console.find(said); at != std::string::npos) {
      EXPECT_LT(std::stod(r.console.substr(at + said.size())), 1.0e-3 * load) << r.console;
    }
    const std::vector<double> shears = base_shears(r.output);
    // The gravity load's printed step, then the push's ten.
    ASSERT_EQ(shears.size(), 11u) << r.console;
    if (reference.empty()) reference = shears;
    const double largest = std::fabs(*std::max_element(reference.begin(), reference.end(),
                                                       [](double a, double b) { return std::fabs(a) < std::fabs(b); }));
    EXPECT_GT(largest, 0.1 * load);
    for (std::size_t k = 0; k < shears.size(); ++k)
      EXPECT_NEAR(shears[k], reference[k], 0.005 * largest) << "printed step " << k;
  }
}

// The same frame with elastic beams (their IA_BILN ends without a yield
// moment), the roof pushed in 240 steps. Near 4.7 in the step's corrections
// run into forces that are no number, and neither damped steps from where
// the step started nor a hold of any storey's sway reach a state that
// carries it: every storey's unbalance only grows as it is moved the way it
// pushes. Before, the run aborted "AN ELEMENT FORCE IS NOT FINITE" (status
// 2). The step is refused and the solution ends with the steps before it,
// saying why, and the run goes on (a warning); the last accepted step is a
// state of equilibrium: the X reactions (the bases' and the driven roof's)
// sum to nothing, and the columns carry the 1,600,000 lb put on the upper
// joints.
TEST(RcFramePushedPastCrushing, ElasticBeamsPushedToWhereNoStateCarriesTheStepEndThereSayingSo) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_frame_pushed_past_crushing.dat"));
  deck = kvtest::replaced(deck, "IA_BILN 1.0 0.0 3.6E6 13824.0 2.0E6 0.02 0.0 0.0\n0\n",
                          "IA_BILN 0.0 0.0 3.6E6 13824.0 0.0 0.0 0.0 0.0\n");
  deck = kvtest::replaced(deck, "'PUSH' 16.0 0.0 0.0 960", "'PUSH' 16.0 0.0 0.0 240");
  deck = kvtest::replaced(deck, "0 96 0 T 0.0", "0 1 0 T 0.0");
  const auto r = kvtest::run_deck(deck, "rc_frame_elastic_beams", 120);
  EXPECT_EQ(r.status, 3) << r.console;
  EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
  EXPECT_EQ(r.console.find("NOT FINITE"), std::string::npos) << r.console;
  const std::string note = "CANNOT BE BROUGHT INTO EQUILIBRIUM: ITS CORRECTIONS RUN INTO FORCES THAT ARE NO NUMBER";
  const auto at = r.output.find(note);
  ASSERT_NE(at, std::string::npos) << r.console;
  const int refused = std::stoi(r.output.substr(r.output.rfind("STEP", at) + 4));
  EXPECT_NE(r.console.find("NO STATE NEAR THE LAST ACCEPTED ONE CARRIES STEP" + std::string(6 - std::to_string(refused).size(), ' ') +
                           std::to_string(refused)),
            std::string::npos)
      << r.console;
  // Every step before it is printed (the push's own count: the gravity
  // steps' ten come first); the last is the one before the refused step.
  const std::string said = "GCS RESTRAINT REACTIONS,   LOADING #    1     PUSH       STEP:";
  const auto last = r.output.rfind(said);
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(std::stoi(r.output.substr(last + said.size())), refused - 1);
  std::istringstream in(r.output.substr(last));
  std::string line;
  std::getline(in, line);
  double fx = 0.0, fz = 0.0;
  int rows = 0;
  for (int k = 0; k < 12 && std::getline(in, line); ++k) {
    const std::vector<double> v = kvtest::row_numbers(line);
    if (v.size() != 7 || (v[0] != 1.0 && v[0] != 2.0 && v[0] != 5.0)) continue;
    fx += v[1];
    if (v[0] != 5.0) fz += v[3];
    ++rows;
  }
  EXPECT_EQ(rows, 3);
  EXPECT_NEAR(fx, 0.0, 1.0e-3 * 400000.0);
  EXPECT_NEAR(fz, 4.0 * 400000.0, 1.0e-4 * 4.0 * 400000.0);
}

// The frame of rc_member_sol4_frame_pushed_past_crushing.dat pushed to 16 in:
// past about 11 in a column base's section crushes in jumps and the first
// storey sways back under the driven roof. At such a step no state near the
// last accepted one carries the step: holding the first floor's sway and
// moving it either way, its unbalance only grows. Before, such steps were
// counted out of equilibrium with nothing said of why, and the runs at other
// step counts went on along other branches past them. Now the solution names
// them and the sway, and says that the steps after them may follow another
// branch. Oracles: the told step is the first step out of equilibrium, the
// sway named is a first-floor joint's along X, and statics at every printed
// step (the bases' and the roof's X reactions sum to nothing, the bases
// carry the 4 x 400,000 lb, each to within what the steps out of
// equilibrium leave or drop).
TEST(RcFramePushedPastCrushing, AStepAtWhichAStoreySnapsBackIsToldWithTheSwayThatFindsNoEquilibrium) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_frame_pushed_past_crushing.dat"));
  for (const Push& p : {Push{960, "T", "16.0"}, Push{240, "T", "16.0"}, Push{480, "F", "16.0"}}) {
    SCOPED_TRACE(std::to_string(p.steps) + " steps, UNBAL " + p.unbal);
    std::string text = kvtest::replaced(deck, "'PUSH' 16.0 0.0 0.0 960", "'PUSH' 16.0 0.0 0.0 " + std::to_string(p.steps));
    text = kvtest::replaced(text, "0 96 0 T 0.0", "0 " + std::to_string(p.steps / 10) + " 0 " + p.unbal + " 0.0");
    const auto r = kvtest::run_deck(text, "rc_frame_snap_back", 120);
    EXPECT_EQ(r.status, 3) << r.console;
    const std::string out_of = "STEP(S) ENDED OUT OF EQUILIBRIUM AFTER  30 CORRECTIONS, THE FIRST AT STEP ";
    const auto at = r.output.find(out_of);
    ASSERT_NE(at, std::string::npos) << r.console;
    const int first = std::stoi(r.output.substr(at + out_of.size()));
    const int count = std::stoi(r.output.substr(r.output.rfind(':', at) + 1));
    const std::string largest = "THE LARGEST UNBALANCED FORCE LEFT:";
    // What the steps out of equilibrium leave (or drop, with UNBAL F) on the
    // four upper joints' rows at most.
    const double left = 4.0 * count * std::stod(r.output.substr(r.output.find(largest, at) + largest.size()));
    const std::string told = "STEP(S) FOUND NO EQUILIBRIUM NEAR THE PATH (IT TURNS BACK: A SNAP-BACK), FIRST AT STEP ";
    const auto said = r.console.find(told);
    ASSERT_NE(said, std::string::npos) << r.console;
    EXPECT_EQ(std::stoi(r.console.substr(said + told.size())), first) << r.console;
    const std::string sway = r.console.substr(r.console.find("(THE SWAY OF ", said) + 13, 12);
    EXPECT_TRUE(sway == "JOINT 3 FX):" || sway == "JOINT 4 FX):") << sway;
    // Past the crushing of the bases (about 11 in of the roof's 16).
    EXPECT_GT(16.0 * first / p.steps, 11.0);
    EXPECT_NE(r.output.find("OF THEM FOUND NO EQUILIBRIUM NEAR THE PATH, THE FIRST AT STEP " + std::to_string(first)),
              std::string::npos);
    // Statics at every printed step of the push.
    EXPECT_EQ(push_statics(r.output, 400000.0, left, left + 1.0e-5 * 4.0 * 400000.0), 10);
  }
}

// The same frame pushed to 6 in, at the step of 240 to 3,840 steps to 16
// in, F and T. Near 5.47 in the four beam ends sit at their 2.0E6 yield
// moment and both base sections at their peak: the two columns' bases
// soften in parallel, and the path branches (one base unloading, the other
// softening on). Fine steps jump there, the first floor swaying back under
// the pushed roof; coarse ones pass on along a branch whose states soon have
// no stiffness left along the first floor's sway with the roof held. Which
// way a run goes, and where it lands, depends on the step. Before, the runs
// parted there with nothing told (status 0 to 6 in; the split of the base
// shear between the columns then differs by up to 1,650 lb). Now every run
// tells the step that leaves the branch, with the sway. Oracles: the runs
// of every count tell it within 0.15 in of one another (a step's width at 240
// steps is 0.067 in); statics at every printed step (the
// X reactions of the bases and the driven roof sum to nothing, the bases
// carry the 4 x 400,000 lb).
TEST(RcFramePushedPastCrushing, TheStepThatLeavesTheBranchWhereTheBasesSoftenTogetherIsToldAtEveryStepCount) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_frame_pushed_past_crushing.dat"));
  const double load = 400000.0;
  std::vector<double> told_at;
  for (const Push& p : {Push{240, "T", "6.0"}, Push{480, "T", "6.0"}, Push{960, "T", "6.0"}, Push{1920, "T", "6.0"},
                        Push{3840, "T", "6.0"}, Push{240, "F", "6.0"}, Push{960, "F", "6.0"}}) {
    SCOPED_TRACE(std::to_string(p.steps) + " steps to 16 in, UNBAL " + p.unbal);
    // The same step as the count to 16 in, to 6 in; ten printed steps.
    const int steps = p.steps * 6 / 16;
    std::string text = kvtest::replaced(deck, "'PUSH' 16.0 0.0 0.0 960", "'PUSH' 6.0 0.0 0.0 " + std::to_string(steps));
    text = kvtest::replaced(text, "0 96 0 T 0.0", "0 " + std::to_string(steps / 10) + " 0 " + p.unbal + " 0.0");
    const auto r = kvtest::run_deck(text, "rc_frame_branch", 120);
    EXPECT_EQ(r.status, 3) << r.console;
    const std::string told = "STEP(S) LEFT THE BRANCH THE PATH FOLLOWED, THE FIRST AT STEP ";
    const auto at = r.output.find(told);
    ASSERT_NE(at, std::string::npos) << r.console;
    const int first = std::stoi(r.output.substr(at + told.size()));
    const std::string warned = "LEFT THE BRANCH THE PATH FOLLOWED (IT TURNS BACK OR BRANCHES: A SNAP-BACK), FIRST AT STEP ";
    const auto said = r.console.find(warned);
    ASSERT_NE(said, std::string::npos) << r.console;
    EXPECT_EQ(std::stoi(r.console.substr(said + warned.size())), first);
    const std::string sway = r.console.substr(r.console.find("(THE SWAY OF ", said) + 13, 12);
    EXPECT_TRUE(sway == "JOINT 3 FX):" || sway == "JOINT 4 FX):") << sway;
    told_at.push_back(6.0 * first / steps);
    // A step left out of equilibrium past the branch (1,920 steps) comes
    // after the told one, which names where the run left the branch.
    const std::string out_of = "ENDED OUT OF EQUILIBRIUM AFTER  30 CORRECTIONS, THE FIRST AT STEP ";
    if (const auto o = r.output.find(out_of); o != std::string::npos) {
      EXPECT_LT(first, std::stoi(r.output.substr(o + out_of.size())));
    }
    // Statics at every printed step, to what any step out of equilibrium
    // leaves on the four upper joints.
    double left = 1.0e-5 * 4.0 * load;
    const std::string largest = "THE LARGEST UNBALANCED FORCE LEFT:";
    if (const auto u = r.output.find(largest); u != std::string::npos)
      left += 4.0 * std::stod(r.output.substr(u + largest.size()));
    EXPECT_EQ(push_statics(r.output, load, left, left), 10);
  }
  ASSERT_FALSE(told_at.empty());
  const auto [lo, hi] = std::minmax_element(told_at.begin(), told_at.end());
  EXPECT_LT(*hi - *lo, 0.15);
  // The one event of the push to 6 in: past 5 in, where the beam ends
  // have yielded (the storey's snap-back comes past 11 in).
  EXPECT_GT(*lo, 5.0);
}

// The frame under a record (its beams' ends without a post-yield ratio): at
// step 3732 both ends of the first floor's beam come to their lower limits
// at nearly one share of the step. Which of them reaches first must not
// change the beam's end moments by more than the step's own change, or the
// step's corrections swing between the two orders and it ends out of
// equilibrium (11.4 lb and 2,450 lb-in left). The oracle: statics, every
// step in equilibrium.
TEST(RcFrameUnderARecord, BeamEndsReachingTheirLimitsTogetherLeaveEveryStepInEquilibrium) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("rc_member_sol2_frame_ends_yield_together.dat")),
                                  "rc_frame_ends_together", 120);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console.find("OUT OF EQUILIBRIUM"), std::string::npos) << r.console;
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EndSegments, RcFrameDeck, ::testing::Values("8.0", "2.0"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param[0] == '8' ? "Eight" : "Two") + "InchEnds";
                         });

}  // namespace
