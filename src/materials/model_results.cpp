/*
 * Reads a model's state words into the results a MatCall reports at options 4 and 5: energies,
 * ductilities, excursion ratios, the peak and the Park-Ang damage index. track_peak, run during
 * option 3, keeps the peak that store_peak and park_ang_damage later read. Ductilities and ratios
 * pass through held_in_range.
 */
#include "materials/model_results.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/element_pass_context.h"
#include "base/globals.h"

namespace materials {

float held_in_range(float r) {
  constexpr float big = std::numeric_limits<float>::max();
  if (std::isfinite(r)) return r;
  // The run flag and the pass context's shared flag together let only the first out-of-range value
  // note a warning.
  if (!kv::run().result_held_noted && !kv::pass::taken(kv::pass::Shared::result_held_noted)) {
    kv::run().result_held_noted = true;
    kv::note_fault(kv::Fault::input_warning, "A DUCTILITY OR RESULT BEYOND THE NUMBER RANGE IS HELD AT THE LARGEST REAL");
  }
  // +inf becomes the largest float, -inf its negative, and NaN becomes 0.
  return std::isnan(r) ? 0.0f : std::clamp(r, -big, big);
}

void store_results(MatCall& c, const float* s, const ResultWords& w) {
  c.ese = s[w.ese];
  c.pse = s[w.pse];
  if (w.un != 0) {
    // Each ductility is the larger of its two words: 2.5 and 3.1 give 3.1.
    for (int k = 0; k < 3; ++k) c.duct[k] = held_in_range(std::max(s[w.duct + k], s[w.un + k]));
  } else {
    for (int k = 0; k < 3; ++k) c.duct[k] = held_in_range(s[w.duct + k]);
  }
  for (int k = 0; k < 6; ++k) c.ex[k] = held_in_range(s[w.ex + k]);
}

void store_energies_only(MatCall& c, float ese, float pse) {
  c.ese = ese;
  c.pse = pse;
  c.duct.fill(0.0f);
  c.ex.fill(0.0f);
}

void track_peak(float* s, const PeakWords& w, float p, float d) {
  // The test is strict, so an equal |d| keeps the earlier peak's force.
  if (std::fabs(d) > std::fabs(s[w.d])) {
    s[w.p] = p;
    s[w.d] = d;
  }
}

void store_peak(MatCall& c, const float* s, const ResultWords& w, const PeakWords& peak) {
  c.ese = s[w.ese];
  c.pse = s[w.pse];
  c.p = s[peak.p];
  c.d = s[peak.d];
}

void park_ang_damage(MatCall& c, const float* s, const ResultWords& w, const PeakWords& peak,
                     float du, float beta, float fy) {
  store_peak(c, s, w, peak);
  c.di = park_ang(s[peak.d], du, beta, fy, s[w.pse]);
}

}  // namespace materials
