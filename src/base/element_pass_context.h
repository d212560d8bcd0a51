// The pass context: what an element's determination or commit does with an
// effect on state that elements share, while a pass over the elements runs
// it on a worker thread. Outside such a pass no context is current and every
// effect happens where it is made, as it always has.
//
// A context sees each effect at its site before it happens; a hook returns
// true when the context took the effect (the site then does nothing more),
// false to let it happen now. A speculative context takes them all and
// remembers that the element made one (the pass then determines the element
// again, live, in element order); a capturing one keeps them to replay.
//
// Header only: fio, below every other layer, reaches it too.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {
enum class Fault;
}

namespace kv::pass {

// A write to the journal of notices (materials/pass_notes): what it is and
// whose; payload points at the notice or entry kept, valid within the call.
struct JournalWrite {
  enum class Op {
    keep,          // an entry kept (payload: the entry)
    hold_notice,   // a notice held for the element holding notices (payload: the notice)
    drop,          // entries found and forgotten (owner: the copy or element)
    drop_since,    // an element's entries since a mark forgotten (owner, mark)
    publish,       // an element's notices told and forgotten (owner)
    clear,         // every entry forgotten
    told,          // a copy's kept entries told (the loop keeps its step)
    hold,          // the loop-wide hold switched (owner: 0 or 1)
  };
  Op op = Op::keep;
  std::int64_t owner = 0;
  std::uint64_t mark = 0;
  const void* payload = nullptr;
};

// Another write to state shared between elements.
enum class Shared {
  result_held_noted,  // the first result beyond the number range, counted once
  limit_file_head,    // a limit file's column line (unit: the word)
  limit_claim,        // a limit-state point claimed, first element wins
  storage,            // the work array would be exceeded: the run stops
};

class Context {
 public:
  virtual ~Context() = default;
  // A record for a unit (fio::write_record).
  virtual bool record(int unit, std::string_view text) = 0;
  // A counted fault (kv::note_fault); line as that takes it.
  virtual bool fault(Fault kind, std::string_view text, long line) = 0;
  // The stop of the solution raised (ISTOP bit 1).
  virtual bool stop() = 0;
  virtual bool journal(const JournalWrite& w) = 0;
  virtual bool shared(Shared what, int word) = 0;
  // The determination read the stop word: it depends on what earlier
  // elements of the pass raised.
  virtual void read_stop() = 0;
};

// A context that takes every effect and remembers that the element made
// one: the pass runs that element again, live, in element order, after the
// threads. An element's option depends only on its own state and the step,
// so the second run is the same as the first.
class Speculation final : public Context {
 public:
  bool marked = false;     // the element made an effect
  bool stop_read = false;  // it read the stop word
  bool record(int, std::string_view) override { return mark(); }
  bool fault(Fault, std::string_view, long) override { return mark(); }
  bool stop() override { return mark(); }
  bool journal(const JournalWrite&) override { return mark(); }
  bool shared(Shared, int) override { return mark(); }
  void read_stop() override { stop_read = true; }

 private:
  bool mark() {
    marked = true;
    return true;
  }
};

namespace detail {
inline thread_local Context* current = nullptr;
}

// The context of this thread's element, null outside a threaded pass.
inline Context* context() { return detail::current; }

// Whether this thread's context took a write to shared state.
inline bool taken(Shared what, int word = 0) {
  Context* c = detail::current;
  return c != nullptr && c->shared(what, word);
}

// Makes c this thread's context for the scope's life.
class Scope {
 public:
  explicit Scope(Context* c) : was_(detail::current) { detail::current = c; }
  ~Scope() { detail::current = was_; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Context* was_;
};

}  // namespace kv::pass
