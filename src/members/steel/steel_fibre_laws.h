// The four steel fibre laws (TANGS0-TANGS3), each a pure function of one
// fibre's state: the state at entry, the strain increment DE and the new total
// strain EPS in; the new state and the tangent modulus ET out.
#pragma once

#include <array>

namespace members {

// Fibre law numbers (the record word IMATER).
enum SteelLawKind : int {
  kLawBilinear = 0,        // kinematic hardening, band moving with yield
  kLawTwoSlopes = 1,       // fixed band, no memory
  kLawRambergOsgood = 2,   // Masing branches
  kLawElastic = 3,
};

// The constants of the law of one member.
struct SteelLaw {
  int imater = kLawBilinear;
  float em = 0.0f;      // elastic modulus
  float ey = 0.0f;      // yield strain YS/EM
  float ys = 0.0f;      // yield stress
  float ratio3 = 0.0f;  // post-yield ratio (law 2: Ramberg-Osgood coefficient)
  int ir = 0;           // law 2 exponent
  bool elastic = false; // IELAS 0: laws 0-2 behave elastically
};

// The state words of one fibre, as the record keeps them (all reals).
struct SteelFibre {
  float e1 = 0.0f;    // upper bound of the elastic band
  float e2 = 0.0f;    // lower bound
  float sig = 0.0f;   // stress
  float iyld = 0.0f;  // law 0: 0 elastic, 1 yielding at E1, 2 at E2; law 2: last DE
  std::array<float, 5> flw{};  // law 2: FLW1 KS, FLW2 SR0, FLW3 SI, FLW4 K0, FLW5 SR
};

struct FibreStep {
  SteelFibre s;    // state after the step
  float et = 0.0f; // tangent modulus
};

// Law 0 on the fibre's band, stress and yield code in s: its tangent comes
// back, et_held for a code the law does not know. Inline: every pass of a
// segment-average section runs it for each fibre.
inline float moving_band_step(const SteelLaw& law, SteelFibre& s, float de, float eps, float et_held) {
  if (law.elastic) {
    s.sig += law.em * de;
    return law.em;
  }
  const float ep = law.ratio3 * law.em;
  // Yielding: unloading is elastic across the band, which runs 2 EY from the
  // strain where it turned; a step past its far bound is taken from the
  // band as a whole (code 0).
  if (s.iyld == 1.0f) {
    if (de < 0.0f && eps < s.e2) {
      s.iyld = 0.0f;
    } else if (de < 0.0f) {
      s.iyld = 0.0f;
      s.sig += law.em * de;
      return law.em;
    } else {
      s.e1 = eps;
      s.e2 = eps - 2.0f * law.ey;
      s.sig += ep * de;
      return ep;
    }
  } else if (s.iyld == 2.0f) {
    if (de > 0.0f && eps > s.e1) {
      s.iyld = 0.0f;
    } else if (de > 0.0f) {
      s.iyld = 0.0f;
      s.sig += law.em * de;
      return law.em;
    } else {
      s.e2 = eps;
      s.e1 = eps + 2.0f * law.ey;
      s.sig += ep * de;
      return ep;
    }
  } else if (s.iyld != 0.0f) {
    return et_held;
  }
  if (s.e2 < eps && eps < s.e1) {
    s.sig += law.em * de;
    return law.em;
  }
  if (de >= 0.0f && eps > s.e1) {
    const float x = eps - s.e1;  // the part beyond the bound
    s.sig += law.em * (de - x) + ep * x;
    s.e1 = eps;
    s.e2 = eps - 2.0f * law.ey;
    s.iyld = 1.0f;
    return ep;
  }
  if (de <= 0.0f && eps < s.e2) {
    const float x = eps - s.e2;
    s.sig += law.em * (de - x) + ep * x;
    s.e2 = eps;
    s.e1 = eps + 2.0f * law.ey;
    s.iyld = 2.0f;
    return ep;
  }
  // On a bound, or beyond it while moving back into the band: the strain
  // still changes, so the stress must follow it elastically.
  s.sig += law.em * de;
  return law.em;
}

// et_held: the tangent the caller holds for the fibre, handed back by the
// states a law leaves alone (law 0 IYLD, law 2 KS outside their codes).
inline FibreStep tangs0(const SteelLaw& law, SteelFibre s, float de, float eps, float et_held) {
  const float et = moving_band_step(law, s, de, eps, et_held);
  return {s, et};
}
FibreStep tangs1(const SteelLaw& law, SteelFibre s, float de, float eps);
// setup: the member rule's set-up evaluation, which starts every fibre on its
// skeleton. An inner-branch step (KS 3) runs on the tangent of the fibre's own
// entry stress.
FibreStep tangs2(const SteelLaw& law, SteelFibre s, float de, float eps, bool setup,
                 float et_held);
FibreStep tangs3(const SteelLaw& law, SteelFibre s, float de, float eps);

// Runs the law law.imater; any other number runs none and hands back the state
// with the tangent `et_held` the caller's column holds.
inline FibreStep steel_fibre_law(const SteelLaw& law, const SteelFibre& s, float de, float eps,
                                 float et_held, bool setup) {
  switch (law.imater) {
    case kLawBilinear: return tangs0(law, s, de, eps, et_held);
    case kLawTwoSlopes: return tangs1(law, s, de, eps);
    case kLawRambergOsgood: return tangs2(law, s, de, eps, setup, et_held);
    case kLawElastic: return tangs3(law, s, de, eps);
    default: return {s, et_held};
  }
}

// Law 2's tangent for the stress measure x: EM/(1 + IR*RATIO3*|x|^(IR-1)).
float ramberg_osgood_tangent(const SteelLaw& law, float x);

}  // namespace members
