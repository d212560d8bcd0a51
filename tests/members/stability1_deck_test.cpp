// The stability element with "STABILITY1" sets: the fibre counts the input
// derives, and decks checked against the closed forms of the member built
// from the mesh's own rigidities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "elements/plate_point_model.h"
#include "members/steel/stability1_material.h"
#include "members/steel/steel_section_mesh.h"
#include "support/energy_balance.h"

namespace {

using namespace members;
using pptest::numbers_of;
using pptest::run_case;
using kvtest::EnergyBalance;

// ---------------------------------------------------------------- input rules

TEST(Stability1Input, FibreCountPerSectionLibrary) {
  struct Case {
    int libn;
    float n1, n2;
    std::array<float, 4> irev;
    std::int64_t nump;
  };
  // 4(2.5 + 2.5) = 20; INT(4 x 2.6 x 3.0) = INT(31.2) = 31; 4 x 3 = 12 and
  // 8 x 3 = 24 for the two tubes; wide flange 2 x 2 x 5 + 8 x 1 = 28; angle
  // 2 x 5 + 8 x 1 = 18; angle with cover 18 + INT(1.5 x 3) = 22; libraries 5,
  // 0 and 10 derive none.
  const std::array<Case, 10> cases{{{1, 2.5f, 2.5f, {}, 20},
                                    {3, 2.6f, 3.0f, {}, 31},
                                    {2, 3.0f, 0.0f, {}, 12},
                                    {6, 3.0f, 0.0f, {}, 24},
                                    {4, 0.0f, 0.0f, {2, 5, 8, 1}, 28},
                                    {7, 0.0f, 0.0f, {2, 5, 8, 1}, 18},
                                    {9, 1.5f, 3.0f, {2, 5, 8, 1}, 22},
                                    {5, 4.0f, 5.0f, {}, -1},
                                    {0, 4.0f, 5.0f, {}, -1},
                                    {10, 4.0f, 5.0f, {}, -1}}};
  for (const Case& c : cases) {
    std::array<float, kS1HeaderWords + 1> prop{};
    prop[kS1Libn] = static_cast<float>(c.libn);
    prop[kS1N1] = c.n1;
    prop[kS1N2] = c.n2;
    for (int k = 0; k < 4; ++k) prop[static_cast<std::size_t>(kS1Irev1 + k)] = c.irev[static_cast<std::size_t>(k)];
    EXPECT_EQ(stability1_nump(prop.data()), c.nump) << c.libn;
  }
}

TEST(Stability1Input, SetsThatCannotCarryAMember) {
  // A usable box (4 x 5 cells: 36 fibres) and one fault at a time.
  auto box = [] {
    std::array<float, kS1HeaderWords + 1> p{};
    p[kS1Nseg] = 2;
    p[kS1Em] = 29.0e6f;
    p[kS1Libn] = 1;
    p[kS1D1] = 10;
    p[kS1D2] = 10;
    p[kS1N1] = 4;
    p[kS1N2] = 5;
    p[kS1T] = 0.5f;
    p[kS1Istif] = 1;
    p[kS1Ielas] = 1;
    p[kS1Nump] = 36;
    return p;
  };
  struct Case {
    int word;
    float value;
    unsigned fault;
  };
  const std::array<Case, 18> cases{{{0, 0.0f, 0},
                                   {kS1Istif, 2.0f, kS1FaultIstif},
                                   {kS1Istif, -1.0f, kS1FaultIstif},
                                   {kS1Ielas, 3.0f, kS1FaultIelas},
                                   {kS1Ielas, -0.5f, 0},  // truncated to 0
                                   {kS1Nseg, 33.0f, kS1FaultNseg},
                                   {kS1Nseg, 0.0f, kS1FaultNseg},
                                   {kS1Em, 0.0f, kS1FaultModulus},
                                   // Products of the modulus or strength with
                                   // the section leave the REAL range.
                                   {kS1Em, 1.0e38f, kS1FaultModulus},
                                   {kS1Em, 1.01e12f, kS1FaultModulus},
                                   {kS1Em, 1.0e12f, 0},
                                   {kS1Ys, 1.0e38f, kS1FaultStrength},
                                   {kS1Ys, -1.0f, kS1FaultStrength},
                                   {kS1Ys, 5.0e4f, 0},
                                   {kS1T, 1.0e38f, kS1FaultDimension},
                                   {kS1D2, -2.0e4f, kS1FaultDimension},
                                   {kS1Eccx0, 1.0e4f, 0},
                                   {kS1Nump, 20.0f, kS1FaultMesh}}};
  for (const Case& c : cases) {
    auto p = box();
    if (c.word != 0) p[static_cast<std::size_t>(c.word)] = c.value;
    EXPECT_EQ(stability1_faults(p.data()), c.fault) << c.word << " " << c.value;
  }
  // Fewer fibres than segments.
  auto p = box();
  p[kS1N1] = 1;
  p[kS1N2] = 2;
  p[kS1Nump] = 12;
  p[kS1Nseg] = 16;
  EXPECT_EQ(stability1_faults(p.data()), kS1FaultFewFibres);
}

// ---------------------------------------------------------------- decks

// The six values of node `node` in every table after `header`, in order.
std::vector<std::vector<double>> node_lines(const std::string& out, const std::string& header, int node) {
  std::vector<std::vector<double>> v;
  for (std::size_t at = out.find(header); at != std::string::npos; at = out.find(header, at + 1)) {
    const std::size_t end = out.find("\n1 STRUCTURE", at);
    const std::string block = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t pos = 0;
    while (pos < block.size()) {
      const std::size_t nl = block.find('\n', pos);
      const std::vector<double> n = numbers_of(block.substr(pos, nl - pos));
      if (n.size() == 7 && n[0] == node) {
        v.emplace_back(n.begin() + 1, n.end());
        break;
      }
      if (nl == std::string::npos) break;
      pos = nl + 1;
    }
  }
  return v;
}

// An integer as I5 prints it.
std::string fio_i5(int k) {
  std::string t = std::to_string(k);
  return std::string(t.size() < 5 ? 5 - t.size() : 0, ' ') + t;
}

// The IZ of the first memory box (after "STR").
long structure_iz(const std::string& out) {
  const std::size_t at = out.find("*--- IZ=");
  if (at == std::string::npos) return -1;
  return std::stol(out.substr(at + 8, 8));
}

// The fibres of the 10 x 10 x 0.5 box of 4 x 5 cells, as the mesh lays them out.
struct BoxMesh {
  std::vector<float> u, v, area, flen;
};
BoxMesh box_mesh() {
  SectionWords w;
  w.libn = kLibBox;
  w.d1 = 10;
  w.d2 = 10;
  w.t = 0.5f;
  w.n1 = 4;
  w.n2 = 5;
  const auto n = static_cast<std::size_t>(steel_fibre_count(w));
  BoxMesh m{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
  ecclib(w, {m.u, m.v, m.area, m.flen});
  return m;
}

// The mesh rigidities of that box.
struct BoxRigidities {
  double ea = 0, eiu = 0, eiv = 0;
};
BoxRigidities box_rigidities(double em) {
  const BoxMesh m = box_mesh();
  BoxRigidities r;
  for (std::size_t j = 0; j < m.u.size(); ++j) {
    r.ea += em * m.area[j];
    r.eiu += em * m.area[j] * m.v[j] * m.v[j];
    r.eiv += em * m.area[j] * m.u[j] * m.u[j];
  }
  return r;
}

TEST(StabilityDeck, Sol1CantileverFollowsTheMeshRigidities) {
  const auto r = run_case("stability_sol1_cantilever.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  constexpr double kE = 29.0e6, kG = 11.2e6, kL = 120.0;
  const BoxRigidities b = box_rigidities(kE);
  ASSERT_NEAR(b.eiu, b.eiv, 1e-6 * b.eiu);  // a square box
  const double ei = b.eiu;
  // Closed box, Bredt: J = 4 A0^2 t / s, A0 = 9.5^2 = 90.25, s = 4 x 9.5.
  const double gj = kG * 4.0 * 90.25 * 90.25 * 0.5 / 38.0;
  const auto tip = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", 2);
  ASSERT_EQ(tip.size(), 3u) << r.output;
  // 1000 lb in X: PL^3/3EI and PL^2/2EI about Y.
  EXPECT_NEAR(tip[0][0], 1000.0 * kL * kL * kL / (3 * ei), 1e-4 * 6.96e-2);
  EXPECT_NEAR(tip[0][4], 1000.0 * kL * kL / (2 * ei), 1e-4 * 8.70e-4);
  EXPECT_NEAR(tip[0][5], 0.0, 1e-12);
  // 10,000 lb down the axis: PL/EA, nothing else moves.
  EXPECT_NEAR(tip[1][2], -10000.0 * kL / b.ea, 1e-4 * 2.18e-3);
  EXPECT_NEAR(tip[1][0], 0.0, 1e-12);
  // 10,000 lb-in about the axis: TL/GJ.
  EXPECT_NEAR(tip[2][5], 10000.0 * kL / gj, 1e-4 * 2.5e-4);
  // And the issue's own figures for this mesh.
  EXPECT_NEAR(tip[0][0], 6.95875e-2, 1e-7);
  EXPECT_NEAR(tip[0][4], 8.69844e-4, 1e-9);
  EXPECT_NEAR(tip[1][2], -2.17786e-3, 1e-8);
  EXPECT_NEAR(tip[2][5], 2.49932e-4, 1e-9);

  // The member's forces: the base moment PL, the axial load and the torque.
  EXPECT_NE(r.output.find("         1    1  FORCE     1   0.000000E+00   0.000000E+00   1.000000E+03   "
                          "0.000000E+00  -1.200000E+05"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("         1    2  FORCE     1   1.000000E+04"), std::string::npos);
  EXPECT_NE(r.output.find("         1    3  FORCE     1   0.000000E+00   0.000000E+00   0.000000E+00  -1.000000E+04"),
            std::string::npos);
  EXPECT_NE(r.output.find(" ELEMENT 12,  STABILITY ELEMENT"), std::string::npos);
  EXPECT_NE(r.output.find(" C1                  1     1     1      2  1.2000E+02  0.00000 I +1.00000 J +0.00000 K  "
                          "0.0000E+00  0.0000E+00"),
            std::string::npos);
  EXPECT_NE(r.output.find(" NUMP        = 3.600E+01         SMALL       = 0.000E+00"), std::string::npos);
}

TEST(StabilityDeck, MemoryGrowsByTheMemberRecord) {
  const std::string deck = kvtest::read_file(kvtest::case_path("stability_sol1_cantilever.dat"));
  const auto one = kvtest::run_deck(deck, "stability_nseg1");
  std::string two_deck = deck;
  const std::size_t at = two_deck.find("STABILITY1 1 ");
  ASSERT_NE(at, std::string::npos);
  two_deck.replace(at, 13, "STABILITY1 2 ");
  const auto two = kvtest::run_deck(two_deck, "stability_nseg2");
  ASSERT_EQ(one.status, 0) << one.console;
  ASSERT_EQ(two.status, 0) << two.console;
  // The record holds 126N^2 + 13N NUMP + 540N + ... words: one segment more
  // with 36 fibres adds 126 x 3 + 13 x 36 + 540 = 1386, and as much again to
  // the record's committed copy behind it.
  EXPECT_EQ(structure_iz(two.output) - structure_iz(one.output), 2 * 1386);
}

TEST(StabilityDeck, InputFaultsRejectTheSetOrTheElementAndNoSolutionRuns) {
  const auto r = run_case("stability_input_faults.dat");
  EXPECT_EQ(r.status, 2) << r.console;
  const std::string& o = r.output;
  EXPECT_NE(o.find(" *** THE STRUCTURE INPUT REJECTED 5 ELEMENT(S): SOLUTION NOT RUN, THE RUN ENDS"), std::string::npos);
  EXPECT_NE(o.find(" *** MAT. NO.    =  2: ISTIF MUST BE 0 OR 1"), std::string::npos) << o;
  EXPECT_NE(o.find(" *** MAT. NO.    =  3: IELAS MUST BE 0, 1 OR 2"), std::string::npos);
  // No fibre law runs for an unknown law: the member would carry no force.
  EXPECT_NE(o.find(" *** MAT. NO.    =  5: IMATER MUST BE 0, 1, 2 OR 3"), std::string::npos);
  EXPECT_NE(o.find(" MAT. NO.    =  4 IS NOT AVAILABLE LIBN=  0.500E+01 CHECK LIBN "), std::string::npos);
  EXPECT_NE(o.find("  ELEMENT:      2  MATERIAL PROP.#    1 HOLDS THE MEMBER OF ELEMENT     1"), std::string::npos);
  EXPECT_NE(o.find("  ELEMENT:      3  INCOMPATIBLE MATERIAL PROP.#   12  START JOINT:    3  END JOINT:    4"),
            std::string::npos);
  EXPECT_NE(o.find("  ELEMENT:      4  INCOMPATIBLE MATERIAL PROP.#   12"), std::string::npos);
  EXPECT_NE(o.find(" TARGET:      99   NOT FOUND"), std::string::npos);
  EXPECT_NE(o.find("  ELEMENT:      5  INCOMPATIBLE MATERIAL PROP.#   12  START JOINT:    3  END JOINT:   99"),
            std::string::npos);
  EXPECT_NE(o.find("ROR, INVALID MATERIAL PROP.#    9"), std::string::npos);
  EXPECT_NE(o.find("  ELEMENT:      6  INCOMPATIBLE MATERIAL PROP.#    0"), std::string::npos);
  EXPECT_EQ(pptest::count(o, " THE ELEMENT IS REJECTED AND ERROR CHECKING CONTINUES"), 5);
  // Every record keeps its echo line.
  for (const char* label : {" GOOD ", " SHARED ", " ISTIF2 ", " IELAS3 ", " NOJOINT ", " NOSET "})
    EXPECT_NE(o.find(label), std::string::npos) << label;
  // The one good element alone carries the load: PL^3/3EI of the cantilever deck.
  std::string deck = kvtest::read_file(kvtest::case_path("stability_input_faults.dat"));
  deck.replace(deck.find("\n6\nSTABILITY 'GOOD'"), 19, "\n1\nSTABILITY 'GOOD'");
  for (const char* l : {"STABILITY 'SHARED'", "STABILITY 'ISTIF2'", "STABILITY 'IELAS3'", "STABILITY 'NOJOINT'",
                        "STABILITY 'NOSET'"}) {
    const std::size_t at = deck.find(l);
    deck.erase(at, deck.find('\n', at) + 1 - at);
  }
  const auto g = kvtest::run_deck(deck, "stability_good_only");
  EXPECT_EQ(g.status, 3) << g.console;
  const auto tip = node_lines(g.output, "GCS DISPLACEMENTS,  LOADING", 2);
  ASSERT_EQ(tip.size(), 1u);
  EXPECT_NEAR(tip[0][0], 6.95875e-2, 1e-7);
  EXPECT_EQ(o.find("NaN"), std::string::npos);
}

}  // namespace

namespace {

// Node 1's RX in every displacement table of a SOL4 report (the printed steps).
std::vector<double> base_rotations(const std::string& out) {
  std::vector<double> v;
  for (const auto& n : node_lines(out, "GCS DISPLACEMENTS", 1)) v.push_back(n[3]);
  return v;
}

std::string with_steps(std::string deck, int n) {
  for (const char* rec : {"'HALF' 0.5 0.0 0.0 50", "'EIGHT' 0.8 0.0 0.0 50", "'NINE' 0.9 0.0 0.0 50"}) {
    const std::string from(rec);
    const std::size_t at = deck.find(from);
    if (at != std::string::npos) deck.replace(at, from.size(), from.substr(0, from.size() - 2) + std::to_string(n));
  }
  const std::size_t at = deck.find("0 50 0 F 0.0");
  if (at != std::string::npos) deck.replace(at, 12, "0 " + std::to_string(n) + " 0 F 0.0");
  return deck;
}

TEST(StabilityDeck, ImperfectPinnedColumnFollowsTheAmplifiedHalfSine) {
  // Euler load of the mesh: pi^2 EI / L^2 = 354,575 lb (L = 480). The end
  // rotation of a half-sine out-of-straightness d0 = L/1000 under a P_E is
  // pi d0/L a/(1 - a): 3.1416E-03, 1.2566E-02, 2.8274E-02 at 0.5, 0.8, 0.9.
  const std::array<double, 3> alpha{0.5, 0.8, 0.9};
  auto closed = [](double a) { return 3.14159265 / 1000.0 * a / (1.0 - a); };
  const std::string deck = kvtest::read_file(kvtest::case_path("stability_sol4_pinned_column.dat"));
  const auto r = kvtest::run_deck(deck, "stability_pinned50");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> rot = base_rotations(r.output);
  ASSERT_GE(rot.size(), 3u) << r.output;
  for (std::size_t k = 0; k < 3; ++k) {
    // Each step is taken in equilibrium: the rotation lies within the
    // 8-segment member's own discretisation (2 %) of the closed form, on
    // the stiff side (straight segments).
    const double th = std::fabs(rot[k]);
    EXPECT_LT(th, closed(alpha[k])) << alpha[k];
    EXPECT_GT(th, 0.98 * closed(alpha[k])) << alpha[k];
  }
  EXPECT_EQ(r.output.find(" BUCKLED"), std::string::npos);
  EXPECT_EQ(r.output.find("FIRST YIELD"), std::string::npos);

  // The same column in 100 and 200 steps a record: the same rotations (to
  // the rounding of single-precision forces, amplified tenfold at 0.9 P_E).
  for (int n : {100, 200}) {
    const auto rn = kvtest::run_deck(with_steps(deck, n), "stability_pinned" + std::to_string(n));
    const std::vector<double> rotn = base_rotations(rn.output);
    ASSERT_GE(rotn.size(), 3u) << n;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(rotn[k], rot[k], 5e-4 * std::fabs(rot[k])) << n << " " << alpha[k];
  }
}

TEST(StabilityDeck, PinnedColumnUnloadedInOneStepEndsAtItsElasticState) {
  // The pinned columns at 0.9 P_E (both section layouts, never yielded), the
  // load then taken off in one step and in 50. Elastic all the way, the
  // column ends where it started, its bow as built: no end turn, no
  // shortening, nothing at the supports. A segment whose chord turns in a
  // large step stretches by the turn's second order; left out, the unloaded
  // column keeps a shortening (one step ends out of equilibrium or aborts).
  for (const char* file : {"stability_sol4_pinned_column.dat", "stability2_sol4_pinned_column.dat"}) {
    for (int steps : {1, 50}) {
      SCOPED_TRACE(std::string(file) + " " + std::to_string(steps));
      std::string deck = kvtest::read_file(kvtest::case_path(file));
      const std::string end = "'END' 0.0 0.0 0.0 0";
      deck.replace(deck.find(end), end.size(), "'ZERO' 0.0 0.0 0.0 " + std::to_string(steps) + "\n" + end);
      const std::string every = "0 50 0 F 0.0";
      deck.replace(deck.find(every), every.size(), "0 1 0 F 0.0");
      const auto r = kvtest::run_deck(deck, "stability_pinned_unloaded");
      ASSERT_EQ(r.status, 0) << r.console;
      for (const char* fault : {"LIMIT POINT", "NOT FINITE", "OUT OF EQUILIBRIUM", "NOT IN EQUILIBRIUM", "FIRST YIELD"})
        EXPECT_EQ(r.output.find(fault), std::string::npos) << fault;
      const auto top = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", 2);
      ASSERT_EQ(top.size(), 150u + static_cast<std::size_t>(steps));
      // At 0.9 P_E: 0.39 in of shortening, 0.0278 rad of end turn.
      EXPECT_GT(std::fabs(top[149][2]), 0.3);
      EXPECT_LT(std::fabs(top.back()[2]), 2e-5);
      EXPECT_LT(std::fabs(top.back()[3]), 1e-6);
      const auto base = node_lines(r.output, "GCS RESTRAINT REACTIONS,   LOADING", 1);
      ASSERT_EQ(base.size(), top.size());
      EXPECT_LT(std::fabs(base.back()[2]), 1e-5 * 319000.0);
    }
  }
}

TEST(StabilityDeck, YieldedCantileverUnloadedInOneStepComesBackElastically) {
  // A W cantilever pushed past first yield by 63,000 lb at its tip (about
  // 5.76 in), the force then taken off in one step. The committed tangent
  // (yielded) sends the step's increment far past the answer; the step still
  // has one, elastic: the tip comes back by F L^3 / (3 EI) = 63,000 / 28,641
  // = 2.1996 in (I = 983 in4 of the plates), its turn by F L^2 / (2 EI) =
  // 0.022900 rad, and no load is left at the base.
  const auto r = run_case("stability_sol4_yielding_cantilever_unloaded.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  for (const char* fault : {"LIMIT POINT", "NOT FINITE", "OUT OF EQUILIBRIUM", "NOT IN EQUILIBRIUM"})
    EXPECT_EQ(r.output.find(fault), std::string::npos) << fault;
  const auto tip = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", 2);
  ASSERT_EQ(tip.size(), 121u) << r.output;
  const std::vector<double>& pushed = tip[119];
  const std::vector<double>& back = tip[120];
  EXPECT_NEAR(pushed[0] - back[0], 63000.0 / 28641.0, 5e-4 * 2.1996);
  EXPECT_NEAR(pushed[4] - back[4], 63000.0 * 144.0 * 144.0 / (2.0 * 29.0e6 * 983.0), 1e-3 * 0.0229);
  const auto base = node_lines(r.output, "GCS RESTRAINT REACTIONS,   LOADING", 1);
  ASSERT_EQ(base.size(), 121u);
  // Against the 63,000 lb and 9.07E6 lb-in it carried.
  EXPECT_LT(std::fabs(base[120][0]), 1e-3 * 63000.0);
  EXPECT_LT(std::fabs(base[120][4]), 1e-3 * 63000.0 * 144.0);
}

// The W cantilever pushed to +6 in, then taken to -6 in, in one step and in
// 20. Bilinear steel with kinematic hardening mirrors itself: a fibre taken
// from +e to -e (past the elastic range 2 ey of the way back) ends at minus
// the stress it had at +e, so the member at -6 in is the mirror of the one at
// +6 in and its base shear is the push's 63,340 lb of the hand statics (the
// deck's header) whatever the steps of the way back. Under its axial load
// (0.1 A FY) the fibres near the neutral axis do not mirror: there one step
// and 20 agree within 1 %, and the base carries the axial load. The
// segments' chords turn by some 0.1 rad in the one step, and their stretch
// as they turn makes the member's passes close slowly; they must close.
TEST(StabilityDeck, YieldedCantileverReversedInOneStepEndsInEquilibrium) {
  for (const char* file : {"stability_sol4_yielding_cantilever.dat", "stability_sol4_yielding_cantilever_axial.dat"}) {
    const bool loaded = std::string(file).find("axial") != std::string::npos;
    double shear[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      const int steps = k == 0 ? 1 : 20;
      SCOPED_TRACE(std::string(file) + " " + std::to_string(steps) + " step(s) back");
      std::string deck = kvtest::read_file(kvtest::case_path(file));
      const std::string stop = "STOP";
      const std::string n = std::to_string(steps);
      deck.replace(deck.rfind(stop), stop.size(),
                   "SOL4\n'BACK TO -6 IN'\n0 " + n + " 0 T 0.0\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n'BACK' -12.0 0.0 0.0 " +
                       n + "\n'END' 0.0 0.0 0.0 0\nSTOP");
      const auto r = kvtest::run_deck(deck, "stability_cantilever_reversed");
      ASSERT_EQ(r.status, 0) << r.console;
      for (const char* fault : {"LIMIT POINT", "NOT FINITE", "OUT OF EQUILIBRIUM", "NOT IN EQUILIBRIUM"})
        EXPECT_EQ(r.output.find(fault), std::string::npos) << fault;
      const auto tip = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", 2);
      const auto base = node_lines(r.output, "GCS RESTRAINT REACTIONS,   LOADING", 1);
      ASSERT_GE(tip.size(), 2u) << r.output;
      ASSERT_EQ(base.size(), tip.size());
      const auto& pushed = tip[tip.size() - 2];
      const auto& back = tip.back();
      EXPECT_NEAR(pushed[0], 6.0, 1e-6);
      EXPECT_NEAR(back[0], -6.0, 1e-6);
      shear[k] = base.back()[0];
      EXPECT_NEAR(base.back()[2], loaded ? 130625.0 : 0.0, 1e-4 * 130625.0);
      if (!loaded) {
        EXPECT_NEAR(-base[base.size() - 2][0], 63340.0, 0.002 * 63340.0);
        EXPECT_NEAR(shear[k], 63340.0, 0.01 * 63340.0);
        // The mirror: the same drop, the base moment of the other sense.
        EXPECT_NEAR(back[2], pushed[2], 0.01 * std::fabs(pushed[2]));
        EXPECT_NEAR(base.back()[4], -base[base.size() - 2][4], 0.01 * std::fabs(base[base.size() - 2][4]));
      }
    }
    EXPECT_NEAR(shear[0], shear[1], 0.01 * std::fabs(shear[1])) << file;
  }
}

// The W cantilever of 1, 2, 4 and 10 segments pushed to +6 in (120 steps),
// then taken to -6 in in one step. A segment's moment gradient is stepped,
// not given by its section: stepped by the yielded tangent alone it hardly
// moves in one step (one segment ended with the base shear of the push's
// sense, two 5 % short). Without axial load the mirror of bilinear kinematic
// steel holds whatever the segments: the one-step return ends at minus the
// push's base shear and base moment. Under the axial load it does not
// mirror: there one step ends where 20 do.
TEST(StabilityDeck, CantileverOfAnySegmentsReversedInOneStepEndsWhereManyStepsDo) {
  struct Case {
    int segments;
    bool loaded;
  };
  const Case cases[] = {{1, false}, {2, false}, {4, false}, {10, false}, {2, true}, {4, true}, {10, true}};
  auto run = [](const Case& c, int steps) {
    const char* file = c.loaded ? "stability_sol4_yielding_cantilever_axial.dat" : "stability_sol4_yielding_cantilever.dat";
    std::string deck = kvtest::read_file(kvtest::case_path(file));
    const std::string member = "STABILITY1 16 ";
    deck.replace(deck.find(member), member.size(), "STABILITY1 " + std::to_string(c.segments) + " ");
    const std::string stop = "STOP";
    const std::string n = std::to_string(steps);
    deck.replace(deck.rfind(stop), stop.size(),
                 "SOL4\n'BACK TO -6 IN'\n0 " + n + " 0 T 0.0\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n'BACK' -12.0 0.0 0.0 " + n +
                     "\n'END' 0.0 0.0 0.0 0\nSTOP");
    return kvtest::run_deck(deck, "stability_cantilever_segments_reversed");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.segments) + (c.loaded ? " segments, axial load" : " segments"));
    const auto r = run(c, 1);
    ASSERT_EQ(r.status, 0) << r.console;
    for (const char* fault : {"LIMIT POINT", "NOT FINITE", "OUT OF EQUILIBRIUM", "NOT IN EQUILIBRIUM"})
      EXPECT_EQ(r.output.find(fault), std::string::npos) << fault;
    const auto tip = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", 2);
    const auto base = node_lines(r.output, "GCS RESTRAINT REACTIONS,   LOADING", 1);
    ASSERT_GE(tip.size(), 2u) << r.output;
    ASSERT_EQ(base.size(), tip.size());
    EXPECT_NEAR(tip[tip.size() - 2][0], 6.0, 1e-6);
    EXPECT_NEAR(tip.back()[0], -6.0, 1e-6);
    const auto& pushed = base[base.size() - 2];
    const auto& back = base.back();
    EXPECT_NEAR(back[2], c.loaded ? 130625.0 : 0.0, 1e-4 * 130625.0);
    if (!c.loaded) {
      EXPECT_NEAR(back[0], -pushed[0], 0.01 * std::fabs(pushed[0]));
      EXPECT_NEAR(back[4], -pushed[4], 0.01 * std::fabs(pushed[4]));
    } else {
      const auto fine = run(c, 20);
      ASSERT_EQ(fine.status, 0) << fine.console;
      const auto fine_base = node_lines(fine.output, "GCS RESTRAINT REACTIONS,   LOADING", 1);
      ASSERT_FALSE(fine_base.empty());
      EXPECT_NEAR(back[0], fine_base.back()[0], 0.01 * std::fabs(fine_base.back()[0]));
      EXPECT_NEAR(back[4], fine_base.back()[4], 0.01 * std::fabs(fine_base.back()[4]));
    }
  }
}

// The W cantilever of one segment pushed to +6 in and taken to -6 in in one
// step, written as an engineer might: as the deck stands, from its other end
// (the member from the tip to the base), its nodes numbered the other way, its
// tip a slave of a joint at the same point that takes the support, and in
// kips (YS 50, EM 29,000, G 11,200; the push a support displacement, the same
// in either). Bilinear kinematic steel mirrors itself (the test above): every
// writing ends at minus the push's base shear and base moment, and pushes to
// the base shear of the deck as it stands.
TEST(StabilityDeck, LoneSegmentReversedInOneStepEndsAtItsMirrorHoweverTheModelIsWritten) {
  std::string deck = kvtest::read_file(kvtest::case_path("stability_sol4_yielding_cantilever.dat"));
  auto replace = [](std::string& d, const std::string& from, const std::string& to) {
    const std::size_t at = d.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    d.replace(at, from.size(), to);
  };
  replace(deck, "STABILITY1 16 ", "STABILITY1 1 ");
  replace(deck, "STOP",
          "SOL4\n'BACK TO -6 IN'\n0 1 0 T 0.0\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n'BACK' -12.0 0.0 0.0 1\n"
          "'END' 0.0 0.0 0.0 0\nSTOP");
  struct Writing {
    const char* name;
    int base, tip;  // the node IDs of the base and the support that drives the tip
    double force;   // pounds per unit of force
  };
  const Writing writings[] = {{"as written", 1, 2, 1.0},
                              {"from the other end", 1, 2, 1.0},
                              {"numbered the other way", 2, 1, 1.0},
                              {"tip a slave", 1, 2, 1.0},
                              {"in kips", 1, 2, 1000.0}};
  double written = 0.0;
  for (const Writing& w : writings) {
    SCOPED_TRACE(w.name);
    std::string d = deck;
    const std::string name = w.name;
    if (name == "from the other end") {
      replace(d, "STABILITY 'C1' 1 1 2 ", "STABILITY 'C1' 1 2 1 ");
    } else if (name == "numbered the other way") {
      replace(d, "1 0.0 0.0 0.0 1 0\n2 0.0 0.0 144.0 1 0\n", "2 0.0 0.0 0.0 1 0\n1 0.0 0.0 144.0 1 0\n");
      replace(d, "1 1 1 1 1 1 1 0 0\n2 1 1 0 1 0 1 0 0\n", "2 1 1 1 1 1 1 0 0\n1 1 1 0 1 0 1 0 0\n");
      replace(d, "STABILITY 'C1' 1 1 2 ", "STABILITY 'C1' 1 2 1 ");
      for (int k = 0; k < 2; ++k) replace(d, "1 2 0 0 FX 1.0\n", "1 1 0 0 FX 1.0\n");
    } else if (name == "tip a slave") {
      replace(d, "2 1 2 0 0 1.0\n", "3 1 2 0 1 1.0\n");
      replace(d, "2 0.0 0.0 144.0 1 0\n", "2 0.0 0.0 144.0 1 0\n3 0.0 0.0 144.0 1 0\n");
      replace(d, "2 1 1 0 1 0 1 0 0\n", "2 1 1 0 1 0 1 0 0\n0 2 3 0 0\n");
      replace(d, "STABILITY 'C1' 1 1 2 ", "STABILITY 'C1' 1 1 3 ");
    } else if (name == "in kips") {
      replace(d, "STABILITY1 1 50000.0 29.0E6 ", "STABILITY1 1 50.0 29.0E3 ");
      replace(d, " 0.02 0 11.2E6 ", " 0.02 0 11.2E3 ");
    }
    const auto r = kvtest::run_deck(d, "stability_lone_segment_written");
    ASSERT_EQ(r.status, 0) << r.console;
    for (const char* fault : {"LIMIT POINT", "NOT FINITE", "OUT OF EQUILIBRIUM", "NOT IN EQUILIBRIUM"})
      EXPECT_EQ(r.output.find(fault), std::string::npos) << fault;
    const auto tip = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", w.tip);
    const auto base = node_lines(r.output, "GCS RESTRAINT REACTIONS,   LOADING", w.base);
    ASSERT_EQ(tip.size(), 2u) << r.output;
    ASSERT_EQ(base.size(), 2u);
    EXPECT_NEAR(tip[0][0], 6.0, 1e-6);
    EXPECT_NEAR(tip[1][0], -6.0, 1e-6);
    const double pushed = w.force * base[0][0], back = w.force * base[1][0];
    const double pushed_moment = w.force * base[0][4], back_moment = w.force * base[1][4];
    EXPECT_NEAR(back, -pushed, 0.01 * std::fabs(pushed));
    EXPECT_NEAR(back_moment, -pushed_moment, 0.01 * std::fabs(pushed_moment));
    if (name == "as written") written = pushed;
    EXPECT_NEAR(pushed, written, 1e-4 * std::fabs(written));
  }
}

// The W cantilever as one segment under its axial load of 130,625 lb,
// pushed to 6 in and taken back in N steps. A step back from the yielded
// push unloads the whole segment elastically: its moment gradient must not
// stay as soft as the yielding left it, or one step back finds a balance
// that bends the segment double with its section held near its committed
// moment (one step to -6 in ended at 45,779 lb against 99,430 in 20 steps,
// to 0 at -1,651 against 65,008, to +3 at 43,702 against 16,429, all with
// status 0). By hand: I = (14.5 x 14^3 - 14.06 x 12.58^3) / 12 = 983.0
// in^4, so the cantilever unloads at 3 EI / L^3 = 28,642 lb/in less
// 6 P / 5 L = 1,089 lb/in for the axial load on its cubic shape: 27,553
// lb/in, in the first of 20 steps to -6 in (0.6 in) and in one step back to
// +3 in (which stays elastic). A return ends where 20 steps end (within
// 1 % to 0, within 0.5 % to -6 in 2, 3 and 5 steps); one the step loop
// cannot balance in one step is told (status 3), never left at another
// balance. Every end by statics: no load along the member, so the base
// takes the axial load, and its moment is V L - P x, x the tip's drift.
TEST(StabilityDeck, LoneSegmentUnderAxialLoadReturnsWhereManyStepsDoOrSaysSo) {
  auto run = [](double back, int steps) {
    std::string deck = kvtest::read_file(kvtest::case_path("stability_sol4_yielding_cantilever_axial.dat"));
    const std::string member = "STABILITY1 16 ";
    deck.replace(deck.find(member), member.size(), "STABILITY1 1 ");
    const std::string stop = "STOP";
    const std::string n = std::to_string(steps);
    deck.replace(deck.rfind(stop), stop.size(),
                 "SOL4\n'BACK'\n0 1 0 T 0.0\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n'BACK' " + std::to_string(back) +
                     " 0.0 0.0 " + n + "\n'END' 0.0 0.0 0.0 0\nSTOP");
    return kvtest::run_deck(deck, "stability_lone_segment_axial_returned");
  };
  constexpr double kLength = 144.0, kAxial = 130625.0, kPushed = 6.0;
  const double elastic = 3.0 * 29.0e6 * 983.0 / (kLength * kLength * kLength) - 1.2 * kAxial / kLength;
  struct End {
    double v = 0.0, m = 0.0;
  };
  // The base's reactions at the end of the return (and of the push before
  // it), checked by statics.
  auto ends = [&](const kvtest::RunResult& r, double back, End& pushed, End& end) {
    const auto tip = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", 2);
    const auto base = node_lines(r.output, "GCS RESTRAINT REACTIONS,   LOADING", 1);
    ASSERT_GE(tip.size(), 2u);
    ASSERT_EQ(base.size(), tip.size());
    const double x = kPushed + back;
    EXPECT_NEAR(tip.back()[0], x, 1e-6);
    EXPECT_NEAR(base.back()[2], kAxial, 1e-4 * kAxial);
    end = {base.back()[0], base.back()[4]};
    EXPECT_NEAR(end.m, end.v * kLength - kAxial * x, 1e-3 * std::fabs(end.m) + 1.0);
    // The push's end: the report before the return's first step.
    const std::size_t first = r.output.find("BACK       STEP:    1");
    ASSERT_NE(first, std::string::npos);
    std::size_t before = 0;
    for (std::size_t at = r.output.find("GCS RESTRAINT REACTIONS,   LOADING"); at < first;
         at = r.output.find("GCS RESTRAINT REACTIONS,   LOADING", at + 1)) {
      ++before;
    }
    ASSERT_GE(before, 1u);
    pushed = {base[before - 1][0], base[before - 1][4]};
  };
  struct Case {
    double back;  // the return's factor: the tip goes to 6 + back
    int steps;
    enum { kElastic, kAsTwenty, kTold } ends;
    double within;
  };
  const Case cases[] = {{-3.0, 1, Case::kElastic, 0.01},   {-6.0, 1, Case::kAsTwenty, 0.01},
                        {-12.0, 1, Case::kTold, 0.0},      {-12.0, 2, Case::kAsTwenty, 5e-3},
                        {-12.0, 3, Case::kAsTwenty, 5e-3}, {-12.0, 5, Case::kAsTwenty, 5e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " steps back by " + std::to_string(c.back));
    const auto r = run(c.back, c.steps);
    if (c.ends == Case::kTold) {
      EXPECT_EQ(r.status, 3) << r.console;
      EXPECT_NE(r.console.find("ENDED OUT OF EQUILIBRIUM"), std::string::npos) << r.console;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.console;
    End pushed, end;
    ends(r, c.back, pushed, end);
    if (c.ends == Case::kElastic) {
      EXPECT_NEAR(end.v - pushed.v, -elastic * c.back, c.within * elastic * std::fabs(c.back));
      continue;
    }
    const auto fine = run(c.back, 20);
    ASSERT_EQ(fine.status, 0) << fine.console;
    End fine_pushed, fine_end;
    ends(fine, c.back, fine_pushed, fine_end);
    EXPECT_NEAR(end.v, fine_end.v, c.within * std::fabs(fine_end.v));
    EXPECT_NEAR(end.m, fine_end.m, c.within * std::fabs(fine_end.m));
    if (c.back == -12.0 && c.steps == 2) {
      // The first of the 20 steps back (0.6 in) unloads elastically.
      const auto base = node_lines(fine.output, "GCS RESTRAINT REACTIONS,   LOADING", 1);
      ASSERT_GE(base.size(), 21u);
      EXPECT_NEAR(base[base.size() - 20][0] - fine_pushed.v, 0.6 * elastic, 0.01 * 0.6 * elastic);
    }
  }
}

TEST(StabilityDeck, SquashedColumnReportsFirstYieldOnceAndHardens) {
  const auto r = run_case("stability_sol4_squash.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& o = r.output;
  // EA/L = 29.0E6 x 19 / 100 = 5.51E6 lb/in: 55,100 lb a step of 0.01 in.
  // Sum A YS = 19 x 50,000 = 950,000 lb lies between step 17 (936,700) and
  // step 18 (991,800 if elastic): first yield at step 18, reported once.
  EXPECT_EQ(pptest::count(o, "**** STABILITY ELEMENT          1REACHES FIRST YIELD, WHICH OCCURRED AT THE FOLLOWING STAGE:"),
            1)
      << o;
  EXPECT_NE(o.find(" %7 % LIMIT STATE POINT 1 DEFINED DUE TO ELEMENT NO     1 AT STEP=   18"), std::string::npos);
  EXPECT_EQ(o.find(" BUCKLED"), std::string::npos);
  // The axial forces of the force lines in order: steps 1 to 17, the event
  // of step 18, then steps 18, 19, 20.
  std::vector<double> axial;
  for (std::size_t at = o.find("    1  FORCE     1"); at != std::string::npos; at = o.find("    1  FORCE     1", at + 1))
    axial.push_back(numbers_of(o.substr(at, o.find('\n', at) - at))[2]);
  ASSERT_GE(axial.size(), 21u);
  EXPECT_NEAR(axial[16], 936700.0, 1.0);
  // Step 18 is taken in equilibrium with the fibres: yield at 950,000 lb
  // (0.172414 in), then hardening at RATIO3 EA/L = 110,200 lb/in over the
  // 0.007586 in left: 950,836 lb; 0.02 x 5.51E6 x 0.01 = 1102 lb a step after.
  EXPECT_NEAR(axial[17], 950836.0, 1.0);
  EXPECT_NEAR(axial[18], 950836.0, 1.0);
  EXPECT_NEAR(axial[19] - axial[18], 1102.0, 1.0);
  EXPECT_NEAR(axial[20] - axial[19], 1102.0, 1.0);

  // Unit 50 holds the event once after its header; unit 49 is not made (no
  // nominal moment, so no record).
  const std::string u50 = kvtest::read_file(r.dir / "tempControlPoints.out");
  const std::string u49 = kvtest::read_file(r.dir / "tempPMCurve.out");
  EXPECT_EQ(pptest::count(u50, "\n"), 2) << u50;
  EXPECT_NE(u50.find("           0          1      1.00   0.950836E+06"), std::string::npos) << u50;
  EXPECT_NE(u50.find("        18\n"), std::string::npos) << u50;
  EXPECT_FALSE(std::filesystem::exists(r.dir / "tempPMCurve.out")) << u49;

  // "READ" of the element's history, every second record: steps 0, 2, ... 20.
  const std::size_t read = o.find("     STABILITY ELEMENT FORCES...\n      STEP    TIME         NODE");
  ASSERT_NE(read, std::string::npos);
  const std::string listing = o.substr(read);
  EXPECT_NE(listing.find("\n         2    0.00000E+00     1   0.110200E+06"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n        20    0.00000E+00     1"), std::string::npos);
  EXPECT_EQ(listing.find("\n        19    0.00000E+00"), std::string::npos);
}

}  // namespace

namespace {

// The numbers of the line after the first occurrence of `marker` at or after `from`.
std::vector<double> numbers_after(const std::string& o, const std::string& marker, std::size_t from = 0) {
  const std::size_t at = o.find(marker, from);
  if (at == std::string::npos) return {};
  return numbers_of(o.substr(at, o.find('\n', at) - at));
}

// The squashed column's energy by hand, EA/L = k = 5.51E6 lb/in and 0.01 in
// a step: the axial force N = k delta up to 950,000 lb, then 0.02 k more an
// inch. The work is the trapezoidal sum of N d(delta); the member holds
// N^2 / 2k of it elastically (all of it while elastic: 275.5 at step 1),
// and past yield the plastic energy grows by the mean force times the
// plastic shortening, delta - N / k.
TEST(StabilityDeck, SquashedColumnStoresHalfKDeltaSquaredThenDissipatesOnThePlateau) {
  const auto r = run_case("stability_sol4_squash.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<kvtest::EnergyBalance> e = kvtest::energy_balances(r.output);
  ASSERT_EQ(e.size(), 20u) << r.output;
  constexpr double k = 5.51e6, step = 0.01;
  constexpr double ny = 950000.0;
  auto force = [&](int s) { return std::min(k * step * s, ny + 0.02 * k * (step * s - ny / k)); };
  double work = 0.0, plastic = 0.0;
  for (int s = 1; s <= 20; ++s) {
    const double n0 = force(s - 1), n1 = force(s);
    work += (n0 + n1) / 2.0 * step;
    plastic += (n0 + n1) / 2.0 * ((step * s - n1 / k) - (step * (s - 1) - n0 / k));
    const EnergyBalance& b = e[static_cast<std::size_t>(s - 1)];
    EXPECT_NEAR(b.input, work, 1e-4 * work) << "step " << s;
    EXPECT_NEAR(b.elastic, n1 * n1 / (2.0 * k), 1e-4 * work) << "step " << s;
    EXPECT_NEAR(b.plastic, plastic, 1e-4 * work) << "step " << s;
    EXPECT_LT(std::fabs(b.error), 1e-4) << "step " << s;
  }
  EXPECT_NEAR(e[0].elastic, 275.5, 0.01);
  EXPECT_NEAR(e[19].plastic, 25674.4, 2.0);  // 952,000 lb x 0.02704 in, about
}

TEST(StabilityDeck, GuidedColumnInEigenSpectrumAndTimeHistory) {
  const auto r = run_case("stability_dynamics.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& o = r.output;
  // The tip of the 120 in column slides in X without turning: k = 12EI/L^3
  // with the mesh EI, mass 1.0.
  constexpr double kL = 120.0;
  const double ei = box_rigidities(29.0e6).eiu;
  const double k = 12.0 * ei / (kL * kL * kL);
  const std::vector<double> w = numbers_after(o, "FREQ (RAD/SEC):");
  ASSERT_EQ(w.size(), 1u) << o;
  EXPECT_NEAR(w[0], std::sqrt(k), 1e-4 * std::sqrt(k));

  // A flat spectrum of 0.4 g: the shear is m SA = 154.56 lb at both ends and
  // the end moments shear x L/2 (the combined forces of the element).
  const std::size_t rs = o.find("SOLUTION #5, SRSS MODAL COMBINATION METHOD");
  ASSERT_NE(rs, std::string::npos);
  const std::vector<double> f = numbers_after(o, "    1  FORCE     1", rs);
  ASSERT_EQ(f.size(), 8u);
  EXPECT_NEAR(f[4], 0.4 * 386.4, 1e-4 * 154.56);
  EXPECT_NEAR(f[6], 0.4 * 386.4 * kL / 2, 1e-4 * 9273.6);
  EXPECT_NE(o.find(" STABILITY ELEMENT ....... ELEMENT #     1  INTERNAL FORCES AND HYSTERESIS MODELS ARE RESET TO ZERO"),
            std::string::npos);

  // The time history: at every printed step the member's shear and end
  // moments are those of its tip displacement, 12EI/L^3 d and 6EI/L^2 d.
  const std::size_t th = o.find("GROUND STEP OF 0.1 G", rs);
  ASSERT_NE(th, std::string::npos);
  int steps = 0;
  double peak = 0.0;
  for (std::size_t at = o.find("                 DISPL     2", th); at != std::string::npos;
       at = o.find("                 DISPL     2", at + 1)) {
    const std::vector<double> d = numbers_after(o, "                 DISPL     2", at);
    const std::vector<double> fa = numbers_after(o, "    1  FORCE     1", at);
    ASSERT_EQ(d.size(), 8u);
    ASSERT_EQ(fa.size(), 8u);
    const double tip = d[3];  // element z of the tip (global X)
    EXPECT_NEAR(std::fabs(fa[4]), k * std::fabs(tip), 1e-3 * k * 1.4e-3);
    EXPECT_NEAR(std::fabs(fa[6]), 6.0 * ei / (kL * kL) * std::fabs(tip), 1e-3 * 6.0 * ei / (kL * kL) * 1.4e-3);
    peak = std::max(peak, std::fabs(tip));
    ++steps;
  }
  EXPECT_EQ(steps, 20);
  // A suddenly applied ground step: at most twice the static m a / k.
  EXPECT_LE(peak, 2.0 * 0.1 * 386.4 / k * 1.001);
  EXPECT_GT(peak, 1.5 * 0.1 * 386.4 / k);
}

}  // namespace

namespace {

TEST(StabilityDeck, EndMomentsYieldTheBoxAndApproachItsPlasticMoment) {
  const auto r = run_case("stability_sol4_end_moments.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& o = r.output;
  // The mesh of the box by hand: EI, the outermost fibre and the plastic
  // moment sum |v| A YS.
  const BoxMesh mesh = box_mesh();
  const std::vector<float>& v = mesh.v;
  const std::vector<float>& area = mesh.area;
  constexpr double kE = 29.0e6, kYs = 50000.0, kRatio3 = 0.001;
  double ei = 0, vmax = 0, mp = 0;
  for (std::size_t j = 0; j < v.size(); ++j) {
    ei += kE * area[j] * v[j] * v[j];
    vmax = std::max(vmax, std::fabs(double(v[j])));
    mp += kYs * area[j] * std::fabs(double(v[j]));
  }
  // Opposite end rotations of 0.005 a step: uniform curvature 2 theta / L =
  // 1E-4 k at step k, elastic moment 2 EI theta / L.
  std::vector<double> m;
  for (std::size_t at = o.find("    1  FORCE     1"); at != std::string::npos; at = o.find("    1  FORCE     1", at + 1))
    m.push_back(std::fabs(numbers_of(o.substr(at, o.find('\n', at) - at))[6]));
  ASSERT_GE(m.size(), 41u) << o;  // 40 steps and the event's lines
  EXPECT_NEAR(m[0], ei * 1e-4, 1e-4 * ei * 1e-4);
  // First yield: the first step whose outer fibre strain 1E-4 k vmax reaches YS/E.
  int k_yield = 1;
  while (1e-4 * k_yield * vmax < kYs / kE) ++k_yield;
  EXPECT_NE(o.find(" %7 % LIMIT STATE POINT 1 DEFINED DUE TO ELEMENT NO     1 AT STEP=" + fio_i5(k_yield)),
            std::string::npos)
      << k_yield;
  EXPECT_EQ(pptest::count(o, "1REACHES FIRST YIELD, WHICH OCCURRED AT THE FOLLOWING STAGE:"), 1);
  // Full plasticity: the last moment lies between the plastic moment and the
  // plastic moment plus the hardening RATIO3 EI kappa of the last curvature.
  const double last = m.back();
  EXPECT_GT(last, mp);
  EXPECT_LT(last, mp + kRatio3 * ei * 40e-4);
  EXPECT_NEAR(last, 3.41e6, 0.01e6);
  for (std::size_t i = k_yield + 2; i < m.size(); ++i) EXPECT_GE(m[i], m[i - 1]) << i;
}

}  // namespace

namespace {

TEST(StabilityDeck, ResetClearsEveryMaximumOfTheElement) {
  const auto r = run_case("stability_sol1_reset.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string& o = r.output;
  // The second solution's envelope comes after the reset: its loads (10 lb
  // across, 100 lb down) give at most P L = 1200 lb-in; nothing of the first
  // solution's 1000 lb and 1.2E5 lb-in may remain.
  const std::size_t first = o.find("MAXIMUM VALUES FOR ALL STEPS");
  ASSERT_NE(first, std::string::npos);
  const std::size_t second = o.find("MAXIMUM VALUES FOR ALL STEPS", first + 1);
  ASSERT_NE(second, std::string::npos) << o;
  ASSERT_NE(o.find("INTERNAL FORCES AND HYSTERESIS MODELS ARE RESET TO ZERO"), std::string::npos);
  const std::string block = o.substr(second, o.find("*--- MEMORY", second) - second);
  int lines = 0;
  for (std::size_t at = block.find("FORCE "); at != std::string::npos; at = block.find("FORCE ", at + 1)) {
    for (double x : numbers_of(block.substr(at, block.find('\n', at) - at))) {
      if (x == std::floor(x) && x >= 1 && x <= 12) continue;  // load column and joint
      EXPECT_LE(std::fabs(x), 1200.0 * 1.0001) << block;
    }
    ++lines;
  }
  EXPECT_GT(lines, 0);
  EXPECT_NE(block.find("   1  FORCE     1   1.000000E+02"), std::string::npos) << block;
  EXPECT_NE(block.find("-1.200000E+03"), std::string::npos);
}

}  // namespace

namespace {

TEST(StabilityDeck, ReadWithoutAPrintIntervalListsEveryRecord) {
  std::string deck = kvtest::read_file(kvtest::case_path("stability_sol4_squash.dat"));
  const std::size_t at = deck.find("INC=2");
  ASSERT_NE(at, std::string::npos);
  deck.replace(at, 5, "INC=0");
  const auto r = kvtest::run_deck(deck, "stability_read_inc0");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::size_t read = r.output.find("     STABILITY ELEMENT FORCES...\n      STEP    TIME         NODE");
  ASSERT_NE(read, std::string::npos) << r.output;
  const std::string listing = r.output.substr(read);
  // "INC=" 0 is taken as 1: all 21 records (steps 0 to 20) are listed.
  EXPECT_EQ(pptest::count(listing, "    0.00000E+00     1 "), 21) << listing;
  EXPECT_NE(listing.find("\n        19    0.00000E+00     1"), std::string::npos);
}

}  // namespace

namespace {

TEST(StabilityDeck, RigidEndZonesAndTruncatedInputs) {
  const auto r = run_case("stability_sol1_rigid_zones.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  // Set 1.9 is set 1 and joint 2.7 joint 2; the Y axis (0, 1, 1) is made
  // orthogonal to the member (along Z): (0, 1, 0); the end distance echoes
  // with its sign reversed; the clear length is 120 - 6 - 12 = 102.
  EXPECT_NE(r.output.find(" C1                  1     1     1      2  1.0200E+02  0.00000 I +1.00000 J +0.00000 K  "
                          "6.0000E+00 -1.2000E+01"),
            std::string::npos)
      << r.output;
  // 1000 lb at the top, 12 in above the flexible part: its end carries P and
  // M = 12 P; the top moves dB + 12 thB, dB = PL^3/3EI + ML^2/2EI,
  // thB = PL^2/2EI + ML/EI (L = 102, mesh EI).
  const double ei = box_rigidities(29.0e6).eiu;
  const double p = 1000.0, l = 102.0, a = 12.0, m = p * a;
  const double db = p * l * l * l / (3 * ei) + m * l * l / (2 * ei);
  const double thb = p * l * l / (2 * ei) + m * l / ei;
  const auto tip = node_lines(r.output, "GCS DISPLACEMENTS,  LOADING", 2);
  ASSERT_EQ(tip.size(), 1u);
  EXPECT_NEAR(tip[0][0], db + a * thb, 1e-4 * (db + a * thb));
  EXPECT_NEAR(tip[0][4], thb, 1e-4 * thb);
}

}  // namespace

namespace {

// The last step of a pushed cantilever: reactions and displacements of its two
// nodes, the element's end forces (start, then end) and the unbalance norm.
struct PushedCantilever {
  std::vector<double> base, tip_disp, start, end;
  double unbalance = 0.0;
};
PushedCantilever last_push_step(const std::string& out, int steps) {
  char label[40];
  std::snprintf(label, sizeof label, "PUSH       STEP:%5d FACTOR", steps);
  const std::string step = label;
  const std::string reactions = "GCS RESTRAINT REACTIONS,   LOADING #    1     " + step;
  PushedCantilever c;
  c.base = pptest::node_values(out, reactions, 1);
  c.tip_disp = pptest::node_values(out, "GCS DISPLACEMENTS,  LOADING #    1     " + step, 2);
  const std::size_t head = out.find("  " + step);
  const std::size_t norm = out.find("NORM OF UNBALANCED FORCE:", head);
  if (head != std::string::npos && norm != std::string::npos) c.unbalance = std::stod(out.substr(norm + 25, 12));
  const std::size_t forces = out.find("STABILITY ELEMENT  FORCES...", out.find(reactions));
  if (forces == std::string::npos) return c;
  std::istringstream in(out.substr(forces, 2000));
  std::string line;
  while (std::getline(in, line) && c.end.empty()) {
    const std::vector<double> v = numbers_of(line);
    if (line.find("FORCE     1") != std::string::npos && v.size() == 9) c.start.assign(v.begin() + 3, v.end());
    if (line.find("FORCE     2") != std::string::npos && v.size() >= 7) c.end.assign(v.begin() + 1, v.begin() + 7);
  }
  return c;
}

// A pushed cantilever deck: its axial load, length, sway and step count, the
// unbalance a step may leave at the free tip (a share of the base shear), and
// the base shear of the hand statics of its segments (0.0: none) with its
// tolerance.
struct PushDeck {
  const char* name;
  double axial_load, length, sway;
  int steps;
  double unbalance_share, hand_shear, shear_tolerance;
};

// A member with no load along it reports equal and opposite end forces, and
// the reactions balance the loads up to the unbalance the step leaves at the
// free tip (the base shear's statics hold by the element's own rule).
void expect_member_statics(const PushedCantilever& c, const PushDeck& d) {
  ASSERT_EQ(c.base.size(), 6u);
  ASSERT_EQ(c.start.size(), 6u);
  ASSERT_EQ(c.end.size(), 6u);
  const double v = std::fabs(c.base[0]);
  EXPECT_NEAR(c.start[0], -c.end[0], 1e-5 * std::max(d.axial_load, v));
  EXPECT_NEAR(c.start[2], -c.end[2], 1e-5 * v);
  // The base's vertical force differs from the load by the step's unbalance
  // at the tip along z, one component of the unbalance vector, whose length
  // is sqrt(NEQ) times the printed norm (NEQ = 12: two joints of six).
  EXPECT_NEAR(c.base[2], d.axial_load, 2.0 * std::sqrt(12.0) * c.unbalance + 1e-5 * d.axial_load);
  EXPECT_LT(c.unbalance, d.unbalance_share * v);
  // MY at the base: V L + P times the sway, less the moment the element leaves at the free tip,
  // up to the unbalance the step leaves there times the length.
  EXPECT_NEAR(std::fabs(c.base[4]), v * d.length + std::fabs(c.base[2]) * d.sway + c.end[4],
              1e-5 * std::fabs(c.base[4]) + std::sqrt(12.0) * c.unbalance * d.length);
  if (d.hand_shear > 0.0) {
    EXPECT_NEAR(v, d.hand_shear, d.shear_tolerance * d.hand_shear);
  }
  ASSERT_EQ(c.tip_disp.size(), 6u);
  EXPECT_NEAR(c.tip_disp[0], d.sway, 1e-6);
}

// Yielding cantilevers of the steel, R/C and moment-curvature section families,
// one section per segment and (the second of a family) one at both segment ends.
// The hand shears: the segments' statics, each at its mid-length moment (with a
// section at both ends: the curvature linear between the joints' moments), the
// P-delta of the deflected chain included. A nodal-end member leaves a larger
// unbalance a step (each segment end takes its own section's forces), which the
// next step takes up.
TEST(StabilityDeck, PushedCantileversKeepTheirStatics) {
  for (const PushDeck& d : {PushDeck{"stability_sol4_yielding_cantilever.dat", 0.0, 144.0, 6.0, 120, 5e-3, 63340.0, 0.002},
                            PushDeck{"stability_sol4_yielding_cantilever_axial.dat", 130625.0, 144.0, 6.0, 120, 5e-3, 0.0, 0.0},
                            PushDeck{"rc_member_sol4_axial_push.dat", 153600.0, 100.0, 1.5, 300, 5e-3, 0.0, 0.0},
                            PushDeck{"rc_end_member_sol4_axial_push.dat", 153600.0, 100.0, 1.5, 300, 0.25, 0.0, 0.0},
                            PushDeck{"mc_member_sol4_axial_push.dat", 50000.0, 100.0, 2.0, 200, 5e-3, 11083.0, 0.003},
                            PushDeck{"mc_end_member_sol4_axial_push.dat", 50000.0, 100.0, 2.0, 200, 0.05, 10872.0, 0.006}}) {
    SCOPED_TRACE(d.name);
    const auto r = run_case(d.name);
    // An open steel shape (TOTA 0) with no axial target measures its axial
    // miss against its mesh's area: a clean run, no failed passes.
    ASSERT_EQ(r.status, 0) << r.console;
    expect_member_statics(last_push_step(r.output, d.steps), d);
  }
}

// The box cantilever's tip cycled to +-6 in, with one and with four sections
// a member (one a segment), each at 48 and at 768 steps a leg. A step back
// from a peak unloads every fibre elastically: it takes 3 EI / L^3 of its
// tip increment off the tip force, as the elastic member does (the chord
// turned by the 6-in sway adds about 0.25 %), whatever the stiffness the
// segment had at the peak. The 48-step runs then follow the 768-step ones
// within 0.5 % of their peak at every step.
TEST(StabilityDeck, CycledBoxCantileverUnloadsElasticallyAtEveryReversal) {
  const auto r = run_case("stability_sol4_cycled_box.dat");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
  // Node 1's reactions, 4 x 48 steps and the closing print a run.
  const std::vector<std::vector<double>> base = node_lines(r.output, "GCS RESTRAINT REACTIONS", 1);
  constexpr std::size_t kPrints = 4 * 48 + 1;
  ASSERT_EQ(base.size(), 4 * kPrints);
  auto tip_force = [&](std::size_t run, int step) { return -base[run * kPrints + static_cast<std::size_t>(step) - 1][0]; };
  const double elastic = 3.0 * box_rigidities(29.0e6).eiu / (120.0 * 120.0 * 120.0);
  struct Reversal {
    int step;     // the first step of a leg back from a peak
    double tip;   // its tip increment
  };
  for (const std::size_t segments : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(segments) + " segment(s)");
    const std::size_t coarse = segments == 1 ? 0 : 2, fine = coarse + 1;
    for (const Reversal& v : {Reversal{49, -0.25}, Reversal{97, 0.25}, Reversal{145, -0.125}}) {
      EXPECT_NEAR(tip_force(coarse, v.step) - tip_force(coarse, v.step - 1), elastic * v.tip,
                  0.005 * elastic * std::fabs(v.tip))
          << "step " << v.step;
    }
    double peak = 0.0, worst = 0.0;
    for (int k = 1; k <= 4 * 48; ++k) peak = std::max(peak, std::fabs(tip_force(fine, k)));
    for (int k = 1; k <= 4 * 48; ++k) worst = std::max(worst, std::fabs(tip_force(coarse, k) - tip_force(fine, k)));
    EXPECT_LT(worst, 0.005 * peak);
  }
}

// Beside the unloaded column's drop, the loaded tip drops by P L / EA =
// 0.0248 in and by the plastic shortening of its yielded base: at 0.1 PY the
// plastic neutral axis of the web lies P / (2 tw YS) = 3.0 in off the
// centroid, so a base hinge turning 0.02-0.03 rad past yield shortens the
// member by some 0.06-0.09 in. Each step is in equilibrium: 240 steps give
// the drop of 120.
TEST(StabilityDeck, AxiallyLoadedCantileverShortensPlasticallyAtItsBase) {
  const double elastic = 130625.0 * 144.0 / (29.0e6 * 26.125);
  double drops[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k) {
    const int steps = 120 * (k + 1);
    auto deck = [&](const char* name) {
      std::string d = kvtest::read_file(kvtest::case_path(name));
      const std::string from = "'PUSH' 6.0 0.0 0.0 120";
      d.replace(d.find(from), from.size(), "'PUSH' 6.0 0.0 0.0 " + std::to_string(steps));
      return d;
    };
    const auto r0 = kvtest::run_deck(deck("stability_sol4_yielding_cantilever.dat"), "stability_push0");
    const auto r = kvtest::run_deck(deck("stability_sol4_yielding_cantilever_axial.dat"), "stability_push_axial");
    ASSERT_EQ(r.status, 0) << r.console;
    const PushedCantilever c0 = last_push_step(r0.output, steps);
    const PushedCantilever c = last_push_step(r.output, steps);
    ASSERT_EQ(c.tip_disp.size(), 6u);
    ASSERT_EQ(c0.tip_disp.size(), 6u);
    drops[k] = c0.tip_disp[2] - c.tip_disp[2];
  }
  EXPECT_GT(drops[0] - elastic, 0.06);
  EXPECT_LT(drops[0] - elastic, 0.09);
  EXPECT_NEAR(drops[1], drops[0], 1e-3 * drops[0]);
}

}  // namespace

namespace {

// Every step of the pinned column decks: the load factor, the base's vertical
// reaction and the element's end moments about the weak axis.
struct ColumnStep {
  double factor = 0.0, reaction = 0.0, moment_a = 0.0, moment_b = 0.0;
};
std::vector<ColumnStep> column_steps(const std::string& out) {
  std::vector<ColumnStep> steps;
  std::istringstream in(out);
  std::string line;
  bool reactions = false;
  while (std::getline(in, line)) {
    const std::size_t f = line.find("FACTOR....:");
    if (f != std::string::npos) {
      steps.push_back({std::stod(line.substr(f + 11, 13)), 0.0, 0.0, 0.0});
      continue;
    }
    if (steps.empty()) continue;
    if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos) reactions = true;
    const std::vector<double> v = numbers_of(line);
    if (reactions && v.size() == 7 && v[0] == 1.0) {
      steps.back().reaction = v[3];
      reactions = false;
    }
    if (line.find("FORCE     1") != std::string::npos && v.size() == 9) steps.back().moment_a = v[8];
    if (line.find("FORCE     2") != std::string::npos && v.size() >= 7) steps.back().moment_b = v[6];
  }
  // The step of the stop has no report.
  while (!steps.empty() && steps.back().reaction == 0.0) steps.pop_back();
  return steps;
}

// The pinned imperfect column loaded axially to its limit (0.689 PY by an
// independent fibre model), 8 and 16 segments, the unbalance carried or not.
// At every step the base reaction is the applied load to 0.1 %; the pinned
// ends carry no moment: from the second step (the first takes the set-up
// tangent, which holds no axial force) up to 0.65 PY (short of the limit,
// where the one-step rest grows as the column softens) each end moment stays
// under a thousandth of the axial force times the initial out-of-straightness
// (the rest of one step, of second order in it). Carried or not, the limit
// lies within 3 % of 0.689 PY.
TEST(StabilityDeck, PinnedColumnsBuckleAtTheirLimitWithFreeEnds) {
  const double py = 1306250.0, d0 = 0.288;
  for (const char* name : {"stability_sol4_buckling_column_8seg_unbal_t.dat",
                           "stability_sol4_buckling_column_16seg_unbal_t.dat",
                           "stability_sol4_buckling_column_8seg_unbal_f.dat",
                           "stability_sol4_buckling_column_16seg_unbal_f.dat"}) {
    SCOPED_TRACE(name);
    const auto r = run_case(name);
    const std::vector<ColumnStep> steps = column_steps(r.output);
    ASSERT_GT(steps.size(), 200u);
    // The limit ends the solution: the step past it is refused.
    EXPECT_NE(r.output.find("HAVE PASSED A LIMIT POINT"), std::string::npos);
    for (const ColumnStep& s : steps) {
      const double p = s.factor * py;
      EXPECT_NEAR(s.reaction, p, 1e-3 * p) << s.factor;
      if (&s != &steps.front() && s.factor <= 0.65) {
        EXPECT_LT(std::fabs(s.moment_a), 1e-3 * p * d0) << s.factor;
        EXPECT_LT(std::fabs(s.moment_b), 1e-3 * p * d0) << s.factor;
      }
    }
    EXPECT_NEAR(steps.back().factor, 0.689, 0.03 * 0.689);
  }
}

// The largest axial force at end 1 over the steps of the structure whose
// title holds `title` (to the next structure's title or the end).
double peak_axial(const std::string& out, const std::string& title) {
  std::istringstream in(out);
  std::string line;
  bool on = false;
  double peak = 0.0;
  while (std::getline(in, line)) {
    if (line.find("STRUCTURE....:") != std::string::npos) on = line.find(title) != std::string::npos;
    if (!on || line.find("FORCE     1") == std::string::npos) continue;
    const std::vector<double> v = numbers_of(line);
    if (v.size() == 9) peak = std::max(peak, v[3]);
  }
  return peak;
}

// The pinned box column of L 300 (deck header) by hand: its outer fibre
// yields where P / A + P d0 / ((1 - P / PE) S) = YS.
double box_column_first_yield() {
  const double a = 19.0, s = 285.4258 / 5.0, ys = 50000.0, d0 = 0.3;
  const double pe = std::numbers::pi * std::numbers::pi * 29.0e6 * 285.4258 / (300.0 * 300.0);
  double lo = 0.0, hi = pe;
  for (int k = 0; k < 100; ++k) {
    const double p = 0.5 * (lo + hi);
    (p / a + p * d0 / ((1.0 - p / pe) * s) < ys ? lo : hi) = p;
  }
  return lo;
}

// The pinned box column of L 300 (deck header): loaded down its axis in
// steps of 1,000 lb near its peak, it is given the last load it can carry
// and the next is refused; shortened, its peak settles as the steps near it
// are halved, dropped unbalance or carried, every step in equilibrium, and
// lies between those two loads. By hand, its outer fibre yields where P / A
// + P d0 / ((1 - P / PE) S) = YS; the peak is a little above (the spread of
// yield), well below the squash load and PE.
TEST(StabilityDeck, BoxColumnLoadedPastItsPeakIsRefusedWhereShorteningFindsIt) {
  const double first_yield = box_column_first_yield();  // about 679,700 lb
  const std::string deck = kvtest::read_file(kvtest::case_path("stability_sol4_box_column_peak.dat"));
  std::vector<double> peaks;
  double accepted = 0.0;
  for (const int n : {400, 800, 1600}) {
    for (const char* unbal : {"F", "T"}) {
      SCOPED_TRACE(std::to_string(n) + " steps near the peak, UNBAL " + unbal);
      std::string d = deck;
      const std::string from = "'PEAK' 0.40 0.0 0.0 400\n";
      const std::size_t at = d.find(from);
      ASSERT_NE(at, std::string::npos);
      d.replace(at, from.size(), "'PEAK' 0.40 0.0 0.0 " + std::to_string(n) + "\n");
      const std::size_t sol = d.rfind("\n0 1 0 F 0.0\n");
      ASSERT_NE(sol, std::string::npos);
      d.replace(sol, 13, std::string("\n0 1 0 ") + unbal + " 0.0\n");
      const auto r = kvtest::run_deck(d, std::string("box_peak_") + std::to_string(n) + unbal);
      // The loaded column ends at a limit point (exit status 3), and says so.
      EXPECT_EQ(r.status, 3) << r.console;
      EXPECT_NE(r.console.find("THE LOADS PASSED A LIMIT POINT"), std::string::npos) << r.console;
      EXPECT_EQ(r.console.find("OUT OF EQUILIBRIUM"), std::string::npos) << r.console;
      EXPECT_NE(r.output.find("THE LOADS OF STEP     78 CANNOT BE BROUGHT INTO EQUILIBRIUM"), std::string::npos);
      const std::size_t last = r.output.find("LAST ACCEPTED LOAD FACTOR");
      ASSERT_NE(last, std::string::npos);
      accepted = 1000.0 * numbers_of(r.output.substr(last, 60)).at(0);
      EXPECT_NEAR(peak_axial(r.output, "LOADED"), accepted, 1.0);
      peaks.push_back(peak_axial(r.output, "SHORTENED"));
    }
  }
  const auto [pmin, pmax] = std::minmax_element(peaks.begin(), peaks.end());
  EXPECT_LT(*pmax - *pmin, 2e-4 * *pmax);
  EXPECT_LE(accepted, *pmin);
  EXPECT_GT(accepted + 1000.0, *pmax);
  EXPECT_GT(*pmin, first_yield);
  EXPECT_LT(*pmax, 1.03 * first_yield);
}

// The same column shortened alone past its peak with its unbalance dropped
// (UNBAL F), in coarse and fine steps, and written in kips and inches (YS
// 50, EM 29,000, G 11,200; the shortening a support displacement, the same in
// either). Each step is brought into equilibrium: the member's end forces
// follow its deformation to well within the structure's tolerance, so its
// corrections do not circle at what its internal joints are left with (they
// did at 4-6 lb-in, some 4E-6 of its moment, and ended steps out of
// equilibrium near the peak). The peak lies where the hand statics put it,
// in either unit.
TEST(StabilityDeck, BoxColumnShortenedPastItsPeakWithItsUnbalanceDroppedEndsEveryStepInEquilibrium) {
  const double first_yield = box_column_first_yield();
  std::string deck = kvtest::read_file(kvtest::case_path("stability_sol4_box_column_peak.dat"));
  deck.erase(0, deck.find("STR\n'PINNED BOX COLUMN, L = 300, SHORTENED'"));
  struct Case {
    const char* steps;  // the load-step records
    bool kips;
  };
  const Case cases[] = {{"'PEAK' 0.48 0.0 0.0 120\n", false},
                        {"'PEAK' 0.48 0.0 0.0 160\n", false},
                        {"'PEAK' 0.48 0.0 0.0 240\n", false},
                        {"'PEAK' 0.42 0.0 0.0 250\n", false},
                        {"'NEAR' 0.36 0.0 0.0 36\n'PEAK' 0.40 0.0 0.0 400\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.steps) + (c.kips ? " in kips" : " in pounds"));
    std::string d = deck;
    const std::string steps = "'NEAR' 0.36 0.0 0.0 36\n'PEAK' 0.40 0.0 0.0 400\n";
    ASSERT_NE(d.find(steps), std::string::npos);
    d.replace(d.find(steps), steps.size(), c.steps);
    if (c.kips) {
      const std::string set = "STABILITY1 8 50000.0 29.0E6 ";
      const std::string shear = " 0.02 0 11.2E6 ";
      ASSERT_NE(d.find(set), std::string::npos);
      d.replace(d.find(set), set.size(), "STABILITY1 8 50.0 29.0E3 ");
      ASSERT_NE(d.find(shear), std::string::npos);
      d.replace(d.find(shear), shear.size(), " 0.02 0 11.2E3 ");
    }
    const auto r = kvtest::run_deck(d, "box_shortened_dropped");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console.find("OUT OF EQUILIBRIUM"), std::string::npos) << r.console;
    const double peak = (c.kips ? 1000.0 : 1.0) * peak_axial(r.output, "SHORTENED");
    EXPECT_GT(peak, first_yield);
    EXPECT_LT(peak, 1.03 * first_yield);
  }
}

}  // namespace

namespace {

// The ductility listing of a STABILITY member has nothing to list: its
// notice is printed once per solution (the deck runs four: two pushes, two
// time histories, each printing many steps), not at every printed step.
TEST(StabilityDeck, DuctilityNoticeOncePerSolution) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("energy_stability.dat")), "stability_notice");
  ASSERT_EQ(r.status, 0) << r.console;
  std::size_t count = 0;
  for (std::size_t at = r.output.find("STABILITY ELEMENT DUCTILITY IS NOT AVAILABLE."); at != std::string::npos;
       at = r.output.find("STABILITY ELEMENT DUCTILITY IS NOT AVAILABLE.", at + 1))
    ++count;
  EXPECT_EQ(count, 4u);
}

}  // namespace
