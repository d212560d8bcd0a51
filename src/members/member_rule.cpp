#include "members/member_rule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

#include "base/globals.h"
#include "base/local_newton.h"
#include "fio/fio.h"
#include "materials/pass_notes.h"
#include "members/fibre_section.h"
#include "members/member_matrices.h"
#include "members/member_notices.h"
#include "members/section_member_call.h"
#include "members/segment_kinematics.h"
#include "members/segment_routines.h"
#include "solvers/dense_unsymmetric.h"
#include "solvers/member_solver.h"
#include "solvers/wide_vectors.h"

namespace members {

namespace {

// The member has no usable stiffness: the solution ends after this step (bit
// 0 of ISTOP), and the run's status and console say why.
void end_without_stiffness(int ielno) {
  end_solution(fio::format("(' *** THE SOLUTION ENDS: STABILITY ELEMENT',I5,' HAS NO USABLE STIFFNESS')", ielno),
               fio::format("('SOLUTION ENDS: STABILITY ELEMENT',I6,' HAS NO USABLE STIFFNESS')", ielno));
}

constexpr float kPi = 3.1415925f;
constexpr int kMaxDof = 6 * kMaxSegments + 6;
// The unknowns of a member's passes: the internal joints' increments and
// each segment's split of its strain between nodal ends.
constexpr int kMaxUnknowns = kMaxDof + kMaxSegments;

// The segment's end values: positions and rotations, and the increments.
struct SegmentEnds {
  std::array<float, 3> xa{}, xb{};
  float roza = 0.0f, rozb = 0.0f;
  std::array<float, 6> da{}, db{};
};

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

// The 24 end values of a gathering, for the trace.
void trace_ends(const MemberArrays& m, const DofTable& dof, int i) {
  fio::write(6, "('1','XA,YA,ZA,ROXA,ROYA,ROZA,','XB,YB,ZB,ROXB,ROYB,ROZB,',"
                "'DXA,DYA,DZA,DROXA,DROYA,DROZA,','DXB,DYB,DZB,DROXB,DROYB,DROZB',/)");
  float v[24];
  for (int e = 0; e < 2; ++e) {
    for (int k = 1; k <= 6; ++k) {
      const int q = dof(i, 6 * e + k);
      v[6 * e + k - 1] = m.dtot(q) + m.dimp(q) + (k <= 3 ? m.zseg(i, k, e + 1) : 0.0f);
      v[12 + 6 * e + k - 1] = m.dinc(q);
    }
  }
  fio::write(6, "(1X,6F15.6)", std::span<const float>(v, 24));
}

void trace_vector(const char* fmt, int ielno, const float* v, int n) {
  fio::write(6, fmt, ielno);
  fio::write(6, "(1X,6E15.6)", std::span<const float>(v, static_cast<std::size_t>(n)));
}

void trace_eeasat(const MemberArrays& m) {
  fio::write_list(6, "1", " THE FINAL EEASAT MATRIX AFTER CALL TRANK:");
  matprt(m.eeasat.p, 12, 12, 12);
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

// Which terms of the member matrix its segments can make non-zero (each
// couples only its two joints; the member's end DOFs sit at the tail): a
// column's top row, within which the elimination fills in, and the internal
// columns lo..hi a row couples with (the tail's come after them). The loops
// over the matrix take only these terms, in the order a full row takes them.
struct Coupling {
  int ndof = 0;
  int top[kMaxDof + 1]{}, lo[kMaxDof + 1]{}, hi[kMaxDof + 1]{};
  // The last internal column whose top is at or above row r (0: none): the
  // internal columns beyond it hold nothing in row r nor below it.
  int reach[kMaxDof + 1]{};
  // The internal rows rlo[q] .. rhi[q] that couple with internal column q
  // (all rows couple with the end columns): a run, as the segments' joints
  // are numbered in order.
  int rlo[kMaxDof + 1]{}, rhi[kMaxDof + 1]{};
  // The end rows that couple with internal column q: bit e for row ndof - 11 + e.
  std::uint16_t end_rows[kMaxDof + 1]{};
};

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

// The coupling of the member matrix of ndof DOFs, which follows from its
// segment count alone: the last one formed serves while it fits.
const Coupling& member_coupling(const DofTable& dof, int ndof) {
  thread_local Coupling last;
  if (last.ndof != ndof) last = coupling_of(dof, ndof);
  return last;
}

// f(q) for the columns q that row r couples with, ascending.
template <class F>
void for_coupled(const Coupling& cp, int r, F f) {
  for (int q = cp.lo[r]; q <= cp.hi[r]; ++q) f(q);
  for (int q = std::max(cp.hi[r] + 1, cp.ndof - 11); q <= cp.ndof; ++q) f(q);
}

// ASAT(IDOF(i, r), IDOF(i, c)) += (T' K T)(r, c), in the record's single
// precision and, from the double stiffness kd, in the condensation's double
// copy ad (order ndof, column by column; its upper triangle, all the
// condensation reads). The product itself, when asked for, into rtskr.
KV_WIDE_VECTORS void assemble(const MemberArrays& m, const DofTable& dof, int i, const Mat12& t, const Mat12& k,
              const Mat12d& kd, double* ad, int ndof, Mat12* rtskr = nullptr) {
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

// The double copy of the member stiffness for one call (at most 198 x 198):
// its upper triangle within the columns' tops (all that is written or read).
struct DoubleStiffness {
  DoubleStiffness(int ndof, const Coupling& cp) : n(ndof) {
    for (int col = 1; col <= n; ++col) {
      for (int r = cp.top[col]; r <= col; ++r) a[(col - 1) * n + r - 1] = 0.0;
    }
  }
  int n;
  double a[kMaxDof * kMaxDof];
};

// Segment lengths; equal segments where the short-segment length does not fit.
void segment_lengths(const MemberArrays& m, const MemberWords& w, float xl, int ielno) {
  const int n = m.nseg;
  float small = w.small > 0.0f ? w.small : xl / static_cast<float>(n);
  bool equal = n <= 4 ? small != xl / static_cast<float>(n) : 4.0f * small >= xl;
  if (n > 1 && equal) {
    fio::write(6,
               "(' ** WARNING: STABILITY ELEMENT',I5,' SHORT SEGMENTS OF',E12.4,"
               "' DO NOT FIT THE LENGTH',E12.4,'; EQUAL SEGMENTS USED')",
               ielno, small, xl);
    // The member is not the one the input asked for.
    kv::note_fault(kv::Fault::input_warning,
                   fio::format("('STABILITY ELEMENT',I6,': SHORT SEGMENTS DO NOT FIT, EQUAL SEGMENTS USED')", ielno));
  }
  float z = 0.0f;
  const int mid = (n - 2) / 2;
  for (int i = 1; i <= n; ++i) {
    float len = xl;
    if (n > 1) {
      if (equal) {
        len = xl / static_cast<float>(n);
      } else if (i == 1 || i == n || i == mid + 1 || i == mid + 2) {
        len = small;
      } else {
        len = (xl - 4.0f * small) / static_cast<float>(n - 4);
      }
    }
    m.slen(i) = len;
    for (int c = 1; c <= 3; ++c) {
      m.zseg(i, c, 1) = 0.0f;
      m.zseg(i, c, 2) = 0.0f;
    }
    m.zseg(i, 3, 1) = z;
    m.zseg(i, 3, 2) = z + len;
    if (n > 1) z += len;
  }
}

SectionResponse evaluate(SegmentSection& section, int i, float& dec, float dcu, float dcv,
                         float target, bool setup, int end = 0, float dcu_end2 = 0.0f, bool strain_driven = false) {
  SectionCall call;
  call.strain_driven = strain_driven;
  call.dcu_end2 = dcu_end2;
  call.iseg = i;
  call.end = end;
  call.dec = dec;
  call.dcu = dcu;
  call.dcv = dcv;
  call.target_axial = target;
  call.setup = setup;
  const SectionResponse r = section.evaluate(call);
  dec = call.dec;
  return r;
}

// The angle the segment frame is rolled by.
float frame_angle(const MemberArrays& m, const MemberFamily& f, int i) {
  return f.nodal_ends() ? m.betam(i) : m.beta(i);
}

// The axial rigidity of a segment whose two end sections split its strain:
// theirs in series, at either end.
float series_axial_rigidity(float ea1, float ea2) {
  const float sum = ea1 + ea2;
  return sum > 0.0f ? 2.0f * ea1 * ea2 / sum : 0.0f;
}

// Both end sections at the segment's own axial strain (the chord's, the
// same at either end): the segment carries the mean of what their fibres
// carry, the axial force of its strain along the segment as its tangent
// takes it (the mean of the two ends' axial rigidities), and in balance.
void shared_axial_force(const SegTable& floca, int i) {
  const float n = (floca(i, 9) - floca(i, 3)) / 2.0f;
  floca(i, 3) = -n;
  floca(i, 9) = n;
}

// How each segment's strain increment splits between its nodal ends (end
// 1's increment less end 2's) in the pass being run, and what the pass
// leaves of the ends' axial forces: end 1's less end 2's (it follows the
// split at the ends' mean axial rigidity). The split is an unknown of the
// member's passes, as the internal joints' increments are.
struct EndSplit {
  bool predicted = false;  // the pass takes its split from the held rigidities
  float split = 0.0f;
  float miss = 0.0f;
  // Each end's axial rigidity and first moments about the axis (u1, u2, v1,
  // v2, as EndCoupling): how the miss follows the segment's deformation.
  float ea1 = 0.0f, ea2 = 0.0f;
  float es[4] = {};
};
thread_local EndSplit pass_splits[kMaxSegments];

// Both nodal-end sections of segment i at the segment's own strain, as a
// segment that carries one axial force along its length: the chord's strain
// increment (d.dec1, the same as d.dec2) is the mean of the two ends'
// increments at the pass's split. Both hand back the force they would carry
// with the rest of the miss shared by their rigidities.
void split_end_strain(SegmentSection& section, int i, const EndDeformation& d, SectionResponse& r1,
                      SectionResponse& r2) {
  EndSplit& sp = pass_splits[i - 1];
  float ea1 = 0.0f, cu1 = 0.0f, cv1 = 0.0f, ea2 = 0.0f, cu2 = 0.0f, cv2 = 0.0f;
  if (sp.predicted && section.held_axial(i, 1, ea1, cu1, cv1) && section.held_axial(i, 2, ea2, cu2, cv2) &&
      ea1 + ea2 > 0.0f) {
    // The first pass: the split at which the held rigidities give both ends
    // one force change (the strain at each centroid times its rigidity).
    const float a1 = d.dec1 + d.dcu1 * cv1 - d.dcv1 * cu1;
    const float a2 = d.dec2 + d.dcu2 * cv2 - d.dcv2 * cu2;
    sp.split = 2.0f * (ea2 * a2 - ea1 * a1) / (ea1 + ea2);
  }
  auto at = [&](int end) {
    SectionCall call;
    call.iseg = i;
    call.end = end;
    call.dec = end == 1 ? d.dec1 + sp.split / 2.0f : d.dec2 - sp.split / 2.0f;
    call.dcu = end == 1 ? d.dcu1 : d.dcu2;
    call.dcv = end == 1 ? d.dcv1 : d.dcv2;
    call.dcu_end2 = d.dcu2;
    call.strain_driven = true;
    return section.evaluate(call);
  };
  r1 = at(1);
  r2 = at(2);
  sp.miss = r1.axial - r2.axial;
  const float sum = r1.ea + r2.ea;
  sp.ea1 = r1.ea;
  sp.ea2 = r2.ea;
  const float axial =
      sum > 0.0f ? (r2.ea * r1.axial + r1.ea * r2.axial) / sum : (r1.axial + r2.axial) / 2.0f;
  // Each end's moments about the axis follow its force there through its
  // centroid: the rest of the split moves them with it.
  for (SectionResponse* r : {&r1, &r2}) {
    const TurnedPoint t = turned(std::cos(r->beta), std::sin(r->beta), r->uc0, r->vc0);
    const float change = axial - r->axial;
    r->mu += t.v * change;
    r->mv -= t.u * change;
    r->axial = axial;
  }
}

// The sections of segment i for its deformation: the segment average, or
// both nodal ends (each end's forces into its half of FLOCA, the mean end
// angle into BETAM). The caller gets back the rigidities the segment
// stiffness takes (r2 is r1 for one section) and the centroid.
struct SegmentSections {
  SectionResponse r1, r2;
  float uc0 = 0.0f, vc0 = 0.0f;
};
SegmentSections evaluate_segment(const MemberArrays& m, const MemberFamily& f, int i,
                                 const EndDeformation& d, bool setup, const SegTable* floca,
                                 bool strain_driven = false) {
  SegmentSection& section = f.section();
  SegmentSections s;
  if (!f.nodal_ends()) {
    float dec = d.dec1;
    s.r1 = evaluate(section, i, dec, d.dcu1, d.dcv1, m.floc(i, 9), setup, 0, 0.0f, strain_driven);
    s.r2 = s.r1;
    if (floca != nullptr) place_average_forces(*floca, i, s.r1);
  } else {
    // End 1 is to carry FLOC(i, 3) (compression positive at end A), end 2
    // FLOC(i, 9); the sections answer in the sense of end B.
    // Split ends carry one axial force already.
    const bool split = strain_driven && !setup && f.ends_split_segment_strain();
    if (split) {
      split_end_strain(section, i, d, s.r1, s.r2);
    } else {
      float dec1 = d.dec1, dec2 = d.dec2;
      s.r1 = evaluate(section, i, dec1, d.dcu1, d.dcv1, -m.floc(i, 3), setup, 1, d.dcu2, strain_driven);
      s.r2 = evaluate(section, i, dec2, d.dcu2, d.dcv2, m.floc(i, 9), setup, 2, d.dcu2, strain_driven);
    }
    if (floca != nullptr) {
      const SegTable& f = *floca;
      for (int k = 1; k <= 12; ++k) f(i, k) = 0.0f;
      f(i, 3) = -s.r1.axial;
      f(i, 4) = -s.r1.mu;
      f(i, 5) = -s.r1.mv;
      f(i, 9) = s.r2.axial;
      if (strain_driven && !split) shared_axial_force(f, i);
      f(i, 10) = s.r2.mu;
      f(i, 11) = s.r2.mv;
    }
    m.betam(i) = (s.r1.beta + s.r2.beta) / 2.0f;
  }
  s.uc0 = f.nodal_ends() ? (s.r1.uc0 + s.r2.uc0) / 2.0f : s.r1.uc0;
  s.vc0 = f.nodal_ends() ? (s.r1.vc0 + s.r2.vc0) / 2.0f : s.r1.vc0;
  return s;
}

// The first moments about the axis of each segment's end sections in the
// pass just run (where they take the segment's own strain), for the exact
// derivative's correction that follows it.
thread_local EndCoupling pass_first_moments[kMaxSegments];

// The segment's local stiffness: from one set of rigidities, or tapered
// between the two ends' (whose double copy is the rounded single one).
Mat12 segment_stiffness(const MemberArrays& m, const MemberWords& w, const MemberFamily& f,
                        const MemberCall& c, int i, const SegmentSections& r, Mat12d& kd, bool on_axis) {
  Rigidities r1{r.r1.ea, r.r1.eiu, r.r1.eiv, r.r1.gj};
  if (!f.nodal_ends()) {
    Mat12 k = segstf(i, c.ielno, c.trace, w.istif, r1, m.slen(i), m.floc, m.sks, &kd);
    if (on_axis) {
      // The section's strains turn about its tangent centroid, in the frame of the segment.
      const float beta = frame_angle(m, f, i);
      const TurnedPoint tc = turned(std::cos(beta), std::sin(beta), r.r1.uc0, r.r1.vc0);
      stiffness_on_axis(k, kd, tc.u, tc.v, i, m.sks);
    }
    return k;
  }
  Rigidities r2{r.r2.ea, r.r2.eiu, r.r2.eiv, r.r2.gj};
  Mat12 k{};
  if (on_axis && f.ends_split_segment_strain()) {
    // The ends' strains split the segment's: its axial rigidity is theirs
    // in series, at either end.
    r1.ea = r2.ea = series_axial_rigidity(r.r1.ea, r.r2.ea);
  }
  if (on_axis) {
    // The end sections take the segment's own strain at its axis.
    const float cb = std::cos(m.betam(i)), sb = std::sin(m.betam(i));
    const TurnedPoint t1 = turned(cb, sb, r.r1.uc0, r.r1.vc0), t2 = turned(cb, sb, r.r2.uc0, r.r2.vc0);
    k = tapstf_on_axis(i, c.ielno, c.trace, w.istif, r1, t1.u, t1.v, r2, t2.u, t2.v, m.slen(i), m.floc, m.sks);
    pass_first_moments[i - 1] = {r1.ea * t1.v, r2.ea * t2.v, -r1.ea * t1.u, -r2.ea * t2.u,
                                 f.ends_split_segment_strain() ? r1.ea : 0.0f};
    if (f.ends_split_segment_strain()) {
      EndSplit& e = pass_splits[i - 1];
      e.es[0] = r.r1.ea * t1.v;
      e.es[1] = r.r2.ea * t2.v;
      e.es[2] = -r.r1.ea * t1.u;
      e.es[3] = -r.r2.ea * t2.u;
    }
  } else {
    k = tapstf(i, c.ielno, c.trace, w.istif, r1, r2, m.slen(i), m.floc, m.sks);
    pass_first_moments[i - 1] = {};
  }
  for (int q = 0; q < 144; ++q) kd[static_cast<std::size_t>(q)] = static_cast<double>(k[static_cast<std::size_t>(q)]);
  return k;
}

}  // namespace

void trace_section_mesh(const SectionMesh& mesh, int ielno) {
  fio::write(6, "('1','THE STABILITY MEMBER ',I5,' SECTIONAL LOCAL COORDINATE:',/,"
                "1X,' SEC. ELEMENT     U         V      AREA       LENGTH')", ielno);
  for (int j = 1; j <= mesh.nump; ++j) {
    fio::write(6, "(I5,2X,3E10.4,2X,1PE10.4)", j, mesh.u(j), mesh.v(j), mesh.area(j), mesh.flen(j));
  }
}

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

namespace {

// The end increments in DINC(1..12), carried from the loading points to the
// centroid, onto the member's end DOFs at the tail of DINC.
void ends_to_centroid(const MemberArrays& m, const MemberWords& w, const MemberFamily& family,
                      const MemberCall& c, int ndof) {
  if (w.iecop == 1) {
    float d[12];
    for (int r = 1; r <= 12; ++r) {
      float sum = 0.0f;
      for (int q = 1; q <= 12; ++q) sum += m.te(r, q) * m.dinc(q);
      d[r - 1] = sum;
    }
    for (int r = 1; r <= 12; ++r) m.dinc(r) = d[r - 1];
    if (c.trace && !family.nodal_ends()) {
      trace_vector("('1','ELEMENT',I3,' GDOF DISPS AT CENTROID OF MEMBER TWO ENDS ',"
                   "' (IN HYST12 BEFORE CALLING PRINC):')", c.ielno, m.dinc.p, 12);
    }
  }
  float ends[12];
  for (int k = 1; k <= 12; ++k) ends[k - 1] = m.dinc(k);
  for (int k = 1; k <= 12; ++k) m.dinc(ndof - 12 + k) = ends[k - 1];
}

// RV reduced over the internal equations with the member's reduced matrix:
// the internal entries become the reduced loads of a back substitution, the
// end entries the end forces once the internal joints are in balance (each
// less the end share of its internal load). False without a usable matrix.
bool reduce_internal_loads(const MemberArrays& m, const MemberState& s, const std::int32_t* md, int ndof) {
  int l1 = 1, l2 = ndof - 12;
  return solvers::gauss(solvers::kGaussReduceLoads, false, ndof, s.nsky, ndof, 1, l1, l2, md, m.asath, m.rv.p,
                        m.xv.p) == solvers::SolveStatus::ok;
}

void exact_rows(const MemberArrays& m, const MemberFamily& family, int rows, int cols, const EndCoupling* coupling,
                double* j);

// How far the internal block of the exact derivative reaches off its
// diagonal: a joint's six DOFs couple to its two neighbours' only.
constexpr int kInternalBand = 11;

// Whether the exact derivative of segment i's forces (or of any segment's)
// differs from its tapered stiffness: its ends differ in rigidity, or their
// sections' first moments about the axis (`coupling`, where known) couple
// the axial force to the bending.
bool unequal_ends(const MemberArrays& m, const EndCoupling* coupling, int i) {
  if (m.sks(i, 4, 4) != m.sks(i, 10, 10) || m.sks(i, 5, 5) != m.sks(i, 11, 11)) return true;
  if (coupling == nullptr) return false;
  const EndCoupling& e = coupling[i - 1];
  return e.u1 != 0.0f || e.u2 != 0.0f || e.v1 != 0.0f || e.v2 != 0.0f;
}

bool unequal_ends(const MemberArrays& m, const EndCoupling* coupling) {
  for (int i = 1; i <= m.nseg; ++i) {
    if (unequal_ends(m, coupling, i)) return true;
  }
  return false;
}

// The first moments and series axial rigidity of each segment's two end
// sections in the state they hold, for ends that split the segment's strain
// (false otherwise, or where a section keeps none).
bool held_coupling(const MemberArrays& m, const MemberFamily& family, EndCoupling* out) {
  if (!family.ends_split_segment_strain()) return false;
  SegmentSection& section = family.section();
  for (int i = 1; i <= m.nseg; ++i) {
    float ea1, cu1, cv1, ea2, cu2, cv2;
    if (!section.held_axial(i, 1, ea1, cu1, cv1) || !section.held_axial(i, 2, ea2, cu2, cv2)) return false;
    const float ea = series_axial_rigidity(ea1, ea2);
    out[i - 1] = {ea * cv1, ea * cv2, -ea * cu1, -ea * cu2, ea};
  }
  return true;
}

// The first internal increments of sections at the segment ends, by the
// exact derivative of the committed forces (their first moments left out,
// but for ends that split the segment's strain, whose axial forces follow
// the bending through them):
// the symmetric tapered tangent shares the two ends' rigidities, and where
// one end has yielded its prediction leaves the internal joints well out of
// balance. False where that matrix is singular or the ends' rigidities are
// equal (the reduced matrix's start is solved then).
bool exact_start(const MemberArrays& m, const MemberFamily& family, int ndof, bool carried) {
  constexpr int kMaxInternal = 6 * kMaxSegments;
  const int nint = ndof - 12;
  // Ends that split the segment's strain: their held rigidities' first
  // moments, as the passes will take them (the split follows the bending).
  EndCoupling held[kMaxSegments];
  const EndCoupling* coupling = held_coupling(m, family, held) ? held : nullptr;
  // Ends of equal rigidities: the tangent's prediction is the derivative's.
  if (!unequal_ends(m, coupling)) return false;
  double j[kMaxInternal * kMaxDof];  // the internal rows, column by column
  double x[kMaxInternal];
  exact_rows(m, family, nint, ndof, coupling, j);
  for (int k = 1; k <= nint; ++k) {
    double v = carried ? -static_cast<double>(m.fint(k)) : 0.0;
    for (int e = nint + 1; e <= ndof; ++e) v -= j[(e - 1) * nint + k - 1] * static_cast<double>(m.dinc(e));
    x[k - 1] = v;
  }
  if (!solvers::solve_unsymmetric(nint, j, nint, x, nint, 1, kInternalBand)) return false;
  for (int k = 1; k <= nint; ++k) m.xv(k) = static_cast<float>(x[k - 1]);
  return true;
}

// Internal displacements through the reduced matrix of the last call (or,
// with `exact`, the exact derivative of its forces); the totals and the
// segments' end increments DGLO follow.
void solve_internal(const MemberArrays& m, MemberState& s, const MemberCall& c, const DofTable& dof,
                    std::int32_t* md, int ndof, bool carried, const float* given, const MemberFamily* exact) {
  s.nsky = md[ndof] - 1;
  if (given != nullptr) {
    // A later pass of the member's equilibrium: its internal increments.
    for (int k = 1; k <= ndof - 12; ++k) m.xv(k) = given[k - 1];
    for (int k = ndof - 11; k <= ndof; ++k) m.xv(k) = m.dinc(k);
    for (int k = 1; k <= ndof; ++k) {
      m.dinc(k) = m.xv(k);
      m.dtot(k) += m.dinc(k);
    }
    for (int i = 1; i <= m.nseg; ++i) {
      for (int k = 1; k <= 12; ++k) m.dglo(i, k) = m.dinc(dof(i, k));
    }
    return;
  }
  for (int k = ndof - 11; k <= ndof; ++k) m.xv(k) = m.dinc(k);
  // The exact derivative's start, where the sections give one; else the
  // reduced matrix's.
  if (ndof != 12 && (exact == nullptr || !exact_start(m, *exact, ndof, carried))) {
    // The one-pass rule leaves the internal joints out of balance by what the
    // last call's segment forces did not carry (FINT there); that unbalance
    // loads them now, so that it is corrected rather than piled up step after
    // step. Reduced through the matrix of the last call, as the solve needs.
    for (int k = 1; k <= ndof; ++k) m.rv(k) = carried ? -m.fint(k) : 0.0f;
    if (carried) (void)reduce_internal_loads(m, s, md, ndof);
    int l1 = 1, l2 = ndof - 12;
    if (solvers::gauss(solvers::kGaussSolveIntoW, false, ndof, s.nsky, ndof, 1, l1, l2, md, m.asath,
                       m.rv.p, m.xv.p) != solvers::SolveStatus::ok) {
      // No usable reduced matrix (an earlier condensation failed): the
      // internal joints stay where they are and the solution ends after this
      // step, rather than moving them by what the matrix words happen to hold.
      for (int k = 1; k <= ndof - 12; ++k) m.xv(k) = 0.0f;
      end_without_stiffness(c.ielno);
    }
  }
  for (int k = 1; k <= ndof; ++k) {
    m.dinc(k) = m.xv(k);
    m.dtot(k) += m.dinc(k);
  }
  for (int i = 1; i <= m.nseg; ++i) {
    for (int k = 1; k <= 12; ++k) m.dglo(i, k) = m.dinc(dof(i, k));
  }
  if (c.trace) {
    fio::write(6, "('1','THE STABILITY MEMBER ',I3,' INTERNAL DISPLACEMENT:')", c.ielno);
    fio::write(6, "(1X,6E13.6)", std::span<const float>(m.dtot.p, static_cast<std::size_t>(ndof)));
  }
}

// The segment's deformation increments: at both ends, or the average.
// With `chord_turns` the axial strain takes the chord's own stretch
// as it turns as well (chord_turn_stretch), which the increments along the
// committed chord leave out: step after step that part would add up to a
// shortening no position of the ends holds, and a member held along its
// axis would take an axial force that grows with the step count.
EndDeformation segment_deformation(const MemberArrays& m, const MemberFamily& family, const MemberCall& c,
                                   int i, const LocalEnds& le, bool chord_turns) {
  EndDeformation d;
  const float stretch = chord_turns ? chord_turn_stretch(le, m.chord(i)) / m.slen(i) : 0.0f;
  if (family.nodal_ends()) {
    d = segdefb(le, m.slen(i));
    d.dec1 += stretch;
    d.dec2 += stretch;
    if (c.trace) {
      fio::write_list(6, i, " SEGMENT, DEC1,DCU1,DCV1: ", d.dec1, d.dcu1, d.dcv1);
      fio::write_list(6, i, " SEGMENT, DEC2,DCU2,DCV2: ", d.dec2, d.dcu2, d.dcv2);
    }
  } else {
    const AverageDeformation a = segdef(le, m.slen(i));
    d.dec1 = a.dec + stretch;
    d.dcu1 = a.dcu;
    d.dcv1 = a.dcv;
    family.segment_deformed(i, d);
    if (c.trace) fio::write_list(6, i, " SEGMENT, DEC,DCU,DCV: ", d.dec1, a.dcu, a.dcv);
  }
  return d;
}

// The segment's total curvatures about its renewed U and V axes: the turn of
// end B against end A over the chord (the chord's own turn cancels).
Bow segment_bow(const MemberArrays& m, const DofTable& dof, int i) {
  float dth[3];
  for (int k = 1; k <= 3; ++k) {
    const int a = dof(i, 3 + k), b = dof(i, 9 + k);
    dth[k - 1] = (m.dtot(b) + m.dimp(b)) - (m.dtot(a) + m.dimp(a));
  }
  Bow bw;
  const float l = m.chord(i);
  bw.ku = (m.dcos(i, 1) * dth[0] + m.dcos(i, 2) * dth[1] + m.dcos(i, 3) * dth[2]) / l;
  bw.kv = (m.dcos(i, 4) * dth[0] + m.dcos(i, 5) * dth[1] + m.dcos(i, 6) * dth[2]) / l;
  return bw;
}

// The moment gradient along a segment-average segment (its end moments'
// double-curvature share, and the shear with it) is not the section's: the
// segment takes it by the stiffness its forces were stepped with (kused,
// the segment's committed stiffness on the step's first pass), and only the
// mean moment (and the axial force) by its section. The tangent handed on
// is then the segment's own stiffness with its double-curvature part in the
// planes the section adjusted taken from kused, kused whole in a plane
// where it adjusted nothing (end moments of one sense), and in a plane it
// adjusted in part that share of the way from the one to the other: the
// derivative of the forces the segment hands back. The double-curvature part of a
// stiffness K in a plane is (K d)(K d)' / (d' K d), d the two end turns
// alone (rows ra and rb). Each change goes into the stiffness k and into its
// double copy kd alike.
void gradient_part(Mat12& k, Mat12d& kd, const Mat12& from, double sign, int ra, int rb) {
  auto e = [](const Mat12& m, int r, int c) { return static_cast<double>(m[static_cast<std::size_t>((c - 1) * 12 + r - 1)]); };
  double v[12];
  for (int r = 1; r <= 12; ++r) v[r - 1] = e(from, r, ra) + e(from, r, rb);
  const double dkd = v[ra - 1] + v[rb - 1];
  // The section's own part goes whatever its sign (past the peak it is
  // negative; near zero it is nothing worth taking out); the stepped part
  // is positive (elastic_gradient).
  const double scale = std::fabs(e(from, ra, ra)) + std::fabs(e(from, rb, rb));
  if (!std::isfinite(dkd) || (sign > 0.0 ? !(dkd > 0.0) : !(std::fabs(dkd) > 1.0e-6 * scale))) return;
  // A zero term of K d adds nothing to its row and column.
  int nonzero[12];
  int count = 0;
  for (int r = 0; r < 12; ++r) {
    if (v[r] != 0.0) nonzero[count++] = r;
  }
  for (int a = 0; a < count; ++a) {
    const int c = nonzero[a];
    for (int b = 0; b < count; ++b) {
      const int r = nonzero[b];
      const double change = sign * v[r] * v[c] / dkd;
      const auto w = static_cast<std::size_t>(c * 12 + r);
      k[w] = static_cast<float>(static_cast<double>(k[w]) + change);
      kd[w] = kd[w] + change;
    }
  }
}

void take_gradient_from(Mat12& k, Mat12d& kd, const Mat12& kt, const Mat12& kused, float share, int ra, int rb,
                        std::initializer_list<int> plane) {
  auto in_plane = [&plane](int r) { return std::find(plane.begin(), plane.end(), r) != plane.end(); };
  if (share == 0.0f) {
    // The whole plane as the forces were stepped.
    for (int r : plane) {
      for (int c : plane) {
        const auto w = static_cast<std::size_t>((c - 1) * 12 + r - 1);
        k[w] = kused[w];
        kd[w] = kused[w];
      }
    }
    return;
  }
  const bool part = share < 1.0f;
  Mat12 k0;
  Mat12d kd0;
  if (part) {
    k0 = k;
    kd0 = kd;
  }
  gradient_part(k, kd, kt, -1.0, ra, rb);
  gradient_part(k, kd, kused, 1.0, ra, rb);
  if (!part) return;
  // A part share (the forces so adjusted): each term that share of the way
  // from the plane as the forces were stepped to the section's.
  const double sh = share;
  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 12; ++r) {
      const auto w = static_cast<std::size_t>((c - 1) * 12 + r - 1);
      const bool stepped = in_plane(r) && in_plane(c);
      kd[w] = sh * kd[w] + (1.0 - sh) * (stepped ? static_cast<double>(kused[w]) : kd0[w]);
      k[w] = static_cast<float>(sh * static_cast<double>(k[w]) +
                                (1.0 - sh) * static_cast<double>(stepped ? kused[w] : k0[w]));
    }
  }
}

// The double-curvature part of a segment's committed stiffness in a plane
// is not positive once its section is past its peak: stepped by it, the
// moment gradient would run the wrong way (and a segment unloading from
// there would run the member's passes away). The gradient is then stepped by
// the elastic segment's part under the same axial force p, in the forces and
// the tangent alike. That part is (d' K d / 4) w w', w the end forces of
// equal end moments (1 at each moment, -+2/len at the shears: shear the
// sign at row sa). False where k is left as it was.
bool elastic_gradient(Mat12& k, float len, float p, float ei, int ra, int rb, int sa, int sb, double shear) {
  auto e = [&k](int r, int c) -> float& { return k[static_cast<std::size_t>((c - 1) * 12 + r - 1)]; };
  const double dkd = static_cast<double>(e(ra, ra)) + e(ra, rb) + e(rb, ra) + e(rb, rb);
  if (!std::isfinite(dkd) || dkd > 0.0) return false;
  const double elastic = 12.0 * ei / len - static_cast<double>(p) * len / 5.0;
  if (!(elastic > 0.0)) return false;
  const int rows[4] = {ra, rb, sa, sb};
  const double w[4] = {1.0, 1.0, 2.0 * shear / len, -2.0 * shear / len};
  const double change = (elastic - dkd) / 4.0;
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      float& t = e(rows[a], rows[b]);
      t = static_cast<float>(static_cast<double>(t) + change * w[a] * w[b]);
    }
  }
  return true;
}

