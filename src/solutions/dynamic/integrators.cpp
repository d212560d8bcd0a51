#include "solutions/dynamic/integrators.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "base/node_tables.h"
#include "base/work_array.h"
#include "fio/fio.h"
#include "solvers/skyline_products.h"
#include "solvers/skyline_solver.h"

namespace solutions {

namespace {

constexpr int kOut = 6;

// One column of a global matrix from its diagonal upward (col[q] = row j - q),
// height 0 without the matrix.
struct ColumnView {
  const kv::SkyReal* col = nullptr;
  int height = 0;
  float term(int q) const { return q < height ? col[q] : 0.0f; }
};

ColumnView column(std::int64_t a, std::int64_t mdiag, int j) {
  if (a <= 0 || mdiag <= 0) return {};
  const std::int32_t* md = kv::iptr(mdiag);
  return {kv::skyptr(a) + md[j - 1] - 1, md[j] - md[j - 1]};
}

// A share a0 of K taken from other terms in K's profile (the stiffness a
// step started with, which its damping keeps): none when k0 is nullptr.
struct DampingShare {
  const kv::SkyReal* k0 = nullptr;
  float a0 = 0.0f;
};

// The marks of IntegratorCall::keff_mixed: a column built with K0's share,
// and one built from K alone where K is no longer K0 (a correction that
// takes K0's share through its solve instead).
constexpr unsigned char kHoldsK0Share = 1;
constexpr unsigned char kLeftToK0 = 2;

// KEFF = a*K + a0*K0 + b*M - c*KG over the free block, in the merged profile
// of KEFFDG, one column at a time over the stored terms of the matrices (a
// term outside a matrix's profile counts as zero), written into out. With
// compare, returns the first column whose terms differ from what out held,
// else (and when none differs) NFREE + 1. With `only` (per equation) the
// columns it does not mark are known to hold their terms already; those
// `mixed` marks hold another build's and are combined too. A combined
// column's `mixed` mark becomes `mark`.
int combine_keff(const IntegratorCall& s, float a, float b, float c, kv::SkyReal* out, bool compare,
                 const unsigned char* only = nullptr, DampingShare d = {}, unsigned char* mixed = nullptr,
                 unsigned char mark = 0) {
  const bool with_kg = s.kgdata3 == 2;
  const std::int32_t* md = kv::iptr(s.keffdg);
  int first_changed = s.nfree + 1;
  for (int col = 1; col <= s.nfree; ++col) {
    const int gc = s.ncond + col;
    if (only != nullptr && only[gc - 1] == 0 && (mixed == nullptr || mixed[gc - 1] == 0)) continue;
    if (mixed != nullptr) mixed[gc - 1] = mark;
    const ColumnView k = column(s.k, s.kmdiag, gc);
    const ColumnView m = column(s.m, s.mmdiag, gc);
    const ColumnView g = with_kg ? column(s.kg, s.kgmdiag, gc) : ColumnView{};
    ColumnView k0{};
    if (d.k0 != nullptr) {
      const std::int32_t* kmd = kv::iptr(s.kmdiag);
      k0 = {d.k0 + kmd[gc - 1] - 1, kmd[gc] - kmd[gc - 1]};
    }
    kv::SkyReal* e = out + md[col - 1] - 1;
    const int height = md[col] - md[col - 1];
    std::uint32_t differ = 0;
    int q = 0;
    if (d.k0 == nullptr && !with_kg) {
      // K and M alone, over the rows both hold, then those of K alone (a
      // term outside M's profile adds b * 0, as in the general form below).
      const float bz = b * 0.0f;
      const int both = std::min({height, k.height, m.height});
      const int k_only = std::max(both, std::min(height, k.height));
      for (; q < both; ++q) {
        const float v = a * k.col[q] + b * m.col[q];
        differ |= std::bit_cast<std::uint32_t>(v) ^ std::bit_cast<std::uint32_t>(e[q]);
        e[q] = v;
      }
      for (; q < k_only; ++q) {
        const float v = a * k.col[q] + bz;
        differ |= std::bit_cast<std::uint32_t>(v) ^ std::bit_cast<std::uint32_t>(e[q]);
        e[q] = v;
      }
    }
    for (; q < height; ++q) {
      float v = a * k.term(q) + b * m.term(q);
      if (d.k0 != nullptr) v += d.a0 * k0.term(q);
      if (with_kg) v -= c * g.term(q);
      differ |= std::bit_cast<std::uint32_t>(v) ^ std::bit_cast<std::uint32_t>(e[q]);
      e[q] = v;
    }
    const bool same = differ == 0;
    if (compare && !same && first_changed > s.nfree) first_changed = col;
  }
  return first_changed;
}

// Builds KEFF = a*K + b*M - c*KG for a reduction. Returns the first column
// whose terms changed since the last build: the columns before it may keep
// their factors (1 when nothing was kept, at most NFREE). The combined
// columns take the mark (by default whether they hold K0's share).
int build_keff(const IntegratorCall& s, float a, float b, float c, DampingShare d = {}, int mark = -1) {
  kv::SkyReal* keff = kv::skyptr(s.keff);
  if (s.keff_terms == nullptr) {
    combine_keff(s, a, b, c, keff, false, nullptr, d);
    return 1;
  }
  const unsigned char m = mark >= 0 ? static_cast<unsigned char>(mark) : d.k0 != nullptr ? kHoldsK0Share : 0;
  const bool kept = *s.keff_terms_kept;
  const int first =
      kept ? std::min(combine_keff(s, a, b, c, s.keff_terms, true, s.k_changed, d, s.keff_mixed, m), s.nfree)
           : 1;
  if (!kept) combine_keff(s, a, b, c, s.keff_terms, false, nullptr, d, s.keff_mixed, m);
  *s.keff_terms_kept = true;
  const std::int32_t* md = kv::iptr(s.keffdg);
  const int from = solvers::refactored_from(first);
  std::copy(s.keff_terms + md[from - 1] - 1, s.keff_terms + md[s.nfree] - 1, keff + md[from - 1] - 1);
  return first;
}

// The factor of the separate geometric stiffness in the effective matrix.
float kg_factor(const IntegratorCall& s) { return s.kgdata1 == 1 ? 1.0f + s.accel : 1.0f; }

// The constants of a method in double: the step's increments are formed with
// these, the REAL record (trace, effective matrix) holds them rounded once.
struct Constants {
  double c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0, c6 = 0, alpha = 0, beta = 0, c10 = 0, c11 = 0;
  IntegratorConstants real() const {
    const auto f = [](double x) { return static_cast<float>(x); };
    return {f(c0), f(c1), f(c2), f(c3), f(c4), f(c5), f(c6), f(alpha), f(beta), f(c10), f(c11)};
  }
};

// Linear (g = 3) and constant average (g = 2) acceleration over the interval h.
Constants incremental_constants(double g, double h, double alpha, double beta) {
  Constants c;
  c.alpha = alpha;
  c.beta = beta;
  c.c0 = 2.0 * g / (h * h) + g * alpha / h;
  c.c1 = 1.0 / (1.0 + g * beta / h);
  c.c2 = c.c0 * c.c1;
  c.c3 = alpha - c.c2 * beta;
  c.c4 = 2.0 * g / h;
  c.c5 = g == 3.0 ? h / 2.0 : 0.0;
  c.c6 = 0.0;
  c.c10 = g / h;
  c.c11 = 2.0 * g / (h * h);
  return c;
}

Constants wilson_constants(double theta, double dt, double alpha, double beta) {
  const double tau = theta * dt;
  Constants c;
  c.alpha = alpha;
  c.beta = beta;
  c.c0 = 6.0 / (tau * tau);
  c.c1 = 3.0 / tau;
  c.c2 = 6.0 / tau;
  c.c3 = tau / 2.0;
  c.c4 = dt / 2.0;
  c.c5 = dt * dt / 2.0;
  c.c6 = dt * dt / 6.0;
  c.c10 = 1.0 + 3.0 * beta / tau;
  c.c11 = 6.0 / (tau * tau) + 3.0 * alpha / tau;
  return c;
}

// The step's double vectors, each indexed by equation.
struct StepVectors {
  double* q;     // Q
  double* r;     // R
  double* b;     // the effective load
  double* y;     // the solution of the effective system
  double* s;     // Wilson's inertia term
  double* p;     // products
};

StepVectors step_vectors(const IntegratorCall& s) {
  double* w = kv::dptr(s.dwork);
  const std::int64_t n = s.neq;
  return {w, w + n, w + 2 * n, w + 3 * n, w + 4 * n, w + 5 * n};
}

// p(free) += f A(free, free) x for a global matrix A, in double.
void add_free_product_double(const IntegratorCall& s, std::int64_t a, std::int64_t mdiag, const double* x, double* p,
                             double f) {
  if (a <= 0 || mdiag <= 0 || s.nfree < 1 || f == 0.0) return;
  solvers::skymul_double(s.ncond + 1, s.ncond + s.nfree, kv::iptr(mdiag), kv::skyptr(a), x, p, f);
}

// p(free) += (a K + bm M - c KG) x over the free block, in double.
void add_keff_product(const IntegratorCall& s, double a, double bm, double c, const double* x, double* p) {
  add_free_product_double(s, s.k, s.kmdiag, x, p, a);
  add_free_product_double(s, s.m, s.mmdiag, x, p, bm);
  if (s.kgdata3 == 2) add_free_product_double(s, s.kg, s.kgmdiag, x, p, -c);
}

// KEFF y = PBAR, y replacing PBAR: reduce from the column `reduce_from` on
// (0: reuse the factors) and back substitute. False after a zero pivot (istop
// set by the solver).
bool solve_keff(const IntegratorCall& s, int reduce_from, std::int32_t& istop) {
  if (s.nfree < 1) return true;
  std::int32_t status = 0;
  if (reduce_from > 1) {
    const solvers::SkylineMatrix k{kv::skyptr(s.keff), kv::iptr(s.keffdg), s.nkeff};
    if (solvers::reduce_changed(reduce_from, s.nfree, k, kv::rptr(s.pbar)) != solvers::SolveStatus::ok) {
      istop = -1;
      return false;
    }
  }
  for (int iopt : {reduce_from == 1 ? solvers::kReduce : solvers::kReduceLoads, solvers::kBackSubstitute}) {
    if (iopt == solvers::kReduceLoads && reduce_from > 1) continue;
    int l1 = 1;
    int l2 = s.nfree;
    solvers::msoll(iopt, s.trace, s.nfree, s.nkeff, s.nfree, 1, l1, l2, s.keffdg, s.keff, s.pbar, s.workv, false, 0,
                   0, 0, false, 0, 0, 0, status);
    if (status & 1) {
      istop = status;
      return false;
    }
  }
  return true;
}

// KEFF y = b with the float factors (formed now from the column
// `reduce_from` on, 0: kept). y and b are indexed by equation; PBAR carries
// the solver's columns. False after a zero pivot (istop set by the solver).
bool solve_plain(const IntegratorCall& s, int reduce_from, const StepVectors& v, std::int32_t& istop) {
  float* pbar = kv::rptr(s.pbar);
  const int lo = s.ncond;
  for (int k = 0; k < s.nfree; ++k) pbar[k] = static_cast<float>(v.b[lo + k]);
  if (!solve_keff(s, reduce_from, istop)) return false;
  for (int k = 0; k < s.nfree; ++k) v.y[lo + k] = pbar[k];
  return true;
}

// KEFF y = b in double: the plain solve, then one refinement against a
// K + bm M - c KG formed from the global matrices, so that the rounding of
// KEFF and of its factors leaves the increments.
bool solve_refined(const IntegratorCall& s, int reduce_from, double a, double bm, double c, const StepVectors& v,
                   std::int32_t& istop) {
  if (!solve_plain(s, reduce_from, v, istop)) return false;
  float* pbar = kv::rptr(s.pbar);
  const int lo = s.ncond;
  for (int k = 0; k < s.nfree; ++k) v.p[lo + k] = 0.0;
  add_keff_product(s, a, bm, c, v.y, v.p);
  for (int k = 0; k < s.nfree; ++k) pbar[k] = static_cast<float>(v.b[lo + k] - v.p[lo + k]);
  if (!solve_keff(s, 0, istop)) return false;
  for (int k = 0; k < s.nfree; ++k) v.y[lo + k] += pbar[k];
  return true;
}

void trace_state(const IntegratorCall& s) {
  // By the deck's equation numbers, in their order.
  for (int k = 1; k <= s.nfree; ++k) {
    const int i = base::solver_equation(s.ncond + k);
    fio::write(kOut, "('  DOF:',I6,1P,'  DISP:',E12.4,'  VEL:',E12.4,'  ACC:',E12.4,'  LOAD:',E12.4,'   DP:',E12.4)",
               s.ncond + k, static_cast<float>(kv::rzm(s.d + i - 1)), static_cast<float>(kv::rzm(s.v + i - 1)),
               static_cast<float>(kv::rzm(s.a + i - 1)), static_cast<float>(kv::rzm(s.p + i - 1)),
               static_cast<float>(kv::rzm(s.pstep + i - 1)));
  }
}

void trace_constants(const IntegratorConstants& c) {
  fio::write(kOut,
             "(1P,' LINACC: ALPHA=',E12.5,' BETA=',E12.5,'  C0=',E12.5,' C1=',E12.5,/,"
             "' LINACC:    C2=',E12.5,'   C3=',E12.5,'  C4=',E12.5,' C5=',E12.5,/,"
             "' LINACC:    C6=',E12.5,'  C10=',E12.5,' C11=',E12.5)",
             c.alpha, c.beta, c.c0, c.c1, c.c2, c.c3, c.c4, c.c5, c.c6, c.c10, c.c11);
}

// dD = C1*(y + BETA*R) of equation i, from the solution y of the effective
// system; dV = C10*dD - R.
double incremental_displacement(const Constants& cd, const StepVectors& v, int i) {
  return cd.c1 * (v.y[i] + cd.beta * v.r[i]);
}
double incremental_velocity(const Constants& cd, const StepVectors& v, int i, double dd) {
  return cd.c10 * dd - v.r[i];
}

// dD, dV and dA = C11*dD - Q on the free equations.
void incremental_increments(const IntegratorCall& s, const Constants& cd, const StepVectors& v) {
  float* dd = kv::rptr(s.dd);
  float* dv = kv::rptr(s.dv);
  float* da = kv::rptr(s.da);
  for (int k = 1; k <= s.nfree; ++k) {
    const int i = s.ncond + k - 1;
    const double ddi = incremental_displacement(cd, v, i);
    dd[i] = static_cast<float>(ddi);
    dv[i] = static_cast<float>(incremental_velocity(cd, v, i, ddi));
    da[i] = static_cast<float>(cd.c11 * ddi - v.q[i]);
  }
}

// The inertia factor of an incremental method: 3 for linear, 2 for average
// acceleration.
double inertia_factor(int method) { return method == kAverageAcceleration ? 2.0 : 3.0; }

// The incremental step shared by the linear and the constant average
// acceleration rules. With the inertia factor g (3 for linear, 2 for average
// acceleration) Q = g*A + C4*V and R = g*V + C5*A; the effective system is
// scaled by C1 so that the stiffness damping needs no product on the right:
// (K + C2*M) y = dP + M*(Q + C3*R), dD = C1*(y + BETA*R), dV = C10*dD - R,
// dA = C11*dD - Q. All of it in double with the constants of the interval h.
void incremental_step(const IntegratorCall& s, const IntegratorConstants& c, double g, double h, float factor,
                      std::int32_t& istop) {
  if (s.trace) trace_state(s);
  const int reduce_from = s.newkef ? build_keff(s, 1.0f, c.c2, kg_factor(s)) : 0;
  const Constants cd = incremental_constants(g, h, s.alpha, s.beta);
  const StepVectors v = step_vectors(s);

  float* q = kv::rptr(s.q);
  float* r = kv::rptr(s.r);
  const float* a = kv::rptr(s.a);
  const float* vel = kv::rptr(s.v);
  const float* pstep = kv::rptr(s.pstep);
  for (int k = 1; k <= s.nfree; ++k) {
    const int i = s.ncond + k - 1;
    v.q[i] = g * a[i] + cd.c4 * vel[i];
    v.r[i] = g * vel[i] + cd.c5 * a[i];
    v.b[i] = static_cast<double>(factor) * pstep[i];
    v.s[i] = v.q[i] + cd.c3 * v.r[i];
    q[k - 1] = static_cast<float>(v.q[i]);
    r[k - 1] = static_cast<float>(v.r[i]);
  }
  if (s.idamp == 1) add_free_product_double(s, s.m, s.mmdiag, v.s, v.b, 1.0);
  if (s.trace)
    for (int d = 1; d <= s.nfree; ++d) {
      const int k = base::solver_equation(s.ncond + d) - s.ncond;
      fio::write(kOut, "('  DOF:',I6,'     Q:',1P,E12.4,'    R:',E12.4,' PBAR:',E12.4)", s.ncond + d, q[k - 1],
                 r[k - 1], static_cast<float>(v.b[s.ncond + k - 1]));
    }

  if (!solve_refined(s, reduce_from, 1.0, cd.c2, static_cast<double>(kg_factor(s)), v, istop)) return;

  incremental_increments(s, cd, v);
  if (s.trace) {
    fio::write_list(kOut, "INCRIMENTAL RESULTS FROM LINACC....");
    fio::write(kOut, "('   DOF',6X,'DD',12X,'DV',12X,'DA',12X)");
    for (int k = 1; k <= s.nfree; ++k) {
      const int i = s.ncond + k - 1;
      fio::write(kOut, "(1X,I6,1P,3E14.6)", i + 1, kv::rptr(s.dd)[i], kv::rptr(s.dv)[i], kv::rptr(s.da)[i]);
    }
  }
}

}  // namespace

void linacc(const IntegratorCall& s, IntegratorConstants& c, std::int32_t& istop) {
  if (s.iopt != kIntegratorStep) {
    c = incremental_constants(3.0, s.dt, s.alpha, s.beta).real();
    if (s.trace) trace_constants(c);
    return;
  }
  incremental_step(s, c, 3.0, s.dt, s.factor, istop);
}

// Constant average acceleration (trapezoidal rule) over one step h = DT:
// effective matrix K + (4/h^2)*M + (2/h)*C, effective load
// dP + M*(4V/h + 2A) + C*(2V), then dV = (2/h)*dD - 2V and
// dA = (4/h^2)*dD - (4/h)*V - 2A. Unconditionally stable and without
// numerical damping, so stiff higher modes stay bounded.
void avgacc(const IntegratorCall& s, IntegratorConstants& c, std::int32_t& istop) {
  if (s.iopt != kIntegratorStep) {
    c = incremental_constants(2.0, s.dt, s.alpha, s.beta).real();
    if (s.trace) trace_constants(c);
    return;
  }
  incremental_step(s, c, 2.0, s.dt, 1.0f, istop);
}

namespace {

// The increments at t + DT from the solution y of the extended step (the
// acceleration's increment is that of t + THETA*DT over THETA), and the
// step's linear residual, dP - M*(dA + ALPHA*dV) - (K - KG)*(dD + BETA*dV),
// added to RESID for the next step. v's vectors serve as work.
void wilson_end(const IntegratorCall& s, const Constants& cd, const double* y, const StepVectors& v) {
  const double theta = s.factor;
  const double dt = s.dt;
  const float* a = kv::rptr(s.a);
  const float* vel = kv::rptr(s.v);
  const float* pstep = kv::rptr(s.pstep);
  float* dd = kv::rptr(s.dd);
  float* dv = kv::rptr(s.dv);
  float* da = kv::rptr(s.da);
  for (int k = 1; k <= s.nfree; ++k) {
    const int i = s.ncond + k - 1;
    const double inertia = 3.0 * a[i] + cd.c2 * vel[i];
    const double dai = (cd.c0 * y[i] - inertia) / theta;
    const double dvi = cd.c4 * dai + a[i] * dt;
    const double ddi = cd.c6 * dai + cd.c5 * a[i] + vel[i] * dt;
    da[i] = static_cast<float>(dai);
    dv[i] = static_cast<float>(dvi);
    dd[i] = static_cast<float>(ddi);
    // The increments in double for the residual below.
    v.q[i] = dai;
    v.r[i] = dvi;
    v.y[i] = ddi;
  }
  float* resid = s.resid > 0 ? kv::rptr(s.resid) : nullptr;
  if (resid == nullptr) return;

  // Residual of the step: dP - M*(dA + ALPHA*dV) - (K - KG)*(dD + BETA*dV).
  for (int k = 1; k <= s.nfree; ++k) {
    const int i = s.ncond + k - 1;
    v.p[i] = pstep[i];
    v.s[i] = v.q[i] + cd.alpha * v.r[i];
    v.b[i] = v.y[i] + cd.beta * v.r[i];
  }
  add_free_product_double(s, s.m, s.mmdiag, v.s, v.p, -1.0);
  add_free_product_double(s, s.k, s.kmdiag, v.b, v.p, -1.0);
  if (s.kgdata3 == 2) add_free_product_double(s, s.kg, s.kgmdiag, v.b, v.p, kg_factor(s));
  for (int k = 1; k <= s.nfree; ++k) {
    const int i = s.ncond + k - 1;
    resid[i] = static_cast<float>(resid[i] + v.p[i]);
  }
}

}  // namespace

void wtheta(const IntegratorCall& s, IntegratorConstants& c, std::int32_t& istop) {
  const float theta = s.factor;
  const float dt = s.dt;
  const Constants cd = wilson_constants(theta, dt, s.alpha, s.beta);
  if (s.iopt != kIntegratorStep) {
    c = cd.real();
    return;
  }

  if (s.trace) trace_state(s);
  // Wilson theta forms and factors its effective matrix in every step.
  const int reduce_from = build_keff(s, c.c10, c.c11, c.c10 * kg_factor(s));

  const StepVectors v = step_vectors(s);
  float* q = kv::rptr(s.q);
  float* r = kv::rptr(s.r);
  const float* a = kv::rptr(s.a);
  const float* vel = kv::rptr(s.v);
  const float* pstep = kv::rptr(s.pstep);
  // The inertia term of each equation waits in v.s for the acceleration, so
  // that a failed solve leaves the increments untouched.
  for (int k = 1; k <= s.nfree; ++k) {
    const int i = s.ncond + k - 1;
    const double sk = 3.0 * a[i] + cd.c2 * vel[i];
    const double u = cd.c3 * a[i] + 3.0 * vel[i];
    v.s[i] = sk;
    v.q[i] = cd.alpha * u + sk;
    v.r[i] = cd.beta * u;
    v.b[i] = static_cast<double>(theta) * pstep[i];
    q[k - 1] = static_cast<float>(v.q[i]);
    r[k - 1] = static_cast<float>(v.r[i]);
  }
  if (s.idamp == 1) {
    add_free_product_double(s, s.m, s.mmdiag, v.q, v.b, 1.0);
    add_free_product_double(s, s.k, s.kmdiag, v.r, v.b, 1.0);
  }
  // The interpolated end of a step is not in equilibrium: what the earlier
  // steps left unbalanced joins the load, so that equilibrium holds at every
  // t + theta*DT as the method requires.
  float* resid = s.resid > 0 ? kv::rptr(s.resid) : nullptr;
  if (resid != nullptr)
    for (int k = 1; k <= s.nfree; ++k) v.b[s.ncond + k - 1] += resid[s.ncond + k - 1];

  const double g = kg_factor(s);
  if (!solve_refined(s, reduce_from, cd.c10, cd.c11, cd.c10 * g, v, istop)) return;
  // The extended step's load and solution, for its corrections.
  if (s.extended != nullptr) {
    std::copy(v.y, v.y + s.neq, s.extended);
    std::copy(v.b, v.b + s.neq, s.extended + s.neq);
  }
  wilson_end(s, cd, v.y, v);
}

namespace {

// The effective matrix of a method as a K + bm M - c KG, its load B and
// solution Y: those of the step (in DWORK) for the incremental methods, those
// of the extended step (in EXTENDED) for Wilson theta.
struct Effective {
  double a = 1.0, bm = 0.0, c = 0.0;
  float af = 1.0f, bmf = 0.0f, cf = 0.0f;  // as the matrix is built, in REAL
  double* b = nullptr;
  double* y = nullptr;
};

Effective effective(int method, const IntegratorCall& s) {
  Effective e;
  const double g = kg_factor(s);
  if (method == kWilsonTheta) {
    const Constants cd = wilson_constants(s.factor, s.dt, s.alpha, s.beta);
    const IntegratorConstants cf = cd.real();
    e.a = cd.c10;
    e.bm = cd.c11;
    e.c = cd.c10 * g;
    e.af = cf.c10;
    e.bmf = cf.c11;
    e.cf = cf.c10 * kg_factor(s);
    e.y = s.extended;
    e.b = s.extended + s.neq;
    return e;
  }
  const Constants cd = incremental_constants(inertia_factor(method), s.dt, s.alpha, s.beta);
  e.bm = cd.c2;
  e.c = g;
  e.bmf = static_cast<float>(cd.c2);
  e.cf = kg_factor(s);
  const StepVectors v = step_vectors(s);
  e.b = v.b;
  e.y = v.y;
  return e;
}

}  // namespace

double step_work(int method, const IntegratorCall& s) {
  const Effective e = effective(method, s);
  double w = 0.0;
  for (int k = 0; k < s.nfree; ++k) w += e.b[s.ncond + k] * e.y[s.ncond + k];
  return w;
}

namespace {

// The diagonal of a global matrix by column (zero without the matrix).
struct Diagonal {
  const kv::SkyReal* terms = nullptr;
  const std::int32_t* md = nullptr;
  Diagonal(std::int64_t a, std::int64_t mdiag) {
    if (a <= 0 || mdiag <= 0) return;
    terms = kv::skyptr(a) - 1;
    md = kv::iptr(mdiag);
  }
  float at(int j) const { return terms != nullptr ? terms[md[j - 1]] : 0.0f; }
};

// The sums of residual_work_estimate through KEFF's diagonal (wt) and with
// the stiffness alone where a row has some (ws), those asked for.
template <bool kThrough, bool kStiffness>
void diagonal_sums(const Effective& e, const IntegratorCall& s, const double* resid, double& wt, double& ws) {
  const Diagonal k(s.k, s.kmdiag), m(s.m, s.mmdiag);
  const bool with_kg = s.kgdata3 == 2;
  const Diagonal g = with_kg ? Diagonal(s.kg, s.kgmdiag) : Diagonal(0, 0);
  if (kThrough != kStiffness && !with_kg && k.terms != nullptr && m.terms != nullptr) {
    // The common cases, the same sums without the tests.
    const kv::SkyReal* kt = k.terms;
    const kv::SkyReal* mt = m.terms;
    const std::int32_t* kmd = k.md;
    const std::int32_t* mmd = m.md;
    double w = 0.0;
    for (int j = s.ncond + 1; j <= s.ncond + s.nfree; ++j) {
      const double stiff = e.a * kt[kmd[j - 1]];
      const double diag = kStiffness && stiff != 0.0 ? std::fabs(stiff) : stiff + e.bm * mt[mmd[j - 1]];
      if (diag != 0.0) w += resid[j - 1] * resid[j - 1] / std::fabs(diag);
    }
    (kThrough ? wt : ws) += w;
    return;
  }
  for (int j = s.ncond + 1; j <= s.ncond + s.nfree; ++j) {
    const double stiff = e.a * k.at(j);
    const double r2 = resid[j - 1] * resid[j - 1];
    // A row that softens resists a force that stays not at all: weighed by
    // the size of its stiffness, what it would drop is corrected instead (a
    // spring that holds its floor moment on a falling tangent leaves the same
    // sign step after step).
    double diag = stiff + e.bm * m.at(j);
    if (with_kg) diag -= e.c * g.at(j);
    // A row whose diagonal softened below zero (a node with little or no
    // mass on a falling tangent) still holds its residual: weighed by the
    // size of the diagonal, it is corrected or told, never passed over.
    if (kThrough && diag != 0.0) wt += r2 / std::fabs(diag);
    if (kStiffness) {
      if (stiff != 0.0) {
        double d = std::fabs(stiff);
        if (with_kg) d -= e.c * g.at(j);
        if (d != 0.0) ws += r2 / std::fabs(d);
      } else if (diag != 0.0) {
        ws += r2 / std::fabs(diag);
      }
    }
  }
}

}  // namespace

double residual_work_estimate(int method, const IntegratorCall& s, const double* resid, bool stiffness_only) {
  const Effective e = effective(method, s);
  double through = 0.0, stiffness = 0.0;
  if (stiffness_only) {
    diagonal_sums<false, true>(e, s, resid, through, stiffness);
    return stiffness;
  }
  diagonal_sums<true, false>(e, s, resid, through, stiffness);
  return through;
}

void residual_work_estimates(int method, const IntegratorCall& s, const double* resid, double& through,
                             double& stiffness_only) {
  through = stiffness_only = 0.0;
  diagonal_sums<true, true>(effective(method, s), s, resid, through, stiffness_only);
}

double step_residual(int method, const IntegratorCall& s, const StepCorrection& sc) {
  const Effective e = effective(method, s);
  const int lo = s.ncond;
  for (int k = 0; k < s.nfree; ++k) sc.work[lo + k] = 0.0;
  add_keff_product(s, e.a, e.bm, e.c, e.y, sc.work);
  for (int k = 0; k < s.nfree; ++k) {
    const int i = lo + k;
    sc.resid[i] = e.b[i] - sc.work[i] - sc.funbal[i];
  }
  if (sc.k0 != nullptr && s.beta != 0.0f) {
    // K Y holds the damping force of the step's velocity increment, beta K
    // dV: with K formed again from a trial state that force would jump with
    // the tangent, so it is taken back to the stiffness the step started
    // with, R += (K - K0) z, z = beta dV (the share of KEFF's K beyond 1
    // times Y for Wilson theta, whose load holds the rest with K0).
    if (method == kWilsonTheta) {
      for (int k = 0; k < s.nfree; ++k) sc.work[lo + k] = (e.a - 1.0) * e.y[lo + k];
    } else {
      const Constants cd = incremental_constants(inertia_factor(method), s.dt, s.alpha, s.beta);
      const StepVectors v = step_vectors(s);
      for (int k = 0; k < s.nfree; ++k) {
        const int i = lo + k;
        sc.work[i] = cd.beta * incremental_velocity(cd, v, i, incremental_displacement(cd, v, i));
      }
    }
    add_free_product_double(s, s.k, s.kmdiag, sc.work, sc.resid, 1.0);
    solvers::skymul_double(lo + 1, lo + s.nfree, kv::iptr(s.kmdiag), sc.k0, sc.work, sc.resid, -1.0);
  }
  double largest = 0.0;
  for (int k = 0; k < s.nfree; ++k) largest = std::max(largest, std::fabs(sc.resid[lo + k]));
  return largest;
}

namespace {

// The share of the first stiffness K0 that a correction's matrix keeps for
// the stiffness-proportional damping, K's coefficient then `a`, with the
// effective matrix as the step builds it: KEFF = J + a0 (K0 - K).
struct FirstStiffnessShare {
  const kv::SkyReal* k0 = nullptr;  // nullptr: none
  double a = 1.0;
  double a0 = 0.0;
};

FirstStiffnessShare first_stiffness_share(int method, const IntegratorCall& s, const StepCorrection& sc) {
  if (sc.k0 == nullptr || s.beta == 0.0f) return {};
  // KEFF's K stands for the stiffness and its damping together (the
  // incremental methods solve for dD + BETA dV, of which dD is the share C1;
  // Wilson theta's K is the stiffness once and C10 - 1 times its damping).
  const double a = method == kWilsonTheta ? 1.0
                                          : incremental_constants(inertia_factor(method), s.dt, s.alpha, s.beta).c1;
  return {sc.k0, a, effective(method, s).a - a};
}

// How the factors stand to K0's share: built with it (or with no mark of the
// columns), built from K alone where it left K0, or with K nowhere left.
enum class ShareInFactors { built_in, left_to_solve, none };

ShareInFactors share_in_factors(const IntegratorCall& s) {
  if (s.keff_mixed == nullptr || s.keff_terms == nullptr) return ShareInFactors::built_in;
  ShareInFactors found = ShareInFactors::none;
  for (int k = 1; k <= s.nfree; ++k) {
    const unsigned char m = s.keff_mixed[s.ncond + k - 1];
    if (m == kHoldsK0Share) return ShareInFactors::built_in;
    if (m == kLeftToK0) found = ShareInFactors::left_to_solve;
  }
  return found;
}

// p += a0 (K0 - K) x over the columns marked kLeftToK0 (K differs from K0
// in no other), each stored term for (i, j) and (j, i). x and p by free row.
void add_share_product(const IntegratorCall& s, const FirstStiffnessShare& f, const double* x, double* p) {
  const int lo = s.ncond;
  const std::int32_t* md = kv::iptr(s.kmdiag);
  const kv::SkyReal* k = kv::skyptr(s.k) - 1;
  const kv::SkyReal* k0 = f.k0 - 1;
  for (int j = lo + 1; j <= lo + s.nfree; ++j) {
    if (s.keff_mixed[j - 1] != kLeftToK0) continue;
    const int height = std::min(md[j] - md[j - 1], j - lo);
    const int jf = j - lo - 1;
    double own = 0.0;
    for (int q = 0; q < height; ++q) {
      const std::int32_t at = md[j - 1] + q;
      const double d = f.a0 * (static_cast<double>(k0[at]) - static_cast<double>(k[at]));
      if (d == 0.0) continue;
      p[jf - q] += d * x[jf];
      if (q > 0) own += d * x[jf - q];
    }
    p[jf] += own;
  }
}

// Of the columns a build of K alone marked kLeftToK0, those where K is K0
// still lose the mark: the share's products skip them.
void unmark_columns_at_k0(const IntegratorCall& s, const kv::SkyReal* k0) {
  const std::int32_t* md = kv::iptr(s.kmdiag);
  const kv::SkyReal* k = kv::skyptr(s.k) - 1;
  const kv::SkyReal* k0m = k0 - 1;
  for (int j = s.ncond + 1; j <= s.ncond + s.nfree; ++j) {
    if (s.keff_mixed[j - 1] != kLeftToK0) continue;
    if (std::equal(k + md[j - 1], k + md[j], k0m + md[j - 1])) s.keff_mixed[j - 1] = 0;
  }
}

enum class ShareSolve { solved, not_contracting, failed };

// x (by equation), solved with the factors of K's own matrix J for rhs,
// takes K0's share D = a0 (K0 - K) too: (J + D) x = rhs by conjugate
// gradients with J's factors as the preconditioner (D, a few columns wide,
// adds a few eigenvalues to J's: they take a few steps each). At most
// kMaxSteps steps, until one moves x by less than kSolvedShare of it; the
// correction need not be exact, the step's next residual takes the rest.
// not_contracting where J + D is not positive along the steps (a tangent
// fallen below zero) or a step does not halve the last one.
ShareSolve solve_share(const IntegratorCall& s, const FirstStiffnessShare& f, double* x, std::int32_t& istop) {
  constexpr int kMaxSteps = 3;
  constexpr double kContraction = 0.5;
  constexpr double kSolvedShare = 1.0e-3;
  const int lo = s.ncond;
  const std::size_t n = static_cast<std::size_t>(s.nfree);
  // The residual g, the preconditioned z (in PBAR), the direction p, J p and (J + D) p.
  thread_local std::vector<double> scratch;
  if (scratch.size() < 4 * n) scratch.resize(4 * n);
  double* g = scratch.data();
  double* p = g + n;
  double* jp = p + n;
  double* ap = jp + n;
  float* pbar = kv::rptr(s.pbar);
  double* xf = x + lo;
  // J x = rhs as solved: the residual is D's alone.
  std::fill(g, g + n, 0.0);
  add_share_product(s, f, xf, g);
  double size = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    g[i] = -g[i];
    size = std::max(size, std::fabs(xf[i]));
  }
  double last = size, gz = 0.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    for (std::size_t i = 0; i < n; ++i) pbar[i] = static_cast<float>(g[i]);
    if (!solve_keff(s, 0, istop)) return ShareSolve::failed;
    double gz_next = 0.0;
    for (std::size_t i = 0; i < n; ++i) gz_next += g[i] * pbar[i];
    if (!(gz_next > 0.0)) return gz_next == 0.0 ? ShareSolve::solved : ShareSolve::not_contracting;
    const double beta = step == 0 ? 0.0 : gz_next / gz;
    gz = gz_next;
    for (std::size_t i = 0; i < n; ++i) {
      p[i] = pbar[i] + beta * p[i];
      jp[i] = g[i] + beta * jp[i];  // J z = g
      ap[i] = jp[i];
    }
    add_share_product(s, f, p, ap);
    double pap = 0.0;
    for (std::size_t i = 0; i < n; ++i) pap += p[i] * ap[i];
    if (!(pap > 0.0)) return ShareSolve::not_contracting;
    const double alpha = gz / pap;
    double change = 0.0;
    size = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      xf[i] += alpha * p[i];
      g[i] -= alpha * ap[i];
      change = std::max(change, std::fabs(alpha * p[i]));
      size = std::max(size, std::fabs(xf[i]));
    }
    if (!(change <= kContraction * last)) return ShareSolve::not_contracting;
    last = change;
    if (change <= kSolvedShare * size) break;
  }
  return ShareSolve::solved;
}

}  // namespace

