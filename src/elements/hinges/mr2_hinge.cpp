#include "elements/hinges/mr2_hinge.h"

#include <cmath>

#include "materials/short_owjg_mr2.h"

namespace elements::beam_column {

namespace {

namespace mr2 = materials::short_owjg;

enum StateWord : int {
  kTangent = 1,
  kYieldRot = mr2::kYieldRot,   // rotation at the latest yield onset
  kElastic = mr2::kElasticK,    // elastic hinge stiffness
  kCapRot = mr2::kPrmaxWord,    // plastic-rotation capacity
  kEI = mr2::kStieleWord,       // member EI
  kEverYielded = mr2::kYielded,  // set at the first yield, kept
};

// The elastic end stiffnesses of a plane: three times the hinges' elastic
// ones in the reduced member, 6 EI/L at both ends in the full one; false
// when one is 0.0.
bool end_stiffnesses(const PairEnds& e, float& ea, float& eb) {
  if (e.reduced) {
    ea = 3.0f * e.a[kElastic];
    eb = 3.0f * e.b[kElastic];
  } else {
    ea = 6.0f * e.a[kEI] / e.length;
    eb = ea;
  }
  return ea != 0.0f && eb != 0.0f;
}

// The pair as committed with the ends named elastic again.
bool elastic_pair(const PairEnds& e, bool elastic_a, bool elastic_b, PairTerms& t) {
  float ka = 0.0f;
  float kb = 0.0f;
  if (!end_stiffnesses(e, ka, kb)) return false;
  const float fa = elastic_a ? 0.0f : hinge_flexibility(e.a[kTangent], e.a[kElastic]);
  const float fb = elastic_b ? 0.0f : hinge_flexibility(e.b[kTangent], e.b[kElastic]);
  t = flexible_ends_pair(fa, fb, ka, kb);
  return true;
}

// The pair with both hinges elastic, once either end has yielded.
bool elastic_share(const PairEnds& e, PairTerms& t) {
  return (e.a[kEverYielded] != 0.0f || e.b[kEverYielded] != 0.0f) && elastic_pair(e, true, true, t);
}

PairForm pair(const PairEnds& e) {
  float ka = 0.0f;
  float kb = 0.0f;
  const bool usable = end_stiffnesses(e, ka, kb);
  float fa = 0.0f;
  float fb = 0.0f;
  PairForm form = flexibility_form(e, e.a[kTangent], e.b[kTangent], e.a[kElastic], e.b[kElastic], usable, fa, fb);
  if (form.no_terms) return form;
  form.formed = true;
  form.terms = flexible_ends_pair(fa, fb, ka, kb);
  return form;
}

using Words = FlexibilityWords<kTangent, kElastic>;

// The full member says every step it finds the capacity exceeded, and sets
// no limit code or point.
void trial_plastic(const EndStep& e) { *e.plastic_rotation = plastic_rotation(e.d, e.q, e.trial[kElastic]); }

// Without a plastic-rotation capacity (or in the reduced member) the end has
// nothing to report.
bool quiet_end(const float* trial, bool reduced) { return reduced || !(trial[kCapRot] > 0.0f); }

EndOutcome after_state(const EndStep& e) {
  EndOutcome out;
  const float* st = e.trial;
  if (e.reduced) return out;
  const float x = std::fabs(e.d) - st[kYieldRot];
  const float cap = st[kCapRot];
  if (cap > 0.0f && std::fabs(x) > cap) {
    out.capacity = Capacity::message;
    out.x = x;
    out.cap = cap;
  }
  return out;
}

float yield_deformation(const float* s, bool bending, float& /*ductility*/) { return bending ? s[kYieldRot] : 0.0f; }

}  // namespace

const HingeModel kMr2Hinge{
    .code = materials::kShortOwjgMr2Type.code,
    .bending = true,
    .bending_reduced = true,
    .length_word = mr2::kLength,
    .pair = pair,
    .pair_changed = Words::pair_changed,
    .hinge_tangent = Words::hinge_tangent,
    .end_deformation = Words::end_deformation,
    .state_changed = Words::state_changed,
    .elastic_pair = elastic_pair,
    .trial_plastic = trial_plastic,
    .after_state = after_state,
    .quiet_end = quiet_end,
    .elastic_share = elastic_share,
    .yield_deformation = yield_deformation,
};

}  // namespace elements::beam_column