// The turns of segment i's ends against its chord about its renewed U and V
// axes: each end's total rotation less the chord's turn from its set-up
// direction (the set-up frame's chord crossed with the renewed one).
EndTurns end_turns(const MemberArrays& m, const DofTable& dof, int i) {
  const float w0[3] = {m.dcos0(i, 7), m.dcos0(i, 8), m.dcos0(i, 9)};
  const float w[3] = {m.dcos(i, 7), m.dcos(i, 8), m.dcos(i, 9)};
  const float chord[3] = {w0[1] * w[2] - w0[2] * w[1], w0[2] * w[0] - w0[0] * w[2], w0[0] * w[1] - w0[1] * w[0]};
  float ta[3], tb[3];
  for (int k = 1; k <= 3; ++k) {
    const int a = dof(i, 3 + k), b = dof(i, 9 + k);
    ta[k - 1] = m.dtot(a) + m.dimp(a) - chord[k - 1];
    tb[k - 1] = m.dtot(b) + m.dimp(b) - chord[k - 1];
  }
  auto about = [&](int row, const float* t) {
    return m.dcos(i, 3 * row + 1) * t[0] + m.dcos(i, 3 * row + 2) * t[1] + m.dcos(i, 3 * row + 3) * t[2];
  };
  return {about(0, ta), about(1, ta), about(0, tb), about(1, tb)};
}

