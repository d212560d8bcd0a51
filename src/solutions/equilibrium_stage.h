// The equilibrium stage of a step: both step loops (the time history and the
// static nonlinear solution) bring a step into equilibrium through it. The
// stage owns the residual, the tolerance, the convergence test, the line
// search and the count of corrections; what differs between the loops (the
// matrix a correction is solved with, how the increments follow from it, the
// residual's linear part) comes through the step they hand in.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "solutions/run_limits.h"

namespace solutions {

// The outcome of a correction's solve.
enum class CorrectionSolve {
  ok,
  failed,       // a solver failure: ISTOP is raised, the loop ends
  not_positive  // the tangent meets a pivot that is not positive (met quietly;
                // the stage tells a limit point from a mechanism)
};

// How a step ends.
enum class StepOutcome {
  converged,    // the residual is within the tolerance
  unconverged,  // the corrections left it above: the step ends out of equilibrium
  limit_point,  // the loads have passed what the structure carries: the step is refused
  mechanism,    // a singular trial tangent the committed one cannot get past
  failed        // a solver failure or increments beyond the range: the loop ends
};

// The elements' unbalance of a state pass (EleCall::unbalance), summed in
// double by equation (NEQ each), and whether an element added to it since it
// was cleared: a pass in which every element kept its tangent leaves it zero
// without touching it.
struct ElementUnbalance {
  std::vector<double> sums;
  bool touched = false;
  // The vector cleared for a new pass.
  double* begin_pass() {
    if (touched) std::fill(sums.begin(), sums.end(), 0.0);
    touched = false;
    return sums.data();
  }
  // FUNBAL (as many words as sums) as the sums round to; unless zero_known
  // (FUNBAL holds zeros already), also where nothing was added.
  void publish(float* funbal, bool zero_known) const {
    const double* s = sums.data();
    const std::size_t n = sums.size();
    if (touched) {
      for (std::size_t i = 0; i < n; ++i) funbal[i] = static_cast<float>(s[i]);
    } else if (!zero_known) {
      std::fill(funbal, funbal + n, 0.0f);
    }
  }
};

// What the loop knows of a step that tells a limit point from a mechanism or
// a step out of equilibrium.
struct StepFacts {
  bool applies_loads = false;   // the step applies loads on the solved equations
  bool loaded_before = false;   // a step that applied loads was accepted before it
  bool supports_drive = false;  // support displacements drive the solution
  bool failure_noted = false;   // a component failed, or materials noted one, in the step
  double step_load = 0.0;       // the largest load increment on the solved equations
  // The stiffness parameter of the predicted step says its loads have passed
  // what the structure carries (under load control it changed sign while
  // the load increment kept its own).
  bool stiffness_turned = false;

  // A tangent that is not positive definite is a limit point: past a step
  // that applied loads, for a step that applies loads (before any, the
  // structure is a mechanism there).
  bool limit_at_tangent() const { return applies_loads && loaded_before; }
  // Such a step may be refused for the unbalance its corrections leave too,
  // where no support displacement drives it.
  bool limit_at_unbalance() const { return limit_at_tangent() && !supports_drive; }
};

// What a step loop hands to the stage: the core of a step. Vectors are
// indexed by equation (0-based), over the rows the stage was given.
class EquilibriumStep {
 public:
  virtual ~EquilibriumStep() = default;
  // The work that a correction of resid would do, estimated from the
  // diagonal of the correction's matrix alone (R_i^2 / diag_i summed).
  virtual double estimate(const double* resid) = 0;
  // The work R.delta of a correction of resid solved with the factors as
  // they stand (no new tangent); false after a solver failure.
  virtual bool work_through_factors(const double* resid, double& work) = 0;
  // Forms the tangent of the elements' trial state and solves the correction
  // of resid with it; work gets R.delta.
  virtual CorrectionSolve correct(const double* resid, double& work) = 0;
  // Solves the correction of resid with the tangent of the committed state,
  // the step's own (where the trial one is singular); work gets R.delta. A
  // step that has none answers failed.
  virtual CorrectionSolve correct_committed(const double* resid, double& work) = 0;
  // The work of the residual r along the last correction (r.delta).
  virtual double along(const double* r) = 0;
  // Takes the step's increments with scale times the last correction and
  // determines every element's state again from its committed state; false
  // when the increments leave the range (the loop ends).
  virtual bool take(double scale) = 0;
  // Whether the state take() just determined ends the solution (a section
  // with no axial stiffness). A correction that diverges can reach such a
  // state on the way: it is a trial, not the step's answer.
  virtual bool trial_ends() const = 0;
  // The state with the least residual so far: kept (the state just
  // determined; false for a step that keeps none), and determined again
  // from the committed state (false where that state ends the solution).
  virtual bool keep_best() = 0;
  virtual bool take_best() = 0;
  // The residual after take(scale) into out; resid is the one the last
  // correction was solved for.
  virtual void residual(double scale, const double* resid, double* out) = 0;
  // Whether what the step leaves is dropped, not carried into the next step
  // (UNBAL F).
  virtual bool drops_leftover() const = 0;
  // Whether the loop forms the tangent again before its next solve: the
  // last state determination found an element off its tangent (or the loop
  // asks for one anyway).
  virtual bool form_again() const = 0;
  // The size of the forces that meet at each of the n rows of sizes, as
  // the elements' last state determination left them; false for a step
  // that knows none.
  virtual bool force_sizes(double* sizes, std::size_t n) = 0;
};

// What a step adds that lets the loop relax it (Relaxation): the correction
// of resid with the trial tangent stiffened on its diagonal by shift times
// the diagonal's magnitude (work gets R.delta), and the step's increments
// kept as they stand where the strategy starts, and every element's state
// determined again from them where it finds nothing.
class RelaxedStep {
 public:
  virtual CorrectionSolve correct_stiffened(const double* resid, double shift, double& work) = 0;
  virtual void keep_increments() = 0;
  virtual void restore_increments() = 0;

