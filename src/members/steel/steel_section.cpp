/*
 * Evaluates one segment's steel fibre section. Each fibre's strain step comes from the segment's
 * axial strain and curvature increments and the fibre's turned coordinates; a fibre law turns it
 * into a stress and a tangent, and their sums give stiffness, axial force and moments. The
 * record's per-segment tables hold every fibre's entry state. axial_passes calls Passes::pass
 * repeatedly, each pass re-running the laws from that entry state, and only the pass that stands
 * is written back. evaluate then turns the fibres onto the new principal axes, stores BETA and
 * raises the first-yield flag that the member family reports.
 */
#include "members/steel/steel_section.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "base/globals.h"
#include "fio/fields.h"
#include "fio/fio.h"

namespace members {

SteelFibreArrays average_section_arrays(const StbMem& rec) {
  SteelFibreArrays a;
  a.nump = rec.nump();
  a.u = rec.col(StbArray::U);
  a.v = rec.col(StbArray::V);
  a.area = rec.col(StbArray::AREA);
  a.flen = rec.col(StbArray::FLEN);
  a.bkflag = rec.col(StbArray::BKFLAG);
  a.et = rec.col(StbArray::ET);
  a.eps = rec.col(StbArray::EPS);
  a.useg = rec.table(StbArray::USEG);
  a.vseg = rec.table(StbArray::VSEG);
  a.e0 = rec.table(StbArray::E0);
  a.e1 = rec.table(StbArray::E1);
  a.e2 = rec.table(StbArray::E2);
  a.de = rec.table(StbArray::DE);
  a.sig = rec.table(StbArray::SIG);
  a.iyld = rec.table(StbArray::IYLD);
  a.flw = {rec.table(StbArray::FLW1), rec.table(StbArray::FLW2), rec.table(StbArray::FLW3),
           rec.table(StbArray::FLW4), rec.table(StbArray::FLW5)};
  a.beta = rec.col(StbArray::BETA);
  a.lflag = rec.col(StbArray::LFLAG);
  return a;
}

// The centroid is area-weighted: two fibres of area 2 at u = 0 and u = 4 give uc = 8 / 4 = 2. With
// zero total area, uc and vc keep their defaults.
MeshConstants mesh_constants(int nump, const Col& u, const Col& v, const Col& area, const Col& flen,
                             const SteelSectionParams& p) {
  MeshConstants c;
  float sa = 0.0f, su = 0.0f, sv = 0.0f;
  for (int i = 1; i <= nump; ++i) {
    sa += area(i);
    su += area(i) * u(i);
    sv += area(i) * v(i);
  }
  if (sa != 0.0f) {
    c.uc = su / sa;
    c.vc = sv / sa;
  }
  const auto n = static_cast<std::size_t>(nump);
  c.gj = torcon(p.words, p.tota, std::span<const float>(flen.p, n), std::span<const float>(area.p, n)) *
         p.g;
  // The base is 0.005 YS times TOTA, or times the summed area when TOTA is not positive. For
  // example, YS 250 and area 1000 give 1250.
  c.zero_force_base = 0.005f * p.law.ys * (p.tota > 0.0f ? p.tota : sa);
  return c;
}

// The mesh constants are computed on each construction. Only law 2 keeps FLW words, so the other
// laws never touch those five tables.
SteelSection::SteelSection(const SteelFibreArrays& a, const SteelSectionParams& p, float* state)
    : a_(a),
      p_(p),
      state_(state),
      mesh_(mesh_constants(a_.nump, a_.u, a_.v, a_.area, a_.flen, p_)),
      law_states_(p_.law.imater == kLawRambergOsgood) {}

// The fibre's word in every per-segment table of the record (all of one
// segment count).
SteelFibre SteelSection::fibre(int iseg, int i) const {
  // Words are stored segment-fastest: with 4 segments, fibre 2 of segment 3 is word 1*4 + 2 = 6.
  const std::int64_t w = static_cast<std::int64_t>(i - 1) * a_.e1.nseg + (iseg - 1);
  SteelFibre f;
  f.e1 = a_.e1.p[w];
  f.e2 = a_.e2.p[w];
  f.sig = a_.sig.p[w];
  f.iyld = a_.iyld.p[w];
  if (law_states_) {
    for (int k = 0; k < 5; ++k) f.flw[k] = a_.flw[k].p[w];
  }
  return f;
}

void SteelSection::store(int iseg, int i, const SteelFibre& f) const {
  const std::int64_t w = static_cast<std::int64_t>(i - 1) * a_.e1.nseg + (iseg - 1);
  a_.e1.p[w] = f.e1;
  a_.e2.p[w] = f.e2;
  a_.sig.p[w] = f.sig;
  a_.iyld.p[w] = f.iyld;
  if (law_states_) {
    for (int k = 0; k < 5; ++k) a_.flw[k].p[w] = f.flw[k];
  }
}

// The fibre law's table of one pass (its states recomputed: the laws are pure).
void SteelSection::trace_law(int iseg, float dec, float dcu, float dcv, bool setup) const {
  const SteelLaw& law = p_.law;
  // Law numbers outside 0-3, and laws 0-2 under IELAS 0, print nothing.
  if (law.imater < kLawBilinear || law.imater > kLawElastic) return;
  if (law.elastic && law.imater != kLawElastic) return;
  const int istep = kv::solsta().istep;
  switch (law.imater) {
    case kLawBilinear:
      fio::write(6, "('1TENGENT STIFFNESS FOR SEG ',I5,'AT STEP NO:',A)", iseg, fio::int_field(istep, 5));
      break;
    case kLawRambergOsgood:
      fio::write(6, "('1TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ',I5,':')", p_.ielno, iseg);
      break;
    default:
      fio::write(6, "('1TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ')", iseg);
      break;
  }
  // ET is printed five to a row, so 12 fibres give rows of 5, 5 and 2.
  for (int i = 1; i <= a_.nump; i += 5) {
    const int n = std::min(5, a_.nump - i + 1);
    fio::write(6, "(1X,5E15.6)", std::span<const float>(&a_.et(i), static_cast<std::size_t>(n)));
  }
  switch (law.imater) {
    case kLawBilinear:
      fio::write(6, "(/,'SEG.       E1','           E2          DE          E0        STR')");
      break;
    case kLawRambergOsgood:
      fio::write(6, "(/,'SEG.     STRESS','         STRAIN         STIFFNESS ')");
      break;
    default:
      fio::write(6, "(/,'SEG.         E1','             E2            DE            E0')");
      break;
  }
  // Each step is recomputed from the record's entry state, the same way the pass does, and is not
  // stored.
  for (int i = 1; i <= a_.nump; ++i) {
    const float de = dec + dcu * a_.vseg(iseg, i) - dcv * a_.useg(iseg, i);
    const float eps = a_.e0(iseg, i) + de;
    const FibreStep st = steel_fibre_law(law, fibre(iseg, i), de, eps, a_.et(i), setup);
    if (law.imater == kLawBilinear) {
      fio::write(6, "(I5,5E13.5)", i, st.s.e1, st.s.e2, de, eps, st.s.sig);
    } else if (law.imater == kLawRambergOsgood) {
      fio::write(6, "(I5,3X,E15.6,3X,2E15.6)", i, st.s.sig, eps, st.et);
    } else {
      fio::write(6, "(I5,4E15.6)", i, st.s.e1, st.s.e2, de, eps);
    }
  }
}

// The segment-average section's view for the axial passes. Its laws are pure
// functions of the fibre's entry state, which stays in the record until the
// pass that stands is known: every pass starts from it and only the axial
// strain moves.
struct SteelSection::Passes {
  const SteelSection& sec;
  int iseg;
  bool setup;
  float beta_entry;
  bool yielded = false;  // a fibre of the pass outside its elastic band

