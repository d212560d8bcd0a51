// The segmented member's set-up: its tables and segments, the assembly of the
// segments' stiffness and the condensation to the member's ends.

#include "members/member_rule_internal.h"

namespace members::rule_internal {

namespace {

constexpr float kPi = 3.1415925f;

// Each column of the double copy ad (order ndof) from its diagonal up,
// rounded into the skyline storage (md its diagonal addresses); one call
// for all columns.
KV_WIDE_VECTORS void round_upward(const double* ad, int ndof, const std::int32_t* md, float* asath) {
  for (int col = 1; col <= ndof; ++col) {
    const double* from = ad + static_cast<std::ptrdiff_t>(col - 1) * ndof + (col - 1);
    float* to = asath + md[col - 1] - 1;
    const int height = md[col] - md[col - 1];
    for (int j = 0; j < height; ++j) to[j] = static_cast<float>(from[-j]);
  }
}

}  // namespace

// The member has no usable stiffness: the solution ends after this step (bit
// 0 of ISTOP), and the run's status and console say why.
void end_without_stiffness(int ielno) {
  end_solution(fio::format("(' *** THE SOLUTION ENDS: STABILITY ELEMENT',I5,' HAS NO USABLE STIFFNESS')", ielno),
               fio::format("('SOLUTION ENDS: STABILITY ELEMENT',I6,' HAS NO USABLE STIFFNESS')", ielno));
}

SegmentEnds gather(const MemberArrays& m, const DofTable& dof, int i) {
  SegmentEnds e;
  for (int c = 1; c <= 3; ++c) {
    const int ka = dof(i, c), kb = dof(i, 6 + c);
    e.xa[c - 1] = m.dtot(ka) + m.zseg(i, c, 1) + m.dimp(ka);
    e.xb[c - 1] = m.dtot(kb) + m.zseg(i, c, 2) + m.dimp(kb);
  }
  e.roza = m.dtot(dof(i, 6)) + m.dimp(dof(i, 6));
  e.rozb = m.dtot(dof(i, 12)) + m.dimp(dof(i, 12));
  for (int k = 1; k <= 6; ++k) {
    e.da[k - 1] = m.dinc(dof(i, k));
    e.db[k - 1] = m.dinc(dof(i, 6 + k));
  }
  return e;
}

// ROTMAT with the V and chord rows of a stored frame as reference, rolled by
// beta; writes the frame into DCOS(i) and the chord into CHORD(i).
Mat12 renew_frame(const MemberArrays& m, const SegmentEnds& e, const Frame& ref, int i, float beta,
                  bool trace) {
  const RotmatResult r = rotmat(e.xa, e.roza, e.xb, e.rozb, {ref[3], ref[4], ref[5]},
                                {ref[6], ref[7], ref[8]}, beta, trace);
  for (int k = 1; k <= 9; ++k) m.dcos(i, k) = r.r[k - 1];
  m.chord(i) = r.chord;
  return segment_rotation(r.r);
}

Coupling coupling_of(const DofTable& dof, int ndof) {
  Coupling cp;
  cp.ndof = ndof;
  for (int k = 1; k <= ndof; ++k) {
    cp.top[k] = k;
    cp.lo[k] = ndof;
    cp.hi[k] = 0;
  }
  for (int i = 1; i <= dof.nseg; ++i) {
    int first = ndof, lo = ndof, hi = 0;
    for (int k = 1; k <= 12; ++k) {
      const int q = dof(i, k);
      first = std::min(first, q);
      if (q <= ndof - 12) {
        lo = std::min(lo, q);
        hi = std::max(hi, q);
      }
    }
    for (int k = 1; k <= 12; ++k) {
      const int q = dof(i, k);
      cp.top[q] = std::min(cp.top[q], first);
      cp.lo[q] = std::min(cp.lo[q], lo);
      cp.hi[q] = std::max(cp.hi[q], hi);
    }
  }
  int last_at[kMaxDof + 1]{};
  for (int q = 1; q <= ndof - 12; ++q) last_at[cp.top[q]] = std::max(last_at[cp.top[q]], q);
  for (int r = 1, far = 0; r <= ndof; ++r) {
    far = std::max(far, last_at[r]);
    cp.reach[r] = far;
  }
  for (int q = 1; q <= ndof - 12; ++q) {
    cp.rlo[q] = ndof + 1;
    cp.rhi[q] = 0;
    for (int r = 1; r <= ndof - 12; ++r) {
      if (cp.lo[r] <= q && q <= cp.hi[r]) {
        cp.rlo[q] = std::min(cp.rlo[q], r);
        cp.rhi[q] = r;
      }
    }
    for (int e = 0; e < 12; ++e) {
      const int r = ndof - 11 + e;
      if (cp.lo[r] <= q && q <= cp.hi[r]) cp.end_rows[q] = static_cast<std::uint16_t>(cp.end_rows[q] | 1u << e);
    }
  }
  return cp;
}

// ASAT(IDOF(i, r), IDOF(i, c)) += (T' K T)(r, c), in the record's single
// precision and, from the double stiffness kd, in the condensation's double
// copy ad (order ndof, column by column; its upper triangle, all the
// condensation reads). The product itself, when asked for, into rtskr.
KV_WIDE_VECTORS void assemble(const MemberArrays& m, const DofTable& dof, int i, const Mat12& t, const Mat12& k,
              const Mat12d& kd, double* ad, int ndof, Mat12* rtskr) {
  // K T and T' (K T) are formed row by row (term (r, c) at r * 12 + c), so
  // that each row's twelve terms are taken together.
  float kt[144];
  double ktd[144];
  // T turns each end's translations and rotations by the segment frame: its
  // only terms are the four 3 x 3 blocks on its diagonal, so a product term
  // takes the three q of its column's (row's) block; the others add zeros.
  // Each sum runs over q in ascending order from 0.
  for (int b = 0; b < 12; b += 3) {
    float t0[3], t1[3], t2[3];
    double d0[3], d1[3], d2[3];
    for (int j = 0; j < 3; ++j) {
      const int c = b + j;
      t0[j] = t[c * 12 + b], t1[j] = t[c * 12 + b + 1], t2[j] = t[c * 12 + b + 2];
      d0[j] = t0[j], d1[j] = t1[j], d2[j] = t2[j];
    }
    const float* k0 = &k[b * 12];
    const double* kd0 = &kd[b * 12];
    for (int r = 0; r < 12; ++r) {
      for (int j = 0; j < 3; ++j) {
        float s = 0.0f;
        s += k0[r] * t0[j];
        s += k0[12 + r] * t1[j];
        s += k0[24 + r] * t2[j];
        kt[r * 12 + b + j] = s;
        double sd = 0.0;
        sd += kd0[r] * d0[j];
        sd += kd0[12 + r] * d1[j];
        sd += kd0[24 + r] * d2[j];
        ktd[r * 12 + b + j] = sd;
      }
    }
  }
  float rt[144];
  double rtd[144];
  for (int b = 0; b < 12; b += 3) {
    for (int r = b; r < b + 3; ++r) {
      const float* tr = &t[r * 12 + b];
      const float a0 = tr[0], a1 = tr[1], a2 = tr[2];
      const double e0 = a0, e1 = a1, e2 = a2;
      const float* k0 = &kt[b * 12];
      const double* kd0 = &ktd[b * 12];
      for (int c = 0; c < 12; ++c) {
        float s = 0.0f;
        s += a0 * k0[c];
        s += a1 * k0[12 + c];
        s += a2 * k0[24 + c];
        rt[r * 12 + c] = s;
        double sd = 0.0;
        sd += e0 * kd0[c];
        sd += e1 * kd0[12 + c];
        sd += e2 * kd0[24 + c];
        rtd[r * 12 + c] = sd;
      }
    }
  }
  int g[12];
  for (int r = 0; r < 12; ++r) g[r] = dof(i, r + 1) - 1;
  // Each end's six DOFs are numbered in a run (member_dof_table): a
  // column's terms go to two runs of its column in ASAT, and the upper
  // triangle of ad takes each run's rows up to the diagonal.
  for (int c = 0; c < 12; ++c) {
    float* asat_col = &m.asat.p[static_cast<std::int64_t>(g[c]) * m.asat.n];
    double* ad_col = &ad[static_cast<std::int64_t>(g[c]) * ndof];
    for (int h = 0; h < 12; h += 6) {
      float* to = asat_col + g[h];
      double* tod = ad_col + g[h];
      for (int j = 0; j < 6; ++j) to[j] += rt[(h + j) * 12 + c];
      const int upto = std::clamp(g[c] - g[h] + 1, 0, 6);
      for (int j = 0; j < upto; ++j) tod[j] += rtd[(h + j) * 12 + c];
    }
  }
  if (rtskr != nullptr) {
    for (int c = 0; c < 12; ++c) {
      for (int r = 0; r < 12; ++r) (*rtskr)[c * 12 + r] = rt[r * 12 + c];
    }
  }
}

void save_tables(const MemberArrays& m, const DofTable& dof, const std::int32_t* md, int ndof) {
  for (int i = 1; i <= m.nseg; ++i) {
    for (int k = 1; k <= 12; ++k) m.idofr(static_cast<int>((k - 1) * m.nseg + i)) = static_cast<float>(dof(i, k));
  }
  for (int k = 1; k <= ndof; ++k) m.irotr(k) = (k - 1) % 6 >= 3 ? 1.0f : 0.0f;
  for (int k = 1; k <= ndof + 1; ++k) m.mdr(k) = static_cast<float>(md[k - 1]);
}

// ASAT's skyline profile (ZDIAG), elimination of the internal equations
// into ASATH and the condensed end block into EEASAT. The elimination runs on the double copy ad
// of ASAT: near a buckling load, and with many short segments, single
// precision loses the condensed terms. The reduced values are rounded into
// the record's skyline storage. A zero diagonal or pivot leaves no usable
// member: the message is written and false comes back, EEASAT untouched.
bool condense(const MemberArrays& m, MemberState& s, const MemberCall& c, std::int32_t* md,
              int ndof, double* ad, const Coupling& cp) {
  std::int32_t nstk = 0;
  // Within a step still being corrected a zero diagonal is a trial's: it is
  // told only if the step keeps that state.
  for (int j = 1; j <= ndof; ++j) {
    if (m.asat.p[static_cast<std::ptrdiff_t>(j - 1) * (ndof + 1)] != 0.0f) continue;
    materials::pass_write_list("THE STIFFNESS ", j, "TH DIAGONAL TERM ARE ZERO - SOLUTION ABORTED");
    materials::pass_write("(' *** STABILITY ELEMENT',I5,': ZERO DIAGONAL TERM IN THE MEMBER STIFFNESS')", c.ielno);
    return false;
  }
  // The profile alone: its terms come from the double copy below.
  if (!solvers::zdiag(m.asat.p, ndof, ndof, nullptr, md, nstk, cp.top)) {
    materials::pass_write("(' *** STABILITY ELEMENT',I5,': ZERO DIAGONAL TERM IN THE MEMBER STIFFNESS')",
                          c.ielno);
    return false;
  }
  s.nsky = nstk;
  auto d = [&](int r, int col) -> double& { return ad[(col - 1) * ndof + (r - 1)]; };
  // The pivot row's non-zero terms: a segment couples only its two joints,
  // so most of a row beyond its band is zero and adds nothing.
  int nonzero[kMaxDof];
  for (int p = 1; p <= ndof - 12; ++p) {
    const double piv = d(p, p);
    if (piv == 0.0) {
      // Like the zero diagonal, a trial's: told only if the step keeps it.
      materials::pass_write("(' *** STABILITY ELEMENT',I5,': ZERO PIVOT IN THE MEMBER CONDENSATION, ROW',I5)",
                            c.ielno, p);
      return false;
    }
    int count = 0;
    for (int col = p + 1; col <= cp.reach[p]; ++col) {
      if (cp.top[col] <= p && d(p, col) != 0.0) nonzero[count++] = col;
    }
    for (int col = std::max(p, ndof - 12) + 1; col <= ndof; ++col) {
      if (cp.top[col] <= p && d(p, col) != 0.0) nonzero[count++] = col;
    }
    double* cols[kMaxDof];
    double row[kMaxDof];
    for (int k = 0; k < count; ++k) {
      cols[k] = &d(1, nonzero[k]) - 1;
      row[k] = cols[k][p];
    }
    for (int q = 0; q < count; ++q) {
      const int r = nonzero[q];
      const double f = row[q] / piv;
      for (int k = q; k < count; ++k) cols[k][r] -= f * row[k];
    }
  }
  // The reduced rows and the condensed block back into the profile.
  // Each column from its diagonal up.
  round_upward(ad, ndof, md, m.asath);
  // A one-segment member copies the whole matrix; terms above a column's top
  // must read as zero, not as what an earlier call left.
  for (int k = 0; k < 144; ++k) m.eeasat.p[k] = 0.0f;
  hbfull(m.asath, md, ndof - 11, ndof, m.eeasat.p, 12, s.nsky, c.trace);
  return true;
}

}  // namespace members::rule_internal

