// What an element learns of the step loop comes with its call: FORM hands the
// loop's mode to every element's tangent option, a state option called again
// for the same committed state, increment and mode gives the same forces, and
// a component's failure comes back in the call for the loop to keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/step_mode.h"
#include "base/work_array.h"
#include "elements/beam_column_model.h"
#include "elements/eledsp.h"
#include "elements/element_type.h"
#include "elements/form.h"
#include "elements/inelastic/ie3dbeam.h"

namespace {

// ------------------------------------------------------------ FORM

// A stand-in element on equation 1 (the layout of type 1, its tangent
// passed on to the driver) whose tangent is 4.0 from its committed state and
// 0.5 from its trial one.
void two_state_spring(elements::EleCall& c) {
  const elements::ElementType* t = elements::element_type(c.type);
  if (c.iopt == elements::kEleStiff) kv::rzm(c.p + t->base + kv::izm(c.p + t->nhyst)) = c.mode.trial_tangent ? 0.5f : 4.0f;
}

struct FormMode : ::testing::Test {
  static constexpr std::int64_t kValues = 30;
  elements::ElementType saved;

  void SetUp() override {
    kv::reset_globals();
    kv::zero_words(1, 4000);
    const elements::ElementType* t = elements::element_type(1);
    if (t == nullptr)
      for (const elements::ElementType& b : elements::builtin_element_types())
        if (b.code == 1) t = &b;
    ASSERT_NE(t, nullptr);
    saved = *t;
    elements::ElementType stand_in = saved;
    stand_in.driver = two_state_spring;
    stand_in.stiffness_from_check = false;
    elements::register_element(stand_in);
    using kv::ctl;
    ctl(kv::kNEQ) = 1;
    ctl(kv::kNELEM) = 1;
    ctl(kv::kStiffMdiag) = 20;
    kv::izm(20) = 1;
    kv::izm(21) = 2;
    ctl(kv::kStiffValues) = static_cast<std::int32_t>(kValues);
    ctl(kv::kELETAB) = 40;
    kv::izm(40) = 1;
    const std::int64_t p = 100;
    kv::izm(41) = static_cast<std::int32_t>(p);
    kv::izm(p) = 1;              // type
    kv::izm(p + 1) = 1;          // ND
    kv::izm(p + saved.lm) = 1;   // LM
  }
  void TearDown() override { elements::register_element(saved); }
};

TEST_F(FormMode, EveryTangentIsFormedWithTheModeHandedIn) {
  struct Row {
    const char* name;
    bool trial;
    bool changed_columns;  // form_changed, else the whole formation
    float k;
  };
  const Row rows[] = {{"Committed", false, false, 4.0f},
                      {"Trial", true, false, 0.5f},
                      {"CommittedColumns", false, true, 4.0f},
                      {"TrialColumns", true, true, 0.5f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    kv::StepMode mode;
    mode.whole_step = true;
    mode.trial_tangent = r.trial;
    elements::StiffnessMemory mem;
    if (r.changed_columns) {
      elements::form_changed(mem, mode);
    } else {
      elements::form(1, mode);
    }
    EXPECT_EQ(kv::rzm(kValues), r.k);
  }
  // Outside a step loop: the committed tangent.
  elements::form(1);
  EXPECT_EQ(kv::rzm(kValues), 4.0f);
}

// ------------------------------------------------------------ the beam-column

// The IA_BILN column of bctest (EI 3.0E9 on L 100, MP 1.0E6: MY-A yields
// near 0.0083 rad), law B ends with MAXDUC 2.
class BeamColumnMode : public bctest::ColumnModel {
 protected:
  BeamColumnMode() : ColumnModel("step_mode") {}

  void build() {
    material_table(5);
    for (int set = 1; set <= 4; ++set) {
      auto p = bctest::ia_biln_prop(1.0f, 3.0e7f, 100.0f, 1.0e6f);
      p[5] = 2.0f;  // MAXDUC
      material_record(set, materials::kIaBilnType.code, p.data(), p.size(), 60);
    }
    axial_set();
    const int nwords = elements::ie3dbeam::kRecordWords;
    column(9, nwords);
    ASSERT_GT(iword(1, elements::beam_column::kPosA), 0) << unit6();
    solution_tables(1);
    kv::ctl(kv::kSolVector65) = static_cast<std::int32_t>(take(kv::ctl(kv::kNEQ)));
    words_ = nwords + iword(1, elements::beam_column::kNhyst);
  }

  // MY-A turned by r from the committed state, with the unbalance cleared.
  elements::EleCall state(float r) {
    for (int eq = 1; eq <= 12; ++eq) disp(eq) = 0.0f;
    disp(5) = r;
    disp(11) = 0.5f * r;
    float* funbal = kv::rptr(kv::ctl(kv::kSolVector65));
    std::fill(funbal, funbal + kv::ctl(kv::kNEQ), 0.0f);
    return option(elements::kEleState, 1);
  }

  // The record's words and the unbalance, bit for bit.
  std::vector<std::uint32_t> words() const {
    const int neq = kv::ctl(kv::kNEQ);
    std::vector<std::uint32_t> w(static_cast<std::size_t>(words_ + neq));
    std::memcpy(w.data(), kv::rptr(record(1)), static_cast<std::size_t>(words_) * sizeof(float));
    std::memcpy(w.data() + words_, kv::rptr(kv::ctl(kv::kSolVector65)), static_cast<std::size_t>(neq) * sizeof(float));
    return w;
  }

  int words_ = 0;
};

struct ModeRow {
  const char* name;
  kv::StepMode mode;
};

class BeamColumnSameMode : public BeamColumnMode, public ::testing::WithParamInterface<ModeRow> {};

// A step past yield committed, then the next step's state twice: the second
// call starts from the same committed state and gives the same words.
TEST_P(BeamColumnSameMode, TheSameCallTwiceGivesTheSameForces) {
  build();
  if (HasFatalFailure()) return;
  step_mode = GetParam().mode;
  kv::solsta().istep = 1;
  state(0.012f);
  option(elements::kEleCommit, 1);
  kv::solsta().istep = 2;
  const std::vector<std::uint32_t> committed = words();
  state(-0.01f);
  const std::vector<std::uint32_t> once = words();
  state(-0.01f);
  EXPECT_EQ(words(), once);
  // The step moved the trial state and left an unbalance.
  EXPECT_NE(once, committed);
}

const ModeRow kModes[] = {
    {"OnePass", {false, false, false, false}},
    {"WholeStep", {false, false, true, false}},
    {"WholeStepCarried", {false, true, true, false}},
    {"TimeHistory", {true, true, true, false}},
};

INSTANTIATE_TEST_SUITE_P(Modes, BeamColumnSameMode, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

// MAXDUC 2: an end committed at a rotation six times its yield rotation has
// failed, and the next state of the member says so in its call; the states
// before it say nothing.
TEST_F(BeamColumnMode, AComponentsFailureComesBackInTheCall) {
  build();
  if (HasFatalFailure()) return;
  step_mode.whole_step = true;
  kv::solsta().istep = 1;
  EXPECT_FALSE(state(0.05f).failed);
  option(elements::kEleCommit, 1);
  option(elements::kEleDuct, 1);
  kv::solsta().istep = 2;
  EXPECT_TRUE(state(0.06f).failed);
}

}  // namespace