// Segment i of a state determination: its deformation, its sections, the
// family's checks, its frame, forces and stiffness into the member (inlined
// into the pass, which calls it for every segment).
[[gnu::always_inline]] inline void segment_state(const MemberArrays& m, const MemberWords& w,
                                                 const MemberFamily& family, const MemberCall& c,
                                                 const DofTable& dof, int i, const SegTable& floca, double* ad,
                                                 int ndof, bool on_axis, bool strain_driven) {
  const int n = m.nseg;
  // The stiffness the segment's forces are stepped with (read only with a gradient).
  Mat12 kused;
  const bool gradient = strain_driven && !family.nodal_ends();
  // Sections whose gradient is stepped by the committed stiffness take the
  // share of the mean moment their committed end moments give (FLOC holds
  // them until the step below): constant through the step, so the tangent
  // is the forces' derivative, and a trial pass's end moments (a free tip
  // stepped far off its zero) cannot move it. All or none by the senses of
  // the trial moments would switch a segment whose end moment passes
  // through zero from its section to its stepped stiffness, and its forces
  // would jump.
  const bool blended = gradient && family.gradient_by_committed_stiffness();
  const bool u_only = family.section().u_bending_only();
  float shares[2] = {0.0f, 0.0f};
  if (blended) {
    shares[0] = mean_moment_share(m.floc(i, 4), m.floc(i, 10));
    if (!u_only) shares[1] = mean_moment_share(m.floc(i, 5), m.floc(i, 11));
  }
  float eiu = 0.0f, eiv = 0.0f;
  if (gradient) {
    for (int r = 1; r <= 12; ++r) {
      for (int q = 1; q <= 12; ++q) at(kused, r, q) = m.sks(i, r, q);
    }
    if (family.elastic_rigidities(i, eiu, eiv)) {
      const float len = m.slen(i), p = m.floc(i, 3);
      bool moved = elastic_gradient(kused, len, p, eiu, 4, 10, 2, 8, -1.0);
      if (!u_only) moved = elastic_gradient(kused, len, p, eiv, 5, 11, 1, 7, 1.0) || moved;
      if (moved) {
        for (int r = 1; r <= 12; ++r) {
          for (int q = 1; q <= 12; ++q) m.sks(i, r, q) = at(kused, r, q);
        }
      }
    }
  }
  cldaf3(frame_of(m.dcos, i), i, m.dglo, m.sks, m.fglo, m.floc, c.trace);
  const SegmentEnds e = gather(m, dof, i);
  if (c.trace) trace_ends(m, dof, i);
  const LocalEnds le = local_ends(frame_of(m.dcos, i), e.da, e.db);
  // The chord's stretch as it turns: where a segment-average section takes
  // the segment's own strain in a member of one segment, whose ends the step
  // loop's corrections settle, and in every segment of a family that asks
  // for it (sections without a crack to close). The member's own passes over
  // internal joints (and over the split of nodal ends) correct linearly in
  // the increments; the stretch, quadratic in them, throws them off where a
  // crack closes.
  const bool chord_turns =
      strain_driven && ((n == 1 && !family.nodal_ends()) || family.axial_strain_by_chord_length());
  const EndDeformation d = segment_deformation(m, family, c, i, le, chord_turns);
  const float angle_before = frame_angle(m, family, i);
  const SegmentSections r = evaluate_segment(m, family, i, d, false, &floca, strain_driven);
  // FLOC holds the forces in the axes of the last angle; the section's are in the new ones.
  if (const float turn = frame_angle(m, family, i) - angle_before; turn != 0.0f) turn_segment_forces(m.floc, i, turn);
  family.segment_evaluated(c, i, d);
  if (w.iecop == 1 && (i == 1 || i == n)) {
    eccent(n, i, 0.0f, 0.0f, e.roza, e.rozb, m.ulpe, m.vlpe, m.eccx, m.eccy, c.trace);
  }
  const Mat12 t = renew_frame(m, e, frame_of(m.dcos0, i), i, frame_angle(m, family, i), c.trace);
  // Else the planes whose mean moment the section gives (end moments of
  // opposite senses, as the adjustment takes them).
  if (!blended) {
    shares[0] = m.floc(i, 4) * m.floc(i, 10) <= 0.0f ? 1.0f : 0.0f;
    shares[1] = !u_only && m.floc(i, 5) * m.floc(i, 11) <= 0.0f ? 1.0f : 0.0f;
  }
  if (family.nodal_ends()) {
    lfadjustb(floca, m.floc, i, m.chord(i), end_turns(m, dof, i), c.ielno, c.trace, u_only);
  } else {
    lfadjust(floca, m.floc, i, m.chord(i), c.ielno, segment_bow(m, dof, i), c.trace, u_only,
             blended ? shares : nullptr);
  }
  Mat12d kd;  // segment_stiffness writes every term
  Mat12 k = segment_stiffness(m, w, family, c, i, r, kd, family.nodal_ends() ? strain_driven : on_axis);
  if (gradient) {
    const Mat12 kt = k;
    take_gradient_from(k, kd, kt, kused, shares[0], 4, 10, {2, 4, 8, 10});
    if (!u_only) take_gradient_from(k, kd, kt, kused, shares[1], 5, 11, {1, 5, 7, 11});
  }
  Mat12 rtskr;  // written by assemble wherever it is read
  assemble(m, dof, i, t, k, kd, ad, ndof, c.trace ? &rtskr : nullptr);
  if (c.trace) {
    fio::write_list(6, "1", " THE SEGMENT RTSKR MATRIX:");
    matprt(rtskr.data(), 12, 12, 12);
  }
  cslf2(t, i, m.floc, m.fglo, c.trace);
}

