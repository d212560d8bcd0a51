// The state determination of the elements runs on several threads where it
// may: every report must be the same, byte for byte, as the run on one
// thread gives (the one-thread run is the oracle: the loop there is the
// element-by-element one of old). Each deck runs as a whole program with
// OMP_NUM_THREADS set, the runtime's count taken as it stands
// (OMP_DYNAMIC=false), and the pass on several threads for any model size
// (KELVORAN_PASS_MIN_ELEMENTS=1), so that small decks take that path too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../bench/yielding_frame_deck.h"
#include "support/test_support.h"

namespace {

// Sets an environment variable for the life of the object.
class Env {
 public:
  Env(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name); v != nullptr) {
      had_ = true;
      old_ = v;
    }
    setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

kvtest::RunResult run_on(const std::string& deck, int threads, const std::string& tag) {
  const Env n("OMP_NUM_THREADS", std::to_string(threads));
  const Env dynamic("OMP_DYNAMIC", "false");
  const Env least("KELVORAN_PASS_MIN_ELEMENTS", "1");
  return kvtest::run_deck(deck, tag + "_t" + std::to_string(threads));
}

std::string small_yielding_frame() {
  kvbench::YieldingFrame f;
  f.storeys = 2;
  f.bays = 2;
  f.steps = 80;
  f.iprint = 20;
  return kvbench::yielding_frame_deck(f);
}

struct Case {
  const char* name;
  std::string deck;
};

// Decks of the families whose determination has effects or reads what
// others wrote: hinged beam-columns that yield (a frame under a record), R/C
// members pushed (limit states held and published), a steel box column under
// a record, a wall and a brace shaken, and a softening spring that stops the
// solution.
TEST(ElementThreads, ReportsAreTheSameOnOneAndFourThreads) {
  const Case cases[] = {
      {"yielding_frame", small_yielding_frame()},
      {"rc_two_storey", kvtest::read_file(kvtest::case_path("rc_member_sol4_two_storey_frame.dat"))},
      {"stability_dynamics", kvtest::read_file(kvtest::case_path("stability_dynamics.dat"))},
      {"wall_shaken", kvtest::read_file(kvtest::case_path("shear_wall_sol2_open_shear2_shaken.dat"))},
      {"brace_shaken", kvtest::read_file(kvtest::case_path("brace_shaken.dat"))},
      {"softening_stop", kvtest::read_file(kvtest::case_path("sol4_softening_stop.dat"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kvtest::RunResult one = run_on(c.deck, 1, c.name);
    ASSERT_FALSE(one.output.empty());
    const kvtest::RunResult many = run_on(c.deck, 4, c.name);
    EXPECT_EQ(many.status, one.status);
    EXPECT_TRUE(kvtest::mask_volatile(many.output) == kvtest::mask_volatile(one.output));
    EXPECT_TRUE(kvtest::mask_volatile(many.console) == kvtest::mask_volatile(one.console));
  }
}

}  // namespace
