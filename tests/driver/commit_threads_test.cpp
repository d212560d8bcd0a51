// The commit of every element on several threads writes what the serial
// commit writes, to the byte: the one-thread run of the same deck is the
// oracle. KELVORAN_PASS_MIN_ELEMENTS=1 puts every deck's commit on the threads,
// and OMP_DYNAMIC=false makes the runtime give the count asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The environment of the runs in its scope.
class Threads {
 public:
  explicit Threads(int n) {
    setenv("OMP_NUM_THREADS", std::to_string(n).c_str(), 1);
    setenv("OMP_DYNAMIC", "false", 1);
    setenv("KELVORAN_PASS_MIN_ELEMENTS", "1", 1);
  }
  ~Threads() {
    unsetenv("OMP_NUM_THREADS");
    unsetenv("OMP_DYNAMIC");
    unsetenv("KELVORAN_PASS_MIN_ELEMENTS");
  }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;
};

// Every file a run left (the output, the console, the limit and history
// files), time stamps masked, by name.
std::map<std::string, std::string> files_of(const kvtest::RunResult& r) {
  std::map<std::string, std::string> files;
  for (const auto& f : fs::directory_iterator(r.dir)) {
    const std::string name = f.path().filename().string();
    if (name == "input.dat" || name == "answers.txt") continue;
    files[name] = kvtest::mask_volatile(kvtest::read_file(f.path()));
  }
  return files;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

kvtest::RunResult run_at(const std::string& deck, int threads) {
  const Threads env(threads);
  return kvtest::run_deck(kvtest::read_file(kvtest::case_path(deck)), "commit_threads");
}

// Decks whose commits print: beam-columns yielding and past their rotation
// and shear capacities, braces past their elongation, a stability member
// with its limit events and limit files, walls, R/C members, and a frame of
// many elements under a record.
TEST(CommitThreads, EveryFileOfARunIsTheOneThreadRunsToTheByte) {
  const char* decks[] = {
      "ie3dbeam_two_columns_capacity.dat", "ie3dbeam_rotation_capacity.dat", "ie3dbeam_interaction_shear.dat",
      "sol4_brace_elongation.dat",         "stability2_sol4_local_buckling.dat", "energy_shear_wall.dat",
      "energy_rc_member.dat",              "ie3dbeam_sol2_yielding_frame.dat",
  };
  for (const char* deck : decks) {
    SCOPED_TRACE(deck);
    const auto one = files_of(run_at(deck, 1));
    ASSERT_TRUE(one.count("output.out"));
    for (int threads : {4}) {
      SCOPED_TRACE(threads);
      const auto many = files_of(run_at(deck, threads));
      ASSERT_EQ(many.size(), one.size());
      for (const auto& [name, text] : one) {
        ASSERT_TRUE(many.count(name)) << name;
        EXPECT_TRUE(many.at(name) == text) << name;
      }
    }
  }
}

// Two equal columns, each of two IE3DBEAM elements with an IA_BILN hinge at
// the mid joint, pushed alike: elements 2 and 4 (the upper ones) yield in
// the same step and pass their plastic rotation capacity of 0.02 in the same
// step. By statics on the upper element's base (as the one-column deck):
// plastic rotation 0.016944 at 1.10 H (step 3), 0.025415 at 1.15 H (step 4).
// Each point goes to the lower-numbered element whatever thread ran first,
// and only the capacity message of the element that holds point 3 is told;
// both yields are.
TEST(CommitThreads, TwoElementsPastTheSameLimitInOneStepLeaveItToTheLowerNumberAtAnyThreadCount) {
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    const auto r = run_at("ie3dbeam_two_columns_capacity.dat", threads);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string& o = r.output;
    EXPECT_EQ(count_of(o, "INELASTIC ROTATION IN MY"), 1) << o;
    EXPECT_NE(o.find(" * ELEMENT     2 INELASTIC ROTATION IN MY  DIR. AT END A   =  0.2542E-01 > PLASTIC ROTATION \n"
                     " CAPACITY OF   0.2000E-01AT STEP =    4\n"),
              std::string::npos)
        << o;
    EXPECT_NE(o.find(" %9 % LIMIT STATE POINT 3 DEFINED DUE TO ELEMENT NO     2 AT STEP=    4"), std::string::npos);
    EXPECT_NE(o.find(" %8 % LIMIT STATE POINT 2 DEFINED DUE TO ELEMENT NO     2 AT STEP=    2"), std::string::npos);
    EXPECT_EQ(count_of(o, "LIMIT STATE POINT"), 2);
    for (const char* yield : {"**** IA_BILN ELEMENT          2 YIELD AT END A", "**** IA_BILN ELEMENT          4 YIELD AT END A"})
      EXPECT_EQ(count_of(o, yield), 1) << yield;
  }
}

}  // namespace