// The work DINC' ASATO DINC as CNORM forms it (its terms below 1.0E-7 taken
// as 0), over the coupled terms alone.
float increment_work(const MemberArrays& m, const Coupling& cp, int ndof) {
  float q = 0.0f;
  for (int i = 1; i <= ndof; ++i) {
    float ai = 0.0f;
    for_coupled(cp, i, [&](int j) {
      const float a = m.asato(j, i);
      ai += (std::fabs(a) < 1.0e-7f ? 0.0f : a) * m.dinc(j);
    });
    q += m.dinc(i) * ai;
  }
  return q;
}

// The stiffness parameter from the force and work norms of this call against
// the references, and the displacement norm; the family sees the parameter.
// q: the pass's increment_work.
void stiffness_parameter(const MemberArrays& m, const MemberWords& w, MemberState& s,
                         const MemberFamily& family, const MemberCall& c, int ndof, float q) {
  if (s.ncall < 2) return;
  std::int32_t kind[kMaxDof];
  for (int k = 1; k <= ndof; ++k) kind[k - 1] = (k - 1) % 6 >= 3 ? 1 : 0;
  // The norms as CNORM forms them.
  const float f = solvers::correction_norm(m.fint.p, m.dfinc.p, ndof, kind);
  // The references are taken at the second call, or at the first call
  // after it that gives them a value: a zero reference makes no parameter.
  if (s.ncall == 2 || s.fnorm0 == 0.0f || s.work0 == 0.0f) {
    s.fnorm0 = f;
    s.work0 = q;
  }
  const float dn = solvers::correction_norm(m.dtot.p, m.dinc.p, ndof, kind);
  const bool formed = q != 0.0f && s.fnorm0 != 0.0f;
  if (formed) {
    const float ratio = f / s.fnorm0;
    s.sp = (s.work0 / q) * ratio * ratio;
  }
  // A nodal-end member reports no buckling of its own: the trace only.
  if (formed && family.nodal_ends() && s.sp <= 0.0f && c.trace) {
    fio::write(6, "(30X,' *** STABILITY MEMBER ',I2,' BUCKED, SP= ',F10.4)", c.ielno, s.sp);
  }
  if (formed) family.stiffness_parameter(c, s.sp);
  if (w.qrnee != 0.0f) s.rneee = std::fabs(dn / w.qrnee);
  if (c.trace) {
    fio::write(6, "(1X,'*** STABILITY MEMBER ',I2,' DISP. NORM =',F10.6,'RNEEE=',F10.6)", c.ielno,
               dn, s.rneee);
  }
}

