// Element type 10 ("MR_END"): the reduced inelastic 3D beam-column. The member
// of type 9 without HINGE ends, shear data, limit codes and P-delta shears;
// a single yielded flag takes the place of the status string, and its MR2
// hinges take a member end stiffness of three times their elastic one.
#pragma once

#include "elements/eledsp.h"
#include "elements/inelastic/beam_column.h"

namespace elements {

// ELE10: the driver of type 10 for element options 1 to 14.
void ele10(EleCall& c);

namespace mr_end {

// Record words of type 10 beyond those of the family (beam_column.h).
enum Word : int {
  kA = 314,     // 12x12 REAL
  kBase = 458,  // MATSTA
};

inline constexpr int kRecordWords = 614;  // before the material state words
inline constexpr int kInputValues = 14;
inline constexpr beam_column::Layout kLayout{10, kA, kBase, true};

}  // namespace mr_end

// Type 10 in the element registry.
// A member whose bending planes are elastic or have an IA_BILN pair of law B
// with one post-yield ratio (0 included) solves each plane over the step's
// whole increment, so its state is a continuous function of it and a step
// loop can bring it into equilibrium. The flexibility hinges (HINGE, MR2,
// TAKEDA, LONG_OWJG) split the step between hinge and member by the
// committed terms, which gives the force a kink where a hinge turns back
// and makes corrections cycle about it: a model with one takes each step in
// one pass.
inline constexpr ElementType kMrEndType{
    .code = 10, .keyword = "MR_END", .nrinp = mr_end::kInputValues, .nwords = mr_end::kRecordWords,
    .driver = ele10, .lm = beam_column::kLm, .nhyst = beam_column::kNhyst, .base = mr_end::kBase,
    .lmkg = beam_column::kLmkg, .kg = beam_column::kNke, .kgdof = beam_column::kKgdof, .element_loads = true,
    .quiet_ductility = true, .repeatable_state = true};

}  // namespace elements
