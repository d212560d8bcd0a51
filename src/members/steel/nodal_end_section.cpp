#include "members/steel/nodal_end_section.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "base/globals.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "members/member_notices.h"
#include "members/steel/box_local_buckling.h"

namespace members {

namespace {

constexpr float kLinearLimit = 0.2f;  // law 2 stays elastic below this stress ratio

// x^n for a whole exponent, by repeated multiplication.
template <class T>
T ipow(T x, int n) {
  T r = 1;
  const int m = n < 0 ? -n : n;
  for (int k = 0; k < m; ++k) r *= x;
  return n < 0 ? T(1) / r : r;
}

// The strain of a branch of law 2, in units of its scale over EM, at the
// signed stress ratio x: the integral of EM times the compliance, x below
// the linear limit and x + |x|^IR - 0.2^IR beyond it (odd in x).
double ro_reach(int ir, double x) {
  const double lim = kLinearLimit;
  const double a = std::fabs(x);
  if (a < lim) return x;
  const double more = ipow(a, ir) - ipow(lim, ir);
  return x < 0.0 ? x - more : x + more;
}

// The stress ratio at which the branch reaches the strain r (IR >= 0).
// Beyond the limit y + y^IR = |r| + 0.2^IR; its left side is increasing and
// convex, so Newton's steps from a point above the root fall onto it.
double ro_ratio(int ir, double r) {
  const double lim = kLinearLimit;
  const double t = std::fabs(r);
  if (t < lim) return r;
  const double rhs = t + ipow(lim, ir);
  double y = ir > 1 ? std::fmin(t, std::pow(rhs, 1.0 / ir)) : t;
  for (int it = 0; it < 60; ++it) {
    const double f = y + ipow(y, ir) - rhs;
    const double next = y - f / (1.0 + (ir > 0 ? ir * ipow(y, ir - 1) : 0.0));
    if (!(next < y)) break;
    y = next;
  }
  y = std::fmax(y, lim);
  return r < 0.0 ? -y : y;
}

// The band and stress of a fibre under TANGB0.
struct Band {
  float e1 = 0.0f, e2 = 0.0f, sig = 0.0f;
};

// TANGB0's step on b, inlined into the fibre loop of a pass: the tangent
// comes back.
[[gnu::always_inline]] inline float bilinear_step(const SteelLaw& law, Band& s, float de, float eps, float et_held) {
  if (law.elastic) {
    s.sig += law.em * de;
    return law.em;
  }
  const float ep = law.ratio3 * law.em;
  const float from = eps - de;  // the strain the step starts from
  float et = et_held;
  // Five tests in turn, each on the bounds the ones before it left. A step
  // that ends beyond a bound runs at EM until it meets that bound (it is
  // inside the band or beyond the far bound until then) and at RATIO3*EM
  // from there, so that its stress does not depend on how it is cut.
  if (s.e2 < eps && eps < s.e1) {
    et = law.em;
    s.sig += law.em * de;
  }
  if (de >= 0.0f && eps >= s.e1) {
    const float elastic = std::fmin(de, std::fmax(0.0f, s.e1 - from));
    s.e1 = eps;
    s.e2 = eps - 2.0f * law.ey;
    et = ep;
    s.sig += law.em * elastic + ep * (de - elastic);
  }
  if (de < 0.0f && eps >= s.e1) {
    et = law.em;
    s.sig += law.em * de;
  }
  if (de <= 0.0f && eps <= s.e2) {
    const float elastic = std::fmax(de, std::fmin(0.0f, s.e2 - from));
    s.e2 = eps;
    s.e1 = eps + 2.0f * law.ey;
    et = ep;
    s.sig += law.em * elastic + ep * (de - elastic);
  }
  if (de > 0.0f && eps <= s.e2) {
    et = law.em;
    s.sig += law.em * de;
  }
  return et;
}

}  // namespace

FibreStep tangb0(const SteelLaw& law, SteelFibre s, float de, float eps, float et_held) {
  Band b{s.e1, s.e2, s.sig};
  const float et = bilinear_step(law, b, de, eps, et_held);
  s.e1 = b.e1;
  s.e2 = b.e2;
  s.sig = b.sig;
  return {s, et};
}

RoStep tangb2(const SteelLaw& law, float sig, float de, float eps, bool setup, RoHistory h) {
  RoStep r;
  if (law.elastic) {
    r.sig = sig + law.em * de;
    r.et = law.em;
    r.h = h;
    return r;
  }
  float et = law.em;
  if (setup) {
    sig += law.em * de;
  } else {
    const bool reversal = h.deold * de < 0.0f;  // the loading direction reverses
    if (reversal) {
      h.eprev = h.epold;
      h.sgrev = h.sgold;
    }
    const bool skeleton = h.eprev == 0.0f && h.sgrev == 0.0f;
    const float origin = skeleton ? 0.0f : h.sgrev;
    const float scale = skeleton ? law.ys : 2.0f * law.ys;
    auto tangent = [&]() {
      const float x = std::fabs((sig - origin) / scale);
      float c = 1.0f / law.em;
      if (!(x < kLinearLimit)) {
        c = (static_cast<float>(law.ir) * ipow(x, law.ir - 1) + 1.0f) / law.em;
      }
      return 1.0f / c;
    };
    if (law.ir >= 0 && scale > 0.0f && law.em > 0.0f) {
      // The step follows its branch exactly, so that the stress it reaches
      // does not depend on how the strain was cut into steps.
      const double x0 = (static_cast<double>(sig) - origin) / scale;
      const double x1 = ro_ratio(law.ir, ro_reach(law.ir, x0) + static_cast<double>(de) * law.em / scale);
      sig = static_cast<float>(origin + static_cast<double>(scale) * x1);
      et = tangent();
    } else if (reversal) {
      // Without a finite, increasing law a step runs on the last tangent,
      // and one that reverses on EM.
      sig += law.em * de;
    } else {
      sig += h.etold * de;
      et = tangent();
    }
    // A parameter set without a finite tangent (YS 0, a negative exponent)
    // gives the fibre no stiffness rather than a NaN in the section sums.
    if (!std::isfinite(et)) et = 0.0f;
  }
  h.etold = et;
  h.deold = de;
  h.epold = eps;
  h.sgold = sig;
  r.sig = sig;
  r.et = et;
  r.h = h;
  return r;
}

NodalEndSection::NodalEndSection(const NodalEndArrays& a, const SteelSectionParams& p, float* state)
    : a_(a), p_(p), state_(state), mesh_(mesh_constants(a_.nump, a_.u, a_.v, a_.area, a_.flen, p_)) {}

namespace {

// Row iseg of one nodal end's fibre tables (fibre i at word i * stride) and
// the section's columns, as a pass's fibre loop works on them: pointers held
// in locals, since the record's floats may alias anything and each store
// would reload them from the tables.
struct EndRow {
  std::int64_t stride = 0;
  const float* useg = nullptr;
  const float* vseg = nullptr;
  float* e0 = nullptr;
  float* de = nullptr;
  float* e1 = nullptr;
  float* e2 = nullptr;
  float* sig = nullptr;
  std::array<float*, 6> ro{};  // law-2 history DEOLD, EPOLD, SGOLD, ETOLD, EPREV, SGREV
  float* eps = nullptr;        // shared columns, fibre i at word i
  float* et = nullptr;
  const float* area = nullptr;
  const float* bkflag = nullptr;
  const float* u = nullptr;
  const float* v = nullptr;