// The member's end forces from the internal force vector, carried back to
// the loading points.
void member_end_forces(const MemberArrays& m, const MemberWords& w, const MemberState& s, const MemberCall& c,
                       int ndof, bool carried, const std::int32_t* md, std::array<float, 12>& p) {
  // The segments' forces at the internal joints need not balance (one pass);
  // the ends take the forces the member holds once they do, so that the end
  // forces obey the member's statics. The internal unbalance itself loads the
  // internal joints at the next call (solve_internal).
  for (int k = 1; k <= ndof; ++k) m.rv(k) = m.fint(k);
  if (ndof != 12 && carried && !reduce_internal_loads(m, s, md, ndof)) {
    for (int k = 1; k <= ndof; ++k) m.rv(k) = m.fint(k);
  }
  float f12[12];
  for (int k = 1; k <= 12; ++k) f12[k - 1] = m.rv(ndof - 12 + k);
  if (c.trace) {
    trace_vector("('1','ELEMENT',I3,' GDOF FORCES AT TWO-ENDS(FROM HYST12):')", c.ielno, f12, 12);
  }
  if (w.iecop == 1) {
    for (int i = 1; i <= 12; ++i) {
      float sum = 0.0f;
      for (int k = 1; k <= 12; ++k) sum += m.te(k, i) * f12[k - 1];
      p[i - 1] = sum;
    }
    if (c.trace) {
      trace_vector("('1','ELEMENT',I3,' GDOF FORCES AT ECCENTRICALLY LOADING POINT',' (FROM HYST12):')",
                   c.ielno, p.data(), 12);
    }
  } else if (w.iecop == 0) {
    for (int k = 0; k < 12; ++k) p[k] = f12[k];
  }
}

}  // namespace

namespace {

// Passes of a member's own equilibrium within one state determination.
inline constexpr int kMaxEquilibriumPasses = 25;
// The internal joints are in balance when what is left there is within this
// fraction of what the segments carry; the end forces take what is left
// condensed onto the ends (its first-order share). Sections that take the
// segment's own axial strain leave the internal joints an axial unbalance as
// well: it is what the member's end forces would miss, so those joints are
// balanced down to the rounding of the single-precision forces (the stalled
// passes end it there).
inline constexpr float kInternalToleranceStrained = 1.0e-4f;
// Sections at the segment ends: a member near its buckling load amplifies
// what its internal joints are left with as it would a lateral load (a
// fraction of the axial force there is a large share of the shears), so they
// are balanced more closely still.
inline constexpr float kInternalToleranceNodalEnds = 1.0e-5f;
// A moment left at an internal joint is no share of the axial force: against
// the member's moments it is what it is for sections at the segment's middle.
inline constexpr float kInternalToleranceNodalEndRotations = kInternalToleranceStrained;
// Passes that bring the unbalance no lower than half the best before them
// end the passes: the rest is the rounding of the single-precision forces.
inline constexpr int kStalledPasses = 3;
// Above this unbalance a pass that gains little is no rounding: the
// passes go on, or take the step in parts (below).
inline constexpr float kStallBand = 1.0e-2f;
// Sections at the segment ends at the segment's strain: a fibre that
// reverses within the step (its tangent differs on either side of no
// increment) leaves the exact correction overshooting by far more than the
// rounding, and the halved corrections go on gaining a little at each pass;
// a stall is only taken near the balance: within this many times the
// tolerance the ends are balanced to (R/C ends that split the segment's
// strain stalled just above theirs and ran every pass the member has).
inline constexpr float kStallBandNodalEndTolerances = 10.0f;
// Passes that end without the balance and never came within this of it
// have gone astray (a large increment that closes the cracks of a soft
// section): the step is taken in parts (below). Nearer, what is left is a
// corner of a fibre's rule (a crack that opens with its tensile stress),
// which no part mends.
inline constexpr float kAstray = 0.1f;
// A rise of a segment's gradient stiffness within a step that is taken as
// none (rounding and the small moves of a monotone step).
inline constexpr float kGradientStiffnessSettled = 1.0e-3f;
// Halvings of a correction that leaves more unbalance than it found.
inline constexpr int kMaxCuts = 4;
// The smallest part of a step's end increments that the passes take (below).
inline constexpr float kSmallestPart = 1.0f / 256.0f;

// A step's end increments in parts: where the passes cannot balance the
// internal joints for the whole increment at once (a large increment that
// closes the cracks of a soft section: its committed tangent sends the
// first pass far past where the section stiffens), they balance a part of
// it, then a larger one from the internal increments found, scaled, and so
// on up to the whole. Every part starts from the committed state, so the
// state that stands is that of the whole increment from the committed
// state, as one call would find it; the parts only lead the passes there.
class StepParts {
 public:
  float scale() const { return scale_; }
  // After the passes at scale() ended, balanced or not, with the unknowns
  // inc (nint of them: the internal increments, and the splits of ends that
  // split the segment's strain): whether passes at another scale follow,
  // and the internal increments they start from (guess, or none where the
  // member's own first pass is to find them).
  bool next(bool balanced, const float* inc, int nint, float* guess, const float*& start) {
    if (balanced && scale_ == 1.0f) return false;
    if (balanced) {
      done_ = scale_;
      std::copy(inc, inc + nint, kept_);
      part_ = std::min(2.0f * part_, 1.0f - done_);
    } else if (last_) {
      return false;
    } else {
      part_ *= 0.5f;
    }
    // Parts too small to get on: the whole once more from the nearest found.
    last_ = part_ < kSmallestPart;
    scale_ = last_ ? 1.0f : std::min(done_ + part_, 1.0f);
    start = nullptr;
    if (done_ > 0.0f) {
      for (int k = 0; k < nint; ++k) guess[k] = kept_[k] * (scale_ / done_);
      start = guess;
    }
    return true;
  }
  // The whole increment once more, from the last part that was balanced
  // (none: the member's own first pass); false where that is the whole.
  bool whole(int nint, float* guess, const float*& start) {
    if (scale_ == 1.0f) return false;
    start = nullptr;
    if (done_ > 0.0f) {
      for (int k = 0; k < nint; ++k) guess[k] = kept_[k] / done_;
      start = guess;
    }
    scale_ = 1.0f;
    last_ = true;
    return true;
  }

