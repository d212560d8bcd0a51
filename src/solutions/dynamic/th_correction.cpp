// A step of the time history brought into equilibrium: the loop's side of
// the equilibrium stage and the corrections it makes.
#include "solutions/dynamic/th_step_loop.h"

namespace solutions::th_loop {

// The time history's side of the equilibrium stage: the correction is
// solved with the integrator's effective matrix (formed again from the
// tangent of the trial state), and the increments of displacement, velocity
// and acceleration follow from its solution by the method's relations.
class StepLoop::Correction final : public EquilibriumStep, public RelaxedStep {
 public:
  explicit Correction(StepLoop& loop) : l_(loop), method_(loop.h_.method), condensed_(loop.ncond_ > 0) {
    if (condensed_) {
      // The condensed rows' displacement increments, as the step recovered them.
      const float* du = vec(kv::kDUDISP);
      for (int i = 0; i < l_.ncond_; ++i) l_.yc_[static_cast<std::size_t>(i)] = du[i];
    }
  }

  double estimate(const double* resid) override {
    double work = residual_work_estimate(method_, l_.integrator_call(kIntegratorStep, false), resid, dropped_);
    // The condensed rows on the pivots of their condensation.
    if (condensed_) work = l_.condensed_estimate(resid, work);
    return work;
  }

  bool work_through_factors(const double* resid, double& work) override {
    // Factors a damped step stiffened would understate the work: the step
    // is judged by the trial tangent's own.
    if (stiffened_) return correct(resid, work) == CorrectionSolve::ok;
    if (!solve(resid, false, work)) return false;
    weigh(resid, work);
    return true;
  }

  CorrectionSolve correct(const double* resid, double& work) override {
    stiffened_ = false;
    if (!form_trial()) return CorrectionSolve::failed;
    if (!solve(resid, true, work)) return CorrectionSolve::failed;
    weigh(resid, work);
    return CorrectionSolve::ok;
  }

  // The damped steps of a step whose corrections circle (DampedSteps): the
  // trial tangent's KEFF stiffened on its diagonal. The residual stays the
  // step's own, so a step they lead to equilibrium is the one the plain
  // corrections would give. Not with condensed equations, whose correction
  // goes through K's condensation.
  CorrectionSolve correct_stiffened(const double* resid, double shift, double& work) override {
    if (condensed_ || !form_trial()) return CorrectionSolve::failed;
    applied_ = 0.0;
    stiffened_ = true;
    if (!solve_correction_stiffened(method_, l_.integrator_call(kIntegratorStep, true), sc(const_cast<double*>(resid)),
                                    shift, ctl(kv::kISTOP)))
      return CorrectionSolve::failed;
    work = 0.0;
    for (int i = 0; i < l_.ncf_; ++i) work += resid[i] * l_.delta_[static_cast<std::size_t>(i)];
    weigh(resid, work);
    return CorrectionSolve::ok;
  }
  void keep_increments() override { keep(l_.first_y_); }
  void restore_increments() override { place(l_.first_y_); }

  // The step begun again from its predictor (the first pass's solution, kept
  // by keep_predictor()): resid gets the residual it had.
  void keep_predictor(const std::vector<double>& resid) {
    keep(l_.predictor_y_);
    std::copy(resid.begin(), resid.end(), l_.predictor_resid_.begin());
  }
  void from_predictor(std::vector<double>& resid) {
    place(l_.predictor_y_);
    std::copy(l_.predictor_resid_.begin(), l_.predictor_resid_.end(), resid.begin());
  }

  bool keep_best() override {
    if (condensed_) return false;
    keep(l_.best_y_);
    return true;
  }
  bool take_best() override {
    place(l_.best_y_);
    return !trial_ends();
  }

