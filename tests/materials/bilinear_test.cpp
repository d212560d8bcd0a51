// The bilinear springs "ELSPLS"/"BILINEAR" (type 7) and "BISPECIAL" (type 15)
// driven through MATDSP, with forces, energies, ductilities and damage index
// worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "materials/bilinear.h"
#include "materials/harness.h"

namespace {

constexpr float kTol = 1.0e-4f;

class Bilinear : public ::testing::Test {
 protected:
  void SetUp() override {
    materials::register_material(7, materials::mat07);
    materials::register_material(15, materials::mat15);
  }
};

// A stop of a walk: the deformation reached in n equal steps and the force
// there, computed by hand from the two yield lines and the elastic slope.
struct Stop {
  float d;
  int n;
  float p;
};

// KE 100, PY 10, KIE 0: DY = 0.1, EY = 0.5, Du = 10 x 0.1 = 1.0.
TEST_F(Bilinear, ElastoplasticCycle) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  h.init();
  EXPECT_EQ(h.nstate(), 24);
  EXPECT_EQ(h.nprop(), 7);
  EXPECT_FLOAT_EQ(h.tangent(), 100.0f);

  // 0 -> 0.3 -> -0.3 -> 0.3 in steps of 0.05: elastic up to 0.1, yield at 10,
  // unload with KE through 5, 0, -5 to the lower line at 0.1, and so on.
  const std::vector<float> up = {5, 10, 10, 10, 10, 10};
  const std::vector<float> down = {5, 0, -5, -10, -10, -10, -10, -10, -10, -10, -10, -10};
  const std::vector<float> back = {-5, 0, 5, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  float d = 0.0f;
  for (float p : up) {
    d += 0.05f;
    EXPECT_NEAR(h.step(d), p, kTol) << "loading, d = " << d;
  }
  for (int k = 1; k <= 12; ++k) {
    EXPECT_NEAR(h.step(0.3f - 0.05f * static_cast<float>(k)), down[k - 1], kTol) << "k = " << k;
  }
  for (int k = 1; k <= 12; ++k) {
    EXPECT_NEAR(h.step(-0.3f + 0.05f * static_cast<float>(k)), back[k - 1], kTol) << "k = " << k;
  }
  EXPECT_FLOAT_EQ(h.deformation(), 0.3f);

  // Work 0.5 + 2 + 4 + 4 = 10.5, of which P^2/(2 KE) = 0.5 is elastic.
  const materials::MatCall r = h.results();
  EXPECT_NEAR(r.ese, 0.5f, kTol);
  EXPECT_NEAR(r.pse, 10.0f, 1.0e-3f);
  // Deformation ductility 0.3/0.1; energy ductilities at the turning points:
  // first (2 - 0)/0.5 + 1 = 5, then (6 - 2)/0.5 + 1 = 9 (ESE peaks and EY are 0.5).
  EXPECT_NEAR(r.duct[0], 3.0f, kTol);
  EXPECT_NEAR(r.duct[1], 9.0f, 1.0e-3f);
  EXPECT_NEAR(r.duct[2], 9.0f, 1.0e-3f);
  // Two closed excursions: (3 - 1) + (3 - 1), (5 - 1) + (9 - 1), (5 - 1) + (9 - 1).
  const float ex[6] = {4, 12, 12, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(r.ex[k], ex[k], 1.0e-3f) << "EX" << k + 1;

  // DI = 0.3/1.0 + 0.1/(1.0 x 10) x 10 = 0.4, at the first peak (0.3, 10).
  const materials::MatCall dmg = h.damage();
  EXPECT_NEAR(dmg.di, 0.4f, kTol);
  EXPECT_NEAR(dmg.d, 0.3f, kTol);
  EXPECT_NEAR(dmg.p, 10.0f, kTol);
  EXPECT_NEAR(dmg.ese, 0.5f, kTol);
  EXPECT_NEAR(dmg.pse, 10.0f, 1.0e-3f);
}

// A spring that ends on its yield line reports the deformation it reached,
// however many steps took it there. KE 100, PY 10, KIE 0: DY = 0.1, Du = 1.0;
// a push to 0.3 is ductility 0.3 / 0.1 = 3. The work 0.5 + 10 x 0.2 leaves PSE
// = 2.0 beside ESE = 0.5, so DI = 0.3 / 1.0 + 0.1 / (1.0 x 10) x 2 = 0.32. A
// first elastic step back rates the turning point as before: energy
// ductilities (2 - 0) / 0.5 + 1 = 5, deformation ductility still 3.
TEST_F(Bilinear, DuctilityOnTheYieldLineIsTheStepsOwn) {
  struct Push {
    float d;  // signed end of the push
    int n;    // equal steps
  } const pushes[] = {{0.3f, 1}, {0.3f, 3}, {0.3f, 6}, {-0.3f, 1}, {-0.3f, 3}};
  for (const Push& push : pushes) {
    mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
    h.init();
    h.walk(push.d, push.n);
    materials::MatCall r = h.results();
    EXPECT_NEAR(r.duct[0], 3.0f, kTol) << push.d << " in " << push.n;
    EXPECT_NEAR(r.duct[1], 0.0f, kTol) << push.d << " in " << push.n;
    const materials::MatCall dmg = h.damage();
    EXPECT_NEAR(dmg.di, 0.32f, kTol) << push.d << " in " << push.n;
    EXPECT_NEAR(dmg.d, push.d, kTol) << push.d << " in " << push.n;

    h.step(push.d * (0.25f / 0.3f));
    r = h.results();
    EXPECT_NEAR(r.duct[0], 3.0f, kTol) << push.d << " in " << push.n;
    EXPECT_NEAR(r.duct[1], 5.0f, 1.0e-3f) << push.d << " in " << push.n;
    EXPECT_NEAR(r.duct[2], 5.0f, 1.0e-3f) << push.d << " in " << push.n;
    EXPECT_NEAR(h.damage().di, 0.32f, kTol) << push.d << " in " << push.n;
  }
}

// KE 100, PY 10, KIE 10: PYEQ = 0.9 x 10 = 9, upper line 10 D + 9, lower line
// 10 D - 9. From the peak (0.3, 12) the slope KE meets the lower line at
// D = 0.1 (P = -8); from (-0.3, -12) it meets the upper line at D = -0.1 (P = 8).
TEST_F(Bilinear, HardeningLoopCorners) {
  mtest::MaterialHarness h(7, "BILINEAR 100. 10. 10. 10. 0.0\n");
  h.init();
  const Stop corners[] = {
      {0.1f, 2, 10.0f}, {0.3f, 4, 12.0f}, {0.1f, 4, -8.0f},
      {-0.3f, 8, -12.0f}, {-0.1f, 4, 8.0f}, {0.3f, 8, 12.0f},
  };
  for (const Stop& s : corners) {
    EXPECT_NEAR(h.walk(s.d, s.n), s.p, kTol) << "corner at d = " << s.d;
  }
  // Yielding on the upper line: tangent KIE.
  EXPECT_FLOAT_EQ(h.committed()[2], 2.1f);
  EXPECT_FLOAT_EQ(h.tangent(), 10.0f);
}

// Steps that cross a yield line part-way are split at the event point and end
// on the line.
TEST_F(Bilinear, StepsCrossingTheLinesEndOnThem) {
  mtest::MaterialHarness h(7, "BILINEAR 100. 10. 10. 10. 0.0\n");
  h.init();
  const Stop path[] = {
      {0.08f, 1, 8.0f},     // elastic
      {0.12f, 1, 10.2f},    // crosses DY: 10 x 0.12 + 9
      {0.3f, 1, 12.0f},     // along the upper line
      {0.2f, 1, 2.0f},      // unloads with KE
      {0.05f, 1, -8.5f},    // crosses the lower line: 10 x 0.05 - 9
      {-0.3f, 1, -12.0f},
      {-0.2f, 1, -2.0f},
      {-0.05f, 1, 8.5f},    // crosses the upper line: -0.5 + 9
  };
  for (const Stop& s : path) EXPECT_NEAR(h.walk(s.d, s.n), s.p, kTol) << "d = " << s.d;
  EXPECT_FLOAT_EQ(h.committed()[2], 2.1f);
}

// A dynamic step in which the velocity turns while the spring still yields
// keeps the line's tangent: it is the tangent of the state, with which the
// step loop's corrections converge (KE there made them creep at 0.98 a pass).
TEST_F(Bilinear, VelocityReversalWhileYieldingKeepsTheLineTangent) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 2. 10. 0.0\n");
  h.init();
  h.step(0.2f, 1.0f);
  EXPECT_FLOAT_EQ(h.tangent(), 2.0f);
  h.step(0.25f, -1.0f);  // still moving up in the step, but V x VL < 0
  EXPECT_FLOAT_EQ(h.committed()[2], 2.1f);
  EXPECT_FLOAT_EQ(h.tangent(), 2.0f);
}

// One step from a yield line back, past the other line or short of it: the
// elastic stretch is checked against the line it moves toward at the step's
// end, whatever tangent the step started with; then one step back up. With
// KIE 2, PYEQ = (1 - 2/100) x 10 = 9.8 and the lines are 2 d +- 9.8; with
// KIE 0 (a zero tangent) they are +-10.
TEST_F(Bilinear, OneStepFromALinePastTheOtherEndsOnIt) {
  struct Case {
    const char* set;
    float up, up_force, down, down_force, back_force;
  };
  const Case cases[] = {
      {"ELSPLS 100. 10. 2. 10. 0.0\n", 0.2f, 10.2f, -0.2f, -10.2f, 10.2f},   // past the lower line
      {"ELSPLS 100. 10. 2. 10. 0.0\n", 0.2f, 10.2f, 0.0f, -9.8f, 10.2f},     // onto it exactly
      {"ELSPLS 100. 10. 2. 10. 0.0\n", 0.2f, 10.2f, 0.1f, 0.2f, 10.2f},      // 10.2 - 100 x 0.1, between
      {"ELSPLS 100. 10. 2. 10. 0.0\n", 0.11f, 10.02f, 0.0f, -0.98f, 10.02f}, // just past yield and back
      {"ELSPLS 100. 10. 0. 10. 0.0\n", 0.2f, 10.0f, -0.2f, -10.0f, 10.0f},   // zero tangent, past -10
      {"ELSPLS 100. 10. 0. 10. 0.0\n", 0.2f, 10.0f, 0.1f, 0.0f, 10.0f},      // zero tangent, between
      {"ELSPLS 100. 10. 0. 10. 0.0\n", 0.101f, 10.0f, 0.0f, -0.1f, 10.0f},   // just past yield, zero tangent
  };
  for (const Case& c : cases) {
    mtest::MaterialHarness h(7, c.set);
    h.init();
    EXPECT_NEAR(h.step(c.up), c.up_force, kTol) << c.set << " to " << c.up;
    EXPECT_NEAR(h.step(c.down), c.down_force, kTol) << c.set << " down to " << c.down;
    EXPECT_NEAR(h.step(c.up), c.back_force, kTol) << c.set << " back to " << c.up;
  }
}

TEST_F(Bilinear, EqualDeformationChangesNothing) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  h.init();
  h.walk(0.2f, 4);
  const std::vector<float> before(h.committed() + 1, h.committed() + 25);
  EXPECT_NEAR(h.step(0.2f), 10.0f, kTol);
  const std::vector<float> after(h.committed() + 1, h.committed() + 25);
  EXPECT_EQ(before, after);
}

