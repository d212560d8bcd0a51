#include "members/rc/rc_section.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "base/globals.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "members/member_notices.h"
#include "members/rc/concrete_fibre.h"
#include "members/rc/rc_section_head.h"
#include "members/rc/steel_fibre.h"
#include "members/fibre_section.h"

namespace members::rc {

namespace {

constexpr float kBetaWarning = 0.349f;  // 20 degrees
constexpr int kFlagCoreStrain = 8;
constexpr int kFlagDeadSection = 20;    // once-flag of the "no stiffness" warning
constexpr float kDeadFraction = 1.0e-6f;  // of the set-up EA: below it the section has no stiffness left
constexpr int kFlags = 20;

// A section whose bars have yielded without hardening and whose concrete
// carries nothing more has no axial stiffness: no axial strain is its own,
// and a solution that went on would pick one at random (or none). The
// solution ends after this step, with the member, segment and step named
// in the output file and on the console, with what the section is doing
// and what to change: concrete crushed in compression has spent the
// member's capacity under its load, which no hardening of the bars gives
// back; a crack open through the depth over yielded bars is what a
// hardening of the bars holds. A step that turns back unloads the member
// from a state of equilibrium, whose sections unload stiffly: a section that
// loses its axial stiffness there does so in a state the step took at once
// (steps back of a few tenths of the sway pass it), and that is the cause
// told, whatever the section's concrete did before.
// A state the member's own passes go on from (a trial of its balance) ends
// nothing: only the state they end on.
enum class LostAxialStiffness { crushed, open, step_back };
void end_without_axial_stiffness(int ielno, int iseg, int end, LostAxialStiffness cause) {
  if (solution_ends() || end_noted_in_pass()) return;
  const int istep = kv::solsta().istep;
  const std::string at_end = end == 0 ? std::string() : fio::format("(' END',I2)", end);
  if (cause == LostAxialStiffness::step_back) {
    end_solution_if_it_stands(fio::format("(/,' *** THE SOLUTION ENDS: STABILITY ELEMENT',I5,' SEGMENT',I4,A,' AT STEP',I8,"
                             "': THE SECTION HAS NO AXIAL STIFFNESS',/,' ***     (IN THE STATE OF A STEP THAT "
                             "TURNS BACK, TAKEN AT ONCE: ITS BARS YIELD WITHOUT HARDENING.',/,' ***     SHORTER "
                             "STEPS BACK MAY PASS IT. BARS THAT HARDEN, RATIO3 ABOVE 0, DO)')",
                             ielno, iseg, at_end, istep),
                 fio::format("('SOLUTION ENDS: STABILITY ELEMENT',I6,' SEGMENT',I4,' AT STEP',I8,"
                             "': THE SECTION HAS NO AXIAL STIFFNESS (A STEP THAT TURNS BACK: TAKE SHORTER STEPS "
                             "OR GIVE RATIO3 ABOVE 0)')",
                             ielno, iseg, istep));
    return;
  }
  if (cause == LostAxialStiffness::crushed) {
    end_solution_if_it_stands(fio::format("(/,' *** THE SOLUTION ENDS: STABILITY ELEMENT',I5,' SEGMENT',I4,A,' AT STEP',I8,"
                             "': THE SECTION HAS NO AXIAL STIFFNESS',/,' ***     (ITS CONCRETE HAS CRUSHED IN "
                             "COMPRESSION AND ITS BARS YIELD: THE MEMBER HAS PASSED ITS',/,' ***     CAPACITY "
                             "UNDER ITS AXIAL LOAD. LESS AXIAL LOAD, A LARGER SECTION OR A BETTER CONFINED CORE)')",
                             ielno, iseg, at_end, istep),
                 fio::format("('SOLUTION ENDS: STABILITY ELEMENT',I6,' SEGMENT',I4,' AT STEP',I8,"
                             "': THE SECTION HAS NO AXIAL STIFFNESS (CRUSHED IN COMPRESSION UNDER ITS AXIAL LOAD)')",
                             ielno, iseg, istep));
    return;
  }
  end_solution_if_it_stands(fio::format("(/,' *** THE SOLUTION ENDS: STABILITY ELEMENT',I5,' SEGMENT',I4,A,' AT STEP',I8,"
                           "': THE SECTION HAS NO AXIAL STIFFNESS',/,' ***     (ITS BARS YIELD WITHOUT HARDENING "
                           "WHILE ITS CONCRETE IS OPEN: ITS AXIAL STRAIN IS UNDETERMINED. GIVE RATIO3 ABOVE 0)')",
                           ielno, iseg, at_end, istep),
               fio::format("('SOLUTION ENDS: STABILITY ELEMENT',I6,' SEGMENT',I4,' AT STEP',I8,"
                           "': THE SECTION HAS NO AXIAL STIFFNESS (GIVE RATIO3 ABOVE 0)')", ielno, iseg, istep));
}

struct SteelRange {
  int first = 1;
  int last = 0;
};

// The steel fibres of a section kind (mesh order).
SteelRange steel_fibres(int libn, int nq, int nump, int nbar1, int nbar2, int nbar3) {
  switch (libn) {
    case kCircularShell: return {4 * nq + 1, 8 * nq};
    case kCircularBars: return {nump - nbar1 + 1, nump};
    case kRectangular: return {nump - (nbar1 + nbar2 + 2 * nbar3) + 1, nump};
    default: return {};
  }
}

// The mesh counts of the concrete law's fibre ranges.
ConcreteSection concrete_counts(const float* prop) {
  ConcreteSection cs;
  cs.ielas = head_int(prop, kIELAS);
  cs.imater = head_int(prop, kIMATER);
  cs.n1 = head_int(prop, kN1);
  cs.n2 = head_int(prop, kN2);
  cs.nbar1 = head_int(prop, kNBAR1);
  cs.nbar2 = head_int(prop, kNBAR2);
  cs.nbar3 = head_int(prop, kNBAR3);
  return cs;
}

}  // namespace

float torrc(int libn, float tota, std::span<const float> length) {
  if (libn == kRectangular) {
    if (length.size() < 2 || length[0] == 0.0f) return 0.0f;
    const float a = length[0], b = length[1];
    return a * b * b * b * (5.3333f - 3.36f * (b / a) * (1.0f - b * b * b * b / (12.0f * a * a * a * a)));
  }
  const float r = std::sqrt(std::fmax(tota, 0.0f) / 3.14159f);
  return 3.1415925f * r * r * r * r / 2.0f;
}

RcSectionArrays rc_section_arrays(const RcMemberRecord& rec, int end) {
  RcSectionArrays a;
  a.nseg = rec.layout.nseg;
  a.nump = rec.layout.nump;
  a.u = rec.array(kU);
  a.v = rec.array(kV);
  a.area = rec.array(kAREA);
  a.length = rec.array(kLENGTH);
  a.et = rec.array(kET);
  a.strain = rec.array(kSTRAIN);
  a.rigid = rec.array(kSEGW);
  const bool twin = end == 2 && rec.layout.type == kNodalEndType;
  if (twin) {
    a.beta = rec.array(k170BETAB);
    a.useg = rec.array(k170USEGB);
    a.vseg = rec.array(k170VSEGB);
    a.e0 = rec.array(k170E0B);
    a.e1 = rec.array(k170E1B);
    a.e2 = rec.array(k170E2B);
    a.de = rec.array(k170DEB);
    a.stress = rec.array(k170STRESSB);
    a.fstate = rec.array(k170FSTATEB);
    a.c51 = rec.array(k170C51B);
    a.c52 = rec.array(k170C52B);
    a.c53 = rec.array(k170C53B);
    a.rigid += 4 * a.nseg;  // columns 5-8 of SEGW for the second end
  } else {
    a.beta = rec.array(kBETA);
    a.useg = rec.array(kUSEG);
    a.vseg = rec.array(kVSEG);
    a.e0 = rec.array(kE0);
    a.e1 = rec.array(kE1);
    a.e2 = rec.array(kE2);
    a.de = rec.array(kDE);
    a.stress = rec.array(kSTRESS);
    a.fstate = rec.array(kFSTATE);
    a.c51 = rec.array(kC51);
    a.c52 = rec.array(kC52);
    a.c53 = rec.array(kC53);
  }
  a.lsonce = rec.array(rec.layout.type == kNodalEndType ? static_cast<int>(k170LSONCE) : static_cast<int>(k17LSONCE));
  return a;
}

RcSectionParams rc_section_params(float* prop, float fslap, int ielno, bool trace) {
  RcSectionParams p;
  p.prop = prop;
  p.ecu = &prop[kECU];
  p.esu = &prop[kESU];
  p.ecr = &prop[kECR];
  p.fslap = fslap;
  p.ielno = ielno;
  p.trace = trace;
  return p;
}

void start_fibres(const RcSectionArrays& a, const float* prop) {
  const int n = a.nseg, nump = a.nump;
  const int libn = head_int(prop, kLIBN);
  const int nq = head_int(prop, kN1);
  const float em = prop[kEM];
  const float ey = prop[kYS] / em;
  const float fpc = prop[kFPC];
  const float ec = 57000.0f * std::sqrt(std::fmax(fpc, 0.0f));
  const float c51 = head_int(prop, kIR) == 1 ? 9.0f * std::sqrt(std::fmax(fpc, 0.0f)) : 0.0f;
  auto at = [n](int i, int k) { return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * n; };
  for (int i = 1; i <= n; ++i) {
    a.beta[i - 1] = 0.0f;
    for (int k = 1; k <= nump; ++k) {
      a.useg[at(i, k)] = a.u[k - 1];
      a.vseg[at(i, k)] = a.v[k - 1];
    }
  }
  const SteelRange st = steel_fibres(libn, nq, nump, head_int(prop, kNBAR1), head_int(prop, kNBAR2),
                                     head_int(prop, kNBAR3));
  if (libn != kCircularShell && libn != kCircularBars && libn != kRectangular) return;
  for (int k = 1; k <= nump; ++k) {
    const bool steel = k >= st.first && k <= st.last;
    a.et[k - 1] = steel ? em : ec;
    for (int i = 1; i <= n; ++i) {
      const std::size_t w = at(i, k);
      a.e0[w] = 0.0f;
      if (steel) {
        a.e1[w] = ey;
        a.e2[w] = -ey;
      } else {
        a.fstate[w] = 0.0f;
        a.c51[w] = c51;
        a.e1[w] = c51 / ec;
        a.e2[w] = -0.004f;
      }
    }
  }
}

RcSection::RcSection(const RcSectionArrays& a, const RcSectionParams& p, float* flp)
    : a_(a), p_(p), flp_(flp) {
  float sa = 0.0f, su = 0.0f, sv = 0.0f;
  for (int k = 0; k < a_.nump; ++k) {
    sa += a_.area[k];
    su += a_.area[k] * a_.u[k];
    sv += a_.area[k] * a_.v[k];
  }
  // A sum that met a coordinate that is no number stays none: finite first
  // moments vouch for every coordinate (or for none, when they overflow).
  finite_mesh_ = std::isfinite(su) && std::isfinite(sv);
  if (sa != 0.0f) {
    uc_mesh_ = su / sa;
    vc_mesh_ = sv / sa;
  }
  const float* prop = p_.prop;
  gkt_ = torrc(head_int(prop, kLIBN), prop[kTOTA],
               std::span<const float>(a_.length, static_cast<std::size_t>(a_.nump))) *
         prop[kG];

  ielas_ = head_int(prop, kIELAS);
  imater_ = head_int(prop, kIMATER);
  SteelSection& ss = steel_;
  ss.ielas = ielas_;
  ss.imater = imater_;
  ss.n1 = head_int(prop, kN1);
  ss.nbar1 = head_int(prop, kNBAR1);
  ss.nbar2 = head_int(prop, kNBAR2);
  ss.nbar3 = head_int(prop, kNBAR3);
  ss.law.em = prop[kEM];
  ss.law.ey = prop[kYS] / prop[kEM];
  ss.law.esh = prop[kRATIO3] * prop[kEM];
  ss.ys = prop[kYS];
  ss.fslap = p_.fslap;
  ss.splice = prop[kSPLICE];
  ss.ke = prop[kKE];
  ss.debug = p_.trace;
  ss.ielno = p_.ielno;

  ConcreteSection& cs = concrete_;
  cs = concrete_counts(prop);
  cs.conf = confinement_input(prop);
  cs.ys = ss.ys;
  cs.fslap = p_.fslap;
  cs.splice = ss.splice;
  cs.debug = p_.trace;
  cs.ielno = p_.ielno;
  concrete_ranges(cs, a_.nump, cover_, core_);
}

void RcSection::run_laws(int iseg, int end, bool setup) const {
  const int imater = imater_;
  if (imater != kCircularShell && imater != kCircularBars && imater != kRectangular) return;
  if (!(*p_.esu > 0.0f)) *p_.esu = 0.09f;

  SectionFibres fb;
  fb.nseg = a_.nseg;
  fb.iseg = iseg;
  fb.nump = a_.nump;
  fb.e0 = a_.e0;
  fb.e1 = a_.e1;
  fb.e2 = a_.e2;
  fb.de = a_.de;
  fb.stress = a_.stress;
  fb.fstate = a_.fstate;
  fb.c51 = a_.c51;
  fb.c52 = a_.c52;
  fb.c53 = a_.c53;
  fb.strain = a_.strain;
  fb.et = a_.et;
  const MemberLimits limits{flp_, a_.lsonce - 1};

  SteelSection ss = steel_;
  ss.esu = *p_.esu;
  ss.ecr = *p_.ecr;
  ss.trial = trial_;
  ss.nend = end;
  stltan(ss, fb, limits);

  ConcreteSection cs = concrete_;
  cs.kept = &kept_;
  cs.setup = setup;
  cs.trial = trial_;
  cs.nend = end;
  contan(cs, fb, *p_.ecu, limits);
}

// Concrete of segment section `row` past its crushing strain and still
// compressed (strains e0, fibre-major): a cover fibre spalled for good or a
// core fibre beyond ECU.
bool RcSection::crushed_concrete(std::size_t row, const float* e0) const {
  const float ecu = *p_.ecu;
  const std::size_t nseg = static_cast<std::size_t>(a_.nseg);
  auto any = [&](const FibreRange& r) {
    for (int k = std::max(r.first, 1); k <= std::min(r.last, a_.nump); ++k) {
      const std::size_t w = row + static_cast<std::size_t>(k - 1) * nseg;
      const float eps = e0[w];
      if (eps < 0.0f && (a_.fstate[w] == concrete_state::kCrushed || (ecu > 0.0f && -eps > ecu))) return true;
    }
    return false;
  };
  return any(cover_) || any(core_);
}

void RcSection::core_strain(int iseg, int count, double sum) const {
  if (count == 0 || a_.lsonce[kFlagCoreStrain - 1] != 0.0f) return;
  const auto mean = static_cast<float>(sum / count);
  if (!(-mean > *p_.ecu)) return;
  *flp_ = 8.0f;
  a_.lsonce[kFlagCoreStrain - 1] = 1.0f;
  if (trial_) return;
  post({[](const Notice& n) {
          fio::write(6, "('**** STABILITY ELE. ',I5,'SEG. ',I5,' AT STEP:',A)", n.i[0], n.i[1], fio::int_field(n.i[2], 5));
          fio::write(6, "('AVERAGE CONCRETE STRAIN IS GREATER THAN ECU OF ',E15.6)", n.f[0]);
          fio::write(6, "('AVERAGE CONCRETE STRAIN IS ',A,' TOTAL # OF COMP. CROSS SEC ELES = ',A)",
                     fio::value_or_not_finite(n.f[1], "(E15.6)"), fio::int_field(n.i[3], 5));
        },
        {p_.ielno, iseg, kv::solsta().istep, count},
        {*p_.ecu, mean}});
}

// The section's view for the axial passes: the fibre laws advance the record
// in place, so every pass starts from the entry state (fibre rows, once-flags,
// angle and limit word), then the core's average strain is checked; the
// pass's angle and principal coordinates are the section's at once.
struct RcSection::Passes {
  const RcSection& sec;
  int iseg;
  int end;
  bool setup;
  EntryState entry;
  float beta_entry;
  mutable float last_ea = 0.0f;

