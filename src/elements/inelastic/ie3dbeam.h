// Element type 9 ("IE3DBEAM"): the inelastic 3D beam-column. An elastic member
// between rigid end zones whose bending ends (MY-A, MY-B, MZ-A, MZ-B), torsion
// and axial force are each carried by a material set run through MATDSP; it
// reports the first yield of its components, rotation capacities exceeded
// with their failure modes, and limit-state points 2 and 3.
#pragma once

#include "elements/eledsp.h"
#include "elements/inelastic/beam_column.h"

namespace elements {

// ELE09: the driver of type 9 for element options 1 to 14.
void ele09(EleCall& c);

namespace ie3dbeam {

// Record words of type 9 beyond those of the family (beam_column.h).
enum Word : int {
  kJsData = 314,  // 14 REAL: input values 15-28 (shear data of ends A and B)
  kFlp = 328,     // last limit code reported
  kFlpFlg = 329,  // 20 REAL: 1.0 once limit code k has been reported
  kA = 349,       // 12x12 REAL
  kBase = 493,    // MATSTA
};

inline constexpr int kRecordWords = 649;  // before the material state words
inline constexpr int kInputValues = 28;

}  // namespace ie3dbeam

// Type 9 in the element registry.
// A member whose bending planes are elastic or have an IA_BILN pair of law B
// with one post-yield ratio (0 included) solves each plane over the step's
// whole increment, so its state is a continuous function of it and a step
// loop can bring it into equilibrium. The flexibility hinges (HINGE, MR2,
// TAKEDA, LONG_OWJG) split the step between hinge and member by the
// committed terms, which gives the force a kink where a hinge turns back
// and makes corrections cycle about it: a model with one takes each step in
// one pass.
inline constexpr ElementType kIE3DBeamType{
    .code = 9, .keyword = "IE3DBEAM", .nrinp = ie3dbeam::kInputValues, .nwords = ie3dbeam::kRecordWords,
    .driver = ele09, .lm = beam_column::kLm, .nhyst = beam_column::kNhyst, .base = ie3dbeam::kBase,
    .lmkg = beam_column::kLmkg, .kg = beam_column::kNke, .kgdof = beam_column::kKgdof, .element_loads = true,
    .quiet_ductility = true, .repeatable_state = true};

}  // namespace elements
