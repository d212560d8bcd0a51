/*
 * Judges one residual per call: judge counts the evaluation and either halves the correction in
 * place (x = base + dx), ends the search, or lets the point stand through stand, which keeps the
 * best residual and copies x into best. After correct, take_point or take_step scales the next
 * correction by the share kept and forms x again, so each judge call must follow an evaluation of
 * x.
 */
#include "base/local_newton.h"

#include <algorithm>
#include <cstddef>

namespace kv {

template <class T>
void LocalNewton<T>::stand(double residual) {
  // The first point stands whatever it is: it is the best met so far.
  st_.at_best = st_.evaluations == 1 || residual < st_.best;
  if (!st_.at_best) return;
  st_.best = residual;
  if (!best_.empty()) std::copy(x_.begin(), x_.end(), best_.begin());
}

template <class T>
NewtonStep LocalNewton<T>::judge(double residual) {
  ++st_.evaluations;
  const bool finite = std::isfinite(residual);
  st_.least = finite ? std::min(st_.least, residual) : INFINITY;
  if (residual <= s_.tolerance) {
    stand(residual);
    return NewtonStep::converged;
  }
  st_.at_best = false;
  if (!finite && s_.non_finite_ends) return NewtonStep::diverged;
  if (s_.max_evaluations > 0 && st_.evaluations == s_.max_evaluations) return NewtonStep::exhausted;
  // A residual not below the last standing one, a NaN included, is halved: with dx 0.8 and share
  // 1, dx becomes 0.4, share 0.5 and x = base + 0.4; after max_halvings halvings in a row the
  // point stands all the same.
  if (st_.evaluations > 1 && !(residual < st_.last) && st_.halvings < s_.max_halvings) {
    ++st_.halvings;
    st_.share *= 0.5f;
    for (std::size_t k = 0; k < dx_.size(); ++k) {
      dx_[k] *= T(0.5);
      x_[k] = base_[k] + dx_[k];
    }
    return NewtonStep::halved;
  }
  stand(residual);
  if (!finite) return NewtonStep::diverged;
  if (s_.stall_passes > 0) {
    // last still holds the previous standing residual here, since it is updated only below; a
    // residual under stall_ratio of it or above stall_band resets the count.
    st_.stalled = residual < s_.stall_ratio * st_.last || residual > s_.stall_band ? 0 : st_.stalled + 1;
    if (st_.stalled == s_.stall_passes) return NewtonStep::stalled;
  }
  // A share of 0.5 that stood without halving gives reach min(1, 1.0) = 1; after halvings the
  // halved share itself is carried to the next correction.
  if (s_.keep_share) st_.reach = st_.halvings == 0 ? std::min(1.0f, 2.0f * st_.share) : st_.share;
  st_.last = residual;
  st_.halvings = 0;
  if (s_.max_corrections > 0 && st_.corrections == s_.max_corrections) return NewtonStep::exhausted;
  return NewtonStep::correct;
}

template <class T>
void LocalNewton<T>::take(T share) {
  for (std::size_t k = 0; k < dx_.size(); ++k) {
    dx_[k] *= share;
    x_[k] = base_[k] + dx_[k];
  }
}

template <class T>
void LocalNewton<T>::take_point() {
  ++st_.corrections;
  st_.share = s_.keep_share ? st_.reach : 1.0f;
  for (std::size_t k = 0; k < dx_.size(); ++k) dx_[k] = x_[k] - base_[k];
  // A whole correction leaves the point as the caller formed it.
  if (st_.share != 1.0f) take(static_cast<T>(st_.share));
}

template <class T>
void LocalNewton<T>::take_step() {
  ++st_.corrections;
  st_.share = s_.keep_share ? st_.reach : 1.0f;
  take(static_cast<T>(st_.share));
}

template class LocalNewton<float>;
template class LocalNewton<double>;

}  // namespace kv
