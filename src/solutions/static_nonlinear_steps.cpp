// NLSTEP: the load-step loop of the static nonlinear solution and the reports
// at its end (a step's equilibrium is in static_nonlinear_correction.cpp).
#include "solutions/static_nonlinear_loop.h"

namespace solutions::nonlinear::step_loop {

namespace {

constexpr int kOut = 6;

// An infinite SP (a zero reference work or norm) is reported as undefined,
// like a NaN one; the limit-point tests still see its value.
float printable_sp(float sp) { return std::isfinite(sp) ? sp : std::numeric_limits<float>::quiet_NaN(); }

std::string fit_label(std::string text) {
  text.resize(kLabelLength, ' ');
  return text;
}

// The fields of a load-step record, in their order.
constexpr std::array<const char*, 5> kStepFields = {"LABEL", "TARGET", "PMAX", "DMAX", "NSUB"};

// The first field of the record text that cannot be read (1-based), or 0:
// the read of the fields up to it is the first to fail.
int unreadable_field(std::string_view text) {
  LoadStep r;
  std::string label;
  for (int k = 1; k <= static_cast<int>(kStepFields.size()); ++k) {
    fio::Status st = fio::Status::ok;
    switch (k) {
      case 1: st = fio::read_list_text(text, label); break;
      case 2: st = fio::read_list_text(text, label, r.target); break;
      case 3: st = fio::read_list_text(text, label, r.target, r.pmax); break;
      case 4: st = fio::read_list_text(text, label, r.target, r.pmax, r.dmax); break;
      default: st = fio::read_list_text(text, label, r.target, r.pmax, r.dmax, r.nsub); break;
    }
    if (st == fio::Status::error) return k;
  }
  return 0;
}

// Reads the next load-step record into rec, line by line so that a closing
// record need not carry its other fields (the next command stays unread).
// The caller gets back end_of_file at the end of the input file and
// unreadable when an item of the record cannot be read (the message names
// the line and the field in bad); rec is then untouched.
StepRead read_step_record(LoadStep& rec, std::string& bad) {
  std::string line;
  if (fio::read_record(5, line) != fio::Status::ok) return StepRead::end_of_file;
  std::string text = line;
  for (;;) {
    LoadStep r = rec;
    std::string label;
    const fio::Status st = fio::read_list_text(text, label, r.target, r.pmax, r.dmax, r.nsub);
    if (st == fio::Status::error) {
      // An item that does not read as its field would otherwise keep the
      // value of the record before, or drop the record, without a word.
      const int k = std::max(unreadable_field(text), 1);
      bad = fio::format("('LOAD-STEP RECORD AT INPUT LINE',I6,': ITS FIELD ',A,' CANNOT BE READ')",
                        fio::record_number(5), kStepFields[static_cast<std::size_t>(k - 1)]);
      return StepRead::unreadable;
    }
    if (!label.empty()) r.label = fit_label(label);
    if (st == fio::Status::end && !(!label.empty() && r.closes())) {
      if (fio::read_record(5, line) != fio::Status::ok) return StepRead::end_of_file;
      text += '\n';
      text += line;
      continue;
    }
    // A limit of the increment is a size: a negative one would step away
    // from the target until the output files fill.
    if (r.pmax < 0.0f || r.dmax < 0.0f) {
      bad = fio::format("('LOAD-STEP RECORD AT INPUT LINE',I6,': ITS FIELD ',A,' IS NEGATIVE')",
                        fio::record_number(5), r.pmax < 0.0f ? "PMAX" : "DMAX");
      return StepRead::unreadable;
    }
    rec = r;
    return StepRead::ok;
  }
}

// The solution ends at an unreadable load-step record, as at a count of
// steps beyond the limit.
void unreadable_step_record(const std::string& what) {
  fio::write(kOut, "(/,5X,'*** ',A,/,5X,'SOLN IS ABORTED')", what);
  kv::note_fault(kv::Fault::solution_error, "SOLUTION ABORTED: THE " + what);
  ctl(kv::kISTOP) = -1;
}

// The kind of every equation for the stiffness parameter: the first node
// degree of freedom that carries it decides (0 a translation, 1 a rotation).
// Each equation's degree of freedom (1..6) and joint, at the first joint
// that carries it.
std::vector<std::uint8_t> equation_dofs(int neq, int nnode, std::vector<int>& joint) {
  std::vector<std::uint8_t> dof(static_cast<std::size_t>(neq), 0);
  joint.assign(static_cast<std::size_t>(neq), 0);
  const base::NodeTables t = base::node_tables();
  for (int n = 1; n <= nnode; ++n) {
    for (int j = 1; j <= 6; ++j) {
      const int e = t.id(n, j);
      if (e < 1 || e > neq || dof[static_cast<std::size_t>(e - 1)] != 0) continue;
      dof[static_cast<std::size_t>(e - 1)] = static_cast<std::uint8_t>(j);
      joint[static_cast<std::size_t>(e - 1)] = n;
    }
  }
  return dof;
}

std::vector<std::uint8_t> equation_kinds(const std::vector<std::uint8_t>& dofs) {
  std::vector<std::uint8_t> kind(dofs.size(), 0);
  for (std::size_t e = 0; e < dofs.size(); ++e) kind[e] = dofs[e] > 3 ? 1 : 0;
  return kind;
}

// The tables a pass over the elements reads: the step's increments and its
// load increments, the increments in double where the loop holds them.
elements::structure::Tables step_tables(const StepVectors& v, const double* udisp = nullptr) {
  return {.idisp = v.dudisp.at, .iload = v.dpload.at, .udisp = udisp, .udisp_step = true};
}

// A report option (ductility, maxima, damage) of every element in order.
void report_pass(int iopt, bool print, const StepVectors& v) {
  elements::structure::each(iopt, solution_mode(), step_tables(v), {.print = print});
}

void store_rsum(const std::array<float, 6>& rsum) {
  float* w = kv::ctl_rptr(kv::kRSUM);
  std::copy(rsum.begin(), rsum.end(), w);
}

}  // namespace

StepLoop::StepLoop(const Setup& s)
    : s_(s),
      v_(s.v),
      eq_{1, s.l2, s.l2 + 1, s.neq},
      model_{base::node_tables(), s.nnode, ctl(kv::kNCOS)},
      tr_d_(kv::trace('D')),
      tr_f_(kv::trace('F')),
      tr_g_(kv::trace('G')),
      tr_l_(kv::trace('L')),
      unbalance_{std::vector<double>(static_cast<std::size_t>(std::max(s.neq, 0)))} {}

solvers::SkylineMatrix StepLoop::stiffness() const {
  const std::int32_t* mdiag = kv::iptr(ctl(kv::kStiffMdiag));
  return {kv::skyptr(ctl(kv::kStiffValues)), mdiag, s_.neq > 0 ? mdiag[s_.neq] - 1 : 0};
}

SkylineView StepLoop::stiffness_view() const {
  return {kv::skyptr(ctl(kv::kStiffValues)), kv::iptr(ctl(kv::kStiffMdiag))};
}

// MSOLL on the solved equations with the current stiffness; the caller gets
// back false after a solver failure (ISTOP is then raised).
bool StepLoop::solve(int iopt, float* r) { return solve(iopt, r, false) == CorrectionSolve::ok; }

CorrectionSolve StepLoop::solve(int iopt, float* r, bool watch) {
  int l1 = 1;
  int l2 = s_.l2;
  const solvers::SkylineMatrix k = stiffness();
  float* w = kv::rptr(ctl(kv::kIZ));  // not used by reduction and back substitution
  const ElementPivotCheck check;  // a pivot of rounding looked at again against the elements
  const solvers::ScopedPivotCheck look_again(&check);
  if (solvers::msoll(iopt, tr_g_, s_.l2, s_.neq, 1, l1, l2, k, r, w, {}, {}) != solvers::SolveStatus::ok) {
    // A tangent that is not positive definite, met quietly: the stage
    // tells whether it is a limit point.
    if (watch) return CorrectionSolve::not_positive;
    ctl(kv::kISTOP) = -1;
    return CorrectionSolve::failed;
  }
  // A pivot that passed the zero test may still be too small for the loads:
  // the step ends as after a zero pivot.
  if (iopt == solvers::kBackSubstitute && !solution_finite(r, s_.l2, 1, s_.neq, "NLSTEP")) {
    ctl(kv::kISTOP) = -1;
    return CorrectionSolve::failed;
  }
  return CorrectionSolve::ok;
}

void StepLoop::run() {
  const int neq = s_.neq;
  kv::Solsta& st = kv::solsta();

  // Start of the solution. A solution that goes on from the totals an
  // earlier one left finds the members holding the energy of that work: it
  // counts that energy as input already done, so that its balance goes on
  // where the earlier one stopped.
  // Its strain energies start at those held too, so that its first history
  // record (step 0) and its first step's increments are those of the
  // structure it takes over.
  const double estrn = s_.continued ? static_cast<double>(kv::ctl_double(kv::kESTRN)) : 0.0;
  const double eplas = s_.continued ? static_cast<double>(kv::ctl_double(kv::kEPLAS)) : 0.0;
  for (int w = kv::kEINPUT; w <= kv::kEDAMP + 1; ++w) ctl(w) = 0;
  kv::ctl_double(kv::kEINPUT) = estrn + eplas;
  kv::ctl_double(kv::kESTRN) = estrn;
  kv::ctl_double(kv::kEPLAS) = eplas;
  const auto& kg = s_.kgdata;
  newkg_ = !(kg[1] == 0 || kg[2] == 0 || kg[3] == 0);
  kv::set_ctl_logical(kv::kNEWKG, newkg_);
  form_again_ = true;
  dofs_ = equation_dofs(neq, s_.nnode, joints_);
  kinds_ = equation_kinds(dofs_);
  // A step may be determined again: it holds its materials' messages until
  // the pass it keeps; however the solution ends, the next one starts clear.
  elements::structure::hold(true);
  struct Release {
    ~Release() {
      elements::structure::refuse();
      elements::structure::hold(false);
      kv::solsta().step_prediction = nullptr;
    }
  } release;
  sp_dpload_.assign(static_cast<std::size_t>(neq), 0.0f);
  sp_ptotal_.assign(v_.ptotal.v, v_.ptotal.v + neq);

  support_ = jloads(tr_d_, JointLoadModel{model_.nodes, s_.nnode, neq, 1, s_.l2}, v_.pjoint.v, false);
  if (s_.rec.neload > 0)
    elements::elload(tr_d_, s_.l2 + 1, s_.nelem, s_.rec.neload, neq, 1, v_.dudisp.at, v_.pelem.at,
                     kv::titles().ldlabl, false);
  if (s_.rec.nwrite > 0) {
    int n = s_.rec.nwrite;
    float t0 = 0.0f, dt = 0.0f;
    histry(kHistRecords, n, t0, dt);
  }
  st.istep = 0;
  unbal_ = s_.rec.unbal;

  LoadStep next;
  std::string bad;
  StepRead read = read_step_record(next, bad);
  if (read == StepRead::end_of_file) {
    fio::write_list(kOut, " *** ER", "ROR: THE FIRST LOAD-STEP RECORD OF THE STATIC NONLINEAR SOLUTION IS MISSING");
    kv::stop_run(1, "LOAD-STEP RECORD MISSING");
  }

  for (;;) {
    // An unreadable record ends the solution where it would come to work.
    if (read == StepRead::unreadable) {
      unreadable_step_record(bad);
      break;
    }
    const LoadStep work = next;
    if (work.closes()) break;
    read = read_step_record(next, bad);
    if (read == StepRead::end_of_file) {
      next.label = fit_label("END");
      next.target = work.target;
    }
    if (factor_ == work.target) continue;

    int nsub = work.nsub;
    Outcome o = Outcome::next;
    while (o == Outcome::next) o = step(work, next, nsub);
    if (o == Outcome::abandon) {
      // A solution cut short (a stop, a solver failure) still tells which of
      // its steps it left out of equilibrium or took in one pass.
      step_warnings();
      return;
    }
    if (o == Outcome::end_solution) {
      skip_to_closing_record(next, read);
      break;
    }
  }
  end_reports();
}

// A solution that ends before its list does (a limit point, a stop) reads
// the records left up to the closing one, so that the next command is read
// as a command and not the other way round.
void StepLoop::skip_to_closing_record(LoadStep& next, StepRead read) {
  int skipped = 0;
  std::string bad;
  while (read == StepRead::ok && !next.closes()) {
    ++skipped;
    read = read_step_record(next, bad);
  }
  if (skipped > 0)
    fio::write(kOut, "(/,5X,'*** THE SOLUTION ENDS BEFORE ITS LIST: ',A,' LOAD-STEP RECORD(S) LEFT UNUSED UP TO THE CLOSING ONE')",
               std::to_string(skipped));
}

StepLoop::Outcome StepLoop::step(const LoadStep& work, const LoadStep& next, int& nsub) {
  kv::Solsta& st = kv::solsta();

  // 1. Step number and caption.
  const int istep = ++st.istep;
  const std::string cap = step_caption(work.label, istep, work.target);
  kv::titles().ldlabl = cap;
  if (tr_d_ || tr_f_ || tr_g_ || tr_l_)
    trace_step_line(work.label, istep, work.target, form_again_, newkg_);

  // 2-3. Increment of the load factor.
  const float dfact_prev = dfact_;
  dfact_ = work.target - factor_;
  const bool equal_steps = work.pmax == 0.0f && work.dmax == 0.0f;
  if (nsub > 0 && equal_steps) dfact_ /= static_cast<float>(nsub);
  if (dfact_ == 0.0f) return Outcome::record_done;

  const bool applies = step_loads();
  facts_ = StepFacts{.applies_loads = applies, .loaded_before = loaded_step_taken_, .supports_drive = support_};
  component_failed_ = false;
  kv::solsta().step_prediction = nullptr;
  const StepOutcome predicted = solve_increment(cap);
  if (predicted == StepOutcome::limit_point)
    return refuse_at_limit_point(istep, EquilibriumStage::Result{.outcome = StepOutcome::limit_point});
  if (predicted != StepOutcome::converged) return Outcome::end_solution;
  prediction_.assign(v_.dudisp.v, v_.dudisp.v + s_.neq);
  kv::solsta().step_prediction = prediction_.data();
  bool last = false;
  if (const std::optional<Outcome> o = control_step(work, istep, dfact_prev, nsub, last)) return *o;
  if (!correct_unbalance(istep)) return Outcome::end_solution;
  const float urms = unbalance_norm();
  if (!real_finite(urms, "NLSTEP", "NORM OF UNBALANCED FORCE")) {
    ctl(kv::kISTOP) = -1;
    return Outcome::end_solution;
  }
  reference_loads(work, next);
  const bool printnow = istep % s_.rec.iprint == 0;
  // The step is judged on what the tangent predicts, before any element
  // takes it: a step the solution refuses leaves no trace in the element
  // states, their peaks and events, the totals, the peaks or the energies.
  predicted_reactions(cap);
  facts_.stiffness_turned = stiffness_turned(applies, dfact_prev);
  const EquilibriumStage::Result predicted_step = judged(EquilibriumStage::Result{});
  if (predicted_step.outcome == StepOutcome::limit_point) return refuse_at_limit_point(istep, predicted_step);
  // The elements take the step's share of their span loads.
  kv::solsta().element_load_step = dfact_;
  kv::solsta().element_load_total = factor_ + dfact_;
  kv::solsta().element_loads_stepped = true;
  const bool turns_back = dfact_prev * dfact_ < 0.0f;
  kv::solsta().step_turns_back = turns_back;
  const EquilibriumStage::Result taken = state_and_report(work, cap, urms, printnow, turns_back);
  kv::solsta().step_turns_back = false;
  if (taken.outcome == StepOutcome::limit_point) return refuse_at_limit_point(istep, taken);
  if (taken.outcome == StepOutcome::failed) return Outcome::abandon;
  step_taken_ = true;
  if (applies) loaded_step_taken_ = true;
  add_totals();
  equilibrium_check();
  if (!reactions(istep, cap, printnow)) return Outcome::end_solution;
  update_peaks();
  // Steps left out of equilibrium are told with their own counts.
  if (taken.outcome == StepOutcome::converged) {
    balanced_step_ = istep;
    note_sway_back(istep);
  }
  commit(istep, cap, printnow);
  kv::solsta().step_prediction = nullptr;
  return last ? Outcome::record_done : Outcome::next;
}

// A factorisation of the step met a tangent that is not positive definite
// (a pivot not above zero, or one of rounding alone) after a step that
// applied loads: the loads have passed a limit point. The step is refused and
// the solution ends as at a negative stiffness parameter (that of a singular
// tangent is 0.0); the run goes on.
StepLoop::Outcome StepLoop::refuse_at_limit_point(int istep, const EquilibriumStage::Result& limit) {
  if (no_state_near_) {
    no_state_near_note(istep);
    return Outcome::end_solution;
  }
  // The predicted step's stiffness parameter turned: the solution ends
  // before any element takes the step.
  if (limit.turned) {
    negative_sp_message(printable_sp(sp_), istep);
    capacity_line(factor_, istep - 1);
    return Outcome::end_solution;
  }
  if (limit.unbalanced) {
    unbalanced_limit_note(istep);
    capacity_line(factor_, istep - 1);
    return Outcome::end_solution;
  }
  negative_sp_message(0.0f, istep);
  capacity_line(factor_, istep - 1);
  limit_point_note(istep);
  return Outcome::end_solution;
}

// The caller gets back whether the step applies any load on the solved
// equations.
bool StepLoop::step_loads() {
  const int neq = s_.neq;
  const int l2 = s_.l2;
  const StepVectors& v = v_;

  // 4. Loads of the step.
  bool applies = false;
  for (int i = 0; i < l2; ++i) {
    v.dpload[i] = (v.pjoint[i] + v.pelem[i]) * dfact_;
    if (v.dpload[i] != 0.0f) applies = true;
  }
  for (int i = l2; i < neq; ++i) {
    v.dpload[i] = -dfact_ * v.pelem[i];
    v.dudisp[i] = dfact_ * v.pjoint[i];
  }
  return applies;
}

StepOutcome StepLoop::solve_increment(const std::string& cap) {
  const int neq = s_.neq;
  const int l2 = s_.l2;
  const StepVectors& v = v_;

  // 5. Tangent stiffness.
  bool formed = false;
  if (form_again_ || newkg_ || stiffened_) {
    stiffened_ = false;
    elements::structure::form(mode(), {.gather = true});
    formed = true;
    if (s_.kgdata[1] == 1) {
      newkg_ = false;  // the geometric stiffness of input loads does not change
      kv::set_ctl_logical(kv::kNEWKG, false);
    }
    if (tr_f_) {
      const SkylineView k = stiffness_view();
      base::skyprt(k.a, k.mdiag, neq, neq > 0 ? k.mdiag[neq] : 1, "GLOBAL STIFFNESS DUMP=7");
      base::prtmat(v.dpload.v, neq, 1, "LOAD MATRIX  DUMP=7");
    }
  }

  // 6. Support displacements as loads on the solved equations.
  if (support_) {
    std::fill(v.psupp.v, v.psupp.v + l2, 0.0f);
    rea_ctn(kSupportDisplacementLoads, tr_d_, eq_, v.psupp.v, v.dudisp.v, neq, 1, stiffness_view(), 1.0f, model_,
            cap, false, rsum_);
    for (int i = 0; i < l2; ++i) v.dpload[i] += v.psupp[i];
  }

  // A tangent without stiffness along an equation ends the step as a zero
  // pivot, whether the loads or the support displacements drive it (the
  // limit-point stop sees only the former).
  // Where it is a limit point it is met quietly.
  const bool watch = facts_.limit_at_tangent();
  std::optional<solvers::QuietZeroPivot> quiet;
  if (watch) quiet.emplace();
  if (formed && solvers::vanishing_diagonal("NLSTEP", 1, l2, stiffness(), kinds_.data()) != 0) {
    if (watch) return StepOutcome::limit_point;
    ctl(kv::kISTOP) = -1;
    return StepOutcome::failed;
  }

  // 7. Displacement increment.
  if (formed) keep_diagonal();
  std::copy(v.dpload.v, v.dpload.v + l2, v.dudisp.v);
  // Support displacements that drive the structure on from a state of
  // equilibrium may meet its tangent exactly where a pivot passes through
  // zero (a member turning past its buckling load, which a step of another
  // size would have met as a negative pivot and passed): that tangent is
  // singular at this state only, not the structure a mechanism.
  const bool bridges = formed && !watch && support_ && step_taken_;
  if (bridges) quiet.emplace();
  CorrectionSolve reduced = solve(formed ? solvers::kReduce : solvers::kReduceLoads, v.dudisp.v, watch || bridges);
  quiet.reset();
  if (bridges && reduced == CorrectionSolve::not_positive) reduced = bridge_singular_tangent();
  if (reduced == CorrectionSolve::not_positive) return StepOutcome::limit_point;
  if (reduced != CorrectionSolve::ok) return StepOutcome::failed;
  // A negative pivot of full size passes the zero test. Before any step the
  // structure has no state of equilibrium to go on from (a column past its
  // buckling load, a member past its peak): it is a mechanism, as a zero
  // pivot there is, not a limit point the loads have reached.
  if (!step_taken_ && solvers::negative_pivot("NLSTEP", 1, l2, stiffness()) != 0) {
    ctl(kv::kISTOP) = -1;
    return StepOutcome::failed;
  }
  // The state's stability is read from its own tangent, not from one
  // stiffened to bridge a singular pivot.
  if (formed && !stiffened_) note_unstable_state(kv::solsta().istep);
  if (!solve(solvers::kBackSubstitute, v.dudisp.v)) return StepOutcome::failed;
  // The increment takes the unsymmetric rest of members' tangents as the
  // corrections do (a cracked R/C member lengthens as it sways, which the
  // symmetric part halves): the step starts nearer its equilibrium, often
  // within the tolerance (where the unbalance is dropped, the stage still
  // takes one correction: see EquilibriumStage::run).
  predictor_refined_ = false;
  if (formed && !elements::structure::remainder().empty()) {
    size_equilibrium_vectors();
    for (int i = 0; i < l2; ++i) rhs_[static_cast<std::size_t>(i)] = v.dpload[i];
    if (!refine(rhs_.data(), v.dudisp.v, sdelta_.data(), static_cast<std::size_t>(neq))) return StepOutcome::failed;
    for (std::size_t i = 0; i < static_cast<std::size_t>(l2); ++i) {
      predicted_rest_[i] = rhs_[i] - sdelta_[i];
      predictor_refined_ = predictor_refined_ || predicted_rest_[i] != 0.0;
    }
  }
  if (tr_f_) base::prtmat(v.dudisp.v, neq, 1, "DISPLACEMENT  DUMP=7");
  refine_increment();
  return StepOutcome::converged;
}

// The predictor's increment refined in double: residuals formed with the
// element-by-element product and solved with the float factors, while they
// fall. The float increment stays what the loop goes on with; rest_ keeps
// the difference. A tangent with an unsymmetric rest or a stiffened one is
// not the element stiffnesses' product: its increment is left as solved.
void StepLoop::refine_increment() {
  constexpr double kRefined = 1.0e-12;  // of the product's size
  constexpr int kMaxPasses = 30;
  const std::size_t neq = static_cast<std::size_t>(s_.neq);
  const std::size_t l2 = static_cast<std::size_t>(s_.l2);
  const StepVectors& v = v_;
  rest_valid_ = false;
  rest_dux_valid_ = false;
  if (l2 == 0 || predictor_refined_ || stiffened_) return;
  for (std::vector<double>* w : {&rest_, &rest_dux_, &ud_, &ku_, &refine_work_}) w->assign(neq, 0.0);
  seen_.resize(neq);
  // The restrained rows' displacements are in the loads already.
  std::vector<double>& u = ud_;
  for (std::size_t i = 0; i < l2; ++i) u[i] = v.dudisp[static_cast<int>(i)];
  std::vector<double>& r = rest_;
  const solvers::SkylineMatrix k = stiffness();
  double size = 0.0;
  double first = 0.0;
  double last = 0.0;
  double residual = 0.0;
  for (int pass = 0;; ++pass) {
    element_product(ProductMatrix::stiffness, u.data(), ku_.data());
    double rr = 0.0;
    for (std::size_t i = 0; i < l2; ++i) {
      r[i] = static_cast<double>(v.dpload[static_cast<int>(i)]) - ku_[i];
      rr += r[i] * r[i];
    }
    if (pass == 0)
      for (std::size_t i = 0; i < l2; ++i) size += ku_[i] * ku_[i];
    residual = std::sqrt(rr);
    if (!std::isfinite(residual)) return;
    if (pass == 0) first = residual;
    if (rr == 0.0 || pass == kMaxPasses ||
        (pass > 0 && (residual <= kRefined * std::sqrt(size) || !(residual < 0.9 * last))))
      break;
    last = residual;
    if (solvers::solve_reduced_double(s_.l2, k.a, k.mdiag, r.data(), refine_work_.data()) != 0) return;
    for (std::size_t i = 0; i < l2; ++i) u[i] += r[i];
  }
  // Factors of another matrix than the elements' (a tangent formed since)
  // take it away from the increment: the float one stands.
  if (residual > first) return;
  for (std::size_t i = 0; i < neq; ++i) r[i] = i < l2 ? u[i] - v.dudisp[static_cast<int>(i)] : 0.0;
  rest_valid_ = true;
  rest_taken();
}

// Whether rest_ holds for the float increment as it stands.
bool StepLoop::rest_current() const {
  return rest_valid_ && std::equal(seen_.begin(), seen_.end(), v_.dudisp.v);
}

void StepLoop::rest_taken() { std::copy(v_.dudisp.v, v_.dudisp.v + s_.neq, seen_.begin()); }

// The increment in double for the members' forces; null where there is none
// for the increment as it stands.
void StepLoop::determine_state() {
  const StepVectors& v = v_;
  const elements::structure::Determined d = elements::structure::determine(
      mode(), step_tables(v, increment_in_double()), unbalance_.begin_pass());
  if (d.unbalanced) unbalance_.touched = true;
  unbalance_.publish(v.funbal.v, false);
  if (d.failed) component_failed_ = true;
  form_again_ = d.tangent_changed;
}

const double* StepLoop::increment_in_double() {
  if (!rest_current()) return nullptr;
  for (std::size_t i = 0; i < ud_.size(); ++i) ud_[i] = static_cast<double>(v_.dudisp[static_cast<int>(i)]) + rest_[i];
  return ud_.data();
}

// The caller gets back the outcome that ends the step here, or nothing when
// the step goes on; last says whether this step reaches the record's target.
std::optional<StepLoop::Outcome> StepLoop::control_step(const LoadStep& work, int istep, float dfact_prev,
                                                        int& nsub, bool& last) {
  const int neq = s_.neq;
  const int l2 = s_.l2;
  const StepVectors& v = v_;
  kv::Solsta& st = kv::solsta();

  // 8. Step-size control over the free equations.
  float pm = 0.0f;
  float dm = 0.0f;
  for (int i = s_.ncond; i < l2; ++i) {
    pm = std::max(pm, std::fabs(v.dpload[i]));
    dm = std::max(dm, std::fabs(v.dudisp[i]));
  }
  const StepSize size = step_size(pm, dm, work.pmax, work.dmax, nsub);
  if (size.scaled) {
    dfact_ /= size.ratio;
    const bool rest = rest_current();
    for (int i = 0; i < neq; ++i) {
      v.psupp[i] /= size.ratio;
      v.dpload[i] /= size.ratio;
      const double whole = rest ? v.dudisp[i] + rest_[static_cast<std::size_t>(i)] : 0.0;
      v.dudisp[i] /= size.ratio;
      if (rest) rest_[static_cast<std::size_t>(i)] = whole / size.ratio - v.dudisp[i];
    }
    if (rest) rest_taken();
    if (predictor_refined_)
      for (int i = 0; i < l2; ++i) predicted_rest_[static_cast<std::size_t>(i)] /= size.ratio;
  }
  last = size.last;
  nsub = size.nsub;

  // An increment below the float spacing of the factor would repeat this
  // step for ever: the record ends here.
  if (factor_ + dfact_ == factor_) {
    fio::write(kOut, "(/,5X,'*** STEP',A,': THE INCREMENT',1P,E12.4,' CANNOT CHANGE THE LOAD FACTOR',E12.4,/,"
                     "5X,'*** THE LOAD-STEP RECORD ',A,' ENDS HERE, SHORT OF ITS TARGET',E12.4)",
               fio::int_field(istep, 6), dfact_, factor_, work.label, work.target);
    kv::note_fault(kv::Fault::input_warning, "LOAD-STEP RECORD ENDS SHORT OF ITS TARGET: ITS INCREMENT CANNOT CHANGE THE FACTOR");
    --st.istep;
    dfact_ = dfact_prev;
    return Outcome::record_done;
  }
  // Steps of this size to the target, on top of those taken: a count or an
  // increment that would run for hours ends the solution before the step.
  if (!steps_within_limit(istep - 1 + std::fabs((static_cast<double>(work.target) - factor_) / dfact_),
                          "LOAD-STEP RECORD")) {
    ctl(kv::kISTOP) = -1;
    return Outcome::end_solution;
  }
  return std::nullopt;
}

// The caller gets back false after a solver failure.
bool StepLoop::correct_unbalance(int istep) {
  const int neq = s_.neq;
  const int l2 = s_.l2;
  const StepVectors& v = v_;

  // 9. Unbalanced-force switch.
  if (s_.rec.unbal) {
    const UnbalancedSwitch sw = unbalanced_switch(unbal_, sp_, s_.rec.splimit);
    if (sw == UnbalancedSwitch::off) {
      unbal_ = false;
      unbalanced_note(false, printable_sp(sp_), s_.rec.splimit, istep);
    } else if (sw == UnbalancedSwitch::on) {
      unbal_ = true;
      unbalanced_note(true, printable_sp(sp_), s_.rec.splimit, istep);
    }
  }

  // 10. Correction for the forces the elements could not carry last step.
  if (unbal_) {
    for (int i = 0; i < neq; ++i) v.punbal[i] = -v.funbal[i];
    for (int i = 0; i < l2; ++i) v.uunbal[i] = -v.funbal[i];
    std::fill(v.uunbal.v + l2, v.uunbal.v + neq, 0.0f);
    if (tr_f_) base::prtmat(v.punbal.v, neq, 1, "UNBALANCED LOAD MATRIX");
    if (!solve(solvers::kReduceLoads, v.uunbal.v)) return false;
    if (!solve(solvers::kBackSubstitute, v.uunbal.v)) return false;
    if (tr_f_) base::prtmat(v.uunbal.v, neq, 1, "UNBALANCED DISPLACEMENT");
    const bool rest = rest_current();
    for (int i = 0; i < l2; ++i) {
      const double whole = rest ? v.dudisp[i] + rest_[static_cast<std::size_t>(i)] + v.uunbal[i] : 0.0;
      v.dudisp[i] += v.uunbal[i];
      if (rest) rest_[static_cast<std::size_t>(i)] = whole - v.dudisp[i];
    }
    if (rest) rest_taken();
    for (int i = l2; i < neq; ++i) v.dpload[i] -= v.punbal[i];
  }
  return true;
}

float StepLoop::unbalance_norm() {
  const int neq = s_.neq;
  const StepVectors& v = v_;

  // 11. Norm of the unbalanced forces; the elements fill them again.
  // Squares of forces beyond about 1.8e19 overflow a float; every one fits a double.
  double sumsq = 0.0;
  for (int i = 0; i < neq; ++i) sumsq += static_cast<double>(v.funbal[i]) * v.funbal[i];
  const float urms = neq > 0 ? static_cast<float>(std::sqrt(sumsq / neq)) : 0.0f;
  std::fill(v.funbal.v, v.funbal.v + neq, 0.0f);
  return urms;
}

void StepLoop::reference_loads(const LoadStep& work, const LoadStep& next) {
  const int neq = s_.neq;
  const StepVectors& v = v_;

  // 12. Reference and reversal loads.
  if (!reference_taken_) {
    for (int i = 0; i < neq; ++i) v.pref[i] = v.prevrs[i] = v.pjoint[i] + v.pelem[i];
    revfac_ = 2.0f;
    prevrs_set_ = true;
  } else if (load_reverses(factor_, dfact_, work.target, next.target)) {
    revfac_ = -revfac_;
    for (int i = 0; i < neq; ++i) v.prevrs[i] = revfac_ * (v.pjoint[i] + v.pelem[i]);
    prevrs_set_ = true;
  } else if (prevrs_set_) {
    std::fill(v.prevrs.v, v.prevrs.v + neq, 0.0f);
    prevrs_set_ = false;
  }
}

void StepLoop::keep_diagonal() {
  const solvers::SkylineMatrix k = stiffness();
  const std::size_t n = static_cast<std::size_t>(s_.neq);
  kdiag_.resize(n);
  for (std::size_t j = 0; j < n; ++j) kdiag_[j] = k.a[k.mdiag[j] - 1];
}

// The step's increment through a tangent found singular by a support-driven
// step: solved with the tangent stiffened on its diagonal by a small share of
// each diagonal's magnitude (more where that share meets a pivot of zero
// too), which leaves the stiff directions' increments within that share of
// the tangent's; the stage's corrections then take the step to its
// equilibrium with the tangents of its trial states, and the next step forms
// the committed tangent again. Where no stiffening factorises, the tangent is
// solved as it stands, for the solver to report the pivot.
CorrectionSolve StepLoop::bridge_singular_tangent() {
  constexpr double kShares[] = {1.0e-3, 1.0e-2, 1.0e-1};
  const int l2 = s_.l2;
  const StepVectors& v = v_;
  stiffened_ = true;
  const auto form_committed = [this] {
    elements::structure::form(mode(), {.gather = true});
  };
  for (const double share : kShares) {
    form_committed();
    const solvers::SkylineMatrix k = stiffness();
    for (int i = 0; i < l2; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      k.a[k.mdiag[j] - 1] += static_cast<float>(share * std::fabs(kdiag_[j]));
    }
    std::copy(v.dpload.v, v.dpload.v + l2, v.dudisp.v);
    const solvers::QuietZeroPivot quiet;
    const CorrectionSolve reduced = solve(solvers::kReduce, v.dudisp.v, true);
    if (reduced != CorrectionSolve::not_positive) return reduced;
  }
  form_committed();
  std::copy(v.dpload.v, v.dpload.v + l2, v.dudisp.v);
  return solve(solvers::kReduce, v.dudisp.v, false);
}

void StepLoop::size_equilibrium_vectors() {
  const std::size_t n = static_cast<std::size_t>(s_.neq);
  for (std::vector<double>* w : {&load_, &dux_, &prod_, &sdelta_, &predicted_rest_, &rhs_, &whole_load_})
    w->resize(n);
  for (std::vector<float>* w : {&delta_, &taken_reactions_, &best_dudisp_, &part_dudisp_, &first_dudisp_})
    w->resize(n);
}

// The step's increment or a correction x, solved with the factors as they
// stand for rhs on the solved rows, takes the unsymmetric rest of members'
// tangents too (see TangentRemainderRefinement). A acts on x's first
// `columns` rows. sx gets S x on the solved rows. False after a solver
// failure.
bool StepLoop::refine(const double* rhs, float* x, double* sx, std::size_t columns) {
  auto solve_symmetric = [this](float* r) {
    return solve(solvers::kReduceLoads, r) && solve(solvers::kBackSubstitute, r);
  };
  return remainders_.refine(rhs, x, sx, static_cast<std::size_t>(s_.l2), columns, 1.0, solve_symmetric);
}


// 14. The reaction increments that the tangent predicts on the restrained
// equations (K times the increment, which the stiffness parameter takes),
// and 16. the applied load increment again on the solved equations. Neither
// depends on the element states.
void StepLoop::predicted_reactions(const std::string& cap) {
  const int neq = s_.neq;
  const StepVectors& v = v_;
  rea_ctn(kFormReactions, tr_d_, eq_, v.dpload.v, v.dudisp.v, neq, 1, stiffness_view(), 1.0f, model_, cap, false,
          rsum_);
  if (support_)
    for (int i = 0; i < s_.l2; ++i) v.dpload[i] -= v.psupp[i];
  for (int i = s_.l2; i < neq; ++i) sp_dpload_[static_cast<std::size_t>(i)] = v.dpload[i];
}

// 19. The stiffness parameter of the predicted step; the caller gets back
// whether it says the loads have passed a limit point.
bool StepLoop::stiffness_turned(bool applies, float dfact_prev) {
  const int neq = s_.neq;
  const StepVectors& v = v_;
  // The totals the step would reach: the applied loads on the solved
  // equations, the predicted reactions on the restrained ones.
  for (int i = 0; i < s_.l2; ++i) {
    sp_dpload_[static_cast<std::size_t>(i)] = v.dpload[i];
    sp_ptotal_[static_cast<std::size_t>(i)] = v.ptotal[i] + v.dpload[i];
  }
  for (int i = s_.l2; i < neq; ++i) sp_ptotal_[static_cast<std::size_t>(i)] += sp_dpload_[static_cast<std::size_t>(i)];
  const std::span<const float> dp(sp_dpload_);
  const std::span<const float> du(v.dudisp.v, static_cast<std::size_t>(neq));
  const std::span<const float> pt(sp_ptotal_);
  const bool first = !reference_taken_;
  const float sp = stiffness_parameter(first, dp, du, pt, kinds_, spref_);
  reference_taken_ = true;
  const float sp_prev = sp_;
  sp_ = sp;
  // A solution whose first step already loads a structure past its limit
  // point (one that goes on from an earlier solution) has no increment
  // before it: its reference is negative.
  return passed_limit_point(applies, support_, sp_prev, sp, dfact_prev, dfact_) ||
         (first && starts_past_limit_point(applies, support_, sp));
}

// The step's outcome as the facts of the step make it (the one place the
// loop has a limit point decided): met is what the predictor or the stage
// found.
EquilibriumStage::Result StepLoop::judged(EquilibriumStage::Result met) {
  float step_load = 0.0f;
  for (int i = 0; i < s_.l2; ++i) step_load = std::max(step_load, std::fabs(v_.dpload[i]));
  facts_.step_load = step_load;
  facts_.failure_noted = component_failed_ || elements::structure::notices_held();
  return EquilibriumStage::classify(met, facts_);
}

EquilibriumStage::Result StepLoop::state_and_report(const LoadStep& work, const std::string& cap, float urms,
                                                   bool printnow, bool unloads) {
  const int neq = s_.neq;
  const int l2 = s_.l2;
  const StepVectors& v = v_;

  // 13. State determination of every element, brought into equilibrium
  // but where the unbalanced-force correction is switched off near a limit
  // point (UNBAL decides only what is done with what is left).
  determine_state();
  const bool asked = form_again_;
  // What the increment's unsymmetric rest took of the load (the symmetric
  // stiffness times the increment leaves it out) is unbalance too.
  if (predictor_refined_) {
    for (int i = 0; i < l2; ++i) unbalance_.sums[static_cast<std::size_t>(i)] -= predicted_rest_[static_cast<std::size_t>(i)];
    unbalance_.touched = true;
    unbalance_.publish(v.funbal.v, false);
  }
  // A step whose loads turn back unloads the elements: it is no step near a
  // limit point, and is brought into equilibrium whatever SPLIMIT says.
  // The one case of "SOL" 4 taken in one pass: a step in the SPLIMIT zone.
  const bool one_pass = splimit_zone() && !unloads;
  const EquilibriumStage::Result res = one_pass ? EquilibriumStage::Result{} : equilibrium(unloads);
  if (one_pass) {
    const bool left = left_tangent();
    const int istep = kv::solsta().istep;
    if (asked || left) one_pass_.note(istep, "SPLIMIT HAS SWITCHED THE CORRECTION OFF");
    if (left && !unbal_) one_pass_.dropped.note(istep, base::largest_force_and_moment(v_.funbal.v, 0, static_cast<std::size_t>(s_.l2)));
  }
  // A refused step keeps nothing of its passes.
  if (res.outcome == StepOutcome::limit_point) {
    elements::structure::refuse();
    return res;
  }
  // What the elements' materials noted in the pass the step keeps.
  elements::structure::keep();
  // A step that ended the solution (an element's force that is no number, a
  // member that ended it) is no result: nothing of it is reported.
  const EquilibriumStage::Result ended{.outcome = StepOutcome::failed};
  if ((res.outcome != StepOutcome::converged && res.outcome != StepOutcome::unconverged) ||
      (ctl(kv::kISTOP) & 1) != 0)
    return ended;

  // K times the increment is what the elements were predicted to carry; what
  // they did not carry of it at the supports is the restrained rows of this
  // step's unbalance, so the reactions are the supports' share of the element
  // forces themselves. (The correction of the step before reached them at
  // that step already.) The stiffness parameter kept the predicted
  // increments, which steer the solution.
  for (int i = l2; i < neq; ++i) {
    v.dpload[i] += v.funbal[i];
    if (unbal_) v.dpload[i] += v.punbal[i];
  }

  // 15. Geometric-stiffness trace and the step header.
  if (tr_f_ && s_.kgdata[3] == 2 && ctl(kv::kGeoValues) > 0) {
    fio::write_list(kOut, "*----- INCRIMENTAL FORCE DUE TO KG ");
    std::fill(v.kgwork.v, v.kgwork.v + neq, 0.0f);
    const std::int32_t* mdg = kv::iptr(ctl(kv::kGeoMdiag));
    solvers::skymul(true, true, neq > 0 ? mdg[neq] - 1 : 0, neq, s_.ncond + 1, l2, s_.ncond + 1, l2, mdg,
                    kv::skyptr(ctl(kv::kGeoValues)), v.kgwork.v, v.dudisp.v);
  }
  if (printnow)
    pager_.step_header(cap, work.target, factor_ + dfact_, dfact_, factor_, work.pmax, work.dmax, urms);

  // 17. Step report and energy balance. The scratch vector above the tables
  // stands for the quantities a static solution does not have.
  float* zero = kv::rptr(ctl(kv::kIZ));
  std::fill(zero, zero + neq, 0.0f);
  StepReport rep;
  rep.ncond = s_.ncond;
  rep.ncf = l2;
  rep.neq = neq;
  rep.trace = tr_l_;
  rep.dynamic = false;
  rep.print = printnow;
  rep.kgdata3 = s_.kgdata[3];
  rep.nelem = s_.nelem;
  rep.dt = 0.0f;
  rep.sumub = rep.sumrc = rep.dsumrc = rep.sumfd = rep.dsumfd = zero6_.data();
  rep.fdamp = rep.dfdamp = rep.fd = rep.dfd = zero;
  rep.a = rep.da = zero;
  rep.v = v.pref.v;
  rep.dv = v.prevrs.v;
  rep.d = v.utotal.v;
  rep.dd = v.dudisp.v;
  rep.p = v.ptotal.v;
  rep.dp = v.dpload.v;
  rep.unbal_in = unbal_ ? v.punbal.v : nullptr;
  rep.unbal_out = unbal_ ? v.funbal.v : nullptr;
  rep.work1 = v.work1.v;
  rep.work2 = v.work2.v;
  rep.nodes = model_.nodes;
  rep.nnode = s_.nnode;
  element_energies_.resize(2 * static_cast<std::size_t>(std::max(s_.nelem, 0)));
  rep.element_energies = element_energies_.data();
  note_path_balance(thprnt(rep), asked || res.formed);
  energies_found_ = true;
  return (ctl(kv::kISTOP) & 1) == 0 ? res : ended;
}

// A step whose elements leave as much force unbalanced on the joints as the
// loads and reactions it is under, or more, has no sound state: it is said in
// the report, and the run counts it as a fault once per solution. At a step
// back to zero load both are rounding: there the measure is a share of the
// loads and reactions the solution has carried. (A step past a limit point
// ends the solution with its own message before this.)
void StepLoop::equilibrium_check() {
  constexpr double kCarriedShare = 1.0e-3;
  const StepVectors& v = v_;
  double unbalanced = 0.0;
  for (int i = 0; i < s_.l2; ++i) unbalanced += static_cast<double>(v.funbal[i]) * v.funbal[i];
  double now = 0.0;
  double carried = 0.0;
  for (int i = 0; i < s_.neq; ++i) {
    const double p = v.ptotal[i];
    const double peak = v.ppeak[i];
    now += p * p;
    carried += peak * peak;
  }
  const double applied = std::max(now, kCarriedShare * kCarriedShare * carried);
  // As large as the loads, up to the rounding of the sums: the elements carry
  // (almost) nothing of them.
  constexpr double kRounding = 1.0e-4;
  if (unbalanced == 0.0 || !(std::sqrt(unbalanced) >= (1.0 - kRounding) * std::sqrt(applied))) return;
  const int istep = kv::solsta().istep;
  fio::write(kOut, "(/,1X,'*** STEP',A,': THE UNBALANCED JOINT FORCES',1P,E12.4,' REACH THE LOADS AND REACTIONS',"
                   "E12.4,/,1X,'    THE STEP IS NOT IN EQUILIBRIUM: ITS RESULTS ARE NOT A SOUND STATE',/)",
             fio::int_field(istep, 6), static_cast<float>(std::sqrt(unbalanced)), static_cast<float>(std::sqrt(applied)));
  if (out_of_balance_) return;
  out_of_balance_ = true;
  kv::note_fault(kv::Fault::solution_error,
                 fio::format("('STEP',A,': THE UNBALANCED JOINT FORCES REACH THE LOADS AND REACTIONS')", fio::int_field(istep, 6)));
}

// 18. Totals of the accepted step.
void StepLoop::add_totals() {
  const StepVectors& v = v_;
  for (int i = 0; i < s_.neq; ++i) {
    v.ptotal[i] += v.dpload[i];
    v.utotal[i] += v.dudisp[i];
  }
}

// The peaks, once the step has its reactions: a step that ends the solution
// before it stays out of them.
void StepLoop::update_peaks() {
  const StepVectors& v = v_;
  for (int i = 0; i < s_.neq; ++i) {
    if (std::fabs(v.upeak[i]) < std::fabs(v.utotal[i])) v.upeak[i] = v.utotal[i];
    if (std::fabs(v.ppeak[i]) < std::fabs(v.ptotal[i])) v.ppeak[i] = v.ptotal[i];
  }
}

// The caller gets back false when the resultant is not finite.
bool StepLoop::reactions(int istep, const std::string& cap, bool printnow) {
  const int neq = s_.neq;
  const int l2 = s_.l2;
  const StepVectors& v = v_;

  // 20. Displacements, reactions and their resultant.
  if (printnow) {
    pager_.check(s_.nn6, istep, cap, false);
    prtdsp(kPerColumn, model_, neq, 1, l2, v.utotal.v, "DISPLACEMENTS", cap, false);
    pager_.check(s_.nrn7, istep, cap, true);
  }
  rea_ctn(kReactionReport, printnow, eq_, v.ptotal.v, v.utotal.v, neq, 1, stiffness_view(), 1.0f, model_, cap,
          false, rsum_);
  // A sum beyond the REAL range has ended the solution with its message.
  if (!std::all_of(rsum_.begin(), rsum_.end(), [](float x) { return std::isfinite(x); })) return false;
  store_rsum(rsum_);
  // The squares are formed in double: a finite resultant may have squares
  // beyond the REAL range.
  auto length3 = [](double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); };
  const double rf_d = length3(rsum_[0], rsum_[1], rsum_[2]);
  const double rm_d = length3(rsum_[3], rsum_[4], rsum_[5]);
  if (!real_finite(rf_d, "NLSTEP", "RESULTANT OF REACTIONS") || !real_finite(rm_d, "NLSTEP", "RESULTANT OF REACTIONS")) {
    ctl(kv::kISTOP) = -1;
    return false;
  }
  const float rf = static_cast<float>(rf_d);
  const float rm = static_cast<float>(rm_d);
  rfmax_ = std::max(rfmax_, rf);
  rmmax_ = std::max(rmmax_, rm);
  if (printnow) resultant_line(rf, rm, false);
  for (std::size_t k = 0; k < 6; ++k)
    if (std::fabs(rpeak_[k]) < std::fabs(rsum_[k])) rpeak_[k] = rsum_[k];
  // Past the limit-point test: a step the solution refuses is not kept.
  global_.track(model_, eq_, nullptr, v.utotal.v, nullptr, nullptr, v.ptotal.v);
  return true;
}

