// How many threads a parallel part of the program may take: the solver
// kernels and the passes over the elements share the rule.
#pragma once

namespace kv {

// The machine's cores, or the count that the environment variable
// OMP_NUM_THREADS sets, cut to the processors that no other task is running
// on at the call (unless OMP_DYNAMIC is set: then the runtime's own rule
// applies). No result may depend on the count.
int worker_threads();

// With fixed, worker_threads() is the runtime's count, never cut: for tests
// that compare thread counts.
void fix_worker_threads(bool fixed);

}  // namespace kv
