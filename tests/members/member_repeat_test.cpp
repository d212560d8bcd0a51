// A step loop that iterates determines a member's state several times from
// the same committed state before it commits. Through the calls the
// stability element makes (the family's keeping around the set's driver,
// the trial half copied from the committed one), a member driven with
// increment A and then B must end as one driven with B alone: the same
// words everywhere in ZMATRX (trial half, the set's working words and their
// committed copy), the same end forces and the same printed lines; and after
// the commit again the same words, lines and fault counts. One set of each
// section family, past yield and reversed.
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "base/storage.h"
#include "elements/stability_element.h"
#include "fio/fio.h"
#include "materials/material_type.h"
#include "materials/matdsp.h"
#include "materials/pass_notes.h"
#include "member_fixture.h"
#include "members/member_notices.h"
#include "members/registration.h"
#include "members/steel/stability1_material.h"
#include "support/test_support.h"

namespace {

namespace st = elements::stability;

// The sets, as a deck gives them. The member is 100 long and guided: end B
// moves across the member (element direction 8) without turning, so both
// ends bend equally in double curvature.
// Box 10 x 10 x 0.5, fy 50,000, 2 segments: My = 50,000 x 57.1 = 2.85E6,
// reached at a sway of My L^2 / 6EI = 0.57.
const char* const kStability1 =
    "STABILITY1 2 50000.0 29.0E6 1 10.0 10.0 0.0 0.0 4 5 0.5 0 0 0 0 0\n"
    " 0.0 0.0 0.0 90.25 1 0 0.02 0 11.2E6 1.0 1 1.0 0.0\n";
const char* const kStability2 =
    "STABILITY2 2 50000.0 29.0E6 1 10.0 10.0 0.0 0.0 4 5 0.5 0 0 0 0 0\n"
    " 0.0 0.0 0.0 90.25 1 0 0.02 0 11.2E6 1.0 1 1\n";
// 24 x 16 with 3 + 3 + 2 bars of 1.0, fy 60,000, f'c 4000: cracked well below
// a sway of 0.1, the bars yield near 0.2.
const char* const kConcrete1 =
    "'R/CONCRETE1' 1 60000.0 29.0E6 3 24.0 16.0 0.0 0.0 4 6 4000.0 0.01 0.015 0.0 1.5\n"
    " 0 0.0 0.0 0.0 384.0 0 3 0.0 0 1.5E6 1.0 1 3 1.0 3 1.0 0 0.0 60000.0 1.0 0.0 0.0 0.09\n"
    " 0.5 4.0 0.0 0.0\n";
const char* const kConcrete2 =
    "'R/CONCRETE2' 2 60000.0 29.0E6 3 24.0 16.0 0.0 0.0 4 6 4000.0 0.01 0.015 0.0 1.5\n"
    " 0 0.0 0.0 0.0 384.0 0 3 0.0 0 1.5E6 1.0 1 3 1.0 3 1.0 0 0.0 60000.0 1.0 0.0 0.0 0.09\n"
    " 0.5 4.0 0.0 0.0\n";
// EI 1.0E10, My 1.0E6: yield at a sway of My L^2 / 6EI = 0.167.
const char* const kMomCurv1 =
    "MOMCURVA1 2 4.0E6 1.0E7 1 2000. 1000. 0. 0. 0. 0. 0. 2 1 0 0 0\n"
    "  0. 0. 0. 100. 0 1 0. 0 0. 1. 1 1.\n"
    "0.\n"
    "1.0E6 2.0E6\n"
    "1.0E-4 1.01E-2\n";
const char* const kMomCurv2 =
    "MOMCURVA2 2 4.0E6 1.0E7 1 2000. 1000. 0. 0. 0. 0. 0. 2 1 0 0 0\n"
    "  0. 0. 0. 100. 0 1 0. 0 0. 1. 1 1.\n"
    "0.\n"
    "1.0E6 2.0E6\n"
    "1.0E-4 1.01E-2\n";

struct RepeatCase {
  const char* name;
  int type;
  const char* record;
  std::vector<float> committed;  // sways taken and committed first
  float a, b;                    // a pass thrown away, then the last one
};

void PrintTo(const RepeatCase& rc, std::ostream* os) { *os << rc.name; }

// What the test compares.
struct Picture {
  std::vector<std::int32_t> words;
  std::array<float, 12> p{};
  std::string printed;
  std::string faults;
  int held = 0;
};

class Member : public memtest::MemberOutputTest {
 public:
  void TestBody() override {}
  using MemberOutputTest::output;
  using MemberOutputTest::SetUp;
  using MemberOutputTest::TearDown;