void StepLoop::commit(int istep, const std::string& cap, bool printnow) {
  const StepVectors& v = v_;

  // 21. Commit, each element followed by the limit-state points it reached.
  if (printnow) pager_.check(s_.nel4, istep, cap, false);
  elements::structure::commit(
      solution_mode(), {.idisp = v.dudisp.at, .iload = v.dpload.at},
      {.print = printnow,
       .energies = energies_found_ ? element_energies_.data() : nullptr,
       .after = [](void* step, int) { report_limit_states(*static_cast<int*>(step)); },
       .context = &istep});
  energies_found_ = false;

  // 22. Ductilities.
  if (printnow) pager_.check(s_.nel4, istep, cap, false);
  report_pass(elements::kEleDuct, printnow, v);

  // 23. History records.
  if (s_.rec.nwrite > 0 && istep % s_.rec.nwrite == 0) {
    int n = s_.rec.nwrite;
    float t0 = 0.0f, dt = 0.0f;
    histry(kHistRecords, n, t0, dt);
  }

  // 24. Load factor reached.
  factor_ += dfact_;
}

// The input energy of a step is the trapezoid of its end loads over its
// displacement increment; an element that yields or turns back within the
// step books its work along its path, split there. The two differ by what
// the bend of the path within the step holds, which the balance shows as
// error: a step whose share of it passes 1 % of the input is noted.
void StepLoop::note_path_balance(const StepEnergies& e, bool tangent_changed) {
  constexpr double kInputShare = 0.01;
  const double einput = kv::ctl_double(kv::kEINPUT);
  const double path = static_cast<double>(e.destrn) + e.deplas - e.dein;
  if (path_balance_.first == 0) {
    if (!tangent_changed || !std::isfinite(path) || !(std::fabs(path) > kInputShare * std::fabs(einput))) return;
    path_balance_.first = kv::solsta().istep;
  }
  if (std::isfinite(e.pcterr) && std::fabs(e.pcterr) > std::fabs(path_balance_.worst)) path_balance_.worst = e.pcterr;
}

