#include "solutions/equilibrium_stage.h"

#include <algorithm>
#include <cmath>

#include "base/globals.h"

namespace solutions {

namespace {

constexpr double kWorkTolerance = 1.0e-10;
// An estimate this far within the tolerance needs no solve to confirm it.
constexpr double kSureShare = 1.0e-4;

}  // namespace

bool EquilibriumStage::estimate_within(double estimate, double work_scale) {
  return estimate <= kWorkTolerance * work_scale;
}

std::vector<double>& EquilibriumStage::resid(std::size_t n) {
  if (resid_.size() != n) {
    resid_.assign(n, 0.0);
    next_.assign(n, 0.0);
  }
  return resid_;
}

EquilibriumStage::Result EquilibriumStage::run(EquilibriumStep& step, std::size_t lo, std::size_t hi,
                                               double work_scale) {
  Result res;
  const double allowed = kWorkTolerance * work_scale;
  const auto finish = [&](End end) {
    res.end = end;
    res.largest = 0.0;
    for (std::size_t i = lo; i < hi; ++i) res.largest = std::max(res.largest, std::fabs(resid_[i]));
    return res;
  };
  for (int pass = 0;; ++pass) {
    const double est = step.estimate(resid_.data());
    if (est <= allowed) {
      // The diagonal underestimates the work where the structure is soft (a
      // hinge that yields): once an element left its tangent the work is
      // taken through the factors as they stand.
      if (!kv::ctl_true(kv::kNEWK) || est <= kSureShare * allowed) return finish(End::converged);
      double work = 0.0;
      if (!step.work_through_factors(resid_.data(), work)) return finish(End::failed);
      if (std::fabs(work) <= allowed) return finish(End::converged);
    }
    if (pass == kMaxCorrections) return finish(End::unconverged);
    double work = 0.0;
    const CorrectionSolve solved = step.correct(resid_.data(), work);
    if (solved == CorrectionSolve::failed) return finish(End::failed);
    if (solved == CorrectionSolve::not_positive) return finish(End::limit_point);
    res.formed = true;
    if (std::fabs(work) <= allowed) return finish(End::converged);
    ++res.corrections;
    const double before = step.estimate(resid_.data());
    double scale = 1.0;
    for (int cut = 0;; ++cut) {
      if (!step.take(scale)) return finish(End::failed);
      step.residual(scale, resid_.data(), next_.data());
      if (cut == kMaxCuts || step.estimate(next_.data()) < before) break;
      scale *= 0.5;
    }
    std::swap(resid_, next_);
  }
}

}  // namespace solutions
