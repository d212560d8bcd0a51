// A step loop that iterates calls the element state (option 4) several times
// from the same committed state before it commits. Each element type must
// then end as if it had been called once with the last increment: the same
// trial words, forces and unbalanced forces, and after the commit the same
// committed words, events, peaks and printed lines. The table drives each
// yielding element past yield and back; a second table checks that option 3
// forms the tangent of the trial state only when the loop asks for it.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "elements/eledsp.h"
#include "elements/inelastic/shear_wall.h"
#include "elements/brace_stand_in.h"
#include "elements/spring_model.h"
#include "materials/brace.h"
#include "materials/local_buckling.h"
#include "materials/matdsp.h"
#include "materials/pass_notes.h"

namespace {

using stest::Node;
using Increment = std::vector<std::pair<int, float>>;
namespace sw = elements::shear_wall;

class Repeat : public stest::SpringModel {
 public:
  // A spring of length 2 along x between nodes 1 and 2, bending about z:
  // KE 100 and PY 10 per unit length give 50 per unit rotation and first
  // yield at a rotation of 0.2; past it KIE 10 gives 5.
  void spring() {
    nodes({{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 2, 0, 0, {7, 8, 9, 10, 11, 12}}}, 12);
    const int set = bilinear(100, 10, 10, 10, 0.1f);
    element(2, "SP", {.set = float(set), .node_i = 1, .node_j = 2, .ktype = 6});
  }
  // A brace 200 long on the stand-in brace material (EA 29000: KE 145): it
  // buckles at -7, and its elongation event comes at 0.5.
  void brace() {
    materials::register_material(8, btest::test_brace);
    nodes({{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 200, 0, 0, {7, 8, 9, 10, 11, 12}}}, 12);
    const int set = material(8, {29000.0f, 7.0f, 0.5f, 0.248f});
    element(8, "BR", {.set = float(set), .node_i = 1, .node_j = 2, .ktype = 1, .length = 1.0f});
  }
  // A wall 5 wide and 10 high (type 3 or 14) on three bilinear sets whose
  // bending (type 3; the open wall: shear) spring yields without hardening.
  void wall(int type) {
    nodes({{1, 0, 0, 10, {1, 2, 3, 4, 5, 6}},
           {2, 5, 0, 10, {7, 8, 9, 10, 11, 12}},
           {3, 5, 0, 0, {13, 14, 15, 16, 17, 18}},
           {4, 0, 0, 0, {19, 20, 21, 22, 23, 24}}},
          24);
    bilinear(1000, 20, 0, 10, 0.0f);
    bilinear(1000, 30, 100, 10, 0.0f);
    bilinear(1000, 1.0e20f, 0, 10, 0.0f);
    const std::array<float, 10> rin{0, 1, 2, 3, 1, 2, 3, 4, 0.5f, 0};
    const int n = ++nelem_;
    kv::ctl(kv::kNELEM) = nelem_;
    kv::izm(eletab_) = nelem_;
    lay_record(n, type, type == 3 ? sw::kWallWords : sw::kOpenWords, rin.data(), "WALL", ltype_check_);
  }

  void state(const Increment& du) {
    step(du);
    kv::zero_words(kv::ctl(kv::kSolVector65), kv::ctl(kv::kNEQ));
    option(elements::kEleState, 1);
  }
  void commit(int istep) {
    kv::solsta().istep = istep;
    option(elements::kEleCommit, 1, true);
  }