StepLoop::Drive StepLoop::drive() const {
  Drive d;
  if (!support_ || facts_.applies_loads) return d;
  for (int i = s_.l2; i < s_.neq; ++i) {
    const int dof = dofs_[static_cast<std::size_t>(i)];
    if (dof < 1 || dof > 3 || !(std::fabs(v_.pjoint[i]) > 0.0f)) continue;
    const float du = dfact_ * v_.pjoint[i];
    if (std::fabs(du) > std::fabs(d.du)) d = Drive{dof, du};
  }
  return d;
}

// A free joint that sways against the driven displacement by more than a
// share of its step left the branch the path followed: the path turned back
// there (a storey snapping back under a driven roof), which the step crossed
// in equilibrium. A step of another size crosses it elsewhere, or ends out of
// it, and the steps after it may go on along another branch.
void StepLoop::note_sway_back(int istep) {
  constexpr float kShare = 0.01f;  // of the drive's step: more than rounding
  const Drive d = drive();
  if (d.dof == 0) return;
  int row = -1;
  float back = kShare * std::fabs(d.du);
  for (int i = s_.ncond; i < s_.l2; ++i) {
    if (dofs_[static_cast<std::size_t>(i)] != d.dof) continue;
    const float du = v_.dudisp[i];
    if (du * d.du < 0.0f && std::fabs(du) > back) {
      back = std::fabs(du);
      row = i;
    }
  }
  if (row < 0 || last_noted_ == istep) return;
  last_noted_ = istep;
  left_branch_.note(istep, row + 1, false);
}

