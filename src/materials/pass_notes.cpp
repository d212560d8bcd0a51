#include "materials/pass_notes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/element_pass_context.h"

namespace materials {

namespace {

// Enough for every limit state and warning of the members of a model in one
// step; beyond it an element's notice is told at once rather than lost.
constexpr int kMaxElementNotices = 2048;

struct Entry {
  enum class Kind { records, fault, stop, notice };
  Kind kind = Kind::records;
  std::int64_t owner = 0;  // the material copy (its trial index), or the element's number
  std::uint64_t serial = 0;
  kv::Fault fault = kv::Fault::solution_warning;
  std::string text;
  Notice notice;
  bool of_element() const { return kind == Kind::notice; }
};

struct Journal {
  bool held = false;
  int element_entries = 0;  // of the kept ones; the rest are copies'
  std::uint64_t next_serial = 0;
  std::vector<Entry> kept;
};

Journal& journal() {
  static Journal j;
  return j;
}

// What the thread's determination is doing now: each thread of a pass over
// the elements determines its own element.
struct Now {
  std::int64_t current = 0;  // the copy of the pass in progress, 0 outside one
  int element = 0;           // the element holding notices, 0: none
};

thread_local Now t_now;

// True when a copy's note is to be kept for the commit rather than take effect now.
bool keep() { return journal().held && t_now.current != 0; }

// Whether the thread's pass context took a write to the journal.
bool taken(kv::pass::JournalWrite::Op op, std::int64_t owner, std::uint64_t mark = 0, const void* payload = nullptr) {
  kv::pass::Context* c = kv::pass::context();
  return c != nullptr && c->journal({op, owner, mark, payload});
}

void take_effect(const Entry& e) {
  switch (e.kind) {
    case Entry::Kind::records: {
      std::string_view rest = e.text;
      for (;;) {
        const std::size_t nl = rest.find('\n');
        fio::write_record(6, rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
      }
      break;
    }
    case Entry::Kind::fault:
      kv::note_fault(e.fault, e.text);
      break;
    case Entry::Kind::stop:
      kv::raise_stop();
      break;
    case Entry::Kind::notice:
      e.notice.emit(e.notice);
      break;
  }
}

void keep_entry(Entry e, std::int64_t owner) {
  Journal& j = journal();
  e.owner = owner;
  if (taken(kv::pass::JournalWrite::Op::keep, owner, j.next_serial, &e)) return;
  e.serial = j.next_serial++;
  if (e.of_element()) ++j.element_entries;
  j.kept.push_back(std::move(e));
}

void add(Entry e) {
  if (keep()) {
    keep_entry(std::move(e), t_now.current);
  } else {
    take_effect(e);
  }
}

// Forgets the kept entries that drop says, of an element's or a copy's
// (the entries of the other kind are not looked at where they are all).
template <class Drop>
void forget(bool elements, Drop drop, kv::pass::JournalWrite::Op op, std::int64_t owner, std::uint64_t mark = 0) {
  Journal& j = journal();
  const std::size_t of_kind = elements ? static_cast<std::size_t>(j.element_entries)
                                       : j.kept.size() - static_cast<std::size_t>(j.element_entries);
  if (of_kind == 0) return;
  // A drop that finds nothing changes nothing, on any thread.
  if (kv::pass::context() != nullptr) {
    if (std::none_of(j.kept.begin(), j.kept.end(), drop)) return;
    if (taken(op, owner, mark)) return;
  }
  std::erase_if(j.kept, [&](const Entry& e) {
    if (!drop(e)) return false;
    if (e.of_element()) --j.element_entries;
    return true;
  });
}

bool of_copy(const Entry& e, std::int64_t sta) { return !e.of_element() && e.owner == sta; }
bool of_element(const Entry& e, int ielno) { return e.of_element() && e.owner == ielno; }

}  // namespace

void hold_pass_notes(bool on) {
  if (taken(kv::pass::JournalWrite::Op::hold, on ? 1 : 0)) return;
  journal().held = on;
}
bool holding_pass_notes() { return journal().held; }
bool pass_notes_held() { return keep(); }

void begin_pass(std::int64_t sta) {
  t_now.current = sta;
  forget(false, [sta](const Entry& e) { return of_copy(e, sta); }, kv::pass::JournalWrite::Op::drop, sta);
}

void end_pass() { t_now.current = 0; }

void resume_pass(std::int64_t sta) { t_now.current = sta; }

bool pass_notes_pending() {
  const Journal& j = journal();
  return j.kept.size() > static_cast<std::size_t>(j.element_entries);
}

bool pass_stop_pending() {
  const std::vector<Entry>& kept = journal().kept;
  return std::any_of(kept.begin(), kept.end(), [](const Entry& e) { return e.kind == Entry::Kind::stop; });
}

void print_pass_notes() {
  // The elements' notices wait for their own commits.
  if (!pass_notes_pending()) return;
  if (taken(kv::pass::JournalWrite::Op::told, 0)) return;
  std::vector<Entry>& kept = journal().kept;
  std::vector<Entry> told;
  for (Entry& e : kept) {
    if (!e.of_element()) told.push_back(std::move(e));
  }
  std::erase_if(kept, [](const Entry& e) { return !e.of_element(); });
  for (const Entry& e : told) take_effect(e);
}

void drop_pass_notes() {
  if (journal().kept.empty() && journal().element_entries == 0) return;
  if (taken(kv::pass::JournalWrite::Op::clear, 0)) return;
  journal().kept.clear();
  journal().element_entries = 0;
}

void hold_element_notices(int ielno) {
  t_now.element = ielno;
  drop_element_notices(ielno);
}

void release_element_notices() { t_now.element = 0; }

int element_holding() { return t_now.element; }

bool hold_element_notice(Notice n) {
  const Journal& j = journal();
  if (t_now.element == 0 || j.element_entries == kMaxElementNotices) return false;
  n.ielno = t_now.element;
  if (taken(kv::pass::JournalWrite::Op::hold_notice, t_now.element, j.next_serial, &n)) return true;
  Entry e;
  e.kind = Entry::Kind::notice;
  e.notice = n;
  keep_entry(std::move(e), t_now.element);
  return true;
}

void drop_element_notices(int ielno) {
  forget(true, [ielno](const Entry& e) { return of_element(e, ielno); }, kv::pass::JournalWrite::Op::drop, ielno);
}

std::uint64_t journal_mark() { return journal().next_serial; }

void drop_element_notices_since(std::uint64_t mark) {
  const int ielno = t_now.element;
  if (ielno == 0) return;
  forget(true, [ielno, mark](const Entry& e) { return of_element(e, ielno) && e.serial >= mark; },
         kv::pass::JournalWrite::Op::drop_since, ielno, mark);
}

void publish_element_notices(int ielno) {
  // A notice told may post again (it is then told at once): the entries are
  // walked by place, each copied before it is told.
  Journal& j = journal();
  if (kv::pass::context() != nullptr) {
    if (std::none_of(j.kept.begin(), j.kept.end(), [ielno](const Entry& e) { return of_element(e, ielno); })) return;
    if (taken(kv::pass::JournalWrite::Op::publish, ielno)) return;
  }
  for (std::size_t k = 0; k < j.kept.size(); ++k) {
    if (!of_element(j.kept[k], ielno)) continue;
    const Notice n = j.kept[k].notice;
    n.emit(n);
  }
  drop_element_notices(ielno);
}

int element_notices_held(int ielno) {
  const std::vector<Entry>& kept = journal().kept;
  return static_cast<int>(std::count_if(kept.begin(), kept.end(), [ielno](const Entry& e) { return of_element(e, ielno); }));
}

void pass_records(std::string joined) {
  Entry e;
  e.kind = Entry::Kind::records;
  e.text = std::move(joined);
  add(std::move(e));
}

void pass_fault(kv::Fault kind, std::string text) {
  Entry e;
  e.kind = Entry::Kind::fault;
  e.fault = kind;
  e.text = std::move(text);
  add(std::move(e));
}

void pass_stop() {
  Entry e;
  e.kind = Entry::Kind::stop;
  add(std::move(e));
}

}  // namespace materials