bool solve_correction(int method, const IntegratorCall& s, const StepCorrection& sc, std::int32_t& istop) {
  const Effective e = effective(method, s);
  // With the damping kept on the stiffness the step started with, the
  // correction's matrix takes that share of K from it.
  const FirstStiffnessShare f = first_stiffness_share(method, s, sc);
  const StepVectors w{nullptr, nullptr, sc.resid, sc.delta, nullptr, sc.work};
  if (f.k0 != nullptr && share_in_factors(s) != ShareInFactors::built_in) {
    // The factors of K alone, the share taken by substitutions: the next
    // step, whose matrix is K's alone, finds them built. A step whose share
    // did not converge so keeps it in its matrix (below).
    int reduce_from = 0;
    if (s.newkef) {
      reduce_from = build_keff(s, e.af, e.bmf, e.cf, {}, kLeftToK0);
      unmark_columns_at_k0(s, f.k0);
    }
    if (!solve_plain(s, reduce_from, w, istop)) return false;
    if (share_in_factors(s) == ShareInFactors::none) return true;
    const ShareSolve solved = solve_share(s, f, sc.delta, istop);
    if (solved != ShareSolve::not_contracting) return solved == ShareSolve::solved;
  }
  int reduce_from = 0;
  if (f.k0 != nullptr && (s.newkef || share_in_factors(s) != ShareInFactors::built_in))
    reduce_from = build_keff(s, static_cast<float>(f.a), e.bmf, e.cf, {f.k0, static_cast<float>(f.a0)});
  else if (s.newkef)
    reduce_from = build_keff(s, e.af, e.bmf, e.cf);
  // Its terms are not those of K alone, whose changed columns the next
  // build would take again: without marks of the columns it built, that
  // build takes every column.
  if (f.k0 != nullptr && s.keff_terms_kept != nullptr && s.keff_mixed == nullptr) *s.keff_terms_kept = false;
  // The corrections are themselves an iteration on a residual formed in
  // double: their solves need no refinement.
  return solve_plain(s, reduce_from, w, istop);
}

