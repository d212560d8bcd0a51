// The global stiffness (or geometric stiffness) applied to a vector in double
// precision, element by element from the element records, exactly as FORM
// assembles them. The float skyline holds every term rounded once more and is
// reduced in place by the solver; residuals and Rayleigh quotients taken with
// this product carry neither rounding, which is what lets the static and eigen
// solutions be corrected on stiff or large models.
#pragma once

#include <cstdint>
#include <functional>

namespace solutions {

enum class ProductMatrix {
  stiffness,  // FORM option 1: element stiffness, the geometric stiffness subtracted when KGDATA(3) = 1
  geometric,  // FORM option 2: the separate geometric stiffness (nothing unless KGDATA(3) = 2)
};

// y = A u over all NEQ equations (u[e-1], y[e-1] for equation e); y is
// overwritten. The geometric-stiffness factor of each element is asked from
// the element (option 2), as FORM does; nothing else of the element runs.
void element_product(ProductMatrix which, const double* u, double* y);

// What one element stores along u: energy = u' A_e u, and scale = the sum of
// the magnitudes of its terms, the size of the rounding that the float terms
// of A_e carry (a rigid-body motion of the element gives an energy of that
// rounding alone).
struct ElementEnergy {
  double energy = 0.0;
  double scale = 0.0;
};

// each(e) for every element in turn, A the stiffness as element_product takes
// it (ProductMatrix::stiffness).
void element_energies(const double* u, const std::function<void(const ElementEnergy&)>& each);

}  // namespace solutions
