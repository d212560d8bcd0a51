// The step loop of the static nonlinear solution, shared by its two files:
// static_nonlinear_steps.cpp (the loop, its steps and reports) and
// static_nonlinear_correction.cpp (a step brought into equilibrium).
// Internal to them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/globals.h"
#include "base/input_lines.h"
#include "base/matrix_print.h"
#include "base/node_tables.h"
#include "base/work_array.h"
#include "elements/beam_frame.h"
#include "elements/eledsp.h"
#include "elements/element_loads.h"
#include "elements/form.h"
#include "elements/structure_pass.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "solutions/displacement_report.h"
#include "solutions/equilibrium_stage.h"
#include "solutions/dynamic/histry.h"
#include "solutions/dynamic/step_report.h"
#include "solutions/finite_check.h"
#include "solutions/run_limits.h"
#include "solutions/stiffness_product.h"
#include "solutions/joint_loads.h"
#include "solutions/pivot_check.h"
#include "solutions/reactions.h"
#include "solutions/solution_mode.h"
#include "solutions/static_nonlinear.h"
#include "solutions/static_nonlinear_detail.h"
#include "solutions/tangent_remainder.h"
#include "solvers/skyline_factor_solve.h"
#include "solvers/skyline_products.h"
#include "solvers/skyline_solver.h"

namespace solutions::nonlinear::step_loop {

using kv::ctl;

// One load-step record.
struct LoadStep {
  std::string label = std::string(kLabelLength, ' ');
  float target = 0.0f;
  float pmax = 0.0f;
  float dmax = 0.0f;
  std::int32_t nsub = 0;
  bool closes() const { return base::keyon(label, "END", false); }
};

// How a load-step record was read.
enum class StepRead { ok, end_of_file, unreadable };

class StepLoop {
 public:
  explicit StepLoop(const Setup& s);
  void run();

 private:
  // The outcome of one step.
  enum class Outcome { next, record_done, end_solution, abandon };

  Outcome step(const LoadStep& work, const LoadStep& next, int& nsub);
  bool step_loads();
  // converged: the increment is solved; limit_point or failed (ISTOP raised).
  StepOutcome solve_increment(const std::string& cap);
  std::optional<Outcome> control_step(const LoadStep& work, int istep, float dfact_prev, int& nsub, bool& last);
  bool correct_unbalance(int istep);
  float unbalance_norm();
  void reference_loads(const LoadStep& work, const LoadStep& next);
  void predicted_reactions(const std::string& cap);
  bool stiffness_turned(bool applies, float dfact_prev);
  EquilibriumStage::Result judged(EquilibriumStage::Result met);
  // unloads: the step's load increment turns back from the step before's.
  // The step's equilibrium; its outcome failed where the report ended the
  // solution.
  EquilibriumStage::Result state_and_report(const LoadStep& work, const std::string& cap, float urms, bool printnow,
                                            bool unloads);
  // unbalanced: met as loads no correction brings into equilibrium.
  Outcome refuse_at_limit_point(int istep, const EquilibriumStage::Result& limit);
  CorrectionSolve bridge_singular_tangent();
  void skip_to_closing_record(LoadStep& next, StepRead read);
  void add_totals();
  void update_peaks();
  bool reactions(int istep, const std::string& cap, bool printnow);
  void equilibrium_check();
  void commit(int istep, const std::string& cap, bool printnow);
  bool solve(int iopt, float* r);
  // The same, a zero pivot met quietly where watch asks (not_positive, no
  // ISTOP).
  CorrectionSolve solve(int iopt, float* r, bool watch);
  void keep_diagonal();
  // unloads: the step's load increment turns back from the step before's.
  EquilibriumStage::Result equilibrium(bool unloads);
  // The restrained rows' increments of a corrected step through the
  // stiffness in place (into r's restrained rows).
  void restrained_increments(float* r);
  bool left_tangent();
  StepWork step_works(const double* load) const;
  // The unbalanced-force correction is switched off near a limit point: the
  // step takes one pass.
  bool splimit_zone() const { return s_.rec.unbal && !unbal_; }
  // What the elements are told of the loop at a state determination or a
  // formation of their tangents.
  elements::StepMode mode(bool trial_tangent = false) const {
    return solution_mode({false, unbal_, true, trial_tangent});
  }
  void end_reports();
  void step_warnings();
  solvers::SkylineMatrix stiffness() const;
  SkylineView stiffness_view() const;

  const Setup& s_;
  const StepVectors& v_;
  const EquationRanges eq_;
  const ReportModel model_;
  const bool tr_d_, tr_f_, tr_g_, tr_l_;
  std::vector<std::uint8_t> kinds_;
  Pager pager_;

