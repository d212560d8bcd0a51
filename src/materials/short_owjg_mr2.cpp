// The moment-rotation spring of type 11: an elastic range of constant width
// 2*VA that is placed afresh at every unloading, a hardening slope beyond it,
// and a ductility at which the spring fails for good.
#include "materials/short_owjg_mr2.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fio/fio.h"
#include "materials/hinge.h"
#include "materials/model_echo.h"
#include "materials/model_protocol.h"
#include "materials/model_results.h"

namespace materials {

namespace {

constexpr int kNProp = 7;

// Property words.
enum Prop : int { kHA = 1, kVA, kRatio, kMaxDuc, kBeta, kStiele, kPrmax };

using namespace short_owjg;

constexpr ResultWords kResults{.ese = kEse, .pse = kPse, .duct = kDuct1, .ex = kEx1};
constexpr PeakWords kPeak{.p = kPeakForce, .d = kPeakRot};

constexpr float kRuleElastic = 1.0f;

MomentRotationProps props_of(const float* prop) {
  return MomentRotationProps{prop[kHA], prop[kVA], prop[kRatio], prop[kMaxDuc]};
}

void read_and_echo(MatCall& c) {
  float* prop = prop_words(c);
  std::string name;
  float v[kNProp] = {};
  read_set_record(c.set, name, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  std::copy(v, v + kNProp, prop + 1);
  c.nprop = kNProp;

  if (c.new_type || c.debug) {
    fio::write(6, "(///,' MOMENT-ROTATION MODEL',/,' =====================',//,"
                  "'  MAT.',3X,'   HA',6X,'   VA',6X,' RATIO',6X,'MAX DUC',6X,'  BETA',3X,"
                  "'STIELE',3X,' PRMAX')");
  }
  fio::write(6, "(1X,I3,2X,7E12.6,/)", c.set, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  if (prop[kHA] == 0.0f || prop[kVA] == 0.0f)
    warn_set(c.set, "HA OR VA IS 0.0, THE SLOPE VA/HA IS TAKEN AS 0.0: THE SPRING CARRIES NO MOMENT");
}

// VA/HA, or 0.0 when HA gives it no divisor (warned at input).
float elastic_slope(float ha, float va) { return ha != 0.0f ? va / ha : 0.0f; }

}  // namespace

// HYST11 is the loop HINGE follows, on the same words; the yielded flag is word 33.
static_assert(kK == hinge_model::kK && kSide == hinge_model::kSide && kRule == hinge_model::kRule &&
              kPPlus == hinge_model::kPYP && kDPlus == hinge_model::kDYP && kPMinus == hinge_model::kPYN &&
              kDMinus == hinge_model::kDYN && kDuct1 == hinge_model::kDuct1 && kYieldRot == hinge_model::kDY &&
              kMaxAbsRot == hinge_model::kMaxAbsRot);

void hyst11(int iopt, float* s, float& p, float d, float pl, float dl,
            const MomentRotationProps& pr, bool debug) {
  const KinematicLoop lp{pr.ha, pr.va, pr.ratio, pr.max_duc, false, kYielded};
  if (!kinematic_loop_start(iopt, s, p, lp)) return;
  if (debug) {
    const float slop1 = elastic_slope(pr.ha, pr.va);
    fio::write(6, "(5X,'MOMENT-ROTATION LOOP CONTROL POINTS.',5X,"
                  "'====================================',5X,'RULE    ---------=',1X,E10.4,/,"
                  "5X,'(HA, VA) ---------=',1X,'( ',F10.4,',',F10.4,' )',/,"
                  "5X,'SLOP1    ---------=',1X,E10.4,/,5X,'SLOP2    ---------=',1X,E10.4)",
               s[kRule], pr.ha, pr.va, slop1, slop1 * pr.ratio);
  }
  kinematic_loop_step(s, p, d, pl, dl, lp);
}

namespace {

// Set-up: the elastic rule, through the rule once.
void set_up_copy(MatCall& c) {
  const float* prop = prop_words(c);
  float* s = state_words(c);
  std::fill(s + 1, s + kNState + 1, 0.0f);
  s[kRule] = kRuleElastic;
  s[kPrmaxWord] = prop[kPrmax];
  s[kStieleWord] = prop[kStiele];
  // The rule writes the force back: hand it scratch zeros.
  float p = 0.0f;
  hyst11(kOptInit, s, p, 0.0f, 0.0f, 0.0f, props_of(prop), c.debug);
  s[kElasticK] = elastic_slope(prop[kHA], prop[kVA]);
}

// The rule, then the work of the step's force: the part that the elastic
// slope would give back is elastic, the rest plastic.
void rule_step(MatCall& c) {
  float* s = state_words(c);
  const MomentRotationProps pr = props_of(prop_words(c));
  hyst11(kOptState, s, c.p, c.d, c.pl, c.dl, pr, c.debug);
  enrgy(s + kEse, s[kPse], s[kCse], c.p, c.pl, c.d, c.dl, s[kK], elastic_slope(pr.ha, pr.va));
}

// No damage index: the dispatcher's 0.0 stands.
constexpr MaterialModel kMr2Model{
    .nstate = kNState,
    .read = read_and_echo,
    .init = set_up_copy,
    .step = {.dp = kDP, .dd = kDD},
    .failure = {.max_duc = kMaxDuc, .duct = kDuct1},
    .state = rule_step,
    .peak = &kPeak,
    .state_then_results = true,
    .results_words = &kResults,
};

}  // namespace

void mat11(MatCall& c) { run_model(c, kMr2Model); }

}  // namespace materials
