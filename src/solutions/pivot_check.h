// The second look at a pivot that kept only rounding in the float
// elimination of the structure's stiffness, taken in double against the
// element stiffnesses (as the static and eigen corrections are).
#pragma once

#include "solvers/skyline_solver.h"

namespace solutions {

// For a reduction of the stiffness formed by FORM option 1 whose equation i
// is the structure's equation i (from equation 1: all solved equations, or the
// condensed and free ones). The motion along equation j that the equations
// before it leave free (x_j = 1, the others solved from them) is found with the
// float factors and refined against the element-by-element product; its
// pivot is the product's row j. The equation has stiffness when elements
// that store more along that motion than the rounding of their own terms
// carry a fair share of the pivot: a mechanism moves every element as a
// rigid body or along a tangent of 0, however stiff the elements are along
// other motions, while a sound model whose members are axially rigid bends
// them.
class ElementPivotCheck final : public solvers::PivotCheck {
 public:
  double recheck(int j, solvers::SkylineMatrix k) const override;
};

}  // namespace solutions
