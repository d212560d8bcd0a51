#include "members/rc/concrete_fibre.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "base/globals.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "members/member_notices.h"
#include "members/rc/rc_section_head.h"

namespace members::rc {

namespace {

namespace cs = concrete_state;

// The compression strain from which the splice limit looks at the concrete.
constexpr float kSpliceStrain = 0.002f;
// The strain at which the cover's falling line starts.
constexpr float kCoverLimit = 0.004f;

void envelope(ConcreteFibre& f, float eps, const ConcreteLaw& law, float& et) {
  concrete_envelope(law.env, eps, f.stress, et);
  f.e2 = eps;
  f.fstate = cs::kEnvelope;
}

// The cover's falling line through the envelope point at -ECU with the
// envelope's slope at 0.004.
float spalling_line(const ConcreteLaw& law, float eps, float& et_u) {
  float sigma_u = 0.0f;
  concrete_envelope(law.env, -kCoverLimit, sigma_u, et_u);
  return (eps + law.ecu) * et_u + sigma_u;
}

void reload(ConcreteFibre& f, float de, const ConcreteLaw& law, float& et) {
  et = law.ec;
  f.stress += law.ec * de;
}

// The crack of a fibre in tension; after compression history the crack strain
// is where the unloading line of slope `slope` reaches the tensile strength.
void crack(ConcreteFibre& f, float slope, float state, float& et) {
  f.e1 = slope != 0.0f ? f.e2 + (f.c51 - f.c53) / slope : f.e2;
  f.c52 = 0.0f;
  f.c51 = 0.0f;
  et = kNoStiffness;
  f.stress = 0.0f;
  f.fstate = state;
}

// Loading on the compression envelope to eps (< 0), from the envelope or back
// at it from unloading or crack closing within the step: the cover past ECU
// goes on along its falling line and is crushed where that line reaches zero
// stress, so that the state at the end of a step is the one the same strain
// reached in several steps would give.
void load_envelope(ConcreteFibre& f, float eps, const ConcreteLaw& law, float& et, ConcreteEvents& ev) {
  if (!law.cover || eps > -law.ecu) {
    envelope(f, eps, law, et);
    if (!law.cover && eps <= -law.ecu) ev.beyond_ecu = true;
  } else {
    ev.spalled = true;
    float et_u = 0.0f;
    f.e2 = eps;
    f.stress = spalling_line(law, eps, et_u);
    et = et_u;
    f.fstate = cs::kEnvelope;
    if (f.stress >= 0.0f) {
      // The line falls with et_u < 0 to reach zero: the crushing strain.
      float sigma_u = 0.0f;
      float unused = 0.0f;
      concrete_envelope(law.env, -kCoverLimit, sigma_u, unused);
      f.e2 = -law.ecu - sigma_u / et_u;
      et = kNoStiffness;
      f.stress = 0.0f;
      f.fstate = cs::kCrushed;
    }
  }
  if (-eps >= kSpliceStrain) ev.splice_strain = true;
}

// A fibre in an open crack whose strain stays at or beyond the crack strain:
// it carries nothing and its history does not move.
inline bool stays_open(float state, float eps, float e1) {
  // Both codes are whole numbers other than zero: their bits compare as the
  // numbers do, and two integer tests are cheaper than two float ones.
  const auto bits = std::bit_cast<std::uint32_t>(state);
  constexpr auto kAfter = std::bit_cast<std::uint32_t>(cs::kCrackedAfter);
  constexpr auto kOpen = std::bit_cast<std::uint32_t>(cs::kCracked);
  return (bits == kAfter || bits == kOpen) && eps >= e1;
}

// Slope of the crack-closing line from (E1, C52) to (E2, C53); a line of no
// length carries no stiffness.
float closing_slope(const ConcreteFibre& f) {
  return f.e1 != f.e2 ? (f.c52 - f.c53) / (f.e1 - f.e2) : 0.0f;
}

}  // namespace

void concrete_envelope(const ConcreteEnvelope& env, float eps, float& stress, float& et) {
  const float x = -eps / env.ecc;
  const float xr = std::pow(x, env.r);
  const float d = xr + env.r - 1.0f;
  stress = -env.fccp * x * env.r / d;
  et = (env.r * env.fccp / env.ecc) * (1.0f / d - env.r * xr / (d * d));
}

ConcreteEvents concrete_fibre(ConcreteFibre& f, float eps, float de, const ConcreteLaw& law, float& et) {
  ConcreteEvents ev;
  const float state = f.fstate;

  // The states exclude one another: an open crack, where most fibres of a
  // cracked section rest, is tested first.
  if (state == cs::kCrackedAfter || state == cs::kCracked) {
    // A crack that closes past E2 within the step is back at the envelope,
    // as it would be in two steps: the stress follows the strain without a
    // jump, and no fibre rests below E2 with the stress of an open crack.
    if (eps >= f.e1) {
      f.stress = 0.0f;
      et = kNoStiffness;
    } else if (de <= 0.0f && eps <= f.e2 && eps < 0.0f) {
      load_envelope(f, eps, law, et, ev);
    } else if (de <= 0.0f && state == cs::kCrackedAfter) {
      f.fstate = cs::kClosingAfter;
      et = closing_slope(f);
      f.stress = (eps - f.e1) * et;
      if (et == 0.0f) et = kNoStiffness;
    } else if (de <= 0.0f) {
      f.fstate = cs::kClosing;
      et = kNoStiffness;
      f.stress = 0.0f;
    } else {
      et = kNoStiffness;
    }
  } else if (state == cs::kEnvelope) {
    if (de <= 0.0f && eps < 0.0f) {
      load_envelope(f, eps, law, et, ev);
    } else if (de > 0.0f && (eps <= 0.0f || eps - de < 0.0f)) {
      // Reversal from compression (a strain that lands exactly on zero is one
      // too, so that the fibre does not keep its compression stress there).
      // The unloading line reaches the tensile strength within the step as it
      // would in two: the fibre cracks there, whether the step ends short of
      // zero strain or beyond it, so that its stress is a continuous function
      // of the step's strain.
      f.e2 = eps - de;
      f.c53 = f.stress;
      f.fstate = cs::kUnloading;
      reload(f, de, law, et);
      if (f.stress > 0.0f && f.stress < f.c51)
        f.fstate = cs::kTensionAfter;
      else if (f.stress > 0.0f)
        crack(f, law.ec, cs::kCrackedAfter, et);
    } else if (eps > 0.0f && eps < f.e1) {
      f.e2 = 0.0f;
      f.c53 = 0.0f;
      reload(f, de, law, et);
      f.fstate = cs::kTension;
    } else if (eps > 0.0f && eps > f.e1) {
      et = kNoStiffness;
      f.stress = 0.0f;
      f.e2 = f.c53 = f.c52 = f.c51 = 0.0f;
      f.fstate = cs::kCracked;
    }
  } else if (state == cs::kUnloading) {
    if (de > 0.0f) {
      reload(f, de, law, et);
      if (f.stress > 0.0f && f.stress < f.c51)
        f.fstate = cs::kTensionAfter;
      else if (f.stress > 0.0f)
        crack(f, law.ec, cs::kCrackedAfter, et);
    } else if (de < 0.0f && eps > f.e2) {
      reload(f, de, law, et);
    } else if (de < 0.0f) {
      load_envelope(f, eps, law, et, ev);
    }
  } else if (state == cs::kTensionAfter || state == cs::kTension) {
    const bool after = state == cs::kTensionAfter;
    if (de < 0.0f) {
      reload(f, de, law, et);
      // Into compression: on the unloading line down to E2 and on the
      // envelope beyond it (without compression history E2 is zero).
      if (f.stress < 0.0f) f.fstate = after ? cs::kUnloading : cs::kEnvelope;
      if (f.stress < 0.0f && (!after || eps <= f.e2)) load_envelope(f, eps, law, et, ev);
    } else if (de > 0.0f) {
      reload(f, de, law, et);
      if (f.stress > 0.0f && f.stress >= f.c51) crack(f, law.ec, after ? cs::kCrackedAfter : cs::kCracked, et);
    }
  } else if (state == cs::kClosingAfter) {
    const float s = closing_slope(f);
    if (de > 0.0f) {
      et = s;
      f.stress += s * de;
      if (f.stress > 0.0f && f.stress >= f.c51) crack(f, s, cs::kCrackedAfter, et);
    } else if (de < 0.0f && eps > f.e2) {
      et = s;
      f.stress += s * de;
    } else if (de < 0.0f) {
      load_envelope(f, eps, law, et, ev);
    }
    if (et == 0.0f) et = kNoStiffness;
  } else if (state == cs::kClosing) {
    if (f.e2 < eps && eps < f.e1) {
      et = kNoStiffness;
      f.stress = 0.0f;
    } else if (eps >= f.e1 && de > 0.0f) {
      et = kNoStiffness;
      f.stress = 0.0f;
      f.fstate = cs::kCracked;
    } else if (eps <= f.e2 && de < 0.0f) {
      load_envelope(f, eps, law, et, ev);
    } else {
      et = kNoStiffness;
    }
  } else if (state == cs::kCrushed) {
    et = kNoStiffness;
    f.stress = 0.0f;
  }
  return ev;
}

void concrete_ranges(const ConcreteSection& s, int nump, FibreRange& cover, FibreRange& core) {
  const int nq = s.n1;
  switch (s.imater) {
    case kCircularShell:
      cover = {1, 4 * nq};
      core = {8 * nq + 1, nump};
      break;
    case kCircularBars:
      cover = {1, 4 * nq};
      core = {4 * nq + 1, nump - s.nbar1};
      break;
    case kRectangular:
      cover = {4 * nq * s.n2 + 1, nump - (s.nbar1 + s.nbar2 + 2 * s.nbar3)};
      core = {1, 4 * nq * s.n2};
      break;
    default:
      cover = core = {};
      break;
  }
}

namespace {

void properties_header(const ConcreteSection& s, int iseg, const char* what) {
  if (s.nend == 0)
    fio::write(6, "(//,'ELEMENT NO. ',I5,' SEG NO. ',I5,A)", s.ielno, iseg, what);
  else
    fio::write(6, "(//,'ELEMENT NO. ',I5,' SEG NO. ',I5,'NODALPT=',I2,A)", s.ielno, iseg, s.nend, what);
}

void crushing_message(const ConcreteSection& s, const SectionFibres& fb, int k, float ecu, const ConcreteLaw& law) {
  const float eps = fb.strain[fb.col(k)];
  post({[](const Notice& n) {
          fio::write(6, "('***%','MEMBER ',I3,'SEG. ',I5,'ELE. ',I5,'STRAIN=',E15.6,'AT ISTEP ',A,/,"
                        "'     WHICH EXCEEDS ECU of ',E15.6)",
                     n.i[0], n.i[1], n.i[2], n.f[0], fio::int_field(n.i[3], 5), n.f[1]);
          fio::write(6, "(4X,'STRESS =   ',E15.6,/,4X,'STRAIN =   ',E15.6,/,4X,'FCCP   =   ',E15.6,/,"
                        "4X,'ECC    =   ',E15.6)",
                     n.f[2], n.f[0], n.f[3], n.f[4]);
        },
        {s.ielno, fb.iseg, k, kv::solsta().istep},
        {eps, ecu, fb.stress[fb.at(k)], law.env.fccp, law.env.ecc}});
}

// Flattened: the law's step and its branches run for every concrete fibre of
// every section pass, and inlined here they keep the fibre's words in
// registers instead of passing them through memory at each call.
[[gnu::flatten]] void run_range(const ConcreteSection& s, const SectionFibres& fb, FibreRange r,
                                const ConcreteLaw& law_in, const MemberLimits& m) {
  // The law and the rows in locals: the stores below may alias the words of
  // both, which would then be read again for every fibre.
  const ConcreteLaw law = law_in;
  float* const stress = fb.stress;
  float* const fstate = fb.fstate;
  float* const e1 = fb.e1;
  float* const e2 = fb.e2;
  float* const c51 = fb.c51;
  float* const c52 = fb.c52;
  float* const c53 = fb.c53;
  const float* const de = fb.de;
  const float* const strain = fb.strain;
  float* const et = fb.et;
  const std::size_t nseg = static_cast<std::size_t>(fb.nseg);
  std::size_t a = fb.at(r.first);
  for (int k = r.first; k <= r.last; ++k, a += nseg) {
    const float eps = strain[k - 1];
    // Most fibres of a cracked section rest in an open crack: only their
    // stress and tangent are written, the rest of their history stands.
    if (stays_open(fstate[a], eps, e1[a])) {
      stress[a] = 0.0f;
      et[k - 1] = kNoStiffness;
      continue;
    }
    ConcreteFibre f{stress[a], fstate[a], e1[a], e2[a], c51[a], c52[a], c53[a]};
    const ConcreteEvents ev = concrete_fibre(f, eps, de[a], law, et[k - 1]);
    stress[a] = f.stress;
    fstate[a] = f.fstate;
    e1[a] = f.e1;
    e2[a] = f.e2;
    c51[a] = f.c51;
    c52[a] = f.c52;
    c53[a] = f.c53;

    // Most steps signal nothing: one test passes them.
    if (!(ev.spalled | ev.beyond_ecu | ev.splice_strain)) continue;
    if (ev.spalled) m.raise(kFlagCoverSpalling, 3.0f);
    if (ev.beyond_ecu && m.raise(kFlagCoreCrushing, 5.0f) && !s.trial) crushing_message(s, fb, k, law.ecu, law);
    if (ev.splice_strain && s.splice > 0.0f && s.ys <= s.fslap && m.lsonce[kFlagLapSplice] == 0.0f) {
      if (s.nend == 0) {
        m.lsonce[kFlagLapSplice] = 11.0f;  // the splice failed by concrete strain
      } else if (law.cover && s.conf.ke == 0.0f) {
        *m.flp = 11.0f;
        m.lsonce[kFlagLapSplice] = 1.0f;
      }
    }
  }
}

void trace_lines(const SectionFibres& fb, FibreRange r) {
  fio::write(6, "(/,4X,'SEG.     STRESS         STRAIN         STIFFNESS    BACKBONE ')");
  for (int k = r.first; k <= r.last; ++k) {
    const std::size_t a = fb.at(k);
    fio::write(6, "(1X,I5,3X,E15.6,3X,3E15.6)", k, fb.stress[a], fb.e0[a], fb.et[fb.col(k)], fb.fstate[a]);
  }
}

void trace(const ConcreteSection& s, const SectionFibres& fb) {
  FibreRange shown{1, 0};
  switch (s.imater) {
    case kCircularShell: shown = {1, 4 * s.n1}; break;
    case kCircularBars: shown = {1, fb.nump - s.nbar1}; break;
    case kRectangular: shown = {1, fb.nump - (s.nbar1 + s.nbar2 + 2 * s.nbar3)}; break;
    default: return;
  }
  if (s.nend == 0)
    fio::write(6, "('1','TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ',I5,':')", s.ielno, fb.iseg);
  else
    fio::write(6, "('1','TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ',I5,'NODAL END ',I2,':')", s.ielno, fb.iseg,
               s.nend);
  if (shown.last >= shown.first)
    fio::write(6, "(1X,5E15.6)",
               std::span<const float>(fb.et, static_cast<std::size_t>(shown.last)));
  trace_lines(fb, shown);
  if (s.imater == kCircularShell) trace_lines(fb, {8 * s.n1 + 1, fb.nump});
}

}  // namespace

void contan(const ConcreteSection& s, const SectionFibres& fb, float& ecu, const MemberLimits& m) {
  FibreRange cover, core;
  concrete_ranges(s, fb.nump, cover, core);

  if (s.ielas == 0) {
    for (FibreRange r : {cover, core}) {
      for (int k = r.first; k <= r.last; ++k) {
        fb.et[fb.col(k)] = s.conf.ec;
        fb.stress[fb.at(k)] += s.conf.ec * fb.de[fb.at(k)];
      }
    }
    return;
  }

  // The set-up finds the laws afresh, as it prints them.
  ConcreteLaws* const kept = s.setup ? nullptr : s.kept;
  const std::uint32_t ecu_in = std::bit_cast<std::uint32_t>(ecu);
  if (kept != nullptr && kept->valid && kept->ecu_in == ecu_in) {
    run_range(s, fb, cover, kept->cover, m);
    ecu = kept->ecu_out;
    run_range(s, fb, core, kept->core, m);
    if (s.debug) trace(s, fb);
    return;
  }

  const float saved_ecu = ecu;
  if (s.debug && s.setup) properties_header(s, fb.iseg, " UNCONFINED CONCRETE PROTERTIES:");
  ConfinementInput unconfined = s.conf;
  unconfined.ke = 0.0f;
  ConcreteLaw law{confin(unconfined, ecu, s.setup, s.debug), s.conf.ec, ecu, true};
  if (kept != nullptr) kept->cover = law;
  run_range(s, fb, cover, law, m);
  ecu = saved_ecu;

  if (s.debug && s.setup) properties_header(s, fb.iseg, " CONFINED CONCRETE PROTERTIES:");
  law.env = confin(s.conf, ecu, s.setup, s.debug);
  law.ecu = ecu;
  law.cover = false;
  if (kept != nullptr) {
    kept->core = law;
    kept->ecu_in = ecu_in;
    kept->ecu_out = ecu;
    kept->valid = true;
  }
  run_range(s, fb, core, law, m);

  if (s.debug) trace(s, fb);
}

}  // namespace members::rc