 private:
  // The trial tangent formed for a correction (false after a solver failure
  // of the condensation).
  bool form_trial() {
    // The stiffness the step started with, for its damping (K is formed
    // again below).
    const IntegratorCall call = l_.integrator_call(kIntegratorStep, false);
    if (first_ && call.beta != 0.0f && call.k > 0 && call.kmdiag > 0) l_.take_k0();
    first_ = false;
    if (call.beta != 0.0f && !l_.k0_.empty()) {
      k0_ = l_.k0_.data();
      l_.k0_used_ = true;
    }
    // The elements' last state was taken with the stiffness in place: its
    // support forces, should the stage end on this formation.
    if (!l_.formed_after_state_) l_.restrained_product(l_.taken_reactions_.data());
    l_.formed_after_state_ = true;
    // The tangent of the trial state (and, without condensed equations, the
    // unsymmetric rest of members' tangents, which the correction takes).
    if (condensed_) {
      elements::structure::form(l_.mode(true));
    } else {
      elements::structure::form(l_.mode(true), {.gather = true, .changed = &l_.k_memory_});
      l_.k_columns_known_ = true;
    }
    l_.note_k_formed(!condensed_);
    if (condensed_) {
      // The residual's linear part with K whole, then K condensed again.
      condensed_linear_residual(method_, l_.integrator_call(kIntegratorStep, false), l_.yc_.data(), l_.lin_.data());
      l_.add_condensed_load(method_ == kWilsonTheta ? l_.h_.theta : 1.0, l_.lin_.data());
      float* w = l_.cwork_.data();
      std::fill(w, w + l_.neq_, 0.0f);
      if (!l_.condensed_solve(solvers::kReduce, w)) return false;
    }
    return true;
  }

  // The step's solution (the free rows' Y) kept, and put back with every
  // element's state determined again from it.
  void keep(std::vector<double>& y) const {
    copy_solution(method_, l_.integrator_call(kIntegratorStep, false), y.data());
  }
  void place(const std::vector<double>& y) {
    take_solution(method_, l_.integrator_call(kIntegratorStep, false), y.data());
    applied_ = 0.0;
    l_.element_state();
  }

 public:

  bool take(double scale) override {
    if (scale < 1.0) remainders_.cut();
    apply_correction(method_, l_.integrator_call(kIntegratorStep, false), sc(nullptr), scale - applied_);
    if (condensed_ && !take_condensed(scale - applied_)) return false;
    applied_ = scale;
    if (!solution_finite(vec(kv::kDUDISP), l_.ncf_, 1, l_.neq_, "THSTEP") ||
        !solution_finite(vec(kv::kDVELOC), l_.ncf_, 1, l_.neq_, "THSTEP", "VELOCITY") ||
        !solution_finite(vec(kv::kDACCEL), l_.ncf_, 1, l_.neq_, "THSTEP", "ACCELERATION")) {
      ctl(kv::kISTOP) = -1;
      return false;
    }
    l_.element_state();
    return true;
  }

  // A state that ends the solution (a section with no axial stiffness, a
  // force that is no number) has no tangent to correct it by: it is a trial,
  // as a correction that overshoots is.
  bool trial_ends() const override { return elements::structure::stop_pending(); }

  void residual(double scale, const double* resid, double* out) override {
    if (condensed_) {
      // The linear part moves by the share of the residual the correction
      // was solved for.
      for (int i = 0; i < l_.ncf_; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out[i] = l_.lin_[k] - scale * resid[i] - l_.unbalance_.sums[k];
      }
      return;
    }
    step_residual(method_, l_.integrator_call(kIntegratorStep, false),
                  StepCorrection{l_.unbalance_.sums.data(), out, l_.delta_.data(), l_.resid2_.data(), k0_});
  }

  bool drops_leftover() const override { return dropped_; }
  // The time history keeps no committed tangent to fall back on.
  CorrectionSolve correct_committed(const double*, double&) override { return CorrectionSolve::failed; }
  double along(const double*) override { return 0.0; }
  bool form_again() const override { return l_.form_again_; }
  bool force_sizes(double* sizes, std::size_t n) override {
    elements::structure::force_sizes(sizes, n);
    return true;
  }