  // Every word the model and the solution hold, the printed lines since the
  // last take, and the limit-state points.
  struct Picture {
    std::vector<std::int32_t> words;
    std::string printed;
    std::array<float, 11> lsflag{};
    std::array<std::int32_t, 11> lselem{};
  };
  Picture picture() {
    Picture p;
    for (std::int64_t i = 1; i < kv::ctl(kv::kIZ); ++i) p.words.push_back(kv::izm(i));
    p.printed = take6();
    const kv::Solsta& ss = kv::solsta();
    for (std::size_t k = 0; k < p.lsflag.size() && k < ss.lsflag.size(); ++k) {
      p.lsflag[k] = ss.lsflag[k];
      p.lselem[k] = ss.lselem[k];
    }
    return p;
  }
  static void expect_same(const Picture& once, const Picture& again, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(once.words.size(), again.words.size());
    for (std::size_t i = 0; i < once.words.size(); ++i)
      EXPECT_EQ(once.words[i], again.words[i]) << "ZMATRX word " << i + 1;
    EXPECT_EQ(once.printed, again.printed);
    EXPECT_EQ(once.lsflag, again.lsflag);
    EXPECT_EQ(once.lselem, again.lselem);
  }
};

enum class Kind { spring, brace, wall, open_wall };

struct RepeatCase {
  const char* name;
  Kind kind;
  std::vector<Increment> committed;  // the steps taken and committed first
  Increment a, b;                    // a pass thrown away, then the last one
  bool elastic = false;
};

// Node 2 turns about z (the spring), moves along x (the brace), or the top of
// the wall sways in its plane (x of joints 1 and 2).
Increment turn(float t) { return {{12, t}}; }
Increment pull(float u) { return {{7, u}}; }
Increment sway(float u) { return {{1, u}, {7, u}}; }

class RepeatTable : public Repeat {
 public:
  void TestBody() override {}
  void run(const RepeatCase& rc, bool twice, Picture& after_state, Picture& after_commit) {
    SetUp();
    switch (rc.kind) {
      case Kind::spring: spring(); break;
      case Kind::brace: brace(); break;
      case Kind::wall: wall(3); break;
      case Kind::open_wall: wall(14); break;
    }
    solution(1, rc.elastic);
    int s = 0;
    for (const Increment& du : rc.committed) {
      state(du);
      commit(++s);
    }
    take6();
    if (twice) state(rc.a);
    state(rc.b);
    after_state = picture();
    commit(++s);
    after_commit = picture();
    TearDown();
    materials::register_material(8, nullptr);
    materials::register_builtin_materials();
  }
};

const std::vector<RepeatCase>& repeat_cases() {
  static const std::vector<RepeatCase> cases{
      // Spring: committed past yield (0.45); a reversal past the opposite
      // yield thrown away, then further loading; and the other way round.
      {"SpringReversalThenLoading", Kind::spring, {turn(0.15f), turn(0.3f)}, turn(-0.9f), turn(0.1f)},
      {"SpringLoadingThenReversal", Kind::spring, {turn(0.15f), turn(0.3f)}, turn(0.1f), turn(-0.9f)},
      {"SpringYieldThrownAway", Kind::spring, {turn(0.1f)}, turn(0.5f), turn(0.05f)},
      {"SpringElastic", Kind::spring, {turn(0.1f)}, turn(0.5f), turn(0.05f), true},
      // Brace: past its tension yield; a buckling pass thrown away (no
      // message), or a pass that buckles last (the message once, at the commit).
      {"BraceBucklingThrownAway", Kind::brace, {pull(0.1f), pull(0.3f)}, pull(-0.6f), pull(0.1f)},
      {"BraceBucklesInTheLastPass", Kind::brace, {pull(0.1f), pull(0.3f)}, pull(0.1f), pull(-0.6f)},
      {"BraceElongatesInTheLastPass", Kind::brace, {pull(0.1f), pull(0.3f)}, pull(-0.6f), pull(0.3f)},
      {"BraceReloadsAfterBuckling", Kind::brace, {pull(0.3f), pull(-0.6f)}, pull(0.05f), pull(0.9f)},
      // Walls: the shear spring past yield (a sway of 0.4), then reversed.
      {"WallReversal", Kind::wall, {sway(0.01f), sway(0.5f)}, sway(-1.2f), sway(0.05f)},
      {"WallYieldsInTheLastPass", Kind::wall, {sway(0.01f)}, sway(-0.01f), sway(0.6f)},
      {"OpenWallReversal", Kind::open_wall, {sway(0.01f), sway(0.5f)}, sway(-1.2f), sway(0.05f)},
  };
  return cases;
}

void PrintTo(const RepeatCase& rc, std::ostream* os) { *os << rc.name; }

class RepeatedState : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedState, EndsAsOnePassWithTheLastIncrement) {
  const RepeatCase& rc = GetParam();
  RepeatTable once, twice;
  Repeat::Picture once_state, once_commit, twice_state, twice_commit;
  once.run(rc, false, once_state, once_commit);
  twice.run(rc, true, twice_state, twice_commit);
  Repeat::expect_same(once_state, twice_state, "after the state");
  Repeat::expect_same(once_commit, twice_commit, "after the commit");
}