 private:
  float scale_ = 1.0f, done_ = 0.0f, part_ = 1.0f;
  bool last_ = false;
  float kept_[kMaxUnknowns];
};

// Whether a one-segment member's pass ended with a stiffer moment gradient
// (the double-curvature stiffness d'Kd of either plane, d the two end turns)
// than the one it was stepped with (used, the words of SKS): its section
// turned back from a peak. (A section that softens within the step keeps the
// stiffness it started with: taking the softer one only from where it yields
// would make the forces jump with the increment.)
bool gradient_stiffness_rose(const MemberArrays& m, const float* used) {
  auto at_used = [used](int r, int q) { return used[(q - 1) * 12 + r - 1]; };
  for (const auto& [ra, rb] : {std::pair{4, 10}, std::pair{5, 11}}) {
    const float before = at_used(ra, ra) + at_used(ra, rb) + at_used(rb, ra) + at_used(rb, rb);
    const float after = m.sks(1, ra, ra) + m.sks(1, ra, rb) + m.sks(1, rb, ra) + m.sks(1, rb, rb);
    if (after - before > kGradientStiffnessSettled * std::fabs(before)) return true;
  }
  return false;
}

// One pass of the state determination from the record as it stands: the
// internal increments solved through the last call's reduced matrix (or
// `given`), the segments, the stiffness parameter and the condensation. The
// caller gets back whether the condensation gave a usable matrix.
bool state_pass(const MemberArrays& m, const MemberWords& w, MemberState& s, const MemberFamily& family,
                const MemberCall& c, std::int32_t* md, bool carried, const float* given, bool strain_driven) {
  const int n = m.nseg;
  const int ndof = 6 * n + 6;
  s.ncall = s.ncall < 5 ? s.ncall + 1 : 5;
  const DofTable dof = member_dof_table(n);
  for (int k = 1; k <= ndof + 1; ++k) md[k - 1] = static_cast<std::int32_t>(m.mdr(k));
  for (int k = 1; k <= ndof; ++k) m.xv(k) = 0.0f;
  const Coupling& cp = member_coupling(dof, ndof);
  ends_to_centroid(m, w, family, c, ndof);
  solve_internal(m, s, c, dof, md, ndof, carried, given,
                 strain_driven && family.nodal_ends() ? &family : nullptr);
  // The end force increments and the work of the pass's increments by the
  // matrix the pass starts from (ASATO); then the pass assembles its own
  // matrix straight into ASATO's words, where the condensation and the next
  // pass's corrections read it. Only the coupled terms are ever non-zero (the
  // set-up cleared the rest).
  {
    // Column by column: each row's sum still takes its q in ascending order.
    float sum[kMaxDof];
    std::fill(sum, sum + ndof, 0.0f);
    for (int q = 1; q <= ndof; ++q) {
      const bool end = q > ndof - 12;
      const int r0 = end ? 1 : cp.rlo[q], r1 = end ? ndof : cp.rhi[q];
      const float dq = m.dinc(q);
      const float* col = &m.asato(1, q);
      for (int r = r0; r <= r1; ++r) sum[r - 1] += col[r - 1] * dq;
      if (end) continue;
      for (unsigned left = cp.end_rows[q]; left != 0; left &= left - 1) {
        const int r = ndof - 11 + std::countr_zero(left);
        sum[r - 1] += col[r - 1] * dq;
      }
    }
    for (int r = 1; r <= ndof; ++r) m.dfinc(r) = sum[r - 1];
  }
  const float work = w.iauto == 1 ? increment_work(m, cp, ndof) : 0.0f;
  MemberArrays own = m;
  own.asat = m.asato;
  for (int col = 1; col <= ndof; ++col) {
    float* to = &own.asat(1, col) - 1;
    const int from = std::max(cp.hi[col] + 1, ndof - 11);
    if (cp.lo[col] <= cp.hi[col]) std::fill(to + cp.lo[col], to + cp.hi[col] + 1, 0.0f);
    if (from <= ndof) std::fill(to + from, to + ndof + 1, 0.0f);
  }

  DoubleStiffness ad(ndof, cp);
  SegTable floca{nullptr, n};
  float floca_words[12 * kMaxSegments];
  floca.p = floca_words;
  // Where the step is brought into equilibrium, a segment's sections take
  // the segment's own axial strain and hand back what their fibres carry
  // (the two sections at its ends, the mean of theirs): the member's state
  // is then a function of its deformation, and its corrections converge on
  // the forces of its sections. A segment-average section's tangent
  // takes the coupling of a centroid moved off the axis (past yield the
  // moment the section gains as its axial strain changes). A solution that
  // drops the step's unbalance (UNBAL F) in one pass needs that coupling
  // too: it would be lost step after step and leave the member too stiff.
  // With the unbalance carried in one pass, the next step takes the rest up.
  for (int i = 1; i <= n; ++i) {
    segment_state(own, w, family, c, dof, i, floca, ad.a, ndof, !carried || strain_driven, strain_driven);
  }

  asmseg(m.fint.p, ndof, m.fglo, dof);
  if (w.iauto == 1) stiffness_parameter(m, w, s, family, c, ndof, work);

  const bool condensed = condense(own, s, c, md, ndof, ad.a, cp);
  if (!condensed) {
    // The member has no stiffness left: the solution ends after this step
    // (bit 0 of ISTOP) with the member's last usable end stiffness in place,
    // instead of going on with a matrix that would fill the results with NaN.
    end_without_stiffness(c.ielno);
  } else if (w.iecop == 1) {
    trank(m.eeasat.p, m.eccx, m.eccy, m.te.p);
    if (c.trace) trace_eeasat(m);
  }
  save_tables(m, dof, md, ndof);
  return condensed;
}

// What the internal joints are left with, as a fraction of what the segments
// carry: translations against the largest segment end force or end moment
// over the segment's length (the shears that moments make carry the rounding
// of those moments), rotations against the largest end moment over
// `rotations` (the translations' tolerance over the rotations': a rotation
// left counts that share of a translation left).
float internal_unbalance(const MemberArrays& m, int ndof, float rotations = 1.0f, const EndSplit* splits = nullptr) {
  float force = 0.0f, moment = 0.0f, shear = 0.0f;
  for (int i = 1; i <= m.nseg; ++i) {
    for (int k = 1; k <= 12; ++k) {
      const float f = std::fabs(m.fglo(i, k));
      // (A force that is not finite would drop out of the greatest.)
      if (!std::isfinite(f)) return INFINITY;
      if ((k - 1) % 6 >= 3) {
        moment = std::max(moment, f);
        shear = std::max(shear, f / m.slen(i));
      } else {
        force = std::max(force, f);
      }
    }
  }
  force = std::max(force, shear);
  float worst = 0.0f;
  for (int k = 1; k <= ndof - 12; ++k) {
    const float scale = (k - 1) % 6 >= 3 ? moment / rotations : force;
    const float left = std::fabs(m.fint(k));
    if (!std::isfinite(left)) return INFINITY;
    if (left == 0.0f) continue;
    worst = std::max(worst, scale > 0.0f ? left / scale : INFINITY);
  }
  if (splits != nullptr) {
    // What the ends' axial forces miss of one another, as a translation's.
    for (int i = 0; i < m.nseg; ++i) {
      const float left = std::fabs(splits[i].miss);
      if (left != 0.0f) worst = std::max(worst, force > 0.0f ? left / force : INFINITY);
    }
  }
  return worst;
}

// The first rows of cols columns of a float matrix (leading dimension
// from_ld) into doubles (leading dimension rows); one call for all columns.
KV_WIDE_VECTORS void widen(const float* from, std::ptrdiff_t from_ld, int rows, int cols, double* to) {
  for (int c = 0; c < cols; ++c) {
    const float* f = from + c * from_ld;
    double* t = to + static_cast<std::ptrdiff_t>(c) * rows;
    for (int r = 0; r < rows; ++r) t[r] = static_cast<double>(f[r]);
  }
}

// The exact derivative of the segments' forces in the member's first `rows`
// rows (column by column) over its first `cols` columns: the pass's
// assembled tangent and each segment's few unsymmetric terms (the exact
// derivative less its tapered stiffness) turned into the member's axes:
// T' D T, T block diagonal (3 x 3). `coupling` gives the first moments of the
// segments' end sections, or none.
void exact_rows(const MemberArrays& m, const MemberFamily& family, int rows, int cols, const EndCoupling* coupling,
                double* j) {
  const int nint = rows;
  const DofTable dof = member_dof_table(m.nseg);
  const bool u_only = family.section().u_bending_only();
  widen(m.asato.p, m.asato.n, nint, cols, j);
  for (int i = 1; i <= m.nseg; ++i) {
    // Most segments' ends match and couple nothing: no terms to add.
    if (!unequal_ends(m, coupling, i)) continue;
    const Mat12d k = nodal_end_difference(i, m.slen(i), m.sks, u_only, coupling != nullptr ? coupling[i - 1] : EndCoupling{});
    // T's four diagonal blocks are the segment's frame.
    const Frame frame = frame_of(m.dcos, i);
    double t[3][3];
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) t[a][b] = static_cast<double>(frame[static_cast<std::size_t>(a * 3 + b)]);
    }
    // A block's three DOFs are one joint's translations or rotations: three
    // member DOFs in a row, all internal or all at the member's ends.
    int first[4];
    for (int b = 0; b < 4; ++b) first[b] = dof(i, 3 * b + 1) - 1;
    for (int bq = 0; bq < 4; ++bq) {
      if (first[bq] + 3 > cols) continue;
      for (int br = 0; br < 4; ++br) {
        if (first[br] + 3 > nint) continue;
        // The block's terms (a few), column by column.
        int qs[9], rs[9], nz = 0;
        double ds[9];
        for (int a = 0; a < 3; ++a) {
          for (int b = 0; b < 3; ++b) {
            const double d = k[static_cast<std::size_t>((3 * bq + a) * 12 + 3 * br + b)];
            if (d == 0.0) continue;
            qs[nz] = a;
            rs[nz] = b;
            ds[nz++] = d;
          }
        }
        if (nz == 0) continue;
        // Each term of the member's block takes the segment's terms in
        // column order, then row order.
        double* to[3];
        double acc[3][3];
        for (int c = 0; c < 3; ++c) {
          to[c] = j + static_cast<std::ptrdiff_t>(first[bq] + c) * nint + first[br];
          for (int r = 0; r < 3; ++r) acc[c][r] = to[c][r];
        }
        for (int h = 0; h < nz; ++h) {
          const double* tq = t[qs[h]];
          const double* tr = t[rs[h]];
          for (int c = 0; c < 3; ++c) {
            const double dt = ds[h] * tq[c];
            for (int r = 0; r < 3; ++r) acc[c][r] += tr[r] * dt;
          }
        }
        for (int c = 0; c < 3; ++c) {
          for (int r = 0; r < 3; ++r) to[c][r] = acc[c][r];
        }
      }
    }
  }
}

