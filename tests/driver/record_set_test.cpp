// The record-set study of docs/ runs as its page says: its scripts make the
// records and one deck per record and scale, run them in parallel and collect
// a line of peak drifts per run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Drifts {
  std::string status;
  double storey1 = -1.0;
  double storey2 = -1.0;
};

TEST(RecordSetStudy, ScriptsRunEveryDeckAndCollectItsPeakDrifts) {
  const fs::path scripts = fs::path(KELVORAN_EXAMPLES).parent_path() / "docs" / "record_set";
  const fs::path dir = kvtest::fresh_dir("record_set");
  const std::string run = "cd '" + dir.string() + "' && '" + (scripts / "make_records.sh").string() + "' && '" +
                          (scripts / "make_decks.sh").string() + "' 0.0 0.5 && KELVORAN='" + KELVORAN_EXE + "' '" +
                          (scripts / "run_all.sh").string() + "' 4 && '" + (scripts / "peak_drifts.sh").string() +
                          "' > drifts.txt";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;

  std::map<std::string, Drifts> runs;
  std::istringstream in(kvtest::read_file(dir / "drifts.txt"));
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string name;
    Drifts d;
    f >> name >> d.status >> d.storey1 >> d.storey2;
    runs[name] = d;
  }
  // Five records at two scales.
  ASSERT_EQ(runs.size(), 10u) << kvtest::read_file(dir / "drifts.txt");
  for (const auto& [name, d] : runs) {
    EXPECT_EQ(d.status, "0") << name;
    if (name.ends_with("_x0.0")) {
      // A record scaled to nothing moves nothing.
      EXPECT_EQ(d.storey1, 0.0) << name;
      EXPECT_EQ(d.storey2, 0.0) << name;
    } else {
      // Equal storeys, the lower one carrying both floors' inertia: it drifts
      // more than the upper one.
      EXPECT_GT(d.storey2, 0.0) << name;
      EXPECT_GT(d.storey1, d.storey2) << name;
    }
  }
}