// A tangent formed from the state step istep - 1 accepted in equilibrium,
// with the driven displacements held, with a negative pivot at a joint free
// to sway along the drive's translation: that state is not stable, the path
// passed a fold or a branch point there, and the structure would jump from
// it. Noted for that step with the joint's sway. (The pivot that shows it
// may be any of the joint's equations, or another joint's: the elimination's
// order decides. A negative pivot at a joint the drive holds is a member's
// own, e.g. a section past its peak under a driven tip, and is not this.)
void StepLoop::note_unstable_state(int istep) {
  const Drive d = drive();
  if (d.dof == 0 || !step_taken_ || istep - 1 == last_noted_ || istep - 1 != balanced_step_) return;
  const solvers::SkylineMatrix k = stiffness();
  const base::NodeTables t = base::node_tables();
  bool negative = false;
  for (int j = s_.ncond + 1; j <= s_.l2 && !negative; ++j) {
    if (!(k.a[k.mdiag[j - 1] - 1] < 0.0f)) continue;
    const int joint = joints_[static_cast<std::size_t>(j - 1)];
    const int sway = joint > 0 ? static_cast<int>(t.id(joint, d.dof)) : 0;
    negative = sway > s_.ncond && sway <= s_.l2;
  }
  if (!negative) return;
  // The sway that moves most in the tangent's softest mode (a few inverse
  // iterations from all the free sways along the drive; rare, so the
  // vectors are made here): the joint that would jump.
  const std::size_t l2 = static_cast<std::size_t>(s_.l2);
  std::vector<double> x(l2, 0.0), z(l2, 0.0);
  for (std::size_t i = static_cast<std::size_t>(s_.ncond); i < l2; ++i) x[i] = dofs_[i] == d.dof ? 1.0 : 0.0;
  int row = 0;
  for (int pass = 0; pass < 3; ++pass) {
    if (solvers::solve_reduced_double(s_.l2, k.a, k.mdiag, x.data(), z.data()) != 0) return;
    double largest = 0.0;
    for (std::size_t i = 0; i < l2; ++i) {
      if (!std::isfinite(x[i])) return;
      largest = std::max(largest, std::fabs(x[i]));
    }
    if (!(largest > 0.0)) return;
    row = 0;
    double sway = 0.0;
    for (std::size_t i = 0; i < l2; ++i) {
      x[i] /= largest;
      if (i >= static_cast<std::size_t>(s_.ncond) && dofs_[i] == d.dof && std::fabs(x[i]) > sway) {
        sway = std::fabs(x[i]);
        row = static_cast<int>(i) + 1;
      }
    }
  }
  if (row == 0) return;
  last_noted_ = istep - 1;
  left_branch_.note(istep - 1, row, true);
}

