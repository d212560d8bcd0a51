// The option protocol that every material driver runs over its model's
// routines: which routine each option calls, in what order, and when NSTATE
// is set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "base/work_array.h"
#include "materials/matdsp.h"
#include "materials/model_protocol.h"
#include "materials/model_results.h"

namespace {

using materials::MatCall;
using materials::MaterialModel;
using materials::StateCount;

// Words of the scratch property record and state copy (ZMATRX indices).
constexpr std::int64_t kProp = 1001;
constexpr std::int64_t kSta = 2001;
constexpr int kUntouched = -7;  // NSTATE before the call

std::string& log() {
  static std::string s;
  return s;
}

// Each routine notes its name; the rule also notes the step words it finds,
// moves the force to 5.0 and clears the ductility word 5.
void read(MatCall&) { log() += "read "; }
void init(MatCall&) { log() += "init "; }
void rule(MatCall& c) {
  const float* s = materials::state_words(c);
  log() += "state(" + std::to_string(static_cast<int>(s[2])) + "," + std::to_string(static_cast<int>(s[3])) + ") ";
  materials::state_words(c)[5] = 0.0f;
  c.p = 5.0f;
}
void results(MatCall&) { log() += "results "; }
void damage(MatCall&) { log() += "damage "; }
int nstate_of(const MatCall& c) { return 10 + static_cast<int>(materials::prop_words(c)[1]); }

constexpr materials::PeakWords kPeak{.p = 6, .d = 7};
constexpr materials::ResultWords kWords{.ese = 8, .pse = 9, .duct = 10, .ex = 13};

constexpr MaterialModel kPlain{.nstate = 4, .read = read, .init = init, .state = rule, .results = results,
                               .damage = damage};
constexpr MaterialModel kReadsOthers{.nstate = 4, .other_options_read = true, .read = read};
constexpr MaterialModel kSized{.nstate_of = nstate_of, .count = StateCount::unless_reading,
                               .other_options_read = true, .read = read, .init = init};
constexpr MaterialModel kOption0{.nstate = 4, .count = StateCount::option0_only, .read = read, .init = init,
                                 .init_then_state = true, .state = rule, .state_then_results = true,
                                 .results = results};
constexpr MaterialModel kStill{.nstate = 4, .still_step_nothing = true, .state = rule, .state_then_results = true,
                               .results = results};
constexpr MaterialModel kWorded{.nstate = 12, .step = {.dp = 2, .dd = 3}, .failure = {.max_duc = 2, .duct = 5},
                                .state = rule, .peak = &kPeak, .state_then_results = true,
                                .results_words = &kWords};

class MaterialModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::zero_words(kProp, 40);
    log().clear();
  }
  MatCall call(int iopt, float p = 1.0f, float pl = 0.0f, float d = 3.0f, float dl = 1.0f) {
    MatCall c;
    c.iopt = iopt;
    c.prop = kProp;
    c.sta = kSta;
    c.nstate = kUntouched;
    c.p = p;
    c.pl = pl;
    c.d = d;
    c.dl = dl;
    c.di = -1.0f;
    return c;
  }
};

TEST_F(MaterialModelTest, EachOptionCallsItsRoutinesAndSetsTheCountWhenTheModelSays) {
  kv::rzm(kProp) = 3.0f;  // PROP(1): kSized counts 13 words
  struct Case {
    const char* name;
    const MaterialModel* m;
    int iopt;
    std::string calls;
    int nstate;
  };
  const std::vector<Case> cases{
      {"option 0", &kPlain, 0, "", 4},
      {"option 1", &kPlain, 1, "read ", 4},
      {"option 2", &kPlain, 2, "init ", 4},
      {"option 3", &kPlain, 3, "state(0,0) ", 4},
      {"option 4", &kPlain, 4, "results ", 4},
      {"option 5", &kPlain, 5, "damage ", 4},
      {"option 6 reads nothing", &kPlain, 6, "", 4},
      {"option -1 reads nothing", &kPlain, -1, "", 4},
      {"option 6 reads", &kReadsOthers, 6, "read ", 4},
      {"option -1 reads", &kReadsOthers, -1, "read ", 4},
      {"option 5 without damage", &kReadsOthers, 5, "", 4},
      {"counted from the set", &kSized, 2, "init ", 13},
      {"not counted when reading", &kSized, 1, "read ", kUntouched},
      {"not counted when reading another option", &kSized, 9, "read ", kUntouched},
      {"counted at option 0 only", &kOption0, 0, "", 4},
      {"set-up goes on as a state determination", &kOption0, 2, "init state(0,0) results ", kUntouched},
      {"reading without a count", &kOption0, 1, "read ", kUntouched},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    kv::zero_words(kSta, 20);
    log().clear();
    MatCall c = call(t.iopt);
    materials::run_model(c, *t.m);
    EXPECT_EQ(log(), t.calls);
    EXPECT_EQ(c.nstate, t.nstate);
    if (t.calls.find("damage") == std::string::npos) {
      EXPECT_EQ(c.di, -1.0f);  // the dispatcher's value stands
    }
  }
}

TEST_F(MaterialModelTest, AStepThatDoesNotMoveTheSpringLeavesItAsItIs) {
  MatCall still = call(3, 1.0f, 0.0f, 2.0f, 2.0f);
  materials::run_model(still, kStill);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(still.p, 1.0f);
  MatCall moved = call(3, 1.0f, 0.0f, 2.5f, 2.0f);
  materials::run_model(moved, kStill);
  EXPECT_EQ(log(), "state(0,0) results ");
  EXPECT_EQ(moved.p, 5.0f);
}

TEST_F(MaterialModelTest, TheStepWordsAndTheFailureTestComeBeforeTheRuleAndThePeakAfterIt) {
  float* s = kv::rptr(kSta) - 1;
  float* prop = kv::rptr(kProp) - 1;
  struct Case {
    float max_duc;
    float duct;
    bool failed;
  };
  // The failure test reads the ductility the rule has not yet moved.
  const std::vector<Case> cases{{4.0f, 4.0f, true}, {4.0f, 3.9f, false}, {0.5f, 9.0f, false}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.max_duc);
    kv::zero_words(kSta, 20);
    log().clear();
    prop[2] = t.max_duc;
    s[5] = t.duct;
    s[8] = 2.5f;  // ESE(1)
    s[9] = 7.0f;  // PSE
    MatCall c = call(3, 9.0f, 2.0f, 7.0f, 3.0f);
    materials::run_model(c, kWorded);
    EXPECT_EQ(log(), "state(7,4) ");  // P - PL and D - DL were in place
    EXPECT_EQ(c.failed, t.failed);
    EXPECT_EQ(s[6], 5.0f);  // the force the rule left, at the peak D = 7
    EXPECT_EQ(s[7], 7.0f);
    EXPECT_EQ(c.ese, 2.5f);  // option 4's words after the rule
    EXPECT_EQ(c.pse, 7.0f);
  }
}

}  // namespace
