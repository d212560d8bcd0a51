// The member's state determination: each segment's state in a pass (with its
// gradient parts), the passes, the internal unknowns' solution and corrections.

#include "members/member_rule_internal.h"

#include <limits>

namespace members::rule_internal {

namespace {

// The unknowns of a member's passes: the internal joints' increments and
// each segment's split of its strain between nodal ends.
constexpr int kMaxUnknowns = kMaxDof + kMaxSegments;

// The coupling of the member matrix of ndof DOFs, which follows from its
// segment count alone: the last one formed serves while it fits.
const Coupling& member_coupling(const DofTable& dof, int ndof) {
  thread_local Coupling last;
  if (last.ndof != ndof) last = coupling_of(dof, ndof);
  return last;
}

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
// `turn_stretch` is that stretch as a length (0 without `chord_turns`).
EndDeformation segment_deformation(const MemberArrays& m, const MemberFamily& family, const MemberCall& c,
                                   int i, const LocalEnds& le, float turn_stretch) {
  EndDeformation d;
  const float stretch = turn_stretch / m.slen(i);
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

// A segment's end moments plane by plane: about U at ends A and B, then about V.
constexpr int kPlaneMoments[4] = {4, 10, 5, 11};
// A mean moment that the committed stiffness changes by less than this share
// of the gradient's change takes no secant: that stiffness stands there.
constexpr double kSecantMeanShare = 0.01;
// A section whose double-curvature rigidity at the step's end exceeds the
// committed stiffness's by more than this factor has turned back from a
// peak (the rigidities themselves, not the secant, whose share of a tiny
// step's rounding would make a steady elastic step seem to turn).
constexpr double kSectionStiffer = 1.01;
// The secant's bounds against the committed stiffness.
constexpr double kSecantLeast = 1.0e-3, kSecantMost = 1.0e3;

// An end moment within this share of the other end's is none: a free end
// that the balance leaves at the rounding of the forces.
constexpr float kFreeEndShare = 1.0e-4f;
bool free_end(float a, float b) {
  const float big = std::max(std::fabs(a), std::fabs(b));
  return big > 0.0f && std::min(std::fabs(a), std::fabs(b)) <= kFreeEndShare * big;
}

// The factor on a plane's stepped change of its moment gradient (the sum of
// its end moments) where the section gives the segment's mean moment: the
// mean moment's change the section hands back (to `mean`) against the one
// the committed stiffness gave it (end moments a0, b0 before the step, a1,
// b1 as stepped). Along a step of one direction the gradient then follows
// the section's secant, as the sum of its tangents over many steps would;
// a step that hardly moves the mean keeps the committed stiffness.
struct StepSecant {
  double rho = 1.0;                           // the factor
  double sum = 0.0;                           // the stepped change of the sum
  double by_section = 0.0, by_stepped = 0.0;  // rho's derivatives in the two mean changes
};
StepSecant step_secant(float a0, float b0, float a1, float b1, float mean) {
  StepSecant out;
  const double sum = (static_cast<double>(a1) + b1) - (static_cast<double>(a0) + b0);
  const double before = (static_cast<double>(a0) - b0) / 2.0;
  const double stepped = (static_cast<double>(a1) - b1) / 2.0 - before;
  const double section = static_cast<double>(mean) - before;
  const double small = kSecantMeanShare * std::fabs(sum);
  const double den = stepped * stepped + small * small;
  if (!(den > 0.0) || !std::isfinite(den) || !std::isfinite(section) || !std::isfinite(sum)) return out;
  const double rho = 1.0 + (section - stepped) * stepped / den;
  out.sum = sum;
  out.rho = std::clamp(rho, kSecantLeast, kSecantMost);
  if (out.rho != rho) return out;
  out.by_section = stepped / den;
  out.by_stepped = ((section - 2.0 * stepped) * den - (section - stepped) * stepped * 2.0 * stepped) / (den * den);
  return out;
}

// The part of a plane's tangent that the secant's own change adds (the
// plane of end moments ra, rb and end shears sa, sb; shear the sense of
// sa's shear to the moments' sum, over len): the sum's change goes with the
// factor, whose derivative follows the mean moment's change by the section
// (kt's rows) and by the committed stiffness (kused's). The member's passes
// and the step loop take a symmetric tangent: its symmetric part.
void secant_change(Mat12& k, Mat12d& kd, const Mat12& kt, const Mat12& kused, const StepSecant& sc, int ra, int rb,
                   int sa, int sb, double shear, float len) {
  if (sc.by_section == 0.0 && sc.by_stepped == 0.0) return;
  double x[12], e[12] = {};
  for (int c = 1; c <= 12; ++c) {
    const double mt = (static_cast<double>(at(kt, ra, c)) - at(kt, rb, c)) / 2.0;
    const double mu = (static_cast<double>(at(kused, ra, c)) - at(kused, rb, c)) / 2.0;
    x[c - 1] = sc.sum * (sc.by_section * mt + sc.by_stepped * mu);
  }
  e[ra - 1] = 0.5;
  e[rb - 1] = 0.5;
  e[sa - 1] = shear / len;
  e[sb - 1] = -shear / len;
  for (int c = 0; c < 12; ++c) {
    for (int r = 0; r < 12; ++r) {
      const double change = 0.5 * (e[r] * x[c] + x[r] * e[c]);
      if (change == 0.0) continue;
      const auto w = static_cast<std::size_t>(c * 12 + r);
      k[w] = static_cast<float>(static_cast<double>(k[w]) + change);
      kd[w] = kd[w] + change;
    }
  }
}

// Segment i's gradients stepped by the section's secant (rho, per plane) in
// the planes whose mean moment the section gives (shares 1): each end moment
// takes half the further change of their sum. `before` holds the committed
// end moments, the mean the section gives follows lfadjust's.
void step_gradients_by_secant(const MemberArrays& m, const SegTable& floca, int i, const float* before,
                              const Bow& bow, bool u_only, const float* shares, const float* section_dc,
                              const float* used_dc, StepSecant* rho) {
  const float p = m.floc(i, 3) * m.floc(i, 9) <= 0.0f && !u_only ? floca(i, 3) : m.floc(i, 3);
  const float lever = p * m.chord(i) * m.chord(i) / 12.0f;
  const float curvature[2] = {bow.ku, bow.kv};
  for (int plane = 0; plane < (u_only ? 1 : 2); ++plane) {
    rho[plane] = {};
    if (shares[plane] != 1.0f) continue;
    const int a = kPlaneMoments[2 * plane], b = kPlaneMoments[2 * plane + 1];
    const float k = curvature[plane];
    const float mean = floca(i, 4 + plane) + (k == 0.0f ? 0.0f : lever * k);
    rho[plane] = step_secant(before[2 * plane], before[2 * plane + 1], m.floc(i, a), m.floc(i, b), mean);
    if (section_dc != nullptr && used_dc[plane] > 0.0f && section_dc[plane] > kSectionStiffer * used_dc[plane] &&
        section_dc[plane] > rho[plane].rho * used_dc[plane]) {
      // A lone segment whose section ends the step stiffer in double
      // curvature than its gradient so stepped: the section has turned back
      // from a peak, and the gradient unloads as stiffly. Its double
      // curvature is no mean curvature of the section, so the mean moment's
      // secant alone would leave the gradient as soft as the yielding
      // before made it under a section that unloads elastically, and a step
      // back would find a balance that bends the segment double with its
      // mean moment held (a cantilever under axial load taken back in one
      // step). In a member of several segments the member's double
      // curvature is the segments' mean curvatures, which their sections see.
      StepSecant& sc = rho[plane];
      sc.rho = std::min(static_cast<double>(section_dc[plane]) / used_dc[plane], kSecantMost);
      sc.by_section = sc.by_stepped = 0.0;
    }
    if (rho[plane].rho == 1.0) continue;
    const auto half = static_cast<float>((rho[plane].rho - 1.0) * rho[plane].sum / 2.0);
    m.floc(i, a) += half;
    m.floc(i, b) += half;
  }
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

// The sum of segment i's end turns against its chord about its U axis in the
// committed state (the frame the pass starts from, the totals less the
// step's increments).
float committed_turn_sum(const MemberArrays& m, const DofTable& dof, int i) {
  const float w0[3] = {m.dcos0(i, 7), m.dcos0(i, 8), m.dcos0(i, 9)};
  const float w[3] = {m.dcos(i, 7), m.dcos(i, 8), m.dcos(i, 9)};
  const float chord[3] = {w0[1] * w[2] - w0[2] * w[1], w0[2] * w[0] - w0[0] * w[2], w0[0] * w[1] - w0[1] * w[0]};
  float sum = 0.0f;
  for (int k = 1; k <= 3; ++k) {
    const int a = dof(i, 3 + k), b = dof(i, 9 + k);
    const float ta = m.dtot(a) - m.dinc(a) + m.dimp(a) - chord[k - 1];
    const float tb = m.dtot(b) - m.dinc(b) + m.dimp(b) - chord[k - 1];
    sum += m.dcos(i, k) * (ta + tb);
  }
  return sum;
}

// The axial force's share of a lone segment's moment gradient in total form.
// The gradient is stepped by a stiffness whose beam-column part holds one
// axial force (p_used: the committed one, or the pass's where the step is
// taken again by the stiffness its section ended with); the part is
// -p L / 5 of the double-curvature stiffness, so its end moments are
// -p L / 20 times the sum of the end turns against the chord. Stepped, they
// would come to the integral of p over the turns, which depends on the
// steps (one step that stretches the chord from nothing carries none of it,
// and the tip of a member free across runs off where fine steps settle):
// they are made the force now times the turns now.
void axial_force_on_gradient(const MemberArrays& m, const DofTable& dof, int i, float p_start, float p_used,
                             float turns_start) {
  const float p = m.floc(i, 3);
  const EndTurns t = end_turns(m, dof, i);
  const float dm = -m.slen(i) / 20.0f * ((p - p_used) * (t.ua + t.ub) + (p_used - p_start) * turns_start);
  if (dm == 0.0f) return;
  m.floc(i, 4) += dm;
  m.floc(i, 10) += dm;
  m.floc(i, 2) = -(m.floc(i, 4) + m.floc(i, 10)) / m.chord(i);
  m.floc(i, 8) = -m.floc(i, 2);
}

// A rigidity that falls by less than this share within a step has not yielded
// there (rounding, and the small moves of a section along one branch).
constexpr double kYieldedShare = 1.0e-3;
// The power of the yield's share by which the gradient at the yield moves
// from its path before the step to the step's own chord as the yield nears
// the step's end: high, so that the path before holds but near the end.
constexpr double kChordBlendPower = 8.0;

// The gradient's change from the committed state to the yield, found from
// its path against the curvature over the steps before (kept: the last
// step's curvature and gradient changes in words 1, 2, the one before's in
// 4, 5), the curvature to the yield being `to_yield`: on the parabola through
// the committed state and the two before it, or the line through the last
// where only that is of the step's sense. A bend that would change the
// line's answer by half or more is no path (a step of another kind before):
// the line stands. False where no step before moved the curvature this way.
// Where the step's predicted path gives the gradient's slope against the
// curvature at the committed state (`slope`, finite), the path over the last
// step takes it instead: the cubic through the last step's two ends with
// their slopes (the last step's in word 6, where word 7 says it has one), or
// the parabola through them with the committed state's slope. A path that
// bends from its start (the gradient of a member that the chord's tension
// holds grows as the cube of its turn) is then followed to the yield however
// few steps came before, where the parabola through the two steps before
// falls far short (or, in a leg's second step, has no second step).
bool gradient_to_yield(const SegTable& kept, int i, double dc, double to_yield, double slope, double& change) {
  const double dc1 = kept(i, 1), dg1 = kept(i, 2), dc2 = kept(i, 4), dg2 = kept(i, 5);
  if (!(dc1 * dc > 0.0)) return false;
  if (std::isfinite(slope)) {
    const double x = to_yield / dc1;
    if (kept(i, 7) == 1.0f) {
      // Hermite's cubic on the last step, t = 1 + x its parameter.
      const double tt = 1.0 + x, t2 = tt * tt, t3 = t2 * tt;
      const double from = -dg1 * (2.0 * t3 - 3.0 * t2 + 1.0) + dc1 * kept(i, 6) * (t3 - 2.0 * t2 + tt);
      change = from + dc1 * slope * (t3 - t2);
    } else {
      change = slope * to_yield + (slope * dc1 - dg1) * x * x;
    }
    return true;
  }
  const double g1 = dg1 / dc1;
  change = g1 * to_yield;
  if (!(dc2 * dc > 0.0)) return true;
  const double bend = (g1 - dg2 / dc2) / (dc1 + dc2) * to_yield * (to_yield + dc1);
  if (std::fabs(bend) < 0.5 * std::fabs(change)) change += bend;
  return true;
}

// The sum of segment i's end turns against its chord and its curvature about
// U for end increments inc(1..12) (member axes: translations and rotations
// of end A, then of end B), to first order in them.
template <typename Inc>
void turns_and_curvature(const MemberArrays& m, int i, Inc inc, double& turns, double& curvature) {
  const double l = m.chord(i);
  double dw[3];
  for (int k = 0; k < 3; ++k) dw[k] = (static_cast<double>(inc(7 + k)) - inc(1 + k)) / l;
  const double w[3] = {m.dcos(i, 7), m.dcos(i, 8), m.dcos(i, 9)};
  const double psi[3] = {w[1] * dw[2] - w[2] * dw[1], w[2] * dw[0] - w[0] * dw[2], w[0] * dw[1] - w[1] * dw[0]};
  turns = curvature = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double u = m.dcos(i, k + 1);
    turns += u * (static_cast<double>(inc(4 + k)) + inc(10 + k) - 2.0 * psi[k]);
    curvature += u * (static_cast<double>(inc(10 + k)) - inc(4 + k)) / l;
  }
}

// The slope of a lone segment's gradient (its change by the section's
// rigidity ei0, 6 ei0 / L times the end turns' sum) against its section's
// curvature at the committed state, along the step's predicted path
// (`predicted`, the member's end increments): the structure's own tangent
// there, which no step before need give. The section's curvature over the
// step (dc) and the segment's over its increments scale the one to the
// other. NaN where there is no prediction or it moves the curvature the
// other way.
double predicted_gradient_slope(const MemberArrays& m, const DofTable& dof, int i, const float* predicted, double dc,
                                double ei0) {
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  if (predicted == nullptr || dc == 0.0 || !(ei0 > 0.0)) return none;
  double sp = 0.0, kp = 0.0, sl = 0.0, kl = 0.0;
  turns_and_curvature(m, i, [predicted](int k) { return predicted[k - 1]; }, sp, kp);
  turns_and_curvature(m, i, [&m, &dof, i](int k) { return m.dinc(dof(i, k)); }, sl, kl);
  if (!(kp * kl > 0.0)) return none;
  const double slope = 6.0 * ei0 / m.slen(i) * sp / (kp * dc / kl);
  return std::isfinite(slope) ? slope : none;
}

// The family's words of a lone segment's step: the last step's move into
// the one before's, this one's as the last.
void keep_gradient_step(const SegTable& kept, int i, float dc, float dg, float ei1,
                        double slope = std::numeric_limits<double>::quiet_NaN()) {
  kept(i, 4) = kept(i, 1);
  kept(i, 5) = kept(i, 2);
  // The gradient's slope at the step's start as its predicted path gave it.
  const bool sloped = std::isfinite(slope) && std::fabs(slope) <= std::numeric_limits<float>::max();
  kept(i, 6) = sloped ? static_cast<float>(slope) : 0.0f;
  kept(i, 7) = sloped ? 1.0f : 0.0f;
  kept(i, 1) = dc;
  kept(i, 2) = dg;
  kept(i, 3) = ei1;
}

// A lone segment-average segment whose section yields within the step (its
// tangent falls from ei0, kept of the step before, to ei1 > 0 as it loads):
// the gradient, stepped by the committed stiffness, would take the part of
// the step past the yield at the elastic rigidity, and that error would last
// (the tip of a member turned with its tip free across settled 0.4 % off
// where the yield fell late in a step). The section's share of the step on
// its committed branch is s = (dm / dc - ei1) / (ei0 - ei1). The gradient's
// change by the section's rigidity (the stepped change of the end moments'
// sum less its axial force's part) is taken elastic to the yield and on the
// yielded branch past it: dg = (1 - r) gy + r dg_stepped, r = ei1 / ei0, gy
// its change to the yield. That follows the gradient's path against the
// curvature over the steps before (E, gradient_to_yield), which holds
// whichever of the end moments or the curvature the structure drives (a
// cantilever's tip load, a turned end), blended by w = s^8 into the step's
// own chord (s dg), so that the forces follow the increments without a jump
// as the yield reaches the step's end:
//   dg = ((1 - r) (1 - w) E + r dg_stepped) / (1 - (1 - r) s w),
// the elastic step where s is 1, the yielded one where s is 0 (w is 1 where
// no step before gives a path). Not in a time history: there the joints'
// inertia moves the gradient against the curvature as it will, the steps
// before are no guide to it, and the share's pull on the gradient left
// steps out of equilibrium (a cantilever under a tip mass shaken past its
// yield settles as its step halves with the gradient stepped by the
// committed stiffness). Keeps the segment's step in the family's words. Returns the tangent's part of it (the default where the section did
// not yield): the factor on the stepped gradient's stiffness, and as the
// secant's change the derivative of dg through s, which the section's
// curvature moves (s dc is the curvature to the yield: ds = -s / dc dc,
// dc = -d((a - b) / 2) / ei1 in the end moments a, b as the section gives
// their mean).
StepSecant gradient_by_yield_share(const MemberArrays& m, const MemberFamily& family, const DofTable& dof, int i,
                                   float sum_before, float p_start, float turns_start, float ei1, bool time_history,
                                   const float* predicted) {
  StepSecant out;
  float dc = 0.0f, dm = 0.0f;
  SegTable kept;
  if (!family.yield_share_words(i, dc, dm, kept)) return out;
  const EndTurns t = end_turns(m, dof, i);
  const double ds = static_cast<double>(t.ua) + t.ub - turns_start;
  const double stepped = (static_cast<double>(m.floc(i, 4)) + m.floc(i, 10)) - sum_before;
  const double dg_stepped = stepped + static_cast<double>(p_start) * m.slen(i) / 10.0 * ds;
  // The section's tangent at the committed state (negative past a falling
  // peak; below the one it ends with where it turned back).
  const double ei0 = kept(i, 3);
  const double slope = predicted_gradient_slope(m, dof, i, predicted, dc, ei0);
  double dg = dg_stepped, factor = 1.0;
  const bool loading = dc != 0.0f && static_cast<double>(dm) * dc > 0.0;
  if (!time_history && loading && ei0 > 0.0 && ei1 > 0.0f && ei1 < (1.0 - kYieldedShare) * ei0) {
    const double share = (static_cast<double>(dm) / dc - ei1) / (ei0 - ei1);
    const double s = std::clamp(share, 0.0, 1.0);
    const double r = ei1 / ei0;
    double path = 0.0;
    const bool by_path = gradient_to_yield(kept, i, dc, s * dc, slope, path);
    const double w = by_path ? std::pow(s, kChordBlendPower) : 1.0;
    const double dw = by_path ? kChordBlendPower * std::pow(s, kChordBlendPower - 1.0) : 0.0;
    const double den = 1.0 - (1.0 - r) * s * w;
    dg = ((1.0 - r) * (1.0 - w) * path + r * dg_stepped) / den;
    factor = r / den;
    if (share == s) {
      const double by_share = (1.0 - r) * (dg * (w + s * dw) - path * dw) / den;
      out.sum = 1.0;
      out.by_section = by_share * s / dc / ei1;
    }
  }
  // A step whose section changed its branch leaves no slope at its start
  // that its path kept after it.
  const bool one_branch = std::fabs(static_cast<double>(ei1) - ei0) <= kYieldedShare * std::fabs(ei0);
  keep_gradient_step(kept, i, dc, static_cast<float>(dg), ei1,
                     one_branch ? slope : std::numeric_limits<double>::quiet_NaN());
  if (dg == dg_stepped) return out;
  out.rho = factor;
  const auto half = static_cast<float>((dg - dg_stepped) / 2.0);
  m.floc(i, 4) += half;
  m.floc(i, 10) += half;
  m.floc(i, 2) = -(m.floc(i, 4) + m.floc(i, 10)) / m.chord(i);
  m.floc(i, 8) = -m.floc(i, 2);
  return out;
}

// A lone segment whose gradient was not stepped by the section's rigidity
// (or not brought into equilibrium): the family's words keep its section's
// tangent, but no path of its gradient.
void forget_gradient_step(const MemberFamily& family, int i, float ei1) {
  float dc = 0.0f, dm = 0.0f;
  SegTable kept;
  if (!family.yield_share_words(i, dc, dm, kept)) return;
  keep_gradient_step(kept, i, 0.0f, 0.0f, ei1);
  kept(i, 4) = kept(i, 5) = 0.0f;
}

// Segment i of a state determination: its deformation, its sections, the
// family's checks, its frame, forces and stiffness into the member (inlined
// into the pass, which calls it for every segment).
[[gnu::always_inline]] inline void segment_state(const MemberArrays& m, const MemberWords& w,
                                                 const MemberFamily& family, const MemberCall& c,
                                                 const DofTable& dof, int i, const SegTable& floca, double* ad,
                                                 int ndof, bool on_axis, bool strain_driven, bool restepped) {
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
  // An end moment no larger than the segment's elastic rigidity gives for a
  // turn of its ends by the rounding of a radian is rounding (a beam that
  // carries nothing yet, between joints that only settle): it has no sense,
  // and the share its sense and size would give is a tie broken by the
  // rounding of the steps before (the order of the structure's equations).
  const bool blended = gradient && family.gradient_by_committed_stiffness();
  const bool u_only = family.section().u_bending_only();
  float eiu = 0.0f, eiv = 0.0f;
  const bool elastic = gradient && family.elastic_rigidities(i, eiu, eiv);
  float shares[2] = {0.0f, 0.0f};
  bool stepped_elastic = false;  // kused's gradient the elastic segment's, under the committed force
  StepSecant rho[2];
  if (blended) {
    const float turn = elastic ? std::numeric_limits<float>::epsilon() / m.slen(i) : 0.0f;
    shares[0] = mean_moment_share(m.floc(i, 4), m.floc(i, 10), eiu * turn);
    if (!u_only) shares[1] = mean_moment_share(m.floc(i, 5), m.floc(i, 11), eiv * turn);
  }
  if (gradient) {
    for (int r = 1; r <= 12; ++r) {
      for (int q = 1; q <= 12; ++q) at(kused, r, q) = m.sks(i, r, q);
    }
    if (elastic) {
      const float len = m.slen(i), p = m.floc(i, 3);
      bool moved = elastic_gradient(kused, len, p, eiu, 4, 10, 2, 8, -1.0);
      if (!u_only) moved = elastic_gradient(kused, len, p, eiv, 5, 11, 1, 7, 1.0) || moved;
      stepped_elastic = moved;
      if (moved) {
        for (int r = 1; r <= 12; ++r) {
          for (int q = 1; q <= 12; ++q) m.sks(i, r, q) = at(kused, r, q);
        }
      }
    }
  }
  // A lone segment's gradient under its axial force in total form (below).
  const bool total_gradient = gradient && u_only && n == 1;
  const float p_start = m.floc(i, 3);
  const float turns_start = total_gradient ? committed_turn_sum(m, dof, i) : 0.0f;
  const float sum_before = total_gradient ? m.floc(i, 4) + m.floc(i, 10) : 0.0f;
  // Sections that step the gradient by their secant: the committed end moments.
  const bool secant = gradient && !blended && family.gradient_by_step_secant();
  float before[4] = {};
  // A lone segment whose gradient takes the yield's share of the step.
  const bool yield_share = total_gradient && !blended && !secant;
  if (secant || yield_share) {
    for (int k = 0; k < 4; ++k) before[k] = m.floc(i, kPlaneMoments[k]);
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
  // Sections that give the moment about U alone read no axial strain: in a
  // member of one segment their axial force takes the stretch (below) at
  // the segment's ends as at its middle.
  const bool chord_turns =
      strain_driven &&
      ((n == 1 && (!family.nodal_ends() || u_only)) || family.axial_strain_by_chord_length());
  const float turn_stretch = chord_turns ? chord_turn_stretch(le, m.chord(i)) : 0.0f;
  const EndDeformation d = segment_deformation(m, family, c, i, le, turn_stretch);
  const float angle_before = frame_angle(m, family, i);
  const SegmentSections r = evaluate_segment(m, family, i, d, false, &floca, strain_driven);
  // FLOC holds the forces in the axes of the last angle; the section's are in the new ones.
  if (const float turn = frame_angle(m, family, i) - angle_before; turn != 0.0f) turn_segment_forces(m.floc, i, turn);
  if (u_only && turn_stretch != 0.0f) {
    // A section that gives the moment about U alone leaves the axial force
    // to the segment's elastic rigidity, stepped above by the increments
    // along the chord the step started from: the chord's stretch as it turns
    // takes its share too, so that the force follows the chord's length
    // whatever the step (one step that turns the chord would carry none).
    const float dn = r.r1.ea * (turn_stretch / m.slen(i));
    m.floc(i, 3) -= dn;
    m.floc(i, 9) += dn;
  }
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
    // A segment that steps its gradient by its section's secant and came to
    // the step with no moment at one end (a free tip) is one of one sense
    // whatever its trial moments: stepped by the committed stiffness alone,
    // a step that reverses it would hold the section's mean out and find a
    // balance that never unloads it.
    if ((secant || yield_share) && free_end(before[0], before[1])) shares[0] = 1.0f;
    if (secant && !u_only && free_end(before[2], before[3])) shares[1] = 1.0f;
  }
  if (family.nodal_ends()) {
    lfadjustb(floca, m.floc, i, m.chord(i), end_turns(m, dof, i), c.ielno, c.trace, u_only);
  } else {
    const Bow bw = segment_bow(m, dof, i);
    if (secant) {
      // The double-curvature rigidities of the section at the step's end
      // under the segment's axial force (12 EI / L - P L / 5, as the
      // segment's own stiffness takes them) and of the stiffness the
      // gradient was stepped with.
      const float len = m.slen(i), axial = m.floc(i, 3) * len / 5.0f;
      const float section_dc[2] = {12.0f * r.r1.eiu / len - axial, 12.0f * r.r1.eiv / len - axial};
      const float used_dc[2] = {at(kused, 4, 4) + at(kused, 4, 10) + at(kused, 10, 4) + at(kused, 10, 10),
                                at(kused, 5, 5) + at(kused, 5, 11) + at(kused, 11, 5) + at(kused, 11, 11)};
      step_gradients_by_secant(m, floca, i, before, bw, u_only, shares, n == 1 ? section_dc : nullptr, used_dc, rho);
    }
    lfadjust(floca, m.floc, i, m.chord(i), c.ielno, bw, c.trace, u_only,
             blended || secant || yield_share ? shares : nullptr);
    // (A gradient stepped elastic past a falling peak, or again by the
    // stiffness its section ended with, is no yield's: the words keep its step.)
    if (yield_share && shares[0] == 1.0f) {
      rho[0] = gradient_by_yield_share(m, family, dof, i, sum_before, p_start, turns_start, r.r1.eiu,
                                       c.mode.time_history, w.iecop == 1 ? nullptr : c.predicted_ends);
    } else if (n == 1) {
      // No step of the gradient to keep: the next takes no slope from it.
      forget_gradient_step(family, i, r.r1.eiu);
    }
    if (total_gradient) {
      const float p_used = restepped && !stepped_elastic ? m.floc(i, 3) : p_start;
      axial_force_on_gradient(m, dof, i, p_start, p_used, turns_start);
    }
  }
  Mat12d kd;  // segment_stiffness writes every term
  Mat12 k = segment_stiffness(m, w, family, c, i, r, kd, family.nodal_ends() ? strain_driven : on_axis);
  if (gradient) {
    const Mat12 kt = k;
    // The gradient's stiffness as its forces were stepped: scaled by the
    // secant where the section took one.
    auto scaled = [&kused](double by) {
      Mat12 out = kused;
      for (float& t : out) t = static_cast<float>(by * static_cast<double>(t));
      return out;
    };
    take_gradient_from(k, kd, kt, rho[0].rho == 1.0 ? kused : scaled(rho[0].rho), shares[0], 4, 10, {2, 4, 8, 10});
    secant_change(k, kd, kt, kused, rho[0], 4, 10, 2, 8, -1.0, m.chord(i));
    if (!u_only) {
      take_gradient_from(k, kd, kt, rho[1].rho == 1.0 ? kused : scaled(rho[1].rho), shares[1], 5, 11, {1, 5, 7, 11});
      secant_change(k, kd, kt, kused, rho[1], 5, 11, 1, 7, 1.0, m.chord(i));
    }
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
// Steel sections at the segment's middle where the solution drops its
// unbalance (UNBAL F): what the condensation leaves then must lie well within
// the structure's own tolerance. At 1E-4 a box column near its peak handed on
// end moments some 4E-6 of its moment astray from one call to the next, and
// the structure's corrections circled there (11 of 36 runs shortened past the
// peak left a step so; 1 at 2E-5). Carried, what the passes leave goes on to
// the next step with the joints' own unbalance. R/C sections stay at 1E-4:
// closer, their passes end elsewhere at the folds of a crushing section, no
// nearer the structure's balance.
inline constexpr float kInternalToleranceSteel = 2.0e-5f;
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

// Whether segment i ended a pass with a stiffer moment gradient (the
// double-curvature stiffness d'Kd of either plane, d the two end turns) in
// `pass` than the one it was stepped with in `used`: its section turned back
// from a peak within the step.
bool gradient_stiffness_rose(const SegMatrices& pass, const SegMatrices& used, int i) {
  for (const auto& [ra, rb] : {std::pair{4, 10}, std::pair{5, 11}}) {
    const float before = used(i, ra, ra) + used(i, ra, rb) + used(i, rb, ra) + used(i, rb, rb);
    const float after = pass(i, ra, ra) + pass(i, ra, rb) + pass(i, rb, ra) + pass(i, rb, rb);
    if (after - before > kGradientStiffnessSettled * std::fabs(before)) return true;
  }
  return false;
}

// Segment-average sections step their moment gradient by the committed
// segment stiffness (the words of SKS as restored), but a segment whose
// section ended the pass `pass` stiffer takes that pass's stiffness: a step
// back from a peak unloads the gradient as stiffly as its section. A
// section that softens within the step keeps the stiffness it started with:
// taking the softer one only from where it yields would make the forces
// jump with the increment (a time history would not settle as its step
// shrinks).
void take_risen_gradients(const MemberArrays& m, const float* pass) {
  const SegMatrices from{const_cast<float*>(pass), m.nseg};
  for (int i = 1; i <= m.nseg; ++i) {
    if (!gradient_stiffness_rose(from, m.sks, i)) continue;
    for (int q = 1; q <= 12; ++q) {
      for (int r = 1; r <= 12; ++r) m.sks(i, r, q) = from(i, r, q);
    }
  }
}

// One pass of the state determination from the record as it stands: the
// internal increments solved through the last call's reduced matrix (or
// `given`), the segments, the stiffness parameter and the condensation. The
// caller gets back whether the condensation gave a usable matrix.
bool state_pass(const MemberArrays& m, const MemberWords& w, MemberState& s, const MemberFamily& family,
                const MemberCall& c, std::int32_t* md, bool carried, const float* given, bool strain_driven,
                bool restepped) {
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
    segment_state(own, w, family, c, dof, i, floca, ad.a, ndof, !carried || strain_driven, strain_driven, restepped);
  }

  asmseg(m.fint.p, ndof, m.fglo, dof);
  if (w.iauto == 1) stiffness_parameter(m, w, s, family, c, ndof, work);

  const bool condensed = condense(own, s, c, md, ndof, ad.a, cp);
  if (!condensed) {
    // The member has no stiffness left: the solution ends after this step
    // (bit 0 of ISTOP) with the member's last usable end stiffness in place,
    // instead of going on with a matrix that would fill the results with NaN.
    // Its passes end here, and what this pass's sections found is told first.
    member_passes_end();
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
// left counts that share of a translation left). Returned against the
// largest forces the passes of the determination have met (held, which
// takes this pass's in), `own` against this pass's own.
struct UnbalanceScale {
  float force = 0.0f, moment = 0.0f;
};
float internal_unbalance(const MemberArrays& m, int ndof, UnbalanceScale& held, float& own, float rotations = 1.0f,
                         const EndSplit* splits = nullptr) {
  float force = 0.0f, moment = 0.0f, shear = 0.0f;
  own = INFINITY;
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
  held.force = std::max(force, held.force);
  held.moment = std::max(moment, held.moment);
  auto ratio = [](float left, float scale) { return scale > 0.0f ? left / scale : INFINITY; };
  float worst = 0.0f;
  own = 0.0f;
  for (int k = 1; k <= ndof - 12; ++k) {
    const bool rotation = (k - 1) % 6 >= 3;
    const float left = std::fabs(m.fint(k));
    if (!std::isfinite(left)) return own = INFINITY;
    if (left == 0.0f) continue;
    own = std::max(own, ratio(left, rotation ? moment / rotations : force));
    worst = std::max(worst, ratio(left, rotation ? held.moment / rotations : held.force));
  }
  if (splits != nullptr) {
    // What the ends' axial forces miss of one another, as a translation's.
    for (int i = 0; i < m.nseg; ++i) {
      const float left = std::fabs(splits[i].miss);
      if (left == 0.0f) continue;
      own = std::max(own, ratio(left, force));
      worst = std::max(worst, ratio(left, held.force));
    }
  }
  return worst;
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

}  // namespace members::rule_internal

namespace members {

using namespace rule_internal;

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
  // While the step loop brings its steps into equilibrium, the internal
  // joints are balanced by passes from the committed state (otherwise one
  // pass, its unbalance left to the next step). A pass after the first
  // corrects with the tangent of the pass before; its segments step the
  // forces their sections do not give them by that pass's segment stiffness
  // (sections at the segment ends, segment-average steel; moment-curvature
  // only where the section ended the pass stiffer, so a step back from a peak
  // unloads as stiffly as its sections) or by the committed one
  // (segment-average R/C). A correction that leaves more than it found is
  // halved; an increment the passes cannot balance at once is taken in parts
  // (StepParts), each again from the committed state.
  const bool by_committed = !family.nodal_ends() && family.gradient_by_committed_stiffness();
  // Those sections stand after their first pass at most steps, with what
  // their internal joints are left just within the tolerance. Where the step
  // is brought into equilibrium that pass corrects what the committed state
  // left there too, whatever UNBAL does with the joints' own unbalance: else
  // (UNBAL F) it would stay step after step, and the end forces take it
  // through the trial tangent, which jumps where a fibre turns within the
  // step (a yielded bar that unloads); the end forces would jump with it,
  // and the loop's corrections swing between the two sides.
  const bool corrects_committed = balanced_steps && by_committed;
  // Segment-average sections that step their moment gradient by the pass's
  // stiffness: the committed one their first pass starts from.
  // Sections that scale the committed stiffness by their secant over the
  // step keep it in every pass: a pass that took the one before's would
  // change the force law from pass to pass.
  const bool by_secant = balanced_steps && !family.nodal_ends() && family.gradient_by_step_secant();
  const bool by_pass = balanced_steps && !family.nodal_ends() && !by_committed && !by_secant;
  if (by_pass && nint == 0) std::copy(m.sks.p, m.sks.p + sks_words, stiffness);
  const bool risen_only = by_pass && family.gradient_by_risen_stiffness();
  // The next pass again from the committed state, for the end increments
  // at scale, its segments stepped by the stiffness kept where restep.
  auto restart = [&](float scale, bool restep) {
    if (!restart_member()) return false;
    for (int k = 1; k <= 12; ++k) m.dinc(k) = ends[k - 1] * scale;
    if (restep && risen_only) {
      take_risen_gradients(m, stiffness);
    } else if (restep) {
      std::copy(stiffness, stiffness + sks_words, m.sks.p);
    }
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
  const bool steel_dropped = family.gradient_by_step_secant() && !carried;
  const float tolerance = close           ? kInternalToleranceNodalEnds
                          : steel_dropped ? kInternalToleranceSteel
                                          : kInternalToleranceStrained;
  // A pass whose forces are not finite has run away however near an earlier
  // pass came: the step is taken in parts. Segment-average R/C sections
  // correct by the committed stiffness: where a crack closes or opens within
  // the step, a whole correction overshoots the change every time, and the
  // next whole one would throw away what a cut correction gained (the passes
  // would swing about the balance until they ran out): the share that worked
  // is kept for the next correction.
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
  UnbalanceScale scale;
  // A lone segment taken again by the stiffness its section ended with.
  bool restepped = false;
  member_passes_begin();
  for (int pass = 1;; ++pass) {
    member_pass_begins();
    if (split) {
      for (int i = 0; i < n; ++i) {
        pass_splits[i].split = given != nullptr ? given[nint + i] : 0.0f;
        pass_splits[i].predicted = given == nullptr;
      }
    }
    condensed = state_pass(m, w, s, family, c, md, carried || corrects_committed, given, balanced_steps, restepped);
    if (!condensed || !balanced_steps) break;
    if (nunk == 0) {
      // A segment without internal joints settles in one pass, but for the
      // stiffness that steps its moment gradient: once more by the stiffness
      // its section ended with where that rose (a step back from a peak).
      if (!by_pass || pass > 1 || !gradient_stiffness_rose(m.sks, SegMatrices{stiffness, n}, 1)) break;
      std::copy(m.sks.p, m.sks.p + sks_words, stiffness);
      if (!restart(1.0f, true)) break;
      restepped = true;
      continue;
    }
    // A pass that ends the solution ends the passes, unbalanced.
    const bool ending = solution_ends();
    // The balance is judged against the pass's own forces. Whether a pass
    // came nearer it than the one its correction started from is judged
    // against the largest forces the passes have met: a correction that
    // takes back the overshoot of the first pass lowers the forces with the
    // unbalance, and measured against its own forces it would seem no
    // nearer, be halved away and leave the passes stalled far off the
    // balance (a beam of cracked sections swayed from no moment).
    float own = 0.0f;
    const float held = ending ? 0.0f
                              : internal_unbalance(
                                    m, ndof, scale, own,
                                    close ? kInternalToleranceNodalEnds / kInternalToleranceNodalEndRotations : 1.0f,
                                    split ? pass_splits : nullptr);
    const kv::NewtonStep next =
        ending ? kv::NewtonStep::exhausted
               : newton.judge(own <= tolerance ? own : std::max(held, std::nextafter(tolerance, INFINITY)));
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
      // The state handed back is the last pass's: one whose unbalance is the
      // size of its own forces has gone astray too, however small it looks
      // against the largest forces met on the way (a pass that ran up to
      // forces far beyond the section's makes every later one look near).
      bool astray = !(newton.least() <= kAstray) || (!ending && !balanced && !(own <= kAstray));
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
      scale = {};
    }
    if (!restart(parts.scale(), !ended && !by_committed && !by_secant)) break;
  }
  member_passes_end();
  // The tangent's unsymmetric rest goes to the static loop's corrections.
  std::array<float, 144> skew;
  const bool skewed = condensed && balanced_steps && family.nodal_ends() && (ndof != 12 || split) &&
                      exact_tangent(m, family, w, ndof, !split, &skew);
  elements::stability::set_tangent_remainder(c.ielno, skewed ? skew.data() : nullptr);
  member_end_forces(m, w, s, c, ndof, (carried || balanced_steps) && condensed, md, p);
}

}  // namespace members
