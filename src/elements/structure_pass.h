// The one door between the step loops and the structure as a whole: a
// state determination of every element, the formation of the tangent with
// the members' unsymmetric remainder, the other passes over the elements
// (commit, reports) and the journal of the notices a trial state holds.
// A loop talks to the elements through it alone; what it needs of a pass
// comes back in the call's result, never through a control word.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/step_mode.h"
#include "elements/eledsp.h"
#include "elements/form.h"
#include "elements/stability_element.h"

namespace elements::structure {

using TangentRemainder = stability::TangentRemainder;
using TangentRemainders = std::vector<TangentRemainder>;

// Where the elements find the step: the ZMATRX indices of the displacement
// and load tables they read, and the displacements in double where the loop
// holds them (step: they are the step's increment).
struct Tables {
  std::int64_t idisp = 0;
  std::int64_t iload = 0;
  const double* udisp = nullptr;
  bool udisp_step = false;
};

// What a state determination of the structure found.
struct Determined {
  bool failed = false;           // a component lost its force to its failure rule
  bool tangent_changed = false;  // an element's tangent changed: form the stiffness again
  bool unbalanced = false;       // an element added to the unbalance handed in
  int threads = 1;               // the threads it ran on (never a cause of another result)
};

// Option 4 of every element in order, each from its committed state, with
// the loop's mode. Where the loop holds its notes and no trace is asked for,
// the elements are determined on several threads: an element whose
// determination would touch anything another element reads (a note, a
// record, a stop) is determined again in place, in element order, and the
// unbalance is added in element order, so every result is the same for any
// count of threads. unbalance: the loop's NEQ sums in double that take the
// elements' unbalance (null: FUNBAL takes it); formed: the stiffness memory
// that lists the elements whose matrix may change (null: none).
Determined determine(const StepMode& mode, const Tables& t, double* unbalance, StiffnessMemory* formed = nullptr);
// The sizes of the forces the elements' trial states put on each equation
// (sizes: n doubles, by equation 0-based), as the last state determination
// stored them: nothing is determined again. A type that tells none adds
// nothing.
void force_sizes(double* sizes, std::size_t n);
// For tests: the least count of elements that determine runs on several
// threads (0: 64, or what KELVORAN_PASS_MIN_ELEMENTS says).
void parallel_from(int elements);

// How a formation of the stiffness runs: FORM's option (1: the tangent with
// the geometric stiffness its options say, 2: the geometric stiffness
// apart); gather: the members' unsymmetric remainders are gathered anew (the
// last ones stand otherwise); changed: only the columns of the elements
// listed there are formed again (form_changed).
struct FormCall {
  int iopt = 1;
  bool gather = false;
  StiffnessMemory* changed = nullptr;
};
// The stiffness formed with the loop's mode; the caller gets back the
// members' unsymmetric remainders as the last gathering left them.
const TangentRemainders& form(const StepMode& mode, const FormCall& f = {});
// The remainders as the last gathering left them.
const TangentRemainders& remainder();

// What the energy option found over the structure: the elements' elastic
// and plastic strain energies summed in double, in element order.
struct Energies {
  double estrn = 0.0;
  double eplas = 0.0;
};
// Option 10 of every element on the state in place: each element's ESE and
// PSE into its two words of ese_pse (where given: the commit of the same
// state takes them from there instead of finding them again); trace prints
// an element's two words after it.
Energies energies(const StepMode& mode, const Tables& t, float* ese_pse, bool trace = false);

// Another option of every element in order (commit, ductility, maxima,
// damage): print is the report switch, lhead bit 0 prints the page header
// on a change of type; energies (two words an element, the energy option's
// ESE and PSE of the state in place) go to each where given; after(n) runs
// after element n where given.
struct Each {
  bool print = false;
  int lhead = 0;
  const float* energies = nullptr;
  void (*after)(void* context, int element) = nullptr;
  void* context = nullptr;
};
void each(int iopt, const StepMode& mode, const Tables& t, const Each& e = {});
// The commit of every element: option 5 as each() runs it.
void commit(const StepMode& mode, const Tables& t, const Each& e = {});
// The first element, in element order, whose critical-load word reaches 1.0
// (option 11 with the report switch off); 0 when none does.
int first_critical(const StepMode& mode, const Tables& t);

// For each element (prev[n - 1] for element n) the type eledsp compares its
// own with to print a page header and tell a change of type: that of the
// last element before it whose record was not skipped, 0 for none. Known
// before a pass, so that elements need not run in order to know it.
void previous_types(std::vector<int>& prev);

// The journal of the notices a trial state holds. hold(true): a loop that
// may determine a step again holds what its materials note until the pass
// it keeps; keep() publishes what the kept pass noted, refuse() drops what
// every held pass noted (a refused step, the loop's end).
void hold(bool on);
void keep();
void refuse();
// Whether the kept passes noted anything (an event of the trial state), and
// whether one noted a stop of the solution.
bool notices_held();
bool stop_pending();

namespace detail {
// The call of option iopt for element n, with the loop's mode and tables.
EleCall call_for(int iopt, int n, const StepMode& mode, const Tables& t, std::string_view label);
}  // namespace detail

}  // namespace elements::structure
