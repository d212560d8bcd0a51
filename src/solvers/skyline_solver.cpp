/*
 * Drives the skyline elimination for the MSOLL options. The pointer-level msoll clamps the
 * equation range and picks reduce, reduce loads, back substitution or multiply, then hands the
 * arrays to the elimination routines, printing trace matrices when asked. A thread-local pointer
 * holds the pivot check that ScopedPivotCheck installs. SecondLook wraps that check, with the
 * stiffness, into the callback form that the reductions of option 1 and reduce_changed pass on. A
 * nonzero row returned by any routine goes to report_zero_pivot. The work-array overload builds
 * the matrix descriptors from ZMATRX indices and turns any status but ok into ierr = -1.
 */
#include "solvers/skyline_solver.h"

#include <algorithm>
#include <string_view>

#include "base/globals.h"
#include "base/matrix_print.h"
#include "base/node_tables.h"
#include "fio/fio.h"
#include "solvers/skyline_elimination.h"

namespace solvers {

namespace {

using namespace detail;

// Null while no check is installed. Being thread_local, a check installed on one thread is seen
// only by reductions on that thread; ScopedPivotCheck saves and restores it, so nested scopes
// unwind in order.
thread_local const PivotCheck* installed_check = nullptr;

// The installed check as the elimination calls it.
struct LookContext {
  const PivotCheck* check;
  SkylineMatrix k;
};

// Callback with an untyped context: the context is the LookContext built by SecondLook, and j goes
// straight to recheck together with the stored matrix.
double look_again(const void* context, int j) {
  const auto* c = static_cast<const LookContext*>(context);
  return c->check->recheck(j, c->k);
}

// The installed check, if any, for a reduction of k.
class SecondLook {
 public:
  // The SkylineMatrix is copied into the context, but it holds pointers, so the check reads the
  // very terms the reduction is writing.
  explicit SecondLook(const SkylineMatrix& k) : context_{installed_check, k}, look_{look_again, &context_} {}
  // Null when no check is installed, so the elimination keeps its plain test. The pointer refers
  // into this object, which must therefore outlive the reduction call it is passed to.
  const PivotLook* get() const { return context_.check != nullptr ? &look_ : nullptr; }