 private:
  StepCorrection sc(double* resid) const {
    return StepCorrection{l_.unbalance_.sums.data(), resid, l_.delta_.data(), l_.resid2_.data(), k0_};
  }
  // The correction of the residual as it stands (the effective matrix formed
  // again first when asked) and the work it would do: false after a zero
  // pivot. With condensed equations the residual of their rows is condensed
  // into the free rows as the step's load is, and their correction recovered
  // from the free one.
  bool solve(const double* resid, bool newkef, double& work) {
    applied_ = 0.0;
    const IntegratorCall call = l_.integrator_call(kIntegratorStep, newkef);
    if (!condensed_) {
      double* r = const_cast<double*>(resid);
      if (!solve_correction(method_, call, sc(r), ctl(kv::kISTOP))) return false;
      // A trial tangent just formed: its members' unsymmetric rest too. (With
      // condensed equations the correction of their rows is recovered through
      // K's condensation, and their residual's linear part moves by the
      // residual solved for: the rest would need its own condensation there.)
      if (newkef && !elements::structure::remainder().empty() &&
          remainders_.refines([&] { return estimate(resid); }) &&
          !refine_correction(method_, call, sc(r), l_.remainders_, ctl(kv::kISTOP)))
        return false;
      work = 0.0;
      for (int i = l_.ncond_; i < l_.ncf_; ++i) work += resid[i] * l_.delta_[static_cast<std::size_t>(i)];
      return true;
    }
    const int ncond = l_.ncond_;
    float* w = l_.cwork_.data();
    for (int i = 0; i < l_.ncf_; ++i) w[i] = static_cast<float>(resid[i]);
    if (!l_.condensed_solve(solvers::kReduceLoads, w)) return false;
    for (int i = ncond; i < l_.ncf_; ++i) l_.rcond_[static_cast<std::size_t>(i)] = w[i];
    if (!solve_correction(method_, call, sc(l_.rcond_.data()), ctl(kv::kISTOP))) return false;
    // The condensed rows: K_cc dc = r_c - K_cf d_f, from their reduced residual.
    for (int i = ncond; i < l_.ncf_; ++i) w[i] = static_cast<float>(l_.delta_[static_cast<std::size_t>(i)]);
    l_.rea_ctn_coupling(w);
    if (!l_.condensed_solve(solvers::kBackSubstitute, w)) return false;
    work = 0.0;
    for (int i = 0; i < ncond; ++i) {
      l_.dc_[static_cast<std::size_t>(i)] = w[i];
      work += resid[i] * static_cast<double>(w[i]);
    }
    for (int i = ncond; i < l_.ncf_; ++i) work += resid[i] * l_.delta_[static_cast<std::size_t>(i)];
    return true;
  }

  // The condensed rows take their share of the correction; their velocity
  // and acceleration follow the free ones' as the step recovered them.
  bool take_condensed(double share) {
    float* du = vec(kv::kDUDISP);
    for (int i = 0; i < l_.ncond_; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      l_.yc_[k] += share * l_.dc_[k];
      du[i] = static_cast<float>(l_.yc_[k]);
    }
    for (const int word : {int{kv::kDVELOC}, int{kv::kDACCEL}}) {
      float* x = vec(word);
      std::fill(x, x + l_.ncond_, 0.0f);
      l_.rea_ctn_coupling(x);
      if (!l_.condensed_solve(solvers::kBackSubstitute, x)) return false;
    }
    return true;
  }

  // A step's unbalance that is dropped (UNBAL F) stays on the structure for
  // the rest of the history as a force its stiffness resists: its work is
  // weighed by the stiffness, not through KEFF, whose inertia grows as the
  // step shrinks and would let a smaller step leave more behind. The work of
  // a solve through KEFF takes the ratio of the two diagonal estimates.
  void weigh(const double* resid, double& work) const {
    if (!dropped_) return;
    const IntegratorCall call = l_.integrator_call(kIntegratorStep, false);
    double through = 0.0, stiffness = 0.0;
    residual_work_estimates(method_, call, resid, through, stiffness);
    if (through > 0.0) work *= stiffness / through;
  }