namespace members {

using namespace rule_internal;

void member_setup(const MemberArrays& m, const MemberWords& w, MemberState& s,
                  const MemberFamily& family, const MemberCall& c) {
  const int n = m.nseg;
  const int ndof = 6 * n + 6;
  *c.state = 0.0f;
  const DofTable dof = member_dof_table(n);
  if (w.iecop == 1) {
    m.ulpe(1) = m.ulpe(2) = w.ulp;
    m.vlpe(1) = m.vlpe(2) = w.vlp;
  }
  for (int i = 1; i <= n; ++i) m.beta(i) = 0.0f;
  if (family.nodal_ends()) {
    for (int i = 1; i <= n; ++i) m.betam(i) = 0.0f;
  }
  if (c.trace) family.trace_setup(c);
  segment_lengths(m, w, s.xl, c.ielno);
  if (c.trace) {
    fio::write(6, "('1','STABILITY ELEMENT',I5,' SEGMENT',' END\"S COORDINATES IN LONGITUDINAL DIRECTION',"
                  "/,1X,' SEGMENT     A-END      B-END')", c.ielno);
    for (int i = 1; i <= n; ++i) fio::write(6, "(1X,I5,2E15.6)", i, m.zseg(i, 3, 1), m.zseg(i, 3, 2));
  }
  for (int k = 1; k <= ndof; ++k) m.dtot(k) = m.dinc(k) = m.rv(k) = m.dimp(k) = m.fint(k) = 0.0f;
  for (int k = 0; k < ndof * ndof; ++k) m.asat.p[k] = 0.0f;
  // Half-sine out-of-straightness, zero at both member ends.
  for (int i = 1; i <= n; ++i) {
    for (int e = 1; e <= 2; ++e) {
      const float z = m.zseg(i, 3, e);
      const float sine = std::sin(kPi * z / s.xl);
      const int o = e == 1 ? 0 : 6;
      m.dimp(dof(i, o + 1)) = w.ratix0 * s.xl * sine;
      m.dimp(dof(i, o + 2)) = w.ratiy0 * s.xl * sine;
    }
  }
  if (c.trace) {
    fio::write(6, "(//,1X,'THE INITIAL IMPERFECTION OF ELEMENT ',I5,':',/,1X,' DOF.           IMPERFECTION')",
               c.ielno);
    for (int k = 1; k <= ndof; ++k) fio::write(6, "(1X,I5,8X,1PE15.6)", k, m.dimp(k));
  }
  for (int i = 1; i <= n; ++i) {
    const float dx = m.dimp(dof(i, 7)) - m.dimp(dof(i, 1));
    const float dy = m.dimp(dof(i, 8)) - m.dimp(dof(i, 2));
    m.slen(i) = std::sqrt(dx * dx + m.slen(i) * m.slen(i) + dy * dy);
    m.chord(i) = m.slen(i);
    for (int k = 1; k <= 12; ++k) m.floc(i, k) = m.fglo(i, k) = m.dglo(i, k) = m.reserved(i, k) = 0.0f;
    family.clear_segment(i);
  }
  if (c.trace) {
    fio::write(6, "(//,1X,'THE SEGMENT LENGTH:',/,1X,'SEGMENT    LENGTH')");
    for (int i = 1; i <= n; ++i) fio::write(6, "(I5,F15.6)", i, m.slen(i));
  }
  const Frame identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Coupling cp = coupling_of(dof, ndof);
  DoubleStiffness ad(ndof, cp);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= 9; ++k) m.dcos(i, k) = identity[k - 1];
    SegmentEnds e = gather(m, dof, i);
    if (c.trace) trace_ends(m, dof, i);
    renew_frame(m, e, identity, i, 0.0f, c.trace);
    for (int k = 1; k <= 9; ++k) m.dcos0(i, k) = m.dcos(i, k);
    const SegmentSections r = evaluate_segment(m, family, i, EndDeformation{}, true, nullptr);
    if (w.iecop == 1 && (i == 1 || i == n)) {
      const bool origin = w.offsets_from_origin;
      eccent(n, i, origin ? 0.0f : r.uc0, origin ? 0.0f : r.vc0, 0.0f, 0.0f, m.ulpe, m.vlpe, m.eccx, m.eccy,
             c.trace);
    }
    e = gather(m, dof, i);
    if (c.trace) trace_ends(m, dof, i);
    const Mat12 t = renew_frame(m, e, frame_of(m.dcos0, i), i, frame_angle(m, family, i), c.trace);
    if (c.trace) {
      fio::write(6, "(1X,'SEGMENT ',I5,' THE INITIAL ROTATIONAL MATRIX:')", i);
      for (int r = 0; r < 3; ++r) {
        fio::write(6, "(3E15.6)", m.dcos0(i, 3 * r + 1), m.dcos0(i, 3 * r + 2), m.dcos0(i, 3 * r + 3));
      }
    }
    Mat12d kd{};
    const Mat12 k = segment_stiffness(m, w, family, c, i, r, kd, false);
    assemble(m, dof, i, t, k, kd, ad.a, ndof);
  }
  if (c.trace) {
    fio::write(6, "('1',' THE STABILITY MEMBER',I3,' ASAT MATRIX:',/)", c.ielno);
    for (int r = 1; r <= ndof; ++r) {
      for (int col = 1; col <= ndof; col += 6) {
        float row[6];
        const int cnt = std::min(6, ndof - col + 1);
        for (int q = 0; q < cnt; ++q) row[q] = m.asat(r, col + q);
        fio::write(6, "(1X,6E12.6)", std::span<const float>(row, static_cast<std::size_t>(cnt)));
      }
    }
  }
  for (int k = 0; k < ndof * ndof; ++k) m.asato.p[k] = m.asat.p[k];
  std::int32_t md[kMaxDof + 1];
  if (!condense(m, s, c, md, ndof, ad.a, cp)) kv::stop_run(1, "UNUSABLE STABILITY MEMBER");
  if (w.iecop == 1) {
    trank(m.eeasat.p, m.eccx, m.eccy, m.te.p);
    if (c.trace) trace_eeasat(m);
  }
  save_tables(m, dof, md, ndof);
}

}  // namespace members
