#include "elements/structure_pass.h"

#include <string_view>

#include "base/globals.h"
#include "elements/eledsp.h"
#include "materials/pass_notes.h"

namespace elements::structure {

namespace {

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

}  // namespace

Determined determine(const StepMode& mode, const Tables& t, double* unbalance, StiffnessMemory* formed) {
  Determined d;
  const int nelem = kv::ctl(kv::kNELEM);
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

void hold(bool on) { materials::hold_pass_notes(on); }
void keep() { materials::print_pass_notes(); }
void refuse() { materials::drop_pass_notes(); }
bool notices_held() { return materials::pass_notes_pending(); }
bool stop_pending() { return materials::pass_stop_pending(); }

}  // namespace elements::structure
