// The unsymmetric rest of members' tangents in a solve with the global
// stiffness. Members whose tangent is unsymmetric (sections at their segment
// ends) hand the global stiffness its symmetric part S only; a formation of
// the tangent gathers the rest A of each (elements::structure::form). A correction
// solved with S alone closes in by a fixed share each; the refinement takes
// A too, as Newton's step would, where that converges.
#pragma once

#include <cstddef>
#include <vector>

namespace solutions {

// The solve with the factors as they stand: r, on the solved rows, becomes
// the solution. False after a solver failure.
template <class Real>
class SymmetricSolve {
 public:
  template <class F>
  SymmetricSolve(F& f)  // NOLINT(google-explicit-constructor): a callback
      : object_(&f), call_([](void* o, Real* r) { return (*static_cast<F*>(o))(r); }) {}
  bool operator()(Real* r) const { return call_(object_, r); }

 private:
  void* object_;
  bool (*call_)(void*, Real*);
};

// Real: the type of the solved vector (the static loop's float increments,
// the time history's double corrections). The scratch is kept from call to
// call: a refinement allocates only the first time it meets a larger model.
template <class Real>
class TangentRemainderRefinement {
 public:
  // x, solved with the factors as they stand for rhs on the solved rows
  // 1..rows, takes the gathered remainders too: x = S^-1 (rhs - scale A x),
  // a substitution each, while that contracts (at most kMaxRefinements,
  // until they move it by less than kRefinedShare); where it does not, x
  // stays as solved. scale is the share of the stiffness in the matrix
  // solved (1 for the stiffness itself). A acts on x's first `columns` rows
  // (the restrained ones beyond the solved rows hold the supports' given
  // increments). sx gets S x on the solved rows (rhs where x stays as
  // solved). Without gathered remainders x stays and sx gets rhs. False
  // after a solver failure.
  bool refine(const double* rhs, Real* x, double* sx, std::size_t rows, std::size_t columns, double scale,
              SymmetricSolve<Real> solve);

 private:
  std::vector<double> rest_;
  std::vector<Real> symmetric_, refined_;
};

// Whether a step's corrections take the remainders. A refined correction
// that did not take the residual down by far (the elements' rules turned on
// the way, or their tangent is not their forces' derivative there), or a
// correction cut short (it met a turn of some element's rule, a crack that
// closes or a fibre that unloads, about which the rest of the tangents on
// either side can swing the corrections): the step's further corrections
// are solved with the symmetric part alone.
class RemainderChoice {
 public:
  // A fresh series of corrections.
  void restart() {
    symmetric_only_ = false;
    refined_estimate_ = 0.0;
  }
  void cut() { symmetric_only_ = true; }
  // Whether the correction of a residual of this estimated work (estimate
  // is asked only while the remainders may still be taken) takes them.
  template <class Estimate>
  bool refines(Estimate&& estimate) {
    if (symmetric_only_) return false;
    const double now = estimate();
    if (refined_estimate_ > 0.0 && now > kRefinedGain * refined_estimate_) {
      symmetric_only_ = true;
      return false;
    }
    refined_estimate_ = now;
    return true;
  }

 private:
  // A refined correction is to leave at most this share of the work.
  static constexpr double kRefinedGain = 0.1;
  bool symmetric_only_ = false;
  double refined_estimate_ = 0.0;  // the residual's estimate at the last refined correction
};

extern template class TangentRemainderRefinement<float>;
extern template class TangentRemainderRefinement<double>;

}  // namespace solutions
