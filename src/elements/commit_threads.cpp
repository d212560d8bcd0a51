#include "elements/commit_threads.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "base/element_capture.h"
#include "base/globals.h"
#include "base/limit_claims.h"
#include "base/threads.h"
#include "elements/eledsp.h"
#include "materials/pass_notes.h"

namespace elements::structure::detail {

namespace {

// One capture per element and each element's previous type, kept from
// commit to commit so that a commit allocates only when the text it
// captures outgrows what the last one needed.
struct Room {
  std::vector<kv::pass::Capture> logs;
  std::vector<int> prev;
  std::vector<std::exception_ptr> thrown;
};

Room& room() {
  static Room r;
  return r;
}

// Every notice the journal holds is published or dropped by the commit of
// its element, in element order: such a commit stays with the serial loop.
bool journal_holds_notices(int nelem) {
  if (materials::pass_notes_pending()) return true;
  for (int n = 1; n <= nelem; ++n)
    if (materials::element_notices_held(n) > 0) return true;
  return false;
}

}  // namespace

int commit_threads(const StepMode& mode) {
  const int nelem = kv::ctl(kv::kNELEM);
  if (mode.combined_forces) return 1;
  const int threads = kv::pass_threads(nelem);
  if (threads <= 1 || journal_holds_notices(nelem)) return 1;
  return threads;
}

void commit_on_threads(int threads, const StepMode& mode, const Tables& t, const Each& e) {
  const int nelem = kv::ctl(kv::kNELEM);
  const std::string_view label = kv::titles().ldlabl;
  Room& r = room();
  previous_types(r.prev);
  if (r.logs.size() < static_cast<std::size_t>(nelem)) r.logs.resize(static_cast<std::size_t>(nelem));
  r.thrown.assign(static_cast<std::size_t>(nelem), nullptr);

#pragma omp parallel for schedule(dynamic, 16) num_threads(threads)
  for (int n = 1; n <= nelem; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    kv::pass::Capture& log = r.logs[i];
    log.clear();
    const kv::pass::Scope scope(&log);
    kv::set_claim_sink(&log);
    try {
      EleCall c = call_for(kEleCommit, n, mode, t, label);
      c.lecho = e.print;
      if (e.energies != nullptr) {
        c.known_ese = e.energies[2 * i];
        c.known_pse = e.energies[2 * i + 1];
        c.energies_known = true;
      }
      int ltype = r.prev[i];
      eledsp(c, ltype, e.lhead);
    } catch (...) {
      r.thrown[i] = std::current_exception();
    }
    kv::set_claim_sink(nullptr);
  }

  // An element's stop of the run takes effect after what it wrote before it.
  for (int n = 1; n <= nelem; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    r.logs[i].replay();
    if (r.thrown[i]) std::rethrow_exception(r.thrown[i]);
    // What no replay gives back would make the report depend on the threads:
    // the run stops rather than go on with a report of its own.
    if (r.logs[i].unkept())
      kv::stop_run(kv::kStatusError, "THE COMMIT OF AN ELEMENT ON SEVERAL THREADS MADE AN EFFECT IT CANNOT REPLAY");
    if (e.after != nullptr) e.after(e.context, n);
  }
}

}  // namespace elements::structure::detail