bool refine_correction(int method, const IntegratorCall& s, const StepCorrection& sc,
                       TangentRemainderRefinement<double>& refinement, std::int32_t& istop) {
  if (s.ncond != 0 || s.nfree < 1) return true;
  const double share =
      method == kWilsonTheta ? 1.0 : incremental_constants(inertia_factor(method), s.dt, s.alpha, s.beta).c1;
  const FirstStiffnessShare f = first_stiffness_share(method, s, sc);
  const bool share_left = f.k0 != nullptr && share_in_factors(s) == ShareInFactors::left_to_solve;
  float* pbar = kv::rptr(s.pbar);
  auto solve_keff_factors = [&](double* r) {
    for (int k = 0; k < s.nfree; ++k) pbar[k] = static_cast<float>(r[k]);
    if (!solve_keff(s, 0, istop)) return false;
    for (int k = 0; k < s.nfree; ++k) r[k] = pbar[k];
    if (!share_left) return true;
    // K's own factors: the share through substitutions (where it does not
    // converge the solve stays inexact, and the step's next residual holds
    // the rest).
    return solve_share(s, f, r - s.ncond, istop) != ShareSolve::failed;
  };
  const std::size_t rows = static_cast<std::size_t>(s.nfree);
  return refinement.refine(sc.resid, sc.delta, sc.work, rows, rows, share, solve_keff_factors);
}

