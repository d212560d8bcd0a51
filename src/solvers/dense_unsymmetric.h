// A small dense unsymmetric system in double precision: Gaussian elimination
// with row pivoting. The segmented members correct their internal joints
// with it, where the derivative of their segments' forces is unsymmetric.
//
// The matrix is column-major with leading dimension lda and is overwritten.
#pragma once

namespace solvers {

// Solves a x = b (order n); b becomes x. False (b then undefined) when a
// pivot vanishes or a value is not finite.
bool solve_unsymmetric(int n, double* a, int lda, double* b);

}  // namespace solvers
