// "STABILITY2" members end to end: the cantilever column of the box 10 x 10
// x 0.5 (mesh EI 29e6 x 285.4258, EA 29e6 x 19, J by Bredt 4 A0^2 t / s)
// cut into four segments with sections at both ends of each, and the stop of
// a tapered member asked for stability functions.
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The six values of a node (1 to 9) in every displacement table of the report.
std::vector<std::vector<double>> node_values(const std::string& out, int node) {
  std::vector<std::vector<double>> v;
  const std::string header = "GCS DISPLACEMENTS";
  const std::string start = "\n         " + std::to_string(node) + " ";
  for (std::size_t at = out.find(header); at != std::string::npos; at = out.find(header, at + 1)) {
    const std::size_t line = out.find(start, at);
    if (line == std::string::npos) break;
    std::istringstream in(out.substr(line + 1, out.find('\n', line + 1) - line - 1));
    double node = 0;
    std::vector<double> d(6);
    in >> node >> d[0] >> d[1] >> d[2] >> d[3] >> d[4] >> d[5];
    v.push_back(d);
  }
  return v;
}

// Element 1's end-A axial force at every step that prints it.
std::vector<double> end_a_axial(const std::string& o) {
  std::vector<double> axial;
  for (std::size_t at = o.find("    1  FORCE     1"); at != std::string::npos; at = o.find("    1  FORCE     1", at + 1)) {
    std::istringstream in(o.substr(at + 18, 15));
    double v = 0;
    in >> v;
    axial.push_back(v);
  }
  return axial;
}

TEST(Stability2Deck, ElasticCantileverGivesTheBeamValues) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("stability2_sol1_cantilever.dat")),
                                  "stability2_cantilever");
  ASSERT_EQ(r.status, 0) << r.console;
  constexpr double kL = 120.0, kEi = 29.0e6 * 285.4258, kEa = 29.0e6 * 19.0;
  const double gj = 11.2e6 * 4.0 * 90.25 * 90.25 * 0.5 / 38.0;
  const auto tip = node_values(r.output, 2);
  ASSERT_EQ(tip.size(), 3u) << r.output;
  struct Row {
    std::size_t load, dof;
    double value;  // by hand
  };
  for (const Row& row : {Row{0, 0, 1000.0 * kL * kL * kL / (3 * kEi)},  // 6.95875E-02
                         Row{0, 4, 1000.0 * kL * kL / (2 * kEi)},       // 8.69844E-04
                         Row{1, 2, -10000.0 * kL / kEa},                 // -2.17786E-03
                         Row{2, 5, 10000.0 * kL / gj}}) {                // 2.49932E-04
    EXPECT_NEAR(tip[row.load][row.dof], row.value, 1e-5 * std::fabs(row.value)) << row.load << " " << row.dof;
  }
  for (std::size_t dof : {1u, 2u, 3u, 5u}) EXPECT_EQ(tip[0][dof], 0.0) << dof;
  EXPECT_NE(r.output.find(" STABILITY2 ELEMENT"), std::string::npos);
  EXPECT_EQ(r.output.find("NaN"), std::string::npos);
}

