// A Newton search of an element's own unknowns within its state
// determination (a member's internal joints, a beam-column's hinge
// rotations). The caller evaluates the point x (a state determination from
// the committed state) and forms the corrections; the search judges each
// residual: whether the point stands and is corrected, whether the correction
// that led to it is halved (it left more residual than it found), or whether
// the search ends (converged, stalled, out of passes, run away). It keeps the
// least residual met and, where asked, the best point, so that a search that
// does not close can go back to it. It holds no storage of its own: x, the
// point a correction starts from, the correction and the best point are the
// caller's.
#pragma once

#include <cmath>
#include <span>

namespace kv {

struct LocalNewtonSettings {
  // A residual at or below it is the solution.
  double tolerance = 0.0;
  // The evaluation that ends the search without the solution; 0: no limit.
  int max_evaluations = 0;
  // Corrections taken, after which the next point that stands ends it; 0: no limit.
  int max_corrections = 0;
  // A correction halved this often stands all the same (a kink the slope
  // misread is left behind rather than halved away).
  int max_halvings = 0;
  // A residual that is not finite ends the search at once; otherwise it is
  // halved as a worse one is (and ends it where it stands).
  bool non_finite_ends = false;
  // Points in a row that stand without bringing the residual below
  // stall_ratio of the last, once it is within stall_band, end the search
  // as the solution (what is left is rounding); 0: no such test.
  int stall_passes = 0;
  double stall_ratio = 0.5;
  double stall_band = INFINITY;
  // The next correction takes the share of it that last stood, doubled
  // while whole shares stand (a tangent that overshoots every time would
  // otherwise throw away what a halved correction gained). Otherwise every
  // correction is taken whole first.
  bool keep_share = false;
};

enum class NewtonStep {
  correct,    // the point stands: form its correction and take it
  halved,     // the correction was halved: evaluate x again
  converged,  // the residual is within the tolerance
  stalled,    // the residual no longer falls: taken as the solution
  exhausted,  // out of evaluations or corrections
  diverged,   // the residual is not finite
};

template <class T>
class LocalNewton {
 public:
  // x: the point evaluated; base and dx: the point the correction starts
  // from and the correction (the length of x); best: where the best point
  // is kept (empty: it is not).
  LocalNewton(const LocalNewtonSettings& s, std::span<T> x, std::span<T> base, std::span<T> dx,
              std::span<T> best = {})
      : s_(s), x_(x), base_(base), dx_(dx), best_(best) {}

  // A new search (the same settings and storage).
  void restart() { st_ = State{}; }

  // The residual of the point x just evaluated.
  NewtonStep judge(double residual);

  // After NewtonStep::correct, with base holding the point the correction
  // starts from: x holds the corrected point (take_point) or dx the
  // correction (take_step). The correction is scaled by the share kept
  // (keep_share); x then holds the point to evaluate.
  void take_point();
  void take_step();

  // The least residual met; infinite once one was not finite (the search
  // ran away, however near it came before).
  double least() const { return st_.least; }
  // The residual of the last point that stood.
  double last() const { return st_.last; }
  // Whether the point evaluated last is the best that stood (best holds it).
  bool at_best() const { return st_.at_best; }
  int corrections() const { return st_.corrections; }

 private:
  void take(T share);
  void stand(double residual);

  struct State {
    double last = INFINITY;
    double least = INFINITY;
    double best = INFINITY;
    int evaluations = 0;
    int corrections = 0;
    int halvings = 0;
    int stalled = 0;
    float share = 1.0f;  // of the correction being tried
    float reach = 1.0f;  // of the next correction
    bool at_best = false;
  };

  LocalNewtonSettings s_;
  std::span<T> x_, base_, dx_, best_;
  State st_;
};

extern template class LocalNewton<float>;
extern template class LocalNewton<double>;

}  // namespace kv
