// A load step of the static nonlinear solution brought into equilibrium:
// the loop's side of the equilibrium stage and the corrections it makes.
#include "solutions/static_nonlinear_loop.h"

namespace solutions::nonlinear::step_loop {

// The static solution's side of the equilibrium stage: the correction is
// solved with the tangent stiffness of the trial state on the solved
// equations, and taken as a displacement increment; the residual's linear
// part is the stiffness times the increment, formed once a correction.
class StepLoop::Correction final : public EquilibriumStep, public RelaxedStep, public StepInParts {
 public:
  explicit Correction(StepLoop& loop) : l_(loop), l2_(static_cast<std::size_t>(loop.s_.l2)) {}

  double estimate(const double* resid) override {
    // A row that softens (a negative diagonal: a member past its peak) is
    // estimated by the diagonal's magnitude: its residual counts as well.
    double work = 0.0;
    for (std::size_t i = 0; i < l2_; ++i)
      if (l_.kdiag_[i] != 0.0) work += resid[i] * resid[i] / std::fabs(l_.kdiag_[i]);
    return work;
  }

  bool work_through_factors(const double* resid, double& work) override {
    for (std::size_t i = 0; i < l2_; ++i) l_.delta_[i] = static_cast<float>(resid[i]);
    if (!l_.solve(solvers::kReduceLoads, l_.delta_.data()) || !l_.solve(solvers::kBackSubstitute, l_.delta_.data()))
      return false;
    work = 0.0;
    for (std::size_t i = 0; i < l2_; ++i) work += resid[i] * l_.delta_[i];
    return true;
  }

  CorrectionSolve correct(const double* resid, double& work) override { return solve_with(true, resid, work); }

  CorrectionSolve correct_committed(const double* resid, double& work) override {
    return solve_with(false, resid, work);
  }

  double along(const double* r) override {
    double work = 0.0;
    for (std::size_t i = 0; i < l2_; ++i) work += r[i] * l_.delta_[i];
    return work;
  }

  // The trial tangent formed again and reduced as any other, its zero pivot
  // reported: false where it now factorises.
  bool report_singular() {
    elements::structure::form(l_.mode(true));
    l_.keep_diagonal();
    std::fill(l_.delta_.begin(), l_.delta_.end(), 0.0f);
    return !l_.solve(solvers::kReduce, l_.delta_.data());
  }

  bool take(double scale) override {
    const StepVectors& v = l_.v_;
    if (scale < 1.0) remainders_.cut();
    const bool rest = l_.rest_dux_valid_;
    for (std::size_t i = 0; i < l2_; ++i) {
      v.dudisp[static_cast<int>(i)] = static_cast<float>(l_.dux_[i] + scale * l_.delta_[i]);
      if (rest) l_.rest_[i] = l_.dux_[i] + l_.rest_dux_[i] + scale * l_.delta_[i] - v.dudisp[static_cast<int>(i)];
    }
    if (rest) l_.rest_taken();
    determine();
    return true;
  }

  // A state that ends the solution (a section with no axial stiffness, a
  // member with no usable stiffness) has no tangent to correct it by.
  bool trial_ends() const override { return elements::structure::stop_pending(); }

  // The step's own increment as a correction of the committed state (the
  // residual there is the load it was solved for), cut in half until its
  // state no longer ends the solution and leaves less residual than the
  // committed state does; resid gets the residual of the cut. False where
  // no cut leaves that state (the increment's state then stands).
  bool cut_increment(double* resid) {
    const StepVectors& v = l_.v_;
    l_.rest_dux_valid_ = false;
    for (std::size_t i = 0; i < l2_; ++i) {
      l_.dux_[i] = 0.0;
      l_.prod_[i] = 0.0;
      l_.delta_[i] = v.dudisp[static_cast<int>(i)];
      l_.sdelta_[i] = l_.load_[i] - (l_.predictor_refined_ ? l_.predicted_rest_[i] : 0.0);
    }
    const double before = estimate(l_.load_.data());
    double scale = 1.0;
    for (int cut = 1; cut <= kMaxCuts; ++cut) {
      scale *= 0.5;
      if (!take(scale) || (kv::ctl(kv::kISTOP) & 1) != 0) return false;
      if (trial_ends()) continue;
      residual(scale, resid, resid);
      if (cut == kMaxCuts || estimate(resid) < before) return true;
    }
    if (!trial_ends()) return true;
    // The solution ends with what the increment's own state noted.
    take(1.0);
    return false;
  }