 private:
  LookContext context_;
  PivotLook look_;
};

// A row is a structure equation, and so names its joint, when the matrix
// holds the structure's equations from equation 1 (the condensed and free
// ones, or all); a matrix of the free equations alone starts at equation
// NCOND + 1, which is 1 only when nothing is condensed. A pivot that is not
// 0.0 was found zero by the rounding test (the others test for 0.0 alone).
void report_zero_pivot(int row, int n, const SkylineMatrix& k, bool looked_again = false) {
  const int ncond = kv::ctl(kv::kNCOND);
  // Example: NCOND = 10, NFREE = 20: n = 30 reports deck numbers and joints, while n = 20 (the
  // free equations alone) reports the solver's row as it is and no joints.
  const bool structure_rows = ncond == 0 || n == ncond + kv::ctl(kv::kNFREE) || n == kv::ctl(kv::kNEQ);
  const SkyReal pivot = k.a[col_diag(k.mdiag, row)];
  // Exactly 0.0 means the exact test found it; any other value came from the rounding test, marked
  // as looked again when a second look was installed for the call.
  const PivotTest test = pivot == SkyReal(0) ? PivotTest::exact
                         : looked_again      ? PivotTest::rounding_looked_again
                                             : PivotTest::rounding;
  // A structure equation goes by the deck's number.
  zero_pivot_box("MSOLL", structure_rows ? base::deck_equation(row) : row, k.mdiag[row - 1], static_cast<double>(pivot),
                 structure_rows ? base::equation_joints(row) : std::string(), test);
}

// Returns false only when a carried matrix is to be reduced and carried_profile_gap names a column
// (nonzero j) whose carried profile starts below the stiffness profile. The report prints both
// first rows of that column.
bool check_carried(int n, int l1, int l2, const SkylineMatrix& k, const CarriedMatrix& c,
                   std::string_view name) {
  if (!c.reduce) return true;
  const int j = carried_profile_gap(n, l1, l2, k.mdiag, c.mdiag);
  if (j == 0) return true;
  fio::write(6,
             "(/,' *** ERROR IN SUBROUTINE MSOLL: THE ',A,' PROFILE DOES NOT COVER THE STIFFNESS PROFILE',"
             "/,' *** COLUMN',I6,': ITS FIRST ROW IS',I6,', THE STIFFNESS FIRST ROW',I6,"
             "' - SOLUTION IS ABORTED')",
             name, j, col_top(c.mdiag, j), col_top(k.mdiag, j));
  return false;
}

void print_sky(const SkyReal* a, const std::int32_t* md, int n, int nstore, std::string_view title) {
  base::skyprt(a, md, n, nstore, title);
}

}  // namespace

SolveStatus msoll(int iopt, bool lprt, int n, int ldr, int nlc, int& l1, int& l2,
                  SkylineMatrix k, float* r, float* w, CarriedMatrix mass, CarriedMatrix geom) {
  // Clamped in place, so the caller sees the corrected range: l1 = 0, l2 = n + 5 becomes 1..n.
  l1 = std::max(l1, 1);
  l2 = std::min(l2, n);
  // After this only kMultiply can reach the default branch.
  if (iopt < kReduce || iopt > kMultiply) iopt = kReduce;

  switch (iopt) {
    case kReduce: {
      // Both profiles are checked before anything is written, so a mismatch returns with every
      // array unchanged.
      if (!check_carried(n, l1, l2, k, mass, "MASS") ||
          !check_carried(n, l1, l2, k, geom, "GEOMETRIC STIFFNESS"))
        return SolveStatus::profile_mismatch;
      if (lprt) {
        trace_title("IOPT=1, REDUCE STIFFNESS AND LOADS", l1, l2, n);
        print_sky(k.a, k.mdiag, n, k.nstore, "INPUT STIFFNESS");
        trace_loads(r, n, ldr, nlc, "INPUT LOAD");
        if (mass.reduce) print_sky(mass.a, mass.mdiag, n, mass.nstore, "INPUT MASS");
        if (geom.reduce) print_sky(geom.a, geom.mdiag, n, geom.nstore, "INPUT KG");
      }
      // Constructed before the reduction and kept alive through it, because look.get() points into
      // it.
      const SecondLook look(k);
      if (const int bad = reduce_matrix_and_loads(n, l1, l2, k.a, k.mdiag, r, ldr, nlc, 0, look.get())) {
        report_zero_pivot(bad, n, k, look.get() != nullptr);
        return SolveStatus::zero_pivot;
      }
      // With l2 = n = 10, the carried matrices are reduced through column 9 only.
      const int last_pivot = std::min(l2, n - 1);
      // Uses the factors just written into k.a, so it must come after the stiffness reduction.
      if (mass.reduce) reduce_carried(n, l1, last_pivot, k.a, k.mdiag, mass.a, mass.mdiag);
      if (geom.reduce) reduce_carried(n, l1, last_pivot, k.a, k.mdiag, geom.a, geom.mdiag);
      if (lprt) {
        print_sky(k.a, k.mdiag, n, k.nstore, "REDUCED STIFFNESS");
        trace_loads(r, n, ldr, nlc, "REDUCED LOAD");
        if (mass.reduce) print_sky(mass.a, mass.mdiag, n, mass.nstore, "REDUCED MASS");
        if (geom.reduce) print_sky(geom.a, geom.mdiag, n, geom.nstore, "REDUCED KG");
      }
      return SolveStatus::ok;
    }
    case kReduceLoads: {
      if (lprt) {
        trace_title("IOPT=2, REDUCE LOADS ONLY", l1, l2, n);
        print_sky(k.a, k.mdiag, n, k.nstore, "REDUCED STIFFNESS");
        trace_loads(r, n, ldr, nlc, "NEW LOAD MATRIX ");
      }
      // Expects k already reduced by option 1; only the load columns change here.
      if (const int bad = reduce_loads(n, l1, l2, k.a, k.mdiag, r, ldr, nlc)) {
        report_zero_pivot(bad, n, k);
        return SolveStatus::zero_pivot;
      }
      return SolveStatus::ok;
    }
    case kBackSubstitute: {
      if (lprt) {
        trace_title("IOPT=3, BACK SUBSTUTION", l1, l2, n);
        print_sky(k.a, k.mdiag, n, k.nstore, "REDUCED STIFFNESS");
        trace_loads(r, n, ldr, nlc, "REDUCED LOAD");
      }
      if (const int bad = back_substitute(n, l1, l2, k.a, k.mdiag, r, ldr, nlc)) {
        report_zero_pivot(bad, n, k);
        return SolveStatus::zero_pivot;
      }
      if (lprt) trace_loads(r, n, ldr, nlc, "DISPLACEMENT");
      return SolveStatus::ok;
    }
    default: {  // kMultiply
      if (lprt) {
        trace_title("IOPT=4, REDUCED MULTIPLACATION", l1, l2, n);
        print_sky(k.a, k.mdiag, n, k.nstore, "REDUCED STIFFNESS");
        // Prints w as one column of n rows.
        trace_loads(w, n, n, 1, "DISPLACEMENT");
      }
      // Forms the reduced load in column 1 of r from w; undo_elimination then turns it back into
      // the load K x.
      if (const int bad = multiply_upper(n, l1, l2, k.a, k.mdiag, r, w)) {
        report_zero_pivot(bad, n, k);
        return SolveStatus::zero_pivot;
      }
      if (lprt) trace_loads(r, n, ldr, 1, "REDUCED LOAD");
      undo_elimination(n, l1, l2, k.a, k.mdiag, r);
      if (lprt) trace_loads(r, n, ldr, 1, "LOAD");
      return SolveStatus::ok;
    }
  }
}

int refactored_from(int first_changed) { return reduced_again_from(1, first_changed); }

ScopedPivotCheck::ScopedPivotCheck(const PivotCheck* check) : previous_(installed_check) { installed_check = check; }
ScopedPivotCheck::~ScopedPivotCheck() { installed_check = previous_; }

// Full range 1..n with one load column of n rows; the same zero-pivot handling as option 1,
// including the second look.
SolveStatus reduce_changed(int first_changed, int n, SkylineMatrix k, float* r) {
  const SecondLook look(k);
  if (const int bad = reduce_matrix_and_loads(n, 1, n, k.a, k.mdiag, r, n, 1, first_changed, look.get())) {
    report_zero_pivot(bad, n, k, look.get() != nullptr);
    return SolveStatus::zero_pivot;
  }
  return SolveStatus::ok;
}

void msoll(int iopt, bool lprt, int n, int nstk, int ldr, int nlc, int& l1, int& l2,
           std::int64_t mdiag, std::int64_t sk, std::int64_t r, std::int64_t w,
           bool lmass, std::int64_t sm, std::int64_t mdiagm, int nstm,
           bool lgeom, std::int64_t sg, std::int64_t mdiagg, int nstg, std::int32_t& ierr) {
  // Each ZMATRX index becomes a typed pointer into the work array; nothing is copied.
  const SkylineMatrix k{kv::skyptr(sk), kv::iptr(mdiag), nstk};
  const CarriedMatrix mass{lmass, kv::skyptr(sm), kv::iptr(mdiagm), nstm};
  const CarriedMatrix geom{lgeom, kv::skyptr(sg), kv::iptr(mdiagg), nstg};
  // ierr is only ever set here, never cleared, so a value cleared by the caller before the call
  // stays clear on success.
  if (msoll(iopt, lprt, n, ldr, nlc, l1, l2, k, kv::rptr(r), kv::rptr(w), mass, geom) != SolveStatus::ok)
    ierr = -1;
}

}  // namespace solvers