// After yielding up with the tangent KIE, the first step back computes the
// upper bound A from the trial force of that tangent: in exact arithmetic A
// equals the unloaded force, and here rounding puts A just below it. Only the
// bound the step moves toward may be tested, or the step bounces between the
// elastic and the yielding rule for ever.
struct RoundingCase {
  float d_yield;    // yield up (or down) to here in one step
  float d_reverse;  // then back by a little
};

class BilinearRounding : public Bilinear, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(BilinearRounding, ReversalAfterYieldUnloadsElastically) {
  const RoundingCase& t = GetParam();
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 1. 10. 0.0\n");
  h.init();
  const float pyeq = (1.0f - 1.0f / 100.0f) * 10.0f;
  const float sense = t.d_yield > 0.0f ? 1.0f : -1.0f;
  const float p_yield = 1.0f * t.d_yield + sense * pyeq;
  EXPECT_FLOAT_EQ(h.step(t.d_yield), p_yield);
  EXPECT_FLOAT_EQ(h.tangent(), 1.0f);

  // The case is the one where rounding crosses the bound behind the step.
  const float trial = p_yield + 1.0f * (t.d_reverse - t.d_yield);
  const float peq = trial - 1.0f * t.d_reverse;
  const float p = p_yield + 100.0f * (t.d_reverse - t.d_yield);
  if (sense > 0.0f) {
    ASSERT_GT(p, pyeq + p - peq);
  } else {
    ASSERT_LT(p, p - pyeq - peq);
  }

