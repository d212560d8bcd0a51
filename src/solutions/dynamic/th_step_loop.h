// The time history's step loop, shared by its two files: th_step.cpp (the
// loop, its steps and reports) and th_correction.cpp (a step brought into
// equilibrium). Internal to them.
#pragma once

#include "solutions/dynamic/th_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/matrix_print.h"
#include "base/node_tables.h"
#include "base/work_array.h"
#include "elements/eledsp.h"
#include "elements/form.h"
#include "elements/structure_pass.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "solutions/displacement_report.h"
#include "solutions/equilibrium_stage.h"
#include "solutions/dynamic/ground_motion.h"
#include "solutions/dynamic/histry.h"
#include "solutions/dynamic/initial_conditions.h"
#include "solutions/dynamic/integrators.h"
#include "solutions/dynamic/step_report.h"
#include "solutions/dynamic/th_reports.h"
#include "solutions/finite_check.h"
#include "solutions/run_limits.h"
#include "solutions/reactions.h"
#include "solutions/soldsp.h"
#include "solutions/solution_mode.h"
#include "solvers/skyline_products.h"
#include "solvers/skyline_solver.h"

namespace solutions::th_loop {

using kv::ctl;

// CONTRL words of the solution vectors.
inline constexpr int kFUnbal = kv::kSolVector65;

inline float* vec(int word) { return kv::rptr(ctl(word)); }

// Everything the loop keeps from one step to the next.
struct LoopState {
  std::array<float, 3> dgacc{}, dgvel{}, dgdsp{};
  std::array<float, 6> dsumrc{}, sumub{}, dsumfd{}, sumfd{};
  std::array<float, 5> epeak{};
  float rforce = 0.0f, rmomnt = 0.0f, rfmax = 0.0f, rmmax = 0.0f;
  bool reached = false;         // an element was reported to reach its critical load
  bool mass_reduce = false;     // reduce the mass with the next condensation
  bool kg_reduce = false;       // reduce the geometric stiffness with the next condensation
  bool initial_kinetic = false; // the initial velocities' kinetic energy is still to enter EINPUT
  UnbalancedSteps unconverged;  // steps that ended their corrections out of equilibrium
  long corrections = 0;         // corrections made over the solution
  OnePassSteps one_pass;        // yielding steps taken in one pass
};

// A model with condensed equations is brought into equilibrium where the
// damping is proportional to the mass alone.
inline bool condensed_iterates(const TimeHistoryData&) {
  const std::int64_t damp = ctl(kv::kDampRecord);
  const float beta = damp > 0 ? static_cast<float>(kv::rzm(damp + 1)) : 0.0f;
  return beta == 0.0f;
}

class StepLoop {
 public:
  explicit StepLoop(const TimeHistoryData& h)
      : h_(h),
        neq_(h.neq),
        ncond_(h.ncond),
        ncf_(h.ncond + h.nfree),
        rm_{base::node_tables(), ctl(kv::kNNODE), ctl(kv::kNCOS)},
        restrained_nodes_(reaction_nodes(rm_, restrained())),
        mass_damping_nodes_(reaction_nodes(rm_, mass_damping_ranges())),
        k_{h.k > 0 ? kv::skyptr(h.k) : nullptr, h.kmdiag > 0 ? kv::iptr(h.kmdiag) : nullptr},
        trace_d_(kv::trace('D')),
        trace_e_(kv::trace('E')),
        trace_f_(kv::trace('F')),
        trace_l_(kv::trace('L')),
        ductility_pass_(unprinted_ductility_matters()),
        iterates_(!h.elastc && h.nfree > 0 && (h.ncond == 0 || condensed_iterates(h))),
        // The one case of "SOL" 2 taken in one pass: condensed degrees of freedom with stiffness damping.
        one_pass_reason_(h.elastc || h.nfree <= 0 || iterates_
                             ? std::string()
                             : std::string("CONDENSED DEGREES OF FREEDOM WITH STIFFNESS DAMPING")) {
    // Wilson theta's extended step: its corrections, and the measure of a
    // step taken in one pass, read it.
    if ((iterates_ || !one_pass_reason_.empty()) && h.method == kWilsonTheta) {
      extended_.assign(2 * static_cast<std::size_t>(h.neq), 0.0);
      resid_before_.assign(static_cast<std::size_t>(h.neq), 0.0f);
    }
    if (h.ncond > 0 && h.unbal) {
      unbal_c_.assign(static_cast<std::size_t>(h.ncond), 0.0f);
      passed_.assign(static_cast<std::size_t>(h.neq), 0.0);
      load_work_.assign(static_cast<std::size_t>(h.neq), 0.0f);
    }
  }

  void run();

