#include "solutions/pivot_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/node_tables.h"
#include "base/work_array.h"
#include "elements/eledsp.h"
#include "solutions/stiffness_product.h"
#include "solvers/skyline_factor_solve.h"

namespace solutions {

namespace {

// An element whose energy along the motion is within this share of the
// magnitudes of its terms stores only their rounding (16 units of the last
// place of single precision, as the float test).
constexpr double kRoundingShare = 16.0 * std::numeric_limits<float>::epsilon();

// The share of the pivot that the elements above their rounding must carry
// at least: a pivot made mostly of elements within their rounding is itself
// rounding, whatever stiffness a soft element beside it has.
constexpr double kRealShare = 0.1;

// Refinements of the motion against the element product: each takes its
// residual down by the float factors' accuracy.
constexpr int kRefinements = 2;

int top(const std::int32_t* md, int j) { return j - (md[j] - md[j - 1]) + 1; }
std::ptrdiff_t diag(const std::int32_t* md, int j) { return md[j - 1] - 1; }

// A joint rotation at which every member end has lost its stiffness: each
// element on the equation keeps there no more than this share of its largest
// diagonal (a yielded end of no slope after yield keeps 0.0 or the token
// stiffness in series that stands for its zero tangent).
constexpr double kLostEnd = 1.0e-12;

bool joint_rotation(int eq) {
  const base::NodeTables t = base::node_tables();
  const int nnode = kv::ctl(kv::kNNODE);
  if (t.nndim < 1 || t.p_id < 1 || nnode < 1 || nnode > t.nndim) return false;
  for (int n = 1; n <= nnode; ++n)
    for (int j = 4; j <= 6; ++j)
      if (t.id(n, j) == eq) return true;
  return false;
}

std::string free_joint_rotation(int eq) {
  if (!joint_rotation(eq)) return {};
  const int* np = kv::titles().np.data();
  int ends = 0;
  for (int n = 1; n <= kv::ctl(kv::kNELEM); ++n) {
    const elements::ElementMatrices m = elements::element_matrices(n);
    if (m.nd <= 0 || m.izke <= 0 || m.izlm <= 0) continue;
    const float* ek = kv::rptr(m.izke) - 1;
    const std::int32_t* lm = kv::iptr(m.izlm) - 1;
    double largest = 0.0;
    double here = 0.0;
    bool on = false;
    for (int i = 1; i <= m.nd; ++i) {
      const double d = std::fabs(static_cast<double>(ek[np[i]]));
      largest = std::max(largest, d);
      if (lm[i] == eq) {
        on = true;
        here += d;
      }
    }
    if (!on) continue;
    if (here > kLostEnd * largest) return {};
    ++ends;
  }
  // Hinges that meet: one member end alone is a free end, not this case.
  if (ends < 2) return {};
  return " *** NO MEMBER END AT THIS JOINT ROTATION HAS STIFFNESS LEFT: LIKELY YIELDED HINGES WITH NO STIFFNESS AFTER "
         "YIELD (SP 0)\n"
         " *** MEETING AT THE JOINT, WHICH THEN TURNS FREELY: A FREE JOINT ROTATION, NOT A COLLAPSE OF THE STRUCTURE.\n"
         " *** GIVE THE JOINT ONE HINGE (AT ONE MEMBER END ONLY), OR THE HINGES AN SP ABOVE 0";
}

// The zero-pivot report asks this for its notes.
const bool note_set = [] {
  solvers::set_zero_pivot_note(free_joint_rotation);
  return true;
}();

}  // namespace

double ElementPivotCheck::recheck(int j, solvers::SkylineMatrix k) const {
  const int neq = kv::ctl(kv::kNEQ);
  if (j < 1 || j > neq) return 0.0;
  // The look is rare (a suspicious pivot); its vectors are kept for the next.
  thread_local std::vector<double> x;
  thread_local std::vector<double> y;
  thread_local std::vector<double> z;
  x.assign(static_cast<std::size_t>(neq), 0.0);
  y.assign(static_cast<std::size_t>(neq), 0.0);
  z.assign(static_cast<std::size_t>(neq), 0.0);

  // x = (-inv(U11) u, 1): column j holds u = U(., j) above its pivot, the
  // columns before it U11 with its pivots on the diagonal.
  const std::int32_t* md = k.mdiag;
  const kv::SkyReal* a = k.a;
  x[static_cast<std::size_t>(j - 1)] = 1.0;
  for (int i = top(md, j); i < j; ++i) x[static_cast<std::size_t>(i - 1)] = -static_cast<double>(a[diag(md, j) + j - i]);
  for (int c = j - 1; c >= 1; --c) {
    const double d = a[diag(md, c)];
    if (d == 0.0) return 0.0;
    const double xc = x[static_cast<std::size_t>(c - 1)] / d;
    x[static_cast<std::size_t>(c - 1)] = xc;
    if (xc == 0.0) continue;
    for (int i = top(md, c); i < c; ++i) x[static_cast<std::size_t>(i - 1)] -= static_cast<double>(a[diag(md, c) + c - i]) * xc;
  }
  // The rows before j of K x are 0 for the motion: take it there.
  for (int pass = 0; pass < kRefinements && j > 1; ++pass) {
    element_product(ProductMatrix::stiffness, x.data(), y.data());
    for (int i = 0; i < j - 1; ++i) y[static_cast<std::size_t>(i)] = -y[static_cast<std::size_t>(i)];
    if (solvers::solve_reduced_double(j - 1, a, md, y.data(), z.data()) != 0) return 0.0;
    for (int i = 0; i < j - 1; ++i) x[static_cast<std::size_t>(i)] += y[static_cast<std::size_t>(i)];
  }
  element_product(ProductMatrix::stiffness, x.data(), y.data());
  const double pivot = y[static_cast<std::size_t>(j - 1)];
  if (!std::isfinite(pivot)) return 0.0;

  // The bound on an element's rounding counts every term at its magnitude,
  // also the large ones that cancel exactly (an axially rigid member that
  // moves along its axis): an element that bends stays below it where its
  // share is small. A mechanism leaves every element below it.
  double real = 0.0;
  element_energies(x.data(), [&](const ElementEnergy& e) {
    if (std::fabs(e.energy) > kRoundingShare * e.scale) real += std::fabs(e.energy);
  });
  return real > 0.0 && real >= kRealShare * std::fabs(pivot) ? pivot : 0.0;
}

}  // namespace solutions
