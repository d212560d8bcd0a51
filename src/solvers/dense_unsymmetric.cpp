#include "solvers/dense_unsymmetric.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace solvers {

bool solve_unsymmetric(int n, double* a, int lda, double* b, int ldb, int nrhs, int band) {
  auto at = [&](int r, int c) -> double& { return a[static_cast<long>(c) * lda + r]; };
  if (n > kMaxUnsymmetricOrder) return false;
  // Row exchanges keep the multipliers within the band below the diagonal
  // and widen the one above by as much.
  band = std::clamp(band, 0, n - 1);
  const int reach = std::min(2 * band, n - 1);
  // Each pivot row's last non-zero column: the back substitution stops there.
  int row_end[kMaxUnsymmetricOrder];
  for (int col = 0; col < n; ++col) {
    const int last = std::min(col + band, n - 1);
    const int right = std::min(col + reach, n - 1);
    int pivot = col;
    for (int r = col + 1; r <= last; ++r) {
      if (std::fabs(at(r, col)) > std::fabs(at(pivot, col))) pivot = r;
    }
    const double p = at(pivot, col);
    if (p == 0.0 || !std::isfinite(p)) return false;
    if (pivot != col) {
      for (int c = col; c <= right; ++c) std::swap(at(col, c), at(pivot, c));
      for (int q = 0; q < nrhs; ++q) std::swap(b[q * ldb + col], b[q * ldb + pivot]);
    }
    // Column by column, the multipliers kept below the pivot.
    for (int r = col + 1; r <= last; ++r) at(r, col) /= p;
    row_end[col] = col;
    for (int c = col + 1; c <= right; ++c) {
      const double t = at(col, c);
      if (t == 0.0) continue;
      row_end[col] = c;
      for (int r = col + 1; r <= last; ++r) at(r, c) -= at(r, col) * t;
    }
    for (int q = 0; q < nrhs; ++q) {
      double* bq = b + q * ldb;
      if (bq[col] == 0.0) continue;
      for (int r = col + 1; r <= last; ++r) bq[r] -= at(r, col) * bq[col];
    }
  }
  for (int q = 0; q < nrhs; ++q) {
    double* bq = b + q * ldb;
    for (int r = n - 1; r >= 0; --r) {
      double v = bq[r];
      for (int c = r + 1; c <= row_end[r]; ++c) v -= at(r, c) * bq[c];
      bq[r] = v / at(r, r);
      if (!std::isfinite(bq[r])) return false;
    }
  }
  return true;
}

}  // namespace solvers
