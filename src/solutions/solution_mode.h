// The facts of the running solution that every element call carries in its
// mode: the solutions keep them in their own words, the elements read them
// from the call alone.
#pragma once

#include "base/globals.h"
#include "base/step_mode.h"

namespace solutions {

// m with the solution's facts filled in: whether it keeps the elements
// elastic, whether a response spectrum combines the modal forces, and the
// share of the span loads the step applies, and the step's predicted
// increment.
inline kv::StepMode solution_mode(kv::StepMode m = {}) {
  const kv::Solsta& s = kv::solsta();
  m.elastic = kv::ctl_true(kv::kELASTC);
  m.combined_forces = s.rsmeth == 1.0f || s.rsmeth == 2.0f;
  m.load_step = s.element_load_step;
  m.load_total = s.element_load_total;
  m.loads_stepped = s.element_loads_stepped;
  m.step_prediction = s.step_prediction;
  m.turns_back = s.step_turns_back;
  return m;
}

}  // namespace solutions
