#include "elements/eledsp.h"

#include <array>

#include "base/globals.h"
#include "base/storage.h"
#include "fio/fio.h"

namespace elements {

namespace {

ElementMatrices matrices_at(std::int64_t p, const ElementType& t) {
  ElementMatrices m;
  m.nd = kv::izm(p + 1);
  m.izke = p + t.base + static_cast<std::int32_t>(kv::izm(p + t.nhyst));
  m.izlm = p + t.lm;
  if (t.lmkg != 0) {
    m.izlmkg = p + t.lmkg;
    m.izkg = m.izke + kv::izm(p + t.kg) + t.kg_adjust;
    m.kgdof = kv::izm(p + t.kgdof);
  }
  return m;
}

// Whether the call leaves the matrices' places in the control words: only
// the formations and the input read them there. The passes over the elements
// of a step (state, commit, energy) leave them alone, so that elements
// determined on several threads at once write nothing they share.
bool sets_places(int iopt) { return iopt != kEleState && iopt != kEleCommit && iopt != kEleEnergy; }

}  // namespace

void eledsp(EleCall& c, int& ltype, int lhead) {
  using kv::ctl;
  c.p = kv::izm(ctl(kv::kELETAB) + c.ielno);
  c.type = kv::izm(c.p);
  c.typchg = c.type != ltype;
  // Type 0: a record the structure input skipped and reported there. It
  // prints nothing and leaves the caller's previous type as it was.
  const bool skipped = c.type == 0;
  if (c.typchg && (lhead & 1) && !skipped) kv::page_header(6);
  c.nhyst = 0;
  // An element that sets no result word must not hand back the previous one's.
  c.r1 = c.r2 = c.r3 = 0.0f;
  c.reform = false;

  const ElementType* t = element_type(c.type);
  const EleDriver driver = t != nullptr ? t->driver : nullptr;
  if (driver == nullptr) {
    if (!skipped) fio::write(6, "(' ELEMENT ',I6,' IS NOT AVAILABLE')", c.ielno);
    // Nothing of the previous element may be taken for this one.
    c.nd = 0;
    c.kgdof = 0;
    c.lkg = false;
    c.nback = 0;
    if (sets_places(c.iopt)) {
      ctl(kv::kIZLM) = 0;
      ctl(kv::kIZKE) = 0;
      ctl(kv::kIZKG) = 0;
      ctl(kv::kIZLMKG) = 0;
    }
    if (!skipped) ltype = c.type;
    // It speaks at every option: a loop that forms a list of elements keeps it there.
    c.reform = true;
    return;
  }

  const std::int64_t p = c.p;
  const bool places = sets_places(c.iopt);
  if (places) {
    if (t->lm_before) ctl(kv::kIZLM) = static_cast<std::int32_t>(p + t->lm);
    ctl(kv::kIZKE) = static_cast<std::int32_t>(p + t->base + static_cast<std::int32_t>(kv::izm(p + t->nhyst)));
    if (t->lm_before && t->lmkg != 0) ctl(kv::kIZLMKG) = static_cast<std::int32_t>(p + t->lmkg);
  }
  if (t->element_loads && ctl(kv::kNELOAD) <= 0) ctl(kv::kNELOAD) = 1;
  if (t->no_geometric) c.lkg = false;

  if (c.iopt == kEleState) {
    c.tangent_changed = false;
    driver(c);
    if (c.tangent_changed) c.reform = true;
  } else if (!(t->stiffness_from_check && c.iopt == kEleStiff)) {
    driver(c);
  }

  c.nhyst = kv::izm(p + t->nhyst);
  const ElementMatrices m = matrices_at(p, *t);
  c.nd = m.nd;
  c.kgdof = m.kgdof;
  if (places) {
    ctl(kv::kIZKE) = static_cast<std::int32_t>(m.izke);
    ctl(kv::kIZLMKG) = static_cast<std::int32_t>(m.izlmkg);
    ctl(kv::kIZKG) = static_cast<std::int32_t>(m.izkg);
    if (t->lm_after) ctl(kv::kIZLM) = static_cast<std::int32_t>(m.izlm);
  }
  ltype = c.type;
}

ElementMatrices element_matrices(int ielno) {
  const std::int64_t p = kv::izm(kv::ctl(kv::kELETAB) + ielno);
  const ElementType* t = element_type(kv::izm(p));
  if (t == nullptr || t->driver == nullptr) return {};
  return matrices_at(p, *t);
}

void reset_all_elements(std::string_view command) {
  int ltype = 0;
  const int nelem = kv::ctl(kv::kNELEM);
  for (int n = 1; n <= nelem; ++n) {
    EleCall c;
    c.iopt = kEleReset;
    c.ielno = n;
    c.label = command;
    c.idisp = kv::ctl(kv::kDUDISP);
    c.iload = kv::ctl(kv::kDPLOAD);
    eledsp(c, ltype, 0);
  }
}

}  // namespace elements
