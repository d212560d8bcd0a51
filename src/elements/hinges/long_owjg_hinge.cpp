/*
 * Adapts the long OWJG material's state words to the beam-column hinge interface. pair and
 * elastic_pair build a bending plane's end-moment stiffness from each end's tangent and elastic
 * stiffness, using the elastic stiffnesses directly as end stiffnesses. The shared
 * FlexibilityWords template supplies the remaining checks, and kLongOwjgHinge bundles everything
 * into one HingeModel.
 */
#include "elements/hinges/long_owjg_hinge.h"

#include "materials/long_owjg.h"

namespace elements::beam_column {

namespace {

enum StateWord : int {
  kTangent = 1,
  kElastic = materials::long_owjg::kInitialK,  // elastic hinge stiffness
};

PairForm pair(const PairEnds& e) {
  const float ea = e.a[kElastic];
  const float eb = e.b[kElastic];
  float fa = 0.0f;
  float fb = 0.0f;
  // The pair is usable only when both elastic stiffnesses are nonzero; flexibility_form fills fa
  // and fb.
  PairForm form = flexibility_form(e, e.a[kTangent], e.b[kTangent], ea, eb, ea != 0.0f && eb != 0.0f, fa, fb);
  if (form.no_terms) return form;
  form.formed = true;
  form.terms = flexible_ends_pair(fa, fb, ea, eb);
  return form;
}

using Words = FlexibilityWords<kTangent, kElastic>;

// The pair as committed with the ends named elastic again.
bool elastic_pair(const PairEnds& e, bool elastic_a, bool elastic_b, PairTerms& t) {
  const float ea = e.a[kElastic];
  const float eb = e.b[kElastic];
  if (ea == 0.0f || eb == 0.0f) return false;
  // An end named elastic carries no hinge flexibility.
  const float fa = elastic_a ? 0.0f : hinge_flexibility(e.a[kTangent], ea);
  const float fb = elastic_b ? 0.0f : hinge_flexibility(e.b[kTangent], eb);
  t = flexible_ends_pair(fa, fb, ea, eb);
  return true;
}

void trial_plastic(const EndStep& e) { *e.plastic_rotation = plastic_rotation(e.d, e.q, e.trial[kElastic]); }

}  // namespace

const HingeModel kLongOwjgHinge{
    .code = materials::kLongOwjgType.code,
    .bending = true,
    .bending_reduced = true,
    .pair = pair,
    .pair_changed = Words::pair_changed,
    .hinge_tangent = Words::hinge_tangent,
    .end_deformation = Words::end_deformation,
    .state_changed = Words::state_changed,
    .elastic_pair = elastic_pair,
    .trial_plastic = trial_plastic,
};

}  // namespace elements::beam_column
