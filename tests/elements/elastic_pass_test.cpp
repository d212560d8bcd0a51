// An IA_BILN end of the inelastic beam-column turned in one step to its
// yield moment, one rounding unit short of it or past it: an end whose
// trial moment lies strictly inside its limits stays elastic with the
// elastic moment and asks for no new stiffness; one that reaches a limit
// (exactly or past it) yields as its rule has it, and one that has yielded
// takes its rule's reversal however small its step back. Taken both as a
// step of one pass (the split by the committed terms) and as a step loop
// that solves each plane over the whole step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/globals.h"
#include "elements/beam_column_model.h"
#include "elements/eledsp.h"
#include "elements/inelastic/beam_column.h"
#include "elements/inelastic/ie3dbeam.h"
#include "materials/ia_biln.h"

namespace {

using namespace elements::beam_column;

// EI = 3.0E9 (E 3.0E7, TI 100) on L = 100: MY-A turned alone by r carries
// 4EI/L r = 1.2E8 r, and 2^-7 rad takes it exactly to its yield moment MP =
// 937,500 (every product exact in floats). MY-B and MZ keep far larger
// capacities; the axial and torsion set is elastic.
constexpr float kMp = 937500.0f;
constexpr float kAtYield = 0.0078125f;  // 2^-7
constexpr float kElastic = 1.2e8f;      // 4EI/L
constexpr float kSp = 0.05f;

float inside(float r) { return std::nextafter(r, 0.0f); }
float past(float r) { return std::nextafter(r, r > 0.0f ? std::numeric_limits<float>::infinity()
                                                        : -std::numeric_limits<float>::infinity()); }

struct EdgeCase {
  const char* name;
  float code;    // IA_BILN code of the MY ends (law B: 1, law A: 2)
  float r;       // the step's rotation of MY-A
  bool yields;
  // The moment of MY-A after the step by hand: law B past its limit adds SP
  // times the elastic excess, law A holds the limit. Yielding: within 1E-6
  // of MP; elastic: exactly 1.2E8 r as a float product.
  double moment;
  // MY-B's where the plane is solved over the whole step and MY-A yields:
  // 2EI/L = 6.0E7 times the rotation up to the limit (r x MP / 1.2E8 r),
  // then the yielded pair's 2 SP EI/L (law B 3.0E6, law A none) times the
  // rest. Otherwise (one pass, or elastic) exactly 6.0E7 r.
  double moment_b = 0.0;
};

double law_b_past(float r) { return kMp + kSp * (static_cast<double>(kElastic) * r - kMp); }

const std::array<EdgeCase, 12> kEdges{{
    {"LawBOneUnitInside", 1.0f, inside(kAtYield), false, 0.0},
    {"LawBExactlyAtTheLimit", 1.0f, kAtYield, true, kMp, 468750.0},
    {"LawBOneUnitPast", 1.0f, past(kAtYield), true, law_b_past(past(kAtYield)), 468750.0},
    {"LawBHalfAgainPast", 1.0f, 1.5f * kAtYield, true, 960937.5, 480468.75},
    {"LawBNegativeOneUnitInside", 1.0f, inside(-kAtYield), false, 0.0},
    {"LawBNegativeExactlyAtTheLimit", 1.0f, -kAtYield, true, -kMp, -468750.0},
    {"LawAOneUnitInside", 2.0f, inside(kAtYield), false, 0.0},
    {"LawAExactlyAtTheLimit", 2.0f, kAtYield, true, kMp, 468750.0},
    {"LawAOneUnitPast", 2.0f, past(kAtYield), true, kMp, 468750.0},
    {"LawAHalfAgainPast", 2.0f, 1.5f * kAtYield, true, kMp, 468750.0},
    {"LawANegativeOneUnitInside", 2.0f, inside(-kAtYield), false, 0.0},
    {"LawANegativeExactlyAtTheLimit", 2.0f, -kAtYield, true, -kMp, -468750.0},
}};

class ElasticPass : public bctest::ColumnModel {
 protected:
  ElasticPass() : ColumnModel("elastic_pass") {}

  // Sets 1, 2 (MY-A, MY-B) of the code given, 3, 4 (MZ) of law B: no
  // interaction family, so the capacities stay as given.
  void build(float code) {
    material_table(5);
    for (int set = 1; set <= 4; ++set) {
      const float mp = set == 1 ? kMp : 1.0e10f;
      auto p = bctest::ia_biln_prop(set <= 2 ? code : 1.0f, 3.0e7f, 100.0f, mp);
      p[1] = kSp;
      material_record(set, materials::kIaBilnType.code, p.data(), p.size(), 60);
    }
    axial_set();
    column(9, elements::ie3dbeam::kRecordWords);
    ASSERT_GT(iword(1, kPosA), 0) << unit6();
    solution_tables(1);
    kv::ctl(kv::kSolVector65) = static_cast<std::int32_t>(take(kv::ctl(kv::kNEQ)));
  }

