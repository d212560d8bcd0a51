/*
 * Keeps one element's effects on shared state as ops in ops_, with their texts appended to the
 * single buffer text_, so that replay can make them take effect later in element order. Each hook
 * returns true, so the site that called it does nothing more. Journal writes, and shared writes
 * other than a limit-file column line, only set unkept_, because no op can replay them. Claims
 * open groups tracked on the open_ stack, and replay skips a group whose claim take_limit_point
 * refuses. Ops accumulate until clear.
 */
#include "base/element_capture.h"

#include "base/globals.h"
#include "fio/fio.h"

namespace kv::pass {

void Capture::clear() {
  ops_.clear();
  text_.clear();
  open_.clear();
  unkept_ = false;
}

// Offsets rather than pointers are kept, so a later append that reallocates text_ leaves earlier
// ops' ranges valid.
void Capture::keep_text(Op& o, std::string_view text) {
  o.from = static_cast<std::uint32_t>(text_.size());
  text_.append(text);
  o.to = static_cast<std::uint32_t>(text_.size());
}

bool Capture::record(int unit, std::string_view text) {
  Op o{.kind = Kind::record, .a = unit};
  keep_text(o, text);
  ops_.push_back(o);
  return true;
}

bool Capture::fault(Fault kind, std::string_view text, long line) {
  // The input line a fault names is looked up when it takes effect.
  Op o{.kind = Kind::fault, .a = static_cast<int>(kind), .line = line};
  keep_text(o, text);
  ops_.push_back(o);
  return true;
}

bool Capture::stop() {
  ops_.push_back({.kind = Kind::stop});
  return true;
}

bool Capture::journal(const JournalWrite&) {
  unkept_ = true;
  return true;
}

bool Capture::shared(Shared what, int word) {
  if (what == Shared::limit_file_head) {
    ops_.push_back({.kind = Kind::limit_head, .a = word});
    return true;
  }
  unkept_ = true;
  return true;
}

// The stop word does not change while a commit runs: nothing to note.
void Capture::read_stop() {}

// after starts one past the claim itself, so an ungrouped claim, if refused, skips nothing. For
// example, a grouped claim at op 3, records at 4 and 5, then close_group: after becomes 6.
void Capture::claim(int k, int ielno, bool group) {
  const auto at = static_cast<std::uint32_t>(ops_.size());
  ops_.push_back({.kind = Kind::claim, .a = k, .b = ielno, .after = at + 1});
  if (group) open_.push_back(at);
}

// Closes the latest open claim's group, so groups nest like a stack; with none open it does
// nothing.
void Capture::close_group() {
  if (open_.empty()) return;
  ops_[open_.back()].after = static_cast<std::uint32_t>(ops_.size());
  open_.pop_back();
}

bool Capture::claimed(int k) const {
  for (const Op& o : ops_)
    if (o.kind == Kind::claim && o.a == k) return true;
  return false;
}

// Ops without text (stop, limit_head, claim) have from and to both 0, giving an empty view.
void Capture::replay() const {
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    const Op& o = ops_[i];
    const std::string_view text(text_.data() + o.from, o.to - o.from);
    switch (o.kind) {
      case Kind::record:
        fio::write_record(o.a, text);
        break;
      case Kind::fault:
        note_fault(static_cast<Fault>(o.a), text, o.line);
        break;
      case Kind::stop:
        raise_stop();
        break;
      case Kind::limit_head:
        write_limit_file_head(o.a);
        break;
      case Kind::claim:
        // Setting i to after - 1 lets the loop's increment land on after. With after 6 the replay
        // resumes at op 6.
        if (!take_limit_point(o.a, o.b)) i = o.after - 1;
        break;
    }
  }
}

}  // namespace kv::pass