  float beta_prev() const { return beta_entry; }

  void pass(const SectionCall& call, SectionSums& s, float& eat, float& axial) {
    const SteelFibreArrays& a = sec.a_;
    const SteelLaw& law = sec.p_.law;
    const float ep = law.ratio3 * law.em;  // modulus of a fibre switched to RATIO3*EM
    // At the segment's own strain this one pass stands: its fibre states go
    // into the record at once (the trace shows them from the entry state).
    const bool stands = call.strain_driven && !sec.p_.trace;
    // This is reset on every pass, so after axial_passes it reports only the last pass that ran.
    yielded = false;
    // The loop keeps its words and sums in locals: the record's floats may
    // alias anything, so each store would reload them.
    const float dec = call.dec, dcu = call.dcu, dcv = call.dcv;
    const std::int64_t nseg = a.e0.nseg;
    const std::int64_t first = iseg - 1;
    const float* vseg = a.vseg.p + first;
    const float* useg = a.useg.p + first;
    float* e0 = a.e0.p + first;
    float* de_row = a.de.p + first;
    float* et = a.et.p;
    float* eps_col = a.eps.p;
    const float* area_col = a.area.p;
    const float* bkflag = a.bkflag.p;
    const float* u = a.u.p;
    const float* v = a.v.p;
    SectionSums sums = s;
    float eat_sum = eat, axial_sum = axial;
    for (int i = 1; i <= a.nump; ++i) {
      // The row pointers start at segment iseg, so (i-1)*nseg reaches the same word that fibre()
      // uses.
      const std::int64_t w = (i - 1) * nseg;
      const float de = dec + dcu * vseg[w] - dcv * useg[w];
      const float eps = e0[w] + de;
      // ET, EPS and DE are overwritten on every pass. After the passes they hold the last pass,
      // which is what the commit loop in evaluate reads.
      const FibreStep st = steel_fibre_law(law, sec.fibre(iseg, i), de, eps, et[i - 1], setup);
      et[i - 1] = st.et;
      eps_col[i - 1] = eps;
      de_row[w] = de;
      if (stands) {
        e0[w] = eps;
        sec.store(iseg, i, st.s);
      }
      // The test uses the band after the step, so a fibre sitting exactly on a bound counts as
      // yielded.
      if (eps >= st.s.e1 || eps <= st.s.e2) yielded = true;
      const float area = area_col[i - 1];
      const float flag = bkflag[i - 1];
      // BKFLAG 0 adds the law's tangent and 1 adds RATIO3*EM; any other value leaves the fibre out
      // of the stiffness sums. EAT and the axial force still include every fibre.
      if (flag == 0.0f || flag == 1.0f) {
        add_fibre(sums, (flag == 0.0f ? st.et : ep) * area, u[i - 1], v[i - 1]);
      }
      eat_sum += st.et * area;
      axial_sum += st.s.sig * area;
    }
    s = sums;
    eat = eat_sum;
    axial = axial_sum;
    if (sec.p_.trace) {
      sec.trace_law(iseg, call.dec, call.dcu, call.dcv, setup);
      fio::write(6, "('1THE STABILITY MEMBER ',I5,' SECTION ',I5)", sec.p_.ielno, iseg);
      fio::write(6, "('EA0,ESV0,ESU0,EIU0,EIV0,EIUV0:',1P,6E15.5)", s.ea0, s.esv0, s.esu0, s.eiu0,
                 s.eiv0, s.eiuv0);
    }
  }

