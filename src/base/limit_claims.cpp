#include "base/limit_claims.h"

#include <cstddef>

#include "base/globals.h"

namespace kv {

namespace {

thread_local ClaimSink* t_sink = nullptr;

bool point_free(int k) { return solsta().lsflag[static_cast<std::size_t>(k)] == 0.0f; }

// Under a sink no worker writes the flags, so they hold what the pass began
// with: a point held then is lost to every element, and a point the element
// already claimed is lost to its later claims, as in the serial commit.
bool may_claim(const ClaimSink& s, int k) { return point_free(k) && !s.claimed(k); }

}  // namespace

void set_claim_sink(ClaimSink* sink) { t_sink = sink; }
ClaimSink* claim_sink() { return t_sink; }

bool take_limit_point(int k, int ielno) {
  if (!point_free(k)) return false;
  Solsta& ss = solsta();
  ss.lsflag[static_cast<std::size_t>(k)] = 1.0f;
  ss.lselem[static_cast<std::size_t>(k)] = ielno;
  return true;
}

bool claim_limit_point(int k, int ielno) {
  if (t_sink == nullptr) return take_limit_point(k, ielno);
  if (!may_claim(*t_sink, k)) return false;
  t_sink->claim(k, ielno, false);
  return true;
}

LimitClaim::LimitClaim(int k, int ielno) {
  if (t_sink == nullptr) {
    taken_ = take_limit_point(k, ielno);
    return;
  }
  if (!may_claim(*t_sink, k)) return;
  t_sink->claim(k, ielno, true);
  taken_ = grouped_ = true;
}

LimitClaim::~LimitClaim() {
  if (grouped_ && t_sink != nullptr) t_sink->close_group();
}

}  // namespace kv
