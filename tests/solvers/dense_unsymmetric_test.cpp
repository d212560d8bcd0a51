// The small dense unsymmetric solve: systems whose solution is known by
// construction, one that needs a row exchange at its first column, a band
// whose pivots come from below the diagonal (fill above the band), solved
// whole and within the band given, and singular ones.
#include "solvers/dense_unsymmetric.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

struct System {
  const char* name;
  int n;
  std::vector<double> rows;  // row by row, as written out
  std::vector<double> x;     // the solution it was built from; empty: singular
  int band = solvers::kMaxUnsymmetricOrder;  // how far its terms reach off the diagonal
};

TEST(SolveUnsymmetric, SolvesWithRowExchangesAndReportsSingularSystems) {
  const System systems[] = {
      {"one equation", 1, {4.0}, {2.5}},
      {"zero first pivot", 3, {0, 2, 1, 1, 1, 0, 2, 0, 3}, {1, 2, 3}},
      {"unsymmetric 2 x 2", 2, {1, 5, 3, 2}, {-1, 4}},
      // Tridiagonal, the sub-diagonal four times the diagonal, solved within
      // its band: every pivot comes from the row below, which fills the
      // second super-diagonal, outside the band given.
      {"band pivoting from below",
       5,
       {1, 2, 0, 0, 0,  //
        4, 1, 2, 0, 0,  //
        0, 4, 1, 2, 0,  //
        0, 0, 4, 1, 2,  //
        0, 0, 0, 4, 1},
       {1, -1, 2, 0.5, 3},
       1},
      // Pentadiagonal, the largest term of each column two rows below.
      {"band of two",
       6,
       {1, 1, 1, 0, 0, 0,  //
        2, 1, 1, 1, 0, 0,  //
        9, 2, 1, 1, 1, 0,  //
        0, 9, 2, 1, 1, 1,  //
        0, 0, 9, 2, 1, 1,  //
        0, 0, 0, 9, 2, 1},
       {2, -1, 0.5, 3, -2, 1},
       2},
      {"two equal rows", 3, {1, 2, 3, 4, 5, 6, 1, 2, 3}, {}},
      {"zero column", 2, {0, 1, 0, 2}, {}},
  };
  for (const System& s : systems) {
    SCOPED_TRACE(s.name);
    const std::size_t n = static_cast<std::size_t>(s.n);
    std::vector<double> a(n * n), b(n, 1.0);
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t c = 0; c < n; ++c) a[c * n + r] = s.rows[r * n + c];
    }
    if (!s.x.empty()) {
      for (std::size_t r = 0; r < n; ++r) {
        b[r] = 0.0;
        for (std::size_t c = 0; c < n; ++c) b[r] += s.rows[r * n + c] * s.x[c];
      }
    }
    const bool solved = solvers::solve_unsymmetric(s.n, a.data(), s.n, b.data(), s.n, 1, s.band);
    EXPECT_EQ(solved, !s.x.empty());
    if (!solved) continue;
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(b[k], s.x[k], 1e-12) << k;
  }
}

TEST(SolveUnsymmetric, SolvesSeveralRightHandSidesWithinABand) {
  // Tridiagonal [[2, 1, 0], [1, 3, 1], [0, 1, 4]] (inverse times 18:
  // [[11, -4, 1], [-4, 8, -2], [1, -2, 5]]), its identity's 3 columns and
  // 11 more (the first of them again) to fill and pass the 12 taken at once.
  double a[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
  const double inverse[9] = {11, -4, 1, -4, 8, -2, 1, -2, 5};
  constexpr int kRhs = 14;
  double b[3 * kRhs] = {};
  for (int q = 0; q < kRhs; ++q) b[q * 3 + (q < 3 ? q : 0)] = 1.0;
  ASSERT_TRUE(solvers::solve_unsymmetric(3, a, 3, b, 3, kRhs, 1));
  for (int q = 0; q < kRhs; ++q) {
    const int e = q < 3 ? q : 0;
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(b[q * 3 + r], inverse[e * 3 + r] / 18.0, 1e-14) << q << ' ' << r;
  }
  // No equations: nothing to do.
  EXPECT_TRUE(solvers::solve_unsymmetric(0, a, 1, b, 1, 1, 1));
}

TEST(SolveUnsymmetric, ExchangesRowsForEveryRightHandSide) {
  // [[0, 2, 0], [1, 1, 0], [0, 1, 3]] (band 1): the first pivot is zero, so
  // rows 1 and 2 change places for all 14 right-hand sides (more than are
  // taken at once), each checked by multiplying back. With ldb 0 the
  // columns lie n apart.
  const double rows[9] = {0, 2, 0, 1, 1, 0, 0, 1, 3};
  constexpr int kRhs = 14;
  double b[3 * kRhs];
  for (int q = 0; q < kRhs; ++q) {
    for (int r = 0; r < 3; ++r) b[q * 3 + r] = 1.0 + q + 10.0 * r;
  }
  const std::vector<double> given(b, b + 3 * kRhs);
  double a[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[c * 3 + r] = rows[r * 3 + c];
  }
  ASSERT_TRUE(solvers::solve_unsymmetric(3, a, 3, b, 0, kRhs, 1));
  for (int q = 0; q < kRhs; ++q) {
    for (int r = 0; r < 3; ++r) {
      double back = 0.0;
      for (int c = 0; c < 3; ++c) back += rows[r * 3 + c] * b[q * 3 + c];
      EXPECT_NEAR(back, given[static_cast<std::size_t>(q * 3 + r)], 1e-12) << q << ' ' << r;
    }
  }
}

TEST(SolveUnsymmetric, ReadsTheMatrixThroughItsLeadingDimension) {
  // 2 x 2 in the top of a 3-row array, the third row holding rubbish.
  double a[6] = {3.0, 1.0, 99.0, 2.0, 4.0, -99.0};  // [[3, 2], [1, 4]]
  double b[2] = {3.0 * 2 + 2.0 * -1, 1.0 * 2 + 4.0 * -1};
  ASSERT_TRUE(solvers::solve_unsymmetric(2, a, 3, b));
  EXPECT_NEAR(b[0], 2.0, 1e-14);
  EXPECT_NEAR(b[1], -1.0, 1e-14);
}

}  // namespace
