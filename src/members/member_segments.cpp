// The segments' lengths at set-up and their end sections: evaluated at the
// segment's deformation (the strain split at nodal ends) and their stiffness.

#include "members/member_rule_internal.h"

namespace members::rule_internal {

namespace {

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

// Both end sections at the segment's own axial strain (the chord's, the
// same at either end): the segment carries the mean of what their fibres
// carry, the axial force of its strain along the segment as its tangent
// takes it (the mean of the two ends' axial rigidities), and in balance.
void shared_axial_force(const SegTable& floca, int i) {
  const float n = (floca(i, 9) - floca(i, 3)) / 2.0f;
  floca(i, 3) = -n;
  floca(i, 9) = n;
}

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

}  // namespace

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
SegmentSections evaluate_segment(const MemberArrays& m, const MemberFamily& f, int i,
                                 const EndDeformation& d, bool setup, const SegTable* floca,
                                 bool strain_driven) {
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

}  // namespace members::rule_internal
