// What a state pass of a material model reports besides its trial state: a
// message, a counted fault, a stop. A step loop that may determine a state
// again from the same committed state before it commits holds these notes
// (hold_pass_notes(true)); a later pass of the same copy drops what an earlier
// pass noted, and the commit prints what the committed passes noted
// (print_pass_notes), in the order they were noted. Not held (a step of one
// pass), a note takes effect at once, where it always has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/globals.h"
#include "fio/fio.h"

namespace materials {

void hold_pass_notes(bool on);
// Whether notes are held (hold_pass_notes).
bool holding_pass_notes();
// True while a pass is in progress with the notes held: a note now is kept.
bool pass_notes_held();
// The protocol brackets each state pass with these: begin drops what an
// earlier pass of the copy noted and makes it the copy notes are kept for; end
// leaves no copy current (a note outside a pass takes effect at once).
void begin_pass(std::int64_t sta);
void end_pass();
// Makes the copy current again after its pass, keeping what it noted (a
// check of the pass's outcome that the element makes afterwards).
void resume_pass(std::int64_t sta);
// The commit: what the kept passes noted takes effect, and is forgotten.
void print_pass_notes();
// Forgets every kept note (a step the loop refuses).
void drop_pass_notes();
// Whether the kept passes noted anything (an event of the step's trial state).
bool pass_notes_pending();
// Whether a kept pass noted a stop of the solution: a state the solution
// cannot go on from (no correction is solved from it).
bool pass_stop_pending();

// A message of records for unit 6, the fault it counts, a stop of the solution.
void pass_records(std::string joined);  // records joined by '\n'
void pass_fault(kv::Fault kind, std::string text);
void pass_stop();

template <class... A>
void pass_write(std::string_view fmt, const A&... args) {
  if (pass_notes_held()) {
    pass_records(fio::format(fmt, args...));
  } else {
    fio::write(6, fmt, args...);
  }
}

template <class... A>
void pass_write_list(const A&... args) {
  if (pass_notes_held()) {
    pass_records(fio::list_format(args...));
  } else {
    fio::write_list(6, args...);
  }
}

}  // namespace materials