  // Reads the set at the free words, as the structure input does, and sets
  // the member up on the committed half as the element does.
  void read_and_set_up(const RepeatCase& rc) {
    members::register_member_types();
    const auto dir = kvtest::fresh_dir("member_repeat");
    kvtest::write_file(dir / "in.dat", rc.record);
    ASSERT_TRUE(fio::open(5, (dir / "in.dat").string()));
    type_ = rc.type;
    rec_ = kv::reserve(0);
    materials::MatCall c = call(materials::kOptRead, 0);
    kv::izm(rec_) = rc.type;
    nprop_ = c.nprop;
    ASSERT_GT(nprop_, 0);
    kv::reserve(nprop_ + 1);
    half_ = kv::reserve(2 * st::kSectionStateWords);
    fio::close(5);
    std::filesystem::remove_all(dir);
    committed()[st::kLengthWord] = 100.0f;
    ASSERT_EQ(call(materials::kOptInit, half_).error, 0);
    family_ = st::section_family(rc.type);
    ASSERT_NE(family_, nullptr);
    ASSERT_NE(family_->keeping, nullptr);
    family_->keeping->keep(kElement, prop());
  }

  // The element's option 4: the trial half from the committed one, the
  // member from its committed words, end B at sway u.
  void state(float u) {
    if (scribble != nullptr) scribble_loose();
    for (int k = 1; k <= st::kSectionStateWords; ++k) trial()[k] = committed()[k];
    ends_.d = ends_.dl;
    ends_.d[7] = u;
    ends_.p = {};
    family_->keeping->begin_state(kElement, prop());
    call(materials::kOptState, half_ + st::kSectionStateWords);
    family_->keeping->end_state(kElement, false);
  }
  // The element's option 5.
  void commit() {
    family_->keeping->commit(kElement, prop());
    for (int k = 1; k <= st::kSectionStateWords; ++k) committed()[k] = trial()[k];
    ends_.dl = ends_.d;
  }

  Picture picture() {
    Picture p;
    for (std::int64_t i = 1; i < kv::ctl(kv::kIZ); ++i) p.words.push_back(kv::izm(i));
    p.p = ends_.p;
    p.printed = output();
    p.faults = kv::fault_count_line();
    p.held = members::held_notices(kElement);
    return p;
  }

  void run(const RepeatCase& rc, bool twice, Picture& after_state, Picture& after_commit, bool iterating = false,
           bool carried = true) {
    SetUp();
    // An iterating step loop that carries its unbalance (or drops it): the
    // member balances its internal joints by passes from the committed state
    // within each determination.
    mode.whole_step = iterating;
    mode.carry_unbalance = iterating && carried;
    read_and_set_up(rc);
    for (float u : rc.committed) {
      state(u);
      commit();
    }
    if (twice) state(rc.a);
    state(rc.b);
    after_state = picture();
    commit();
    after_commit = picture();
    mode = {};
    TearDown();
  }

  // An iterating step loop's member (its unbalance carried or dropped),
  // read, set up and taken through the committed sways of rc.
  void start_iterating(const RepeatCase& rc, bool carried) {
    SetUp();
    mode.whole_step = true;
    mode.carry_unbalance = carried;
    read_and_set_up(rc);
    for (float u : rc.committed) {
      state(u);
      commit();
    }
  }

  // The element's trace (letter K) in its state determinations.
  bool trace = false;
  // What the element hands on of the step loop at a state determination.
  kv::StepMode mode;
  // The words a family calls loose, filled with NaN in the working words
  // and their committed copy before every determination (none: left alone).
  members::LooseWordsOf scribble = nullptr;
  void scribble_loose() {
    float* p = prop();
    const std::int64_t n = members::own_record_words(p);
    members::LooseWords loose;
    scribble(p, loose);
    for (int k = 0; k < loose.count; ++k) {
      const members::LooseWords::Span& sp = loose.span[static_cast<std::size_t>(k)];
      for (std::int64_t w = sp.first; w < sp.end; ++w) p[w] = p[w + n] = NAN;
    }
  }
  // ZMATRX word of PROP(w) of the set.
  std::int64_t prop_word(std::int64_t w) const { return rec_ + w; }
  const materials::EndVectors& ends() const { return ends_; }

  float* committed() const { return kv::rptr(half_) - 1; }
  float* trial() const { return kv::rptr(half_ + st::kSectionStateWords) - 1; }
  float* prop() const { return kv::rptr(rec_ + 1) - 1; }

