// The segmented member procedure: a member cut into NSEG straight segments,
// their internal degrees of freedom condensed onto the 12 end degrees of
// freedom. One skeleton serves every section family: the set-up (DOF table,
// segment lengths, half-sine imperfection, assembly, condensation) and the
// state determination (internal solve, segment loop, force recovery,
// stiffness parameter, recondensation). What varies comes through the
// family object a section family supplies (MemberFamily): its sections, how
// they sit on a segment, and its own steps (limit events, messages, totals).
//
// Everything in member axes: x, y across the member, z along it from end A.
// The 12 end values: x, y, z translation and rotation about x, y, z at end A,
// then at end B.
#pragma once

#include <array>

#include "base/step_mode.h"
#include "members/member_views.h"
#include "members/section_state.h"
#include "members/segment_kinematics.h"

namespace members {

// Views of the member record arrays the procedure works on (each section
// family binds its own record's).
struct MemberArrays {
  int nseg = 0;
  Col idofr, irotr, beta, ulpe, vlpe;
  EndCoords zseg;
  Col slen, dtot, dinc, dimp, chord;
  SegTable reserved, floc, fglo, dglo, dcos, dcos0;
  Square asato, eeasat, te, asat;
  float* asath = nullptr;  // skyline terms, position 1 first
  Col mdr;
  Col dfinc, fint, xv, rv;
  SegMatrices sks;
  Col eccx, eccy;
  Col betam;  // mean of the two end angles (nodal-end sections only)
};

// How a family's sections sit on a segment.
enum class SectionLayout {
  // One section per segment, from the segment's average deformation.
  average,
  // A section at both ends of every segment (from the end deformations, end 1
  // then end 2): the segment frame turns by the mean of the two end angles
  // (kept in betam), the segment's end forces come from the two sections and
  // its stiffness from both ends' rigidities.
  nodal_ends,
};

// The curvature totals a family may keep per segment (about U and V).
struct CurvatureTotals {
  Col cu, cv;
  void clear(int iseg) const { cu(iseg) = cv(iseg) = 0.0f; }
  void add(int iseg, float dcu, float dcv) const {
    cu(iseg) += dcu;
    cv(iseg) += dcv;
  }
};

struct MemberCall;

// A family's fibre mesh, for the set-up trace.
struct SectionMesh {
  int nump = 0;
  Col u, v, area, flen;
};
void trace_section_mesh(const SectionMesh& mesh, int ielno);

// What a section family supplies to the skeleton: its sections, how they sit
// on a segment, and its own steps around the skeleton's (its checks and limit
// events with their messages, its own per-segment words). The skeleton knows
// nothing of a family beyond this; a family without steps of its own uses
// the class as it stands.
class MemberFamily {
 public:
  MemberFamily(SegmentSection& section, SectionLayout layout) : section_(section), layout_(layout) {}
  virtual ~MemberFamily() = default;
  MemberFamily(const MemberFamily&) = delete;
  MemberFamily& operator=(const MemberFamily&) = delete;

  SegmentSection& section() const { return section_; }
  bool nodal_ends() const { return layout_ == SectionLayout::nodal_ends; }

