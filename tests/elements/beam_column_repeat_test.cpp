// The inelastic beam-column's state determination as a step loop uses it,
// over both member types and every bending hinge model:
// called again within a step from the same committed state with another
// increment, it gives what one call with that increment gives and leaves no
// other trace; what it finds (events, limit points, plastic rotations, the
// interaction code) is latched by the commit from the last call alone. And
// the tangent option forms from the trial state when the loop asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/globals.h"
#include "elements/beam_column_model.h"
#include "elements/eledsp.h"
#include "elements/inelastic/beam_column.h"
#include "elements/inelastic/ie3dbeam.h"
#include "elements/inelastic/mr_end.h"
#include "materials/hinge.h"
#include "materials/ia_biln.h"
#include "materials/long_owjg.h"
#include "materials/short_owjg_mr2.h"
#include "materials/takeda.h"

namespace {

using namespace elements::beam_column;

enum class Model { ia_biln, hinge, mr2, takeda, long_owjg };

struct RepeatCase {
  const char* name;
  int type;        // 9 or 10
  Model model;     // of the four bending ends
  float code;      // IA_BILN interaction code of the bending sets
  float first;     // RY of node 1 in the committed step (MY-A; the other ends in proportion)
  float a;         // the increment of the pass thrown away ...
  float b;         // ... and of the one kept
  bool whole_step = false;  // as a step loop that iterates calls it (the plane solved over the step)
  float sp = 0.05f;         // IA_BILN post-yield ratio
  float code_b = -1.0f;     // IA_BILN code and ratio of the B ends (-1: as the A ends)
  float sp_b = -1.0f;
};

// EI = 3.0E9 (E 3.0E7, TI 100) on L = 100: 4EI/L = 1.2E8 per radian against
// a yield moment of 1.0E6, so MY-A yields near 0.0083 rad and the opposite
// limit of a yielded end lies 2.0E6 / 1.2E8 = 0.0167 back. Every case
// commits a step past yield, then tries a pass and keeps another: past the
// opposite limit then back, a reversal then on past yield, an elastic
// unloading then a reversal across the opposite limit. The IA_BILN law B
// cases run again as an iterating step loop calls them, which solves each
// plane over the whole step (with and without a post-yield ratio); the
// series hinges (HINGE, MR2, TAKEDA, LONG_OWJG) solve their planes over the
// whole step in every pass, and are taken both ways.
const std::array<RepeatCase, 31> kCases{{
    {"IaBilnLawBReversesThenLoads", 9, Model::ia_biln, 1.0f, 0.02f, -0.04f, 0.01f},
    {"IaBilnLawBLoadsThenReverses", 9, Model::ia_biln, 1.0f, 0.02f, 0.01f, -0.04f},
    {"IaBilnLawAFamilyOneSurfaceInAPassThrownAway", 9, Model::ia_biln, 2.0f, 0.002f, 0.03f, 0.001f},
    {"IaBilnPmFamily", 9, Model::ia_biln, 4.0f, 0.02f, 0.03f, -0.03f},
    {"HingeReversesThenLoads", 9, Model::hinge, 0.0f, 0.02f, -0.04f, 0.01f},
    {"HingeLoadsThenReverses", 9, Model::hinge, 0.0f, 0.02f, 0.01f, -0.04f},
    {"Mr2ReversesThenLoads", 9, Model::mr2, 0.0f, 0.02f, -0.04f, 0.01f},
    {"ReducedIaBiln", 10, Model::ia_biln, 1.0f, 0.02f, -0.04f, 0.01f},
    {"ReducedMr2", 10, Model::mr2, 0.0f, 0.02f, 0.01f, -0.04f},
    {"TakedaReversesThenLoads", 9, Model::takeda, 0.0f, 0.005f, -0.01f, 0.003f},
    {"LongOwjgLoadsThenReverses", 9, Model::long_owjg, 0.0f, 0.02f, 0.01f, -0.04f},
    {"ReducedTakeda", 10, Model::takeda, 0.0f, 0.005f, 0.003f, -0.01f},
    {"IaBilnWholeStepReversesThenLoads", 9, Model::ia_biln, 1.0f, 0.02f, -0.04f, 0.01f, true},
    {"IaBilnWholeStepLoadsThenReverses", 9, Model::ia_biln, 1.0f, 0.02f, 0.01f, -0.04f, true},
    {"IaBilnFlatWholeStepReversesThenLoads", 9, Model::ia_biln, 1.0f, 0.02f, -0.04f, 0.01f, true, 0.0f},
    {"IaBilnFlatWholeStepLoadsThenReverses", 9, Model::ia_biln, 1.0f, 0.02f, 0.01f, -0.04f, true, 0.0f},
    {"ReducedIaBilnWholeStep", 10, Model::ia_biln, 1.0f, 0.02f, -0.04f, 0.01f, true},
    {"HingeWholeStepReversesAcrossTheOppositeLimit", 9, Model::hinge, 0.0f, 0.02f, 0.01f, -0.04f, true},
    {"Mr2LoadsThenReverses", 9, Model::mr2, 0.0f, 0.02f, 0.01f, -0.04f, true},
    {"TakedaLoadsThenReverses", 9, Model::takeda, 0.0f, 0.005f, 0.003f, -0.01f, true},
    {"LongOwjgReversesThenLoads", 9, Model::long_owjg, 0.0f, 0.02f, -0.04f, 0.01f, true},
    {"ReducedLongOwjg", 10, Model::long_owjg, 0.0f, 0.02f, 0.01f, -0.04f, true},
    {"ReducedMr2ReversesThenLoads", 10, Model::mr2, 0.0f, 0.02f, -0.04f, 0.01f, true},
    {"IaBilnLawAWholeStepReversesAcrossTheOppositeLimit", 9, Model::ia_biln, 2.0f, 0.02f, 0.01f, -0.04f, true},
    {"IaBilnLawAWholeStepReversesThenLoads", 9, Model::ia_biln, 2.0f, 0.02f, -0.04f, 0.01f, true},
    // Pairs whose ends the plane does not solve as one member: split by the
    // committed terms, which is a function of the committed state and the
    // increment too.
    {"IaBilnLawAAtALawBAtB", 9, Model::ia_biln, 2.0f, 0.02f, 0.01f, -0.04f, true, 0.05f, 1.0f},
    {"IaBilnElasticEndBesideAYieldingOne", 9, Model::ia_biln, 1.0f, 0.02f, -0.04f, 0.01f, true, 0.05f, 0.0f},
    {"IaBilnNegativeRatio", 9, Model::ia_biln, 1.0f, 0.02f, 0.01f, -0.04f, true, -0.05f},
    {"IaBilnCodeTwoWithoutRatioBesideLawB", 9, Model::ia_biln, 2.0f, 0.02f, -0.04f, 0.01f, true, 0.0f, 4.0f, 0.0f},
    {"IaBilnNoRatioAtOneEndOnly", 9, Model::ia_biln, 1.0f, 0.02f, 0.01f, -0.04f, true, 0.05f, 1.0f, 0.0f},
    {"ReducedIaBilnLawAAtALawBAtB", 10, Model::ia_biln, 2.0f, 0.02f, -0.04f, 0.01f, true, 0.05f, 1.0f},
}};

class BeamColumnRepeat : public bctest::ColumnModel, public ::testing::WithParamInterface<RepeatCase> {
 protected:
  BeamColumnRepeat() : ColumnModel("beam_column_repeat") {}