  // Corrections with the trial tangent and the increment of row `row` held
  // near `at` by a spring of stiffness `spring` on that row (it holds the
  // row off `at` by the row's residual over its stiffness): the other rows
  // brought within the tolerance of work_scale, and the held row's balance
  // with the spring within `near` of displacement. resid is the residual
  // before and after (the elements' own, without the spring); `at` becomes
  // where the row is held. False where they do not come within it, or a
  // state ends the solution.
  bool hold(std::size_t row, double& at, double near, double spring, double work_scale, double* resid) {
    constexpr int kMaxHeld = 20;
    constexpr double kFloatSpacings = 4.0;
    held_resid_.resize(l2_);
    for (int it = 0;; ++it) {
      // The held row carries the hold's reaction: the other rows are judged.
      std::copy(resid, resid + l2_, held_resid_.begin());
      held_resid_[row] = 0.0;
      const double left = estimate(held_resid_.data());
      held_resid_[row] = resid[row] + spring * (at - l_.v_.dudisp[static_cast<int>(row)]);
      // A float increment holds no nearer than its own spacing.
      const double spacing = kFloatSpacings * std::numeric_limits<float>::epsilon() * std::fabs(at);
      if (std::fabs(held_resid_[row]) <= spring * std::max(near, spacing) &&
          EquilibriumStage::estimate_within(left, work_scale)) {
        at = l_.v_.dudisp[static_cast<int>(row)];
        return true;
      }
      if (it == kMaxHeld) return false;
      double work = 0.0;
      if (solve_with(true, held_resid_.data(), work, 0.0, row, spring) != CorrectionSolve::ok) return false;
      double scale = 1.0;
      for (int cut = 0;; ++cut) {
        if (!take(scale) || (kv::ctl(kv::kISTOP) & 1) != 0) return false;
        if (!trial_ends()) break;
        if (cut == kMaxCuts) return false;
        scale *= 0.5;
      }
      residual(scale, nullptr, resid);
    }
  }