  EndRow(const NodalEndArrays& a, const NodalEndArrays::End& e, int iseg) : stride(e.sig.nseg) {
    const std::int64_t first = iseg - 1;
    useg = e.useg.p + first;
    vseg = e.vseg.p + first;
    e0 = e.e0.p + first;
    de = e.de.p + first;
    e1 = e.e1.p + first;
    e2 = e.e2.p + first;
    sig = e.sig.p + first;
    for (std::size_t k = 0; k < ro.size(); ++k) ro[k] = e.ro[k].p + first;
    eps = a.eps.p;
    et = a.et.p;
    area = a.area.p;
    bkflag = a.bkflag.p;
    u = a.u.p;
    v = a.v.p;
  }
};

// The fibre law of fibre i (0-based) on its strain increment de and total
// strain eps: its state in the row advances, its tangent comes back (et:
// what the shared column holds for it).
[[gnu::always_inline]] inline float fibre_law(const SteelLaw& law, const EndRow& r, int i, float de, float eps,
                                              float et, bool setup) {
  const std::int64_t k = i * r.stride;
  switch (law.imater) {
    case kLawBilinear: {
      Band b{r.e1[k], r.e2[k], r.sig[k]};
      const float step_et = bilinear_step(law, b, de, eps, et);
      r.e1[k] = b.e1;
      r.e2[k] = b.e2;
      r.sig[k] = b.sig;
      return step_et;
    }
    case kLawTwoSlopes:
    case kLawElastic: {
      SteelFibre f;
      f.e1 = r.e1[k];
      f.e2 = r.e2[k];
      f.sig = r.sig[k];
      const FibreStep st = law.imater == kLawTwoSlopes ? tangs1(law, f, de, eps) : tangs3(law, f, de, eps);
      r.e1[k] = st.s.e1;
      r.e2[k] = st.s.e2;
      r.sig[k] = st.s.sig;
      return st.et;
    }
    case kLawRambergOsgood: {
      const RoHistory h{r.ro[0][k], r.ro[1][k], r.ro[2][k], r.ro[3][k], r.ro[4][k], r.ro[5][k]};
      const RoStep st = tangb2(law, r.sig[k], de, eps, setup, h);
      r.sig[k] = st.sig;
      const float w[6] = {st.h.deold, st.h.epold, st.h.sgold, st.h.etold, st.h.eprev, st.h.sgrev};
      for (std::size_t q = 0; q < 6; ++q) r.ro[q][k] = w[q];
      return st.et;
    }
    default:
      return et;  // no law: stresses and tangents stay
  }
}

}  // namespace

void NodalEndSection::trace_law(const NodalEndArrays::End& e, int iseg, int iend) const {
  const int imater = p_.law.imater;
  if (imater < kLawBilinear || imater > kLawElastic) return;
  fio::write(6, "('1','TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ',I5,'NODAL END ',I5,':')",
             p_.ielno, iseg, iend);
  for (int i = 1; i <= a_.nump; i += 5) {
    const int n = std::min(5, a_.nump - i + 1);
    fio::write(6, "(1X,5E15.6)", std::span<const float>(&a_.et(i), static_cast<std::size_t>(n)));
  }
  if (imater == kLawRambergOsgood) {
    fio::write(6, "(/,4X,'SEG.     STRESS','         STRAIN         STIFFNESS ')");
    for (int i = 1; i <= a_.nump; ++i) {
      fio::write(6, "(1X,I5,3X,E15.6,3X,2E15.6)", i, e.sig(iseg, i), e.e0(iseg, i), a_.et(i));
    }
  } else {
    fio::write(6, "(/,4X,'SEG.         E1','             E2            DE            E0')");
    for (int i = 1; i <= a_.nump; ++i) {
      fio::write(6, "(1X,I5,4E15.6)", i, e.e1(iseg, i), e.e2(iseg, i), e.de(iseg, i), e.e0(iseg, i));
    }
  }
}

// A nodal end's view for the axial passes: every pass starts from the end's
// entry rows (E0, E1, E2, SIG, u', v'), its laws advance them in place, the
// box local-buckling check may switch fibres off, and the pass's principal
// angle and coordinates are the end's at once.
struct NodalEndSection::Passes {
  const NodalEndSection& sec;
  const NodalEndArrays::End& e;
  int iseg;
  int iend;
  bool setup;
  EntryState entry;
  float code = 0.0f;  // a limit code of the box check