  void build(const RepeatCase& c) {
    material_table(5);
    for (int set = 1; set <= 4; ++set) {
      if (c.model == Model::ia_biln) {
        const bool end_b = set % 2 == 0;
        auto p = bctest::ia_biln_prop(end_b && c.code_b >= 0.0f ? c.code_b : c.code, 3.0e7f, 100.0f, 1.0e6f);
        p[1] = end_b && c.sp_b != -1.0f ? c.sp_b : c.sp;
        p[9] = 8.0e5f;  // A0 of the P-M line M = 8.0E5 + 0.1 (-P)
        p[10] = 0.1f;
        material_record(set, materials::kIaBilnType.code, p.data(), p.size(), 60);
      } else if (c.model == Model::takeda) {
        // EI 3.0E9; cracking at 3.0E5 / 1.0E-4, yield at 1.0E6 / 6.0E-4,
        // ultimate 1.2E6 / 1.0E-2 (per unit length), with the slopes the
        // set's reader derives.
        std::array<float, 13> p{3.0e9f, 3.0e5f, 1.0e-4f, 1.0e6f, 6.0e-4f, 1.2e6f, 1.0e-2f};
        p[7] = p[1] / p[2];
        p[8] = (p[3] - p[1]) / (p[4] - p[2]);
        p[9] = (p[5] - p[3]) / (p[6] - p[4]);
        p[10] = (p[1] + p[3]) / (p[2] + p[4]);
        p[11] = p[1] * p[2] / 2.0f + (p[1] + p[3]) * 0.5f * (p[4] - p[2]);
        material_record(set, materials::kTakedaType.code, p.data(), p.size(), 60);
      } else if (c.model == Model::long_owjg) {
        // HA 1/180 rad, VA 1.0E6, no failure.
        const std::array<float, 4> p{0.0055555556f, 1.0e6f, 0.0f, 0.0f};
        material_record(set, materials::kLongOwjgType.code, p.data(), p.size(), 60);
      } else {
        // HA 1/1000 rad, VA 1.0E6, RATIO 0.05, no failure, EI 3.0E9, a
        // plastic-rotation capacity of 0.01 (exceeded on the way out).
        std::array<float, 58> p{};
        p[0] = 0.001f;
        p[1] = 1.0e6f;
        p[2] = 0.05f;
        p[5] = 3.0e9f;
        p[6] = 0.01f;
        const int type = c.model == Model::hinge ? materials::kHingeType.code : materials::kShortOwjgMr2Type.code;
        material_record(set, type, p.data(), c.model == Model::hinge ? 58 : 7, 60);
      }
    }
    axial_set();
    nwords_ = c.type == 9 ? elements::ie3dbeam::kRecordWords : elements::mr_end::kRecordWords;
    column(c.type, nwords_);
    ASSERT_GT(iword(1, kPosA), 0) << unit6();
    solution_tables(1);
    const int neq = kv::ctl(kv::kNEQ);
    kv::ctl(kv::kSolVector65) = static_cast<std::int32_t>(take(neq));
    words_ = nwords_ + iword(1, kNhyst);
  }