  // A state determination of the step that turns MY-A by r.
  void state(float r) {
    for (int eq = 1; eq <= 12; ++eq) disp(eq) = 0.0f;
    disp(5) = r;
    const int neq = kv::ctl(kv::kNEQ);
    std::fill(kv::rptr(kv::ctl(kv::kSolVector65)), kv::rptr(kv::ctl(kv::kSolVector65)) + neq, 0.0f);
    option(elements::kEleState, 1);
  }

  Member member() const { return Member{record(1), {9, elements::ie3dbeam::kA, elements::ie3dbeam::kBase}}; }
  // MY-A's end moment after the pass, its trial yield flag, and whether the
  // pass asked for a new stiffness.
  float moment() const { return rword(1, kFl + 4) + rword(1, kDfl + 4); }
  float moment_b() const { return rword(1, kFl + 10) + rword(1, kDfl + 10); }
  float yield_flag() const { return member().trial(kMyA)[materials::ia_biln::kYield]; }
  bool new_stiffness() const { return tangent_changed; }
};

class ElasticPassEdge : public ElasticPass, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ElasticPassEdge, AnEndStaysElasticOnlyStrictlyInsideItsLimits) {
  const EdgeCase& e = GetParam();
  for (const bool whole_step : {false, true}) {
    SCOPED_TRACE(whole_step ? "whole step" : "one pass");
    SetUp();
    build(e.code);
    if (HasFatalFailure()) return;
    step_mode.whole_step = whole_step;
    kv::solsta().istep = 1;
    state(e.r);
    EXPECT_EQ(yield_flag(), e.yields ? 1.0f : 0.0f);
    EXPECT_EQ(new_stiffness(), e.yields);
    if (e.yields) {
      EXPECT_NEAR(moment(), e.moment, 1e-6 * kMp);
    } else {
      EXPECT_EQ(moment(), kElastic * e.r);
    }
    if (e.yields && whole_step) {
      EXPECT_NEAR(moment_b(), e.moment_b, 1e-6 * kMp);
    } else {
      EXPECT_EQ(moment_b(), 0.5f * kElastic * e.r);
    }
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, ElasticPassEdge, ::testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.name); });

// MY-A turned half again past yield (law B: 960,937.5; law A holds MP) and
// committed, then turned back by b: the moment its committed (yielded)
// stiffness predicts, SP x 1.2E8 b less, lies inside its limits, but a
// yielded end leaves its limit by its rule's reversal, elastically, 1.2E8 b
// less: law B back by 2^-7, 960,937.5 - 937,500 = 23,437.5; law A back by
// 2^-9, 937,500 - 234,375 = 703,125. Neither is yielded after the step, and
// each asks for its elastic stiffness again. MY-B: split by the committed
// terms (one pass), it turns by the yielded pair's 2 SP EI/L (law B and law
// A's committed stiffness 3.0E6) from 6.0E7 x 1.5 x 2^-7 = 703,125; solved
// over the whole step, by the elastic 6.0E7 from where the step past yield
// left it (as in the table above: law B 480,468.75, law A 468,750).
struct BackCase {
  float code;
  float back;
  double moment;
  double moment_b;        // one pass
  double moment_b_whole;  // over the whole step
};

TEST_F(ElasticPass, AYieldedEndThatTurnsBackTakesItsRulesReversal) {
  for (const BackCase& b : {BackCase{1.0f, -0.0078125f, 23437.5, 703125.0 - 23437.5, 480468.75 - 468750.0},
                            BackCase{2.0f, -0.001953125f, 703125.0, 703125.0 - 5859.375, 468750.0 - 117187.5}}) {
    for (const bool whole_step : {false, true}) {
      SCOPED_TRACE(std::string(b.code == 1.0f ? "law B, " : "law A, ") + (whole_step ? "whole step" : "one pass"));
      SetUp();
      build(b.code);
      if (HasFatalFailure()) return;
      step_mode.whole_step = whole_step;
      kv::solsta().istep = 1;
      state(1.5f * kAtYield);
      ASSERT_EQ(yield_flag(), 1.0f);
      option(elements::kEleCommit, 1);
      option(elements::kEleStiff, 1);
      kv::solsta().istep = 2;
      state(b.back);
      EXPECT_EQ(yield_flag(), 0.0f);
      EXPECT_TRUE(new_stiffness());
      EXPECT_NEAR(moment(), b.moment, 1e-6 * kMp);
      EXPECT_NEAR(moment_b(), whole_step ? b.moment_b_whole : b.moment_b, 1e-6 * kMp);
      TearDown();
    }
  }
}

}  // namespace