 private:
  // What the elements are told of the loop at a state determination or a
  // formation of their tangents.
  elements::StepMode mode(bool trial_tangent = false) const {
    return solution_mode({true, h_.unbal && !h_.elastc, iterates_, trial_tangent});
  }
  bool set_up();
  void start_where_left(double held_strain, double held_plastic);
  void continue_where_ended(double held_strain, double held_plastic);
  // RSUM = the resultant of PTOTAL's restrained rows.
  void restrained_resultant();
  void hand_on_held_loads() const;
  int massless_free_direction() const;
  bool step(int istep, float t, float tl);
  void step_load(int istep, float t, float tl);
  void form_matrices();
  bool increments();
  void element_state();
  bool equilibrium();
  bool left_tangent();
  // The vectors of the equilibrium stage's corrections, NEQ each.
  void size_equilibrium_vectors();
  // The scale of the equilibrium tolerance: the step's work B.Y and the
  // input so far.
  double work_scale() {
    return EquilibriumStage::work_scale(
        StepWork{.step = step_work(h_.method, integrator_call(kIntegratorStep, false)),
                 .done = static_cast<double>(kv::ctl_double(kv::kEINPUT)),
                 .carried = h_.unbal});
  }
  void geometric_forces();
  bool report_energies(int istep, bool print);
  bool reaction_resultants();
  bool response_reports(bool print);
  void element_commit(int istep, bool print);
  void condense();
  bool recover();
  bool condensed_start();
  bool recover_condensed(double load_factor);
  bool reduce_condensed_load(double factor);
  // The stiffness (effective matrix) as the step formed and reduced it.
  solvers::SkylineMatrix kmatrix() const { return {kv::skyptr(h_.k), kv::iptr(h_.kmdiag), h_.nstk}; }
  // MSOLL option iopt on w over the condensed equations of kmatrix(); false
  // after a zero pivot (ISTOP raised: the loop ends).
  bool condensed_solve(int iopt, float* w);
  void add_condensed_load(double factor, double* lin) const;
  bool balance_condensed_end(double scale);
  // The work of a residual of the condensed rows, estimated on their pivots,
  // added to work.
  double condensed_estimate(const double* r, double work = 0.0) const {
    for (int i = 0; i < ncond_; ++i) {
      // A pivot below zero (a massless row on a falling tangent) weighs by its size.
      const double d = k_.a[k_.mdiag[i] - 1];
      if (d != 0.0) work += r[i] * r[i] / std::fabs(d);
    }
    return work;
  }
  void reactions();
  // The restrained rows of K*DU with the stiffness in place into r (its
  // other rows untouched).
  void restrained_product(float* r);
  void damping_forces();
  // The stiffness share of the damping force in total form (th_damping.cpp):
  // before K is formed again, the product of the velocities with the
  // stiffness the last step's damping took; after it is formed (and
  // condensed), the change of that product moves into FDAMP, SUMFD and the
  // step's load, so that the force is BETA*K*V with the step's K.
  void hold_damping_product();
  void damping_follows_tangent();
  bool massless_row_below_zero() const;
  void damping_product(const kv::SkyReal* k, float* out);
  void report_step(bool print);
  void commit();
  bool displacement_limit();
  IntegratorCall integrator_call(int iopt, bool newkef);
  EquationRanges restrained() const { return EquationRanges{1, ncf_, ncf_ + 1, neq_}; }
  // The rows of the mass damping's reactions: all but the condensed ones.
  EquationRanges mass_damping_ranges() const { return EquationRanges{1, ncond_, ncond_ + 1, neq_}; }