  bool support_ = false;
  // The step refused last found no state near the last accepted one that
  // carries it (its corrections ran into forces that are no number).
  bool no_state_near_ = false;
  bool unbal_ = false;
  bool newkg_ = false;
  // Form the tangent again before the next solve: the loop's start, a state
  // pass in which an element's tangent changed, a step that formed one.
  bool form_again_ = true;
  bool reference_taken_ = false;  // PREF and the SP reference are taken by the first step
  bool prevrs_set_ = false;
  bool out_of_balance_ = false;  // a step out of equilibrium was counted as a fault
  // A component lost its force to its failure rule in a state of the step.
  bool component_failed_ = false;
  // What the step under way tells the stage about a limit point.
  StepFacts facts_;
  bool loaded_step_taken_ = false;  // a step that applied loads was accepted
  bool step_taken_ = false;         // any step was accepted
  // Each element's ESE and PSE as the step report's energy pass found them,
  // which its commit books without working them out again.
  std::vector<float> element_energies_;
  bool energies_found_ = false;  // by this step's report, for the state its commit takes
  bool stiffened_ = false;          // the factors are of a stiffened tangent (bridge_singular_tangent)
  float factor_ = 0.0f;
  float dfact_ = 0.0f;
  float sp_ = 1.0f;
  float revfac_ = 2.0f;
  SpReference spref_;
  std::array<float, 6> rsum_{};
  std::array<float, 6> rpeak_{};
  GlobalStepMaxima global_;  // the global maxima with rotated joint axes
  float rfmax_ = 0.0f;
  float rmmax_ = 0.0f;
  std::array<float, 6> zero6_{};
  // The load increments and totals of the stiffness parameter: on the
  // restrained rows the reactions K times the displacements predict.
  std::vector<float> sp_dpload_;
  std::vector<float> sp_ptotal_;
  // Equilibrium within a step: the diagonal of the stiffness as last formed
  // (the solver reduces it in place), and the step's residual, applied load,
  // displacement increment and products, each NEQ.
  class Correction;
  EquilibriumStage stage_;
  Relaxation relaxation_;
  LoadInParts in_parts_;
  std::vector<double> kdiag_, load_, dux_, prod_;
  // The elements' unbalance of the last state pass.
  ElementUnbalance unbalance_;
  std::vector<float> delta_;
  // The correction's product with the symmetric stiffness (the residual it
  // was solved for, or less the unsymmetric rest's share).
  std::vector<double> sdelta_;
  TangentRemainderRefinement<float> remainders_;
  // The step's own increment took the unsymmetric rest of members' tangents
  // (see refine): its share of the load, which the symmetric stiffness
  // times the increment leaves out, joins the step's unbalance.
  bool predictor_refined_ = false;
  std::vector<double> predicted_rest_, rhs_;
  bool refine(const double* rhs, float* x, double* sx, std::size_t columns);
  // The vectors above, and the equilibrium stage's, NEQ each.
  void size_equilibrium_vectors();
  // The restrained rows' increments through the stiffness the elements took
  // their last state with (the stage may form the tangent again after it).
  std::vector<float> taken_reactions_;
  // The step's increments at the state with the least residual it met.
  std::vector<float> best_dudisp_;
  // A step balanced in parts: its whole load, the increments and residual of
  // the part last balanced, and those the whole step's corrections ended with.
  std::vector<double> whole_load_;
  std::vector<float> part_dudisp_, first_dudisp_;
  OnePassSteps one_pass_;  // yielding steps taken in one pass
  std::vector<float> prediction_;  // the step's increment as its start tangent predicts it
  // Steps whose elements' work along their path (split where one yields or
  // turns back) differs from the input energy's trapezoid of the step's end
  // forces by more than a share of the input: the first, and the largest
  // relative error of the balance from it on.
  struct PathBalance {
    int first = 0;
    float worst = 0.0f;
  } path_balance_;
  void note_path_balance(const StepEnergies& e, bool tangent_changed);
  // The step's increment in double. A member stiff along its axis carries
  // its stiffness times the difference of two nearly equal end increments,
  // which the float increment holds only as rounding, and which would add up
  // step by step: the predictor's increment is refined in double against
  // the element stiffnesses, and rest_ keeps what the float increment leaves
  // out of it. It holds for the float increment seen_ alone; rest_dux_ for
  // the increment dux_ a correction starts from.
  std::vector<double> rest_, rest_dux_, ud_, ku_, refine_work_;
  std::vector<float> seen_;
  bool rest_valid_ = false;
  bool rest_dux_valid_ = false;
  void refine_increment();
  bool rest_current() const;
  void rest_taken();
  const double* increment_in_double();
  // Every element's state from its committed one and the step's increments,
  // the unbalance summed and published, what the pass found noted.
  void determine_state();
  UnbalancedSteps unconverged_;  // steps that ended their corrections out of equilibrium
  // Those of them at which the path turned back under what drives the step:
  // the count, the first, and the equation whose held sway found no root
  // either way there.
  struct TurnedBack {
    int count = 0;
    int first = 0;
    int equation = 0;
    void note(int istep, int eq) {
      if (count++ == 0) {
        first = istep;
        equation = eq;
      }
    }
  } turned_back_;
  // Each equation's degree of freedom at the first joint that carries it
  // (1-3 translations, 4-6 rotations).
  std::vector<std::uint8_t> dofs_;
  std::vector<int> joints_;  // each equation's joint (its internal number)
  // Steps driven by support displacements along a translation that left the
  // branch the path followed, each in equilibrium: a free joint's sway
  // turned back against the drive, or the state reached lost its stability
  // along it (the tangent with the driven displacements held has a negative
  // pivot at a joint free to sway along the drive). The count, the first,
  // the sway's equation and which of the two it was.
  struct LeftBranch {
    int count = 0;
    int first = 0;
    int equation = 0;
    bool unstable = false;
    void note(int istep, int eq, bool lost_stability) {
      if (count++ == 0) {
        first = istep;
        equation = eq;
        unstable = lost_stability;
      }
    }
  } left_branch_;
  int last_noted_ = 0;  // the last step noted in left_branch_ (each is noted once)
  int balanced_step_ = 0;  // the last step accepted in equilibrium
  // The driven translation of the step (its degree of freedom and its
  // increment, the largest of the step's), or dof 0 where the step applies
  // loads on the free joints or drives none.
  struct Drive {
    int dof = 0;
    float du = 0.0f;
  };
  Drive drive() const;
  // After a driven step is accepted: a free joint swayed back against the
  // drive.
  void note_sway_back(int istep);
  // At a tangent formed from the state step istep - 1 accepted in
  // equilibrium, once reduced: a negative pivot at a joint free to sway
  // along the drive's translation.
  void note_unstable_state(int istep);
};

}  // namespace solutions::nonlinear::step_loop
