// A member's notices are held in the one journal with its materials' notes:
// the commit of the step publishes them, and a step the loop refuses drops
// them with its materials' notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "fio/fio.h"
#include "materials/pass_notes.h"
#include "members/member_notices.h"
#include "support/test_support.h"

namespace {

class MemberNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::reset_globals();
    path_ = kvtest::fresh_dir("member_notices") / "unit6.out";
    fio::close(6);
    ASSERT_TRUE(fio::open(6, path_.string()));
    materials::hold_pass_notes(true);
  }
  void TearDown() override {
    materials::drop_pass_notes();
    materials::hold_pass_notes(false);
    members::release_notices();
    fio::close(6);
    kv::reset_globals();
  }
  // What unit 6 received (it is closed).
  std::string unit6() {
    fio::close(6);
    return kvtest::rstrip_lines(kvtest::read_file(path_));
  }
  // Element 7's determination: its member posts a notice, its material
  // (copy 101) notes a message.
  static void determine() {
    members::hold_notices(7);
    members::post({[](const members::Notice&) { fio::write_record(6, " MEMBER NOTICE"); }});
    materials::begin_pass(101);
    materials::pass_write("(' MATERIAL NOTE')");
    materials::end_pass();
    members::release_notices();
  }

 private:
  std::filesystem::path path_;
};

TEST_F(MemberNotices, ARefusedStepDropsWhatItsDeterminationsHeldAndAKeptOnePublishesIt) {
  determine();
  EXPECT_EQ(members::held_notices(7), 1);
  materials::drop_pass_notes();  // the loop refuses the step
  EXPECT_EQ(members::held_notices(7), 0);
  members::emit_notices(7);  // (a commit would tell nothing)
  // The step again, kept: the loop's commit, then the element's.
  determine();
  materials::print_pass_notes();
  members::emit_notices(7);
  EXPECT_EQ(unit6(), " MATERIAL NOTE\n MEMBER NOTICE\n");
}

TEST(MemberPassEnd, OnlyThePassTheMemberEndsOnEndsTheSolution) {
  // Each row: which of the member's passes note the end (1) or not (0);
  // the end is told once, with the first note of the last pass, and only
  // if the last pass noted one. Outside the passes a note ends at once.
  struct Row {
    std::vector<int> noted;
    bool ends;
    const char* told;
  };
  const Row rows[] = {{{1, 0}, false, ""},
                      {{0, 1}, true, " END OF PASS 2 SECTION 1\n"},
                      {{1, 1, 1}, true, " END OF PASS 3 SECTION 1\n"},
                      {{0, 0}, false, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.noted.size());
    kv::reset_globals();
    const std::filesystem::path path = kvtest::fresh_dir("member_pass_end") / "unit6.out";
    fio::close(6);
    ASSERT_TRUE(fio::open(6, path.string()));
    members::member_passes_begin();
    for (std::size_t pass = 1; pass <= row.noted.size(); ++pass) {
      members::member_pass_begins();
      if (row.noted[pass - 1] == 0) continue;
      for (int section = 1; section <= 2; ++section) {
        const std::string text =
            " END OF PASS " + std::to_string(pass) + " SECTION " + std::to_string(section);
        members::end_solution_if_it_stands(text, text);
      }
      EXPECT_TRUE(members::end_noted_in_pass());
      EXPECT_FALSE(members::solution_ends());
    }
    members::member_passes_end();
    EXPECT_EQ(members::solution_ends(), row.ends);
    EXPECT_FALSE(members::end_noted_in_pass());
    fio::close(6);
    EXPECT_EQ(kvtest::rstrip_lines(kvtest::read_file(path)), row.told);
  }
  // Outside a member's passes: at once.
  kv::reset_globals();
  members::end_solution_if_it_stands(" AT ONCE", " AT ONCE");
  EXPECT_TRUE(members::solution_ends());
  kv::reset_globals();
}

}  // namespace
