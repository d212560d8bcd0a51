// What a member's state determination has to tell (limit states reached,
// warnings, the end of the solution) while that state is still a trial: a
// step loop may determine it again with another increment before it commits.
// Within an element's state determination such a notice is held in the
// journal of notices (materials/pass_notes.h), not given out; the element's
// next state determination drops what it held, and its commit gives out what
// the last one left, in the order posted. Outside one
// (set-up, a routine called on its own) a notice is given out at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "materials/pass_notes.h"

namespace members {

using Notice = materials::Notice;

// Gives n out now, or holds it for the element whose state is being determined.
void post(Notice n);

// The element's state determination begins (its earlier notices are dropped)
// and ends; gives out and forgets an element's held notices.
void hold_notices(int ielno);
void release_notices();
// A state determination that ends the solution is not committed, and what
// it held is no result: it is dropped.
void drop_notices(int ielno);
void emit_notices(int ielno);
// Notices held for an element (for the tests).
int held_notices(int ielno);
// The determination in progress has no state of the member to tell (a
// section whose axial strain is undetermined): what it held is dropped, and
// it holds nothing more.
void silence_held();
// A mark of what is held now, and the notices held after it dropped: a
// section that takes its entry state again for another pass of its own
// (its once-only flags restored) tells what its last pass found, once.
std::uint64_t notice_mark();
void drop_notices_since(std::uint64_t mark);

// Ends the solution after this step: records for the output file (joined by
// '\n') and the fault the run counts. While the step loop may determine the
// step again, this is a note of the pass, which takes effect only if the step
// keeps the pass (a trial increment that overshoots does not end the
// solution); otherwise at once, what the member held dropped.
void end_solution(const std::string& records, const std::string& fault);
// A section whose state leaves the member no strain of its own, met in one
// of the member's passes over its internal joints: the passes that follow
// may leave that state (a pass is a trial of the member's own balance), so
// the end waits for the pass the member ends on, and is noted only if that
// pass meets it again (the first such note of that pass). Outside the
// member's passes it is noted at once, as end_solution does.
void end_solution_if_it_stands(const std::string& records, const std::string& fault);
// The member's passes begin, a pass begins (what the pass before noted is
// taken back), and the passes end (the last pass's note takes effect).
void member_passes_begin();
void member_pass_begins();
void member_passes_end();
// Whether the member's pass in progress has already noted such an end.
bool end_noted_in_pass();
// Whether the solution ends, or the determination in progress has noted that
// it does.
bool solution_ends();

// The words of a member set (PROP(1..n)) as the last commit left them are
// kept right behind them (PROP(n+1..2n)); PROP(29) holds 2n. A set read
// without that copy (a record laid out by hand) has none.
inline constexpr int kRecordLengthWord = 29;
constexpr std::int64_t with_committed_copy(std::int64_t own) { return 2 * own; }
// PROP(29) of a set with its own words `own`, with or without the copy.
constexpr bool record_length_fits(std::int64_t stored, std::int64_t own) {
  return stored == own || stored == with_committed_copy(own);
}
// The set's own words: PROP(1..n) (prop 1-based).
std::int64_t own_record_words(const float* prop);
// Spans of a set's own words that carry nothing from one determination to
// the next: work tables that every pass writes before it reads them, and
// words no rule uses. The copies between the working words and the
// committed ones leave them out (the member record is large, and a step
// copies it several times). Ascending and apart; none: every word is copied.
struct LooseWords {
  struct Span {
    std::int64_t first = 0, end = 0;  // PROP(first .. end - 1)
  };
  static constexpr int kMaxSpans = 16;
  std::array<Span, kMaxSpans> span{};
  int count = 0;
  // Adds PROP(first .. end - 1) after the spans held (joined to the last
  // where they meet); beyond kMaxSpans a span is copied after all.
  void add(std::int64_t first, std::int64_t end);
};
// A family's loose words of a set (prop 1-based): none where the set's
// record is not the one the family lays out.
using LooseWordsOf = void (*)(const float* prop, LooseWords& loose);
// Working words from the committed copy, and the copy from the working
// words, each but the loose ones.
void restore_committed(float* prop, const LooseWords& loose = {});
void keep_committed(float* prop, const LooseWords& loose = {});

// The member whose state an element is determining (its set's words), so
// that the member rule can take its state from the committed one again
// within the determination (another pass of its own equilibrium): the set's
// working words back from the committed copy, and what the earlier pass held
// to tell dropped. Outside an element's determination there is none, and
// restart_member() returns false.
void begin_restartable(int ielno, float* prop, const LooseWords& loose = {});
void end_restartable();
bool restart_member();

}  // namespace members
