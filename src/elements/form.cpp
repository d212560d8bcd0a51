#include "base/kgdata.h"
#include "elements/form.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "base/globals.h"
#include "base/matrix_print.h"
#include "elements/eledsp.h"
#include "fio/fio.h"

namespace elements {

namespace {

// ADDSKY over the global columns that `keep` accepts; the count of terms left
// out because they lie outside the profile.
template <class Keep>
int add_terms(kv::SkyReal* gk, const std::int32_t* mdiag, const float* ek, const int* np, int n,
              const std::int32_t* lm, float factor, Keep keep) {
  int outside = 0;
  for (int j = 1; j <= n; ++j) {
    const int c = lm[j];
    if (c <= 0) continue;
    for (int i = 1; i <= j; ++i) {
      const float e = ek[np[j] + j - i];
      if (e == 0.0f) continue;
      const int r = lm[i];
      if (r <= 0) continue;
      const int lo = std::min(r, c);
      const int hi = std::max(r, c);
      if (!keep(hi)) continue;
      const float add = e * factor;
      // The profile holds the terms that were not zero at set-up. A term above
      // its column's top would land in the next column, or past the matrix in
      // whatever table follows it: a non-finite one goes on the diagonal, where
      // the solution finds it, and a finite one is left out and counted.
      if (hi - lo >= mdiag[hi + 1] - mdiag[hi]) {
        if (std::isfinite(add)) ++outside;
        else gk[mdiag[hi]] += add;
        continue;
      }
      gk[mdiag[hi] + hi - lo] += add;
      // Both halves of an off-diagonal term land on one diagonal when two
      // element DOFs share an equation.
      if (i != j && r == c) gk[mdiag[hi]] += add;
    }
  }
  return outside;
}

}  // namespace

int addsky(kv::SkyReal* gk, const std::int32_t* mdiag, int /*neq*/, int /*nstore*/, const float* ek,
           const int* np, int n, int /*npend*/, const std::int32_t* lm, float factor) {
  return add_terms(gk, mdiag, ek, np, n, lm, factor, [](int) { return true; });
}

namespace {

// Terms of an element that the profile cannot hold are reported for the first
// such element of a formation (`reported` is set then), as an error.
void report_outside(int element, int outside, bool& reported) {
  if (outside == 0 || reported) return;
  reported = true;
  const std::string text = fio::format("('ELEMENT',I6,':',I4,' STIFFNESS TERMS OUTSIDE THE MATRIX PROFILE LEFT OUT')",
                                       element, outside);
  fio::write(6, "(/,' *** ',A)", text);
  kv::note_fault(kv::Fault::solution_error, text);
}

// Adds the matrix of the current element (packed at `ek_index`, location vector
// at `lm_index`, order n) into the skyline matrix of CONTRL words values/mdiag.
// Terms the profile cannot hold are reported for the first such element of a
// formation (`reported` is set then).
void assemble_current(int values_word, int mdiag_word, std::int64_t ek_index, std::int64_t lm_index,
                      int n, float factor, int element, bool& reported) {
  if (n <= 0 || ek_index <= 0 || lm_index <= 0) return;
  const int neq = kv::ctl(kv::kNEQ);
  const std::int32_t* mdiag = kv::iptr(kv::ctl(mdiag_word)) - 1;
  const int outside = addsky(kv::skyptr(kv::ctl(values_word)) - 1, mdiag, neq, mdiag[neq + 1],
                             kv::rptr(ek_index) - 1, kv::titles().np.data(), n, n * (n + 1) / 2,
                             kv::iptr(lm_index) - 1, factor);
  report_outside(element, outside, reported);
}

// Letters F and H: the element's matrix at ek_index under a title with the
// first (at most 18) entries of its location vector. An element without the
// matrix still gets its title, as an empty print of order 0.
void trace_element(int n, std::int64_t ek_index, std::int64_t lm_index, int nd) {
  if (!(kv::trace('F') && kv::trace('H'))) return;
  const int order = (ek_index > 0 && lm_index > 0 && nd > 0) ? nd : 0;
  const int shown = std::min(order, 18);
  const std::int32_t* lm = order > 0 ? kv::iptr(lm_index) : nullptr;
  std::string title = fio::format("('ELEMENT #',I6,' LM:',18I6)", n,
                                  std::span<const std::int32_t>(lm, static_cast<std::size_t>(shown)));
  title.resize(130, ' ');
  const float* ek = order > 0 ? kv::rptr(ek_index) : nullptr;
  base::skyprt(ek, kv::titles().np.data() + 1, order, order * (order + 1) / 2, title);
}

void clear_matrix(int values_word, int mdiag_word) {
  const int neq = kv::ctl(kv::kNEQ);
  const std::int32_t* mdiag = kv::iptr(kv::ctl(mdiag_word)) - 1;
  kv::SkyReal* a = kv::skyptr(kv::ctl(values_word));
  std::fill(a, a + mdiag[neq + 1], kv::SkyReal{0});
}

// The matrix of element n as the stiffness option left it (order 0 when it
// adds nothing), 1-based views.
struct CurrentMatrix {
  int n = 0;
  const float* ek = nullptr;
  const std::int32_t* lm = nullptr;
};

// The tables idisp and iload and the mode as FORM hands them over.
CurrentMatrix stiffness_of(int n, int& ltype, const StepMode& mode, std::int64_t idisp, std::int64_t iload) {
  EleCall c;
  c.iopt = kEleStiff;
  c.mode = mode;
  c.ielno = n;
  c.idisp = idisp;
  c.iload = iload;
  eledsp(c, ltype, 0);
  const std::int64_t ek = kv::ctl(kv::kIZKE);
  const std::int64_t lm = kv::ctl(kv::kIZLM);
  if (c.nd <= 0 || ek <= 0 || lm <= 0) return {};
  return {c.nd, kv::rptr(ek) - 1, kv::iptr(lm) - 1};
}

// Adds the terms of the packed matrix ek (order n, location vector lm, both
// 1-based) that fall in the columns marked in `only` (per equation, index
// eq - 1), in the order of ADDSKY (a factor 1.0 changes no term).
int add_columns(kv::SkyReal* gk, const std::int32_t* mdiag, const float* ek, const int* np, int n,
                const std::int32_t* lm, const std::vector<unsigned char>& only) {
  return add_terms(gk, mdiag, ek, np, n, lm, 1.0f, [&only](int hi) { return only[static_cast<std::size_t>(hi - 1)] != 0; });
}

}  // namespace

namespace {

std::size_t uz(int i) { return static_cast<std::size_t>(std::max(i, 0)); }

std::size_t packed(int order) { return uz(order * (order + 1) / 2); }

void clear_list(StiffnessMemory& mem) {
  for (const int n : mem.listed) mem.is_listed[uz(n - 1)] = 0;
  mem.listed.clear();
}

// Where each element's terms and location vector lie in mem.terms and
// mem.lms, the elements of each column, and the lists sized for every
// element (so that no call of the step loop allocates).
void index_elements(StiffnessMemory& mem, int neq) {
  const std::size_t nelem = mem.order.size();
  mem.term_at.resize(nelem);
  mem.lm_at.resize(nelem);
  // Counts at column_at[eq], their running sums the ends of the columns,
  // then, filled from the last element back, their starts.
  mem.column_at.assign(uz(neq) + 2, 0);
  std::size_t t = 0;
  std::size_t l = 0;
  for (std::size_t e = 0; e < nelem; ++e) {
    mem.term_at[e] = t;
    mem.lm_at[e] = l;
    const int order = mem.order[e];
    for (std::size_t j = 0; j < uz(order); ++j)
      if (const int q = mem.lms[l + j]; q > 0 && q <= neq) ++mem.column_at[uz(q)];
    t += packed(order);
    l += uz(order);
  }
  for (std::size_t q = 1; q <= uz(neq); ++q) mem.column_at[q] += mem.column_at[q - 1];
  mem.column_at[uz(neq) + 1] = mem.column_at[uz(neq)];
  mem.column_elements.resize(mem.column_at[uz(neq)]);
  for (std::size_t e = nelem; e-- > 0;) {
    for (std::size_t j = 0; j < uz(mem.order[e]); ++j)
      if (const int q = mem.lms[mem.lm_at[e] + j]; q > 0 && q <= neq)
        mem.column_elements[--mem.column_at[uz(q)]] = static_cast<int>(e) + 1;
  }
  mem.listed.reserve(nelem);
  mem.is_listed.assign(nelem, 0);
  mem.adding.reserve(mem.column_elements.size());
}

// The marked columns of mem.changed summed again from every element with an
// equation in them, in element order; the first column formed again (NEQ + 1
// when none). `whole`: every column is marked, the matrix is cleared first.
int sum_marked_columns(StiffnessMemory& mem, int neq, bool whole) {
  const auto marked = std::find(mem.changed.begin(), mem.changed.end(), 1);
  if (marked == mem.changed.end()) return neq + 1;
  const std::int32_t* mdiag = kv::iptr(kv::ctl(kv::kStiffMdiag)) - 1;
  kv::SkyReal* gk = kv::skyptr(kv::ctl(kv::kStiffValues)) - 1;
  mem.adding.clear();
  if (whole) {
    clear_matrix(kv::kStiffValues, kv::kStiffMdiag);
  }
  for (int col = 1; col <= neq; ++col) {
    if (mem.changed[uz(col - 1)] == 0) continue;
    if (!whole) std::fill(gk + mdiag[col], gk + mdiag[col + 1], kv::SkyReal{0});
    mem.adding.insert(mem.adding.end(), mem.column_elements.begin() + static_cast<std::ptrdiff_t>(mem.column_at[uz(col)]),
                      mem.column_elements.begin() + static_cast<std::ptrdiff_t>(mem.column_at[uz(col) + 1]));
  }
  std::sort(mem.adding.begin(), mem.adding.end());
  mem.adding.erase(std::unique(mem.adding.begin(), mem.adding.end()), mem.adding.end());
  const int* np = kv::titles().np.data();
  bool reported = false;
  for (const int element : mem.adding) {
    const std::size_t e = uz(element - 1);
    report_outside(element,
                   add_columns(gk, mdiag, mem.terms.data() + mem.term_at[e] - 1, np, mem.order[e],
                               mem.lms.data() + mem.lm_at[e] - 1, mem.changed),
                   reported);
  }
  return static_cast<int>(marked - mem.changed.begin()) + 1;
}

// Every element's matrix as matrix_of(n) gives it, compared with the kept
// ones: the columns of those that changed are summed again, or with other
// orders or equations (or none kept) the whole matrix.
template <class MatrixOf>
int form_scanned(StiffnessMemory& mem, int nelem, int neq, MatrixOf matrix_of) {
  mem.next_order.clear();
  mem.next_terms.clear();
  mem.next_lms.clear();
  for (int n = 1; n <= nelem; ++n) {
    const CurrentMatrix e = matrix_of(n);
    mem.next_order.push_back(e.n);
    if (e.n == 0) continue;
    mem.next_terms.insert(mem.next_terms.end(), e.ek + 1, e.ek + 1 + packed(e.n));
    mem.next_lms.insert(mem.next_lms.end(), e.lm + 1, e.lm + 1 + e.n);
  }

  // With the same orders and equations, the columns of the elements whose
  // matrix changed bit for bit (a zero's sign changes sums too); else all.
  const bool same = mem.kept && mem.order == mem.next_order && mem.lms == mem.next_lms && mem.changed.size() == uz(neq);
  mem.changed.assign(uz(neq), same ? 0 : 1);
  if (same) {
    std::size_t t = 0;
    std::size_t l = 0;
    for (const int order : mem.order) {
      const std::size_t nt = packed(order);
      if (std::memcmp(mem.terms.data() + t, mem.next_terms.data() + t, sizeof(float) * nt) != 0)
        for (std::size_t j = 0; j < uz(order); ++j)
          if (const int q = mem.lms[l + j]; q > 0) mem.changed[uz(q - 1)] = 1;
      t += nt;
      l += uz(order);
    }
  }
  std::swap(mem.order, mem.next_order);
  std::swap(mem.terms, mem.next_terms);
  std::swap(mem.lms, mem.next_lms);
  mem.kept = true;
  if (!same) index_elements(mem, neq);
  return sum_marked_columns(mem, neq, !same);
}

// After every element gave the tangent of its trial state: all of them.
void keep_listed_after_trial(StiffnessMemory& mem, int nelem) {
  for (int n = 1; n <= nelem; ++n) list_element(mem, n);
}

}  // namespace

void list_element(StiffnessMemory& mem, int element) {
  // Before a first call (and after one that kept nothing) every element is asked.
  if (!mem.kept || element < 1 || uz(element) > mem.is_listed.size()) return;
  unsigned char& mark = mem.is_listed[uz(element - 1)];
  if (mark != 0) return;
  mark = 1;
  mem.listed.push_back(element);
}

int form_changed(StiffnessMemory& mem, const StepMode& mode) {
  using kv::ctl;
  const int nelem = ctl(kv::kNELEM);
  const int neq = ctl(kv::kNEQ);
  int ltype = 0;
  const std::int64_t idisp = ctl(kv::kUTOTAL);
  const std::int64_t iload = ctl(kv::kPTOTAL);
  const auto asked = [&](int n) { return stiffness_of(n, ltype, mode, idisp, iload); };
  if (kv::kgdata().use == 1 || (kv::trace('F') && kv::trace('H'))) {
    // The geometric stiffness joins each element's terms, and the traced
    // formation prints every element: the whole formation.
    clear_list(mem);
    mem.kept = false;
    mem.changed.assign(uz(neq), 1);
    form(1, mode);
    return 1;
  }
  // Every element asked: the first call, and the trace letter H, under which
  // an element prints its tangent whenever it is asked for it.
  if (!mem.kept || kv::trace('H') || mem.order.size() != uz(nelem) || mem.changed.size() != uz(neq)) {
    clear_list(mem);
    const int first = form_scanned(mem, nelem, neq, asked);
    if (mode.trial_tangent) keep_listed_after_trial(mem, nelem);
    return first;
  }

  // The listed elements, in element order, each compared with its kept matrix.
  std::sort(mem.listed.begin(), mem.listed.end());
  mem.changed.assign(uz(neq), 0);
  bool same = true;
  for (const int n : mem.listed) {
    const CurrentMatrix e = asked(n);
    if (!same) continue;
    const std::size_t k = uz(n - 1);
    const int order = mem.order[k];
    const std::int32_t* lm = mem.lms.data() + mem.lm_at[k];
    if (e.n != order || (order > 0 && !std::equal(lm, lm + order, e.lm + 1))) {
      same = false;
      continue;
    }
    float* terms = mem.terms.data() + mem.term_at[k];
    const std::size_t nt = packed(order);
    if (nt == 0 || std::memcmp(terms, e.ek + 1, sizeof(float) * nt) == 0) continue;
    std::copy(e.ek + 1, e.ek + 1 + nt, terms);
    for (int j = 0; j < order; ++j)
      if (lm[j] > 0) mem.changed[uz(lm[j] - 1)] = 1;
  }
  // An element that gave the tangent of its trial state gives the committed
  // one at the next formation of the committed tangents (a beam-column forms
  // it again then even from the same states): it stays listed until then.
  if (!mode.trial_tangent) clear_list(mem);
  if (!same) {
    // Another order or other equations: the whole matrix, from what every
    // element's record holds now.
    mem.kept = false;
    clear_list(mem);
    const int first = form_scanned(mem, nelem, neq, [](int n) {
      const ElementMatrices m = element_matrices(n);
      if (m.nd <= 0 || m.izke <= 0 || m.izlm <= 0) return CurrentMatrix{};
      return CurrentMatrix{m.nd, kv::rptr(m.izke) - 1, kv::iptr(m.izlm) - 1};
    });
    if (mode.trial_tangent) keep_listed_after_trial(mem, nelem);
    return first;
  }
  return sum_marked_columns(mem, neq, false);
}

void form(int iopt, const StepMode& mode) {
  using kv::ctl;
  if (kv::trace('F')) fio::write_list(6, " IN ROUTINE FORM IOPT:", iopt);
  const kv::KgData kg = kv::kgdata();
  const int nelem = ctl(kv::kNELEM);
  int ltype = 0;
  bool reported = false;

  if (iopt == 2) {
    if (kg.use != 2) return;
    clear_matrix(kv::kGeoValues, kv::kGeoMdiag);
    for (int n = 1; n <= nelem; ++n) {
      EleCall c;
      c.iopt = kEleGeom;
      c.ielno = n;
      c.mode = mode;
      c.idisp = ctl(kv::kUTOTAL);
      c.iload = ctl(kv::kPTOTAL);
      eledsp(c, ltype, 0);
      if (!c.lkg) continue;
      if (kv::trace('F') && kv::trace('H')) {
        fio::write_list(6, "PGEOM=", c.pgeom);
        trace_element(n, ctl(kv::kIZKG), ctl(kv::kIZLMKG), c.kgdof);
      }
      assemble_current(kv::kGeoValues, kv::kGeoMdiag, ctl(kv::kIZKG), ctl(kv::kIZLMKG), c.kgdof, c.pgeom, n,
                       reported);
    }
    return;
  }

  clear_matrix(kv::kStiffValues, kv::kStiffMdiag);
  for (int n = 1; n <= nelem; ++n) {
    EleCall c;
    c.iopt = kEleStiff;
    c.ielno = n;
    c.mode = mode;
    c.idisp = ctl(kv::kUTOTAL);
    c.iload = ctl(kv::kPTOTAL);
    eledsp(c, ltype, 0);
    trace_element(n, ctl(kv::kIZKE), ctl(kv::kIZLM), c.nd);
    assemble_current(kv::kStiffValues, kv::kStiffMdiag, ctl(kv::kIZKE), ctl(kv::kIZLM), c.nd, 1.0f, n, reported);
    if (kg.use == 1) {
      c.iopt = kEleGeom;
      eledsp(c, ltype, 0);
      trace_element(n, ctl(kv::kIZKG), ctl(kv::kIZLMKG), c.kgdof);
      if (c.lkg) {
        float f = c.pgeom;
        if (kg.source == 1) f = (kg.accel + 1.0f) * f;
        f = -f;
        assemble_current(kv::kStiffValues, kv::kStiffMdiag, ctl(kv::kIZKG), ctl(kv::kIZLMKG), c.kgdof, f, n,
                         reported);
      }
    }
  }
}

}  // namespace elements
