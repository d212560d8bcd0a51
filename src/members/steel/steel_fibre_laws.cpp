#include "members/steel/steel_fibre_laws.h"

#include <cmath>

namespace members {

namespace {

// The common rule of IELAS 0 and of law 3: elastic, no state change.
FibreStep elastic_step(const SteelLaw& law, SteelFibre s, float de) {
  s.sig += law.em * de;
  return {s, law.em};
}

}  // namespace

float ramberg_osgood_tangent(const SteelLaw& law, float x) {
  const float ir = static_cast<float>(law.ir);
  // IR 0 has no curvature term; |x|^-1 at x = 0 would make it 0 * inf.
  const float term = law.ir == 0 ? 0.0f : ir * law.ratio3 * std::pow(std::fabs(x), ir - 1.0f);
  const float et = law.em / (1.0f + term);
  // A parameter set without a finite tangent (IR < 0 at zero stress, YS 0)
  // gives the fibre no stiffness rather than a NaN in the section sums.
  return std::isfinite(et) ? et : 0.0f;
}

FibreStep tangs1(const SteelLaw& law, SteelFibre s, float de, float eps) {
  if (law.elastic) return elastic_step(law, s, de);
  const float ep = law.ratio3 * law.em;
  // The stress follows the strain: the part of the step inside the band at
  // EM, the rest at the post-yield modulus, wherever the step crosses a bound.
  const float lo = std::fmin(eps - de, eps);
  const float hi = std::fmax(eps - de, eps);
  const float inside = std::fmax(0.0f, std::fmin(hi, s.e1) - std::fmax(lo, s.e2));
  const float part = de >= 0.0f ? inside : -inside;
  s.sig += law.em * part + ep * (de - part);
  return {s, (s.e2 < eps && eps < s.e1) ? law.em : ep};
}

namespace {

// A branch of law 2: stress = origin + scale * x, on which the strain moves
// by (scale / EM) * g(x) with g(x) = x + RATIO3 |x|^(IR-1) x, the integral of
// the compliance 1/ET(x). A step follows the branch exactly, so that the
// stress it reaches does not depend on how the strain was cut into steps.
struct RoBranch {
  double origin = 0.0;
  double scale = 1.0;
};

// |x|^n for the law's whole exponent n >= 0, by squaring.
double whole_power(double x, int n) {
  double r = 1.0;
  for (x = std::fabs(x); n > 0; n >>= 1, x *= x)
    if (n & 1) r *= x;
  return r;
}

double ro_g(const SteelLaw& law, double x) {
  return x + static_cast<double>(law.ratio3) * whole_power(x, law.ir - 1) * x;
}

double ro_slope(const SteelLaw& law, double x) {
  return 1.0 + static_cast<double>(law.ir) * law.ratio3 * whole_power(x, law.ir - 1);
}

// The x where g reaches target, from a guess: g is increasing with g(x) >= x
// for x >= 0, so the root lies between 0 and target; Newton's steps are kept
// in that bracket.
double ro_solve(const SteelLaw& law, double target, double x) {
  double lo = std::fmin(0.0, target);
  double hi = std::fmax(0.0, target);
  if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
  for (int it = 0; it < 60; ++it) {
    const double r = ro_g(law, x) - target;
    if (r == 0.0) break;
    (r > 0.0 ? hi : lo) = x;
    double next = x - r / ro_slope(law, x);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const bool done = std::fabs(next - x) <= 1e-12 * (1.0 + std::fabs(x));
    x = next;
    if (done) break;
  }
  return x;
}

// The strain that takes the branch from x0 to x1.
double ro_strain(const SteelLaw& law, const RoBranch& b, double x0, double x1) {
  return b.scale / law.em * (ro_g(law, x1) - ro_g(law, x0));
}

// Moves the stress sig along b by the strain de; returns x at the end.
double ro_move(const SteelLaw& law, const RoBranch& b, double& sig, double de) {
  const double x0 = (sig - b.origin) / b.scale;
  const double step = de * law.em / b.scale;
  const double x = ro_solve(law, ro_g(law, x0) + step, x0 + step / ro_slope(law, x0));
  sig = b.origin + b.scale * x;
  return x;
}

}  // namespace

FibreStep tangs2(const SteelLaw& law, SteelFibre s, float de, float eps, bool setup,
                 float et_held) {
  (void)eps;
  if (law.elastic) return elastic_step(law, s, de);
  float& ks = s.flw[0];
  float& sr0 = s.flw[1];
  float& si = s.flw[2];
  float& k0 = s.flw[3];
  float& sr = s.flw[4];
  const float ys = law.ys;
  auto et_of = [&](float x) { return ramberg_osgood_tangent(law, x); };
  if (setup) {
    ks = 1.0f;
    k0 = 1.0f;
    sr = 0.0f;
    si = 0.0f;
    return {s, et_of(s.sig / ys)};
  }
  if (ks != 1.0f && ks != 2.0f && ks != 3.0f) return {s, et_held};
  // A reversal of the loading direction starts a branch at the stress the
  // step starts from.
  if (s.iyld * de < 0.0f) {
    if (ks == 1.0f) {
      k0 = 1.0f;
      sr0 = sr;
      sr = s.sig;
      ks = 2.0f;
    } else if (ks == 2.0f) {
      si = s.sig;
      const bool inside = sr > 0.0f ? (sr - 2.0f * ys <= si && si < sr)
                                    : (sr < 0.0f && sr < si && si <= sr + 2.0f * ys);
      const bool beyond = sr > 0.0f ? si < sr - 2.0f * ys : (sr < 0.0f && si > sr + 2.0f * ys);
      if (inside) {
        ks = 3.0f;
      } else if (beyond) {  // a new Masing branch from this reversal
        k0 = 2.0f;
        sr0 = sr;
        sr = s.sig;
        ks = 2.0f;
      }
    }
  }
  s.iyld = de;
  auto branch = [&]() -> RoBranch {
    if (ks == 1.0f) return {sr, ys};
    if (ks == 2.0f) return {sr, 2.0 * ys};
    return {si, static_cast<double>(sr) - si};
  };
  // Parameters without a finite, increasing law (IR below 1) take the step
  // on the tangent of the entry stress.
  const bool exact = law.ir >= 1 && law.ratio3 >= 0.0f && ys > 0.0f && law.em > 0.0f;
  double sig = s.sig;
  double rest = de;
  double x = 0.0;
  // An inner branch ends at SR (the earlier branch resumes) and at SI (back
  // on the Masing branch from SR); each end found within the step is passed
  // with the strain left over. Two ends at most: SI, then nothing bounds the
  // Masing branch; or SR, then the resumed branch is unbounded too.
  for (int leg = 0; leg < 3; ++leg) {
    const RoBranch b = branch();
    if (b.scale == 0.0) {
      sig += law.em * rest;
      x = 0.0;
      break;
    }
    x = (sig - b.origin) / b.scale;
    if (!exact) {
      const float et = et_of(static_cast<float>(x));
      s.sig = static_cast<float>(sig + static_cast<double>(et) * rest);
      return {s, et};
    }
    if (ks == 3.0f) {
      const bool toward_sr = rest / b.scale > 0.0;
      const double end_x = toward_sr ? 1.0 : 0.0;
      const double reach = ro_strain(law, b, x, end_x);
      if (toward_sr ? std::fabs(rest) >= std::fabs(reach) : std::fabs(rest) > std::fabs(reach)) {
        sig = toward_sr ? sr : si;
        rest -= reach;
        if (toward_sr) {
          ks = k0;
          sr = sr0;
        } else {
          ks = 2.0f;
        }
        if (rest == 0.0) {
          x = (sig - branch().origin) / branch().scale;
          break;
        }
        continue;
      }
    }
    x = ro_move(law, b, sig, rest);
    break;
  }
  s.sig = static_cast<float>(sig);
  return {s, et_of(static_cast<float>(x))};
}

FibreStep tangs3(const SteelLaw& law, SteelFibre s, float de, float /*eps*/) {
  return elastic_step(law, s, de);
}

}  // namespace members
