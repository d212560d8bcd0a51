// The per-segment routines of the segmented member that every member rule
// shares: eccentric loading points (ECCENT, TRANK), the segment stiffness
// (SEGSTF, TAPSTF) and the segment force recovery (CLDAF3, LFADJUST,
// LFADJUSTB, CSLF2). Tables are the member's N x 12 views, segment index fastest.
#pragma once

#include <array>

#include "members/segment_kinematics.h"
#include "members/member_views.h"

namespace members {

// ECCENT: the eccentricities (ECCX, ECCY; entry 1 end A, 2 end B) of the
// loading points (ulpe, vlpe) from the reference point (uc0, vc0), turned by
// the end twists; segment 1 sets end A, segment nseg end B.
void eccent(int nseg, int iseg, float uc0, float vc0, float roza, float rozb, const Col& ulpe,
            const Col& vlpe, const Col& eccx, const Col& eccy, bool trace);

// TRANK: te := the rigid-offset transformation of the two eccentricities (12 x
// 12, column by column); k := te' k te.
void trank(float* k, const Col& eccx, const Col& eccy, float* te);

enum StiffnessOption : int {
  kStiffnessStabilityFunctions = 0,  // exact beam-column stiffness (SEGSTF only)
  kStiffnessLinearised = 1,
};

// The rigidities of one section.
struct Rigidities {
  float ea = 0.0f, eiu = 0.0f, eiv = 0.0f, gj = 0.0f;
};

using Mat12d = std::array<double, 144>;

// SEGSTF: the local 12 x 12 stiffness of segment iseg from one set of
// rigidities and its axial force FLOC(iseg, 3) (compression positive), stored
// into SKS(iseg) as well. An exact form whose determinant vanishes (the
// segment at its own buckling load) takes the linearised form with a warning.
// `exact`, when given, receives the same matrix formed in double, for the
// member condensation.
Mat12 segstf(int iseg, int ielno, bool trace, int istif, const Rigidities& r, float len,
             const SegTable& floc, const SegMatrices& sks, Mat12d* exact = nullptr);

// The stiffness of segment iseg from the section's tangent centroid (u, v in
// the segment's frame) to the segment's axis through the section origin, the
// axis its chord and its moments are measured on, stored into SKS(iseg) as
// well: at each end the centroid's axial displacement is the axis's w plus
// v times the turn about U less u times the turn about V. Yielding moves the
// centroid off the axis; without this the tangent misses the moment about
// the axis that the section's axial force change brings.
void stiffness_on_axis(Mat12& k, Mat12d& kd, float u, float v, int iseg, const SegMatrices& sks);

// TAPSTF: the same from the rigidities of both end sections (linearised form
// only; ISTIF 0 stops the run with its note).
Mat12 tapstf(int iseg, int ielno, bool trace, int istif, const Rigidities& r1,
             const Rigidities& r2, float len, const SegTable& floc, const SegMatrices& sks);

// TAPSTF for end sections that take the segment's own strain at its axis
// (through the section origin), each with its tangent centroid at (u1, v1)
// and (u2, v2) in the segment's frame: each end bends about the axis, with
// EIU + EA v^2 and EIV + EA u^2, once yielding moves its centroid off it.
// The coupling of the axial strain with the end moments (EA v at each end)
// is left to the exact derivative (nodal_end_difference): the two ends'
// differ, and a symmetric share of it corrected worse than none.
Mat12 tapstf_on_axis(int iseg, int ielno, bool trace, int istif, const Rigidities& r1, float u1, float v1,
                     const Rigidities& r2, float u2, float v2, float len, const SegTable& floc,
                     const SegMatrices& sks);

// The derivative of a segment's local forces where they are taken from
// sections at both ends (LFADJUSTB) that TAPSTF stored into SKS(iseg): each
// end moment is its end section's moment at the end curvature of the
// segment's cubic, so it moves with 4 EI/L and 2 EI/L of that end's own
// rigidity, where the tapered matrix shares the two ends' symmetrically.
// The end rigidities are read off the tapered rotation terms (their two
// diagonals differ by 2 (EI1 - EI2) / len). Column by column, in double.
// u_only: the moments about U alone come from the sections. `coupling`,
// for end sections that take the segment's own strain: their first moments
// about the axis, EA v at ends A and B for bending about U and -EA u for
// bending about V (the segment's axial force, the mean of its ends', moves
// with either end's curvature and each end moment with the axial strain).
// ea: where the segment's strain splits so that both ends carry one axial
// force, their series axial rigidity (the first moments are taken with it);
// each end moment then moves with the other end's curvature too.
struct EndCoupling {
  float u1 = 0.0f, u2 = 0.0f, v1 = 0.0f, v2 = 0.0f;
  float ea = 0.0f;
};
Mat12d nodal_end_derivative(int iseg, float len, const SegMatrices& sks, bool u_only,
                            const EndCoupling& coupling = {});
// The same less SKS(iseg): the few terms where the two differ.
Mat12d nodal_end_difference(int iseg, float len, const SegMatrices& sks, bool u_only,
                            const EndCoupling& coupling = {});

// CLDAF3: with the segment's previous frame, its member-axis increments
// DGLO(iseg) become local force increments through SKS(iseg), added to
// FLOC(iseg); FGLO(iseg) := T' FLOC(iseg). The caller gets back T.
Mat12 cldaf3(const Frame& previous, int iseg, const SegTable& dglo, const SegMatrices& sks,
             const SegTable& fglo, const SegTable& floc, bool trace);

// The total curvatures of a segment about its U and V axes.
struct Bow {
  float ku = 0.0f, kv = 0.0f;
};

// LFADJUST: the segment's local forces made to agree with its section forces
// FLOCA(iseg, 3..5) (each pair only where its end product is <= 0): the mean
// end moment of a pair becomes the section moment less the bow of the segment
// under its axial force, P k L^2/12 for the total curvature k in `bow`. The
// shears of both pairs follow from the moment equilibrium of the segment on
// its renewed chord. Both ends lie on that chord, so the axial force has no
// lever there: its P-delta is the turn of the frame itself (CSLF2), and a
// lever of the step's transverse increments would count it a second time.
// u_only (the moment-curvature sections, whose only section force is the
// moment about U): the U moments and their shears alone. shares (U, V):
// the share of each pair's adjustment taken whatever the senses of its end
// moments, instead of all or none by their product.
void lfadjust(const SegTable& floca, const SegTable& floc, int iseg, float chord, int ielno, const Bow& bow,
              bool trace, bool u_only = false, const float* shares = nullptr);
// The share of the section's mean moment a segment with end moments fa, fb
// (one plane) takes: all of it for opposite senses (no zero of the moment
// within the segment); for one sense the ratio of their mean to their
// gradient, which comes to all of it as an end moment passes through zero.
float mean_moment_share(float fa, float fb, float rounding = 0.0f);
// The total turns of a segment's two ends against its chord, about the
// segment's U and V axes (zero in the stress-free segment of the set-up).
struct EndTurns {
  float ua = 0.0f, va = 0.0f, ub = 0.0f, vb = 0.0f;
};

// LFADJUSTB: axial forces and moments of both ends taken from the two end
// sections (FLOCA 3-5 and 9-11), each end moment with the bow of the
// segment under the sections' axial force P added: for end turns ta, tb
// against the chord, -P L (4 ta - tb)/30 at end A and -P L (4 tb - ta)/30
// at end B, the work of P along the segment's cubic as its stiffness takes
// it (the geometric terms 2PL/15 and PL/30). Without it the forces would
// hold the P-delta of the chords alone: a column would stand as if its
// buckling load were higher than its tangent says, and a step near that
// load would not converge. The shears as LFADJUST. u_only: the U moments
// (4, 10) and their shears alone, as the sections give them (they give no
// axial force).
void lfadjustb(const SegTable& floca, const SegTable& floc, int iseg, float chord, const EndTurns& turns,
               int ielno, bool trace, bool u_only = false);

// The segment's local forces FLOC(iseg) re-expressed in its section axes
// turned by `turn` about the chord (a new principal angle): the shears and
// moments along U and V at both ends turn; the axial forces and torsions
// stay. The forces themselves do not change, only the axes they are read in.
void turn_segment_forces(const SegTable& floc, int iseg, float turn);

// CSLF2: FGLO(iseg) := T' FLOC(iseg) with the renewed frame.
void cslf2(const Mat12& t, int iseg, const SegTable& floc, const SegTable& fglo, bool trace);

}  // namespace members
