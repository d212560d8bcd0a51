// A thread count for the life of an object, granted in full however busy
// the machine is: the tests that compare one thread with several.
#pragma once

#include <omp.h>

#include "base/threads.h"

namespace kvtest {

class Threads {
 public:
  explicit Threads(int n) : saved_(omp_get_max_threads()), dynamic_(omp_get_dynamic()) {
    kv::fix_worker_threads(true);
    omp_set_dynamic(0);
    omp_set_num_threads(n);
  }
  ~Threads() {
    omp_set_num_threads(saved_);
    omp_set_dynamic(dynamic_);
    kv::fix_worker_threads(false);
  }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;

 private:
  int saved_;
  int dynamic_;
};

}  // namespace kvtest
