/*
 * Adapts the Takeda material to the hinge interface by dividing its rigidities by member length,
 * so that tangents and flexibilities are per unit length. Member flexibility c = L/3EI is taken
 * from end A's EI word. pair and elastic_pair both go through flexible_member_pair, and
 * end_deformation and trial_plastic convert between end rotation and moment.
 */
#include "elements/hinges/takeda_hinge.h"

#include "materials/takeda.h"

namespace elements::beam_column {

namespace {

enum StateWord : int {
  kTangent = 1,
  kElastic = materials::takeda::kOCCopy,  // initial rigidity
  kEI = materials::takeda::kEICopy,
};

// The rigidities are those of a member of unit length: the tangents kept
// and the hinge flexibilities are per length.
PairForm pair(const PairEnds& e) {
  const float* sa = e.a;
  const float* sb = e.b;
  const float l = e.length;
  const float ea = sa[kElastic] / l;
  const float eb = sb[kElastic] / l;
  float ta = sa[kTangent];
  float tb = sb[kTangent];
  ta /= l;
  tb /= l;
  // End A's EI serves both ends.
  const float ei = sa[kEI];
  float c = 0.0f;
  float q = 0.0f;
  // A zero EI leaves c and q at 0.0 and marks the pair unusable.
  const bool usable = ei != 0.0f;
  if (usable) {
    c = l / (3.0f * ei);
    // For example, L = 2 and EI = 4 give c = 2/12 ≈ 0.167 and q = 4/192 ≈ 0.0208.
    q = l * l / (12.0f * ei * ei);
  }
  float fa = 0.0f;
  float fb = 0.0f;
  PairForm form = flexibility_form(e, ta, tb, ea, eb, usable, fa, fb);
  if (form.no_terms) return form;
  form.formed = true;
  form.terms = flexible_member_pair(fa, fb, c, q);
  return form;
}

// The pair as committed with the ends named elastic again.
bool elastic_pair(const PairEnds& e, bool elastic_a, bool elastic_b, PairTerms& t) {
  const float l = e.length;
  const float ei = e.a[kEI];
  if (ei == 0.0f) return false;
  const float fa = elastic_a ? 0.0f : hinge_flexibility(e.a[kTangent] / l, e.a[kElastic] / l);
  const float fb = elastic_b ? 0.0f : hinge_flexibility(e.b[kTangent] / l, e.b[kElastic] / l);
  t = flexible_member_pair(fa, fb, l / (3.0f * ei), l * l / (12.0f * ei * ei));
  return true;
}

bool pair_changed(const PairEnds& e) {
  const float l = e.length;
  // Compares the per-length tangent, not the raw word, with the stored tangents.
  return e.a[kTangent] / l != *e.tangent_a || e.b[kTangent] / l != *e.tangent_b;
}

bool hinge_tangent(const float* s, float length, float& tangent, float& elastic) {
  tangent = s[kTangent];
  tangent /= length;
  elastic = s[kElastic] / length;
  return true;
}

// Without an initial rigidity the end turns with the chord.
bool end_deformation(const float* s, float q, float ql, float th, float thl, float length, float& d, float& dl) {
  if (s[kElastic] == 0.0f) return false;
  // For example, th = 0.01, L = 2, q = 5 and elastic = 1000 give d = 0.005 + 0.005 = 0.01.
  d = th / length + q / s[kElastic];
  dl = thl / length + ql / s[kElastic];
  return true;
}

// Only the tangent word decides whether the state changed.
bool state_changed(const float* trial, const float* committed) { return trial[kTangent] != committed[kTangent]; }

void trial_plastic(const EndStep& e) {
  const float* st = e.trial;
  // The elastic part q/elastic is taken off and the remainder scaled back by L. A zero elastic
  // rigidity leaves the plastic rotation unwritten.
  if (st[kElastic] != 0.0f) *e.plastic_rotation = (e.d - e.q / st[kElastic]) * e.length;
}

}  // namespace

const HingeModel kTakedaHinge{
    .code = materials::kTakedaType.code,
    .bending = true,
    .bending_reduced = true,
    .pair = pair,
    .pair_changed = pair_changed,
    .hinge_tangent = hinge_tangent,
    .end_deformation = end_deformation,
    .state_changed = state_changed,
    .elastic_pair = elastic_pair,
    .trial_plastic = trial_plastic,
};

}  // namespace elements::beam_column