 private:
  static constexpr int kElement = 7;
  materials::MatCall call(int iopt, std::int64_t sta) {
    materials::MatCall c;
    c.iopt = iopt;
    c.set = 1;
    c.ielno = iopt == materials::kOptRead ? -1 : kElement;
    c.new_type = true;
    c.prop = rec_ + 1;
    c.nprop = nprop_;
    c.sta = sta;
    c.ends = &ends_;
    c.debug = trace && iopt == materials::kOptState;
    c.mode = mode;
    materials::material_driver(type_)(c);
    return c;
  }
  int type_ = 0;
  std::int64_t rec_ = 0, half_ = 0;
  int nprop_ = 0;
  materials::EndVectors ends_;
  const st::SectionFamily* family_ = nullptr;
};

void expect_same(const Picture& once, const Picture& again, const char* when) {
  SCOPED_TRACE(when);
  ASSERT_EQ(once.words.size(), again.words.size());
  int differing = 0;
  for (std::size_t i = 0; i < once.words.size(); ++i) {
    if (once.words[i] != again.words[i] && ++differing <= 5) ADD_FAILURE() << "ZMATRX word " << i + 1;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(once.p, again.p);
  EXPECT_EQ(once.printed, again.printed);
  EXPECT_EQ(once.faults, again.faults);
  EXPECT_EQ(once.held, again.held);
}

const std::vector<RepeatCase>& repeat_cases() {
  static const std::vector<RepeatCase> cases{
      // Past yield, then a reversal past the other side thrown away and a
      // further push kept; and the push thrown away, the reversal kept.
      {"Stability1ReversalThrownAway", 12, kStability1, {0.3f, 0.9f}, -1.0f, 1.3f},
      {"Stability1ReversesLast", 12, kStability1, {0.3f, 0.9f}, 1.3f, -1.0f},
      {"Stability1YieldThrownAway", 12, kStability1, {0.3f}, 1.2f, 0.4f},
      {"Stability2ReversalThrownAway", 120, kStability2, {0.3f, 0.9f}, -1.0f, 1.3f},
      {"Stability2ReversesLast", 120, kStability2, {0.3f, 0.9f}, 1.3f, -1.0f},
      {"Stability2YieldThrownAway", 120, kStability2, {0.3f}, 1.2f, 0.4f},
      {"Concrete1ReversalThrownAway", 17, kConcrete1, {0.05f, 0.6f}, -1.0f, 1.5f},
      {"Concrete1ReversesLast", 17, kConcrete1, {0.05f, 0.6f}, 1.5f, -1.0f},
      {"Concrete1YieldThrownAway", 17, kConcrete1, {0.05f}, 1.0f, 0.1f},
      {"Concrete2ReversalThrownAway", 170, kConcrete2, {0.05f, 0.6f}, -1.0f, 1.5f},
      {"Concrete2ReversesLast", 170, kConcrete2, {0.05f, 0.6f}, 1.5f, -1.0f},
      {"MomCurv1ReversalThrownAway", 18, kMomCurv1, {0.1f, 0.5f}, -1.0f, 1.0f},
      {"MomCurv1ReversesLast", 18, kMomCurv1, {0.1f, 0.5f}, 1.0f, -1.0f},
      {"MomCurv2YieldThrownAway", 180, kMomCurv2, {0.1f}, 0.8f, 0.15f},
      {"MomCurv2ReversesLast", 180, kMomCurv2, {0.1f, 0.5f}, 1.0f, -1.0f},
  };
  return cases;
}

// The row of the table of that name.
const RepeatCase& repeat_case(std::string_view name) {
  for (const RepeatCase& rc : repeat_cases()) {
    if (name == rc.name) return rc;
  }
  ADD_FAILURE() << "no repeat case " << name;
  return repeat_cases().front();
}

class MemberRepeat : public testing::TestWithParam<RepeatCase> {};

// The member determined twice from one committed state (a first increment
// thrown away) ends as once, in its words, forces, report and notices.
void expect_once_as_twice(const RepeatCase& rc, bool iterating, bool carried) {
  Member once, twice;
  Picture once_state, once_commit, twice_state, twice_commit;
  once.run(rc, false, once_state, once_commit, iterating, carried);
  twice.run(rc, true, twice_state, twice_commit, iterating, carried);
  expect_same(once_state, twice_state, "after the state");
  expect_same(once_commit, twice_commit, "after the commit");
}

TEST_P(MemberRepeat, EndsAsOnePassWithTheLastIncrement) { expect_once_as_twice(GetParam(), false, true); }

TEST_P(MemberRepeat, EndsAsOnePassWithTheLastIncrementWhileIterating) {
  expect_once_as_twice(GetParam(), true, true);
}

TEST_P(MemberRepeat, EndsAsOnePassWithTheLastIncrementWhileIteratingWithTheUnbalanceDropped) {
  expect_once_as_twice(GetParam(), true, false);
}

INSTANTIATE_TEST_SUITE_P(Families, MemberRepeat, testing::ValuesIn(repeat_cases()),
                         [](const testing::TestParamInfo<RepeatCase>& i) { return std::string(i.param.name); });

// The rows above must cross yield: a pass past yield leaves a tangent in the
// trial half below the committed one (which option 3 forms from unless the
// loop asks for the trial one), and the first-yield report of a steel member
// is held until the commit, then printed once.
TEST(MemberRepeatRows, YieldLeavesTheTrialTangentAndTheReportToTheCommit) {
  const RepeatCase& rc = repeat_case("Stability1YieldThrownAway");
  Member m;
  m.SetUp();
  m.read_and_set_up(rc);
  m.state(rc.committed[0]);
  m.commit();
  const int sway = st::tangent_word(8, 8);
  const float elastic = m.committed()[sway];
  ASSERT_GT(elastic, 0.0f);
  m.state(rc.a);
  EXPECT_LT(m.trial()[sway], 0.8f * elastic);
  EXPECT_EQ(m.committed()[sway], elastic);
  EXPECT_EQ(m.output().find("REACHES FIRST YIELD"), std::string::npos);
  EXPECT_GT(members::held_notices(7), 0);
  m.state(rc.b);  // back below yield: nothing held
  EXPECT_EQ(members::held_notices(7), 0);
  m.state(rc.a);
  m.commit();
  const std::string out = m.output();
  const auto first = out.find("REACHES FIRST YIELD");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("REACHES FIRST YIELD", first + 1), std::string::npos);
  EXPECT_EQ(m.committed()[sway], m.trial()[sway]);
  m.TearDown();
}

}  // namespace