void StepLoop::step_warnings() {
  report_unconverged(unconverged_, kMaxCorrections, "STATIC NONLINEAR SOLUTION");
  if (turned_back_.count > 0) turned_back_note(turned_back_.count, turned_back_.first, turned_back_.equation);
  if (left_branch_.count > 0)
    left_branch_note(left_branch_.count, left_branch_.first, left_branch_.equation, left_branch_.unstable);
  report_one_pass(one_pass_, "STATIC NONLINEAR SOLUTION");
  if (path_balance_.first > 0)
    fio::write(kOut,
               "(/,5X,'*** STATIC NONLINEAR SOLUTION: THE ENERGY BALANCE IS APPROXIMATE WHERE AN ELEMENT YIELDS OR ',"
               "'TURNS BACK WITHIN A STEP, FIRST AT STEP',A,/,"
               "5X,'    THE INPUT ENERGY TAKES THE TRAPEZOID OF EACH STEP''S END LOADS, THE ELEMENTS BOOK THEIR WORK ',"
               "'ALONG THEIR PATH, SPLIT AT THE EVENT',/,"
               "5X,'    THE LARGEST RELATIVE ERROR FROM THERE ON:',1P,E12.4,'%; SMALLER STEPS THERE KEEP IT SMALLER')",
               fio::int_field(path_balance_.first, 6), path_balance_.worst);
}

