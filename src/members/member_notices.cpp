#include "members/member_notices.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/globals.h"
#include "fio/fio.h"
#include "materials/pass_notes.h"

namespace members {

namespace {

// The member's side of its element's determination (its notices are held
// in the journal of notices).
struct Held {
  bool ends = false;  // the determination in progress noted the end of the solution
  bool silenced = false;  // the determination in progress tells nothing more
  bool told = false;  // the determination in progress told the end of the solution
};

// Each thread of a pass over the elements determines its own element.
Held& held() {
  thread_local Held h;
  return h;
}

}  // namespace

void post(Notice n) {
  if (materials::element_holding() != 0 && held().silenced) return;
  if (!materials::hold_element_notice(n)) n.emit(n);
}

void hold_notices(int ielno) {
  materials::hold_element_notices(ielno);
  held().ends = false;
  held().silenced = false;
}

void silence_held() {
  const int holder = materials::element_holding();
  if (holder == 0) return;
  materials::drop_element_notices(holder);
  held().silenced = true;
}

void release_notices() {
  materials::release_element_notices();
  held().told = false;
}

std::uint64_t notice_mark() { return materials::journal_mark(); }

void drop_notices_since(std::uint64_t mark) { materials::drop_element_notices_since(mark); }

void drop_notices(int ielno) { materials::drop_element_notices(ielno); }

void emit_notices(int ielno) { materials::publish_element_notices(ielno); }

void end_solution(const std::string& records, const std::string& fault) {
  // A determination tells the end once: a part of the step that ends it
  // takes the whole step again, which ends it as well.
  Held& h = held();
  const bool again = h.told;
  h.told = materials::element_holding() != 0;
  if (materials::pass_notes_held()) {
    if (!again) {
      materials::pass_records(records);
      materials::pass_fault(kv::Fault::solution_error, fault);
      materials::pass_stop();
    }
    h.ends = true;
    return;
  }
  // The determination that ends the solution is no state of the member:
  // nothing it found is told, only the end.
  silence_held();
  if (again) return;
  std::string_view rest = records;
  for (;;) {
    const std::size_t nl = rest.find('\n');
    fio::write_record(6, rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  kv::raise_stop();
  kv::note_fault(kv::Fault::solution_error, fault);
}

namespace {

// The note a member's pass left for the end of its passes.
struct Pending {
  bool passes = false;  // within a member's passes
  bool noted = false;
  std::string records, fault;
};

Pending& pending() {
  thread_local Pending p;
  return p;
}

}  // namespace

void end_solution_if_it_stands(const std::string& records, const std::string& fault) {
  Pending& p = pending();
  if (!p.passes) {
    silence_held();
    end_solution(records, fault);
    return;
  }
  if (p.noted) return;
  p.noted = true;
  p.records = records;
  p.fault = fault;
}

void member_passes_begin() {
  Pending& p = pending();
  p.passes = true;
  p.noted = false;
}

bool end_noted_in_pass() { return pending().passes && pending().noted; }

void member_pass_begins() { pending().noted = false; }

void member_passes_end() {
  Pending& p = pending();
  p.passes = false;
  if (!p.noted) return;
  p.noted = false;
  // What the member's last pass held is no state of it: only the end is told.
  silence_held();
  end_solution(p.records, p.fault);
}

bool solution_ends() { return kv::stop_raised() || held().ends; }

int held_notices(int ielno) { return materials::element_notices_held(ielno); }

std::int64_t own_record_words(const float* prop) {
  const float stored = prop[kRecordLengthWord];
  if (!(stored > 0.0f && stored < 3.0e7f)) return 0;
  return static_cast<std::int64_t>(stored) / 2;
}

void LooseWords::add(std::int64_t first, std::int64_t end) {
  if (end <= first) return;
  if (count > 0 && span[static_cast<std::size_t>(count) - 1].end == first) {
    span[static_cast<std::size_t>(count) - 1].end = end;
  } else if (count < kMaxSpans) {
    span[static_cast<std::size_t>(count++)] = {first, end};
  }
}

namespace {

// to(w) = from(w) for the own words w = 1..n but the loose ones (both
// 1-based views of n words).
void copy_state_words(const float* from, float* to, std::int64_t n, const LooseWords& loose) {
  std::int64_t w = 1;
  for (int k = 0; k < loose.count; ++k) {
    const LooseWords::Span& s = loose.span[static_cast<std::size_t>(k)];
    const std::int64_t first = std::clamp(s.first, w, n + 1);
    std::copy(from + w, from + first, to + w);
    w = std::max(w, std::min(s.end, n + 1));
  }
  std::copy(from + w, from + n + 1, to + w);
}

}  // namespace

void restore_committed(float* prop, const LooseWords& loose) {
  const std::int64_t n = own_record_words(prop);
  copy_state_words(prop + n, prop, n, loose);
}

void keep_committed(float* prop, const LooseWords& loose) {
  const std::int64_t n = own_record_words(prop);
  copy_state_words(prop, prop + n, n, loose);
}

namespace {
struct Restartable {
  int ielno = 0;
  float* prop = nullptr;
  LooseWords loose;
};
Restartable& restartable() {
  thread_local Restartable r;
  return r;
}
}  // namespace

void begin_restartable(int ielno, float* prop, const LooseWords& loose) { restartable() = {ielno, prop, loose}; }

void end_restartable() { restartable() = {}; }

bool restart_member() {
  const Restartable& r = restartable();
  if (r.prop == nullptr || own_record_words(r.prop) == 0) return false;
  restore_committed(r.prop, r.loose);
  hold_notices(r.ielno);
  return true;
}

}  // namespace members