  float beta_prev() const { return e.beta(iseg); }

  void pass(const SectionCall& call, SectionSums& s, float& eat, float& axial) {
    const NodalEndArrays& a = sec.a_;
    const SteelLaw law = sec.p_.law;  // a copy: no store of the loop can move it
    const int nump = a.nump;
    const float ep = law.ratio3 * law.em;
    entry.restore();
    const SectionWords& w = sec.p_.words;
    // The box check reads the whole end's stresses and tangents: the fibres
    // count in the sums after it. Without it each counts as its law leaves it.
    const bool box = w.irev[0] != 0 && w.libn == kLibBox;
    // Words, sums and pointers in locals (see EndRow).
    const EndRow r(a, e, iseg);
    const float dec = call.dec, dcu = call.dcu, dcv = call.dcv;
    SectionSums sums = s;
    float eat_sum = eat, axial_sum = axial;
    auto add = [&](int i) {
      const float fa = r.area[i];
      const float flag = r.bkflag[i];
      if (flag == 0.0f || flag == 1.0f) add_fibre(sums, (flag == 0.0f ? r.et[i] : ep) * fa, r.u[i], r.v[i]);
      eat_sum += r.et[i] * fa;
      axial_sum += r.sig[i * r.stride] * fa;
    };
    for (int i = 0; i < nump; ++i) {
      const std::int64_t k = i * r.stride;
      const float de = dec + dcu * r.vseg[k] - dcv * r.useg[k];
      const float eps = r.e0[k] + de;
      r.de[k] = de;
      r.eps[i] = eps;
      r.e0[k] = eps;
      r.et[i] = fibre_law(law, r, i, de, eps, r.et[i], setup);
      if (!box) add(i);
    }
    if (sec.p_.trace) trace_pass();
    if (box) {
      const BoxEndSection check{w.libn, nump, w.n1, w.n2, w.t, law.em, e.sig, iseg, a.et, a.u, a.v, a.flen};
      float c = 0.0f;
      lbcase(check, a.bkflag, c);
      if (c != 0.0f) *sec.state_ = code = c;
      for (int i = 0; i < nump; ++i) add(i);
    }
    s = sums;
    eat = eat_sum;
    axial = axial_sum;
  }

