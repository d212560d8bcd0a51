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
};

}  // namespace kv
