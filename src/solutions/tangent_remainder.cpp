/*
 * Refines a solution solved with the symmetric part S alone by taking in the gathered unsymmetric
 * remainders A, one substitution per pass. Each pass forms rhs minus scale times every remainder's
 * T A T' x, gathered and scattered through its twelve equation numbers. It then hands that
 * right-hand side to the caller's symmetric solve and keeps the result only while successive
 * changes shrink. The scratch vectors persist in the object from call to call.
 */
#include "solutions/tangent_remainder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "elements/beam_frame.h"
#include "elements/structure_pass.h"

namespace solutions {

template <class Real>
bool TangentRemainderRefinement<Real>::refine(const double* rhs, Real* x, double* sx, std::size_t rows,
                                              std::size_t columns, double scale, SymmetricSolve<Real> solve) {
  constexpr int kMaxRefinements = 12;
  constexpr double kRefinedShare = 1.0e-3;
  std::copy(rhs, rhs + rows, sx);
  const elements::structure::TangentRemainders& rest = elements::structure::remainder();
  if (rest.empty()) return true;
  // Scratch only grows, so a smaller model reuses the larger buffers without allocating.
  if (rest_.size() < rows) {
    rest_.resize(rows);
    symmetric_.resize(rows);
    refined_.resize(rows);
  }
  // The solution as first solved is kept so that a pass that fails to contract can restore it.
  std::copy(x, x + rows, symmetric_.begin());
  // Equation numbers are 1-based; zero or anything past the row or column count is skipped on
  // scatter or gather.
  const auto row = [rows](std::int32_t eq) { return eq >= 1 && static_cast<std::size_t>(eq) <= rows; };
  const auto column = [columns](std::int32_t eq) { return eq >= 1 && static_cast<std::size_t>(eq) <= columns; };
  // Infinity lets the first pass through unless its change is itself infinite or NaN.
  double last = INFINITY;
  for (int k = 0; k < kMaxRefinements; ++k) {
    std::copy(rhs, rhs + rows, rest_.begin());
    for (const elements::structure::TangentRemainder& g : rest) {
      // T A T' x: the element's end increments, A's end actions, joint actions.
      float xg[12] = {}, u[12], f[12], y[12];
      for (std::size_t j = 0; j < 12; ++j) {
        if (column(g.eq[j])) xg[j] = static_cast<float>(x[static_cast<std::size_t>(g.eq[j] - 1)]);
      }
      elements::frame::to_local(g.t, xg, u);
      for (std::size_t i = 0; i < 12; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < 12; ++j) sum += static_cast<double>(g.a[i * 12 + j]) * u[j];
        f[i] = static_cast<float>(sum);
      }
      elements::frame::to_joints(g.t, f, y);
      for (std::size_t i = 0; i < 12; ++i) {
        if (row(g.eq[i])) rest_[static_cast<std::size_t>(g.eq[i] - 1)] -= scale * y[i];
      }
    }
    for (std::size_t i = 0; i < rows; ++i) refined_[i] = static_cast<Real>(rest_[i]);
    if (!solve(refined_.data())) return false;
    double change = 0.0, size = 0.0;
    for (std::size_t i = 0; i < rows; ++i) {
      change = std::max(change, static_cast<double>(std::fabs(refined_[i] - x[i])));
      size = std::max(size, static_cast<double>(std::fabs(refined_[i])));
    }
    // Written as a negation so that a NaN change also restores x.
    if (!(change < last)) {
      // No contraction: x as solved.
      std::copy(symmetric_.begin(), symmetric_.begin() + static_cast<std::ptrdiff_t>(rows), x);
      std::copy(rhs, rhs + rows, sx);
      return true;
    }
    last = change;
    std::copy(refined_.begin(), refined_.begin() + static_cast<std::ptrdiff_t>(rows), x);
    // rest_ holds rhs - scale A x_old, which the solve mapped to the new x, so it equals S x for
    // the accepted x.
    std::copy(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(rows), sx);
    // The stop is relative: a change of 0.5 against a largest term of 1000 stops, since 0.5 <=
    // 1.0e-3 * 1000.
    if (change <= kRefinedShare * size) break;
  }
  return true;
}

template class TangentRemainderRefinement<float>;
template class TangentRemainderRefinement<double>;

}  // namespace solutions