  void trace_pass() const {
    const NodalEndArrays& a = sec.a_;
    const int nump = a.nump;
    const int ielno = sec.p_.ielno;
    sec.trace_law(e, iseg, iend);
    bool hinge = true;
    for (int i = 1; i <= nump; ++i) hinge = hinge && a.et(i) != sec.p_.law.em;
    if (hinge) {
      fio::write(6, "(1X,'*** THE STABILITY MEMBER ',I5,', SEGMENT ',I5,'NODAL END',I5,"
                    "' REACH TO PLASTIC HINGE ***')", ielno, iseg, iend);
    }
    fio::write(6, "('1','TENGENT STIFFNESS FOR MEMBER ',I3,'SEGMENT ',I5,'NODAL END',I5,':')", ielno, iseg,
               iend);
    for (int i = 1; i <= nump; i += 5) {
      const int n = std::min(5, nump - i + 1);
      fio::write(6, "(1X,5E15.6)", std::span<const float>(&a.et(i), static_cast<std::size_t>(n)));
    }
    fio::write(6, "(/,4X,'SEG.         E1','             E2            DE            E0')");
    for (int i = 1; i <= nump; ++i) {
      fio::write(6, "(1X,I5,4E15.6)", i, e.e1(iseg, i), e.e2(iseg, i), e.de(iseg, i), e.e0(iseg, i));
    }
  }

  void axes_found(const SectionSums& s, const PrincipalAxes& ax) const {
    const NodalEndArrays& a = sec.a_;
    const bool trace = sec.p_.trace;
    const int ielno = sec.p_.ielno;
    if (trace) {
      fio::write(6, "('1','THE STABILITY MEMBER ',I3,' SEGMENT ',I3,'NODAL END',I5,/)", ielno, iseg, iend);
      fio::write(6, "(1X,'EA0,ESV0,ESU0,EIU0,EIV0,EIUV0:')");
      fio::write(6, "(1X,1P,6E15.5,/)", s.ea0, s.esv0, s.esu0, s.eiu0, s.eiv0, s.eiuv0);
      fio::write(6, "(1X,'THE UC0 ,VC0,EIU1,EIV1,EIUV1:',/)");
      fio::write(6, "(1P,5E15.6,/)", ax.uc0, ax.vc0, ax.eiu1, ax.eiv1, ax.eiuv1);
    }
    if (ax.eiu1 <= 0.0f || ax.eiv1 <= 0.0f) {
      post({[](const Notice&) {
        fio::write_list(6, " ** INEFFICIENT SECTION ELEMENT ARRENGEMENT **");
        fio::write_list(6, "    ====ERROR=======ERROR=========ERROR====   ");
        fio::write_list(6, " **         EIU1 OR EIV1 IS NEGATIVE        **");
        kv::note_fault(kv::Fault::solution_warning, "A NODAL-END SECTION HAS EIU1 OR EIV1 NOT ABOVE 0.0");
      }});
    }
    e.beta(iseg) = ax.beta;
    const float cb = std::cos(ax.beta), sb = std::sin(ax.beta);
    const float uc0 = ax.uc0, vc0 = ax.vc0;
    const std::int64_t stride = e.useg.nseg;
    float* useg = e.useg.p + (iseg - 1);
    float* vseg = e.vseg.p + (iseg - 1);
    const float* u = a.u.p;
    const float* v = a.v.p;
    for (int i = 0; i < a.nump; ++i) {
      const TurnedPoint t = turned(cb, sb, u[i] - uc0, v[i] - vc0);
      useg[i * stride] = t.u;
      vseg[i * stride] = t.v;
    }
    if (trace) {
      fio::write(6, "(1X,'IELNO=',I4,'ISEG=',I4,'NODAL END',I3,': THE BETA,EA,EIU,EIV,EIUV:',/)", ielno, iseg,
                 iend);
      fio::write(6, "(1P,5E15.6,/)", ax.beta, ax.ea, ax.eiu, ax.eiv, ax.eiuv);
      fio::write(6, "(1X,'THE U AND V IN PRINC SUBROUTINE',/)");
      for (int i = 1; i <= a.nump; ++i) fio::write(6, "(1X,1P,2E15.6)", e.useg(iseg, i), e.vseg(iseg, i));
    }
  }