  // The step's increments: both ends of both planes turn and the column
  // shortens with the rotation.
  void increments(float r) {
    for (int eq = 1; eq <= 12; ++eq) disp(eq) = 0.0f;
    disp(5) = r;
    disp(11) = 0.5f * r;
    disp(4) = 0.7f * r;
    disp(10) = -0.3f * r;
    disp(9) = -0.002f * std::fabs(r) / 0.02f;
  }

  // What one call leaves: the record's words, the unbalance, limit points and
  // the printed text since `from`.
  struct Trace {
    std::vector<std::uint32_t> words;
    std::vector<std::uint32_t> funbal;
    std::array<float, 7> lsflag{};
    std::string printed;
    bool new_stiffness = false;
  };
  Trace trace(std::size_t from) {
    Trace t;
    t.words.resize(static_cast<std::size_t>(words_));
    std::memcpy(t.words.data(), kv::rptr(record(1)), t.words.size() * sizeof(float));
    const int neq = kv::ctl(kv::kNEQ);
    t.funbal.resize(static_cast<std::size_t>(neq));
    std::memcpy(t.funbal.data(), kv::rptr(kv::ctl(kv::kSolVector65)), t.funbal.size() * sizeof(float));
    for (std::size_t k = 0; k < t.lsflag.size() && k < kv::solsta().lsflag.size(); ++k) t.lsflag[k] = kv::solsta().lsflag[k];
    t.printed = unit6().substr(from);
    t.new_stiffness = tangent_changed;
    return t;
  }
  void restore(const Trace& t) {
    std::memcpy(kv::rptr(record(1)), t.words.data(), t.words.size() * sizeof(float));
    for (std::size_t k = 0; k < t.lsflag.size() && k < kv::solsta().lsflag.size(); ++k) kv::solsta().lsflag[k] = t.lsflag[k];
    tangent_changed = t.new_stiffness;
  }
  void state(float r) {
    increments(r);
    const int neq = kv::ctl(kv::kNEQ);
    std::fill(kv::rptr(kv::ctl(kv::kSolVector65)), kv::rptr(kv::ctl(kv::kSolVector65)) + neq, 0.0f);
    option(elements::kEleState, 1);
  }

