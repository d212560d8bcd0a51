#include "solvers/dense_unsymmetric.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/wide_vectors.h"

namespace solvers {

namespace {

constexpr int kAtOnce = 12;

struct Factors {
  int n, band;
  const double* a;
  int lda;
  const int* swapped;  // the row each column's pivot came from
  const int* row_end;  // each pivot row's last non-zero column
  double at(int r, int c) const { return a[static_cast<long>(c) * lda + r]; }
};

// The forward and back substitutions of nq right-hand sides held row by row
// in w (NQ: nq when known here, else 0). False where a value is not finite.
template <int NQ>
KV_WIDE_VECTORS bool substitute(const Factors& f, int nq_given, double* w) {
  const int nq = NQ > 0 ? NQ : nq_given;
  double held[kAtOnce];  // a row's values, held apart from w while it is worked
  for (int col = 0; col < f.n; ++col) {
    double* wc = w + col * nq;
    if (f.swapped[col] != col) std::swap_ranges(wc, wc + nq, w + f.swapped[col] * nq);
    std::copy(wc, wc + nq, held);
    const int last = std::min(col + f.band, f.n - 1);
    for (int r = col + 1; r <= last; ++r) {
      const double t = f.at(r, col);
      double* wr = w + r * nq;
      for (int q = 0; q < nq; ++q) wr[q] -= t * held[q];
    }
  }
  for (int r = f.n - 1; r >= 0; --r) {
    double* wr = w + r * nq;
    std::copy(wr, wr + nq, held);
    for (int c = r + 1; c <= f.row_end[r]; ++c) {
      const double t = f.at(r, c);
      const double* wc = w + c * nq;
      for (int q = 0; q < nq; ++q) held[q] -= t * wc[q];
    }
    const double d = f.at(r, r);
    bool finite = true;
    for (int q = 0; q < nq; ++q) {
      wr[q] = held[q] / d;
      finite = finite && std::isfinite(wr[q]);
    }
    if (!finite) return false;
  }
  return true;
}

// Factors a in place (its multipliers below the diagonal), with row
// pivoting, within its band; swapped and row_end as Factors holds them.
// False where a pivot vanishes or is not finite.
KV_WIDE_VECTORS bool factor(int n, int band, double* a, int lda, int* swapped, int* row_end) {
  auto at = [&](int r, int c) -> double& { return a[static_cast<long>(c) * lda + r]; };
  // Row exchanges keep the multipliers within the band below the diagonal
  // and widen the one above by as much.
  const int reach = std::min(2 * band, n - 1);
  double mult[kMaxUnsymmetricOrder];
  for (int col = 0; col < n; ++col) {
    const int last = std::min(col + band, n - 1);
    const int right = std::min(col + reach, n - 1);
    int pivot = col;
    for (int r = col + 1; r <= last; ++r) {
      if (std::fabs(at(r, col)) > std::fabs(at(pivot, col))) pivot = r;
    }
    const double p = at(pivot, col);
    if (p == 0.0 || !std::isfinite(p)) return false;
    swapped[col] = pivot;
    if (pivot != col) {
      for (int c = col; c <= right; ++c) std::swap(at(col, c), at(pivot, c));
    }
    // Column by column, the multipliers kept below the pivot (later
    // exchanges leave them where they are, as the right-hand sides need).
    const int below = last - col;
    double* lower = &at(col + 1, col);
    for (int i = 0; i < below; ++i) mult[i] = lower[i] /= p;
    row_end[col] = col;
    for (int c = col + 1; c <= right; ++c) {
      const double t = at(col, c);
      if (t == 0.0) continue;
      row_end[col] = c;
      double* to = &at(col + 1, c);
      for (int i = 0; i < below; ++i) to[i] -= mult[i] * t;
    }
  }
  return true;
}

}  // namespace

bool solve_unsymmetric(int n, double* a, int lda, double* b, int ldb, int nrhs, int band) {
  if (n > kMaxUnsymmetricOrder) return false;
  if (n <= 0) return true;  // nothing to solve
  if (ldb <= 0) ldb = n;
  band = std::clamp(band, 0, n - 1);
  int row_end[kMaxUnsymmetricOrder];
  int swapped[kMaxUnsymmetricOrder];
  if (!factor(n, band, a, lda, swapped, row_end)) return false;
  // The right-hand sides a few at a time, row by row, so that each term of
  // the factors is read once for all of them.
  double w[kMaxUnsymmetricOrder * kAtOnce];
  for (int q0 = 0; q0 < nrhs; q0 += kAtOnce) {
    const int nq = std::min(kAtOnce, nrhs - q0);
    for (int q = 0; q < nq; ++q) {
      for (int r = 0; r < n; ++r) w[r * nq + q] = b[(q0 + q) * ldb + r];
    }
    const Factors f{n, band, a, lda, swapped, row_end};
    const bool finite = nq == kAtOnce ? substitute<kAtOnce>(f, kAtOnce, w)
                        : nq == 1     ? substitute<1>(f, 1, w)
                                      : substitute<0>(f, nq, w);
    if (!finite) return false;
    for (int q = 0; q < nq; ++q) {
      for (int r = 0; r < n; ++r) b[(q0 + q) * ldb + r] = w[r * nq + q];
    }
  }
  return true;
}

}  // namespace solvers