// The correction of the internal increments for what the pass's internal
// joints are left with (end increments held) by the exact derivative of
// the segments' forces, where the sections at the segment ends give them:
// its end moments follow each end's own rigidity, which the symmetric
// tapered tangent only averages, so a tangent correction would close in on
// the balance by a fixed fraction a pass once one end yields.
bool nodal_end_correction(const MemberArrays& m, const MemberFamily& family, int ndof, float* increments) {
  constexpr int kMaxInternal = 6 * kMaxSegments;
  const int nint = ndof - 12;
  double j[kMaxInternal * kMaxInternal];  // the internal block, column by column
  double x[kMaxInternal];
  exact_rows(m, family, nint, nint, pass_first_moments, j);
  for (int k = 1; k <= nint; ++k) x[k - 1] = -static_cast<double>(m.fint(k));
  if (!solvers::solve_unsymmetric(nint, j, nint, x, nint, 1, kInternalBand)) return false;
  for (int k = 1; k <= nint; ++k) increments[k - 1] = m.dinc(k) + static_cast<float>(x[k - 1]);
  return true;
}

// The negative pivots of a symmetric 12 x 12 matrix (column by column) in
// an elimination that takes the largest diagonal term first; the terms
// within a rounding of the largest are the rigid-body motions' and end it.
int negative_pivots(const float* k) {
  double a[144];
  double scale = 0.0;
  for (int q = 0; q < 144; ++q) a[q] = static_cast<double>(k[q]);
  for (int i = 0; i < 12; ++i) scale = std::max(scale, std::fabs(a[i * 13]));
  const double tol = 1.0e-5 * scale;
  bool done[12] = {};
  int negative = 0;
  for (int step = 0; step < 12; ++step) {
    int p = -1;
    double best = tol;
    for (int i = 0; i < 12; ++i) {
      if (!done[i] && std::fabs(a[i * 13]) > best) {
        best = std::fabs(a[i * 13]);
        p = i;
      }
    }
    if (p < 0) break;
    done[p] = true;
    const double d = a[p * 13];
    if (d < 0.0) ++negative;
    for (int i = 0; i < 12; ++i) {
      if (done[i] || a[p * 12 + i] == 0.0) continue;
      const double f = a[p * 12 + i] / d;
      for (int j = 0; j < 12; ++j) {
        if (!done[j]) a[j * 12 + i] -= f * a[j * 12 + p];
      }
    }
  }
  return negative;
}

// The end stiffness handed to the step loop, where sections at the segment
// ends take the segment's strain: the exact derivative of the segments'
// forces with the internal joints condensed out, its symmetric part. The
// symmetric tapered stiffness shares the two ends' rigidities, and once one
// end of a segment yields it is far stiffer than the forces follow: the
// step loop's corrections then close in by a fixed fraction each (3.4
// determinations a step for a pushed MOMCURVA2 cantilever, 1.8 with this).
// False where the internal block is singular (EEASAT keeps the tapered one).
// skew, where given, gets the rest of the derivative, (K - K')/2, in the
// element's axes and order, row by row: the static loop's corrections take
// it too (a pushed R/C cantilever with end sections then needs 1.1
// corrections a step where the symmetric part alone needed 1.7).
bool exact_tangent(const MemberArrays& m, const MemberFamily& family, const MemberWords& w, int ndof, bool guarded,
                   std::array<float, 144>* skew = nullptr) {
  const int nint = ndof - 12;
  if (!unequal_ends(m, pass_first_moments)) return false;
  double j[kMaxDof * kMaxDof];  // the whole derivative, column by column
  exact_rows(m, family, ndof, ndof, pass_first_moments, j);
  double x[kMaxDof * 12];
  for (int e = 0; e < 12; ++e) {
    for (int r = 0; r < nint; ++r) x[e * nint + r] = j[(nint + e) * ndof + r];
  }
  if (!solvers::solve_unsymmetric(nint, j, ndof, x, nint, 12, kInternalBand)) return false;
  // The end rows' products, an internal column at a time (each term still
  // takes the columns in order); the columns the end rows leave empty add
  // nothing.
  int filled[kMaxDof];
  int nfilled = 0;
  for (int k = 0; k < nint; ++k) {
    const double* from = j + k * ndof + nint;
    if (std::any_of(from, from + 12, [](double v) { return v != 0.0; })) filled[nfilled++] = k;
  }
  double kc[144];
  for (int c = 0; c < 12; ++c) {
    double* to = kc + c * 12;
    const double* xc = x + c * nint;
    for (int r = 0; r < 12; ++r) to[r] = j[(nint + c) * ndof + nint + r];
    for (int q = 0; q < nfilled; ++q) {
      const double* from = j + filled[q] * ndof + nint;
      const double xk = xc[filled[q]];
      for (int r = 0; r < 12; ++r) to[r] -= from[r] * xk;
    }
  }
  float sym[144];
  for (int c = 0; c < 12; ++c) {
    for (int r = 0; r < 12; ++r) {
      sym[c * 12 + r] = 0.5f * (static_cast<float>(kc[c * 12 + r]) + static_cast<float>(kc[r * 12 + c]));
    }
  }
  // Where the symmetric part turns a direction the tapered stiffness
  // resists into one that gives way (one end of a segment far softer than
  // the other), the step loop would take it for a limit point: the tapered
  // stiffness stays. (Inertia does not change with the eccentric ends' TE.)
  // (A symmetric part with none gives way nowhere: the tapered one is not asked.)
  // Ends that split the segment's strain carry one axial force along it, and
  // where their derivative gives way the member does (a column under axial
  // load pushed past its peak softens sideways, which the tapered stiffness
  // hides: the step loop's corrections closed in on it at 5.3
  // determinations a step, 2.0 with it).
  const int negative = guarded ? negative_pivots(sym) : 0;
  if (negative > 0 && negative > negative_pivots(m.eeasat.p)) return false;
  std::copy(sym, sym + 144, m.eeasat.p);
  if (w.iecop == 1) trank(m.eeasat.p, m.eccx, m.eccy, m.te.p);
  if (skew != nullptr) {
    float rest[144];
    for (int c = 0; c < 12; ++c) {
      for (int r = 0; r < 12; ++r) rest[c * 12 + r] = static_cast<float>(0.5 * (kc[c * 12 + r] - kc[r * 12 + c]));
    }
    if (w.iecop == 1) trank(rest, m.eccx, m.eccy, m.te.p);
    *skew = element_stiffness(rest);
  }
  return true;
}

// The correction of the internal increments that the pass just condensed
// gives for what its internal joints are left with (end increments held),
// added to the pass's own. False without a usable matrix.
bool internal_correction(const MemberArrays& m, MemberState& s, const std::int32_t* md, int ndof,
                         float* increments) {
  for (int k = 1; k <= ndof; ++k) m.rv(k) = k <= ndof - 12 ? -m.fint(k) : 0.0f;
  if (!reduce_internal_loads(m, s, md, ndof)) return false;
  for (int k = 1; k <= ndof; ++k) m.xv(k) = 0.0f;
  int l1 = 1, l2 = ndof - 12;
  if (solvers::gauss(solvers::kGaussSolveIntoW, false, ndof, s.nsky, ndof, 1, l1, l2, md, m.asath, m.rv.p,
                     m.xv.p) != solvers::SolveStatus::ok) {
    return false;
  }
  for (int k = 1; k <= ndof - 12; ++k) {
    if (!std::isfinite(m.xv(k))) return false;
  }
  for (int k = 1; k <= ndof - 12; ++k) increments[k - 1] = m.dinc(k) + m.xv(k);
  return true;
}

// How much the ends' axial miss of segment i changes for a change du of the
// internal increments (the member's end increments held), the split held:
// each end's force follows its own strain and curvature (dN = EA de + es dk).
float miss_change(const MemberArrays& m, const DofTable& dof, int i, const float* du, int nint) {
  std::array<float, 6> da{}, db{};
  for (int k = 1; k <= 6; ++k) {
    const int a = dof(i, k), b = dof(i, k + 6);
    da[static_cast<std::size_t>(k - 1)] = a <= nint ? du[a - 1] : 0.0f;
    db[static_cast<std::size_t>(k - 1)] = b <= nint ? du[b - 1] : 0.0f;
  }
  const EndDeformation d = segdefb(local_ends(frame_of(m.dcos, i), da, db), m.slen(i));
  const EndSplit& e = pass_splits[i - 1];
  return e.ea1 * d.dec1 - e.ea2 * d.dec2 + e.es[0] * d.dcu1 - e.es[1] * d.dcu2 + e.es[2] * d.dcv1 - e.es[3] * d.dcv2;
}

}  // namespace

