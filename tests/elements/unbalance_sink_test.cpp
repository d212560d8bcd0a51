// Where an element's state option adds the nodal forces it cannot carry: the
// step loop's double vector where the call hands one (the call then says the
// element added to it), FUNBAL (the REAL vector at CONTRL word 65) where it
// hands none, nowhere where no solution reserved FUNBAL. Three unbalances of
// one equation, 3E8, 1 and -3E8, leave 1 in double and 0 in REAL.
#include <gtest/gtest.h>

#include <vector>

#include "base/globals.h"
#include "base/work_array.h"
#include "elements/eledsp.h"

namespace {

constexpr std::int64_t kFunbal = 100;  // ZMATRX word of FUNBAL's first equation

struct Row {
  const char* name;
  bool loop_vector;    // the call hands the loop's vector
  bool funbal;         // FUNBAL is reserved
  bool sink;           // the sink takes the forces
  double in_vector;    // equation 2 of the loop's vector after the three adds
  float in_funbal;     // equation 2 of FUNBAL after them
  bool told;           // the call says the element added
};

const Row kRows[] = {
    {"loop_vector_in_double", true, true, true, 1.0, 0.0f, true},
    {"funbal_in_real", false, true, true, 0.0, 0.0f, false},
    {"nothing_reserved", false, false, false, 0.0, 0.0f, false},
};

TEST(UnbalanceSink, TakesTheForcesWhereTheCallSays) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    kv::reset_globals();
    kv::ctl(kv::kNEQ) = 3;
    kv::zero_words(kFunbal, 3);
    kv::ctl(kv::kSolVector65) = r.funbal ? static_cast<std::int32_t>(kFunbal) : 0;
    std::vector<double> loop(3, 0.0);
    elements::EleCall c;
    c.iopt = elements::kEleState;
    if (r.loop_vector) c.unbalance = loop.data();
    const elements::UnbalanceSink sink(c);
    EXPECT_EQ(static_cast<bool>(sink), r.sink);
    if (sink) {
      for (const float f : {3.0e8f, 1.0f, -3.0e8f}) sink.add(2, f);
    }
    EXPECT_EQ(loop[1], r.in_vector);
    EXPECT_EQ(loop[0], 0.0);
    EXPECT_EQ(static_cast<float>(kv::rzm(kFunbal + 1)), r.in_funbal);
    EXPECT_EQ(c.unbalanced, r.told);
    if (sink) {
      EXPECT_EQ(sink.at(2), r.loop_vector ? 1.0f : 0.0f);
    }
  }
}

}  // namespace
