// A small dense unsymmetric system in double precision: Gaussian elimination
// with row pivoting. The segmented members correct their internal joints
// with it, where the derivative of their segments' forces is unsymmetric.
//
// The matrix is column-major with leading dimension lda and is overwritten.
#pragma once

namespace solvers {

// The largest order solved.
inline constexpr int kMaxUnsymmetricOrder = 512;

// Solves a x = b (order n) for nrhs right-hand sides, column-major with
// leading dimension ldb (n where it is not above 0); b becomes x. False (b
// then undefined) when a pivot vanishes, a value is not finite or n exceeds
// kMaxUnsymmetricOrder. Where a's terms all lie within `band`
// of the diagonal (|row - column| <= band), only that band is reduced: the
// cost grows with n band^2 rather than n^3.
bool solve_unsymmetric(int n, double* a, int lda, double* b, int ldb = 0, int nrhs = 1,
                       int band = kMaxUnsymmetricOrder);

}  // namespace solvers