  // The step taken over the hump of a fold: the row that carries most of
  // the correction's work (the structure's soft direction, the sway of a
  // column whose base is at the top of its axial force's hump) is held and
  // moved the way its residual pushes, in growing steps, the other rows
  // brought into equilibrium at each; where its residual changes sign the
  // hold is narrowed onto that root and released. The row with the next
  // most work is held the same way, and the state stands only where both
  // lead to it. True where the step then comes into equilibrium (res the
  // stage's run()); otherwise the step's increments and resid are as they
  // were.
  bool over_fold(EquilibriumStage& stage, double work_scale, const StepFacts& facts, EquilibriumStage::Result& res) {
    constexpr int kRowsTried = 2;
    constexpr double kAgree = 1.0e-2;  // of the move: two holds lead to one state
    std::vector<double>& resid = stage.resid();
    fold_start_.assign(resid.begin(), resid.end());
    keep_increments();
    fold_start_du_.assign(l_.v_.dudisp.v, l_.v_.dudisp.v + l2_);
    // What the corrections keep besides the increments, so that a step the
    // hold leads nowhere goes on exactly as it would have without it.
    const RemainderChoice remainders = remainders_;
    const bool taken = taken_;
    const bool rest_valid = l_.rest_valid_, rest_dux_valid = l_.rest_dux_valid_;
    fold_rest_ = l_.rest_;
    fold_rest_dux_ = l_.rest_dux_;
    fold_seen_ = l_.seen_;
    const bool component_failed = l_.component_failed_;
    const auto give_up = [&] {
      remainders_ = remainders;
      l_.rest_valid_ = rest_valid;
      l_.rest_dux_valid_ = rest_dux_valid;
      l_.rest_ = fold_rest_;
      l_.rest_dux_ = fold_rest_dux_;
      l_.seen_ = fold_seen_;
      // The same increments (in double where they were) determine the same
      // state again.
      restore_increments();
      std::copy(fold_start_.begin(), fold_start_.end(), resid.begin());
      taken_ = taken;
      l_.component_failed_ = component_failed;
      return false;
    };
    double work = 0.0;
    if (solve_with(true, resid.data(), work) != CorrectionSolve::ok) return give_up();
    std::array<std::size_t, kRowsTried> rows{};
    std::array<double, kRowsTried> weight{};
    weight.fill(-1.0);
    for (std::size_t i = 0; i < l2_; ++i) {
      const double w = std::fabs(l_.delta_[i]) * std::sqrt(std::fabs(l_.kdiag_[i]));
      for (std::size_t k = 0; k < rows.size(); ++k) {
        if (w <= weight[k]) continue;
        for (std::size_t m = rows.size() - 1; m > k; --m) {
          rows[m] = rows[m - 1];
          weight[m] = weight[m - 1];
        }
        rows[k] = i;
        weight[k] = w;
        break;
      }
    }
    // Both rows held must lead to one state: a section that crushes in
    // jumps may offer another far state along one row alone, which finer
    // steps do not take.
    if (!(weight[1] > 0.0)) return give_up();
    std::array<double, kRowsTried> moved{};
    for (std::size_t k = 0; k < rows.size(); ++k) moved[k] = l_.delta_[rows[k]];
    EquilibriumStage::Result first;
    if (!march(stage, rows[0], moved[0], work_scale, facts, first)) {
      if ((kv::ctl(kv::kISTOP) & 1) != 0) return false;
      return give_up();
    }
    fold_found_.assign(l_.v_.dudisp.v, l_.v_.dudisp.v + l2_);
    give_up();
    EquilibriumStage::Result second;
    if (!march(stage, rows[1], moved[1], work_scale, facts, second)) {
      if ((kv::ctl(kv::kISTOP) & 1) != 0) return false;
      return give_up();
    }
    double size = 0.0, apart = 0.0;
    for (std::size_t i = 0; i < l2_; ++i) {
      size = std::max(size, std::fabs(static_cast<double>(fold_found_[i]) - fold_start_du_[i]));
      apart = std::max(apart, std::fabs(static_cast<double>(fold_found_[i]) - l_.v_.dudisp[static_cast<int>(i)]));
    }
    if (!(apart <= kAgree * size)) return give_up();
    res = second;
    return true;
  }