void member_state(const MemberArrays& m, const MemberWords& w, MemberState& s,
                  const MemberFamily& family, const MemberCall& c, std::array<float, 12>& p) {
  const int n = m.nseg;
  const int ndof = 6 * n + 6;
  std::int32_t md[kMaxDof + 1];
  // The internal unbalance is carried while the solution carries the joints'
  // (UNBAL T): the end forces then hold the member's share of it, which the
  // joints take up at the next step. A solution that drops its unbalance
  // would pile that share up at the joints step after step (a pinned end
  // would take a growing moment), so the member then drops its own as well.
  const bool carried = c.mode.carry_unbalance;
  // Whether the step loop brings this step into equilibrium.
  const bool balanced_steps = c.mode.whole_step;
  // What a later pass starts from again: the end increments and the words
  // the determination changes outside the member's record.
  float ends[12];
  for (int k = 1; k <= 12; ++k) ends[k - 1] = m.dinc(k);
  const MemberState entry = s;
  const float flp = c.state != nullptr ? *c.state : 0.0f;
  const float flp2 = c.state2 != nullptr ? *c.state2 : 0.0f;
  float increments[kMaxUnknowns], base[kMaxUnknowns], correction[kMaxUnknowns];
  // The segments' stiffness of the pass the corrections start from (the
  // words of SKS).
  float stiffness[144 * kMaxSegments];
  const std::size_t sks_words = static_cast<std::size_t>(144 * n);
  const int nint = ndof - 12;
  const float* given = nullptr;
  bool condensed = false;
  // The internal joints are brought into balance by passes from the
  // committed state while the step loop brings its steps into equilibrium
  // (a step taken in one pass, or a rule called on its own, takes one pass
  // and leaves the unbalance to the next step, as it always did). A pass
  // after the first takes the internal increments that the tangent of the
  // pass before corrects, and its segments take the forces they do not get
  // from their sections by that pass's segment stiffness, not the committed
  // one (sections at the segment ends, and segment-average steel and
  // moment-curvature sections: a step back from a peak then unloads the
  // moment gradient as stiffly as its sections), or by the committed one
  // (segment-average R/C sections); the tangent takes that share as the
  // forces were stepped. Segment-average sections take the segment's own
  // strain and leave the internal joints an
  // axial unbalance, balanced closely. Either way the forces are those of
  // the tangent handed back, and the corrections converge. A correction that
  // leaves more unbalance than it found is cut in half (a section that turns
  // back onto another branch). The end forces and tangent are those of the
  // member in equilibrium for the step's end increments. Where the passes
  // cannot find it for the whole increment at once, the step is taken in
  // parts (StepParts), each again from the committed state.
  const bool by_committed = !family.nodal_ends() && family.gradient_by_committed_stiffness();
  // Segment-average sections that step their moment gradient by the pass's
  // stiffness: the committed one their first pass starts from.
  const bool by_pass = balanced_steps && !family.nodal_ends() && !by_committed;
  if (by_pass && nint == 0) std::copy(m.sks.p, m.sks.p + sks_words, stiffness);
  // The next pass again from the committed state, for the end increments
  // at scale, its segments stepped by the stiffness kept where restep.
  auto restart = [&](float scale, bool restep) {
    if (!restart_member()) return false;
    for (int k = 1; k <= 12; ++k) m.dinc(k) = ends[k - 1] * scale;
    if (restep) std::copy(stiffness, stiffness + sks_words, m.sks.p);
    s = entry;
    if (c.state != nullptr) *c.state = flp;
    if (c.state2 != nullptr) *c.state2 = flp2;
    return true;
  };
  StepParts parts;
  float guess[kMaxUnknowns];
  // Sections at the segment ends that split the segment's strain: the
  // splits follow the internal increments as further unknowns.
  const bool split = balanced_steps && family.nodal_ends() && family.ends_split_segment_strain();
  const int nunk = split ? nint + n : nint;
  // Steel and moment-curvature ends near their buckling load amplify what
  // the internal joints are left with: they are balanced more closely. R/C
  // ends that split the segment's strain are balanced as a section at the
  // segment's middle is (a closer balance takes a second pass at nearly
  // every call and moves the member's forces by less than 1E-4).
  const bool close = family.nodal_ends() && !split;
  const float tolerance = close ? kInternalToleranceNodalEnds : kInternalToleranceStrained;
  // A pass whose forces are not finite has run away however near an earlier
  // pass came: the step is taken in parts. Segment-average R/C sections
  // correct by the committed stiffness: where a crack closes or opens within
  // the step, a whole correction overshoots the change every time, so that a
  // pass a cut correction brought nearer was thrown away by the next whole
  // one (the passes swung about the balance until they ran out): the share
  // that worked is kept for the next correction.
  kv::LocalNewton<float> newton(
      {.tolerance = tolerance,
       .max_evaluations = kMaxEquilibriumPasses,
       .max_halvings = kMaxCuts,
       .non_finite_ends = true,
       .stall_passes = kStalledPasses,
       .stall_band = family.nodal_ends() ? kStallBandNodalEndTolerances * tolerance : kStallBand,
       .keep_share = by_committed},
      std::span(increments, static_cast<std::size_t>(nunk)), std::span(base, static_cast<std::size_t>(nunk)),
      std::span(correction, static_cast<std::size_t>(nunk)));
  for (int pass = 1;; ++pass) {
    if (split) {
      for (int i = 0; i < n; ++i) {
        pass_splits[i].split = given != nullptr ? given[nint + i] : 0.0f;
        pass_splits[i].predicted = given == nullptr;
      }
    }
    condensed = state_pass(m, w, s, family, c, md, carried, given, balanced_steps);
    if (!condensed || !balanced_steps) break;
    if (nunk == 0) {
      // A segment without internal joints settles in one pass, but for the
      // stiffness that steps its moment gradient: once more by the stiffness
      // its section ended with where that rose (a step back from a peak).
      if (!by_pass || pass > 1 || !gradient_stiffness_rose(m, stiffness)) break;
      std::copy(m.sks.p, m.sks.p + sks_words, stiffness);
      if (!restart(1.0f, true)) break;
      continue;
    }
    // A pass that ends the solution ends the passes, unbalanced.
    const bool ending = solution_ends();
    const kv::NewtonStep next =
        ending ? kv::NewtonStep::exhausted
               : newton.judge(internal_unbalance(
                     m, ndof, close ? kInternalToleranceNodalEnds / kInternalToleranceNodalEndRotations : 1.0f,
                     split ? pass_splits : nullptr));
    // (An unbalance that no longer falls is the rounding of the forces.)
    const bool balanced = next == kv::NewtonStep::converged || next == kv::NewtonStep::stalled;
    bool ended = next != kv::NewtonStep::correct && next != kv::NewtonStep::halved;
    if (next == kv::NewtonStep::correct) {
      // This pass stands: the next corrects it. Sections at the segment ends:
      // the exact derivative's correction (the symmetric tapered tangent only
      // averages the two ends' rigidities); an overshoot is halved. The
      // tangent's correction where there is none.
      const bool exact = nint > 0 && family.nodal_ends() && nodal_end_correction(m, family, ndof, increments);
      if (!exact) ended = nint > 0 && !internal_correction(m, s, md, ndof, increments);
      if (!ended) {
        for (int k = 0; k < nint; ++k) base[k] = m.dinc(k + 1);
        if (split) {
          // Newton's step of each split on the ends' mean axial rigidity, for
          // the miss left and what the internal correction adds to it.
          float du[kMaxDof];
          for (int k = 0; k < nint; ++k) du[k] = increments[k] - base[k];
          const DofTable dof = member_dof_table(n);
          for (int i = 0; i < n; ++i) {
            base[nint + i] = pass_splits[i].split;
            const EndSplit& e = pass_splits[i];
            const float miss = e.miss + (nint > 0 ? miss_change(m, dof, i + 1, du, nint) : 0.0f);
            const float slope = (e.ea1 + e.ea2) / 2.0f;
            increments[nint + i] = slope > 0.0f ? e.split - miss / slope : e.split;
          }
        }
        newton.take_point();
        std::copy(m.sks.p, m.sks.p + sks_words, stiffness);
      }
    }
    given = increments;
    if (ended) {
      for (int k = 0; k < nint; ++k) base[k] = m.dinc(k + 1);
      for (int k = nint; k < nunk; ++k) base[k] = pass_splits[k - nint].split;
      bool astray = !(newton.least() <= kAstray);
      // A pass left near the balance whose condensed end forces are not
      // finite has run away however near it came: taken in parts as well.
      if (!astray && !balanced && !split && parts.scale() == 1.0f) {
        std::array<float, 12> trial;
        MemberCall quiet = c;
        quiet.trace = false;
        member_end_forces(m, w, s, quiet, ndof, condensed, md, trial);
        astray = !std::all_of(trial.begin(), trial.end(), [](float f) { return std::isfinite(f); });
      }
      // (Split ends that end without the balance take the step in parts
      // however near they came: the Newton steps of a split swing about a
      // crack that closes at one end.)
      if (!balanced && !astray && !split && parts.scale() == 1.0f) break;
      // A part that ends the solution: the whole step's state is told.
      if (ending ? !parts.whole(nunk, guess, given) : !parts.next(balanced, base, nunk, guess, given)) break;
      pass = 0;
      newton.restart();
    }
    if (!restart(parts.scale(), !ended && !by_committed)) break;
  }
  // The tangent's unsymmetric rest goes to the static loop's corrections.
  std::array<float, 144> skew;
  const bool skewed = condensed && balanced_steps && family.nodal_ends() && (ndof != 12 || split) &&
                      exact_tangent(m, family, w, ndof, !split, &skew);
  elements::stability::set_tangent_remainder(c.ielno, skewed ? skew.data() : nullptr);
  member_end_forces(m, w, s, c, ndof, (carried || balanced_steps) && condensed, md, p);
}

}  // namespace members