void StepLoop::end_reports() {
  const int neq = s_.neq;
  step_warnings();
  if (s_.rec.nwrite > 0) {
    int n = s_.rec.nwrite;
    float t0 = 0.0f, dt = 0.0f;
    histry(kHistClose, n, t0, dt);
  }
  pager_.set_lines(s_.nn6 + 4);
  step_page_header(0, "MAXIMUM DISPLACEMENTS");
  prtdsp(kEnvelope, model_, neq, 1, s_.l2, v_.upeak.v, "DISPLACEMENTS", "MAXIMUM VALUES", false, &global_.u,
         &global_.own_u);

  step_page_header(0, "MAXIMUM REACTIONS");
  rea_ctn(kReactionEnvelope, true, eq_, v_.ppeak.v, v_.upeak.v, neq, 1, stiffness_view(), 1.0f, model_,
          "MAXIMUM VALUES", false, rpeak_, nullptr, &global_.reactions);
  resultant_line(rfmax_, rmmax_, true);

  step_page_header(0, "PEAK ELEMENT FORCES");
  report_pass(elements::kEleMaxima, true, v_);
  step_page_header(0, "PEAK DUCTILITIES");
  report_pass(elements::kEleDuct, true, v_);
  report_pass(elements::kEleDamage, true, v_);
}

}  // namespace solutions::nonlinear::step_loop

namespace solutions::nonlinear {

void nlstep(const Setup& s) {
  step_loop::StepLoop loop(s);
  loop.run();
}

}  // namespace solutions::nonlinear