 protected:
  ~RelaxedStep() = default;
};

// What a step adds that lets the loop balance its load in parts
// (LoadInParts): its increments kept and restored as for RelaxedStep; a
// fresh series of corrections; the elements' state for no increment, whose
// residual (the load's share 0) goes into resid; the step's load made share
// of its whole, resid getting added times the whole load (nullptr:
// nothing); the increments of the part balanced last kept, and every
// element's state determined again from them.
class StepInParts {
 public:
  virtual void keep_increments() = 0;
  virtual void restore_increments() = 0;
  virtual void restart() = 0;
  virtual void begin_parts(double* resid) = 0;
  virtual void load_share(double share, double added, double* resid) = 0;
  virtual void keep_part() = 0;
  virtual void restore_part() = 0;

 protected:
  ~StepInParts() = default;
};

// The works a step's tolerance is a share of, as each loop knows them.
struct StepWork {
  double step = 0.0;      // the step's load times its increment (B.Y through the time history's
                          // effective matrix)
  double own = 0.0;       // the increment's work on the stiffness diagonal (a step that support
                          // displacements alone drive has no load on its free rows)
  double supports = 0.0;  // the supports' predicted reactions on their displacements (a guided tip
                          // driven along its guide barely moves the free joints)
  double done = 0.0;      // the input work done so far
  bool carried = true;    // what the step leaves is carried into the next step (UNBAL T)
};

// At most this many corrections a step; the line search halves a correction
// at most kMaxCuts times.
inline constexpr int kMaxCorrections = 30;
inline constexpr int kMaxCuts = 4;

class EquilibriumStage {
 public:
  struct Result {
    StepOutcome outcome = StepOutcome::converged;
    int corrections = 0;     // corrections applied
    bool formed = false;     // a tangent of a trial state was formed
    double largest = 0.0;    // the largest magnitude of the residual left
    // A limit point met as loads that no correction brings into equilibrium,
    // or as the stiffness parameter of the predicted step (turned; otherwise
    // as a tangent that is not positive definite).
    bool unbalanced = false;
    bool turned = false;
  };

  // Whether a diagonal estimate of the work is within the tolerance of
  // work_scale (the stage's first test).
  static bool estimate_within(double estimate, double work_scale);

  // The work a step's tolerance is a share of: the largest of its works. The
  // work done so far weighs a hundredth where the step's leftover is dropped
  // (UNBAL F): what it leaves is lost at every step and adds up over many
  // small ones.
  static double work_scale(const StepWork& work) {
    constexpr double kDroppedShare = 1.0e-2;
    const double done = std::fabs(work.done) * (work.carried ? 1.0 : kDroppedShare);
    return std::max({std::fabs(work.step), done, work.own, std::fabs(work.supports)});
  }

  // The step's outcome from what it met, the one place a limit point is
  // decided. A step whose stiffness parameter turned is one whatever it met
  // (before any element takes it). A tangent that is not positive definite
  // (met: mechanism) is a limit point where the facts say so. A step out of equilibrium (met:
  // unconverged) is one where it may be (see StepFacts) and its corrections
  // leave more than a hundredth of the step's load increment unbalanced
  // (largest): loads past what the structure carries; a step in which a
  // component failed or materials noted one is reported with that event.
  // Every other outcome stands.
  static Result classify(Result met, const StepFacts& facts);

  // The residual vector (n entries), for the loop to fill before run() and
  // to read after it.
  std::vector<double>& resid(std::size_t n);

