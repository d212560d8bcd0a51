// The element dispatcher ELEDSP, the element option protocol and the element
// records. Everything outside the element library reaches the element drivers
// through eledsp() only.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/globals.h"
#include "base/step_mode.h"
#include "base/work_array.h"
#include "elements/element_type.h"

namespace elements {

using StepMode = kv::StepMode;

// Element option codes.
enum EleOption : int {
  kEleCheck = 1,       // check, echo, LM, element stiffness, spring set-up (structure input)
  kEleGeom = 2,        // geometric stiffness current at IZKG, factor PGEOM
  kEleStiff = 3,       // tangent stiffness current at IZKE
  kEleState = 4,       // state determination, nodal forces into the CONTRL word 65 vector
  kEleCommit = 5,      // commit the trial state and print the forces
  kEleLoads = 6,       // element loads into fixed-end forces and joint loads
  kEleHistWrite = 7,   // write the history record to unit IUNIT
  kEleHistRead = 8,    // read the history record back and print it
  kEleNState = 9,      // count the material state words (NHYST)
  kEleEnergy = 10,     // strain energies into R1, R2
  kEleDuct = 11,       // ductility and excursion report, R4
  kEleMaxima = 12,     // report of the element's maximum values
  kEleReset = 13,      // zero forces and maxima, reset the springs
  kEleDamage = 14,     // damage index into R3
};

// An element's own list of the unbalance it adds, (equation, value) in the
// order added, where a pass that runs elements on several threads hands one:
// the pass adds the lists into its sums in element order afterwards, the same
// additions in the same order as adding them in place. Its room is the
// pass's; an add beyond it sets overflow (the pass then determines the
// element again in place).
struct UnbalanceList {
  struct Add {
    int eq;
    double value;
  };
  Add* at = nullptr;
  int size = 0;
  int capacity = 0;
  bool overflow = false;
};

// The data of one ELEDSP call as the driver sees them. The model tables, counts
// and switches are read from CONTRL and TITLES directly.
struct EleCall {
  int iopt = 0;                    // in
  int ielno = 0;                   // in: element number (place in ELETAB)
  int type = 0;                    // set by eledsp: record word 0
  StepMode mode;                   // in (options 3, 4): what the step loop does
  std::int64_t p = 0;              // set by eledsp: ZMATRX index of record word 0
  bool typchg = false;             // set by eledsp: type differs from the caller's previous
  bool lecho = false;              // in: echo (option 1) or report switch
  bool failed = false;             // out (option 4): set where a component lost its force to
                                   // its failure rule in the state (the caller clears it)
  bool reform = false;             // out (option 4): the element's next option 3 may give another
                                   // matrix (its tangent changed, or it keeps one of a trial state)
  bool tangent_changed = false;    // out (option 4): the element's tangent changed in the state:
                                   // the loop forms the stiffness again before its next solve
  int nback = 0;                   // out (option 1): record words not needed
  std::string_view label;          // in: the record's label (option 13: the command line)
  float r1 = 0.0f, r2 = 0.0f, r3 = 0.0f, r4 = 0.0f;  // in/out result words
  // in (commit): what the energy option found for the state being committed
  // (its ESE and PSE), where the caller kept them
  bool energies_known = false;
  float known_ese = 0.0f, known_pse = 0.0f;
  int nd = 0;                      // out: record word 1
  int kgdof = 0;                   // out: order of the geometric stiffness, 0 for none
  float pgeom = 0.0f;              // in/out: factor of the geometric stiffness (option 2)
  const float* rinput = nullptr;   // in (option 1): RINPUT, 1-based (rinput[1..NRINP])
  bool lkg = false;                // out: the element has a geometric stiffness to assemble
  std::int64_t idisp = 0;          // in: ZMATRX index of the displacement table
  std::int64_t iload = 0;          // in: ZMATRX index of the second (load) table
  const double* udisp = nullptr;   // in: the displacement table in double (NEQ x NLC), where the
                                   // solution holds it: end forces are formed from it
  bool udisp_step = false;         // in: udisp is a step's increment (NEQ): the members' axial
                                   // forces alone are formed from it
  double* unbalance = nullptr;     // in (option 4): the step loop's NEQ vector (0-based) that takes
                                   // the element's unbalance in double; null: FUNBAL takes it
  bool unbalanced = false;         // out (option 4): the element added to that vector
  UnbalanceList* unbalance_list = nullptr;  // in (option 4): where the adds go in place of
                                            // `unbalance`, where the pass hands one
  int nhyst = 0;                   // out: material state words of the element
};

// Option 4 leaves the element's resisting end forces in its record and adds
// to the loop's vector its unbalance: those forces less what the tangent it
// last returned (option 3) predicts for its increment, so that the loop's
// residual is the step's load less the matrix times the increment less the
// unbalance. An element that stays on that tangent adds exactly nothing.
//
// Where option 4 adds the nodal forces an element cannot carry, by equation
// (1..NEQ): the step loop's double vector where the call hands one, otherwise
// FUNBAL, the REAL vector at CONTRL word 65 (none where no solution reserved it).
// An element makes one only where it adds: the call then tells the loop so.
class UnbalanceSink {
 public:
  explicit UnbalanceSink(EleCall& c) {
    if (c.unbalance_list != nullptr) {
      l_ = c.unbalance_list;
      c.unbalanced = true;
    } else if (c.unbalance != nullptr) {
      d_ = c.unbalance;
      c.unbalanced = true;
    } else if (kv::ctl(kv::kSolVector65) > 0) {
      f_ = kv::rptr(kv::ctl(kv::kSolVector65));
    }
  }
  explicit operator bool() const { return d_ != nullptr || f_ != nullptr || l_ != nullptr; }
  void add(int eq, double f) const {
    if (l_ != nullptr) {
      if (l_->size < l_->capacity) {
        l_->at[l_->size++] = {eq, f};
      } else {
        l_->overflow = true;
      }
    } else if (d_ != nullptr) {
      d_[eq - 1] += f;
    } else {
      f_[eq - 1] += static_cast<float>(f);
    }
  }
  // What the equation holds so far (for the trace, which a pass on several
  // threads never runs: it has no sum to read).
  float at(int eq) const {
    if (l_ != nullptr) return 0.0f;
    return d_ != nullptr ? static_cast<float>(d_[eq - 1]) : f_[eq - 1];
  }

