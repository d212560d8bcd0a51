#include "solutions/equilibrium_stage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/globals.h"

namespace solutions {

namespace {

constexpr double kWorkTolerance = 1.0e-10;
// An estimate this far within the tolerance needs no solve to confirm it.
constexpr double kSureShare = 1.0e-4;
// A step whose corrections ran into a state that would end the solution ends
// out of equilibrium at the best state it met where that is within this many
// tolerances (a section softening under its load, which a correction
// overshoots); farther, the state that ends the solution stands.
constexpr double kNearShare = 100.0;
// The search along a correction of the committed tangent: it ends where the
// residual's work along the correction is within this share of its start,
// and grows the correction at most kMaxGrowths times by kGrowth.
constexpr double kSearchShare = 0.5;
constexpr double kGrowth = 4.0;
constexpr int kMaxGrowths = 10;
constexpr int kMaxSearch = 40;
// The elements' forces are held in single precision and summed from their
// sections' parts: a residual within this share of the size of the forces
// that meet at a row is their rounding, which no correction removes.
constexpr double kRoundingShare = 8.0 * std::numeric_limits<float>::epsilon();
// A step that leaves more than this share of its largest load increment
// unbalanced has not carried its load.
constexpr double kCarriedShare = 1.0e-2;

// An element ended the solution (a force that is no number): its state is
// no trial to correct from, and nothing is solved from it.
bool solution_stopped() { return (kv::ctl(kv::kISTOP) & 1) != 0; }

// What the stage's own corrections make of a state a strategy's damped
// steps brought near equilibrium: converged (res theirs, a tangent formed),
// stopped (they failed, met a limit point or a stop: the strategy ends), or
// go on (they circled again).
enum class CloseIn { converged, stopped, go_on };
CloseIn close_in(EquilibriumStage& stage, EquilibriumStep& step, std::size_t lo, std::size_t hi, double work_scale,
                 const StepFacts& facts, EquilibriumStage::Result& res) {
  const EquilibriumStage::Result r = stage.run(step, lo, hi, work_scale, facts);
  if (r.outcome == StepOutcome::converged) {
    res = r;
    res.formed = true;
    return CloseIn::converged;
  }
  if (r.outcome == StepOutcome::failed || r.outcome == StepOutcome::limit_point || solution_stopped())
    return CloseIn::stopped;
  return CloseIn::go_on;
}

}  // namespace

bool EquilibriumStage::estimate_within(double estimate, double work_scale) {
  return estimate <= kWorkTolerance * work_scale;
}

EquilibriumStage::Result EquilibriumStage::classify(Result met, const StepFacts& facts) {
  if (facts.stiffness_turned) {
    met.outcome = StepOutcome::limit_point;
    met.turned = true;
  } else if (met.outcome == StepOutcome::mechanism && facts.limit_at_tangent()) {
    met.outcome = StepOutcome::limit_point;
  } else if (met.outcome == StepOutcome::unconverged && facts.limit_at_unbalance() && !facts.failure_noted &&
             met.largest > kCarriedShare * facts.step_load) {
    met.outcome = StepOutcome::limit_point;
    met.unbalanced = true;
  }
  return met;
}

std::vector<double>& EquilibriumStage::resid(std::size_t n) {
  if (resid_.size() != n) {
    resid_.assign(n, 0.0);
    next_.assign(n, 0.0);
    best_.assign(n, 0.0);
  }
  return resid_;
}

bool EquilibriumStage::begin(const double* unbalance, std::size_t n, std::size_t lo, std::size_t hi) {
  std::vector<double>& r = resid(n);
  bool any = false;
  for (std::size_t i = lo; i < hi; ++i) {
    r[i] = -unbalance[i];
    any = any || r[i] != 0.0;
  }
  return any;
}

bool EquilibriumStage::owes(const EquilibriumStep& step, std::size_t lo, std::size_t hi) const {
  return step.drops_leftover() && step.form_again() &&
         std::any_of(resid_.begin() + static_cast<std::ptrdiff_t>(lo), resid_.begin() + static_cast<std::ptrdiff_t>(hi),
                     [](double r) { return r != 0.0; });
}

bool EquilibriumStage::left_tangent(EquilibriumStep& step, const double* unbalance, std::size_t n, std::size_t lo,
                                    std::size_t hi, double work_scale) {
  return begin(unbalance, n, lo, hi) && !estimate_within(step.estimate(resid_.data()), work_scale);
}

void EquilibriumStage::end(const Result& res, UnbalancedSteps& unconverged, float* funbal, std::size_t lo,
                           std::size_t hi) const {
  if (res.outcome == StepOutcome::unconverged)
    unconverged.note(kv::solsta().istep, base::largest_force_and_moment(resid_.data(), lo, hi));
  if (funbal == nullptr) return;
  for (std::size_t i = lo; i < hi; ++i) funbal[i] = static_cast<float>(-resid_[i]);
}

EquilibriumStage::Result EquilibriumStage::run(EquilibriumStep& step, std::size_t lo, std::size_t hi,
                                               double work_scale, const StepFacts& facts) {
  Result res;
  const double allowed = kWorkTolerance * work_scale;
  const auto finish = [&](StepOutcome outcome) {
    res.outcome = outcome;
    res.largest = 0.0;
    for (std::size_t i = lo; i < hi; ++i) res.largest = std::max(res.largest, std::fabs(resid_[i]));
    return res;
  };
  bool singular = false;  // a trial tangent was singular
  double best = std::numeric_limits<double>::infinity();
  // The step's end where no equilibrium was found: the state with the least
  // residual met, where the last one has more (a divergence) or would end
  // the solution (a trial past the section's axial capacity).
  const auto out_of_equilibrium = [&](double last) {
    // A correction that ran into a state that ends the solution from a step
    // far from equilibrium all along (or one that kept no best state): that
    // state is the step's answer.
    if (std::isinf(last) && !(best <= kNearShare * allowed)) return finish(StepOutcome::failed);
    if (best < last) {
      if (!step.take_best()) return finish(StepOutcome::failed);
      std::copy(best_.begin(), best_.end(), resid_.begin());
    }
    if (singular) return finish(StepOutcome::mechanism);
    return finish(rounding_only(step, lo, hi, facts) ? StepOutcome::converged : StepOutcome::unconverged);
  };
  // A first correction the step must take (its leftover would be dropped).
  bool owed = owes(step, lo, hi);
  for (int pass = 0;; ++pass) {
    if (solution_stopped()) return finish(StepOutcome::failed);
    const double est = step.estimate(resid_.data());
    bool within = false;
    if (est <= allowed) {
      // The diagonal underestimates the work where the structure is soft (a
      // hinge that yields): once an element left its tangent the work is
      // taken through the factors as they stand. An owed correction is
      // taken whatever they say; they then tell only whether a step that
      // meets a limit point stands.
      within = !step.form_again() || est <= kSureShare * allowed;
      if (!within && (!owed || facts.limit_at_tangent())) {
        double work = 0.0;
        if (!step.work_through_factors(resid_.data(), work)) return finish(StepOutcome::failed);
        within = std::fabs(work) <= allowed;
      }
      if (within && !owed) return finish(StepOutcome::converged);
    }
    if (pass == kMaxCorrections) return out_of_equilibrium(est);
    if (est < best && step.keep_best()) {
      best = est;
      std::copy(resid_.begin(), resid_.end(), best_.begin());
    }
    double work = 0.0;
    CorrectionSolve solved = step.correct(resid_.data(), work);
    const bool limit = solved == CorrectionSolve::not_positive && facts.limit_at_tangent();
    if (limit && owed && within) {
      res.formed = true;  // the stiffness no longer holds the factors the step was taken with
      return finish(StepOutcome::converged);
    }
    if (limit) return finish(StepOutcome::limit_point);
    const bool committed = solved == CorrectionSolve::not_positive;
    if (committed) {
      singular = true;
      res.formed = true;  // the trial tangent was formed, then the committed one
      solved = step.correct_committed(resid_.data(), work);
      if (solved == CorrectionSolve::not_positive) return finish(StepOutcome::mechanism);
    }
    if (solved == CorrectionSolve::failed) return finish(StepOutcome::failed);
    res.formed = true;
    if (std::fabs(work) <= allowed && !owed) return finish(StepOutcome::converged);
    ++res.corrections;
    bool taken = true;
    if (owed && est <= allowed && !committed) {
      // Already within the tolerance: halving the correction would only
      // chase the rounding of the element forces.
      if (!step.take(1.0)) return finish(StepOutcome::failed);
      if (step.trial_ends())
        taken = halve(step);
      else
        step.residual(1.0, resid_.data(), next_.data());
    } else {
      taken = committed ? search(step, work) : halve(step);
    }
    if (!taken) {
      if (step.trial_ends()) return out_of_equilibrium(std::numeric_limits<double>::infinity());
      return finish(StepOutcome::failed);
    }
    owed = false;
    std::swap(resid_, next_);
  }
}

// Whether the residual (rows lo..hi-1) is everywhere within the rounding of
// the forces that meet at its row. A step of small load has a tolerance far
// below the rounding of large forces (a column under its gravity load): the
// corrections circle that rounding. A static step whose own load is no
// larger than that rounding (a pound across a column under 500,000 lb) is
// not carried, whatever its corrections do: it stays told. The sizes are
// read only here, for a step about to be told out of equilibrium, so a step
// that converges pays nothing.
bool EquilibriumStage::rounding_only(EquilibriumStep& step, std::size_t lo, std::size_t hi, const StepFacts& facts) {
  if (facts.applies_loads) {
    double largest = 0.0;
    for (std::size_t i = lo; i < hi; ++i) largest = std::max(largest, std::fabs(resid_[i]));
    if (!(largest <= kCarriedShare * facts.step_load)) return false;
  }
  if (sizes_.size() != resid_.size()) sizes_.assign(resid_.size(), 0.0);
  if (!step.force_sizes(sizes_.data(), sizes_.size())) return false;
  for (std::size_t i = lo; i < hi; ++i)
    if (!(std::fabs(resid_[i]) <= kRoundingShare * sizes_[i])) return false;
  return true;
}

// The correction taken, cut in half while it leaves more residual than it
// found; next_ gets the residual.
bool EquilibriumStage::halve(EquilibriumStep& step) {
  const double before = step.estimate(resid_.data());
  double scale = 1.0;
  for (int cut = 0;; ++cut) {
    if (!step.take(scale) || solution_stopped()) return false;
    if (step.trial_ends()) {
      if (cut == kMaxCuts) return false;
      scale *= 0.5;
      continue;
    }
    step.residual(scale, resid_.data(), next_.data());
    if (cut == kMaxCuts || step.estimate(next_.data()) < before) return true;
    scale *= 0.5;
  }
}

// A correction of the committed tangent may be far too short (the trial
// state holds a moment on a plateau the committed tangent knows nothing
// of): it is grown until the residual's work along it changes sign, then
// the bracket is halved until that work is within kSearchShare of its
// start; next_ gets the residual.
bool EquilibriumStage::search(EquilibriumStep& step, double work) {
  const double before = step.estimate(resid_.data());
  double lo = 0.0;
  double hi = 0.0;  // 0: no bracket yet
  double scale = 1.0;
  int growths = 0;
  for (int k = 0;; ++k) {
    if (!step.take(scale) || solution_stopped()) return false;
    if (step.trial_ends()) {
      // Past the section's axial capacity: the bracket closes below it.
      if (k == kMaxSearch) return halve(step);
      hi = scale;
      scale = 0.5 * (lo + hi);
      continue;
    }
    step.residual(scale, resid_.data(), next_.data());
    const double g = step.along(next_.data());
    if (std::fabs(g) <= kSearchShare * std::fabs(work) || k == kMaxSearch) break;
    if ((g > 0.0) == (work > 0.0)) {
      lo = scale;
      if (hi == 0.0 && growths == kMaxGrowths) break;
      if (hi == 0.0) ++growths;
      scale = hi == 0.0 ? scale * kGrowth : 0.5 * (lo + hi);
    } else {
      hi = scale;
      scale = 0.5 * (lo + hi);
    }
  }
  // A point that leaves more residual than the correction found is no
  // better than the correction cut in half.
  if (scale == 1.0 || step.estimate(next_.data()) < before) return true;
  return halve(step);
}

void Relaxation::run(EquilibriumStage& stage, EquilibriumStep& step, RelaxedStep& relaxed, std::size_t lo,
                     std::size_t hi, double work_scale, const StepFacts& facts, EquilibriumStage::Result& res) {
  using Result = EquilibriumStage::Result;
  std::vector<double>& resid = stage.resid();
  if (start_.size() != resid.size()) start_.assign(resid.size(), 0.0);
  // A fold's far branch is met within a few dozen steps (the residual grows
  // on the way over); a state that chatters between two rules (a fibre that
  // unloads and reloads) gets no nearer however long it is followed.
  constexpr int kMaxRelaxations = 40;
  // The stiffening is shift times the diagonal's magnitude: a shift of 3 x 2^k
  // never cancels a negative diagonal exactly.
  constexpr double kStartShift = 3.0, kLeastShift = 1.0e-3, kMostShift = 1.0e8, kRunaway = 1.0e8;
  relaxed.keep_increments();
  std::copy(resid.begin(), resid.end(), start_.begin());
  const Result kept = res;
  double shift = kStartShift;
  double before = step.estimate(resid.data());
  const double start = before;
  for (int k = 0; k < kMaxRelaxations; ++k) {
    double work = 0.0;
    const CorrectionSolve cs = relaxed.correct_stiffened(resid.data(), shift, work);
    if (cs == CorrectionSolve::failed || solution_stopped()) break;
    if (cs != CorrectionSolve::ok) {
      shift *= 2.0;
      if (shift > kMostShift) break;
      continue;
    }
    step.take(1.0);
    if (step.trial_ends()) {
      step.take(0.0);
      shift *= 2.0;
      if (shift > kMostShift) break;
      continue;
    }
    step.residual(1.0, resid.data(), resid.data());
    const double now = step.estimate(resid.data());
    // A residual that grows by orders past any hump on the way to a far
    // branch has none to reach: the structure runs away there.
    if (!(now < kRunaway * start)) break;
    shift = now <= 2.0 * before ? 0.5 * shift : std::min(2.0 * shift, kMostShift);
    before = now;
    if (shift < kLeastShift || EquilibriumStage::estimate_within(now, work_scale)) {
      const CloseIn c = close_in(stage, step, lo, hi, work_scale, facts, res);
      if (c == CloseIn::converged) return;
      if (c == CloseIn::stopped) break;
      shift = kStartShift;
      before = step.estimate(resid.data());
    }
  }
  // A stop met on the way ends the solution: the step is no result.
  if (solution_stopped()) {
    res = kept;
    res.outcome = StepOutcome::failed;
    return;
  }
  // Nothing better: run()'s own end stands.
  relaxed.restore_increments();
  std::copy(start_.begin(), start_.end(), resid.begin());
  res = kept;
}

void DampedSteps::run(EquilibriumStage& stage, EquilibriumStep& step, RelaxedStep& relaxed, std::size_t lo,
                      std::size_t hi, double work_scale, const StepFacts& facts, EquilibriumStage::Result& res) {
  using Result = EquilibriumStage::Result;
  std::vector<double>& resid = stage.resid();
  if (start_.size() != resid.size()) {
    start_.assign(resid.size(), 0.0);
    next_.assign(resid.size(), 0.0);
  }
  constexpr int kMaxSteps = 60;
  // The stiffening is shift times the diagonal's magnitude: a shift of
  // 3 x 2^k never cancels a negative diagonal exactly.
  constexpr double kStartShift = 3.0, kLeastShift = 1.0e-3, kMostShift = 1.0e8;
  // A step that cuts the residual to this share eases the stiffening.
  constexpr double kGoodShare = 0.25;
  relaxed.keep_increments();
  std::copy(resid.begin(), resid.end(), start_.begin());
  const Result kept = res;
  double shift = kStartShift;
  double before = step.estimate(resid.data());
  bool moved = false;  // a step was kept: the state has less residual than the start
  for (int k = 0; k < kMaxSteps; ++k) {
    double work = 0.0;
    const CorrectionSolve cs = relaxed.correct_stiffened(resid.data(), shift, work);
    if (cs == CorrectionSolve::failed || solution_stopped()) break;
    if (cs == CorrectionSolve::ok) {
      // Both residuals weighed on the tangent just formed.
      before = step.estimate(resid.data());
      step.take(1.0);
      if (solution_stopped()) break;
      double now = std::numeric_limits<double>::infinity();
      if (!step.trial_ends()) {
        step.residual(1.0, resid.data(), next_.data());
        now = step.estimate(next_.data());
      }
      if (now < before) {
        std::copy(next_.begin(), next_.end(), resid.begin());
        moved = true;
        if (now < kGoodShare * before) shift *= 0.5;
        before = now;
        if (shift < kLeastShift || EquilibriumStage::estimate_within(now, work_scale)) {
          const CloseIn c = close_in(stage, step, lo, hi, work_scale, facts, res);
          if (c == CloseIn::converged) return;
          if (c == CloseIn::stopped) break;
          shift = kStartShift;
          before = step.estimate(resid.data());
        }
        continue;
      }
      // More residual than it started from: undone, and stiffened further.
      step.take(0.0);
      if (solution_stopped()) break;
    }
    shift *= 4.0;
    if (shift > kMostShift) break;
  }
  if (solution_stopped()) {
    res = kept;
    res.outcome = StepOutcome::failed;
    return;
  }
  res = kept;
  if (moved) {
    // The least residual met is the state the steps ended on.
    res.largest = 0.0;
    for (std::size_t i = lo; i < hi; ++i) res.largest = std::max(res.largest, std::fabs(resid[i]));
    return;
  }
  relaxed.restore_increments();
  std::copy(start_.begin(), start_.end(), resid.begin());
}

bool LoadInParts::run(EquilibriumStage& stage, EquilibriumStep& step, StepInParts& parts, std::size_t lo,
                      std::size_t hi, double work_scale, const StepFacts& facts, EquilibriumStage::Result& res) {
  using Result = EquilibriumStage::Result;
  std::vector<double>& resid = stage.resid();
  if (start_.size() != resid.size()) {
    start_.assign(resid.size(), 0.0);
    part_.assign(resid.size(), 0.0);
  }
  constexpr double kSmallestPart = 1.0 / 64.0;
  constexpr int kMaxParts = 48;
  const auto first = static_cast<std::ptrdiff_t>(lo);
  const auto last = static_cast<std::ptrdiff_t>(hi);
  parts.keep_increments();
  std::copy(resid.begin(), resid.end(), start_.begin());
  const Result whole = res;
  parts.restart();
  parts.begin_parts(part_.data());
  bool formed = false;
  double done = 0.0;
  double part = 0.5;
  for (int k = 0; k < kMaxParts; ++k) {
    const double to = std::min(done + part, 1.0);
    std::copy(part_.begin() + first, part_.begin() + last, resid.begin() + first);
    parts.load_share(to, to - done, resid.data());
    if (k > 0) parts.restart();
    res = stage.run(step, lo, hi, work_scale, facts);
    formed = formed || res.formed;
    if (solution_stopped()) {
      res = Result{.outcome = StepOutcome::failed};
      return false;
    }
    if (res.outcome == StepOutcome::converged) {
      if (to == 1.0) {
        res.formed = formed;
        return true;
      }
      done = to;
      parts.keep_part();
      std::copy(resid.begin() + first, resid.begin() + last, part_.begin() + first);
      part = std::min(2.0 * part, 1.0 - done);
      continue;
    }
    part *= 0.5;
    if (part < kSmallestPart) break;
    parts.restart();
    parts.restore_part();
  }
  // No part got on: the whole step's corrections stand as they ended.
  parts.restart();
  parts.restore_increments();
  std::copy(start_.begin(), start_.end(), resid.begin());
  parts.load_share(1.0, 0.0, nullptr);
  res = whole;
  return false;
}

}  // namespace solutions
