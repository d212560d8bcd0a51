#include "materials/pass_notes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace materials {

namespace {

struct Note {
  enum class Kind { records, fault, stop };
  std::int64_t sta = 0;
  Kind kind = Kind::records;
  kv::Fault fault = kv::Fault::solution_warning;
  std::string text;
};

struct Notes {
  bool held = false;
  std::int64_t current = 0;  // the copy of the pass in progress, 0 outside one
  std::vector<Note> kept;
};

Notes& notes() {
  static Notes n;
  return n;
}

// True when the note is to be kept for the commit rather than take effect now.
bool keep() {
  const Notes& n = notes();
  return n.held && n.current != 0;
}

void take_effect(const Note& note) {
  switch (note.kind) {
    case Note::Kind::records: {
      std::string_view rest = note.text;
      for (;;) {
        const std::size_t nl = rest.find('\n');
        fio::write_record(6, rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
      }
      break;
    }
    case Note::Kind::fault:
      kv::note_fault(note.fault, note.text);
      break;
    case Note::Kind::stop:
      kv::ctl(kv::kISTOP) |= 1;
      break;
  }
}

void add(Note note) {
  if (keep()) {
    note.sta = notes().current;
    notes().kept.push_back(std::move(note));
  } else {
    take_effect(note);
  }
}

}  // namespace

void hold_pass_notes(bool on) { notes().held = on; }
bool holding_pass_notes() { return notes().held; }
bool pass_notes_held() { return keep(); }

void begin_pass(std::int64_t sta) {
  Notes& n = notes();
  n.current = sta;
  if (n.kept.empty()) return;
  std::erase_if(n.kept, [sta](const Note& note) { return note.sta == sta; });
}

void end_pass() { notes().current = 0; }

void resume_pass(std::int64_t sta) { notes().current = sta; }

bool pass_notes_pending() { return !notes().kept.empty(); }

bool pass_stop_pending() {
  const std::vector<Note>& kept = notes().kept;
  return std::any_of(kept.begin(), kept.end(), [](const Note& n) { return n.kind == Note::Kind::stop; });
}

void print_pass_notes() {
  std::vector<Note> kept = std::exchange(notes().kept, {});
  for (const Note& note : kept) take_effect(note);
}

void drop_pass_notes() { notes().kept.clear(); }

void pass_records(std::string joined) {
  Note n;
  n.kind = Note::Kind::records;
  n.text = std::move(joined);
  add(std::move(n));
}

void pass_fault(kv::Fault kind, std::string text) {
  Note n;
  n.kind = Note::Kind::fault;
  n.fault = kind;
  n.text = std::move(text);
  add(std::move(n));
}

void pass_stop() {
  Note n;
  n.kind = Note::Kind::stop;
  add(std::move(n));
}

}  // namespace materials