  float beta_prev() const { return sec.a_.beta[iseg - 1]; }
  std::size_t at(int k) const {
    return static_cast<std::size_t>(iseg - 1) + static_cast<std::size_t>(k - 1) * sec.a_.nseg;
  }

  void pass(const SectionCall& call, SectionSums& s, float& ea, float& axial) const {
    const RcSectionArrays& a = sec.a_;
    const int nump = a.nump;
    const int ielas = sec.ielas_;
    const int imater = sec.imater_;
    entry.restore();
    // The loops keep their words in locals: the record's floats may alias
    // anything, so each store would reload them.
    const std::size_t nseg = static_cast<std::size_t>(a.nseg);
    const std::size_t first = at(1);
    // The core's fibres in compression, counted and summed as the strains
    // are found (the laws do not move the strains). In double: strains near
    // the float range (a runaway step) would overflow a float sum.
    int core_count = 0;
    double core_sum = 0.0;
    {
      const float dec = call.dec, dcu = call.dcu, dcv = call.dcv;
      const float* vseg = a.vseg + first;
      const float* useg = a.useg + first;
      float* de_row = a.de + first;
      float* e0 = a.e0 + first;
      float* strain = a.strain;
      auto sweep = [&]<bool kCore>(int from, int to) {
        for (int k = from; k < to; ++k) {
          const std::size_t w = static_cast<std::size_t>(k) * nseg;
          const float de = dec + dcu * vseg[w] - dcv * useg[w];
          de_row[w] = de;
          const float eps = e0[w] + de;
          strain[k] = eps;
          e0[w] = eps;
          if (kCore && eps < 0.0f) {
            ++core_count;
            core_sum += eps;
          }
        }
      };
      const int c0 = std::clamp(sec.core_.first - 1, 0, nump);
      const int c1 = std::clamp(sec.core_.last, c0, nump);
      sweep.template operator()<false>(0, c0);
      sweep.template operator()<true>(c0, c1);
      sweep.template operator()<false>(c1, nump);
    }
    sec.run_laws(iseg, end, setup);
    if ((ielas != 0 || end != 0) && imater >= kCircularShell && imater <= kRectangular)
      sec.core_strain(iseg, core_count, core_sum);
    // The rigidities' sums and the force's in one sweep of the fibres.
    const float* area = a.area;
    const float* stress = a.stress + first;
    axial = add_fibres(s, nump, a.et, area, a.u, a.v, axial,
                       [=](int k) { return stress[static_cast<std::size_t>(k) * nseg] * area[k]; });
    ea = s.ea0;
    last_ea = ea;
  }

