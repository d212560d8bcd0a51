// The commit of every element on several threads: each element's commit
// runs on a worker with its effects captured, and the captures are replayed
// in element order, so that the report is the serial loop's to the byte.
#pragma once

#include "elements/structure_pass.h"

namespace elements::structure::detail {

// How many threads the commit may take now: 1 where it runs as the serial
// loop (a trace letter on, a small structure, a spectrum's combined forces,
// notices held in the journal, one thread to take).
int commit_threads(const StepMode& mode);

// Option 5 of every element on threads workers, replayed in element order
// with e.after(n) after element n's effects.
void commit_on_threads(int threads, const StepMode& mode, const Tables& t, const Each& e);

}  // namespace elements::structure::detail
