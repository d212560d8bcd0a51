// Limits that keep one solution from running for hours or filling the disk
// on input that asks for it (a final time of 1e30, a tiny increment, a step
// count near the integer range, a report of 40,000 load cases). Documented in
// the README and docs/input.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/node_tables.h"

namespace solutions {

// Steps one time-history or static nonlinear solution may take.
inline constexpr std::int64_t kMaxSolutionSteps = 10'000'000;

// Bytes the run may write to its output and history files.
inline constexpr long long kMaxOutputBytes = 2'000'000'000;

// True when a solution may take `steps` steps. Otherwise prints why the
// solution (named by `what`) is ended, counted as an abandoned solution; the
// caller ends it and raises ISTOP.
[[nodiscard]] bool steps_within_limit(double steps, std::string_view what);

// Steps of a solution that left unbalanced forces, with the first of them
// and those that left the largest force and the largest moment (kept apart:
// a figure that mixes lb and lb-in says nothing), so that the lines at the
// end of the solution name where to look.
struct UnbalancedSteps {
  int count = 0;
  int first = 0;
  int worst_step = 0;  // the largest unbalanced force
  float worst = 0.0f;
  int worst_moment_step = 0;  // the largest unbalanced moment (0: none left)
  float worst_moment = 0.0f;
  void note(int istep, float force, float moment = 0.0f) {
    if (count++ == 0) first = istep;
    if (worst_step == 0 || force > worst) {
      worst = force;
      worst_step = istep;
    }
    if (moment != 0.0f && (worst_moment_step == 0 || moment > worst_moment)) {
      worst_moment = moment;
      worst_moment_step = istep;
    }
  }
  void note(int istep, const base::ForceAndMoment& left) {
    note(istep, static_cast<float>(left.force), static_cast<float>(left.moment));
  }
};

// At the end of a solution whose steps iterate to equilibrium: when some of
// them ended their `corrections` out of equilibrium, prints how many, the
// first of them and the largest unbalanced force (and moment) they left with
// its step,
// counted as a solution warning (the run then ends with status 3). Nothing
// when every step converged.
void report_unconverged(const UnbalancedSteps& steps, int corrections, std::string_view what);

// Steps of a solution in which an element left its tangent (asked for a new
// stiffness, or left unbalanced forces) but that were taken in one pass (not
// brought into equilibrium), counted with the first and the reason why, for
// the one line at the end of the solution.
struct OnePassSteps {
  int count = 0;
  int first = 0;
  std::string reason;
  // Those of them whose unbalance beyond the tolerance was dropped (not
  // carried to the next step): counted as steps out of equilibrium are.
  UnbalancedSteps dropped;
  void note(int istep, const std::string& why) {
    if (count++ == 0) {
      first = istep;
      reason = why;
    }
  }
};
// The line that says so, when any such step was taken, and the counted
// warning of the unbalance they dropped.
void report_one_pass(const OnePassSteps& s, std::string_view what);

// Puts the output cap on every file write of the run, from now on: the write
// that would pass it prints that the solution is ended, counts it as an
// abandoned solution and ends the run with the status of a solution stop.
// Called at the start of a run.
void limit_output();

// The cap limit_output() puts on, kMaxOutputBytes unless a test lowers it.
void set_output_limit(long long bytes);

}  // namespace solutions
