// The option protocol of the material models (see material_model.h): one
// call of a driver on its model. Inline, so that a driver's call on its
// constant descriptor folds the descriptor away and calls its routines
// directly: the step loop runs it for every spring of every element.
#pragma once

#include "materials/material_model.h"
#include "materials/matdsp.h"
#include "materials/model_results.h"
#include "materials/pass_notes.h"

namespace materials {

namespace protocol_detail {

inline void store_model_results(MatCall& c, const MaterialModel& m) {
  if (m.results_words != nullptr) {
    store_results(c, state_words(c), *m.results_words);
  } else if (m.results != nullptr) {
    m.results(c);
  }
}

inline void state_pass(MatCall& c, const MaterialModel& m) {
  if (m.still_step_nothing && c.d == c.dl) return;
  if (m.step.dp != 0) {
    float* s = state_words(c);
    s[m.step.dp] = c.p - c.pl;
    s[m.step.dd] = c.d - c.dl;
  }
  if (m.failure.max_duc != 0)
    c.failed = past_failure(prop_words(c)[m.failure.max_duc], state_words(c)[m.failure.duct]);
  if (m.state != nullptr) m.state(c);
  if (m.peak != nullptr) track_peak(state_words(c), *m.peak, c.p, c.d);
  if (m.state_then_results) store_model_results(c, m);
}

// A pass from the committed state: what an earlier pass of the same copy
// noted is dropped (pass_notes.h), also where this pass does nothing.
inline void determine_state(MatCall& c, const MaterialModel& m) {
  begin_pass(c.sta);
  state_pass(c, m);
  end_pass();
}

}  // namespace protocol_detail

inline void run_model(MatCall& c, const MaterialModel& m) {
  const bool in_range = c.iopt >= kOptNState && c.iopt <= kOptDamage;
  const bool reading = c.iopt == kOptRead || (!in_range && m.other_options_read);
  if (m.count == StateCount::every_option || (m.count == StateCount::unless_reading && !reading) ||
      (m.count == StateCount::option0_only && c.iopt == kOptNState))
    c.nstate = m.nstate_of != nullptr ? m.nstate_of(c) : m.nstate;
  if (reading) {
    if (m.read != nullptr) m.read(c);
    return;
  }
  switch (c.iopt) {
    case kOptInit:
      if (m.init != nullptr) m.init(c);
      if (m.init_then_state) protocol_detail::determine_state(c, m);
      return;
    case kOptState:
      protocol_detail::determine_state(c, m);
      return;
    case kOptResults:
      protocol_detail::store_model_results(c, m);
      return;
    case kOptDamage:
      if (m.damage != nullptr) m.damage(c);
      return;
    default:  // option 0, and an option outside 0-5 that reads nothing
      return;
  }
}

}  // namespace materials
