#include "members/member_notices.h"

#include <algorithm>
#include <cmath>

#include "base/globals.h"
#include "fio/fio.h"
#include "materials/pass_notes.h"

namespace members {

namespace {

// Enough for every limit state and warning of the members of a model in one
// step; beyond it a notice is given out at once rather than lost.
constexpr int kMaxHeld = 2048;

struct Held {
  std::array<Notice, kMaxHeld> n{};
  int count = 0;
  int holder = 0;  // the element whose state is being determined; 0: none
  bool ends = false;  // the determination in progress noted the end of the solution
  bool silenced = false;  // the determination in progress tells nothing more
  bool told = false;  // the determination in progress told the end of the solution
};

Held& held() {
  static Held h;
  return h;
}

void drop(int ielno) {
  Held& h = held();
  int k = 0;
  for (int j = 0; j < h.count; ++j)
    if (h.n[static_cast<std::size_t>(j)].ielno != ielno) h.n[static_cast<std::size_t>(k++)] = h.n[static_cast<std::size_t>(j)];
  h.count = k;
}

}  // namespace

void post(Notice n) {
  Held& h = held();
  if (h.holder != 0 && h.silenced) return;
  if (h.holder == 0 || h.count == kMaxHeld) {
    n.emit(n);
    return;
  }
  n.ielno = h.holder;
  h.n[static_cast<std::size_t>(h.count++)] = n;
}

void hold_notices(int ielno) {
  drop(ielno);
  held().holder = ielno;
  held().ends = false;
  held().silenced = false;
}

void silence_held() {
  Held& h = held();
  if (h.holder == 0) return;
  drop(h.holder);
  h.silenced = true;
}

void release_notices() {
  held().holder = 0;
  held().told = false;
}

int notice_mark() { return held().count; }

void drop_notices_since(int mark) {
  Held& h = held();
  if (h.holder != 0 && mark >= 0 && mark < h.count) h.count = mark;
}

void drop_notices(int ielno) { drop(ielno); }

void emit_notices(int ielno) {
  Held& h = held();
  for (int j = 0; j < h.count; ++j) {
    const Notice& n = h.n[static_cast<std::size_t>(j)];
    if (n.ielno == ielno) n.emit(n);
  }
  drop(ielno);
}

void end_solution(const std::string& records, const std::string& fault) {
  // A determination tells the end once: a part of the step that ends it
  // takes the whole step again, which ends it as well.
  Held& h = held();
  const bool again = h.told;
  h.told = h.holder != 0;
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
  kv::ctl(kv::kISTOP) |= 1;
  kv::note_fault(kv::Fault::solution_error, fault);
}

bool solution_ends() { return (kv::ctl(kv::kISTOP) & 1) != 0 || held().ends; }

int held_notices(int ielno) {
  const Held& h = held();
  return static_cast<int>(std::count_if(h.n.begin(), h.n.begin() + h.count,
                                        [ielno](const Notice& n) { return n.ielno == ielno; }));
}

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
  static Restartable r;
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