  StepLoop& l_;
  const int method_;
  const bool condensed_;
  const bool dropped_ = !l_.h_.unbal;
  bool first_ = true;
  // The stiffness terms the step started with, once a correction formed K
  // again and the damping is proportional to the stiffness.
  const kv::SkyReal* k0_ = nullptr;
  double applied_ = 0.0;  // the share of the last correction taken
  bool stiffened_ = false;  // the factors are those of a damped step
  RemainderChoice remainders_;  // whether the step's corrections take the unsymmetric rest
};

// Whether an element left its tangent in the step: it asked for a new
// stiffness, or its residual is beyond what the stage would accept without a
// correction.
bool StepLoop::left_tangent() {
  if (tangent_changed_) return true;
  size_equilibrium_vectors();
  // The free rows: the condensed ones' residual stays zero.
  Correction corr(*this);
  return stage_.left_tangent(corr, unbalance_.sums.data(), static_cast<std::size_t>(neq_), static_cast<std::size_t>(ncond_),
                             static_cast<std::size_t>(ncf_), work_scale());
}

void StepLoop::size_equilibrium_vectors() {
  const std::size_t n = static_cast<std::size_t>(neq_);
  if (delta_.size() == n) return;
  delta_.assign(n, 0.0);
  resid2_.assign(n, 0.0);
  taken_reactions_.assign(n, 0.0f);
  if (ncond_ > 0) {
    yc_.assign(n, 0.0);
    dc_.assign(n, 0.0);
    lin_.assign(n, 0.0);
    rcond_.assign(n, 0.0);
    cwork_.assign(n, 0.0f);
  }
  for (std::vector<double>* y : {&best_y_, &first_y_, &predictor_y_, &predictor_resid_}) y->assign(n, 0.0);
}

// Brings the step into equilibrium through the equilibrium stage. A step
// whose elements kept their tangent stands as its first pass left it. What
// is left is the step's unbalance: FUNBAL's free rows take the residual's
// negative, for the next step to carry (UNBAL T) or drop. False when the
// loop must end.
bool StepLoop::equilibrium() {
  k0_used_ = false;
  refused_ = false;
  if (!iterates_) {
    publish_unbalance();
    if (!one_pass_reason_.empty() && left_tangent()) s_.one_pass.note(kv::solsta().istep, one_pass_reason_);
    return true;
  }
  // A pass that ended the solution (a section with no axial stiffness, a
  // member with no usable stiffness): its state has no tangent to correct it
  // by, and is no state to report; the solution ends with what it noted.
  if (elements::structure::stop_pending()) return false;
  const std::size_t n = static_cast<std::size_t>(neq_);
  size_equilibrium_vectors();
  float* funbal = vec(kFUnbal);
  const std::size_t lo = static_cast<std::size_t>(ncond_);
  const std::size_t hi = static_cast<std::size_t>(ncf_);
  const int method = h_.method;
  const bool wilson = method == kWilsonTheta;

  // The first pass solved KEFF*Y = B exactly: its residual is -FUNBAL (for
  // Wilson theta that of the step's end, which tells whether an element
  // left its tangent). The condensed rows' recovery made their linear part
  // vanish: their residual is -FUNBAL too.
  const double scale = work_scale();
  {
    Correction before(*this);
    // A step whose leftover is dropped and whose elements left their
    // tangent owes a correction however small its residual.
    const bool left = stage_.left_tangent(before, unbalance_.sums.data(), n, 0, hi, scale);
    if (!left && !damping_kept_ && !stage_.owes(before, 0, hi)) {
      publish_unbalance();
      return true;
    }
  }
  std::vector<double>& resid = stage_.resid(n);
  // The first pass took its damping with K: a step whose damping keeps an
  // earlier stiffness is judged with that one's.
  if (damping_kept_)
    step_residual(method, integrator_call(kIntegratorStep, false),
                  StepCorrection{unbalance_.sums.data(), resid.data(), delta_.data(), resid2_.data(), damping_k_.data()});

  if (wilson) {
    // Wilson theta iterates on its extended step: its elements take that
    // step's increments, the step's residual goes back to what it was.
    if (h_.resid > 0) std::copy(resid_before_.begin(), resid_before_.end(), kv::rptr(h_.resid));
    take_extended_step(integrator_call(kIntegratorStep, false));
    if (ncond_ > 0 && !recover_condensed(h_.theta)) return false;
    element_state();
    if (elements::structure::stop_pending()) return false;
    step_residual(method, integrator_call(kIntegratorStep, false),
                  StepCorrection{unbalance_.sums.data(), resid.data(), delta_.data(), resid2_.data()});
    // The condensed rows too: recovered with their load, they have no linear
    // residual of their own.
    for (std::size_t i = 0; i < lo; ++i) resid[i] = -unbalance_.sums[i];
  }

  Correction corr(*this);
  // A time history refuses no step at a limit point.
  static constexpr StepFacts kNoLimit{};
  // The damped steps below need KEFF whole: not with condensed equations.
  const bool dampable = ncond_ == 0;
  if (dampable) corr.keep_predictor(resid);
  EquilibriumStage::Result res = stage_.run(corr, 0, hi, scale, kNoLimit);
  const auto stopped = [] { return (ctl(kv::kISTOP) & 1) != 0; };
  // Corrections that ran from the predictor into a state that ends the
  // solution (a force that is no number, a section past its axial capacity:
  // a tangent all but nil at a fold sends them far past any branch) are no
  // answer: the step begins again from its predictor by damped steps. Where
  // those find no equilibrium either, no state the step reaches from the
  // last accepted one carries it (a structure that collapses: a joint whose
  // members' moments no rotation balances): the step is refused and the
  // solution ends with the steps before it, not with the trial the
  // corrections ran into on the way.
  if (dampable && res.outcome == StepOutcome::failed && !stopped() && elements::structure::stop_pending()) {
    corr.from_predictor(resid);
    res = {};
    res.outcome = StepOutcome::unconverged;
    res.formed = true;
    damped_.run(stage_, corr, corr, 0, hi, scale, kNoLimit, res);
    if (res.outcome != StepOutcome::converged && !stopped()) {
      refused_ = true;
      return false;
    }
  }
  // Corrections that circle a residual they cannot remove (a section past
  // a fold, whose equilibrium at this step lies on a far branch) are
  // followed by damped steps until the plain corrections close in again.
  if (dampable && res.outcome == StepOutcome::unconverged && !stopped())
    damped_.run(stage_, corr, corr, 0, hi, scale, kNoLimit, res);
  s_.corrections += res.corrections;
  if (res.outcome == StepOutcome::failed || res.outcome == StepOutcome::limit_point) return false;
  // Wilson theta leaves its own unbalance, from its step's end.
  if (!wilson) publish_unbalance();
  stage_.end(res, s_.unconverged, wilson ? nullptr : funbal, 0, hi);
  // The stiffness was formed from a pass's trial state: the next step forms
  // it again from the state it commits.
  form_again_ = true;
  if (wilson) {
    // The step's end from its extended step in equilibrium, and the
    // elements' state there: what that interpolated end leaves unbalanced
    // goes on as before (RESID, and with UNBAL the next step's load).
    finish_extended_step(integrator_call(kIntegratorStep, false));
    if (ncond_ > 0 && !recover_condensed(1.0)) return false;
    element_state();
    publish_unbalance();
    if (ncond_ > 0 && !balance_condensed_end(scale)) return false;
    form_again_ = true;
    return true;
  }
  return true;
}

}  // namespace solutions::th_loop