INSTANTIATE_TEST_SUITE_P(Elements, RepeatedState, testing::ValuesIn(repeat_cases()),
                         [](const testing::TestParamInfo<RepeatCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ the brace's own law

// The brace on its own material law, driven as an iterating step loop drives
// it: a pass thrown away, the tangent of that pass formed into the matrix
// (so the element predicts the last pass's force with it), then the last
// pass. The brace's trial state, its force, and after the commit its
// committed state, printed lines and limit-state point 3 must be those of
// one pass with the last increment alone. Brace 100 long, E 29000, A 1, R 1,
// YS 36, shape 1, MAXDUC 3: KE 290, PY 36, DY 0.124138, DU 0.372414, SLR 100,
// CC = sqrt(2 pi^2 E/YS) = 126.098, first buckling load
// -(1 - 100^2/(2 CC^2)) 36 = -24.6800 at -0.085104, A = (-0.685555,
// -0.685555), B = (-5, -0.18), sAB = -0.117177. The local-buckling tube
// (type 13) on the same member, the same element and the same stepping:
// first buckling at -PY = -36 (A = (-1, -1), B = (-5, -0.15), sAB = -0.2125),
// -0.2 PY from the second cycle; it prints nothing.
struct BraceRepeatCase {
  const char* name;
  std::vector<float> committed;  // end displacements taken and committed first
  float a, b;                    // a pass thrown away, then the last one
  double force;                  // the last pass's force, by hand
  const char* printed;           // a line the commit prints ("" none)
  int type = materials::kBraceType.code;  // the material
};

class BraceRepeat : public Repeat {
 public:
  void TestBody() override {}
  struct Result {
    std::vector<std::int32_t> trial, committed;
    float force = 0.0f;
    std::string printed;
    float ls3 = 0.0f;
  };
  Result run(const BraceRepeatCase& bc, bool twice) {
    SetUp();
    materials::register_material(8, materials::mat08);
    materials::register_material(13, materials::mat13);
    nodes({{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 100, 0, 0, {7, 8, 9, 10, 11, 12}}}, 12);
    // The same slenderness limit either way: sqrt(2 pi^2 E/YS).
    const float cc = std::sqrt(2.0f * 3.1415925f * 3.1415925f * 29000.0f / 36.0f);
    const int set = bc.type == materials::kLocbklType.code
                        ? material(13, {29000.0f, 1.0f, 1.0f, 36.0f, 36.0f, cc, 3.0f, 0.0f})
                        : material(8, {29000.0f, 1.0f, 1.0f, 36.0f, 36.0f, cc, 3.0f, 0.0f, 1.0f});
    element(8, "BR", {.set = float(set), .node_i = 1, .node_j = 2, .ktype = 1, .length = 1.0f});
    solution(1, false);
    materials::hold_pass_notes(true);
    float at = 0.0f;
    int s = 0;
    const auto pass = [&](float to) { state(pull(to - at)); };
    for (float to : bc.committed) {
      pass(to);
      commit(++s);
      materials::print_pass_notes();
      at = to;
    }
    take6();
    const auto trial_tangent = [&] {
      step_mode.trial_tangent = true;
      option(elements::kEleStiff, 1);
      step_mode.trial_tangent = false;
    };
    if (twice) {
      pass(bc.a);
      trial_tangent();
    }
    pass(bc.b);
    Result r;
    const int nstate = iword(1, 12) / 2;
    for (int k = 1; k <= nstate; ++k) r.trial.push_back(std::bit_cast<std::int32_t>(trial(1)[k]));
    r.force = rword(1, 8) + rword(1, 9);  // F + FT
    // The pass's force line shows the matrix it predicted with; the loop
    // forms the last pass's tangent before it commits.
    take6();
    trial_tangent();
    commit(++s);
    materials::print_pass_notes();
    for (int k = 1; k <= nstate; ++k) r.committed.push_back(std::bit_cast<std::int32_t>(committed(1)[k]));
    r.printed = take6();
    r.ls3 = kv::solsta().lsflag[3];
    materials::drop_pass_notes();
    materials::hold_pass_notes(false);
    kv::solsta().lsflag[3] = 0.0f;
    kv::solsta().lselem[3] = 0;
    TearDown();
    materials::register_material(8, nullptr);
    materials::register_builtin_materials();
    return r;
  }
};

const BraceRepeatCase kBraceRepeatCases[] = {
    // Elastic 14.5 committed; a pass into tension yield thrown away; the last
    // buckles at -0.085104 and goes on along A-B to H = -1.611111:
    // 36 (VA + sAB (H - HA)) = -20.7756.
    {"BucklesInTheLastPass", {0.05f}, 0.3f, -0.2f, -20.7756, "BUCKLING LOAD =   -0.246800E+02"},
    // Committed in compression; a pass that buckles thrown away (a negative
    // tangent formed); the last yields at DY and goes on along the plateau:
    // 36 + 0.0001 (0.3 - 0.124138).
    {"YieldsInTheLastPass", {-0.05f}, -0.3f, 0.3f, 36.0000176, ""},
    // On the plateau at 0.3; the last pass turns there (cycle 2), unloads on
    // KE to the cycle-2 buckling load -10.8 at 0.138621 (HA = 1.116667,
    // sAB = 0.12/-6.116667) and goes on along A-B to H = -2.416667.
    {"TurnsOnThePlateauAndBuckles", {0.3f}, 0.6f, -0.3f, -8.30449, "BUCKLING LOAD =   -0.108000E+02"},
    // Buckled and turned back, the last pass passes DU on the plateau:
    // the elongation line and limit-state point 3 at the commit only.
    {"ElongatesInTheLastPass", {0.2f}, -0.5f, 0.5f, 36.0000376, "ELONGATION AT STEP ="},
    // Tube. Elastic 14.5 committed; a yielding pass thrown away; the last
    // buckles at -0.124138 and goes on along A-B (K = -61.625) to -0.2.
    {"TubeBucklesInTheLastPass", {0.05f}, 0.3f, -0.2f, -31.325, "", 13},
    // A buckling pass thrown away; the last yields: 36 + 0.0001 (0.3 - DY).
    {"TubeYieldsInTheLastPass", {-0.05f}, -0.3f, 0.3f, 36.0000176, "", 13},
    // On the plateau at 0.3; the last turns (cycle 2), unloads on KE to
    // -7.2 at 0.151034 (HA = 1.216666, sAB = 0.05/-6.216666) and goes on
    // along A-B to H = -2.416667: 36 (-0.2 + sAB (H - HA)).
    {"TubeTurnsOnThePlateauAndBuckles", {0.3f}, 0.6f, -0.3f, -6.147989, "", 13},
    // Buckled to -0.3 (-25.1625, H -2.416667), grown along A-B: G = (0.55 x
    // 0.3/40 + 0.0002 x 0.09) 1.4 puts E at HE = 5.672383, D at (-0.979621,
    // 0.262489), HH at -2.024420. A pass further along A-B thrown away; the
    // last turns back on KE to C-D (at H = -1.471396), passes D and ends on
    // D-E at H = -0.805556: 36 (1 + 0.110871 (H - HE)).
    {"TubeTurnsOnABOntoDE", {-0.3f}, -0.6f, -0.1f, 10.144341, "", 13},
};

void PrintTo(const BraceRepeatCase& bc, std::ostream* os) { *os << bc.name; }

class BraceRepeated : public testing::TestWithParam<BraceRepeatCase> {};

TEST_P(BraceRepeated, EndsAsOnePassWithTheLastIncrement) {
  const BraceRepeatCase& bc = GetParam();
  BraceRepeat once, twice;
  const BraceRepeat::Result a = once.run(bc, false);
  const BraceRepeat::Result b = twice.run(bc, true);
  EXPECT_NEAR(a.force, bc.force, 1.0e-4 * std::fabs(bc.force));
  EXPECT_EQ(a.trial, b.trial);
  EXPECT_EQ(std::bit_cast<std::int32_t>(a.force), std::bit_cast<std::int32_t>(b.force));
  EXPECT_EQ(a.committed, b.committed);
  EXPECT_EQ(a.printed, b.printed);
  EXPECT_EQ(a.ls3, b.ls3);
  if (*bc.printed != '\0') {
    EXPECT_NE(a.printed.find(bc.printed), std::string::npos) << a.printed;
  }
  EXPECT_EQ(stest::count_of(a.printed, "BUCKLING LOAD"), *bc.printed == 'B' ? 1 : 0) << a.printed;
}

INSTANTIATE_TEST_SUITE_P(Brace, BraceRepeated, testing::ValuesIn(kBraceRepeatCases),
                         [](const testing::TestParamInfo<BraceRepeatCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ trial tangent

class TrialTangent : public Repeat {
 protected:
  void tangent(bool trial) {
    step_mode.trial_tangent = trial;
    option(elements::kEleStiff, 1);
    step_mode.trial_tangent = false;
  }
};

TEST_F(TrialTangent, SpringFormsTheYieldedTangentOnlyWhenAsked) {
  // Committed elastic at 0.1; the state to 0.5 is past yield: KIE/L = 5 in the
  // trial, KE/L = 50 committed.
  spring();
  solution(1, false);
  state(turn(0.1f));
  commit(1);
  state(turn(0.4f));
  tangent(false);
  EXPECT_FLOAT_EQ(term(global_matrix(1), 6, 6), 50.0f);
  tangent(true);
  EXPECT_FLOAT_EQ(term(global_matrix(1), 6, 6), 5.0f);
  EXPECT_FLOAT_EQ(term(global_matrix(1), 6, 12), -5.0f);
  // The next pass (0.7 from the committed 0.1) predicts through the yielded
  // matrix: 5 x 0.7 = 3.5; the spring carries 10 + 5 x 0.6 = 13 from the
  // committed 5, an increment of 8: 4.5 unbalanced, +4.5 at node J.
  state(turn(0.7f));
  EXPECT_NEAR(rword(1, 8), 8.0f, 1e-5f);
  EXPECT_NEAR(unbalanced(12), 4.5f, 1e-5f);
  EXPECT_NEAR(unbalanced(6), -4.5f, 1e-5f);
  // Committed from the yielded pass, the plain option 3 forms the same.
  commit(2);
  tangent(false);
  EXPECT_FLOAT_EQ(term(global_matrix(1), 6, 6), 5.0f);
}

TEST_F(TrialTangent, ElasticSolutionKeepsTheCommittedTangent) {
  spring();
  solution(1, true);
  state(turn(0.5f));
  tangent(true);
  EXPECT_FLOAT_EQ(term(global_matrix(1), 6, 6), 50.0f);
}

TEST_F(TrialTangent, WallFormsItsYieldedShearSpringOnlyWhenAsked) {
  // The sway of 0.4 takes the shear spring past its yield force 30 onto KIE
  // 100; the bending spring stays on KE 1000.
  wall(3);
  solution(1, false);
  state(sway(0.01f));
  commit(1);
  state(sway(0.4f));
  const auto spring = [&](int k, bool trial) {
    const std::int64_t word1 = record(1) + sw::kBase + iword(1, sw::kMstoff + k - 1) - 1;
    return kv::rzm(word1 + (trial ? iword(1, sw::kNhyst) / 2 : 0));
  };
  EXPECT_FLOAT_EQ(spring(2, false), 1000.0f);
  EXPECT_FLOAT_EQ(spring(2, true), 100.0f);
  tangent(false);
  EXPECT_FLOAT_EQ(rword(1, sw::kKtan + 1), 1000.0f);
  tangent(true);
  EXPECT_FLOAT_EQ(rword(1, sw::kKtan + 1), 100.0f);
  EXPECT_FLOAT_EQ(rword(1, sw::kKtan), 1000.0f);
}

}  // namespace