  // Bars without hardening and no fibre left with stiffness while the
  // section is lengthened (open, not crushed): its axial strain is
  // undetermined (told by the section, not as failed passes).
  bool no_axial_stiffness() const {
    const RcSectionArrays& a = sec.a_;
    if (setup || sec.p_.prop[kRATIO3] > 0.0f) return false;
    const std::size_t c4 = static_cast<std::size_t>(iseg - 1) + static_cast<std::size_t>(3) * a.nseg;
    if (last_ea >= kDeadFraction * a.rigid[c4]) return false;
    float lengthening = 0.0f;
    for (int k = 0; k < a.nump; ++k) lengthening += a.strain[k] * a.area[k];
    return lengthening > 0.0f;
  }

  void axes_found(const SectionSums& s, const PrincipalAxes& ax) const {
    const RcSectionArrays& a = sec.a_;
    const RcSectionParams& p = sec.p_;
    const float* prop = p.prop;
    const int istep = kv::solsta().istep;
    a.beta[iseg - 1] = ax.beta;
    if (p.trace) {
      fio::write(6, "('1THE STABILITY MEMBER ',I5,' SECTION ',I5)", p.ielno, iseg);
      fio::write(6, "('EA0,ESV0,ESU0,EIU0,EIV0,EIUV0:',1P,6E15.5)", s.ea0, s.esv0, s.esu0, s.eiu0, s.eiv0,
                 s.eiuv0);
      fio::write(6, "('THE UC0 ,VC0,EIU1,EIV1,EIUV1:',1P,5E15.6)", ax.uc0, ax.vc0, ax.eiu1, ax.eiv1, ax.eiuv1);
      fio::write(6, "('@@IELNO=',I4,'ISEG=',I4,': THE BETA(previous), BETA,EA,EIU,EIV,EIUV:',/,1P,6E15.6)",
                 p.ielno, iseg, beta_entry, ax.beta, ax.ea, ax.eiu, ax.eiv, ax.eiuv);
      fio::write(6, "('LIBN   TOTA   G     BJ     GKT :',I5,1P,4E15.6)", head_int(prop, kLIBN), prop[kTOTA],
                 prop[kG], prop[kG] != 0.0f ? sec.gkt_ / prop[kG] : 0.0f, sec.gkt_);
    }
    const float change = std::fabs(ax.beta - beta_entry);
    if (end == 0 && !setup && !sec.trial_ && change > kBetaWarning) {
      post({[](const Notice& n) {
              fio::write(6, "('**** WARNING: BETA FOR STABILITY ELEMENT',I5,'SEG. ',I5,"
                            "'IS GREATER THAN 20 degrees (0.349 rad.) ',' AT STEP=',A,'BETA CHANGE =',E15.6,/,"
                            "'PROGRAM CONTINUE....')", n.i[0], n.i[1], fio::int_field(n.i[2], 5), n.f[0]);
              kv::note_fault(kv::Fault::solution_warning,
                             "THE PRINCIPAL AXES OF AN R/C SECTION TURN MORE THAN 20 DEGREES IN A STEP");
              fio::write(6, "('@@IELNO=',I4,'ISEG=',I4,': THE BETA(previous), BETA,EA,EIU,EIV,EIUV:',/,(5E15.6))",
                         n.i[0], n.i[1], n.f[1], n.f[2], n.f[3], n.f[4], n.f[5], n.f[6]);
            },
            {p.ielno, iseg, istep},
            {change, beta_entry, ax.beta, ax.ea, ax.eiu, ax.eiv, ax.eiuv}});
    }
    // The principal coordinates of this pass are written with the moments
    // once the passes end: every pass starts from the entry's.
    if (p.trace) {
      const auto [cb, sb] = cos_sin(ax.beta);
      fio::write(6, "('THE U AND V IN PRINC1 SUBROUTINE')");
      for (int k = 0; k < a.nump; ++k) {
        const TurnedPoint t = turned(cb, sb, a.u[k] - ax.uc0, a.v[k] - ax.vc0);
        fio::write(6, "(1P,2E15.6)", t.u, t.v);
      }
    }
  }