  // The step's residual as the elements' state leaves it (the first pass
  // solved its equations exactly): resid's rows lo..hi-1 (of n) get the
  // negative of their unbalance (as summed in double). Whether any of them
  // is not zero.
  bool begin(const double* unbalance, std::size_t n, std::size_t lo, std::size_t hi);
  // Whether an element left its tangent in a step as the elements' state
  // leaves it (begin()): its residual does more work, by the step's
  // estimate, than the tolerance of work_scale admits without a correction.
  // A loop asks it of a step it takes in one pass, and of a step before it
  // corrects any.
  bool left_tangent(EquilibriumStep& step, const double* unbalance, std::size_t n, std::size_t lo, std::size_t hi,
                    double work_scale);
  // Whether the step owes a correction however small its residual (rows
  // lo..hi-1, as begin() or the loop left it): what it leaves is dropped and
  // an element left its tangent (see run()).
  bool owes(const EquilibriumStep& step, std::size_t lo, std::size_t hi) const;
  // The step's end: a step out of equilibrium noted with the largest
  // residual it left, and that residual (rows lo..hi-1) left in funbal as the
  // elements' unbalance (its negative), for the next step to carry or drop;
  // a loop that leaves its own hands no funbal.
  void end(const Result& res, UnbalancedSteps& unconverged, float* funbal, std::size_t lo, std::size_t hi) const;

  // Brings the step into equilibrium (the residual's rows lo..hi-1; the test
  // is a correction's work within 1E-10 of work_scale): corrections with the
  // trial tangent, halved while they leave more residual than they found; the
  // committed tangent searched along where the trial one is singular but the
  // step is no limit point; at least one correction where what a step leaves
  // is dropped and an element left its tangent (that leftover has one sign
  // step after step); where none converges, the state with the least residual
  // met, which is in equilibrium where its residual at every row is within
  // the rounding of the forces that meet there (see rounding_only). classify
  // decides a limit point. docs/architecture.md (the equilibrium stage)
  // gives the reasons.
  Result run(EquilibriumStep& step, std::size_t lo, std::size_t hi, double work_scale, const StepFacts& facts);

  // The residual vector as it stands (for a strategy that runs the stage).
  std::vector<double>& resid() { return resid_; }

 private:
  bool halve(EquilibriumStep& step);
  bool search(EquilibriumStep& step, double work);
  bool rounding_only(EquilibriumStep& step, std::size_t lo, std::size_t hi, const StepFacts& facts);

  std::vector<double> resid_, next_, best_, sizes_;
};

// A strategy a loop enables for a step whose corrections circle a residual
// they cannot remove (the path turns back on itself: a section past a fold,
// whose equilibrium at this increment lies on a far branch): pseudo-transient
// steps from the state the stage's run() ended on (res), the steps damping
// would let the structure take toward its unbalance, each solved with the
// trial tangent stiffened on its diagonal and taken whole, the stiffening
// following the residual (less as it falls, more where it grows or a state
// ends the solution), until run()'s own corrections bring the step into
// equilibrium (res then theirs). Where none does, the state with the least
// residual met stands, as run() left it.
class Relaxation {
 public:
  void run(EquilibriumStage& stage, EquilibriumStep& step, RelaxedStep& relaxed, std::size_t lo, std::size_t hi,
           double work_scale, const StepFacts& facts, EquilibriumStage::Result& res);

 private:
  std::vector<double> start_;
};

// The time history's damped steps, for a step whose corrections circle a
// few residuals (a fibre that unloads and reloads as the state passes its
// turn, a hinge at a fold) or that begins again from its predictor: steps
// solved with the trial tangent stiffened on its diagonal by shift times its
// magnitude, each kept only where it leaves less residual than the state it
// started from (otherwise undone and the stiffening grown), the stiffening
// eased as the residual falls, until run()'s own corrections bring the step
// into equilibrium (res then theirs). In a time history the structure's
// inertia holds it near its last state, so its equilibrium is met by a
// path that lowers the residual at every step, where a pushover's far branch
// needs steps that let it grow (Relaxation). Where none converges, the step
// ends on the last state kept (the least residual met), or where no step was
// kept, as run() left it.
class DampedSteps {
 public:
  void run(EquilibriumStage& stage, EquilibriumStep& step, RelaxedStep& relaxed, std::size_t lo, std::size_t hi,
           double work_scale, const StepFacts& facts, EquilibriumStage::Result& res);

 private:
  std::vector<double> start_, next_;
};

// A strategy a loop enables for a step whose corrections from the whole
// increment found no equilibrium (res, as the stage's run() left it) though
// it has passed no limit point (a large step that unloads a member near its
// buckling load or past its yield: the committed tangent sends the increment
// far past the answer, into states whose tangents lead nowhere): its load is
// balanced in parts, from the elements' state for no increment, each part's
// corrections starting from the increments that balanced the part before; a
// part whose corrections find no equilibrium is halved, one that finds it
// doubles the next. Every state is the elements' state for the step's
// increments from the committed one, so the step ends where one call would;
// the parts only lead the corrections there. True with the whole step
// balanced (res the last part's run(), formed where any part formed a
// tangent); otherwise the step stands as run() left it (res as it was), or
// the solution stopped (res failed).
class LoadInParts {
 public:
  bool run(EquilibriumStage& stage, EquilibriumStep& step, StepInParts& parts, std::size_t lo, std::size_t hi,
           double work_scale, const StepFacts& facts, EquilibriumStage::Result& res);

 private:
  std::vector<double> start_, part_;
};

}  // namespace solutions