  // over_fold() along one row; `moved` is the correction's share of it.
  bool march(EquilibriumStage& stage, std::size_t row, double moved, double work_scale, const StepFacts& facts,
             EquilibriumStage::Result& res) {
    constexpr double kSpring = 1.0e4;  // of the held row's diagonal
    constexpr double kGrowth = 1.5;    // of the hold's step after each
    constexpr double kFirstShare = 0.25;
    constexpr int kMaxMoves = 40;
    constexpr int kMaxNarrowings = 40;
    constexpr double kNear = 1.0e-4;  // of the hold's step: where the held row is held
    std::vector<double>& resid = stage.resid();
    const double spring = kSpring * std::fabs(l_.kdiag_[row]);
    double x0 = l_.v_.dudisp[static_cast<int>(row)];
    // The first move a share of the step's own increment along the row (the
    // correction of an all-but-singular tangent may leap past the first
    // branch that carries the step), growing while the residual keeps its sign.
    double h = kFirstShare * std::min(std::fabs(moved), std::fabs(x0));
    if (!(h > 0.0)) return false;
    if (!hold(row, x0, kNear * h, spring, work_scale, resid.data())) return false;
    double r0 = resid[row];
    if (r0 == 0.0) return false;
    // Only the way the residual pushes: a row whose residual grows that way
    // softens, and what lies behind it is no state the step can reach.
    const double dir = r0 > 0.0 ? 1.0 : -1.0;
    const double start = x0, start_r = r0, first_h = h;
    march_start_.assign(l_.v_.dudisp.v, l_.v_.dudisp.v + l2_);
    march_start_resid_.assign(resid.begin(), resid.begin() + static_cast<std::ptrdiff_t>(l2_));
    double x1 = x0, r1 = r0;
    bool bracket = false;
    int moves = 0;
    for (int k = 0; k < kMaxMoves && !bracket; ++k) {
      x1 = x0 + dir * h;
      if (!hold(row, x1, kNear * h, spring, work_scale, resid.data())) break;
      ++moves;
      r1 = resid[row];
      bracket = (r1 > 0.0) != (r0 > 0.0);
      if (!bracket) {
        x0 = x1;
        r0 = r1;
        h *= kGrowth;
      }
    }
    if (!bracket) {
      // The residual kept its sign and grew the way it pushes as far as the
      // holds reach: where it grows the other way too, the held row's
      // unbalance is least near the step's own state and no root lies on
      // either side. The path has turned back under what drives the step.
      if (moves > 0 && std::fabs(r0) > std::fabs(start_r) && (kv::ctl(kv::kISTOP) & 1) == 0 &&
          grows_behind(row, start, start_r, -dir * first_h, spring, work_scale, resid.data()))
        turned_back_row_ = row;
      return false;
    }
    // Regula falsi (Illinois) on the held row's residual.
    double side = 0.0;
    for (int k = 0; k < kMaxNarrowings; ++k) {
      double x = (x0 * r1 - x1 * r0) / (r1 - r0);
      if (!hold(row, x, kNear * std::fabs(x1 - x0), spring, work_scale, resid.data())) return false;
      const double r = resid[row];
      if (EquilibriumStage::estimate_within(estimate(resid.data()), work_scale) || x == x0 || x == x1) break;
      if ((r > 0.0) == (r1 > 0.0)) {
        x1 = x;
        r1 = r;
        if (side > 0.0) r0 *= 0.5;
        side = 1.0;
      } else {
        x0 = x;
        r0 = r;
        if (side < 0.0) r1 *= 0.5;
        side = -1.0;
      }
    }
    const EquilibriumStage::Result r = stage.run(*this, 0, l2_, work_scale, facts);
    if (r.outcome != StepOutcome::converged) return false;
    res = r;
    res.formed = true;
    return true;
  }

  // Whether the held row's residual, moved from `start` (where it is
  // start_r) by a few moves of `step` against the way it pushes, keeps its
  // sign and comes to twice its size there: no root that way either.
  bool grows_behind(std::size_t row, double start, double start_r, double step, double spring, double work_scale,
                    double* resid) {
    constexpr int kMovesBehind = 4;
    constexpr double kNear = 1.0e-4;  // of the move
    constexpr double kGrown = 2.0;
    // From the first hold's state: the march left the last it reached.
    place(march_start_.data());
    std::copy(march_start_resid_.begin(), march_start_resid_.end(), resid);
    for (int k = 1; k <= kMovesBehind; ++k) {
      double x = start + k * step;
      if (!hold(row, x, kNear * std::fabs(step), spring, work_scale, resid)) return false;
      if ((resid[row] > 0.0) != (start_r > 0.0)) return false;
      if (std::fabs(resid[row]) > kGrown * std::fabs(start_r)) return true;
    }
    return false;
  }

  // The row whose held sway over_fold() found the path turned back at (no
  // root either way from the step's state), or none.
  std::optional<std::size_t> turned_back_row() const {
    return turned_back_row_ == kNoRow ? std::nullopt : std::optional<std::size_t>(turned_back_row_);
  }

  // Every element's state for the increments du of the solved equations.
  void place(const float* du) {
    std::copy(du, du + l2_, l_.v_.dudisp.v);
    determine();
  }

  // The step begun again from the committed state (no increment): resid
  // gets its load less what the elements' forces for no increment round to.
  void from_committed(double* resid) {
    std::fill(l_.v_.dudisp.v, l_.v_.dudisp.v + l2_, 0.0f);
    determine();
    for (std::size_t i = 0; i < l2_; ++i) resid[i] = l_.load_[i] - l_.unbalance_.sums[i];
  }