  void trial(bool on) const { sec.trial_ = on; }

  void warn_passes(int count, float daxial) const {
    if (no_axial_stiffness()) return;
    if (end == 0) {
      warn_axial_passes(sec.p_.ielno, iseg, count, daxial, &sec.a_.lsonce[kFlagAxialPasses - 1]);
    } else {
      post({[](const Notice& n) {
              fio::write(6, "(' **** WARNING: NO. OF ITERATION FOR STABILITY ELE',I5,'SEG. ',I5,'NODAL END',I2,"
                            "'IS GREATER THAN ',I5,' AT STEP=',A,/)", n.i[0], n.i[1], n.i[2], n.i[3],
                         fio::int_field(static_cast<int>(n.f[0]), 5));
            },
            {sec.p_.ielno, iseg, end, count},
            {static_cast<float>(kv::solsta().istep)}});
      count_axial_passes(sec.p_.ielno, iseg, count, &sec.a_.lsonce[kFlagAxialPasses - 1]);
    }
  }
};

bool RcSection::held_axial(int iseg, int end, float& ea, float& cu, float& cv) const {
  (void)end;
  if (a_.nump <= 0) return false;
  const std::size_t f1 = static_cast<std::size_t>(iseg - 1);
  ea = a_.rigid[f1];
  // The first fibre's mesh point less its coordinates about the centroid.
  const float beta = a_.beta[f1];
  const CosSin t = cos_sin(beta);
  const TurnedPoint o = turned(t.c, t.s, a_.u[0], a_.v[0]);
  cu = o.u - a_.useg[f1];
  cv = o.v - a_.vseg[f1];
  return true;
}

SectionResponse RcSection::evaluate(SectionCall& call) {
  const int iseg = call.iseg;
  const int end = call.end;
  const int n = a_.nseg, nump = a_.nump;
  const float* prop = p_.prop;
  const int ielas = ielas_;
  const float target = call.target_axial;
  const float base = 0.005f * prop[kFPC] * prop[kTOTA];
  const int istep = kv::solsta().istep;

  // The passes move the fibre rows, the once-flags, the angle and the limit
  // word; the principal coordinates stand until the passes end. A section
  // at its segment's own strain takes one pass and keeps no copy.
  const bool keep = !call.strain_driven;
  const SegTable rows[] = {{a_.e0, n},     {a_.e1, n},  {a_.e2, n},  {a_.stress, n},
                           {a_.fstate, n}, {a_.c51, n}, {a_.c52, n}, {a_.c53, n}};
  float* words[kFlags + 2];
  for (int f = 0; f < kFlags; ++f) words[f] = &a_.lsonce[f];
  words[kFlags] = &a_.beta[iseg - 1];
  words[kFlags + 1] = flp_;
  const float flp_entry = *flp_;
  if (call.strain_driven && nump > 0) {
    const std::size_t f1 = static_cast<std::size_t>(iseg - 1);
    call.dec = strain_at_centroid(call.dec, call.dcu, call.dcv, a_.beta[iseg - 1], a_.u[0], a_.v[0], a_.useg[f1],
                                  a_.vseg[f1]);
  }
  // The axial force the section carried as the step found it (compression
  // negative) and whether its concrete had crushed: what a stop for a lost
  // axial stiffness, which only bars without hardening meet, tells its
  // cause by (a trial of the passes may swing the section anywhere).
  double entry_axial = 0.0;
  bool entry_crushed = false;
  if (!call.setup && !(prop[kRATIO3] > 0.0f)) {
    const std::size_t row = static_cast<std::size_t>(iseg - 1);
    for (int k = 0; k < nump; ++k)
      entry_axial += static_cast<double>(a_.stress[row + static_cast<std::size_t>(k) * n]) * a_.area[k];
    entry_crushed = crushed_concrete(row, a_.e0);
  }
  Passes view{*this, iseg, end, call.setup, EntryState(rows, words, iseg, nump, keep), a_.beta[iseg - 1]};
  // Softening concrete can lead the passes astray: the search then takes
  // steps of a quarter of the bars' yield strain, as far as their ultimate
  // strain (a strain step beyond it is no state of the member).
  AxialPassRule rule{ielas, base, true, uc_mesh_, vc_mesh_};
  rule.search_step = prop[kYS] / prop[kEM] / 4.0f;
  rule.search_span = *p_.esu > 0.0f ? *p_.esu : 0.09f;
  const AxialPassResult pr = axial_passes(view, call, rule);
  const PrincipalAxes& ax = pr.ax;
  if (view.no_axial_stiffness()) {
    // Crushed concrete in a section that came into the step carrying a
    // compression beyond the passes' tolerance: its load has crushed it. A
    // trial of the passes may compress any section far; the section of a
    // member without axial load is open over its yielded bars.
    const bool crushed = entry_crushed || crushed_concrete(static_cast<std::size_t>(iseg - 1), a_.e0);
    const LostAxialStiffness cause = p_.turns_back ? LostAxialStiffness::step_back
                                     : entry_axial < -base && crushed ? LostAxialStiffness::crushed
                                                                      : LostAxialStiffness::open;
    end_without_axial_stiffness(p_.ielno, iseg, end, cause);
  } else if (pr.unreachable) {
    end_axial_unreachable(p_.ielno, iseg, target, pr.axial);
  }

  // The principal coordinates the passes found, and the moments. The words
  // in locals: the record's floats may alias anything.
  const float* const u = a_.u;
  const float* const v = a_.v;
  const float* const area = a_.area;
  const std::size_t first = view.at(1), nseg = static_cast<std::size_t>(n);
  {
    const auto [cb, sb] = cos_sin(ax.beta);
    const float uc0 = ax.uc0, vc0 = ax.vc0;
    float* const useg = a_.useg + first;
    float* const vseg = a_.vseg + first;
    for (int k = 0; k < nump; ++k) {
      const TurnedPoint t = turned(cb, sb, u[k] - uc0, v[k] - vc0);
      useg[static_cast<std::size_t>(k) * nseg] = t.u;
      vseg[static_cast<std::size_t>(k) * nseg] = t.v;
    }
  }
  const float* const stress = a_.stress + first;
  const OriginMoments m = origin_moments(
      ax, nump, u, v, [=](int k) { return stress[static_cast<std::size_t>(k) * nseg] * area[k]; }, finite_mesh_);

  SectionResponse r = response_of(ax, gkt_);
  r.axial = pr.strain_driven ? m.axial : section_axial(pr, target, ielas, end);
  r.mu = m.mu;
  r.mv = m.mv;

  // A section whose fibres have all lost their stiffness keeps the segment's
  // last usable rigidities: a zero rigidity would leave the member singular.
  // The fibre laws seldom leave exactly zero (cracked concrete and yielded
  // bars without hardening keep a trace), so an axial rigidity below a small
  // fraction of the set-up one (column 4, per end) counts as none.
  float* rigid = a_.rigid;
  const auto col = [n, iseg](int c) { return static_cast<std::size_t>(iseg - 1) + static_cast<std::size_t>(c - 1) * n; };
  if (call.setup) rigid[col(4)] = r.ea;
  if (call.setup && end == 0) {
    rigid[col(kElasticEiu)] = r.eiu;
    rigid[col(kElasticEiv)] = r.eiv;
  }
  const bool lost = !call.setup && !(r.ea >= kDeadFraction * rigid[col(4)]);
  if (ax.degenerate || ax.eiu1 == 0.0f || ax.eiv1 == 0.0f || lost) {
    r.ea = rigid[col(1)];
    r.eiu = rigid[col(2)];
    r.eiv = rigid[col(3)];
    if (a_.lsonce[kFlagDeadSection - 1] == 0.0f && !view.no_axial_stiffness()) {
      post({[](const Notice& n) {
              fio::write(6, "(' **** WARNING: STABILITY ELEMENT',I5,' SEG. ',I5,' AT STEP=',A,"
                            "': THE SECTION HAS NO STIFFNESS LEFT; ITS LAST RIGIDITIES ARE KEPT')",
                         n.i[0], n.i[1], fio::int_field(n.i[2], 5));
              kv::note_fault(kv::Fault::solution_warning,
                             "AN R/C SECTION HAS NO STIFFNESS LEFT: ITS LAST RIGIDITIES ARE KEPT");
            },
            {p_.ielno, iseg, istep}});
      a_.lsonce[kFlagDeadSection - 1] = 1.0f;
    }
  } else {
    rigid[col(1)] = r.ea;
    rigid[col(2)] = r.eiu;
    rigid[col(3)] = r.eiv;
  }
  if (*flp_ != flp_entry) r.limit_code = *flp_;

  if (p_.trace) {
    if (end == 0) {
      fio::write(6, "('1ELEMENT',I3,'SEGMENT',I3,' AVERAGE LOCAL FORCES (FLOCA)','(FROM PRINC):')", p_.ielno, iseg);
      fio::write(6, "('DOFs 3, 4, 5=',3E15.6)", -r.axial, -r.mu, -r.mv);
      fio::write(6, "('DOFs 9,10,11=',3E15.6)", r.axial, r.mu, r.mv);
    } else {
      fio::write(6, "('1ELEMENT',I3,'SEGMENT',I3,'NODAL END',I2,'SEGMENT LOCAL FORCES (FLOCA)','(FROM PRINC):')",
                 p_.ielno, iseg, end);
      if (end == 1) {
        fio::write(6, "('DOFs 3, 4, 5=',3E15.6)", -r.axial, -r.mu, -r.mv);
      } else {
        fio::write(6, "('DOFs 9,10,11=',3E15.6)", r.axial, r.mu, r.mv);
      }
    }
  }
  return r;
}

}  // namespace members::rc