  // Trace only: prints the new axes beside the entry BETA, and the fibres turned onto those axes.
  void axes_found(const SectionSums&, const PrincipalAxes& ax) const {
    if (!sec.p_.trace) return;
    const SteelFibreArrays& a = sec.a_;
    fio::write(6, "('THE UC0 ,VC0,EIU1,EIV1,EIUV1:',1P,5E15.6)", ax.uc0, ax.vc0, ax.eiu1, ax.eiv1,
               ax.eiuv1);
    fio::write(6,
               "('@@IELNO=',I4,'ISEG=',I4,' AT STEP = ',A,': THE BETA(previous),',"
               "' BETA,EA,EIU,EIV,EIUV:',/,1P,6E15.6)",
               sec.p_.ielno, iseg, fio::int_field(kv::solsta().istep, 5), beta_entry, ax.beta, ax.ea, ax.eiu, ax.eiv, ax.eiuv);
    fio::write_list(6, "***IELAS=", sec.p_.ielas);
    fio::write(6, "('THE U AND V IN PRINC SUBROUTINE')");
    const float cb = std::cos(ax.beta), sb = std::sin(ax.beta);
    for (int i = 1; i <= a.nump; ++i) {
      const TurnedPoint t = turned(cb, sb, a.u(i) - ax.uc0, a.v(i) - ax.vc0);
      fio::write(6, "(1P,2E15.6)", t.u, t.v);
    }
  }

