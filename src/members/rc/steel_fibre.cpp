/*
 * Steps the longitudinal steel fibres of one segment section through the bilinear
 * kinematic-hardening law and raises the member's limit codes as they yield. stltan picks the
 * steel fibres from the section kind. For each fibre it packs the stored stress, band limits and
 * state into a SteelFibre, advances it with steel_fibre and writes the words back. The kind of
 * step returned decides which codes, lap-splice flags and buckling notices follow. With IELAS 0
 * the law is skipped and every steel fibre stays linear with EM.
 */
#include "members/rc/steel_fibre.h"

#include <cmath>
#include <span>

#include "base/globals.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "members/member_notices.h"
#include "members/rc/concrete_fibre.h"
#include "members/rc/rc_section_head.h"

namespace members::rc {

namespace {

namespace ss = steel_state;

// Tension strain of the bars that raises code 3.5.
constexpr float kRebarStrain = 0.015f;

// Leaves the band at its upper limit: elastic up to E1, hardening beyond.
void yield_tension(SteelFibre& f, float eps, float de, const SteelLaw& law, float& et) {
  // Only the part of the step past the old upper limit hardens. Example: e1 0.002, ey 0.002, em
  // 29000, esh 290, eps 0.0025, de 0.001 gives over 0.0005, so stress rises by 14.5 + 0.145 and
  // the band moves to 0.0025 down to -0.0015.
  const float over = eps - f.e1;
  f.stress += (de - over) * law.em + over * law.esh;
  et = law.esh;
  f.e1 = eps;
  f.e2 = eps - 2.0f * law.ey;
  f.fstate = ss::kYieldingTension;
}

void yield_compression(SteelFibre& f, float eps, float de, const SteelLaw& law, float& et) {
  // Mirror of yield_tension: eps lies below e2, so over is negative and the hardening part adds
  // compression.
  const float over = eps - f.e2;
  f.stress += (de - over) * law.em + over * law.esh;
  et = law.esh;
  f.e2 = eps;
  f.e1 = eps + 2.0f * law.ey;
  f.fstate = ss::kYieldingCompression;
}

void elastic(SteelFibre& f, float de, const SteelLaw& law, float& et) {
  et = law.em;
  f.stress += law.em * de;
  f.fstate = ss::kElastic;
}

}  // namespace

SteelStep steel_fibre(SteelFibre& f, float eps, float de, const SteelLaw& law, float& et) {
  if (f.fstate == ss::kYieldingTension) {
    // Continued loading, de of zero included, keeps hardening: the upper limit follows the strain
    // and the whole step takes esh.
    if (de >= 0.0f) {
      f.e1 = eps;
      f.e2 = eps - 2.0f * law.ey;
      et = law.esh;
      f.stress += law.esh * de;
      return SteelStep::kHardenTension;
    }
    // A reversal across the whole band yields at its lower limit.
    if (eps < f.e2) {
      yield_compression(f, eps, de, law, et);
      return SteelStep::kYieldCompression;
    }
    elastic(f, de, law, et);
    return SteelStep::kUnloading;
  }
  if (f.fstate == ss::kYieldingCompression) {
    if (de <= 0.0f) {
      f.e2 = eps;
      f.e1 = eps + 2.0f * law.ey;
      et = law.esh;
      f.stress += law.esh * de;
      return SteelStep::kHardenCompression;
    }
    if (eps > f.e1) {
      yield_tension(f, eps, de, law, et);
      return SteelStep::kYieldTension;
    }
    elastic(f, de, law, et);
    return SteelStep::kUnloading;
  }
  // Elastic state; a step that ends exactly on a band limit is still elastic.
  if (f.e2 <= eps && eps <= f.e1) {
    elastic(f, de, law, et);
    return SteelStep::kElastic;
  }
  // A step ending outside the band yields only if it moves the same way, so one ending above e1
  // needs de of zero or more.
  if (de >= 0.0f && eps > f.e1) {
    yield_tension(f, eps, de, law, et);
    return SteelStep::kYieldTension;
  }
  if (de <= 0.0f && eps < f.e2) {
    yield_compression(f, eps, de, law, et);
    return SteelStep::kYieldCompression;
  }
  // Outside the band and moving back towards it, which no history of this law
  // leads to: the fibre moves elastically rather than freezing its stress.
  elastic(f, de, law, et);
  return SteelStep::kUnloading;
}

namespace {


// The bar sections number their steel fibres last, and LIBN 1 has its shell as layer 2 of 4 NQ
// fibres a layer. Example: NQ 3 gives fibres 13 to 24, and a rectangular NUMP 100 with 4 top, 4
// bottom and 2 side bars a side gives 89 to 100.
FibreRange steel_range(const SteelSection& s, int nump) {
  switch (s.imater) {
    case kCircularShell: return {4 * s.n1 + 1, 8 * s.n1};
    case kCircularBars: return {nump - s.nbar1 + 1, nump};
    case kRectangular: return {nump - (s.nbar1 + s.nbar2 + 2 * s.nbar3) + 1, nump};
    default: return {};
  }
}

// The posted callback writes the text from the notice's integers (member, segment, fibre, step)
// and reals (strain, ECR).
void buckling_message(const SteelSection& s, const SectionFibres& fb, int k) {
  post({[](const Notice& n) {
          fio::write(6, "(/,'***%','MEMBER ',I3,'SEG. ',I5,'STEEL ELE. ',I5,'STRAIN=',E15.6,'AT ISTEP ',A,/,"
                        "'     WHICH EXCEEDS BUCKLING STRAIN (ECR) OF ',E15.6)",
                     n.i[0], n.i[1], n.i[2], n.f[0], fio::int_field(n.i[3], 5), n.f[1]);
        },
        {s.ielno, fb.iseg, k, kv::solsta().istep},
        {fb.strain[fb.col(k)], s.ecr}});
}

// Codes of a yielding step: tension strain 0.015 and the ultimate strain
// upward; buckling and the ultimate strain downward.
void yielding_codes(const SteelSection& s, const SectionFibres& fb, int k, const SteelFibre& f, bool tension,
                    const MemberLimits& m) {
  if (tension) {
    if (f.e1 > kRebarStrain) m.raise(kFlagRebarStrain, 3.5f);
    if (f.e1 > s.esu) m.raise(kFlagSteelUltimate, 7.0f);
  } else {
    // Buckling needs a nonzero ECR and a clear once-flag, and it compares the lower band limit e2
    // by magnitude. A trial state raises the code but writes no message.
    if (s.ecr != 0.0f && m.lsonce[kFlagBuckling] == 0.0f && std::fabs(f.e2) >= s.ecr) {
      m.raise(kFlagBuckling, 6.0f);
      if (!s.trial) buckling_message(s, fb, k);
    }
    if (f.e2 < -s.esu) m.raise(kFlagSteelUltimate, 7.0f);
  }
}

// Debug listing of the section's steel tangents, five to a line, then each fibre's band limits,
// increment and E0.
void trace(const SteelSection& s, const SectionFibres& fb, FibreRange r) {
  if (s.nend == 0)
    fio::write(6, "('1','TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ',I5,':')", s.ielno, fb.iseg);
  else
    fio::write(6, "('1','TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ',I5,'NODAL END ',I2,':')", s.ielno, fb.iseg,
               s.nend);
  fio::write(6, "(1X,5E15.6)",
             std::span<const float>(fb.et + fb.col(r.first), static_cast<std::size_t>(r.last - r.first + 1)));
  fio::write(6, "(/,4X,'SEG.         E1             E2            DE            E0')");
  for (int k = r.first; k <= r.last; ++k) {
    const std::size_t a = fb.at(k);
    fio::write(6, "(1X,I5,4E15.6)", k, fb.e1[a], fb.e2[a], fb.de[a], fb.e0[a]);
  }
}

}  // namespace

void stltan(const SteelSection& s, const SectionFibres& fb, const MemberLimits& m) {
  // A bar section without bars has no steel fibres to step.
  if (s.imater == kCircularBars && s.nbar1 == 0) return;
  if (s.imater == kRectangular && s.nbar1 == 0 && s.nbar2 == 0 && s.nbar3 == 0) return;
  const FibreRange r = steel_range(s, fb.nump);

  // With IELAS 0 the band limits and state words are left untouched.
  if (s.ielas == 0) {
    for (int k = r.first; k <= r.last; ++k) {
      fb.et[fb.col(k)] = s.law.em;
      fb.stress[fb.at(k)] += s.law.em * fb.de[fb.at(k)];
    }
    return;
  }

  const bool nodal_end = s.nend != 0;
  // Copies of the law and of the view: the fibres' stores may alias the
  // words of the originals, which would be read again for every fibre.
  const SteelLaw law = s.law;
  const SectionFibres rows = fb;
  const std::size_t nseg = static_cast<std::size_t>(rows.nseg);
  // The per-fibre state words stand a segment count apart, so a advances by nseg from the first
  // steel fibre's slot, while strain and et are taken by fibre number.
  std::size_t a = rows.at(r.first);
  for (int k = r.first; k <= r.last; ++k, a += nseg) {
    SteelFibre f{rows.stress[a], rows.e1[a], rows.e2[a], rows.fstate[a]};
    const SteelStep step = steel_fibre(f, rows.strain[k - 1], rows.de[a], law, rows.et[k - 1]);
    rows.stress[a] = f.stress;
    rows.e1[a] = f.e1;
    rows.e2[a] = f.e2;
    rows.fstate[a] = f.fstate;

    switch (step) {
      case SteelStep::kElastic:
        // The lap-splice check runs only on elastic steps, while its once-flag is clear and FSLAP
        // is below YS. The section law only sets the flag. The nodal-end law also sets FLP to 11,
        // and does both only when KE is 0.0.
        if (s.splice > 0.0f && s.fslap < s.ys && f.stress >= s.fslap && m.lsonce[kFlagLapSplice] == 0.0f) {
          if (!nodal_end) {
            m.lsonce[kFlagLapSplice] = 1.0f;
          } else if (s.ke == 0.0f) {
            *m.flp = 11.0f;
            m.lsonce[kFlagLapSplice] = 1.0f;
          }
        }
        break;
      // Leaving the band raises first yield for both laws, and only the nodal-end law also tests
      // the strain codes on this step.
      case SteelStep::kYieldTension:
      case SteelStep::kYieldCompression:
        m.raise(kFlagFirstYield, 1.0f);
        if (nodal_end) yielding_codes(s, fb, k, f, step == SteelStep::kYieldTension, m);
        break;
      // On continued yielding the nodal-end law raises first yield again, and both laws test the
      // strain codes.
      case SteelStep::kHardenTension:
      case SteelStep::kHardenCompression:
        if (nodal_end) m.raise(kFlagFirstYield, 1.0f);
        yielding_codes(s, fb, k, f, step == SteelStep::kHardenTension, m);
        break;
      default:
        break;
    }
  }
  if (s.debug) trace(s, fb, r);
}

}  // namespace members::rc
