#include "elements/structure_pass.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/element_pass_context.h"
#include "base/globals.h"
#include "base/threads.h"
#include "base/work_array.h"
#include "elements/commit_threads.h"
#include "elements/eledsp.h"
#include "materials/pass_notes.h"

namespace elements::structure {

namespace detail {

EleCall call_for(int iopt, int n, const StepMode& mode, const Tables& t, std::string_view label) {
  EleCall c;
  c.iopt = iopt;
  c.ielno = n;
  c.label = label;
  c.idisp = t.idisp;
  c.iload = t.iload;
  c.udisp = t.udisp;
  c.udisp_step = t.udisp_step;
  c.mode = mode;
  return c;
}

}  // namespace detail

namespace {

using detail::call_for;

// What a worker found of one element, for the replay.
struct Slot {
  int previous_type = 0;  // the type eledsp's caller held before the element
  int first = 0;          // its adds in the pass's list
  UnbalanceList list;
  bool again = false;     // determine it again in place
  bool read_stop = false;
  bool failed = false, tangent_changed = false, unbalanced = false, reform = false;
};

// Option 4 of element n into its slot: its adds go to the slot's list where
// unbalance is null (a worker), to the loop's sums otherwise (the replay).
void determine_into(Slot& s, int n, const StepMode& mode, const Tables& t, std::string_view label,
                    double* unbalance) {
  EleCall c = call_for(kEleState, n, mode, t, label);
  c.lecho = false;
  if (unbalance != nullptr)
    c.unbalance = unbalance;
  else
    c.unbalance_list = &s.list;
  int previous = s.previous_type;
  eledsp(c, previous, 0);
  s.failed = c.failed;
  s.tangent_changed = c.tangent_changed;
  s.unbalanced = c.unbalanced;
  s.reform = c.reform;
}

struct Parallel {
  std::vector<Slot> slots;
  std::vector<UnbalanceList::Add> adds;
};

Parallel& parallel() {
  static Parallel p;
  return p;
}

// Whether determine runs on several threads: only where no trace is asked
// for (a trace reads the sums as they grow), the loop holds its notes (a
// note then changes nothing another element reads), the elements take the
// unbalance in the loop's double sums, and the elements write nothing to a
// combination's words. Returns the threads to take, 1 for serial.
int determine_threads(const StepMode& mode, const double* unbalance, int nelem) {
  if (unbalance == nullptr || !materials::holding_pass_notes() || mode.combined_forces) return 1;
  return kv::pass_threads(nelem);
}

Determined determine_parallel(const StepMode& mode, const Tables& t, double* unbalance, StiffnessMemory* formed,
                              int threads) {
  const int nelem = kv::ctl(kv::kNELEM);
  const std::string_view label = kv::titles().ldlabl;
  const int nlc = std::max(kv::ctl(kv::kNLC), 1);
  Parallel& par = parallel();
  if (par.slots.size() < static_cast<std::size_t>(nelem) + 1) par.slots.resize(static_cast<std::size_t>(nelem) + 1);
  // Each element's room: one add a row of its location vector and load case.
  int ltype = 0;
  int total = 0;
  bool neload_set = false;
  for (int n = 1; n <= nelem; ++n) {
    Slot& s = par.slots[static_cast<std::size_t>(n)];
    s.previous_type = ltype;
    s.first = total;
    const std::int64_t p = kv::izm(kv::ctl(kv::kELETAB) + n);
    const int type = kv::izm(p);
    const ElementType* et = element_type(type);
    if (type != 0) ltype = type;
    if (et != nullptr && et->element_loads && kv::ctl(kv::kNELOAD) <= 0) neload_set = true;
    total += element_matrices(n).nd * nlc;
  }
  // ELEDSP would set NELOAD within the pass, for the elements after it to read.
  if (neload_set) return {};
  if (par.adds.size() < static_cast<std::size_t>(total)) par.adds.resize(static_cast<std::size_t>(total));
  const int stop_before = kv::ctl(kv::kISTOP) & 1;

#pragma omp parallel for schedule(dynamic, 16) num_threads(threads)
  for (int n = 1; n <= nelem; ++n) {
    Slot& s = par.slots[static_cast<std::size_t>(n)];
    const int room = (n < nelem ? par.slots[static_cast<std::size_t>(n) + 1].first : total) - s.first;
    s.list = {par.adds.data() + s.first, 0, room, false};
    kv::pass::Speculation spec;
    {
      const kv::pass::Scope scope(&spec);
      determine_into(s, n, mode, t, label, nullptr);
    }
    s.again = spec.marked || s.list.overflow;
    s.read_stop = spec.stop_read;
  }

  // The replay, in element order: the same additions and effects as the loop
  // on one thread makes.
  Determined d;
  for (int n = 1; n <= nelem; ++n) {
    Slot& s = par.slots[static_cast<std::size_t>(n)];
    if (s.again || (s.read_stop && (kv::ctl(kv::kISTOP) & 1) != stop_before)) {
      determine_into(s, n, mode, t, label, unbalance);
    } else {
      for (int k = 0; k < s.list.size; ++k) unbalance[s.list.at[k].eq - 1] += s.list.at[k].value;
    }
    d.failed = d.failed || s.failed;
    d.tangent_changed = d.tangent_changed || s.tangent_changed;
    d.unbalanced = d.unbalanced || s.unbalanced;
    if (formed != nullptr && s.reform) list_element(*formed, n);
  }
  d.threads = threads;
  return d;
}

}  // namespace

void force_sizes(double* sizes, std::size_t n) {
  std::fill_n(sizes, n, 0.0);
  const int nelem = kv::ctl(kv::kNELEM);
  for (int e = 1; e <= nelem; ++e) {
    const std::int64_t p = kv::izm(kv::ctl(kv::kELETAB) + e);
    const ElementType* type = element_type(kv::izm(p));
    if (type != nullptr && type->force_sizes != nullptr) type->force_sizes(p, sizes, n);
  }
}

void parallel_from(int elements) { kv::pass_threads_from(elements); }

Determined determine(const StepMode& mode, const Tables& t, double* unbalance, StiffnessMemory* formed) {
  const int nelem = kv::ctl(kv::kNELEM);
  if (const int threads = determine_threads(mode, unbalance, nelem); threads > 1) {
    const Determined d = determine_parallel(mode, t, unbalance, formed, threads);
    if (d.threads > 1) return d;
  }
  Determined d;
  const std::string_view label = kv::titles().ldlabl;
  int ltype = 0;
  for (int n = 1; n <= nelem; ++n) {
    EleCall c = call_for(kEleState, n, mode, t, label);
    c.lecho = false;
    c.unbalance = unbalance;
    eledsp(c, ltype, 0);
    d.failed = d.failed || c.failed;
    d.tangent_changed = d.tangent_changed || c.tangent_changed;
    d.unbalanced = d.unbalanced || c.unbalanced;
    if (formed != nullptr && c.reform) list_element(*formed, n);
  }
  return d;
}

const TangentRemainders& form(const StepMode& mode, const FormCall& f) {
  if (f.gather) stability::collect_tangent_remainders(true);
  if (f.changed != nullptr)
    form_changed(*f.changed, mode);
  else
    elements::form(f.iopt, mode);
  if (f.gather) stability::collect_tangent_remainders(false);
  return stability::tangent_remainders();
}

const TangentRemainders& remainder() { return stability::tangent_remainders(); }

void each(int iopt, const StepMode& mode, const Tables& t, const Each& e) {
  if (iopt == kEleCommit) {
    if (const int threads = detail::commit_threads(mode); threads > 1) {
      detail::commit_on_threads(threads, mode, t, e);
      return;
    }
  }
  const int nelem = kv::ctl(kv::kNELEM);
  const std::string_view label = kv::titles().ldlabl;
  int ltype = 0;
  for (int n = 1; n <= nelem; ++n) {
    EleCall c = call_for(iopt, n, mode, t, label);
    c.lecho = e.print;
    if (e.energies != nullptr) {
      c.known_ese = e.energies[2 * (n - 1)];
      c.known_pse = e.energies[2 * (n - 1) + 1];
      c.energies_known = true;
    }
    eledsp(c, ltype, e.lhead);
    if (e.after != nullptr) e.after(e.context, n);
  }
}

void commit(const StepMode& mode, const Tables& t, const Each& e) { each(kEleCommit, mode, t, e); }

int first_critical(const StepMode& mode, const Tables& t) {
  const int nelem = kv::ctl(kv::kNELEM);
  const std::string_view label = kv::titles().ldlabl;
  int ltype = 0;
  for (int n = 1; n <= nelem; ++n) {
    EleCall c = call_for(kEleDuct, n, mode, t, label);
    c.lecho = false;
    c.r4 = 0.0f;
    eledsp(c, ltype, 0);
    if (c.r4 >= 1.0f) return n;
  }
  return 0;
}

void previous_types(std::vector<int>& prev) {
  const int nelem = kv::ctl(kv::kNELEM);
  prev.resize(static_cast<std::size_t>(nelem));
  int ltype = 0;
  for (int n = 1; n <= nelem; ++n) {
    prev[static_cast<std::size_t>(n - 1)] = ltype;
    const int type = kv::izm(kv::izm(kv::ctl(kv::kELETAB) + n));
    if (type != 0) ltype = type;
  }
}

void hold(bool on) { materials::hold_pass_notes(on); }
void keep() { materials::print_pass_notes(); }
void refuse() { materials::drop_pass_notes(); }
bool notices_held() { return materials::pass_notes_pending(); }
bool stop_pending() { return materials::pass_stop_pending(); }

}  // namespace elements::structure