  void warn_passes(int count, float daxial) const {
    float* once = sec.a_.lflag.p != nullptr ? &sec.a_.lflag(kFlagAxialPasses) : nullptr;
    warn_axial_passes(sec.p_.ielno, iseg, count, daxial, once);
  }
};

SectionResponse SteelSection::evaluate(SectionCall& call) {
  const int iseg = call.iseg;
  const int nump = a_.nump;
  const SteelLaw& law = p_.law;
  const float target = call.target_axial;

  // A strain-driven call has its axial strain increment replaced by strain_at_centroid. That uses
  // the stored BETA and the first fibre's mesh and turned coordinates.
  if (call.strain_driven && nump > 0) {
    call.dec = strain_at_centroid(call.dec, call.dcu, call.dcv, a_.beta(iseg), a_.u(1), a_.v(1), a_.useg(iseg, 1),
                                  a_.vseg(iseg, 1));
  }
  Passes view{*this, iseg, call.setup, a_.beta(iseg)};
  const AxialPassResult r =
      axial_passes(view, call, steel_pass_rule(p_.ielas, mesh_));
  const PrincipalAxes& ax = r.ax;

  // The pass that stands: its fibre states go into the record.
  for (int i = 1; i <= nump && !(r.strain_driven && !p_.trace); ++i) {
    // This loop runs only when the pass has not already committed, since a strain-driven untraced
    // pass stores as it goes. It re-runs the pure law from the entry state with the last pass's DE
    // and EPS, and makes EPS the new entry strain.
    const float de = a_.de(iseg, i);
    const float eps = a_.eps(i);
    const FibreStep st = steel_fibre_law(law, fibre(iseg, i), de, eps, a_.et(i), call.setup);
    a_.e0(iseg, i) = eps;
    store(iseg, i, st.s);
  }
  const float cb = std::cos(ax.beta), sb = std::sin(ax.beta);
  // Fibres are turned about the new centroid onto the new principal axes. The next call's strain
  // steps read these coordinates.
  for (int i = 1; i <= nump; ++i) {
    const TurnedPoint t = turned(cb, sb, a_.u(i) - ax.uc0, a_.v(i) - ax.vc0);
    a_.useg(iseg, i) = t.u;
    a_.vseg(iseg, i) = t.v;
  }
  // Moments are summed from the stresses just stored, so this must follow the commit. Otherwise
  // the previous step's stresses would be used.
  const OriginMoments m = origin_moments(ax, nump, [this, iseg](int i) {
    return FibreForce{a_.u(i), a_.v(i), a_.sig(iseg, i) * a_.area(i)};
  });
  // BETA changes only now, after the passes and their trace have read the entry value.
  a_.beta(iseg) = ax.beta;

  SectionResponse res = response_of(ax, mesh_.gj);
  res.axial = r.strain_driven ? m.axial : section_axial(r, target, p_.ielas, call.end);
  res.mu = m.mu;
  res.mv = m.mv;
  // First yield is raised once, from the last pass run: state 1, flag 1 and limit code 1.
  // SteelAverageFamily::segment_evaluated then posts the message and moves the flag to 2.
  if (view.yielded && a_.lflag.p != nullptr && a_.lflag(kFlagFirstYield) == 0.0f) {
    *state_ = 1.0f;
    a_.lflag(kFlagFirstYield) = 1.0f;
    res.limit_code = 1.0f;
  }
  if (p_.trace) {
    fio::write(6, "('1ELEMENT',I3,'SEGMENT',I3,' AVERAGE LOCAL FORCES (FLOCA)','(FROM PRINC):')",
               p_.ielno, iseg);
    // The two end rows are equal and opposite; DOFs 3-5 get the negated forces.
    fio::write(6, "('DOFs 3, 4, 5=',3E15.6)", -res.axial, -res.mu, -res.mv);
    fio::write(6, "('DOFs 9,10,11=',3E15.6)", res.axial, res.mu, res.mv);
  }
  return res;
}

}  // namespace members