namespace {

// The passes do run while the loop iterates: a member taken
// past yield in one determination ends elsewhere than the one pass, and in
// the guided (double-curvature) member both ends carry the same moment.
TEST(MemberRepeatRows, IteratingPassesBalanceTheInternalJoints) {
  // Three segments: the internal joints at the thirds are not balanced by
  // symmetry once the end segments yield.
  const std::string steel = std::string("STABILITY1 3") + (kStability1 + 12);
  const std::string mc = std::string("MOMCURVA2 3") + (kMomCurv2 + 11);
  const RepeatCase rows[] = {{"Stability1", 12, steel.c_str(), {0.3f}, 0.0f, 1.2f},
                             {"MomCurv2", 180, mc.c_str(), {0.1f}, 0.0f, 0.8f}};
  for (const RepeatCase& rc : rows) {
    SCOPED_TRACE(rc.name);
    Member one, passes;
    Picture one_state, one_commit, passes_state, passes_commit;
    one.run(rc, false, one_state, one_commit, false);
    passes.run(rc, false, passes_state, passes_commit, true);
    EXPECT_NE(one_state.p, passes_state.p);
    float largest = 0.0f;
    int k = 0;
    for (int i : {3, 4, 5}) {
      if (std::fabs(passes_state.p[static_cast<std::size_t>(i)]) > largest) {
        largest = std::fabs(passes_state.p[static_cast<std::size_t>(i)]);
        k = i;
      }
    }
    ASSERT_GT(largest, 0.0f);
    EXPECT_NEAR(std::fabs(passes_state.p[static_cast<std::size_t>(k + 6)]), largest, 2e-3f * largest);
  }
}

}  // namespace