  EXPECT_FLOAT_EQ(h.step(t.d_reverse), p);
  EXPECT_FLOAT_EQ(h.committed()[2], 2.3f);
  EXPECT_FLOAT_EQ(h.tangent(), 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Guard, BilinearRounding,
                         ::testing::Values(RoundingCase{0.1108f, 0.1096f},
                                           RoundingCase{0.1178f, 0.1177f},
                                           RoundingCase{-0.10511f, -0.098105f}));

TEST_F(Bilinear, EchoOfTheSet) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  const std::string out = h.output();
  EXPECT_NE(out.find("\n\n\n     BILINEAR HYSTERESIS MODEL PARAMETERS\n"
                     "     ====================================\n\n"
                     "  MAT.         KE             PY            KIE       MAX DUCT"
                     "           BETA\n"
                     "     1   0.100000E+03   0.100000E+02   0.000000E+00   0.100000E+02"
                     "   0.100000E+00\n"),
            std::string::npos)
      << out;
  const float* prop = h.prop();
  EXPECT_FLOAT_EQ(prop[4], 0.1f);   // DY
  EXPECT_FLOAT_EQ(prop[5], 0.5f);   // EY
  EXPECT_FLOAT_EQ(prop[6], 1.0f);   // Du
  EXPECT_FLOAT_EQ(prop[7], 0.1f);   // BETA
}

