// What the running step loop does, as it hands it to the elements (and they
// to their materials and members) with each call that determines a state or
// forms a tangent. Nothing below the loops reads it from anywhere else.
#pragma once

namespace kv {

struct StepMode {
  // The step belongs to a time history ("SOL" 2).
  bool time_history = false;
  // The unbalanced joint forces of a step are applied at the next one ("SOL"
  // 4 with UNBAL T while SPLIMIT leaves it on, a time history with UNBAL T):
  // only then does a segmented member carry its own.
  bool carry_unbalance = false;
  // The loop brings its steps into equilibrium: an element whose step
  // response differs for that (the beam-column's planes, a member's internal
  // joints) takes the whole step so.
  bool whole_step = false;
  // Option 3 within a step, before the commit: the tangent of the trial state
  // the last option 4 left instead of the committed one.
  bool trial_tangent = false;
  // The solution keeps every element elastic (eigen, response spectrum,
  // "SOL" 1, an elastic time history): no state is stepped, no dissipated
  // energy booked.
  bool elastic = false;
  // A response spectrum combines the modal responses (SRSS or CQC): an
  // element's forces pass through the combination's exchange vector.
  bool combined_forces = false;
  // The span loads: an element takes their fixed-end forces times
  // load_step (1.0 for a load case, the step's load-factor increment where
  // a solution steps its load pattern). Where it does (loads_stepped), the
  // energies book the span loads' work too, at the factor load_total they
  // carry after the step.
  float load_step = 1.0f;
  float load_total = 0.0f;
  bool loads_stepped = false;
  // The step's displacement increment (NEQ, one load case) as the tangent it
  // started from predicts it, while a stepped solution takes that step
  // (null: none): the straight path along which the structure leaves its
  // state, until an element's first event within the step.
  const float* step_prediction = nullptr;
  // The static step's drive turns back from the step before's: the elements
  // unload from a state of equilibrium.
  bool turns_back = false;
};

}  // namespace kv