namespace {

// A steel member with sections at both ends of its 3 segments, guided:
// past yield a segment has one end yielded and the other not, and the
// member holds its internal joints to 1E-5 of its segment forces. It
// corrects them by the exact derivative of its segments' forces, each end
// moment following its own end's rigidity, so the corrections converge
// quadratically (Newton's): two to four corrections, where the symmetric
// tangent, which shares the two ends' rigidities, closes in by a fixed
// fraction a pass (7 and 8 passes here). The element's trace prints every
// segment's matrix once a pass.
TEST(MemberRepeatRows, NodalEndSteelMemberBalancesItsJointsInFewPasses) {
  const int nseg = 3;
  const std::string steel = std::string("STABILITY2 3") + (kStability2 + 12);
  // Past yield and pushed on, from a committed sway before or after yield.
  const RepeatCase rows[] = {{"PushedOn", 120, steel.c_str(), {0.3f, 0.9f}, 0.0f, 1.3f},
                             {"YieldingWithinTheStep", 120, steel.c_str(), {0.3f}, 0.0f, 1.2f}};
  for (const RepeatCase& rc : rows) {
    SCOPED_TRACE(rc.name);
    Member m;
    m.start_iterating(rc, false);
    m.trace = true;
    const std::size_t before = m.output().size();
    m.state(rc.b);
    const std::string out = m.output();
    int matrices = 0;
    for (std::size_t at = out.find(" THE SEGMENT RTSKR MATRIX:", before); at != std::string::npos;
         at = out.find(" THE SEGMENT RTSKR MATRIX:", at + 1)) {
      ++matrices;
    }
    EXPECT_GE(matrices / nseg, 2);
    EXPECT_LE(matrices / nseg, 5);
    // Balanced: in double curvature both ends carry the same moment.
    const materials::EndVectors& e = m.ends();
    float largest = 0.0f;
    std::size_t k = 0;
    for (std::size_t i : {3u, 4u, 5u}) {
      if (std::fabs(e.p[i]) > largest) {
        largest = std::fabs(e.p[i]);
        k = i;
      }
    }
    ASSERT_GT(largest, 0.0f);
    EXPECT_NEAR(std::fabs(e.p[k + 6]), largest, 2e-3f * largest);
    m.TearDown();
  }
}

}  // namespace

namespace {

// A trial pass that cannot carry its axial force (a correction that
// overshoots) ends nothing: the step determines the state again, and what
// that pass noted goes with it. Only the pass the step keeps ends the
// solution, with its lines and its count.
TEST(MemberRepeatRows, AnEndOfTheSolutionGoesWithThePassTheStepKeeps) {
  Member m;
  m.SetUp();
  const int errors = kv::fault_count().errors;
  const auto pass = [](const char* said) {
    materials::begin_pass(1);
    members::hold_notices(7);
    if (said != nullptr) members::end_solution(std::string(" *** THE SOLUTION ENDS: ") + said, said);
    const bool ends = members::solution_ends();
    members::release_notices();
    materials::end_pass();
    return ends;
  };
  materials::hold_pass_notes(true);
  EXPECT_TRUE(pass("TRIAL"));
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 0);
  EXPECT_FALSE(pass(nullptr));
  materials::print_pass_notes();
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 0);
  EXPECT_EQ(kv::fault_count().errors, errors);
  EXPECT_TRUE(pass("KEPT"));
  materials::print_pass_notes();
  materials::hold_pass_notes(false);
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 1);
  EXPECT_EQ(kv::fault_count().errors, errors + 1);
  const std::string out = m.output();
  EXPECT_EQ(out.find("TRIAL"), std::string::npos);
  EXPECT_NE(out.find(" *** THE SOLUTION ENDS: KEPT"), std::string::npos) << out;
  kv::ctl(kv::kISTOP) = 0;
  m.TearDown();
}

}  // namespace