 private:
  UnbalanceList* l_ = nullptr;
  double* d_ = nullptr;
  float* f_ = nullptr;
};

// Record word k (0-based as the layouts count) of the element of a call.
inline kv::IntWord rec_int(const EleCall& c, int k) { return kv::izm(c.p + k); }
inline kv::RealWord rec_real(const EleCall& c, int k) { return kv::rzm(c.p + k); }

// Where an element's packed matrices and location vectors lie in its record:
// what FORM assembles after element options 3 and 2. Indices are ZMATRX
// indices, 0 (and orders 0) where the element has none.
struct ElementMatrices {
  int nd = 0;                // order of the stiffness
  std::int64_t izke = 0;     // packed stiffness
  std::int64_t izlm = 0;     // its location vector
  int kgdof = 0;             // order of the geometric stiffness
  std::int64_t izkg = 0;     // packed geometric stiffness (for a unit axial load)
  std::int64_t izlmkg = 0;   // its location vector
};

// The matrices of element ielno as its record holds them now; no driver is
// called. An element of a type without a driver has none.
ElementMatrices element_matrices(int ielno);

// ELEDSP: ltype is the caller's previous element type (set to this element's
// type on return); lhead bit 0 prints the page header on a change of type.
// An unavailable type prints " ELEMENT n IS NOT AVAILABLE" and leaves the
// outputs but nhyst (0) as they were.
void eledsp(EleCall& c, int& ltype, int lhead);

// "RELEASE" with "ELEMENT": option 13 for every element in ascending order, the
// command line as the label, a previous-type word cleared before the loop.
void reset_all_elements(std::string_view command);

}  // namespace elements
