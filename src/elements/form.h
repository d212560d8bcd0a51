// Global stiffness formation and the skyline assembly step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/work_array.h"
#include "elements/eledsp.h"

namespace elements {

// ADDSKY: adds factor * EK (packed upper triangle of order n, column j from
// np[j]) into the skyline matrix gk (diagonal addresses mdiag) through the
// location vector lm. All arrays are 1-based views (x[1] is the first word).
// Two equal LM entries i != j put the off-diagonal term on the diagonal twice,
// which is the true sum of the symmetric matrix. A term above its column's
// top in the profile is never written outside it: the caller gets back the
// number of finite terms left out (a non-finite one goes on the diagonal).
int addsky(kv::SkyReal* gk, const std::int32_t* mdiag, int neq, int nstore, const float* ek,
           const int* np, int n, int npend, const std::int32_t* lm, float factor);

// FORM: option 2 forms the separate global geometric stiffness, any other
// option the global stiffness (with the geometric-stiffness options of KGDATA).
// mode goes to each element's options 2 and 3: a step loop's own, none
// outside one.
void form(int iopt, const StepMode& mode = {});

// What the re-formations of one solution's global stiffness keep from call
// to call: every element's matrix and location vector as last assembled.
struct StiffnessMemory {
  bool kept = false;
  std::vector<int> order;              // per element (index n - 1): its order, 0 when it adds nothing
  std::vector<float> terms;            // packed upper triangles in element order, np order within
  std::vector<std::int32_t> lms;       // location vectors in element order
  std::vector<unsigned char> changed;  // per equation (index eq - 1): the last call formed its column again
  // The same of the call under way (kept for their capacity).
  std::vector<int> next_order;
  std::vector<float> next_terms;
  std::vector<std::int32_t> next_lms;
  // Where each element's terms and location vector start in terms and lms.
  std::vector<std::size_t> term_at;
  std::vector<std::size_t> lm_at;
  // The elements with an equation in each column: those of column eq are
  // column_elements[column_at[eq] .. column_at[eq + 1]), ascending.
  std::vector<std::size_t> column_at;
  std::vector<int> column_elements;
  // The elements whose state pass said their matrix may change (list_element)
  // since they were last asked, each once, and per element whether it is there.
  std::vector<int> listed;
  std::vector<unsigned char> is_listed;
  std::vector<int> adding;  // the elements that add into the columns formed again
};

// An element's state pass said its next option 3 may give another matrix
// (EleCall::reform): the next form_changed asks it. Until a first call
// every element is asked anyway.
void list_element(StiffnessMemory& mem, int element);

// FORM option 1 for a solution that forms its stiffness again and again,
// without geometric stiffness in it and without the trace letters F and H:
// the elements listed since the last call give their matrices as in FORM
// (each other element's would be the one it gave last), and only the
// columns of the elements whose matrix changed are summed again, from all
// their elements in element order, so each term gets the very sums of a
// whole formation. The first call forms the whole matrix; it and any with
// the trace letter H (whose lines every element prints) ask every element.
// An element asked for the tangent of its trial state stays listed until a
// formation of the committed tangents asks it again. The caller gets back
// the first column formed again (NEQ + 1 when none); mem.changed marks them
// all.
int form_changed(StiffnessMemory& mem, const StepMode& mode = {});

}  // namespace elements