TEST(Stability2Deck, StabilityFunctionsStopTheSetUpOfATaperedMember) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("stability2_istif0.dat")),
                                  "stability2_istif0");
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_NE(r.output.find(" ****NOTE: ISTIF =0 FOR ELEMENT    1 SEG. NO.    1\n"
                          " ISTIF=0 IS NOT AVAILABLE FOR TAPER BEAM STIFFNESS MATRIX\n"
                          " PROGRAM STOP\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("GCS DISPLACEMENTS"), std::string::npos);  // no solution ran
}

// The box with its local-buckling switch shortened 0.01 in a step (EA/L =
// 5.51E6: 55,100 lb a step). Step 18 takes the strain to 0.0018, past
// YS/EM = 0.001724: every corner yields, case 5 (buckled) is raised at that
// step and at every step after it, and is reported once, with the forces of
// the step before (17 x 55,100 = 936,700). The step that leaves the elastic
// band runs at EM up to it (YS A = 950,000 lb) and at RATIO3 EM past it
// (0.02 EM A = 1.102E7 lb): +1102 lb a step from there on.
TEST(Stability2Deck, LocalBucklingOfTheSquashedBoxIsReportedOnce) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("stability2_sol4_local_buckling.dat")),
                                  "stability2_squash");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& o = r.output;
  EXPECT_EQ(count(o, "**** STABILITY ELEMENT          1 BUCKLED"), 1) << o;
  EXPECT_EQ(count(o, "STABILITY ELEMENT          1REACHES"), 0);  // no first-yield code of its own
  EXPECT_NE(o.find(" LIMIT STATE POINT 3 DEFINED DUE TO ELEMENT NO     1 AT STEP=   18"), std::string::npos);
  const std::vector<double> axial = end_a_axial(o);
  // Steps 1-17, the event (step 17's forces), steps 18-20.
  ASSERT_GE(axial.size(), 21u);
  for (std::size_t k = 0; k < 17; ++k) EXPECT_NEAR(axial[k], 55100.0 * static_cast<double>(k + 1), 0.5) << k;
  EXPECT_NEAR(axial[17], 936700.0, 0.5);
  const double at18 = 950000.0 + 1.102e7 * (0.0018 - 50000.0 / 29.0e6);
  EXPECT_NEAR(axial[18], at18, 0.5);
  EXPECT_NEAR(axial[19], at18 + 1102.0, 0.5);
  EXPECT_NEAR(axial[20], at18 + 2 * 1102.0, 0.5);
  const std::string u50 = kvtest::read_file(r.dir / "tempControlPoints.out");
  EXPECT_EQ(count(u50, "\n"), 2) << u50;
  EXPECT_NE(u50.find("      5.00   0.936700E+06"), std::string::npos) << u50;
}

// An end rotation with the shortening yields the corners of one web first:
// local-buckling case 4 (corners 3 and 4, the twin of case 3) at step 17,
// reported once as its twin is (nominal moment, point 2, units 49 and 50),
// then case 5 at step 19, once.
TEST(Stability2Deck, EveryLocalBucklingCaseIsReportedOnce) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("stability2_sol4_case4.dat")),
                                  "stability2_case4");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& o = r.output;
  EXPECT_EQ(count(o, "**** STABILITY ELEMENT          1REACHES NOMINAL MOMENT, AT WHICH"), 1) << o;
  EXPECT_EQ(count(o, "**** STABILITY ELEMENT          1 BUCKLED"), 1);
  EXPECT_NE(o.find(" LIMIT STATE POINT 2 DEFINED DUE TO ELEMENT NO     1 AT STEP=   17"), std::string::npos);
  const std::string u50 = kvtest::read_file(r.dir / "tempControlPoints.out");
  const std::string u49 = kvtest::read_file(r.dir / "tempPMCurve.out");
  EXPECT_EQ(count(u50, "      4.00"), 1) << u50;
  EXPECT_EQ(count(u50, "      5.00"), 1) << u50;
  EXPECT_EQ(count(u49, "      4.00"), 1) << u49;
}