fs::path scripts() { return fs::path(KELVORAN_EXAMPLES).parent_path() / "docs" / "record_set"; }

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Runs a shell command in dir; its exit status, standard error in err.txt.
int in_dir(const fs::path& dir, const std::string& command) {
  const std::string run = "cd '" + dir.string() + "' && (" + command + ") 2> err.txt";
  const int rc = std::system(run.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool holds_line(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(line, 0) == 0) return true;
  return false;
}

// A record's point count is its values, however many a line holds ("3*0.0"
// being three), and its step the one given or the one its titles state; the
// analysis steps 0.005 s or the record's finer step, to the record's last
// point, (NPTS - 1) DT.
struct DeckCase {
  const char* name;
  const char* record;
  const char* option;  // make_decks.sh's options before the scale
  const char* npts_line;
  const char* dt_line;
  const char* time_line;
};

std::ostream& operator<<(std::ostream& os, const DeckCase& c) { return os << c.name; }

class RecordSetDecks : public ::testing::TestWithParam<DeckCase> {};

TEST_P(RecordSetDecks, CountValuesAndTakeTheRecordsStep) {
  const DeckCase& c = GetParam();
  const fs::path dir = kvtest::fresh_dir(std::string("record_set_") + c.name);
  write_file(dir / "records" / "r.txt", c.record);
  ASSERT_EQ(in_dir(dir, "'" + (scripts() / "make_decks.sh").string() + "' " + c.option + " 1.0"), 0)
      << kvtest::read_file(dir / "err.txt");
  const std::string deck = kvtest::read_file(dir / "runs" / "r_x1.0" / "study.dat");
  EXPECT_TRUE(holds_line(deck, c.npts_line)) << deck;
  EXPECT_TRUE(holds_line(deck, c.dt_line)) << deck;
  EXPECT_TRUE(holds_line(deck, c.time_line)) << deck;
  EXPECT_EQ(kvtest::read_file(dir / "runs" / "r_x1.0" / "temp20.out"), c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordSetDecks,
    ::testing::Values(
        // 12 values on three lines, at 0.02 s given: 11 x 0.02 = 0.22 s.
        DeckCase{"step_given", "A RECORD\nSIX VALUES TO A LINE\n0.0 0.1 0.2 0.1 0.0 -0.1\n-0.2, -0.1, 3*0.0\n0.05\n",
                 "-d 0.02", "20 12 1 F F T", "1 1.0 0.0 0.02 F", "0.0 0.005 0.22 386.4"},
        // 7 values at the 0.0025 s the titles state: the analysis takes that
        // step, to 6 x 0.0025 = 0.015 s.
        DeckCase{"step_in_titles", "A RECORD\nNPTS= 7, DT= 0.0025 SEC\n0.0 0.1 0.2 0.1\n0.0 -0.1 0.0\n", "",
                 "20 7 1 F F T", "1 1.0 0.0 0.0025 F", "0.0 0.0025 0.015 386.4"}));

// A record that does not fit is refused with its name, and no deck is made.
struct Refusal {
  const char* name;
  const char* record;
  const char* option;
  const char* why;
};

std::ostream& operator<<(std::ostream& os, const Refusal& c) { return os << c.name; }

class RecordSetRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(RecordSetRefusals, NameTheRecord) {
  const Refusal& c = GetParam();
  const fs::path dir = kvtest::fresh_dir(std::string("record_set_") + c.name);
  write_file(dir / "records" / "a_good.txt", "A RECORD\nAT 0.01 S\n0.0 0.1 0.0\n");
  write_file(dir / "records" / "b_bad.txt", c.record);
  EXPECT_NE(in_dir(dir, "'" + (scripts() / "make_decks.sh").string() + "' " + c.option + " 1.0"), 0);
  const std::string err = kvtest::read_file(dir / "err.txt");
  EXPECT_NE(err.find("record records/b_bad.txt: "), std::string::npos) << err;
  EXPECT_NE(err.find(c.why), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "runs"));
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordSetRefusals,
    ::testing::Values(
        Refusal{"count_short", "A RECORD\nNPTS= 5, DT= 0.01\n0.0 0.1 0.2 0.1\n", "", "its titles state 5 points, it holds 4 values"},
        Refusal{"word", "A RECORD\nDT= 0.01\n0.0 0.1 O.2\n", "", "line 3: \"O.2\" is not a value"},
        Refusal{"no_step", "A RECORD\nNO STEP STATED\n0.0 0.1\n", "", "no time step"},
        Refusal{"step_zero", "A RECORD\nDT= 0.0\n0.0 0.1\n", "", "the time step \"0.0\" is not a positive number"},
        Refusal{"step_differs", "A RECORD\nDT= 0.02\n0.0 0.1\n", "-d 0.01", "its titles state the time step 0.02"}));

// A record the program reads only in part (its file cut after the deck was
// made) gives a run that says so: status 3, named by peak_drifts.sh.
TEST(RecordSetStudy, ARecordReadInPartIsNotAFineRun) {
  const fs::path dir = kvtest::fresh_dir("record_set_cut");
  write_file(dir / "records" / "r.txt", "A RECORD\nDT= 0.02\n0.0 0.1 0.2 0.1 0.0 -0.1 -0.2 -0.1 0.0 0.0\n");
  ASSERT_EQ(in_dir(dir, "'" + (scripts() / "make_decks.sh").string() + "' 1.0"), 0);
  write_file(dir / "runs" / "r_x1.0" / "temp20.out", "A RECORD\nDT= 0.02\n0.0 0.1 0.2 0.1\n");
  ASSERT_EQ(in_dir(dir, "KELVORAN='" + std::string(KELVORAN_EXE) + "' '" + (scripts() / "run_all.sh").string() +
                            "' 1 && '" + (scripts() / "peak_drifts.sh").string() + "' > drifts.txt"),
            0);
  EXPECT_EQ(kvtest::read_file(dir / "runs" / "r_x1.0" / "status.txt"), "3\n");
  EXPECT_NE(kvtest::read_file(dir / "runs" / "r_x1.0" / "console.txt").find("GROUND RECORD # 1 OF UNIT 20 ENDS AFTER"),
            std::string::npos);
  EXPECT_NE(kvtest::read_file(dir / "err.txt").find("run r_x1.0 ended with status 3"), std::string::npos);
}

}  // namespace
