#include "solutions/dynamic/th_step.h"

#include "solutions/dynamic/th_step_loop.h"

namespace solutions::th_loop {

namespace {

constexpr int kOut = 6;

// A displacement of larger magnitude ends the run.
constexpr float kDisplacementLimit = 300.0f;

bool stopped() { return (ctl(kv::kISTOP) & 1) != 0; }

// The step caption "STEP:",I6,",  TIME:",1PE13.5 written into LDLABL in place.
void step_caption(int istep, float t) {
  char buf[48];
  const double tt = t == 0.0f ? 0.0 : static_cast<double>(t);
  std::snprintf(buf, sizeof buf, "STEP:%6d,  TIME:%13.5E", istep, tt);
  std::string& label = kv::titles().ldlabl;
  label.assign(buf);
  label.resize(40, ' ');
}

// The tables the elements read in a pass: the step's increments and its
// load increments.
elements::structure::Tables step_tables() { return {.idisp = ctl(kv::kDUDISP), .iload = ctl(kv::kDPLOAD)}; }

void store_six(int word, const std::array<float, 6>& v) {
  float* w = kv::ctl_rptr(word);
  for (std::size_t j = 0; j < 6; ++j) w[j] = v[j];
}

// The static loads a time history holds on its free equations, kept for a
// later time history that continues it (empty: none).
std::vector<float>& loads_held_on() {
  static std::vector<float> held;
  return held;
}

// The note of a step refused because no state reached from the last
// accepted one carries it: in a time history the structure is most likely
// collapsing there, and the solution ends at the time before it.
void no_state_carries_note(int istep, float t, float tl) {
  fio::write(kOut,
             "(/,1X,'@@@@ STEP ',A,' (TIME',1P,E13.5,') CANNOT BE BROUGHT INTO EQUILIBRIUM: ITS CORRECTIONS RUN',/,"
             "1X,'    INTO FORCES THAT ARE NO NUMBER, AND NO STATE REACHED FROM THE LAST ACCEPTED ONE CARRIES IT:',/,"
             "1X,'    THE STRUCTURE MAY BE COLLAPSING. THE SOLUTION ENDS WITH THE STEPS BEFORE IT (STEP ',A,',',/,"
             "1X,'    TIME',E13.5,'), THE RUN GOES ON WITH THE NEXT COMMAND',/)",
             fio::int_field(istep, 6), t, fio::int_field(istep - 1, 6), tl);
  kv::note_fault(kv::Fault::solution_warning,
                 fio::format("('NO STATE NEAR THE LAST ACCEPTED ONE CARRIES STEP',A,' (TIME',1P,E12.5,'): THE ',"
                             "'STRUCTURE MAY BE COLLAPSING; THE SOLUTION ENDS AT STEP',A,' (TIME',E12.5,'), THE RUN ',"
                             "'GOES ON')",
                             fio::int_field(istep, 6), t, fio::int_field(istep - 1, 6), tl));
}

// Entries of x above |peak| replace it (a later equal magnitude does not).
void track_peak(float* peak, float x) {
  if (std::fabs(x) > std::fabs(*peak)) *peak = x;
}

}  // namespace

IntegratorCall StepLoop::integrator_call(int iopt, bool newkef) {
  IntegratorCall ic;
  ic.iopt = iopt;
  ic.trace = trace_e_;
  ic.dt = h_.dt;
  ic.factor = h_.method == kLinearAcceleration ? 1.0f : h_.theta;
  ic.newkef = newkef;
  ic.ncond = ncond_;
  ic.nfree = h_.nfree;
  ic.neq = neq_;
  ic.idamp = ctl(kv::kIDAMP);
  const std::int64_t damp = ctl(kv::kDampRecord);
  ic.alpha = damp > 0 ? static_cast<float>(kv::rzm(damp)) : 0.0f;
  ic.beta = damp > 0 ? static_cast<float>(kv::rzm(damp + 1)) : 0.0f;
  ic.k = h_.k;
  ic.kmdiag = h_.kmdiag;
  ic.nstk = h_.nstk;
  ic.m = h_.m;
  ic.mmdiag = h_.mmdiag;
  ic.nstm = h_.nstm;
  ic.kg = h_.kg;
  ic.kgmdiag = h_.kgmdiag;
  ic.nstg = h_.nstg;
  ic.kgdata1 = h_.kgdata[1];
  ic.kgdata3 = h_.kgdata[3];
  ic.accel = 0.0f;
  ic.a = ctl(kv::kATOTAL);
  ic.v = ctl(kv::kVTOTAL);
  ic.d = ctl(kv::kUTOTAL);
  ic.p = ctl(kv::kPTOTAL);
  ic.pstep = h_.pstep;
  ic.da = ctl(kv::kDACCEL);
  ic.dv = ctl(kv::kDVELOC);
  ic.dd = ctl(kv::kDUDISP);
  ic.workv = h_.workv;
  ic.keff = h_.keff;
  ic.keffdg = h_.keffdg;
  ic.nkeff = h_.nkeff;
  ic.q = h_.q;
  ic.r = h_.r;
  ic.pbar = h_.pbar;
  if (!trace_e_ && h_.nkeff > 0 && h_.nfree > 0) {
    if (keff_terms_.empty()) keff_terms_.resize(static_cast<std::size_t>(h_.nkeff));
    ic.keff_terms = keff_terms_.data();
    ic.keff_terms_kept = &keff_kept_;
    if (keff_mixed_.empty()) keff_mixed_.assign(static_cast<std::size_t>(neq_), 0);
    ic.keff_mixed = keff_mixed_.data();
    if (k_columns_known_) ic.k_changed = k_memory_.changed.data();
  }
  ic.resid = h_.resid;
  ic.dwork = h_.dwork;
  if (!extended_.empty()) ic.extended = extended_.data();
  return ic;
}

// Linear acceleration and Wilson theta carry every free direction by its own
// acceleration. A direction without mass has none: linear acceleration grows
// it step by step without bound, and Wilson theta's step ends, taken from its
// extended step, leave it out of equilibrium with nothing to take that up.
// Average acceleration takes such a direction with the others. Under the
// first two: the first free equation without mass; 0 where there is none,
// where the structure has no mass at all (told apart), or where condensed
// rows hand their mass on (only the reduction knows a free row's mass then).
int StepLoop::massless_free_direction() const {
  if (h_.method != kLinearAcceleration && h_.method != kWilsonTheta) return 0;
  if (h_.m <= 0 || h_.mmdiag <= 0 || (ncond_ > 0 && kv::ctl_true(kv::kMCOND))) return 0;
  const std::int32_t* md = kv::iptr(h_.mmdiag);
  const kv::SkyReal* m = kv::skyptr(h_.m);
  if (std::all_of(m, m + md[neq_], [](kv::SkyReal v) { return v == kv::SkyReal{0}; })) return 0;
  // The first in the deck's order, by the deck's number.
  for (int d = ncond_ + 1; d <= ncf_; ++d) {
    const int j = base::solver_equation(d);
    if (m[md[j - 1] - 1] == kv::SkyReal{0}) return d;
  }
  return 0;
}

// A time history at rest where another solution (a pushover, a static
// solution without the statics case) left the structure. Its elements hold
// the strain and plastic energy that solution put in: the input starts there.
// Its static loads stay on (PTOTAL keeps them, and the reactions that carry
// them): they work on the motion as the statics case's loads do, and the
// first step's ground work takes the reactions as they stand.
void StepLoop::start_where_left(double held_strain, double held_plastic) {
  kv::ctl_double(kv::kESTRN) = held_strain;
  kv::ctl_double(kv::kEPLAS) = held_plastic;
  kv::ctl_double(kv::kEINPUT) = held_strain + held_plastic;
  kv::stcase().rstat.fill(0.0f);
  s_.initial_kinetic = true;
  // (With a mass of the solution's own the step report takes the work of
  // the whole of PTOTAL, these loads with it.)
  const float* p = vec(kv::kPTOTAL);
  if (!h_.lmass && std::any_of(p + ncond_, p + ncf_, [](float x) { return x != 0.0f; })) {
    held_loads_.assign(static_cast<std::size_t>(neq_), 0.0f);
    std::copy(p + ncond_, p + ncf_, held_loads_.begin() + ncond_);
  }
  restrained_resultant();
}

// A time history that continues the one before it (ISTAT 0): the elements
// hold the strain and plastic energy of where that one ended, and the masses
// the kinetic energy of the velocities it goes on with (taken at the first
// step): the input starts there. The static loads that one held stay on, and
// the reactions stand as they are.
void StepLoop::continue_where_ended(double held_strain, double held_plastic) {
  kv::ctl_double(kv::kESTRN) = held_strain;
  kv::ctl_double(kv::kEPLAS) = held_plastic;
  kv::ctl_double(kv::kEINPUT) = held_strain + held_plastic;
  s_.initial_kinetic = true;
  const std::vector<float>& carried = loads_held_on();
  if (!h_.lmass && carried.size() == static_cast<std::size_t>(neq_)) held_loads_ = carried;
  restrained_resultant();
}

void StepLoop::restrained_resultant() {
  std::array<float, 6> sums{};
  rea_ctn(kReactionReport, false, restrained(), vec(kv::kPTOTAL), vec(kv::kPTOTAL), neq_, 1, k_, 1.0f, rm_,
          kv::titles().ldlabl, false, sums, &restrained_nodes_);
  store_six(kv::kRSUM, sums);
}

// What a time history that continues this one is to hold: the loads of the
// statics case, or those this one held.
void StepLoop::hand_on_held_loads() const {
  std::vector<float>& carried = loads_held_on();
  carried.clear();
  const kv::Stcase& st = kv::stcase();
  if (st.istat == 1) {
    const int last = std::min<int>(ncf_, static_cast<int>(st.pstat.size()) - 1);
    if (last <= ncond_) return;
    carried.assign(static_cast<std::size_t>(neq_), 0.0f);
    for (int i = ncond_ + 1; i <= last; ++i)
      carried[static_cast<std::size_t>(i - 1)] = st.pstat[static_cast<std::size_t>(i)];
  } else {
    carried = held_loads_;
  }
}

// Set-up up to the integrator's constants. False when the solution ends here.
bool StepLoop::set_up() {
  kv::solsta().istep = 0;
  if (trace_f_ && h_.m > 0) base::skyprt(kv::skyptr(h_.m), kv::iptr(h_.mmdiag), neq_, h_.nstm, "MASS MATRIX DUMP=7");

  float* gacc = kv::ctl_rptr(kv::kGACC);
  for (int i = 0; i < 9; ++i) gacc[i] = 0.0f;
  // The energies the elements hold where the last solution left them.
  const double held_strain = kv::ctl_double(kv::kESTRN);
  const double held_plastic = kv::ctl_double(kv::kEPLAS);
  kv::ctl_double(kv::kEPLAS) = 0.0;
  kv::ctl_double(kv::kEKIN) = 0.0;
  kv::ctl_double(kv::kEDAMP) = 0.0;
  const auto& kgd = h_.kgdata;
  kv::set_ctl_logical(kv::kNEWKG, kgd[1] != 0 && kgd[2] != 0 && kgd[3] != 0);
  form_again_ = true;

  const VectorsFrom from = vectors_from();
  initcd(neq_, rm_.nodes, rm_.nnode, vec(kv::kUTOTAL), vec(kv::kVTOTAL), vec(kv::kATOTAL), vec(kv::kPTOTAL),
         from == VectorsFrom::time_history);
  time_history_took_vectors();
  kv::Stcase& st = kv::stcase();
  if (st.istat == 1) {
    kv::ctl_double(kv::kEINPUT) = static_cast<double>(kv::ctl_double(kv::kESTRN));
  } else if (from == VectorsFrom::other_solution) {
    start_where_left(held_strain, held_plastic);
  } else if (from == VectorsFrom::time_history && st.istat == 0) {
    continue_where_ended(held_strain, held_plastic);
  } else if (st.istat == 0) {
    kv::ctl_double(kv::kEINPUT) = 0.0;
    kv::ctl_double(kv::kESTRN) = 0.0;
    st.rstat.fill(0.0f);
    // A run from rest counts the kinetic energy of its initial velocities as
    // input; it is taken with the first step's mass (the condensed equations
    // reduced out, as the kinetic energy of every step is).
    s_.initial_kinetic = true;
  }
  hand_on_held_loads();

  g_.ngp = h_.ngp;
  g_.neq = neq_;
  g_.agx = h_.agx;
  g_.agy = h_.agy;
  g_.agz = h_.agz;
  g_.scratch = h_.gscratch;
  g_.mascos = h_.mascos;
  g_.mass = h_.lmass ? h_.sm : h_.m;
  g_.mass_mdiag = h_.lmass ? h_.smdiag : h_.mmdiag;
  g_.nodes = rm_.nodes;
  g_.nnode = rm_.nnode;
  g_.grav = kv::titles().grav;
  std::array<float, 3> agt{};
  if (grdacc_read(g_, h_.t0, h_.t0 - h_.dt, trace_d_, agt) != GroundStatus::ok) {
    kv::note_fault(kv::Fault::solution_error, "TIME HISTORY ENDED: THE GROUND MOTION CANNOT BE USED");
    return false;
  }
  for (int i = 0; i < 3; ++i) gacc[i] = agt[static_cast<std::size_t>(i)];

  // A step that does not advance in time, or no step at all, has nothing to
  // integrate; Wilson's interval theta*DT divides every constant.
  if (!(h_.dt > 0.0f)) {
    fio::write(kOut, "(/,5X,'*** TIME STEP',1P,E13.5,' IS NOT ABOVE 0.0',/,5X,'SOLN IS ABORTED')", h_.dt);
    kv::note_fault(kv::Fault::solution_error, "TIME HISTORY ABORTED: THE TIME STEP IS NOT ABOVE 0.0");
    return false;
  }
  if (step_count(h_.t0, h_.tf, h_.dt) < 1) {
    fio::write(kOut,
               "(/,5X,'*** FINAL TIME',1P,E13.5,' LEAVES NO TIME STEP OF',E13.5,' AFTER THE INITIAL TIME',E13.5,/,"
               "5X,'SOLN IS ABORTED')",
               h_.tf, h_.dt, h_.t0);
    kv::note_fault(kv::Fault::solution_error, "TIME HISTORY ABORTED: THE FINAL TIME LEAVES NO TIME STEP");
    return false;
  }
  // The step count in double: in float a count near 2^31 cannot be compared.
  if (!steps_within_limit((static_cast<double>(h_.tf) - h_.t0) / h_.dt, "TIME DATA")) {
    ctl(kv::kISTOP) = -1;
    return false;
  }
  // The steps take the record at their ends and interpolate it linearly
  // between them: a point between two step times is not felt at all.
  if (const int missed = record_points_between_steps(g_, h_.t0, h_.tf, h_.dt); missed > 0) {
    fio::write(kOut,
               "(/,5X,'*** THE TIME STEP',1P,E12.4,' IS LONGER THAN THE INTERVAL',E12.4,' OF THE GROUND RECORDS:',/,"
               "5X,'*** ',A,' RECORD POINT(S) FALL BETWEEN THE STEPS AND ARE NOT FELT; A TIME STEP OF THE',/,"
               "5X,'*** RECORDS'' INTERVAL, OR A WHOLE FRACTION OF IT, TAKES EVERY POINT')",
               h_.dt, g_.gdtime, std::to_string(missed));
    kv::note_fault(kv::Fault::input_warning, "TIME STEP LONGER THAN THE GROUND RECORDS' INTERVAL: " +
                                                 std::to_string(missed) + " RECORD POINT(S) NOT FELT");
  }
  if (h_.method == kWilsonTheta && !(h_.theta > 0.0f)) {
    fio::write(kOut, "(/,5X,'*** WILSON THETA',1P,E13.5,' IS NOT ABOVE 0.0',/,5X,'SOLN IS ABORTED')", h_.theta);
    kv::note_fault(kv::Fault::solution_error, "TIME HISTORY ABORTED: WILSON THETA IS NOT ABOVE 0.0");
    return false;
  }
  if (const int eq = massless_free_direction(); eq > 0) {
    const char* method = h_.method == kWilsonTheta ? "WILSON THETA" : "LINEAR ACCELERATION";
    const std::string where = base::equation_joints(base::solver_equation(eq));
    const std::string named = where.empty() ? "EQUATION " + std::to_string(eq) : where;
    fio::write(kOut,
               "(/,5X,'*** ',A,' NEEDS MASS AT EVERY FREE DEGREE OF FREEDOM: ',A,' HAS NONE',/,"
               "5X,'*** CONDENSE IT (CONDENSATION RECORDS), GIVE IT MASS, OR USE AVERAGE',/,5X,'SOLN IS ABORTED')",
               method, named);
    kv::note_fault(kv::Fault::solution_error, std::string("TIME HISTORY ABORTED: ") + method +
                                                  " NEEDS MASS AT EVERY FREE DEGREE OF FREEDOM (" + named +
                                                  " HAS NONE)");
    return false;
  }

  // The structure starts from equilibrium with the ground acceleration at
  // T0 (the condensed equations take their share with the first reduction).
  grdacc_start(g_, h_.t0, h_.t0 - h_.dt, trace_d_, ctl(kv::kPTOTAL), s_.dgacc);
  initial_accelerations(g_, s_.dgacc, vec(kv::kATOTAL), ncond_ + 1, ncf_, h_.m, h_.mmdiag);
  std::int32_t& istop = ctl(kv::kISTOP);
  integrate(h_.method, integrator_call(kIntegratorConstants, false), c_, istop);
  return true;
}

void StepLoop::condense() {
  std::int32_t& istop = ctl(kv::kISTOP);
  int l1 = 1;
  int l2 = ncond_;
  const bool newk = form_again_;
  solvers::msoll(newk ? solvers::kReduce : solvers::kReduceLoads, trace_f_, ncf_, h_.nstk, neq_, 1, l1, l2,
                 h_.kmdiag, h_.k, h_.pstep, h_.workv, newk && s_.mass_reduce && h_.m > 0, h_.m, h_.mmdiag,
                 h_.nstm, newk && s_.kg_reduce && h_.kg > 0, h_.kg, h_.kgmdiag, h_.nstg, istop);
  if (newk) {
    // The mass is reduced with the first new stiffness only; the geometric
    // stiffness whenever it was formed again.
    s_.mass_reduce = false;
    s_.kg_reduce = false;
  }
}

void StepLoop::rea_ctn_coupling(float* x) {
  const EquationRanges eq{1, ncond_, ncond_ + 1, ncf_};
  rea_ctn(kSupportDisplacementLoads, false, eq, x, x, neq_, 1, k_, 1.0f, rm_, kv::titles().ldlabl, false, scratch6_);
}

// Wilson theta's step end, its condensed equations recovered from the free
// ones: they carry no inertia of their own, so they are brought into
// equilibrium with the free ones where these stand (corrections on the
// condensed rows alone, with K's condensation). What is left on the free
// rows goes on as the interpolated end's unbalance does. False when the
// loop must end.
bool StepLoop::balance_condensed_end(double scale) {
  float* funbal = vec(kFUnbal);
  float* du = vec(kv::kDUDISP);
  float* w = cwork_.data();
  // The condensed rows' linear force beyond the recovered increments.
  std::fill(lin_.begin(), lin_.begin() + ncond_, 0.0);
  for (int pass = 0; pass < kMaxCorrections; ++pass) {
    std::fill(w, w + ncf_, 0.0f);
    for (int i = 0; i < ncond_; ++i) {
      const std::size_t c = static_cast<std::size_t>(i);
      rcond_[c] = -lin_[c] - unbalance_.sums[c];
      w[i] = static_cast<float>(rcond_[c]);
    }
    if (!condensed_solve(solvers::kReduceLoads, w)) return false;
    std::fill(w + ncond_, w + ncf_, 0.0f);
    if (!condensed_solve(solvers::kBackSubstitute, w)) return false;
    double work = 0.0;
    for (int i = 0; i < ncond_; ++i) work += rcond_[static_cast<std::size_t>(i)] * w[i];
    if (EquilibriumStage::estimate_within(std::fabs(work), scale)) break;
    // The correction taken, cut in half while it leaves more residual than
    // it found: K is the tangent of the extended step, and the end may have
    // turned onto a stiffer branch than it, which a full correction
    // overshoots step after step.
    const double before = condensed_estimate(rcond_.data());
    double taken = 0.0;
    double share = 1.0;
    for (int cut = 0;; ++cut) {
      for (int i = 0; i < ncond_; ++i) du[i] += static_cast<float>((share - taken) * w[i]);
      taken = share;
      element_state();
      if (cut == kMaxCuts) break;
      for (int i = 0; i < ncond_; ++i) {
        const std::size_t c = static_cast<std::size_t>(i);
        dc_[c] = -(lin_[c] + share * rcond_[c]) - unbalance_.sums[c];
      }
      if (condensed_estimate(dc_.data()) < before) break;
      share *= 0.5;
    }
    for (int i = 0; i < ncond_; ++i) lin_[static_cast<std::size_t>(i)] += share * rcond_[static_cast<std::size_t>(i)];
  }
  // FUNBAL as the last of these passes left it.
  unbalance_.publish(funbal, false);
  if (!h_.unbal || std::all_of(lin_.begin(), lin_.begin() + ncond_, [](double x) { return x == 0.0; })) return true;
  // The next step carries what is left unbalanced: on the condensed rows
  // their linear force beyond the recovered increments with the elements'
  // unbalance, on the free rows what the corrections of the condensed ones
  // moved them by (K_fc K_cc^-1 of that linear force), which the
  // interpolated end's linear residual does not see.
  std::fill(w, w + ncf_, 0.0f);
  for (int i = 0; i < ncond_; ++i) {
    const double l = lin_[static_cast<std::size_t>(i)];
    w[i] = static_cast<float>(l);
    funbal[i] = static_cast<float>(l + unbalance_.sums[static_cast<std::size_t>(i)]);
  }
  if (!condensed_solve(solvers::kReduceLoads, w)) return false;
  for (int i = ncond_; i < ncf_; ++i) funbal[i] -= w[i];
  return true;
}

bool StepLoop::condensed_solve(int iopt, float* w) {
  const solvers::SkylineMatrix k = kmatrix();
  int l1 = 1;
  int l2 = ncond_;
  if (solvers::msoll(iopt, false, ncf_, neq_, 1, l1, l2, k, w, vec(kv::kIZ), {}, {}) == solvers::SolveStatus::ok) {
    return true;
  }
  ctl(kv::kISTOP) = -1;
  return false;
}

// The condensed equations of the three increments again from the free ones
// as they stand (Wilson theta's extended step and its end), the condensed
// rows' own load taken with load_factor (theta for the extended step).
bool StepLoop::recover_condensed(double load_factor) {
  for (const int word : {int{kv::kDUDISP}, int{kv::kDVELOC}, int{kv::kDACCEL}}) {
    float* x = vec(word);
    std::fill(x, x + ncond_, 0.0f);
  }
  if (carries_c_ && !reduce_condensed_load(load_factor)) return false;
  return recover();
}

// The unbalance carried onto the condensed rows, times factor, reduced
// against K as it stands into load_work_: its condensed rows are what their
// back substitution takes, its free rows minus the share passed on to them.
// False after a zero pivot (the loop ends).
bool StepLoop::reduce_condensed_load(double factor) {
  float* w = load_work_.data();
  std::fill(w, w + ncf_, 0.0f);
  for (int i = 0; i < ncond_; ++i) w[i] = static_cast<float>(factor * unbal_c_[static_cast<std::size_t>(i)]);
  return condensed_solve(solvers::kReduceLoads, w);
}

// The load of the step that the condensation moved off the linear residual
// of the whole stiffness, times factor (the method's share of the step's
// load): the carried unbalance on the condensed rows, and on the free rows
// the share of it they were given in its place.
void StepLoop::add_condensed_load(double factor, double* lin) const {
  if (!carries_c_) return;
  for (int i = 0; i < ncond_; ++i) lin[i] += factor * static_cast<double>(unbal_c_[static_cast<std::size_t>(i)]);
  for (int i = ncond_; i < ncf_; ++i) lin[i] += factor * passed_[static_cast<std::size_t>(i)];
}

// The condensed equations of the three increments from the free ones; the
// displacements' start from the load the condensed rows carry (see
// reduce_condensed_load), the velocities and accelerations follow the free
// ones alone.
bool StepLoop::recover() {
  static constexpr const char* kTraces[3] = {"*---- CALC DISPL", "*---- CALC VELOC", "*---- CALC ACCEL"};
  static constexpr int kWords[3] = {kv::kDUDISP, kv::kDVELOC, kv::kDACCEL};
  const EquationRanges eq{1, ncond_, ncond_ + 1, ncf_};
  std::int32_t& istop = ctl(kv::kISTOP);
  for (int n = 0; n < 3; ++n) {
    if (trace_f_) fio::write_list(kOut, kTraces[n]);
    float* x = vec(kWords[n]);
    if (n == 0 && carries_c_) std::copy(load_work_.begin(), load_work_.begin() + ncond_, x);
    rea_ctn(kSupportDisplacementLoads, trace_f_, eq, x, x, neq_, 1, k_, 1.0f, rm_, kv::titles().ldlabl, false,
            scratch6_);
    int l1 = 1;
    int l2 = ncond_;
    solvers::msoll(solvers::kBackSubstitute, trace_f_, ncf_, h_.nstk, neq_, 1, l1, l2, h_.kmdiag, h_.k,
                   ctl(kWords[n]), h_.workv, false, 0, 0, 0, false, 0, 0, 0, istop);
    if (stopped()) return false;
  }
  return true;
}

// The condensed equations' share of the initial accelerations that the
// ground at T0 gave the free ones, from the first reduced stiffness (as a
// step's increments are recovered). False when the loop must end.
bool StepLoop::condensed_start() {
  if (ncond_ == 0 || h_.work1 <= 0) return true;
  std::array<float, 3> ag{};
  std::copy_n(kv::ctl_rptr(kv::kGACC), 3, ag.begin());
  float* w = kv::rptr(h_.work1);
  std::fill(w, w + neq_, 0.0f);
  initial_accelerations(g_, ag, w, ncond_ + 1, ncf_, h_.m, h_.mmdiag);
  if (std::all_of(w, w + neq_, [](float x) { return x == 0.0f; })) return true;
  const EquationRanges eq{1, ncond_, ncond_ + 1, ncf_};
  rea_ctn(kSupportDisplacementLoads, false, eq, w, w, neq_, 1, k_, 1.0f, rm_, kv::titles().ldlabl, false, scratch6_);
  int l1 = 1;
  int l2 = ncond_;
  std::int32_t& istop = ctl(kv::kISTOP);
  solvers::msoll(solvers::kBackSubstitute, false, ncf_, h_.nstk, neq_, 1, l1, l2, h_.kmdiag, h_.k, h_.work1, h_.workv,
                 false, 0, 0, 0, false, 0, 0, 0, istop);
  if (stopped()) return false;
  float* a = vec(kv::kATOTAL);
  for (int i = 0; i < ncond_; ++i) a[i] += w[i];
  return true;
}

void StepLoop::restrained_product(float* r) {
  std::fill(r + ncf_, r + neq_, 0.0f);
  rea_ctn(kFormReactions, false, restrained(), r, vec(kv::kDUDISP), neq_, 1, k_, 1.0f, rm_, kv::titles().ldlabl, false,
          scratch6_);
}

void StepLoop::reactions() {
  const EquationRanges eq = restrained();
  const std::string_view label = kv::titles().ldlabl;
  if (trace_f_) fio::write_list(kOut, "*---- CALC REACT=K*X");
  if (formed_after_state_) {
    // The elements' forces at the supports are their last state's: the
    // increments through the stiffness that state was taken with, not
    // through the tangent formed after it.
    float* dp = vec(kv::kDPLOAD);
    for (int i = ncf_; i < neq_; ++i) dp[i] += taken_reactions_[static_cast<std::size_t>(i)];
    if (trace_f_) base::prtmat(dp, neq_, 1, "FINAL LOADS AND REACTIONS");
  } else {
    rea_ctn(kFormReactions, trace_f_, eq, vec(kv::kDPLOAD), vec(kv::kDUDISP), neq_, 1, k_, 1.0f, rm_, label, false,
            scratch6_);
  }
  // What the elements could not carry of the predicted forces reaches the
  // supports too. With UNBAL, and in a step brought into equilibrium, it
  // joins the reactions now, so that the supports report the forces the
  // elements really carry, and the step's reaction increment (its ground
  // work, the resultant) holds it: the tangent's prediction alone may be
  // many times the true increment of a yielding member's end force. A step
  // that drops it (UNBAL F, one pass) keeps the predicted reactions and hands
  // the ground work the restrained rows of its unbalanced forces apart.
  s_.sumub.fill(0.0f);
  if (!h_.elastc) {
    if (h_.unbal || iterates_) {
      float* dp = vec(kv::kDPLOAD);
      const float* fu = vec(kFUnbal);
      for (int i = ncf_; i < neq_; ++i) dp[i] += fu[i];
    } else {
      rea_ctn(kReactionReport, false, eq, vec(kFUnbal), vec(kFUnbal), neq_, 1, k_, 1.0f, rm_, label, false, s_.sumub,
              &restrained_nodes_);
    }
  }
  rea_ctn(kReactionReport, trace_f_, eq, vec(kv::kDPLOAD), vec(kv::kDUDISP), neq_, 1, k_, 1.0f, rm_, label, false, s_.dsumrc,
          &restrained_nodes_);
}

void StepLoop::damping_forces() {
  const float alpha = c_.alpha;
  const float beta = c_.beta;
  float* dfdamp = kv::rptr(h_.dfdamp);
  float* workv = kv::rptr(h_.workv);
  const int lo = ncond_ + 1;
  s_.dsumfd.fill(0.0f);
  const std::string_view label = kv::titles().ldlabl;

  if (beta != 0.0f && h_.k > 0) {
    if (trace_f_) fio::write_list(kOut, " *---- DAMPING FORCE/REACT DUE TO STIFFNESS");
    // A step brought into equilibrium formed K again, but its damping is
    // that of the stiffness it started with, as its equilibrium took it.
    const kv::SkyReal* kterms = damping_stiffness();
    const std::int32_t* kmd = kv::iptr(h_.kmdiag);
    const float* dvel = kv::rptr(ctl(kv::kDVELOC));
    solvers::skymul(trace_f_, true, h_.nstk, neq_, lo, ncf_, lo, ncf_, kmd, kterms, dfdamp, dvel);
    solvers::skymul(trace_f_, true, h_.nstk, neq_, ncf_ + 1, neq_, 1, ncf_, kmd, kterms, dfdamp, dvel);
    if (h_.kgdata[3] == 2 && h_.kg > 0) {
      if (trace_f_) fio::write_list(kOut, " *---- DAMPING FORCE/REACT DUE TO KG ");
      solvers::skymul(trace_f_, true, h_.nstg, neq_, lo, ncf_, lo, ncf_, h_.kgmdiag, h_.kg, h_.workv, ctl(kv::kDVELOC));
      solvers::skymul(trace_f_, true, h_.nstg, neq_, ncf_ + 1, neq_, 1, ncf_, h_.kgmdiag, h_.kg, h_.workv,
                      ctl(kv::kDVELOC));
      for (int i = lo; i <= neq_; ++i) dfdamp[i - 1] -= workv[i - 1];
    }
    rea_ctn(kReactionReport, false, restrained(), dfdamp, dfdamp, neq_, 1, k_, 1.0f, rm_, label, false, s_.dsumfd,
            &restrained_nodes_);
    for (int j = 0; j < 6; ++j) {
      s_.dsumfd[static_cast<std::size_t>(j)] *= beta;
      if (trace_f_) fio::write_list(kOut, "I,DSUMFD(I),BETA", j + 1, s_.dsumfd[static_cast<std::size_t>(j)], beta);
    }
    for (int i = lo; i <= ncf_; ++i) dfdamp[i - 1] *= beta;
  }

  if (alpha != 0.0f) {
    if (trace_f_) fio::write_list(kOut, "*----- DAMPING FORCE DUE TO MASS ");
    std::fill(workv, workv + neq_, 0.0f);
    if (h_.m > 0)
      solvers::skymul(trace_f_, true, h_.nstm, neq_, lo, ncf_, lo, ncf_, h_.mmdiag, h_.m, h_.workv, ctl(kv::kDVELOC));
    std::array<float, 6> sm{};
    rea_ctn(kReactionReport, false, mass_damping_ranges(), workv, workv, neq_, 1, k_, 1.0f, rm_, label, false, sm,
            &mass_damping_nodes_);
    if (beta == 0.0f) {
      for (int i = lo; i <= ncf_; ++i) dfdamp[i - 1] = alpha * workv[i - 1];
      for (std::size_t j = 0; j < 6; ++j) s_.dsumfd[j] = -alpha * sm[j];
    } else {
      for (int i = lo; i <= ncf_; ++i) dfdamp[i - 1] += alpha * workv[i - 1];
      for (std::size_t j = 0; j < 6; ++j) s_.dsumfd[j] -= alpha * sm[j];
    }
    if (trace_f_) fio::write_list(kOut, "DSUMFD:", std::span<const float>(s_.dsumfd));
  }
  if (trace_f_) {
    const float* fdamp = kv::rptr(h_.fdamp);
    for (int i = lo; i <= neq_; ++i)
      fio::write_list(kOut, "I", i, "DFDAMP", dfdamp[i - 1], "FDAMP", fdamp[i - 1]);
  }
}

void StepLoop::report_step(bool print) {
  if (s_.initial_kinetic) {
    s_.initial_kinetic = false;
    if (h_.m > 0) {
      const float* v = vec(kv::kVTOTAL);
      const double e = prteng(false, 1, ncond_, ncond_ + 1, ncf_, ncf_ + 1, ncf_, h_.nstm, kv::iptr(h_.mmdiag),
                              kv::skyptr(h_.m), kv::rptr(h_.work1), v, v) / 2.0;
      kv::ctl_double(kv::kEINPUT) = static_cast<double>(kv::ctl_double(kv::kEINPUT)) + e;
    }
  }
  StepReport r;
  r.ncond = ncond_;
  r.ncf = ncf_;
  r.neq = neq_;
  r.trace = trace_l_;
  r.dynamic = true;
  r.print = print;
  if (h_.m > 0) {
    r.mass = kv::skyptr(h_.m);
    r.mass_mdiag = kv::iptr(h_.mmdiag);
    r.mass_nstore = h_.nstm;
  }
  r.alpha = c_.alpha;
  r.beta = c_.beta;
  r.kgdata3 = h_.kgdata[3];
  r.nelem = ctl(kv::kNELEM);
  element_energies_.resize(2 * static_cast<std::size_t>(std::max(r.nelem, 0)));
  r.element_energies = element_energies_.data();
  r.dt = h_.dt;
  r.sumub = s_.sumub.data();
  r.sumrc = kv::ctl_rptr(kv::kRSUM);
  r.dsumrc = s_.dsumrc.data();
  r.sumfd = s_.sumfd.data();
  r.dsumfd = s_.dsumfd.data();
  r.fdamp = kv::rptr(h_.fdamp);
  r.dfdamp = kv::rptr(h_.dfdamp);
  r.fd = kv::rptr(h_.fd);
  r.dfd = kv::rptr(h_.dfd);
  r.a = vec(kv::kATOTAL);
  r.v = vec(kv::kVTOTAL);
  r.d = vec(kv::kUTOTAL);
  r.da = vec(kv::kDACCEL);
  r.dv = vec(kv::kDVELOC);
  r.dd = vec(kv::kDUDISP);
  float* zerov = kv::rptr(h_.zerov);
  if (h_.lmass) {
    // The loads carry the earthquake: the ground itself stands still.
    r.p = vec(kv::kPTOTAL);
    r.dp = vec(kv::kDPLOAD);
    r.dgacc = zerov;
    r.gacc = zerov;
  } else {
    r.p = zerov;
    r.dp = zerov;
    r.dgacc = s_.dgacc.data();
    r.gacc = kv::ctl_rptr(kv::kGACC);
  }
  r.dgvel = s_.dgvel.data();
  r.dgdsp = s_.dgdsp.data();
  r.gvel = kv::ctl_rptr(kv::kGVEL);
  r.gdsp = kv::ctl_rptr(kv::kGDSP);
  r.work1 = kv::rptr(h_.work1);
  r.work2 = kv::rptr(h_.work2);
  r.nodes = rm_.nodes;
  r.nnode = rm_.nnode;
  r.ductility_pass = ductility_pass_;
  if (!held_loads_.empty()) r.held_loads = held_loads_.data();
  thprnt(r);
  energies_found_ = true;
}

void StepLoop::commit() {
  float* a = vec(kv::kATOTAL);
  float* v = vec(kv::kVTOTAL);
  float* u = vec(kv::kUTOTAL);
  float* p = vec(kv::kPTOTAL);
  float* da = vec(kv::kDACCEL);
  float* dv = vec(kv::kDVELOC);
  float* du = vec(kv::kDUDISP);
  float* dp = vec(kv::kDPLOAD);
  float* fdamp = kv::rptr(h_.fdamp);
  float* dfdamp = kv::rptr(h_.dfdamp);
  float* fd = kv::rptr(h_.fd);
  const float* dfd = kv::rptr(h_.dfd);
  float* apeak = kv::rptr(h_.apeak);
  float* vpeak = kv::rptr(h_.vpeak);
  float* upeak = kv::rptr(h_.upeak);
  float* ppeak = kv::rptr(h_.ppeak);
  if (trace_e_)
    fio::write(kOut, "('   DOF',6X,'DD',12X,'DV',12X,'DA',12X,'DP',12X,' D',12X,' V',12X,' A',12X,' P')");
  for (int i = 0; i < neq_; ++i) {
    a[i] += da[i];
    v[i] += dv[i];
    u[i] += du[i];
    p[i] += dp[i];
    fdamp[i] += dfdamp[i];
    fd[i] += dfd[i];
    track_peak(apeak + i, a[i]);
    track_peak(vpeak + i, v[i]);
    track_peak(upeak + i, u[i]);
    track_peak(ppeak + i, p[i]);
    if (trace_e_) fio::write(kOut, "(1X,I6,1P,8E14.6)", i + 1, du[i], dv[i], da[i], dp[i], u[i], v[i], a[i], p[i]);
    da[i] = 0.0f;
    dv[i] = 0.0f;
    du[i] = 0.0f;
    dfdamp[i] = 0.0f;
    dp[i] = 0.0f;
  }
  global_.track(rm_, restrained(), &restrained_nodes_, u, v, a, p);
}

bool StepLoop::displacement_limit() {
  const float* u = vec(kv::kUTOTAL);
  auto beyond = [](float x) { return std::fabs(x) > kDisplacementLimit; };
  if (std::none_of(u, u + neq_, beyond)) return false;
  // The first beyond the limit in the deck's order, by the deck's number.
  for (int i = 1; i <= neq_; ++i) {
    if (beyond(u[base::solver_equation(i) - 1])) {
      fio::write_list(kOut, " DISP(", i, ") GREATER THAN 300. PROGRAM STOP");
      ctl(kv::kISTOP) |= 1;
      // The run ends on it (status 2): the console says why.
      kv::note_fault(kv::Fault::solution_error,
                     fio::format("('TIME HISTORY STOPPED: DISPLACEMENT OF EQUATION',I6,' BEYOND 300.0')", i));
      return true;
    }
  }
  return false;
}

// The step's load: the ground's share, and with UNBAL the negative of what
// the elements could not carry; FUNBAL cleared for this step's elements.
void StepLoop::step_load(int istep, float t, float tl) {
  step_caption(istep, t);
  grdacc_step(g_, t, tl, trace_d_, ctl(kv::kDPLOAD), s_.dgacc);

  float* pstep = kv::rptr(h_.pstep);
  const float* dpload = vec(kv::kDPLOAD);
  float* funbal = vec(kFUnbal);
  if (!h_.unbal) {
    std::copy(dpload, dpload + neq_, pstep);
  } else {
    // FUNBAL holds what the elements could not carry beyond their predicted
    // forces; the load that restores equilibrium is its negative.
    for (int i = 0; i < ncf_; ++i) pstep[i] = dpload[i] - funbal[i];
    for (int i = ncf_; i < neq_; ++i) pstep[i] = -funbal[i];
    // On the condensed rows it is a static load of their own: the
    // condensation passes it on to the free rows, and the recovery of their
    // displacements takes it too.
    carries_c_ = false;
    for (int i = 0; i < ncond_; ++i) {
      unbal_c_[static_cast<std::size_t>(i)] = -funbal[i];
      carries_c_ = carries_c_ || funbal[i] != 0.0f;
    }
  }
  // The elements fill it again with this step's unbalanced forces.
  std::fill(funbal, funbal + neq_, 0.0f);
}

void StepLoop::note_k_formed(bool by_columns) {
  const std::vector<unsigned char>& formed = k_memory_.changed;
  if (!by_columns || !k0_whole_ || formed.size() != static_cast<std::size_t>(neq_) ||
      k0_stale_.size() != formed.size()) {
    k0_whole_ = false;
    return;
  }
  for (std::size_t i = 0; i < formed.size(); ++i) k0_stale_[i] |= formed[i];
}

void StepLoop::take_k0() {
  const std::int32_t* md = kv::iptr(h_.kmdiag);
  const kv::SkyReal* k = kv::skyptr(h_.k);
  const std::size_t terms = static_cast<std::size_t>(md[neq_] - 1);
  // The damping keeps an earlier stiffness: k0_ holds no column of K.
  if (damping_kept_) {
    k0_ = damping_k_;
    k0_whole_ = false;
    return;
  }
  if (!k0_whole_ || k0_.size() != terms || k0_stale_.size() != static_cast<std::size_t>(neq_)) {
    k0_.assign(k, k + terms);
    k0_stale_.assign(static_cast<std::size_t>(neq_), 0);
    k0_whole_ = ncond_ == 0;
    return;
  }
  for (int j = 1; j <= neq_; ++j) {
    if (k0_stale_[static_cast<std::size_t>(j - 1)] == 0) continue;
    k0_stale_[static_cast<std::size_t>(j - 1)] = 0;
    std::copy(k + md[j - 1] - 1, k + md[j] - 1, k0_.begin() + (md[j - 1] - 1));
  }
}

// The stiffness and the geometric stiffness formed again where asked.
void StepLoop::form_matrices() {
  // The condensation reduces K in place: its columns cannot be kept.
  k_columns_known_ = false;
  if (form_again_) {
    if (ncond_ == 0) {
      elements::structure::form(mode(), {.changed = &k_memory_});
      k_columns_known_ = !kv::ctl_true(kv::kNEWKG);
    } else {
      elements::structure::form(mode());
    }
    note_k_formed(ncond_ == 0);
    if (trace_f_) base::skyprt(kv::skyptr(h_.k), kv::iptr(h_.kmdiag), neq_, h_.nstk, "GLOBAL STIFFNESS DUMP=7");
  }
  if (kv::ctl_true(kv::kNEWKG)) {
    if (h_.kgdata[3] == 2) {
      elements::structure::form(mode(), {.iopt = 2});
      if (trace_f_ && h_.kg > 0)
        base::skyprt(kv::skyptr(h_.kg), kv::iptr(h_.kgmdiag), neq_, h_.nstg, "KG MATRIX DUMP=7");
      s_.kg_reduce = kv::ctl_true(kv::kKGCOND);
    } else {
      s_.kg_reduce = false;
    }
  }
}

// Condensation, integration and recovery: the step's increments. False when
// the loop must end (a zero pivot, or increments beyond the range).
bool StepLoop::increments() {
  if (ncond_ > 0) {
    condense();
    if (stopped()) return false;
    if (carries_c_) {
      if (!reduce_condensed_load(1.0)) return false;
      for (int i = ncond_; i < ncf_; ++i)
        passed_[static_cast<std::size_t>(i)] = -static_cast<double>(load_work_[static_cast<std::size_t>(i)]);
    }
  }

  damping_follows_tangent();
  const bool newkef = form_again_ || kv::ctl_true(kv::kNEWKG) || h_.kgdata[1] == 1;
  std::int32_t& istop = ctl(kv::kISTOP);
  if (!resid_before_.empty() && h_.resid > 0) {
    const float* resid = kv::rptr(h_.resid);
    std::copy(resid, resid + neq_, resid_before_.begin());
  }
  integrate(h_.method, integrator_call(kIntegratorStep, newkef), c_, istop);
  if (stopped()) return false;

  if (ncond_ > 0 && !recover()) return false;
  // A pivot that passed the zero test may still be too small for the step's
  // load: the loop ends as after a zero pivot, before the increment is used.
  if (!solution_finite(vec(kv::kDUDISP), ncf_, 1, neq_, "THSTEP")) {
    istop = -1;
    return false;
  }
  // The integrator forms velocities and accelerations from the displacement:
  // on degrees of freedom without mass they can leave the range even so.
  if (!solution_finite(vec(kv::kDVELOC), ncf_, 1, neq_, "THSTEP", "VELOCITY") ||
      !solution_finite(vec(kv::kDACCEL), ncf_, 1, neq_, "THSTEP", "ACCELERATION")) {
    istop = -1;
    return false;
  }
  return true;
}

// Element state; an element whose tangent changed asks for a new stiffness.
void StepLoop::element_state() {
  formed_after_state_ = false;
  const elements::structure::Determined d =
      elements::structure::determine(mode(), step_tables(), unbalance_.begin_pass(), &k_memory_);
  if (d.unbalanced) unbalance_.touched = true;
  form_again_ = d.tangent_changed;
  tangent_changed_ = form_again_;
  if (h_.elastc) form_again_ = false;
  if (h_.kgdata[1] == 2) {
    kv::set_ctl_logical(kv::kNEWKG, true);
    if (ncond_ > 0) form_again_ = true;
  } else {
    kv::set_ctl_logical(kv::kNEWKG, false);
  }
}


// The step's forces of the separate geometric stiffness.
void StepLoop::geometric_forces() {
  if (h_.kgdata[3] != 2 || h_.kg <= 0) return;
  if (trace_f_) fio::write_list(kOut, "*----- INCRIMENTAL FORCE DUE TO KG ");
  solvers::skymul(trace_f_, true, h_.nstg, neq_, ncond_ + 1, ncf_, ncond_ + 1, ncf_, h_.kgmdiag, h_.kg, h_.dfd,
                  ctl(kv::kDUDISP));
}

// The step report and the energy peaks; false when it ended the solution (an
// energy beyond the REAL range).
bool StepLoop::report_energies(int istep, bool print) {
  if (print)
    fio::write(kOut, "('1 STRUCTURE....: ',A,/,'  SOLUTION.....: ',A,/,/,2X,' ',',  LOADING #',A,5X,A)",
               kv::titles().title1, kv::titles().title2, fio::int_field(istep, 5), kv::titles().ldlabl);

  report_step(print);
  if (stopped()) return false;
  if (print) balance_.note(istep);

  const double energies[5] = {kv::ctl_double(kv::kEINPUT), kv::ctl_double(kv::kESTRN), kv::ctl_double(kv::kEPLAS),
                              kv::ctl_double(kv::kEKIN), kv::ctl_double(kv::kEDAMP)};
  for (std::size_t j = 0; j < 5; ++j) s_.epeak[j] = std::max(s_.epeak[j], static_cast<float>(energies[j]));
  return true;
}

// The reaction sums and their resultants after the commit; false when a
// resultant leaves the REAL range.
bool StepLoop::reaction_resultants() {
  float* rsum = kv::ctl_rptr(kv::kRSUM);
  for (std::size_t j = 0; j < 6; ++j) {
    rsum[j] += s_.dsumrc[j];
    s_.sumfd[j] += s_.dsumfd[j];
  }
  // The squares are formed in double: a finite resultant may have squares
  // beyond the REAL range.
  const double f1 = rsum[0], f2 = rsum[1], m1 = rsum[3], m2 = rsum[4];
  const double rforce = std::sqrt(f1 * f1 + f2 * f2);
  const double rmomnt = std::sqrt(m1 * m1 + m2 * m2);
  if (!real_finite(rforce, "THSTEP", "RESULTANT OF REACTIONS") ||
      !real_finite(rmomnt, "THSTEP", "RESULTANT OF REACTIONS")) {
    ctl(kv::kISTOP) |= 1;
    return false;
  }
  s_.rforce = static_cast<float>(rforce);
  s_.rmomnt = static_cast<float>(rmomnt);
  s_.rfmax = std::max(s_.rfmax, s_.rforce);
  s_.rmmax = std::max(s_.rmmax, s_.rmomnt);
  return true;
}

// The printed response and the reaction report of the committed totals;
// false when a sum of reactions left the REAL range (its message ended the
// solution).
bool StepLoop::response_reports(bool print) {
  const std::string_view label = kv::titles().ldlabl;
  if (print) {
    prtdsp(kPerColumn, rm_, neq_, 1, ncf_, vec(kv::kUTOTAL), "DISPLACEMENTS", label, true);
    prtdsp(kPerColumn, rm_, neq_, 1, ncf_, vec(kv::kVTOTAL), "VELOCITIES", label, true);
    prtdsp(kPerColumn, rm_, neq_, 1, ncf_, vec(kv::kATOTAL), "ACCELERATIONS", label, true);
  }
  std::array<float, 6> sums{};
  rea_ctn(kReactionReport, print, restrained(), vec(kv::kPTOTAL), vec(kv::kPTOTAL), neq_, 1, k_, 1.0f, rm_, label, true,
          sums, &restrained_nodes_);
  if (!std::all_of(sums.begin(), sums.end(), [](float x) { return std::isfinite(x); })) return false;
  store_six(kv::kRSUM, sums);
  if (print)
    fio::write(kOut, "(/,4X,'RESULTANT OF REACTIONS,   FORCE=',1P,E12.4,'   MOMENT=',E12.4)", s_.rforce, s_.rmomnt);
  float* ppeak = kv::rptr(h_.ppeak);
  for (int j = 0; j < 6; ++j) track_peak(ppeak + neq_ + j, sums[static_cast<std::size_t>(j)]);
  return true;
}

// The elements' commit, the first element to reach its critical load, the
// printed ductilities and the history records.
void StepLoop::element_commit(int istep, bool print) {
  elements::structure::commit(
      solution_mode(), step_tables(),
      {.print = print, .lhead = print ? 1 : 0, .energies = energies_found_ ? element_energies_.data() : nullptr});
  energies_found_ = false;

  if (!h_.elastc && !s_.reached) {
    const int n = elements::structure::first_critical(solution_mode(), step_tables());
    if (n > 0) {
      s_.reached = true;
      fio::write(kOut,
                 "('  SYSTEM DISPLACEMENT ( FIRST ELEMENT REACH TO CRITICAL',' LOAD',/,"
                 "'  =====================================================','=====',/,"
                 "'  ** ELEMENT ',I5,' FIRST REACH TO CRITICAL LOAD **')",
                 n);
      prtdsp(kPerColumn, rm_, neq_, 1, ncf_, vec(kv::kUTOTAL), "DISPLACEMENTS", kv::titles().ldlabl, false);
    }
  }

  if (print) elements::structure::each(elements::kEleDuct, solution_mode(), step_tables(), {.print = true, .lhead = 1});

  if (h_.nwrite > 0 && istep % h_.nwrite == 0) {
    int n = 0;
    float t0 = 0.0f, dt = 0.0f;
    histry(kHistRecords, n, t0, dt);
  }
}

// One step from time tl to t; false when the loop must end.
bool StepLoop::step(int istep, float t, float tl) {
  step_load(istep, t, tl);
  if (istep > 1) hold_damping_product();
  form_matrices();
  if (!increments()) return false;
  if (istep == 1 && !condensed_start()) return false;
  element_state();
  const bool balanced = equilibrium();
  // A refused step keeps nothing of its passes.
  if (refused_) {
    elements::structure::refuse();
    no_state_carries_note(istep, t, tl);
    return false;
  }
  // What the elements' materials noted in the pass the step keeps.
  if (iterates_) elements::structure::keep();
  // A step that ended the solution (an element's force that is no number, a
  // member that ended it) is no result: nothing of it is reported.
  if (!balanced || stopped()) return false;
  reactions();
  geometric_forces();
  damping_forces();
  const bool print = istep % h_.iprint == 0;
  if (!report_energies(istep, print)) return false;
  commit();
  if (!reaction_resultants() || !response_reports(print)) return false;
  element_commit(istep, print);
  return !displacement_limit();
}

void StepLoop::run() {
  // Increments and unbalanced forces an earlier solution left must not feed
  // the first step; the totals U, V, A are the documented restart.
  for (int word : {int{kv::kDPLOAD}, int{kv::kDUDISP}, int{kv::kDVELOC}, int{kv::kDACCEL}, kFUnbal})
    std::fill(vec(word), vec(word) + neq_, 0.0f);

  if (!set_up()) {
    if (h_.nwrite > 0) {
      int n = 0;
      float t0 = 0.0f, dt = 0.0f;
      histry(kHistClose, n, t0, dt);
    }
    kv::solsta().istep = 0;
    return;
  }

  // A step that may be determined again holds its materials' messages until
  // the pass it keeps.
  elements::structure::hold(iterates_);
  if (!stopped()) {
    if (h_.nwrite > 0) {
      int n = 0;
      float t0 = 0.0f, dt = 0.0f;
      histry(kHistRecords, n, t0, dt);
    }
    s_.mass_reduce = kv::ctl_true(kv::kMCOND);
    const int nsteps = step_count(h_.t0, h_.tf, h_.dt);
    const auto step_time = [&](int n) { return static_cast<float>(static_cast<double>(n) * h_.dt + h_.t0); };
    for (int istep = 1; istep <= nsteps; ++istep) {
      kv::solsta().istep = istep;
      // Each time formed from the step number, the previous one being the
      // last step's own: the ground-load increments then add up to the change
      // of the ground acceleration however many steps there are.
      const float t = step_time(istep);
      if (!step(istep, t, step_time(istep - 1))) break;
    }
  }

  elements::structure::refuse();
  elements::structure::hold(false);
  report_unconverged(s_.unconverged, kMaxCorrections, "TIME HISTORY");
  balance_.report("TIME HISTORY", balance_causes());
  report_one_pass(s_.one_pass, "TIME HISTORY");

  ClosingReports c;
  c.neq = neq_;
  c.ncf = ncf_;
  c.elastc = h_.elastc;
  c.nwrite = h_.nwrite;
  c.upeak = h_.upeak;
  c.vpeak = h_.vpeak;
  c.apeak = h_.apeak;
  c.ppeak = h_.ppeak;
  c.rfmax = s_.rfmax;
  c.rmmax = s_.rmmax;
  c.epeak = s_.epeak;
  c.global = &global_;
  th_closing_reports(c);
}

}  // namespace solutions::th_loop

namespace solutions {

int step_count(float t0, float tf, float dt) {
  if (!(dt > 0.0f)) return 0;
  const double q = (static_cast<double>(tf) - static_cast<double>(t0)) / static_cast<double>(dt);
  if (!(q >= 1.0 - 1.0e-6)) return 0;
  const double whole = std::round(q);
  const double n = std::fabs(q - whole) <= 1.0e-6 * std::fabs(q) ? whole : std::floor(q);
  return static_cast<int>(std::min(n, 2.0e9));
}

void thstep(const TimeHistoryData& h) {
  th_loop::StepLoop loop(h);
  loop.run();
}

}  // namespace solutions