  const TimeHistoryData& h_;
  const int neq_;
  const int ncond_;
  const int ncf_;
  const ReportModel rm_;
  // The nodes that report reactions, found once for the solution.
  const ReactionNodes restrained_nodes_;
  const ReactionNodes mass_damping_nodes_;
  const SkylineView k_;
  const bool trace_d_, trace_e_, trace_f_, trace_l_;
  // The step report's ductility pass, which for most models repeats what the
  // state determination left.
  const bool ductility_pass_;
  // The steps are brought into equilibrium (see equilibrium()); where not,
  // why (empty for an elastic run).
  const bool iterates_;
  const std::string one_pass_reason_;
  GroundMotion g_;
  IntegratorConstants c_;
  LoopState s_;
  GlobalStepMaxima global_;  // the global maxima with rotated joint axes
  BalanceWatch balance_;     // the energy balances of the printed steps
  // What the balance's warning can blame: Wilson theta from 1.37 up is
  // stable at any DT, as average acceleration is.
  BalanceWatch::Causes balance_causes() const {
    constexpr float kStableTheta = 1.37f;
    const bool limit = h_.method == kLinearAcceleration || (h_.method == kWilsonTheta && h_.theta < kStableTheta);
    return {.stability_limit = limit, .unbalanced_steps = s_.unconverged.count};
  }
  std::array<float, 6> scratch6_{};
  // The effective matrix as last built, before its reduction (the traced
  // reduction prints the whole matrix, so it is formed whole there).
  std::vector<kv::SkyReal> keff_terms_;
  bool keff_kept_ = false;
  std::vector<unsigned char> keff_mixed_;  // per equation: see IntegratorCall::keff_mixed
  // The last element pass asked for a new stiffness.
  bool tangent_changed_ = false;
  // Form the stiffness again before the next solve: the loop's start, a
  // state pass in which an element's tangent changed, a step whose
  // corrections formed one.
  bool form_again_ = true;
  // A correction formed the tangent after the elements' last state: their
  // unbalance at the supports refers to the stiffness before it, whose
  // restrained rows of K*DU are kept here.
  bool formed_after_state_ = false;
  std::vector<float> taken_reactions_;
  // Each element's ESE and PSE as the step report's energy pass found them,
  // which its commit books without working them out again.
  std::vector<float> element_energies_;
  // The static loads this time history holds on its free equations: those
  // another solution left on, or those the time history it continues held
  // (empty: none; the statics case's are PSTAT's).
  std::vector<float> held_loads_;
  bool energies_found_ = false;  // by this step's report, for the state its commit takes
  // The element matrices of the last stiffness formation, and whether this
  // step formed the stiffness through them with nothing else of the
  // effective matrix changed (its columns then tell what to combine again).
  elements::StiffnessMemory k_memory_;
  bool k_columns_known_ = false;
  // The equilibrium stage with its residual, and the step's correction and
  // products (NEQ each), sized once.
  class Correction;
  EquilibriumStage stage_;
  std::vector<double> delta_, resid2_;
  // The step's solution Y where the corrections met their least residual,
  // where damped steps started and at the step's predictor; the predictor's
  // residual (NEQ each, sized with the vectors above).
  std::vector<double> best_y_, first_y_, predictor_y_, predictor_resid_;
  DampedSteps damped_;
  // The step equilibrium() left was refused: no state reached from the last
  // accepted one carries it, and the solution ends with the steps before it.
  bool refused_ = false;
  // The elements' unbalance of the last state pass. FUNBAL takes it rounded
  // once a step, after its last pass (publish_unbalance), for UNBAL.
  ElementUnbalance unbalance_{std::vector<double>(static_cast<std::size_t>(std::max(neq_, 0)))};
  void publish_unbalance() { unbalance_.publish(vec(kFUnbal), true); }
  TangentRemainderRefinement<double> remainders_;
  // With condensed equations: their displacement increments and correction,
  // the residual's linear part, the condensed residual of the free rows, and
  // a REAL work vector for the condensation (NEQ each).
  std::vector<double> yc_, dc_, lin_, rcond_;
  std::vector<float> cwork_;
  // x(condensed) -= K(condensed, free) x(free) with K's condensation.
  void rea_ctn_coupling(float* x);
  // The stiffness terms a step started with, kept once a correction forms
  // the tangent again, when the damping is proportional to the stiffness.
  std::vector<kv::SkyReal> k0_;
  bool k0_used_ = false;  // the step's damping is that of k0_
  // Per equation: K's column formed again since k0_ took K (k0_ holds the
  // others as they stand), unless k0_whole_ is false (K formed whole or
  // condensed since: none of k0_ holds).
  std::vector<unsigned char> k0_stale_;
  bool k0_whole_ = false;
  // After a formation of K: which of its columns k0_ no longer holds.
  void note_k_formed(bool by_columns);
  // k0_ = K, copying only the columns formed again since it last took K.
  void take_k0();
  // Wilson theta: the solution and load of the extended step (2 x NEQ), and
  // the step residual RESID held before the step.
  std::vector<double> extended_;
  std::vector<float> resid_before_;
  // With UNBAL, the unbalance the step carries onto the condensed rows (its
  // load there), whether there is any, the share of it the condensation
  // passed on to the free rows (K_fc K_cc^-1 p_c, with the stiffness the
  // step started with), and the load reduced against K as it stands: its
  // condensed rows start the recovery of the displacements.
  std::vector<float> unbal_c_;
  bool carries_c_ = false;
  std::vector<double> passed_;
  std::vector<float> load_work_;
  // K*V with the stiffness the last step's damping took (NEQ; see
  // hold_damping_product), and whether this step holds it.
  std::vector<float> damping_kv_, damping_kv_new_;
  bool damping_kv_held_ = false;
  // The stiffness the damping keeps where a step starts from a tangent below
  // zero on the diagonal of a row without mass (see damping_follows_tangent),
  // and whether the step keeps it: damping_k_ holds the stiffness the last
  // step's damping took, copied before K is formed again.
  std::vector<kv::SkyReal> damping_k_;
  bool damping_kept_ = false;
  // Whether the damping may keep a stiffness other than the step's own: the
  // steps are brought into equilibrium without condensed equations by an
  // incremental method, whose corrections take the damping's stiffness apart
  // from K.
  bool damping_may_keep() const { return iterates_ && ncond_ == 0 && h_.method != kWilsonTheta; }
  // The stiffness the step's damping force takes.
  const kv::SkyReal* damping_stiffness() const {
    if (k0_used_) return k0_.data();
    return damping_kept_ ? damping_k_.data() : kv::skyptr(h_.k);
  }
};

}  // namespace solutions::th_loop