TEST_F(Bilinear, SetUpStartsElastic) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  h.init();
  const float* s = h.committed();
  EXPECT_FLOAT_EQ(s[1], 100.0f);  // K = KE
  EXPECT_FLOAT_EQ(s[2], 1.0f);    // rule 1.0
  EXPECT_FLOAT_EQ(s[4], 10.0f);   // A = PY
  EXPECT_FLOAT_EQ(s[5], -10.0f);  // B = -PY
  for (int k = 6; k <= 24; ++k) EXPECT_FLOAT_EQ(s[k], 0.0f) << "word " << k;
}

// A reset (set-up again on the committed copy) starts the spring anew, its
// peak included.
TEST_F(Bilinear, ResetClearsThePeak) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  h.init();
  h.walk(0.3f, 6);
  ASSERT_NEAR(h.committed()[24], 0.3f, kTol);
  h.call(materials::kOptInit);
  EXPECT_EQ(h.committed()[23], 0.0f);
  EXPECT_EQ(h.committed()[24], 0.0f);
  EXPECT_EQ(h.call(materials::kOptDamage).di, 0.0f);
}

// Type 15: no elastic range in tension, the type-7 law in compression.
TEST_F(Bilinear, OneSidedTensionFollowsTheLineThroughTheOrigin) {
  mtest::MaterialHarness h(15, "BISPECIAL 100. 10. 5. 10. 0.0\n");
  h.init();
  EXPECT_FLOAT_EQ(h.committed()[4], 0.0f);  // A = 0.0
  EXPECT_NEAR(h.step(0.05f), 0.25f, kTol);  // KIE x D, not KE x D
  EXPECT_FLOAT_EQ(h.committed()[2], 2.1f);
  EXPECT_FLOAT_EQ(h.tangent(), 5.0f);
  EXPECT_NEAR(h.step(0.1f), 0.5f, kTol);
  EXPECT_NEAR(h.results().duct[0], 0.0f, kTol);  // UP1 is not kept in tension
  // The work of the force and no more: 0.25 x 0.05 / 2 + (0.25 + 0.5) / 2 x
  // 0.05 = 0.025, of which 0.5^2 / (2 KE) = 0.00125 elastic (never the work
  // up to a tension yield point the spring does not have, PY DY / 2 = 0.5).
  EXPECT_NEAR(h.results().ese, 0.00125f, 1.0e-7f);
  EXPECT_NEAR(h.results().pse, 0.02375f, 1.0e-7f);
}

