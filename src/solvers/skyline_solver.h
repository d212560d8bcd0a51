// MSOLL: the structure's symmetric equations K x = R in skyline storage, by
// Gauss elimination without pivoting over an equation range L1..L2. Reducing
// the first equations alone is the static condensation; the mass and the
// geometric stiffness can be carried through the same transformation.
//
// Storage (the conventions of the skyline profile): mdiag points at MDIAG(1)
// (N + 1 diagonal addresses), the matrix pointer at the term stored at position
// 1, so term (i, j), i <= j, is a[MDIAG(j) - 1 + j - i] when inside the profile.
// The global matrices and the solver's arithmetic are kv::SkyReal; the load
// columns R(LDR, NLC) and the vector W are REAL words (float).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/work_array.h"

namespace solvers {

using kv::SkyReal;

enum class SolveStatus {
  ok,
  zero_pivot,        // a pivot of 0.0 or of rounding alone (after a second look where one is installed): the boxed report was printed
  profile_mismatch,  // a carried matrix's profile does not cover the stiffness profile
  bad_profile,       // an incomplete MDIAG (after a failed ZDIAG or SKY2): nothing done
};

// MSOLL option codes; any other value acts as reduce.
enum MsollOption : int {
  kReduce = 1,          // reduce stiffness and loads (and the carried matrices)
  kReduceLoads = 2,     // reduce further load columns against the reduced stiffness
  kBackSubstitute = 3,  // back substitution: the solutions replace the loads
  kMultiply = 4,        // R(., 1) = K x from the reduced form, x in W
};

// A mass or geometric stiffness carried through option 1 when `reduce` is set.
struct CarriedMatrix {
  bool reduce = false;
  SkyReal* a = nullptr;
  const std::int32_t* mdiag = nullptr;
  std::int32_t nstore = 0;
};

// The stiffness: values k (NSTK = nstore stored terms) and its MDIAG.
struct SkylineMatrix {
  SkyReal* a = nullptr;
  const std::int32_t* mdiag = nullptr;
  std::int32_t nstore = 0;
};

// While one is alive, a zero pivot gives its status without the boxed report
// and without the fault it counts: for a caller that takes it as an answer
// (a correction's tangent past a limit point) and says so itself.
class QuietZeroPivot {
 public:
  QuietZeroPivot();
  ~QuietZeroPivot();
  QuietZeroPivot(const QuietZeroPivot&) = delete;
  QuietZeroPivot& operator=(const QuietZeroPivot&) = delete;

 private:
  bool was_;
};

// MSOLL on plain pointers. l1 and l2 are corrected in place to at least 1 and
// at most n. r holds nlc load columns of ldr rows; w is x for option 4 (the
// reduction keeps its multipliers in scratch of its own and leaves w alone).
// With lprt the trace matrices are printed.
//
// The caller gets back the status: zero_pivot after the boxed report (the
// arrays are then partly reduced), profile_mismatch after its report when a
// carried matrix would be written above one of its columns (nothing changed).
//
// The elimination works column by column (each term one dot product over two
// column profiles); it gives the reduced rows of the row-by-row form up to the
// rounding order inside those dot products.
SolveStatus msoll(int iopt, bool lprt, int n, int ldr, int nlc, int& l1, int& l2,
                  SkylineMatrix k, float* r, float* w, CarriedMatrix mass, CarriedMatrix geom);

// MSOLL option 1 over all n equations with one load column r, no trace and no
// carried matrix, for a matrix whose terms changed only from column
// first_changed on: the columns before refactored_from(first_changed) must
// hold the factors of the last reduction of the matrix (they are kept), the
// columns from it on their new terms. The results are those of a whole
// reduction, bit for bit; the status as for msoll.
SolveStatus reduce_changed(int first_changed, int n, SkylineMatrix k, float* r);
int refactored_from(int first_changed);

// A tangent of equations of two kinds (translations and rotations, kind[i] 0
// or 1 for equation i + 1) in which one of the equations l1..l2 keeps less
// than 1E-12 of the largest diagonal of its kind has no stiffness along it:
// an element gives a zero tangent a token stiffness in series, so a mechanism
// would solve to displacements of rounding over rounding. (Twelve orders of
// magnitude leave room for the stiff links and soft springs of a real
// model.) The caller gets back the first such equation (in the deck's order;
// the solver's number) after the boxed zero-pivot report of the routine, or 0. A diagonal of exactly 0.0 is left
// to the solver's own test.
int vanishing_diagonal(std::string_view routine, int l1, int l2, SkylineMatrix k, const std::uint8_t* kind);

// After a reduction of k: a pivot of the equations l1..l2 below 0.0 (a
// stiffness that is not positive definite: axial loads above a critical
// load, or a negative stiffness) gives the boxed zero-pivot report of the
// routine with that cause; the caller gets back the first such equation (in
// the deck's order; the solver's number), or 0.
int negative_pivot(std::string_view routine, int l1, int l2, SkylineMatrix k);

// A second look, in double precision, at a pivot that kept no more of its
// column's diagonal than the rounding of the float elimination. Float cannot
// tell a mechanism (its pivot is rounding alone) from a sound model whose
// stiffnesses span many orders of magnitude, such as members taken axially
// rigid (a few units of rounding left, but real). A solution that can form
// the product of its matrix element by element gives the reduction a check
// that decides, from the columns finished before equation j and the reduced
// column j of k, whether the equation has stiffness: it returns the pivot to
// go on with, or 0.0 for a zero pivot.
class PivotCheck {
 public:
  virtual ~PivotCheck() = default;
  virtual double recheck(int j, SkylineMatrix k) const = 0;
};

// While it lives, the reductions of msoll (option 1 and reduce_changed) on
// this thread hand such pivots to check instead of reporting them at once.
class ScopedPivotCheck {
 public:
  explicit ScopedPivotCheck(const PivotCheck* check);
  ~ScopedPivotCheck();
  ScopedPivotCheck(const ScopedPivotCheck&) = delete;
  ScopedPivotCheck& operator=(const ScopedPivotCheck&) = delete;

 private:
  const PivotCheck* previous_;
};

// Lines that the zero-pivot report adds, after its box and the test that
// found the pivot zero, for a structure equation (a joint's direction): what
// the model holds there that likely made it so, or nothing. The solutions set
// it; without it the report has no such lines.
using ZeroPivotNote = std::string (*)(int equation);
void set_zero_pivot_note(ZeroPivotNote note);

// MSOLL on work-array tables: every array argument is the ZMATRX index of the
// table's first word. On failure ierr is set to -1 (LOGICAL true, all bits) and
// never cleared: callers clear it before the call (they pass CONTRL(ISTOP)).
void msoll(int iopt, bool lprt, int n, int nstk, int ldr, int nlc, int& l1, int& l2,
           std::int64_t mdiag, std::int64_t sk, std::int64_t r, std::int64_t w,
           bool lmass, std::int64_t sm, std::int64_t mdiagm, int nstm,
           bool lgeom, std::int64_t sg, std::int64_t mdiagg, int nstg, std::int32_t& ierr);

}  // namespace solvers