  void warn_passes(int count, float) const {
    post({[](const Notice& n) {
            fio::write(6,
                       "(1X,'**** WARNING: NO. OF ITERATION FOR STABILITY ELE',I5,'SEG. ',I5,"
                       "'NODAL END',I5,'IS GREATER THAN ',I5,' AT STEP=',A,/)",
                       n.i[0], n.i[1], n.i[2], n.i[3], fio::int_field(static_cast<std::int64_t>(n.f[0]), 5));
            // The record keeps no once-flag here: every miss is counted, and the
            // console names each element once.
            kv::note_fault(kv::Fault::solution_warning,
                           fio::format("('STABILITY ELEMENT',I6,': NO. OF ITER FOR THE AXIAL FORCE OF A NODAL END',"
                                       "' GREATER THAN',I4)",
                                       n.i[0], n.i[3] - 1));
          },
          {sec.p_.ielno, iseg, iend, count},
          {static_cast<float>(kv::solsta().istep)}});
  }
};

SectionResponse NodalEndSection::evaluate(SectionCall& call) {
  SectionResponse res;
  const int iend = call.end;
  if (iend != 1 && iend != 2) return res;
  const NodalEndArrays::End& e = a_.end[iend - 1];
  const int iseg = call.iseg;
  const int nump = a_.nump;
  const float target = call.target_axial;

  if (call.strain_driven && nump > 0) {
    call.dec = strain_at_centroid(call.dec, call.dcu, call.dcv, e.beta(iseg), a_.u(1), a_.v(1), e.useg(iseg, 1),
                                  e.vseg(iseg, 1));
  }
  const SegTable rows[] = {e.e0, e.e1, e.e2, e.sig, e.useg, e.vseg};
  const AxialPassRule rule = steel_pass_rule(p_.ielas, mesh_);
  // A single pass (at the segment's strain, or one allowed) never goes back
  // to the entry state: no copy of it.
  const bool again = !call.strain_driven && rule.limit() > 1;
  Passes view{*this, e, iseg, iend, call.setup, EntryState(rows, {}, iseg, nump, again)};
  const AxialPassResult r = axial_passes(view, call, rule);
  const float axial = section_axial(r, target, p_.ielas, iend);
  const OriginMoments m = origin_moments(r.ax, nump, [this, &e, iseg](int i) {
    return FibreForce{a_.u(i), a_.v(i), e.sig(iseg, i) * a_.area(i)};
  });
  res = response_of(r.ax, mesh_.gj);
  res.axial = axial;
  res.mu = m.mu;
  res.mv = m.mv;
  res.limit_code = view.code;
  if (p_.trace) {
    fio::write(6, "('1','ELEMENT',I3,'SEGMENT',I3,'NODAL END',I3,'SEGMENT LOCAL FORCES (FLOCA)',"
                  "'(FROM PRINC):')", p_.ielno, iseg, iend);
    if (iend == 1) {
      fio::write(6, "(1X,'DOFs 3, 4, 5=',3E15.6)", -axial, -m.mu, -m.mv);
    } else {
      fio::write(6, "(1X,'DOFs 9,10,11=',3E15.6)", axial, m.mu, m.mv);
    }
  }
  return res;
}

}  // namespace members
