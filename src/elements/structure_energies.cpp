// The door's energy pass: option 10 of every element on the state in place.
// On several threads where the structure is large enough; each element writes
// only its own two words and the sums are taken after the loop in element
// order, so that they are the same to the bit for any thread count.
#include <string_view>
#include <vector>

#include "base/element_pass_context.h"
#include "base/globals.h"
#include "base/threads.h"
#include "elements/eledsp.h"
#include "elements/structure_pass.h"
#include "fio/fio.h"

namespace elements::structure {

namespace {

EleCall energy_call(int n, const StepMode& mode, const Tables& t, std::string_view label) {
  EleCall c = detail::call_for(kEleEnergy, n, mode, t, label);
  c.lecho = false;
  return c;
}

// One thread where a trace prints in the pass (its lines keep their order
// only there), where the structure is small, or where the machine has one.
int energy_threads(int nelem, bool trace) { return trace ? 1 : kv::pass_threads(nelem); }

}  // namespace

Energies energies(const StepMode& mode, const Tables& t, float* ese_pse, bool trace) {
  const int nelem = kv::ctl(kv::kNELEM);
  const std::string_view label = kv::titles().ldlabl;
  const int threads = ese_pse != nullptr ? energy_threads(nelem, trace) : 1;
  // Per element: whether its threaded run made an effect (run again in place).
  static std::vector<unsigned char> again;
  if (threads > 1) {
    again.assign(static_cast<std::size_t>(nelem), 0);
#pragma omp parallel for schedule(dynamic, 16) num_threads(threads)
    for (int n = 1; n <= nelem; ++n) {
      kv::pass::Speculation context;
      EleCall c = energy_call(n, mode, t, label);
      int ltype = 0;  // the option prints no heading: the previous type is not needed
      {
        const kv::pass::Scope scope(&context);
        eledsp(c, ltype, 0);
      }
      ese_pse[2 * (n - 1)] = c.r1;
      ese_pse[2 * (n - 1) + 1] = c.r2;
      again[static_cast<std::size_t>(n - 1)] = context.marked || context.stop_read ? 1 : 0;
    }
  }
  Energies sum;
  int ltype = 0;
  for (int n = 1; n <= nelem; ++n) {
    float r1 = 0.0f;
    float r2 = 0.0f;
    if (threads > 1 && again[static_cast<std::size_t>(n - 1)] == 0) {
      r1 = ese_pse[2 * (n - 1)];
      r2 = ese_pse[2 * (n - 1) + 1];
    } else {
      EleCall c = energy_call(n, mode, t, label);
      eledsp(c, ltype, 0);
      r1 = c.r1;
      r2 = c.r2;
      if (ese_pse != nullptr) {
        ese_pse[2 * (n - 1)] = r1;
        ese_pse[2 * (n - 1) + 1] = r2;
      }
    }
    if (trace) fio::write(6, "('   ELEMENT#',I5,'   ELASTIC SE=',1P,E13.4,'   PLASTIC SE=',1P,E13.4)", n, r1, r2);
    sum.estrn += r1;
    sum.eplas += r2;
  }
  return sum;
}

}  // namespace elements::structure