// The same box shortened to a strain of 0.002 with an end rotation, in 20,
// 200 or 1,000 steps: every fibre has left its band in compression, so the
// axial force is that of the mean strain, YS A + 0.02 EM A (0.002 - YS/EM) =
// 953,040 lb by hand (the bending shifts it by a few pounds), however the
// shortening is cut into steps.
TEST(Stability2Deck, SquashedBoxEndsAtTheForceOfItsStrainAtAnyStepCount) {
  const double by_hand = 950000.0 + 0.02 * 29.0e6 * 19.0 * (0.002 - 50000.0 / 29.0e6);
  for (int steps : {20, 200, 1000}) {
    SCOPED_TRACE(steps);
    std::string deck = kvtest::read_file(kvtest::case_path("stability2_sol4_case4.dat"));
    const std::string squash = "'SQUASH' 0.2 0.0 0.0 20";
    deck.replace(deck.find(squash), squash.size(), "'SQUASH' 0.2 0.0 0.0 " + std::to_string(steps));
    const auto r = kvtest::run_deck(deck, "stability2_case4_steps");
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<double> axial = end_a_axial(r.output);
    ASSERT_GE(axial.size(), static_cast<std::size_t>(steps));
    EXPECT_NEAR(axial.back(), by_hand, 1e-4 * by_hand);
  }
}

// The short box of L 100 squashed 0.01 in a step (EA/L = 5.51E6 lb/in) as a
// STABILITY2 member of one segment: its two end sections take the chord's
// strain and the member carries what their fibres carry. Sum A YS =
// 950,000 lb lies between step 17 (936,700) and step 18: yield at 0.172414
// in, then RATIO3 EA/L = 110,200 lb/in over the 0.007586 in left, 950,836
// lb, and 1102 lb a step after it: 953,040 lb at a strain of 0.002, the
// force of that strain by hand, not the 991,800 lb of the elastic step
// that the tangent predicts at step 18.
TEST(Stability2Deck, SquashedColumnCarriesTheForceOfItsStrain) {
  std::string deck = kvtest::read_file(kvtest::case_path("stability_sol4_squash.dat"));
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"STABILITY1 1 ", "STABILITY2 1 "},
                                 {" 11.2E6 1.0 1 1.0 0.0\n", " 11.2E6 1.0 1 1\n"}}) {
    ASSERT_NE(deck.find(from), std::string::npos) << from;
    deck.replace(deck.find(from), from.size(), to);
  }
  const auto r = kvtest::run_deck(deck, "stability2_squash");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> axial = end_a_axial(r.output);
  ASSERT_GE(axial.size(), 20u) << r.output;
  for (std::size_t k = 0; k < 17; ++k) EXPECT_NEAR(axial[k], 55100.0 * static_cast<double>(k + 1), 0.5) << k;
  EXPECT_NEAR(axial[17], 950836.0, 1.0);
  EXPECT_NEAR(axial[18], 950836.0 + 1102.0, 1.0);
  EXPECT_NEAR(axial[19], 950000.0 + 0.02 * 29.0e6 * 19.0 * (0.002 - 50000.0 / 29.0e6), 1.0);  // 953,040
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
  EXPECT_EQ(r.output.find("IN ONE PASS"), std::string::npos);
}

// A deck of STABILITY1 members as the same STABILITY2 members (one value
// fewer on the section's second line; the tapered stiffness linearised).
std::string as_stability2(std::string deck, const std::string& props, const std::string& props2) {
  const std::string set = "STABILITY1 ";
  EXPECT_NE(deck.find(set), std::string::npos);
  EXPECT_NE(deck.find(props), std::string::npos);
  if (deck.find(set) == std::string::npos || deck.find(props) == std::string::npos) return deck;
  deck.replace(deck.find(set), set.size(), "STABILITY2 ");
  deck.replace(deck.find(props), props.size(), props2);
  return deck;
}