// From compression across zero into tension in one step: the elastic line
// gives back its work down to the origin, where the tension line starts.
TEST_F(Bilinear, OneSidedCrossingIntoTensionBooksTheWorkOfItsForce) {
  mtest::MaterialHarness h(15, "BISPECIAL 100. 10. 5. 10. 0.0\n");
  h.init();
  EXPECT_NEAR(h.step(-0.05f), -5.0f, kTol);
  EXPECT_NEAR(h.results().ese, 0.125f, 1.0e-6f);
  EXPECT_NEAR(h.step(0.05f), 0.25f, kTol);
  // 0.125 - 0.125 + 0.25 x 0.05 / 2 = 0.00625; 0.25^2 / 200 elastic.
  EXPECT_NEAR(h.results().ese, 3.125e-4f, 1.0e-7f);
  EXPECT_NEAR(h.results().pse, 0.00625f - 3.125e-4f, 1.0e-6f);
}

TEST_F(Bilinear, OneSidedWithoutHardeningCarriesNoTension) {
  mtest::MaterialHarness h(15, "BISPECIAL 100. 10. 0. 10. 0.0\n");
  h.init();
  EXPECT_FLOAT_EQ(h.step(0.05f), 0.0f);
  EXPECT_FLOAT_EQ(h.committed()[2], 2.1f);
}

TEST_F(Bilinear, OneSidedCompressionMatchesTypeSeven) {
  // Lower line 5 D - 9.5: -10.5 at -0.2, -11 at -0.3.
  const Stop path[] = {{-0.05f, 1, -5.0f}, {-0.1f, 1, -10.0f}, {-0.2f, 2, -10.5f},
                       {-0.3f, 2, -11.0f}, {-0.25f, 1, -6.0f}};
  for (int type : {7, 15}) {
    mtest::MaterialHarness h(type, "BILINEAR 100. 10. 5. 10. 0.0\n");
    h.init();
    for (const Stop& s : path) {
      EXPECT_NEAR(h.walk(s.d, s.n), s.p, kTol) << "type " << type << ", d = " << s.d;
    }
  }
}

TEST_F(Bilinear, OneSidedEcho) {
  mtest::MaterialHarness h(15, "BISPECIAL 100. 10. 5. 10. 0.0\n");
  EXPECT_NE(h.output().find("     ONE SIDE BILINEAR HYSTERESIS MODEL PARAMETERS\n"
                            "     =============================================\n"
                            "     Note: This model has zero tension stiffness &\n"
                            "           bilinear compression stiffness         \n\n"
                            "  MAT. "),
            std::string::npos)
      << h.output();
}

// A rule number the rule does not know (here the virgin 0.0 with |P| >= PY)
// is reported and handled as yielding on the upper line.
TEST_F(Bilinear, UnknownRuleIsReportedAndTakenAsUpperLine) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  h.init();
  h.set_state_word(2, 0.0f);
  EXPECT_NEAR(h.step(0.2f), 10.0f, kTol);
  EXPECT_FLOAT_EQ(h.committed()[2], 2.1f);
  EXPECT_NE(h.output().find("INVALID RULE IN HYST07-BILINEAR HYSTERESIS MODEL"), std::string::npos);
}

