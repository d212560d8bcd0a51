// The notes of a state pass: not held, they take effect at once; held (a step
// loop that may repeat a pass), a later pass of the same copy drops what an
// earlier one noted, and the commit prints, counts and stops for the passes
// it commits, in the order they were noted.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "materials/fixtures.h"
#include "materials/pass_notes.h"

namespace {

class PassNotes : public mtest::ScratchOutputTest {
 protected:
  void TearDown() override {
    materials::drop_pass_notes();
    materials::hold_pass_notes(false);
    mtest::ScratchOutputTest::TearDown();
  }
};

TEST_F(PassNotes, NotHeldTheyTakeEffectAtOnce) {
  materials::begin_pass(101);
  materials::pass_write("(/,' NOTE',I3)", 1);
  materials::pass_fault(kv::Fault::solution_warning, "NOTE 1");
  materials::pass_stop();
  materials::end_pass();
  EXPECT_EQ(output(), "\n NOTE  1\n");
  EXPECT_EQ(kv::fault_count().warnings, 1);
  EXPECT_NE(kv::ctl(kv::kISTOP) & 1, 0);
}

TEST_F(PassNotes, HeldOnlyTheLastPassOfEachCopyTakesEffectAtTheCommit) {
  materials::hold_pass_notes(true);
  // Copy 101: a first pass notes a message, a fault and a stop ...
  materials::begin_pass(101);
  materials::pass_write_list("FIRST PASS", 101);
  materials::pass_fault(kv::Fault::solution_warning, "FIRST PASS");
  materials::pass_stop();
  materials::end_pass();
  // ... copy 202 notes one message ...
  materials::begin_pass(202);
  materials::pass_write("(' LAST PASS',I4)", 202);
  materials::end_pass();
  // ... and copy 101 is passed again and notes nothing.
  materials::begin_pass(101);
  materials::end_pass();
  EXPECT_EQ(output(), "");
  EXPECT_EQ(kv::fault_count().warnings, 0);
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 0);

  materials::print_pass_notes();
  EXPECT_EQ(output(), " LAST PASS 202\n");
  EXPECT_EQ(kv::fault_count().warnings, 0);
  EXPECT_EQ(kv::ctl(kv::kISTOP) & 1, 0);
  // Printed once: a second commit has nothing left.
  materials::print_pass_notes();
  EXPECT_EQ(output(), " LAST PASS 202\n");
}

TEST_F(PassNotes, HeldOutsideAPassTheyTakeEffectAtOnce) {
  materials::hold_pass_notes(true);
  materials::pass_write("(' OUTSIDE')");
  EXPECT_EQ(output(), " OUTSIDE\n");
}

}  // namespace
