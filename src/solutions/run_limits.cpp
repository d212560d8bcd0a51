#include "solutions/run_limits.h"

#include <cmath>
#include <string>

#include "base/globals.h"
#include "fio/fio.h"

namespace solutions {

bool steps_within_limit(double steps, std::string_view what) {
  // A NaN count (0/0 data) is no count either.
  if (steps <= static_cast<double>(kMaxSolutionSteps)) return true;
  fio::write(6, "(/,5X,'*** THE ',A,' ASKS FOR MORE THAN',I9,' STEPS, THE LIMIT OF ONE SOLUTION',/,5X,'SOLN IS ABORTED')",
             what, kMaxSolutionSteps);
  kv::note_fault(kv::Fault::solution_error, "SOLUTION ABORTED: THE " + std::string(what) + " ASKS FOR MORE THAN " +
                                                std::to_string(kMaxSolutionSteps) + " STEPS");
  return false;
}

namespace {

// An unbalanced force as the closing lines print it: a number, or words where
// it is beyond the number range (a report prints no Infinity or NaN).
std::string force_field(float f) {
  if (std::isfinite(f)) return fio::format("(1P,E12.4)", f);
  return " BEYOND THE NUMBER RANGE";
}

// The line of the largest unbalanced moment under the force's, where a step
// left one; how names what was done with it (LEFT, DROPPED).
void moment_line(const UnbalancedSteps& s, std::string_view how) {
  if (s.worst_moment_step == 0) return;
  fio::write(6, "(5X,'    THE LARGEST UNBALANCED MOMENT ',A,':',A,' AT STEP ',A)", how, force_field(s.worst_moment),
             std::to_string(s.worst_moment_step));
}

// The console's words for the same, after the force's.
std::string moment_note(const UnbalancedSteps& s) {
  if (s.worst_moment_step == 0) return {};
  return fio::format("(', LARGEST UNBALANCED MOMENT',A,' AT STEP ',A)", force_field(s.worst_moment),
                     std::to_string(s.worst_moment_step));
}

}  // namespace

void report_unconverged(const UnbalancedSteps& steps, int corrections, std::string_view what) {
  if (steps.count <= 0) return;
  fio::write(6,
             "(/,5X,'*** ',A,':',I9,' STEP(S) ENDED OUT OF EQUILIBRIUM AFTER',I4,' CORRECTIONS, THE FIRST AT STEP ',A,/,"
             "5X,'    THE LARGEST UNBALANCED FORCE LEFT:',A,' AT STEP ',A)",
             what, steps.count, corrections, std::to_string(steps.first), force_field(steps.worst),
             std::to_string(steps.worst_step));
  moment_line(steps, "LEFT");
  kv::note_fault(kv::Fault::solution_warning,
                 fio::format("(A,':',I9,' STEP(S) ENDED OUT OF EQUILIBRIUM, LARGEST UNBALANCE',A,' AT STEP ',A,"
                             "', FIRST AT STEP ',A)",
                             what, steps.count, force_field(steps.worst), std::to_string(steps.worst_step),
                             std::to_string(steps.first)) +
                     moment_note(steps));
}

void report_one_pass(const OnePassSteps& s, std::string_view what) {
  if (s.count <= 0) return;
  fio::write(6, "(/,5X,'*** ',A,': ',A,' STEP(S) TAKEN IN ONE PASS FROM STEP ',A,': ',A)", what,
             std::to_string(s.count), std::to_string(s.first), s.reason);
  const UnbalancedSteps& d = s.dropped;
  if (d.count <= 0) return;
  fio::write(6,
             "(5X,'    ',A,' OF THEM DROPPED THEIR UNBALANCED FORCES, THE FIRST AT STEP ',A,/,"
             "5X,'    THE LARGEST UNBALANCED FORCE DROPPED:',A,' AT STEP ',A)",
             std::to_string(d.count), std::to_string(d.first), force_field(d.worst), std::to_string(d.worst_step));
  moment_line(d, "DROPPED");
  kv::note_fault(kv::Fault::solution_warning,
                 fio::format("(A,': ',A,' STEP(S) TAKEN IN ONE PASS DROPPED THEIR UNBALANCE, LARGEST',A,"
                             "' AT STEP ',A,', FIRST AT STEP ',A)",
                             what, std::to_string(d.count), force_field(d.worst), std::to_string(d.worst_step),
                             std::to_string(d.first)) +
                     moment_note(d));
}

namespace {

long long g_output_limit = kMaxOutputBytes;

[[noreturn]] void output_limit_passed() {
  fio::write(6, "(/,5X,'*** THE OUTPUT FILES HAVE PASSED',I11,' BYTES',/,5X,'SOLN IS ABORTED')", g_output_limit);
  kv::note_fault(kv::Fault::solution_error,
                 "SOLUTION ABORTED: THE OUTPUT FILES HAVE PASSED " + std::to_string(g_output_limit) + " BYTES");
  // Counted above: the stop adds no fault of its own.
  throw kv::RunStop{kv::kStatusSolutionStop, "", true};
}

}  // namespace

void limit_output() { fio::limit_written_bytes(g_output_limit, &output_limit_passed); }

void set_output_limit(long long bytes) { g_output_limit = bytes; }

}  // namespace solutions
