// The member's end forces from its internal state, and the traces of its
// ends, vectors and transformation.

#include "members/member_rule_internal.h"

namespace members::rule_internal {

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

}  // namespace members::rule_internal

namespace members {

using namespace rule_internal;

void trace_section_mesh(const SectionMesh& mesh, int ielno) {
  fio::write(6, "('1','THE STABILITY MEMBER ',I5,' SECTIONAL LOCAL COORDINATE:',/,"
                "1X,' SEC. ELEMENT     U         V      AREA       LENGTH')", ielno);
  for (int j = 1; j <= mesh.nump; ++j) {
    fio::write(6, "(I5,2X,3E10.4,2X,1PE10.4)", j, mesh.u(j), mesh.v(j), mesh.area(j), mesh.flen(j));
  }
}

}  // namespace members