// The pinned imperfect wide-flange column (PY = 1,306,250 lb, L/1000 about
// its weak axis) loaded axially in steps of 0.0025 PY as a STABILITY2 member,
// 8 and 16 segments, the unbalance carried or not: it stands, every step in
// equilibrium, up to its limit, which an independent fibre model puts at
// 0.689 PY, and the step past it is refused.
TEST(Stability2Deck, PinnedWideFlangeColumnReachesItsLimit) {
  for (const char* name : {"stability_sol4_buckling_column_8seg_unbal_t.dat",
                           "stability_sol4_buckling_column_16seg_unbal_f.dat"}) {
    SCOPED_TRACE(name);
    const std::string deck =
        as_stability2(kvtest::read_file(kvtest::case_path(name)), " 11.2E6 1.0 0 1.0 0.0\n", " 11.2E6 1.0 1 1\n");
    const auto r = kvtest::run_deck(deck, "stability2_w_column");
    // The end at the limit point is a warning on the console.
    ASSERT_EQ(r.status, 3) << r.console;
    EXPECT_NE(r.output.find("HAVE PASSED A LIMIT POINT"), std::string::npos);
    EXPECT_NE(r.output.find(" @@@@ LAST ACCEPTED LOAD FACTOR "), std::string::npos);
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    const std::string mark = "STEP:";
    const std::size_t last = r.output.rfind(mark);
    ASSERT_NE(last, std::string::npos);
    const double factor = 0.0025 * std::stod(r.output.substr(last + mark.size(), 6));
    EXPECT_NEAR(factor, 0.689, 0.03 * 0.689);
  }
}

// The W cantilever of L 144 pushed 6 in across past yield, without and with
// an axial load of 0.1 PY (130,625 lb) at its tip, as STABILITY2 members of
// 16 segments: every step in equilibrium, and beside the unloaded column's
// drop the loaded tip drops by P L / EA = 0.0248 in and by the plastic
// shortening of its yielded base (at 0.1 PY the plastic neutral axis of the
// web lies 3.0 in off the centroid, so a base hinge turning 0.02-0.03 rad
// past yield shortens the member by some 0.06-0.09 in), the same in 120 and
// 240 steps.
TEST(Stability2Deck, AxiallyLoadedCantileverShortensPlasticallyAtItsBase) {
  const double elastic = 130625.0 * 144.0 / (29.0e6 * 26.125);
  auto tip_drop = [](const std::string& out) {
    const std::size_t table = out.rfind("GCS DISPLACEMENTS,");
    const std::size_t row = out.find("\n         2 ", table);
    std::istringstream in(out.substr(row + 1, 120));
    double node = 0, dx = 0, dy = 0, dz = 0;
    in >> node >> dx >> dy >> dz;
    return -dz;
  };
  double drops[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k) {
    const int steps = 120 * (k + 1);
    SCOPED_TRACE(steps);
    double drop[2] = {0.0, 0.0};
    for (int loaded = 0; loaded < 2; ++loaded) {
      std::string deck = as_stability2(
          kvtest::read_file(kvtest::case_path(loaded ? "stability_sol4_yielding_cantilever_axial.dat"
                                                     : "stability_sol4_yielding_cantilever.dat")),
          " 11.2E6 1.0 1 1.0 0.0\n", " 11.2E6 1.0 1 1.0\n");
      for (const std::string& from : {std::string("'PUSH' 6.0 0.0 0.0 120"), std::string("\n0 120 0 T 0.0\n")}) {
        ASSERT_NE(deck.find(from), std::string::npos) << from;
        std::string to = from;
        to.replace(to.find("120"), 3, std::to_string(steps));
        deck.replace(deck.find(from), from.size(), to);
      }
      const auto r = kvtest::run_deck(deck, "stability2_push");
      ASSERT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
      EXPECT_EQ(r.output.find("IN ONE PASS"), std::string::npos);
      drop[loaded] = tip_drop(r.output);
    }
    drops[k] = drop[1] - drop[0];
  }
  EXPECT_GT(drops[0] - elastic, 0.06);
  EXPECT_LT(drops[0] - elastic, 0.09);
  EXPECT_NEAR(drops[1], drops[0], 1e-3 * drops[0]);
}

