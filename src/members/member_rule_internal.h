// The segmented member's internal declarations, shared by its files: the
// coupling and split tables, the pass arrays and the calls between the files.

#pragma once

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

namespace members::rule_internal {

constexpr int kMaxDof = 6 * kMaxSegments + 6;

// The segment's end values: positions and rotations, and the increments.
struct SegmentEnds {
  std::array<float, 3> xa{}, xb{};
  float roza = 0.0f, rozb = 0.0f;
  std::array<float, 6> da{}, db{};
};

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

// f(q) for the columns q that row r couples with, ascending.
template <class F>
void for_coupled(const Coupling& cp, int r, F f) {
  for (int q = cp.lo[r]; q <= cp.hi[r]; ++q) f(q);
  for (int q = std::max(cp.hi[r] + 1, cp.ndof - 11); q <= cp.ndof; ++q) f(q);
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

// The angle the segment frame is rolled by.
inline float frame_angle(const MemberArrays& m, const MemberFamily& f, int i) {
  return f.nodal_ends() ? m.betam(i) : m.beta(i);
}

// The axial rigidity of a segment whose two end sections split its strain:
// theirs in series, at either end.
inline float series_axial_rigidity(float ea1, float ea2) {
  const float sum = ea1 + ea2;
  return sum > 0.0f ? 2.0f * ea1 * ea2 / sum : 0.0f;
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
inline thread_local EndSplit pass_splits[kMaxSegments];

// The sections of segment i for its deformation: the segment average, or
// both nodal ends (each end's forces into its half of FLOCA, the mean end
// angle into BETAM). The caller gets back the rigidities the segment
// stiffness takes (r2 is r1 for one section) and the centroid.
struct SegmentSections {
  SectionResponse r1, r2;
  float uc0 = 0.0f, vc0 = 0.0f;
};

// The first moments about the axis of each segment's end sections in the
// pass just run (where they take the segment's own strain), for the exact
// derivative's correction that follows it.
inline thread_local EndCoupling pass_first_moments[kMaxSegments];

// RV reduced over the internal equations with the member's reduced matrix:
// the internal entries become the reduced loads of a back substitution, the
// end entries the end forces once the internal joints are in balance (each
// less the end share of its internal load). False without a usable matrix.
inline bool reduce_internal_loads(const MemberArrays& m, const MemberState& s, const std::int32_t* md, int ndof) {
  int l1 = 1, l2 = ndof - 12;
  return solvers::gauss(solvers::kGaussReduceLoads, false, ndof, s.nsky, ndof, 1, l1, l2, md, m.asath, m.rv.p,
                        m.xv.p) == solvers::SolveStatus::ok;
}

// How far the internal block of the exact derivative reaches off its
// diagonal: a joint's six DOFs couple to its two neighbours' only.
constexpr int kInternalBand = 11;

// member_rule.cpp: the set-up and condensation.
void end_without_stiffness(int ielno);
SegmentEnds gather(const MemberArrays& m, const DofTable& dof, int i);
Mat12 renew_frame(const MemberArrays& m, const SegmentEnds& e, const Frame& ref, int i, float beta,
                  bool trace);
Coupling coupling_of(const DofTable& dof, int ndof);
KV_WIDE_VECTORS void assemble(const MemberArrays& m, const DofTable& dof, int i, const Mat12& t, const Mat12& k,
              const Mat12d& kd, double* ad, int ndof, Mat12* rtskr = nullptr);
void save_tables(const MemberArrays& m, const DofTable& dof, const std::int32_t* md, int ndof);
bool condense(const MemberArrays& m, MemberState& s, const MemberCall& c, std::int32_t* md,
              int ndof, double* ad, const Coupling& cp);

// member_segments.cpp: segment lengths and section evaluation.
void segment_lengths(const MemberArrays& m, const MemberWords& w, float xl, int ielno);
SegmentSections evaluate_segment(const MemberArrays& m, const MemberFamily& f, int i,
                                 const EndDeformation& d, bool setup, const SegTable* floca,
                                 bool strain_driven = false);
Mat12 segment_stiffness(const MemberArrays& m, const MemberWords& w, const MemberFamily& f,
                        const MemberCall& c, int i, const SegmentSections& r, Mat12d& kd, bool on_axis);

// member_tangent.cpp: the member's tangent.
bool unequal_ends(const MemberArrays& m, const EndCoupling* coupling, int i);
bool unequal_ends(const MemberArrays& m, const EndCoupling* coupling);
bool elastic_gradient(Mat12& k, float len, float p, float ei, int ra, int rb, int sa, int sb, double shear);
void exact_rows(const MemberArrays& m, const MemberFamily& family, int rows, int cols, const EndCoupling* coupling,
                double* j);
bool exact_tangent(const MemberArrays& m, const MemberFamily& family, const MemberWords& w, int ndof, bool guarded,
                   std::array<float, 144>* skew = nullptr);

// member_end_forces.cpp: end forces and traces.
void trace_ends(const MemberArrays& m, const DofTable& dof, int i);
void trace_vector(const char* fmt, int ielno, const float* v, int n);
void trace_eeasat(const MemberArrays& m);
void member_end_forces(const MemberArrays& m, const MemberWords& w, const MemberState& s, const MemberCall& c,
                       int ndof, bool carried, const std::int32_t* md, std::array<float, 12>& p);

}  // namespace members::rule_internal