  int nwords_ = 0;
  int words_ = 0;
};

// The printed text less the line the TAKEDA material itself prints within
// its state option when a step's walk takes more than five events: that is
// the material's own (made repeatable apart), not the element's.
std::string element_text(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size() - 1;
    const std::string line = text.substr(at, end - at + 1);
    if (line.find("CYCLES IN MAT06") == std::string::npos) out += line;
    at = end + 1;
  }
  return out;
}

// The first word at which two traces differ (-1: none).
int first_difference(const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y) {
  if (x.size() != y.size()) return -2;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i]) return static_cast<int>(i);
  return -1;
}

TEST_P(BeamColumnRepeat, ASecondPassGivesWhatOnePassGivesAndTheCommitLatchesIt) {
  const RepeatCase& c = GetParam();
  build(c);
  if (HasFatalFailure()) return;
  step_mode.whole_step = c.whole_step;
  kv::solsta().istep = 1;
  state(c.first);
  option(elements::kEleCommit, 1);
  kv::solsta().istep = 2;
  const Trace committed = trace(0);

  // Two passes: a thrown-away one with A, then B.
  state(c.a);
  state(c.b);
  const Trace two = trace(committed.printed.size());
  option(elements::kEleCommit, 1);
  const Trace two_committed = trace(committed.printed.size());

  // One pass with B from the same committed state.
  restore(committed);
  const std::size_t mark = unit6().size();
  state(c.b);
  const Trace one = trace(mark);
  option(elements::kEleCommit, 1);
  const Trace one_committed = trace(mark);

  EXPECT_EQ(first_difference(two.words, one.words), -1) << "trial words, forces and the record";
  EXPECT_EQ(first_difference(two.funbal, one.funbal), -1) << "unbalance";
  EXPECT_EQ(two.new_stiffness, one.new_stiffness);
  // A state determination prints nothing and takes no limit point.
  EXPECT_EQ(element_text(two.printed), "");
  EXPECT_EQ(element_text(one.printed), "");
  EXPECT_EQ(two.lsflag, committed.lsflag);
  // The commits alike: committed words, events, limit points.
  EXPECT_EQ(first_difference(two_committed.words, one_committed.words), -1) << "committed words";
  EXPECT_EQ(element_text(two_committed.printed.substr(two.printed.size())),
            element_text(one_committed.printed.substr(one.printed.size())));
  EXPECT_EQ(two_committed.lsflag, one_committed.lsflag);
  // The step past yield moved the states: the case crosses yield.
  EXPECT_NE(first_difference(committed.words, one_committed.words), -1);
}

