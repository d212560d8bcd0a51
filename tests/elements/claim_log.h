// A stand-in for a capturing pass's log of limit-state claims: what each
// claim asked, and where the output stood when its group opened and closed.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "base/limit_claims.h"

namespace ctest {

struct ClaimOp {
  int point;
  int ielno;
  bool group;
  bool closed;
  std::size_t from = 0;  // output position at the claim
  std::size_t to = 0;    // output position at the group's close
};

class ClaimLog : public kv::ClaimSink {
 public:
  explicit ClaimLog(std::function<std::size_t()> position = {}) : position_(std::move(position)) {}
  std::vector<ClaimOp> ops;
  void claim(int k, int ielno, bool group) override {
    const std::size_t at = position_ ? position_() : 0;
    ops.push_back({k, ielno, group, !group, at, at});
  }
  void close_group() override {
    ASSERT_FALSE(ops.empty());
    ops.back().closed = true;
    ops.back().to = position_ ? position_() : 0;
  }
  bool claimed(int k) const override {
    for (const ClaimOp& o : ops)
      if (o.point == k) return true;
    return false;
  }
  // The replay: the claims taken in order, as the element's turn comes.
  void replay() const {
    for (const ClaimOp& o : ops) kv::take_limit_point(o.point, o.ielno);
  }

 private:
  std::function<std::size_t()> position_;
};

// Installs a log on this thread for its scope.
struct Capturing {
  explicit Capturing(ClaimLog& log) { kv::set_claim_sink(&log); }
  ~Capturing() { kv::set_claim_sink(nullptr); }
  Capturing(const Capturing&) = delete;
  Capturing& operator=(const Capturing&) = delete;
};

}  // namespace ctest