namespace {

// The words a steel family leaves out of the copies between a member's
// working words and their committed copy carry no state: filled with NaN
// before every determination (pushed past yield, reversed, thrown away and
// taken again, while the loop iterates), they change no other word, no end
// force and no line printed.
TEST(MemberRepeatRows, LooseWordsOfTheSteelFamiliesCarryNoState) {
  struct Row {
    const RepeatCase& rc;
    members::LooseWordsOf loose;
  };
  // Both members under law 2 (Ramberg-Osgood, exponent 10), whose fibres
  // keep their history in the record.
  auto under_law_2 = [](std::string record) {
    return record.replace(record.find(" 1 0 0.02 0 "), 12, " 1 2 0.02 10 ");
  };
  const std::string ro1 = under_law_2(kStability1), ro2 = under_law_2(kStability2);
  const RepeatCase ramberg_osgood1{"Stability1RambergOsgood", 12, ro1.c_str(), {0.3f, 0.9f}, -1.0f, 1.3f};
  const RepeatCase ramberg_osgood2{"Stability2RambergOsgood", 120, ro2.c_str(), {0.3f, 0.9f}, -1.0f, 1.3f};
  const Row rows[] = {{repeat_case("Stability1ReversalThrownAway"), members::stability1_loose_words},
                      {repeat_case("Stability1ReversesLast"), members::stability1_loose_words},
                      {ramberg_osgood1, members::stability1_loose_words},
                      {repeat_case("Stability2ReversalThrownAway"), members::stability2_loose_words},
                      {repeat_case("Stability2ReversesLast"), members::stability2_loose_words},
                      {ramberg_osgood2, members::stability2_loose_words}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rc.name);
    for (bool carried : {true, false}) {
      SCOPED_TRACE(carried ? "carried" : "dropped");
      Member plain, scribbled;
      scribbled.scribble = r.loose;
      Picture plain_state, plain_commit, scribbled_state, scribbled_commit;
      plain.run(r.rc, true, plain_state, plain_commit, true, carried);
      // The loose words' ZMATRX words, found on a set read afresh.
      Member layout;
      layout.SetUp();
      layout.read_and_set_up(r.rc);
      float* p = layout.prop();
      const std::int64_t n = members::own_record_words(p);
      members::LooseWords loose;
      r.loose(p, loose);
      ASSERT_GT(loose.count, 0);
      std::vector<bool> skip(plain_state.words.size(), false);
      std::int64_t words = 0;
      for (int k = 0; k < loose.count; ++k) {
        const members::LooseWords::Span& sp = loose.span[static_cast<std::size_t>(k)];
        for (std::int64_t w = sp.first; w < sp.end; ++w, ++words) {
          for (std::int64_t at : {layout.prop_word(w), layout.prop_word(w + n)}) {
            ASSERT_LE(static_cast<std::size_t>(at), skip.size());
            skip[static_cast<std::size_t>(at - 1)] = true;
          }
        }
      }
      layout.TearDown();
      EXPECT_GT(words, 0);
      scribbled.run(r.rc, true, scribbled_state, scribbled_commit, true, carried);
      for (auto [a, b] : {std::pair{&plain_state, &scribbled_state}, std::pair{&plain_commit, &scribbled_commit}}) {
        for (std::size_t i = 0; i < skip.size(); ++i) {
          if (skip[i]) a->words[i] = b->words[i] = 0;
        }
        expect_same(*a, *b, a == &plain_state ? "after the state" : "after the commit");
      }
    }
  }
}

}  // namespace

namespace {

// R/C sections at the segment ends split each segment's strain between them:
// a cracked member lengthens as it sways, and its axial force follows the
// sway where the sway's shear does not follow the axial increment. The state
// words hold the tangent's symmetric part; the rest handed to the static
// loop must make up the forces' derivative. The end forces of a guided sway
// u -+ h, differenced, against the column of end B's sway: pushed past yield,
// and on the way back.
TEST(MemberTangentRest, MakesUpTheDerivativeOfTheEndForces) {
  struct Row {
    const char* name;
    std::vector<float> committed;
    float u;
  };
  const Row rows[] = {{"Pushed", {0.05f, 0.6f}, 0.62f}, {"OnTheWayBack", {0.05f, 0.6f, 0.2f}, 0.18f}};
  constexpr float kH = 2.0e-3f;
  constexpr int kElementNo = 7;
  constexpr int kSway = 8;  // end B across the member, element direction 8
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Member m;
    st::reserve_tangent_remainder(kElementNo);
    m.start_iterating({r.name, 170, kConcrete2, r.committed, 0.0f, 0.0f}, true);
    m.state(r.u - kH);
    const std::array<float, 12> below = m.ends().p;
    m.state(r.u + kH);
    const std::array<float, 12> above = m.ends().p;
    m.state(r.u);
    const float* rest = st::tangent_remainder(kElementNo);
    ASSERT_NE(rest, nullptr);
    for (int i : {1, 6, 7, 12}) {  // axial forces, moments about z
      SCOPED_TRACE(i);
      const double fd = (above[static_cast<std::size_t>(i - 1)] - below[static_cast<std::size_t>(i - 1)]) / (2.0 * kH);
      const double s = m.trial()[i <= kSway ? st::tangent_word(i, kSway) : st::tangent_word(kSway, i)];
      const double whole = s + rest[(i - 1) * 12 + kSway - 1];
      EXPECT_NEAR(whole, fd, (i == 1 || i == 7 ? 0.03 : 0.015) * std::fabs(fd));
      // The symmetric part alone misses the axial force's by far.
      if (i == 1 || i == 7) {
        EXPECT_GT(std::fabs(s - fd), 0.1 * std::fabs(fd));
      }
    }
    m.TearDown();
  }
}

}  // namespace