TEST_F(Bilinear, TraceWithLetterK) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  kv::titles().ibugm |= 1 << ('K' - 'A');
  h.init();
  h.step(0.2f);
  const std::string out = h.output();
  EXPECT_NE(out.find(" ELSPLS-FC="), std::string::npos);
  EXPECT_NE(out.find("PEQ,PYEQ,DVEL,VI,VL:"), std::string::npos);
  EXPECT_NE(out.find(" EL-END-FC=  10.000     K=   0.000     A=  10.000     B= -10.000\n"),
            std::string::npos)
      << out;
}

// DI with the largest |D| on the negative side: DMAX keeps its sign.
TEST_F(Bilinear, DamageIndexAtANegativePeak) {
  mtest::MaterialHarness h(7, "ELSPLS 100. 10. 0. 10. 0.1\n");
  h.init();
  h.walk(-0.3f, 6);  // plastic deformation 0.2: PSE = 2
  const materials::MatCall dmg = h.damage();
  EXPECT_NEAR(dmg.d, -0.3f, kTol);
  EXPECT_NEAR(dmg.p, -10.0f, kTol);
  EXPECT_NEAR(dmg.di, 0.3f / 1.0f + 0.1f / (1.0f * 10.0f) * 2.0f, kTol);
}


// A reversal taken in one step or in many books one plastic energy: the
// elastic line from the turning point meets the opposite yield line where
// the two lines cross, whatever deformation the step ends at. KE 100, PY 10,
// KIE 10: the yield lines 10 D +- 9 (PYEQ = 0.9 x 10).
// ELSPLS out to 20 at D = 1.1, back to -20 at -1.1: elastic down to the
// crossing (0.9, 0), then on the lower line. Work 0.5 + 15 - 2 + 20 = 33.5,
// elastic 20^2 / 200 = 2, plastic 31.5 (the one-step reversal took the
// crossing at the lower line's force at the step's end, -20 at 0.7, and
// booked 49.5). Pulled out first, the mirror image.
// BISPECIAL: tension on 10 D from the origin, 20 at 2.0; back to -20 at
// -1.1 it meets the compression line at (1.9, 10): work 20 - 1.5 + 15 =
// 33.5, plastic 31.5 again.
struct OneCutReversal {
  const char* label;
  int type;
  const char* set;
  float out;   // the turning point, reached in 10 steps
  float back;  // the end of the reversal
};

TEST_F(Bilinear, ReversalBooksOnePlasticEnergyHoweverItIsCut) {
  const OneCutReversal cases[] = {
      {"ELSPLS pushed", 7, "ELSPLS 100. 10. 10. 0. 0.\n", 1.1f, -1.1f},
      {"ELSPLS pulled", 7, "ELSPLS 100. 10. 10. 0. 0.\n", -1.1f, 1.1f},
      {"BISPECIAL pushed", 15, "BISPECIAL 100. 10. 10. 0. 0.\n", 2.0f, -1.1f},
  };
  for (const OneCutReversal& c : cases) {
    for (const int n : {1, 2, 1000}) {
      SCOPED_TRACE(std::string(c.label) + " back in " + std::to_string(n) + " steps");
      mtest::MaterialHarness h(c.type, c.set);
      h.init();
      EXPECT_NEAR(h.walk(c.out, 10), c.out > 0.0f ? 20.0f : -20.0f, 1e-3f);
      EXPECT_NEAR(h.walk(c.back, n), c.back > 0.0f ? 20.0f : -20.0f, 1e-3f);
      EXPECT_NEAR(h.committed()[materials::bilin::kPse], 31.5f, 2e-3f);
      EXPECT_NEAR(h.committed()[materials::bilin::kEse1], 2.0f, 1e-4f);
    }
  }
}

}  // namespace