  bool keep_best() override {
    std::copy(l_.v_.dudisp.v, l_.v_.dudisp.v + l2_, l_.best_dudisp_.begin());
    return true;
  }
  bool take_best() override {
    std::copy(l_.best_dudisp_.begin(), l_.best_dudisp_.begin() + static_cast<std::ptrdiff_t>(l2_), l_.v_.dudisp.v);
    determine();
    return !trial_ends();
  }

  // The stage's damped steps (relax()).
  CorrectionSolve correct_stiffened(const double* resid, double shift, double& work) override {
    return solve_with(true, resid, work, shift);
  }
  void keep_increments() override {
    std::copy(l_.v_.dudisp.v, l_.v_.dudisp.v + l2_, l_.first_dudisp_.begin());
  }
  void restore_increments() override { place(l_.first_dudisp_.data()); }

  // The stage's balance in parts (in_parts()).
  void restart() override {
    taken_ = false;
    remainders_.restart();
  }
  void begin_parts(double* resid) override {
    std::copy(l_.load_.begin(), l_.load_.begin() + static_cast<std::ptrdiff_t>(l2_), l_.whole_load_.begin());
    std::fill(l_.part_dudisp_.begin(), l_.part_dudisp_.end(), 0.0f);
    place(l_.part_dudisp_.data());
    // Its residual is the part's load, less what the elements' forces for
    // no increment round to.
    for (std::size_t i = 0; i < l2_; ++i) resid[i] = -l_.unbalance_.sums[i];
  }
  void load_share(double share, double added, double* resid) override {
    for (std::size_t i = 0; i < l2_; ++i) {
      l_.load_[i] = share * l_.whole_load_[i];
      if (resid != nullptr) resid[i] += added * l_.whole_load_[i];
    }
  }
  void keep_part() override {
    std::copy(l_.v_.dudisp.v, l_.v_.dudisp.v + l2_, l_.part_dudisp_.begin());
  }
  void restore_part() override { place(l_.part_dudisp_.data()); }

  bool drops_leftover() const override { return !l_.unbal_; }
  bool form_again() const override { return l_.form_again_; }
  bool force_sizes(double* sizes, std::size_t n) override {
    elements::structure::force_sizes(sizes, n);
    return true;
  }

  // Whether the elements took a corrected increment.
  bool taken() const { return taken_; }

  // K*DU of the corrected increment: the product before the correction plus
  // the share of the symmetric stiffness times the correction (the residual
  // it was solved for, less the unsymmetric rest's share where it took one).
  void residual(double scale, const double* /*resid*/, double* out) override {
    for (std::size_t i = 0; i < l2_; ++i)
      out[i] = l_.load_[i] - (l_.prod_[i] + scale * l_.sdelta_[i]) - l_.unbalance_.sums[i];
  }

 private:
  // The correction of resid with the tangent of the trial state (trial) or
  // of the committed one, and what it makes of the increment so far, before
  // the solver reduces it.
  CorrectionSolve solve_with(bool trial, const double* resid, double& work, double shift = 0.0,
                             std::size_t held = kNoRow, double spring = 0.0) {
    const int neq = l_.s_.neq;
    const StepVectors& v = l_.v_;
    elements::structure::form(l_.mode(trial), {.gather = trial});
    l_.keep_diagonal();
    for (std::size_t i = 0; i < static_cast<std::size_t>(neq); ++i) {
      l_.dux_[i] = v.dudisp[static_cast<int>(i)];
      l_.prod_[i] = 0.0;
    }
    l_.rest_dux_valid_ = l_.rest_current();
    if (l_.rest_dux_valid_) std::copy(l_.rest_.begin(), l_.rest_.end(), l_.rest_dux_.begin());
    const solvers::SkylineMatrix k = l_.stiffness();
    solvers::skymul_double(1, neq, k.mdiag, k.a, l_.dux_.data(), l_.prod_.data(), 1.0);
    for (std::size_t i = 0; i < l2_; ++i) l_.delta_[i] = static_cast<float>(resid[i]);
    if (shift > 0.0)
      for (std::size_t i = 0; i < l2_; ++i)
        k.a[k.mdiag[i] - 1] += static_cast<float>(shift * std::fabs(l_.kdiag_[i]));
    if (held != kNoRow) k.a[k.mdiag[held] - 1] += static_cast<float>(spring);
    {
      // A tangent that is not positive definite is met quietly: the stage
      // tells a limit point, tries the committed tangent otherwise, and the
      // loop reports the pivot if that finds nothing.
      const solvers::QuietZeroPivot quiet;
      const CorrectionSolve reduced = l_.solve(solvers::kReduce, l_.delta_.data(), true);
      if (reduced != CorrectionSolve::ok) return reduced;
    }
    if (!l_.solve(solvers::kBackSubstitute, l_.delta_.data())) return CorrectionSolve::failed;
    std::copy(resid, resid + l2_, l_.sdelta_.begin());
    if (shift > 0.0) {
      // The tangent's own share of the correction: what the shift took is
      // not the elements'.
      for (std::size_t i = 0; i < l2_; ++i) l_.sdelta_[i] -= shift * std::fabs(l_.kdiag_[i]) * l_.delta_[i];
    } else if (held != kNoRow) {
      // The spring's share is the hold's, not the elements'.
      l_.sdelta_[held] -= spring * l_.delta_[held];
    } else if (trial && remainders_.refines([&] { return estimate(resid); })) {
      if (!l_.refine(resid, l_.delta_.data(), l_.sdelta_.data(), l2_)) return CorrectionSolve::failed;
    }
    work = 0.0;
    for (std::size_t i = 0; i < l2_; ++i) work += resid[i] * l_.delta_[i];
    return CorrectionSolve::ok;
  }

