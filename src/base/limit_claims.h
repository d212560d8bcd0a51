// The limit-state points of a pushover are claimed at the commit, the first
// element in element order that reaches a point holding it. A pass that
// runs the commit on several threads cannot let a worker decide: it logs
// the claim and the records that depend on it, and its replay in element
// order decides with take_limit_point, as the serial commit does at once.
#pragma once

namespace kv {

// What a capturing pass installs on its thread while it runs one element.
class ClaimSink {
 public:
  virtual ~ClaimSink() = default;
  // Logs a claim of point k by element ielno. With group set, what the
  // element writes until close_group() is written only if the claim stands
  // at the replay.
  virtual void claim(int k, int ielno, bool group) = 0;
  virtual void close_group() = 0;
  // Whether the element being captured has logged a claim of point k.
  virtual bool claimed(int k) const = 0;
};

// The sink of the calling thread (null: claims take effect at once).
void set_claim_sink(ClaimSink* sink);
ClaimSink* claim_sink();

// Takes point k for element ielno if no element holds it; returns whether
// it took it. The serial commit and the replay of a captured one use it.
bool take_limit_point(int k, int ielno);

// An element's claim of point k where nothing it writes depends on it.
// Returns whether it took the point (under a sink: whether it may still).
bool claim_limit_point(int k, int ielno);

// An element's claim of point k whose messages are written only if it
// takes the point: test it, and write them in its scope.
class LimitClaim {
 public:
  LimitClaim(int k, int ielno);
  ~LimitClaim();
  LimitClaim(const LimitClaim&) = delete;
  LimitClaim& operator=(const LimitClaim&) = delete;
  explicit operator bool() const { return taken_; }

 private:
  bool taken_ = false;
  bool grouped_ = false;
};

}  // namespace kv