  // Set-up, trace on: the family's own lines ahead of the skeleton's.
  virtual void trace_setup(const MemberCall& c) const { (void)c; }
  // Set-up: segment iseg's own words cleared.
  virtual void clear_segment(int iseg) const { (void)iseg; }
  // State determination: segment iseg's deformation increments, before its
  // sections are evaluated.
  virtual void segment_deformed(int iseg, const EndDeformation& d) const {
    (void)iseg;
    (void)d;
  }
  // State determination: after segment iseg's sections (checks and events).
  virtual void segment_evaluated(const MemberCall& c, int iseg, const EndDeformation& d) const {
    (void)c;
    (void)iseg;
    (void)d;
  }
  // Where the step is brought into equilibrium, the sections at the segment
  // ends take the segment's own axial strain: whether it splits between them
  // so that both carry one axial force (else each takes the chord's strain
  // and the segment carries the mean of theirs).
  virtual bool ends_split_segment_strain() const { return false; }
  // Where the step is brought into equilibrium: whether segment-average
  // sections step the moment gradient along their segments by the committed
  // segment stiffness in every pass (else by the stiffness of the pass
  // before, so that a step that turns back from a peak takes the stiffness
  // its sections unload with).
  virtual bool gradient_by_committed_stiffness() const { return false; }
  // Else, in a member with internal joints: whether a segment takes the
  // stiffness of the pass before only where its section ended that pass
  // stiffer (a step back from a peak), keeping the committed one where its
  // section yields within the step, so that the forces follow the
  // increments without a jump and a time history settles as its step
  // shrinks (else every segment takes the pass's).
  virtual bool gradient_by_risen_stiffness() const { return false; }
  // Else: whether a segment whose section gives its mean moment steps its
  // moment gradient by the committed stiffness scaled by the section's own
  // secant over the step (the mean moment's change the section hands back
  // against the change the committed stiffness gave it), so that a yielded
  // segment reversed in one step unloads and yields back with its gradient
  // as it would in many steps.
  virtual bool gradient_by_step_secant() const { return false; }
  // The elastic bending rigidities of segment iseg's section (about U and
  // V), which step its moment gradient where the committed stiffness holds
  // none in a plane; false where the family keeps none.
  virtual bool elastic_rigidities(int iseg, float& eiu, float& eiv) const {
    (void)iseg, (void)eiu, (void)eiv;
    return false;
  }
  // Where the step is brought into equilibrium, a lone segment-average
  // segment whose section may yield within the step: its section's
  // curvature and moment changes over the step (dc, dm), and the family's
  // words (row iseg of `kept`, words 1-7) that keep the segment's steps: the
  // last one's curvature change, its gradient's change by the section's
  // rigidity and its section's tangent rigidity at its end, then the step
  // before's curvature and gradient changes, then the gradient's slope at
  // the last step's start along its predicted path and whether it had one
  // (1.0). False where the family keeps
  // none (the gradient then keeps the stiffness it was stepped with).
  virtual bool yield_share_words(int iseg, float& dc, float& dm, SegTable& kept) const {
    (void)iseg, (void)dc, (void)dm, (void)kept;
    return false;
  }
  // Where the step is brought into equilibrium: whether every segment's
  // axial strain takes its chord's stretch as it turns (else only that of a
  // segment-average member of one segment). Sections whose passes correct
  // linearly across a closing crack keep to the increments along the chord.
  virtual bool axial_strain_by_chord_length() const { return false; }
  // State determination: the stiffness parameter sp just formed.
  virtual void stiffness_parameter(const MemberCall& c, float sp) const {
    (void)c;
    (void)sp;
  }

 private:
  SegmentSection& section_;
  SectionLayout layout_;
};

// The set's member words the procedure reads (copies taken at every call).
struct MemberWords {
  int nseg = 1;
  float small = 0.0f;       // length of the four short segments; <= 0: XL/NSEG
  float ratix0 = 0.0f;      // out-of-straightness in x and y as fractions of XL
  float ratiy0 = 0.0f;
  int iecop = 0;            // 1: the ends act at the eccentric loading points
  int istif = 1;            // segment stiffness option
  int iauto = 0;            // 1: stiffness parameter and buckling check
  float qrnee = 1.0f;       // divisor of the displacement norm
  float ulp = 0.0f;         // loading-point offsets from the section library (iecop 1)
  float vlp = 0.0f;
  bool offsets_from_origin = false;  // set-up measures the offsets from the mesh origin,
                                     // not from the section's tangent centroid
};

// The scalars the material driver keeps in its state words 79-86 between calls.
struct MemberState {
  float xl = 0.0f;       // member length (79)
  int nsky = 0;          // stored terms of the skyline member matrix (80)
  int iupd = 0;          // mode word (81)
  float fnorm0 = 0.0f;   // reference force norm (82)
  float work0 = 0.0f;    // reference work (83)
  float sp = 0.0f;       // stiffness parameter (84)
  int ncall = 0;         // state determinations since set-up, at most 5 (85)
  float rneee = 0.0f;    // displacement norm over QRNEE (86)
};

// One call's context.
struct MemberCall {
  int ielno = 0;
  bool trace = false;
  float* state = nullptr;  // the limit word FLP (material state word 98)
  float* state2 = nullptr; // a family's second limit word (99), where it keeps one
  kv::StepMode mode;       // what the step loop does (a state determination's)
  // The step's increments of the member's end displacements (member order,
  // 0-based 12) as the tangent it started from predicts them; null where the
  // loop gives none.
  const float* predicted_ends = nullptr;
};

// Set-up of the member on a cleared record whose sections are set up (mesh
// and fibre states). Leaves the condensed end stiffness in EEASAT (at the
// loading points when iecop is 1) and the limit word at 0.
void member_setup(const MemberArrays& m, const MemberWords& w, MemberState& s,
                  const MemberFamily& family, const MemberCall& c);

// State determination for the end increments in DINC(1..12): the end forces
// come back in p, the new stiffness in EEASAT.
void member_state(const MemberArrays& m, const MemberWords& w, MemberState& s,
                  const MemberFamily& family, const MemberCall& c, std::array<float, 12>& p);

}  // namespace members
