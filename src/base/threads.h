// How many threads a parallel part of the program may take: the solver
// kernels and the passes over the elements share the rule.
#pragma once

namespace kv {

// The machine's cores, or the count that the environment variable
// OMP_NUM_THREADS sets, cut to the processors that no other task is running
// on at the call (unless OMP_DYNAMIC is set: then the runtime's own rule
// applies). No result may depend on the count.
int worker_threads();

// The threads a pass over nelem elements takes: 1 where a trace letter is
// on (its lines and the running sums it prints keep their order only on one
// thread) or where the structure has fewer elements than a team of threads
// costs (64; the environment variable KELVORAN_PASS_MIN_ELEMENTS sets
// another count, for the tests that compare thread counts on small decks);
// worker_threads() otherwise.
int pass_threads(int nelem);
// Sets that count from a test; 0 takes the default back.
void pass_threads_from(int elements);

// With fixed, worker_threads() is the runtime's count, never cut: for tests
// that compare thread counts.
void fix_worker_threads(bool fixed);

}  // namespace kv