  // Every element's state from its committed one and the step's increments.
  void determine() {
    l_.determine_state();
    l_.restrained_increments(l_.taken_reactions_.data());
    taken_ = true;
  }

  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  StepLoop& l_;
  const std::size_t l2_;
  bool taken_ = false;
  std::size_t turned_back_row_ = kNoRow;  // see turned_back_row()
  RemainderChoice remainders_;  // whether the step's corrections take the unsymmetric rest
  std::vector<double> held_resid_;  // the residual with the hold's spring (hold())
  std::vector<double> fold_start_;  // the residual over_fold() started from
  std::vector<double> fold_rest_, fold_rest_dux_;  // the double increments' rests it started from
  std::vector<float> fold_seen_;                   // and the increments they were for
  std::vector<float> fold_start_du_, fold_found_;  // the increments over_fold() started from, and found first
  std::vector<float> march_start_;                 // the increments of march()'s first hold
  std::vector<double> march_start_resid_;          // and its residual
};

// Whether the step's unbalanced forces on the solved equations are beyond
// what the equilibrium stage would accept without a correction (an element
// left its tangent without asking for a new one).
bool StepLoop::left_tangent() {
  const std::size_t l2 = static_cast<std::size_t>(s_.l2);
  const std::size_t n = static_cast<std::size_t>(s_.neq);
  if (l2 == 0 || kdiag_.size() != n) return false;
  size_equilibrium_vectors();
  for (std::size_t i = 0; i < l2; ++i) load_[i] = v_.dpload[i];
  Correction corr(*this);
  return stage_.left_tangent(corr, unbalance_.sums.data(), n, 0, l2, EquilibriumStage::work_scale(step_works(load_.data())));
}

// The works of the step the stage's tolerance is a share of: load (the
// step's applied increment on the solved rows) on its increment, its
// increment on the stiffness diagonal, the supports' predicted reactions on
// their displacements, and the input so far.
StepWork StepLoop::step_works(const double* load) const {
  const std::size_t l2 = static_cast<std::size_t>(s_.l2);
  const std::size_t n = static_cast<std::size_t>(s_.neq);
  const StepVectors& v = v_;
  StepWork works{.done = static_cast<double>(kv::ctl_double(kv::kEINPUT)), .carried = unbal_};
  for (std::size_t i = 0; i < l2; ++i) works.step += load[i] * v.dudisp[i];
  for (std::size_t i = 0; i < l2; ++i) {
    const double du = v.dudisp[i];
    if (kdiag_[i] > 0.0) works.own += kdiag_[i] * du * du;
  }
  for (std::size_t i = l2; i < n; ++i) works.supports += static_cast<double>(v.dpload[i]) * v.dudisp[i];
  return works;
}

void StepLoop::restrained_increments(float* r) {
  const int neq = s_.neq;
  const StepVectors& v = v_;
  if (s_.l2 >= neq) return;
  // The formation adds to the rows what the step's element loads put there
  // (its restrained columns are not reduced); the last step's correction
  // stays on them, as the step's loads had it.
  for (int i = s_.l2; i < neq; ++i) r[i] = -dfact_ * v.pelem[i] - (unbal_ ? v.punbal[i] : 0.0f);
  std::array<float, 6> sums{};
  rea_ctn(kFormReactions, false, eq_, r, v.dudisp.v, neq, 1, stiffness_view(), 1.0f, model_, kv::titles().ldlabl,
          false, sums);
}

// Brings the step into equilibrium through the equilibrium stage: the
// tangent formed again from the elements' trial state, the residual solved
// for a displacement correction, and every element's state determined again
// from its committed state. FUNBAL's solved rows then hold the residual's
// negative, which the next step corrects. The outcome is failed after a
// solver failure (ISTOP raised), mechanism where the solver reported one.
EquilibriumStage::Result StepLoop::equilibrium(bool unloads) {
  const int neq = s_.neq;
  const std::size_t l2 = static_cast<std::size_t>(s_.l2);
  const StepVectors& v = v_;
  if (l2 == 0 || kdiag_.size() != static_cast<std::size_t>(neq)) return {};
  // The step's own increment ran into a state that ends the solution (a
  // member past the range of its table, a force that is no number): that
  // state has no tangent to correct it by, but it is a trial as a correction
  // that overshoots is (a large step that unloads a softened member). The
  // increment is cut back from the committed state; where no cut of it
  // leaves that state, the solution ends with what the pass noted.
  const bool cut_increment = elements::structure::stop_pending();
  const std::size_t n = static_cast<std::size_t>(neq);
  stage_.begin(unbalance_.sums.data(), n, 0, l2);
  std::vector<double>& resid = stage_.resid(n);
  size_equilibrium_vectors();

  for (std::size_t i = 0; i < l2; ++i) {
    // The applied increment (the support displacements' share was taken
    // out with the predicted reactions) and the last step's correction.
    double p = v.dpload[i];
    if (unbal_) p += v.punbal[i];
    load_[i] = p;
  }
  std::optional<Correction> corr;
  corr.emplace(*this);
  const bool increment_ends = cut_increment && !corr->cut_increment(resid.data());
  const double scale = EquilibriumStage::work_scale(step_works(load_.data()));
  EquilibriumStage::Result res;
  res.outcome = StepOutcome::failed;
  if (!increment_ends) res = stage_.run(*corr, 0, l2, scale, facts_);
  // A step whose loads turn back and whose corrections from the whole
  // increment find no equilibrium (a large step that unloads a member near
  // its buckling load or past its yield: the tangent of the committed state
  // sends the increment far past the answer, into states whose tangents lead
  // nowhere) has passed no limit point: its loads are balanced in parts,
  // each part's corrections starting from the part before. Every state is
  // the elements' state for the step's increments from the committed state,
  // so the step ends where one call would; the parts only lead the
  // corrections there. Where no part gets on, the whole step's corrections
  // stand as they ended.
  const bool partable = unloads && !support_ && (kv::ctl(kv::kISTOP) & 1) == 0 &&
                        res.outcome != StepOutcome::converged &&
                        (res.outcome != StepOutcome::failed || elements::structure::stop_pending());
  if (partable) in_parts_.run(stage_, *corr, *corr, 0, l2, scale, facts_, res);
  // Corrections that ran from far off into a state that ends the solution
  // (the step's prediction by a tangent that is all but nil along a member
  // at the fold of its axial force, which sends it far past any branch)
  // are no answer: the step begins again from the committed state, by the
  // damped steps below.
  const bool begun_again = res.outcome == StepOutcome::failed && !increment_ends &&
                           elements::structure::stop_pending() && (kv::ctl(kv::kISTOP) & 1) == 0 &&
                           !facts_.limit_at_unbalance();
  if (begun_again) {
    const EquilibriumStage::Result failed = res;
    corr->from_committed(resid.data());
    res = {};
    res.outcome = StepOutcome::unconverged;
    res.formed = true;
    relaxation_.run(stage_, *corr, *corr, 0, l2, scale, facts_, res);
    // Where those find no equilibrium either, no state the step reaches
    // from the last accepted one carries it (the path may turn back under
    // its loads or driven displacements): the step is refused and the
    // solution ends with the steps before it, saying so, not with the trial
    // the corrections ran into on the way.
    if (res.outcome != StepOutcome::converged && (kv::ctl(kv::kISTOP) & 1) == 0) {
      res = failed;
      res.outcome = StepOutcome::limit_point;
      no_state_near_ = true;
      return res;
    }
  }
  // Corrections that circle a residual they cannot remove (the path turns
  // back on itself: a section past a fold, whose equilibrium at this
  // increment lies on a far branch) are followed by the steps damping would
  // let the structure take toward its unbalance, until Newton's corrections
  // close in again.
  // A step that may be refused for its unbalance is not (its loads may be
  // past what the structure carries).
  if ((res.outcome == StepOutcome::unconverged || res.outcome == StepOutcome::mechanism) &&
      !facts_.limit_at_unbalance() && (kv::ctl(kv::kISTOP) & 1) == 0)
    relaxation_.run(stage_, *corr, *corr, 0, l2, scale, facts_, res);
  // Corrections and damped steps that creep toward the top of a hump (a
  // fold whose tangent along the structure's soft direction is stiffer than
  // the hump it lies on, the equilibrium over it) are led over it by holding
  // that direction. Where that finds nothing the step stands as it was: the
  // holds formed other tangents than the damped steps left (the elements'
  // unbalance refers to the last one formed), so those steps are taken
  // again, to the same end.
  if (res.outcome == StepOutcome::unconverged && !facts_.limit_at_unbalance() && (kv::ctl(kv::kISTOP) & 1) == 0 &&
      !corr->over_fold(stage_, scale, facts_, res) && (kv::ctl(kv::kISTOP) & 1) == 0)
    relaxation_.run(stage_, *corr, *corr, 0, l2, scale, facts_, res);
  if (res.outcome == StepOutcome::unconverged) res = judged(res);
  // A step left out of equilibrium where the held sway found no root either
  // way: the path turned back under what drives the step (a storey that
  // snaps back under a driven roof), and the steps after it go on from a
  // state that finer or coarser steps need not share. Told, with the sway,
  // at the solution's end.
  if (res.outcome == StepOutcome::unconverged)
    if (const auto row = corr->turned_back_row()) turned_back_.note(kv::solsta().istep, static_cast<int>(*row) + 1);
  if (res.outcome == StepOutcome::failed || res.outcome == StepOutcome::limit_point) return res;
  // A singular trial tangent the committed one could not get past: the
  // structure is a mechanism there, reported as the solver finds it; where
  // the trial tangent now factorises, the step stands out of equilibrium.
  if (res.outcome == StepOutcome::mechanism) {
    if (corr->report_singular()) return res;
    res.outcome = StepOutcome::unconverged;
  }
  stage_.end(res, unconverged_, v.funbal.v, 0, l2);
  if (res.formed && corr->taken()) {
    // The restrained rows' increments through the stiffness the elements'
    // unbalance refers to: the one their last state was taken with, which
    // a tangent formed after it (the stage ending on the work of a
    // correction it did not take) would not match. The stiffness parameter
    // keeps the predicted ones.
    for (int i = s_.l2; i < neq; ++i) v.dpload[i] = taken_reactions_[static_cast<std::size_t>(i)];
    // What the elements carry at the supports beyond that is reaction, not
    // unbalance: it joins the reactions now, and the unbalance left is that
    // of the free joints.
    for (int i = s_.l2; i < neq; ++i) {
      v.dpload[i] += v.funbal[i];
      v.funbal[i] = 0.0f;
    }
  }
  // The next step starts from a stiffness of the committed state.
  if (res.formed) form_again_ = true;
  return res;
}

}  // namespace solutions::nonlinear::step_loop
