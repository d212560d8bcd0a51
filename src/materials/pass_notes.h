// The journal of notices: what a state determination reports besides its
// trial state (a message, a counted fault, a stop of the solution, a limit
// state of a member). The trial state may be determined again from the same
// committed state before it is committed, so its notices are held with it:
// a later determination drops what an earlier one of the same owner held,
// and the commit publishes what the committed one left, in the order posted.
// Two kinds of owner hold notices:
// - a material copy, while a step loop that may determine a state again
//   holds them (hold_pass_notes(true)), within its state pass: the loop
//   publishes them when it keeps the step (print_pass_notes) and drops them
//   with a step it refuses (drop_pass_notes); not held (a step of one pass),
//   a note takes effect at once;
// - an element, within its own state determination (hold_element_notices),
//   whichever loop runs it: its commit publishes them
//   (publish_element_notices).
#pragma once

#include <array>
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
// Forgets what every held determination noted (a step the loop refuses).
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

// A notice of an element's determination: its function tells it from the
// numbers kept with it (no text is formed while it is held).
struct Notice {
  void (*emit)(const Notice&) = nullptr;  // writes the lines, counts, sets the stop bits
  std::array<int, 4> i{};
  std::array<float, 8> f{};
  const char* s = nullptr;  // a text of static storage
  int ielno = 0;            // the element that holds it
};

// The element whose state is being determined holds the notices posted from
// now on, what its earlier determination held dropped; release: none does.
void hold_element_notices(int ielno);
void release_element_notices();
// The element holding notices (0: none).
int element_holding();
// Holds n for the element holding notices; false where none does, or the
// journal holds as many as it keeps for elements (n is then the caller's to
// tell at once).
bool hold_element_notice(Notice n);
// The notices held for an element, and those held for the element holding
// notices since a mark, dropped.
void drop_element_notices(int ielno);
std::uint64_t journal_mark();
void drop_element_notices_since(std::uint64_t mark);
// An element's commit: its held notices are told, in the order posted, and
// forgotten.
void publish_element_notices(int ielno);
int element_notices_held(int ielno);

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