// The pinned column of L 480 in 8 segments with a half-sine
// out-of-straightness d0 = L/1000, loaded to 0.5, 0.8 and 0.9 of the mesh's
// Euler load (354,575 lb) in 10, 50 or 200 steps each: the end rotation of
// the closed form is pi d0/L a/(1 - a) = 3.1416E-03, 1.2566E-02, 2.8274E-02.
// The segments are straight between the points of the sine, and the
// half-sine's share of that polygon is (sin(pi/16)/(pi/16))^2 = 0.98726 of
// d0: the member's rotations are 0.98726 times the closed form, whatever
// the step count (each step in equilibrium); the member does not buckle.
TEST(Stability2Deck, ImperfectPinnedColumnFollowsTheAmplifiedHalfSine) {
  const double polygon = std::pow(std::sin(3.14159265 / 16.0) / (3.14159265 / 16.0), 2);
  std::vector<double> last;
  for (int steps : {10, 50, 200}) {
    SCOPED_TRACE(steps);
    std::string deck = kvtest::read_file(kvtest::case_path("stability2_sol4_pinned_column.dat"));
    const std::string print = "\n0 50 0 F 0.0\n";
    deck.replace(deck.find(print), print.size(), "\n0 " + std::to_string(steps) + " 0 F 0.0\n");
    for (const char* stage : {"'HALF' 0.5", "'EIGHT' 0.8", "'NINE' 0.9"}) {
      const std::string from = std::string(stage) + " 0.0 0.0 50";
      deck.replace(deck.find(from), from.size(), std::string(stage) + " 0.0 0.0 " + std::to_string(steps));
    }
    const auto r = kvtest::run_deck(deck, "stability2_pinned");
    ASSERT_EQ(r.status, 0) << r.console;
    const auto base = node_values(r.output, 1);
    ASSERT_GE(base.size(), 3u) << r.output;
    const double alpha[3] = {0.5, 0.8, 0.9};
    for (std::size_t k = 0; k < 3; ++k) {
      const double closed = 3.14159265 / 1000.0 * alpha[k] / (1.0 - alpha[k]);
      EXPECT_NEAR(std::fabs(base[k][3]), polygon * closed, 5e-3 * polygon * closed) << alpha[k];
    }
    if (!last.empty()) {
      EXPECT_NEAR(std::fabs(base[2][3]), last[2], 2e-3 * last[2]);
    }
    last = {std::fabs(base[0][3]), std::fabs(base[1][3]), std::fabs(base[2][3])};
    EXPECT_EQ(r.output.find(" BUCKLED"), std::string::npos);
    EXPECT_EQ(r.output.find("REACHES"), std::string::npos);
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    EXPECT_EQ(r.output.find("@@@@"), std::string::npos);
    EXPECT_EQ(r.output.find("IN ONE PASS"), std::string::npos);
  }
}

TEST(Stability2Deck, AMemberDeterminationRepeatedForTheStateItKeepsTellsItsZeroPivotOnce) {
  // The column at 0.9 P_E unloaded in one step: the loop balances the step
  // in parts, then takes the whole step's state again where no part gets
  // on. A zero pivot of the member's condensation in that state is a note
  // of the pass, told once with the state the step keeps (never twice, and
  // never for a trial the step drops).
  std::string deck = kvtest::read_file(kvtest::case_path("stability2_sol4_pinned_column.dat"));
  const std::string end = "'END' 0.0 0.0 0.0 0";
  deck.replace(deck.find(end), end.size(), "'ZERO' 0.0 0.0 0.0 1\n" + end);
  const auto r = kvtest::run_deck(deck, "stability2_pinned_unloaded");
  const std::string pivot = "ZERO PIVOT IN THE MEMBER CONDENSATION";
  int told = 0;
  for (std::size_t at = r.output.find(pivot); at != std::string::npos; at = r.output.find(pivot, at + 1)) ++told;
  EXPECT_LE(told, 1) << r.output;
  EXPECT_EQ(r.output.find("NOT FINITE"), std::string::npos);
  EXPECT_EQ(r.output.find("LIMIT POINT"), std::string::npos);
}

}  // namespace