void apply_correction(int method, const IntegratorCall& s, const StepCorrection& sc, double scale) {
  const Effective e = effective(method, s);
  for (int k = 0; k < s.nfree; ++k) e.y[s.ncond + k] += scale * sc.delta[s.ncond + k];
  if (method != kWilsonTheta) {
    incremental_increments(s, incremental_constants(inertia_factor(method), s.dt, s.alpha, s.beta), step_vectors(s));
    return;
  }
  take_extended_step(s);
}

void copy_solution(int method, const IntegratorCall& s, double* y) {
  const Effective e = effective(method, s);
  std::copy(e.y + s.ncond, e.y + s.ncond + s.nfree, y + s.ncond);
}

void take_solution(int method, const IntegratorCall& s, const double* y) {
  const Effective e = effective(method, s);
  std::copy(y + s.ncond, y + s.ncond + s.nfree, e.y + s.ncond);
  if (method != kWilsonTheta) {
    incremental_increments(s, incremental_constants(inertia_factor(method), s.dt, s.alpha, s.beta), step_vectors(s));
    return;
  }
  take_extended_step(s);
}

bool solve_correction_stiffened(int method, const IntegratorCall& s, const StepCorrection& sc, double shift,
                                std::int32_t& istop) {
  if (s.ncond != 0 || s.nfree < 1) return false;
  const Effective e = effective(method, s);
  const FirstStiffnessShare f = first_stiffness_share(method, s, sc);
  kv::SkyReal* keff = kv::skyptr(s.keff);
  if (f.k0 != nullptr)
    combine_keff(s, static_cast<float>(f.a), e.bmf, e.cf, keff, false, nullptr,
                 {f.k0, static_cast<float>(f.a0)});
  else
    combine_keff(s, e.af, e.bmf, e.cf, keff, false);
  const std::int32_t* md = kv::iptr(s.keffdg);
  for (int col = 1; col <= s.nfree; ++col) {
    kv::SkyReal& d = keff[md[col - 1] - 1];
    d += static_cast<kv::SkyReal>(shift * std::fabs(static_cast<double>(d)));
  }
  // The kept terms no longer match the factors: the next build is whole,
  // and the columns hold K0's share as built here.
  if (s.keff_terms_kept != nullptr) *s.keff_terms_kept = false;
  if (s.keff_mixed != nullptr)
    for (int col = 1; col <= s.nfree; ++col) s.keff_mixed[s.ncond + col - 1] = f.k0 != nullptr ? kHoldsK0Share : 0;
  const StepVectors w{nullptr, nullptr, sc.resid, sc.delta, nullptr, sc.work};
  return solve_plain(s, 1, w, istop);
}

