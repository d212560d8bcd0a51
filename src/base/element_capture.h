// A capturing pass context: what one element's commit does to state that
// elements share is kept in order, on the worker that runs it, and replayed
// when the element's turn comes in element order. A limit-state claim is
// kept with the records that depend on it and decided at the replay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/element_pass_context.h"
#include "base/limit_claims.h"

namespace kv::pass {

// Aligned to a cache line: the captures of neighbouring elements are filled
// by different threads.
class alignas(64) Capture final : public Context, public ClaimSink {
 public:
  // Forgets what the last element kept; the room stays for the next.
  void clear();

  bool record(int unit, std::string_view text) override;
  bool fault(Fault kind, std::string_view text, long line) override;
  bool stop() override;
  bool journal(const JournalWrite& w) override;
  bool shared(Shared what, int word) override;
  void read_stop() override;

  void claim(int k, int ielno, bool group) override;
  void close_group() override;
  bool claimed(int k) const override;

  // Whether the element made an effect that no replay can give back (a
  // write to the journal of notices, a held result, the storage): the pass
  // that ran it must have been one that makes none.
  bool unkept() const { return unkept_; }

  // The effects kept, in the order the element made them, each taking
  // effect now; a claim that does not stand drops its group.
  void replay() const;

 private:
  enum class Kind : std::uint8_t { record, fault, stop, limit_head, claim };
  struct Op {
    Kind kind = Kind::record;
    int a = 0;             // record, limit_head: the unit; fault: the kind; claim: the point
    int b = 0;             // claim: the element
    long line = 0;         // fault: its input line as note_fault takes it
    std::uint32_t from = 0;  // text: [from, to) of text_
    std::uint32_t to = 0;
    std::uint32_t after = 0;  // claim: the first op past its group
  };
  void keep_text(Op& o, std::string_view text);

  std::vector<Op> ops_;
  std::string text_;
  std::vector<std::uint32_t> open_;  // claims whose group is open
  bool unkept_ = false;
};

}  // namespace kv::pass