INSTANTIATE_TEST_SUITE_P(Models, BeamColumnRepeat, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The events of a step reach the report once, at its commit, from its last
// pass: a HINGE end first pushed beyond its capacity by a pass thrown away
// and then kept within it reports its first yield and no capacity event.
class BeamColumnEvents : public BeamColumnRepeat {
 protected:
  // End A of MY turned by ry in one step, then the tangent the loop asks for.
  void trial_tangent_after(float ry) {
    kv::solsta().istep = 1;
    for (int eq = 1; eq <= 12; ++eq) disp(eq) = 0.0f;
    disp(5) = ry;
    option(elements::kEleState, 1);
    step_mode.trial_tangent = true;
    option(elements::kEleStiff, 1);
    step_mode.trial_tangent = false;
  }
  // MY's pair (A-A, A-B, B-B) in the matrix the loop's last formation of a
  // trial tangent gave it (asked again from the same trial state, the element
  // forms nothing new).
  std::array<float, 3> trial_pair() {
    step_mode.trial_tangent = true;
    const std::vector<float> k = expanded_matrix<float>(1, elements::kEleStiff);
    step_mode.trial_tangent = false;
    return {term(k, 5, 5), term(k, 5, 11), term(k, 11, 11)};
  }
};

TEST_F(BeamColumnEvents, APassThrownAwayLeavesNoEvent) {
  build({"", 9, Model::hinge, 0.0f, 0.0f, 0.0f, 0.0f});
  if (HasFatalFailure()) return;
  kv::solsta().istep = 1;
  const std::size_t mark = unit6().size();
  state(0.05f);  // far past the capacity: 0.05 - 0.0083 > 0.01
  state(0.012f);  // just past yield
  option(elements::kEleCommit, 1);
  const std::string out = unit6().substr(mark);
  EXPECT_NE(out.find("YIELD AT END A"), std::string::npos) << out;
  EXPECT_EQ(out.find("PLASTIC ROTATION"), std::string::npos) << out;
  EXPECT_EQ(kv::solsta().lsflag[3], 0.0f);
  EXPECT_NE(kv::solsta().lsflag[2], 0.0f);
}

// Option 3 with the step mode's trial_tangent forms from the trial state: an
// IA_BILN end A yielded in the trial gives the pair 4pEI/L, 2pEI/L and
// 3EI(1-p)/L + 4pEI/L (p = 0.05: 6.0E6, 3.0E6, 9.15E7); without it the
// committed (elastic) pair 1.2E8, 6.0E7, 1.2E8 is formed again. The record
// keeps the committed terms all along (the trial ones are the matrix's).
// Formed from the trial, a state determination splits its step as the first
// pass did and its unbalance at MY-A grows by the difference of the two A-A
// terms times the rotation.
TEST_F(BeamColumnEvents, TheTangentOfTheTrialStateWhenTheLoopAsksForIt) {
  build({"", 9, Model::ia_biln, 1.0f, 0.0f, 0.0f, 0.0f});
  if (HasFatalFailure()) return;
  kv::solsta().istep = 1;
  // MY-A alone past yield (1.2E6 at A, 6.0E5 at B).
  auto step = [this](float r) {
    for (int eq = 1; eq <= 12; ++eq) disp(eq) = 0.0f;
    disp(5) = r;
    const int neq = kv::ctl(kv::kNEQ);
    std::fill(kv::rptr(kv::ctl(kv::kSolVector65)), kv::rptr(kv::ctl(kv::kSolVector65)) + neq, 0.0f);
    option(elements::kEleState, 1);
  };
  step(0.01f);
  const Trace before = trace(0);
  const float unbalance_before = kv::rzm(kv::ctl(kv::kSolVector65) + 4);
  step_mode.trial_tangent = true;
  option(elements::kEleStiff, 1);
  step_mode.trial_tangent = false;
  const std::array<float, 3> formed = trial_pair();
  EXPECT_FLOAT_EQ(formed[0], 6.0e6f);
  EXPECT_FLOAT_EQ(formed[1], 3.0e6f);
  EXPECT_NEAR(formed[2], 9.15e7f, 10.0f);
  EXPECT_FLOAT_EQ(rword(1, kByaa), 1.2e8f);
  EXPECT_FLOAT_EQ(rword(1, kByab), 6.0e7f);
  EXPECT_FLOAT_EQ(rword(1, kBybb), 1.2e8f);
  // The same pass again: the same trial state, the unbalance now against the
  // formed terms.
  step(0.01f);
  const Trace after = trace(0);
  const int base = elements::ie3dbeam::kBase;
  const int nhyst = iword(1, kNhyst);
  const std::vector<std::uint32_t> states_before(before.words.begin() + base, before.words.begin() + base + nhyst);
  const std::vector<std::uint32_t> states_after(after.words.begin() + base, after.words.begin() + base + nhyst);
  EXPECT_EQ(first_difference(states_before, states_after), -1);
  EXPECT_EQ(std::memcmp(before.words.data() + kDfl, after.words.data() + kDfl, 24 * sizeof(float)), 0);
  const float unbalance_after = kv::rzm(kv::ctl(kv::kSolVector65) + 4);
  EXPECT_NEAR(unbalance_after - unbalance_before, (1.2e8 - 6.0e6) * 0.01, 1e-4 * 1.2e8 * 0.01);
  // Without trial_tangent: the committed (elastic) pair, which the same pass
  // then measures its unbalance against again.
  option(elements::kEleStiff, 1);
  EXPECT_FLOAT_EQ(rword(1, kByaa), 1.2e8f);
  EXPECT_FLOAT_EQ(rword(1, kByab), 6.0e7f);
  EXPECT_FLOAT_EQ(rword(1, kBybb), 1.2e8f);
  step(0.01f);
  EXPECT_EQ(kv::rzm(kv::ctl(kv::kSolVector65) + 4), unbalance_before);
}

// Law A holds its limit once yielded, whatever ratio its committed stiffness
// is formed with: the loop's tangent of a law A end A yielded in the trial
// (SP 0.05, its end B elastic) is the pair of a hinge without a ratio, 0, 0
// and 3EI/L = 9.0E7, not 6.0E6, 3.0E6, 9.15E7.
TEST_F(BeamColumnEvents, TheTangentOfALawAEndPastYieldHoldsItsLimit) {
  build({"", 9, Model::ia_biln, 2.0f, 0.0f, 0.0f, 0.0f, false, 0.05f, 0.0f});
  if (HasFatalFailure()) return;
  trial_tangent_after(0.01f);
  const std::array<float, 3> formed = trial_pair();
  EXPECT_EQ(formed[0], 0.0f);
  EXPECT_EQ(formed[1], 0.0f);
  EXPECT_NEAR(formed[2], 9.0e7f, 10.0f);
}

// A HINGE end A turned past yield in one step (RATIO 0.05: a hinge
// flexibility of 1/5.0E7 - 1/1.0E9 = 1.9E-8 in series with L/3EI =
// 1.1111E-8 and -L/6EI = -5.5556E-9 of the member): the loop's tangent is the
// inverse of that flexibility, 3.6585E7, 1.8293E7, 9.9146E7.
TEST_F(BeamColumnEvents, TheTangentOfASeriesPlaneIsThatOfItsTrialState) {
  build({"", 9, Model::hinge, 0.0f, 0.0f, 0.0f, 0.0f});
  if (HasFatalFailure()) return;
  trial_tangent_after(0.02f);
  const std::array<float, 3> formed = trial_pair();
  EXPECT_NEAR(formed[0], 3.6585e7f, 1e-4 * 3.6585e7);
  EXPECT_NEAR(formed[1], 1.8293e7f, 1e-4 * 1.8293e7);
  EXPECT_NEAR(formed[2], 9.9146e7f, 1e-4 * 9.9146e7);
}

}  // namespace