void condensed_linear_residual(int method, const IntegratorCall& s, const double* yc, double* out) {
  const Effective e = effective(method, s);
  const int ncf = s.ncond + s.nfree;
  for (int i = 0; i < s.ncond; ++i) e.y[i] = yc[i];
  for (int i = 0; i < ncf; ++i) out[i] = 0.0;
  if (s.k > 0 && s.kmdiag > 0) solvers::skymul_double(1, ncf, kv::iptr(s.kmdiag), kv::skyptr(s.k), e.y, out, -e.a);
  add_free_product_double(s, s.m, s.mmdiag, e.y, out, -e.bm);
  if (s.kgdata3 == 2) add_free_product_double(s, s.kg, s.kgmdiag, e.y, out, e.c);
  for (int i = s.ncond; i < ncf; ++i) out[i] += e.b[i];
}

void take_extended_step(const IntegratorCall& s) {
  const Effective e = effective(kWilsonTheta, s);
  const Constants cd = wilson_constants(s.factor, s.dt, s.alpha, s.beta);
  const float* a = kv::rptr(s.a);
  const float* vel = kv::rptr(s.v);
  float* dd = kv::rptr(s.dd);
  float* dv = kv::rptr(s.dv);
  float* da = kv::rptr(s.da);
  for (int k = 0; k < s.nfree; ++k) {
    const int i = s.ncond + k;
    const double y = e.y[i];
    dd[i] = static_cast<float>(y);
    dv[i] = static_cast<float>(cd.c1 * y - 3.0 * vel[i] - cd.c3 * a[i]);
    da[i] = static_cast<float>(cd.c0 * y - cd.c2 * vel[i] - 3.0 * a[i]);
  }
}

void finish_extended_step(const IntegratorCall& s) {
  const Constants cd = wilson_constants(s.factor, s.dt, s.alpha, s.beta);
  wilson_end(s, cd, s.extended, step_vectors(s));
}

void integrate(int method, const IntegratorCall& call, IntegratorConstants& c, std::int32_t& istop) {
  switch (method) {
    case kAverageAcceleration:
      avgacc(call, c, istop);
      return;
    case kWilsonTheta:
      wtheta(call, c, istop);
      return;
    default:
      linacc(call, c, istop);
      return;
  }
}

}  // namespace solutions
