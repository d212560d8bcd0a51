// The step integrators of the time history: LINACC (linear acceleration),
// AVGACC (constant average acceleration) and WTHETA (Wilson theta). All three
// work in incremental form on the free equations NCOND+1..NCOND+NFREE of the
// global matrices (after the step loop has condensed equations 1..NCOND), with
// the Rayleigh damping C = ALPHA*M + BETA*K of the damping record. Option 1
// computes the method's constants, option 2 advances one time step and returns
// the increments of displacement, velocity and acceleration on the free
// equations; the step loop commits them.
#pragma once

#include <cstdint>

#include "base/work_array.h"
#include "solutions/tangent_remainder.h"

namespace solutions {

enum IntegratorOption : int {
  kIntegratorConstants = 1,  // the method's constants
  kIntegratorStep = 2,       // one time step
};

// Method codes of the time-history input.
enum IntegrationMethod : int {
  kLinearAcceleration = 1,
  kAverageAcceleration = 2,
  kWilsonTheta = 3,
};

// The eleven constants of a method, in the order of the LINACC trace
// (C0 C1 C2 C3 C4 C5 C6 ALPHA BETA C10 C11). The step loop keeps them for the
// solution and reads ALPHA and BETA for its damping forces.
struct IntegratorConstants {
  float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f, c5 = 0.0f, c6 = 0.0f;
  float alpha = 0.0f, beta = 0.0f;
  float c10 = 0.0f, c11 = 0.0f;
};

// What the step loop hands to an integrator. Tables are ZMATRX indices of
// their first word: equation vectors of NEQ reals indexed by equation, the
// work vectors Q, R, PBAR of NFREE reals indexed by the free equation's local
// number. A matrix whose values index is 0 counts as zero.
struct IntegratorCall {
  int iopt = kIntegratorConstants;
  bool trace = false;   // trace letter E
  float dt = 0.0f;      // DT
  float factor = 1.0f;  // load factor: 1.0 for LINACC, THETA for WTHETA; AVGACC takes 1.0
  bool newkef = false;  // form and factor the effective matrix in this step
  int ncond = 0;
  int nfree = 0;
  int neq = 0;
  int idamp = 1;        // 1: the damping is proportional
  float alpha = 0.0f;   // damping record
  float beta = 0.0f;
  // Global stiffness, mass and separate geometric stiffness: values (term at
  // position 1), MDIAG(1) and stored terms.
  std::int64_t k = 0, kmdiag = 0;
  int nstk = 0;
  std::int64_t m = 0, mmdiag = 0;
  int nstm = 0;
  std::int64_t kg = 0, kgmdiag = 0;
  int nstg = 0;
  int kgdata1 = 0;      // KGDATA(1)
  int kgdata3 = 0;      // KGDATA(3): 2 = the separate KG enters the effective matrix
  float accel = 0.0f;   // added to the KG factor 1.0 when KGDATA(1) = 1
  // Totals at the start of the step, load increment, results.
  std::int64_t a = 0, v = 0, d = 0, p = 0;
  std::int64_t pstep = 0;
  std::int64_t da = 0, dv = 0, dd = 0;
  std::int64_t workv = 0;  // NEQ reals of work (also the solver's work row)
  // Effective matrix of the free block (skyline, KEFFDG(1..NFREE+1)) and the
  // integrator's work vectors.
  std::int64_t keff = 0, keffdg = 0;
  int nkeff = 0;
  std::int64_t q = 0, r = 0, pbar = 0;
  // NKEFF terms of the effective matrix as last built, before its reduction,
  // kept by the step loop for the solution, and whether they hold a build: a
  // new build is then reduced only from its first changed column on (the
  // factors before it are those of the same terms). nullptr: no such copy.
  kv::SkyReal* keff_terms = nullptr;
  bool* keff_terms_kept = nullptr;
  // Per equation (index eq - 1): the columns of K formed again since that
  // build, when nothing else of the effective matrix (M, KG, the constants)
  // changed since; only these are combined again. nullptr: every column.
  const unsigned char* k_changed = nullptr;
  // Per equation (index eq - 1), beside keff_terms: the columns a correction
  // built with the stiffness-proportional damping kept on the step's first
  // stiffness, which the next build of K alone takes again. nullptr: such a
  // build leaves keff_terms to be built whole again.
  unsigned char* keff_mixed = nullptr;
  // WTHETA: NEQ reals indexed by equation, zero at the start of the solution,
  // that carry the equilibrium residual of each step into the next (0: none).
  std::int64_t resid = 0;
  // kStepDoubles x NEQ double-precision values (an even ZMATRX index): the
  // step's arithmetic. The increments of velocity and acceleration are small
  // differences of large terms at small steps, so the effective load, the
  // solve's right-hand side (refined once against the effective matrix formed
  // from K, M and KG) and the increments are formed in double; Q, R, PBAR and
  // the increments keep their REAL tables.
  std::int64_t dwork = 0;
  // WTHETA: 2 x NEQ doubles of the caller's where the step leaves the
  // solution of its extended step and its effective load (nullptr: none).
  double* extended = nullptr;
};

inline constexpr int kStepDoubles = 6;

// Option 1 fills c; option 2 reads c and writes DA, DV, DD on the free
// equations. A zero pivot of the effective matrix sets istop (all bits) after
// the solver's report and leaves the increments untouched.
void linacc(const IntegratorCall& call, IntegratorConstants& c, std::int32_t& istop);
void avgacc(const IntegratorCall& call, IntegratorConstants& c, std::int32_t& istop);
void wtheta(const IntegratorCall& call, IntegratorConstants& c, std::int32_t& istop);

// The integrator of a method code (1, 2 or 3).
void integrate(int method, const IntegratorCall& call, IntegratorConstants& c, std::int32_t& istop);

// Bringing a step into equilibrium. After option 2 the effective load B
// and the solution Y of KEFF*Y = B stay where the corrections find them (in
// DWORK for the linear and average acceleration rules; Wilson theta copies
// those of its extended step t + THETA*DT to EXTENDED); the elements' state
// of the increments gives their unbalanced forces FUNBAL (internal force
// minus what the formed stiffness predicts). The residual of the step is then
// R = B - KEFF*Y - FUNBAL, and a correction solves KEFF*delta = R with the
// effective matrix of the stiffness as formed now. Wilson theta corrects its
// extended step, whose increments its elements then take, and ends the step
// with finish_extended_step.

// Double vectors of NEQ values indexed by equation, owned by the caller.
struct StepCorrection {
  const double* funbal = nullptr;  // the last element pass's unbalanced forces, summed in double (in)
  double* resid = nullptr;        // R on the free equations (out of step_residual)
  double* delta = nullptr;        // the correction of Y (out of solve_correction)
  double* work = nullptr;         // products
  // The stiffness terms the step started with (K's profile), once the
  // tangent was formed again within the step: the stiffness-proportional
  // damping stays theirs (nullptr: K is still the step's first).
  const kv::SkyReal* k0 = nullptr;
};

// B.Y over the free equations: the step's own work, the scale of the tolerance.
double step_work(int method, const IntegratorCall& call);
// R on the free equations; returns its largest magnitude.
double step_residual(int method, const IntegratorCall& call, const StepCorrection& sc);
// The work R.delta that a correction would do, estimated from the diagonal
// of KEFF alone (R_i^2 / |KEFF_ii| summed), without a solve. With
// stiffness_only, a row with stiffness takes that of its stiffness alone: the
// work of a force that stays, which the structure resists without the step's
// inertia.
double residual_work_estimate(int method, const IntegratorCall& call, const double* resid,
                              bool stiffness_only = false);
// Both of those estimates in one pass.
void residual_work_estimates(int method, const IntegratorCall& call, const double* resid, double& through,
                             double& stiffness_only);
// KEFF*delta = R with the float factors, unrefined, KEFF formed and reduced
// again from its first changed column when call.newkef (else the factors are
// reused). False after a zero pivot (istop set by the solver's report).
bool solve_correction(int method, const IntegratorCall& call, const StepCorrection& sc, std::int32_t& istop);
// After solve_correction with the factors of a formation that gathered the
// members' tangent remainders: delta takes them too (see
// TangentRemainderRefinement), scaled as the stiffness is within KEFF (the
// elements take C1 times Y for the incremental methods, Y for Wilson
// theta's extended step; the stiffness-proportional damping stays with the
// formed K). Without condensed equations only. False after a solver failure
// (istop set).
bool refine_correction(int method, const IntegratorCall& call, const StepCorrection& sc,
                       TangentRemainderRefinement<double>& refinement, std::int32_t& istop);
// Y += scale * delta, and DD, DV, DA formed again from Y by the method's
// relations (Wilson theta: the increments of its extended step).
void apply_correction(int method, const IntegratorCall& call, const StepCorrection& sc, double scale);
// The step's solution Y on the free equations (Wilson theta: its extended
// step's) copied to y (by equation), and put back from y with the increments
// the method's relations give it: a state the corrections met, taken again.
void copy_solution(int method, const IntegratorCall& call, double* y);
void take_solution(int method, const IntegratorCall& call, const double* y);
// A damped correction: KEFF*delta = R with KEFF formed whole from the
// tangent as it stands and its diagonal stiffened by shift times its
// magnitude (the inertia a smaller step would add); the residual stays the
// step's own, so the step it converges to is the undamped one. The next
// build of KEFF is whole again. Without condensed equations only. False
// after a zero pivot (istop set by the solver's report).
bool solve_correction_stiffened(int method, const IntegratorCall& call, const StepCorrection& sc, double shift,
                                std::int32_t& istop);
// With condensed equations (the linear and average acceleration rules
// without stiffness damping): the linear part of the residual over the
// condensed and free equations, with K whole (formed, not yet condensed),
// out = [0; B] - A y, A = K + [0, 0; 0, C2 M - KG], y's free rows the step's
// solution and its condensed rows yc (their displacement increments). out's
// entries 1..NCOND+NFREE are written; the condensed rows of DWORK's Y and
// product vectors serve as work.
void condensed_linear_residual(int method, const IntegratorCall& call, const double* yc, double* out);

// Wilson theta: DD, DV, DA become the increments of the extended step as it
// stands, which its elements then take.
void take_extended_step(const IntegratorCall& call);
// Wilson theta: the increments at t + DT from the corrected extended step,
// and the step's linear residual added to RESID (restored by the caller to
// what it held before the step).
void finish_extended_step(const IntegratorCall& call);

}  // namespace solutions
