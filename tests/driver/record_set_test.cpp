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

// A script's path quoted for the shell. Built by appending: a literal put in
// front of a temporary string draws a false -Wrestrict from GCC 12.
std::string script(const char* name) {
  std::string quoted = "'";
  quoted += (scripts() / name).string();
  quoted += "'";
  return quoted;
}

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
  ASSERT_EQ(in_dir(dir, script("make_decks.sh") + " " + c.option + " 1.0"), 0)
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
  const char* format = nullptr;  // the record's fixed format (records/NAME.fmt)
};

std::ostream& operator<<(std::ostream& os, const Refusal& c) { return os << c.name; }

class RecordSetRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(RecordSetRefusals, NameTheRecord) {
  const Refusal& c = GetParam();
  const fs::path dir = kvtest::fresh_dir(std::string("record_set_") + c.name);
  write_file(dir / "records" / "a_good.txt", "A RECORD\nAT 0.01 S\n0.0 0.1 0.0\n");
  write_file(dir / "records" / "b_bad.txt", c.record);
  if (c.format != nullptr) write_file(dir / "records" / "b_bad.fmt", std::string(c.format) + "\n");
  EXPECT_NE(in_dir(dir, script("make_decks.sh") + " " + c.option + " 1.0"), 0);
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
        Refusal{"step_differs", "A RECORD\nDT= 0.02\n0.0 0.1\n", "-d 0.01", "its titles state the time step 0.02"},
        // Values that touch cannot be read free format...
        Refusal{"touching", "A RECORD\nDT= 0.01\n 0.00000-0.10000\n", "", "line 3: \"0.00000-0.10000\" is not a value"},
        // ...and under a format each field must hold a number.
        Refusal{"fixed_field", "A RECORD\nDT= 0.01\n 0.00000-0.10000\n-0.1O000\n", "",
                "line 4, field 1: \"-0.1O000\" is not a value under (2F8.5)", "(2F8.5)"}));

// A published header that states the point count on one line and the step
// on another gives the line of the step as the second title, whichever comes
// first; a trailer after the last values is left out with a note. The deck
// then takes the step and counts the five values.
TEST(RecordSetRecords, HeaderLineOfTheStepAndTrailerLeftOut) {
  const fs::path dir = kvtest::fresh_dir("record_set_header");
  write_file(dir / "published" / "r.at2",
             "A PUBLISHED RECORD\n5 POINTS OF ACCELERATION IN G\nNPTS=    5, DT=  .0200 SEC\n"
             "0.0 0.1 0.2\n0.1 0.0\n*** End Data ***\n\n");
  ASSERT_EQ(in_dir(dir, script("make_records.sh") + " -s 3 published/r.at2 && " + script("make_decks.sh") + " 1.0"), 0)
      << kvtest::read_file(dir / "err.txt");
  EXPECT_EQ(kvtest::read_file(dir / "records" / "r.txt"),
            "A PUBLISHED RECORD\nNPTS=    5, DT=  .0200 SEC\n0.0 0.1 0.2\n0.1 0.0\n");
  EXPECT_NE(kvtest::read_file(dir / "err.txt")
                .find("make_records.sh: published/r.at2: line 6 \"*** End Data ***\" follows the last values: left out"),
            std::string::npos)
      << kvtest::read_file(dir / "err.txt");
  const std::string deck = kvtest::read_file(dir / "runs" / "r_x1.0" / "study.dat");
  EXPECT_TRUE(holds_line(deck, "20 5 1 F F T")) << deck;
  EXPECT_TRUE(holds_line(deck, "1 1.0 0.0 .0200 F")) << deck;
  EXPECT_TRUE(holds_line(deck, "0.0 0.005 0.08 386.4")) << deck;  // (5 - 1) x 0.02
}

// A line that does not begin as a number between values stays in the record,
// where make_decks.sh refuses it with its line.
TEST(RecordSetRecords, WordsBetweenValuesStayForTheDeckToRefuse) {
  const fs::path dir = kvtest::fresh_dir("record_set_middle");
  write_file(dir / "published" / "r.at2", "A RECORD\nDT= 0.01\n0.0 0.1\n*** GAP ***\n0.2 0.1\n");
  ASSERT_EQ(in_dir(dir, script("make_records.sh") + " -s 2 published/r.at2"), 0);
  EXPECT_EQ(kvtest::read_file(dir / "records" / "r.txt"), "A RECORD\nDT= 0.01\n0.0 0.1\n*** GAP ***\n0.2 0.1\n");
  EXPECT_NE(in_dir(dir, script("make_decks.sh") + " 1.0"), 0);
  EXPECT_NE(kvtest::read_file(dir / "err.txt").find("line 4"), std::string::npos) << kvtest::read_file(dir / "err.txt");
}

// A single storey of the user's own (its DRIFTS line names its history unit
// and height) under a published record: four header lines, then values that
// touch, read through their format. An undamped spring of k = 100 lb/in with
// 1 lb-s2/in of mass, the ground stepping to -0.1 g over the record's first
// 0.01 s: the sway peaks at twice the static 0.1 x 386.4 / 100 = 0.3864 in
// (a ramp of 0.01 s against a period of 0.63 s takes 0.02 % off), so the
// drift over the storey's 100 in is 7.728E-3.
constexpr const char* kOneStorey =
    "/ DRIFTS: UNITS 31 HEIGHTS 100.0\n"
    "STR\n"
    "'ONE STOREY, RECORD @NAME@ x @SCALE@'\n"
    "2 1 2 0 0 1.0\n"
    "1 0.0 0.0 0.0 1 0\n"
    "2 1.0 0.0 0.0 1 0\n"
    "1.0 0.0 0.0 0.0 1.0 0.0\n"
    "1 1 1 1 1 1 1 0 0\n"
    "2 0 1 1 1 1 1 0 0\n"
    "1\n"
    "BILINEAR 100.0 1.0E6 100.0 0.0 0.0\n"
    "0 0 0 F\n"
    "1\n"
    "SPRING 'S1' 1 1 2 1 0.0 0.0 1.0 0.0 0.0 0.0 0\n"
    "1 1 F\n"
    "2 1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0 0\n"
    "0.0 0.0\n"
    "SOL2\n"
    "'RECORD @NAME@'\n"
    "AVERAGE 0.0 F T\n"
    "1000000 1 @NPTS@ F\n"
    "0.0 @STEP@ @TF@ 386.4\n"
    "'JOINT FX' 2 31 0 0 0\n"
    "END\n"
    "0\n"
    "0 0 0 END\n"
    "1 @SCALE@ 0.0 @DT@ F\n"
    "1.0 0.0 0.0 0.0 1.0 0.0\n"
    "20 @NPTS@ 1 @FMTIN@ F T\n"
    "@FORMATS@\n"
    "'READ UNIT=31'\n"
    "STOP\n";

// 101 points 0.01 s apart, five to a line in eight columns: 0.0, then -0.1.
std::string published_step_record() {
  std::string r = "A PUBLISHED RECORD, A STEP OF -0.1 G\nITS STATION\nACCELERATION IN G\nNPTS=   101, DT=  .0100 SEC\n";
  for (int i = 0; i < 101; ++i) {
    r += i == 0 ? " 0.00000" : "-0.10000";
    if (i % 5 == 4 || i == 100) r += "\n";
  }
  return r;
}

TEST(RecordSetStudy, RunsOnAUsersTemplateAndAPublishedFixedFormatRecord) {
  const fs::path dir = kvtest::fresh_dir("record_set_own");
  write_file(dir / "one.tpl", kOneStorey);
  write_file(dir / "published" / "step.at2", published_step_record());
  std::string s = "'";
  s += scripts().string() + "/";
  ASSERT_EQ(in_dir(dir, s + "make_records.sh' -s 4 -f '(5F8.5)' published/step.at2 && " + s +
                            "make_decks.sh' -t one.tpl 1.0 && KELVORAN='" + KELVORAN_EXE + "' " + s +
                            "run_all.sh' 1 && " + s + "peak_drifts.sh' > drifts.txt && " + s +
                            "peak_drifts.sh' -u 31 -h 50.0 > drifts50.txt"),
            0)
      << kvtest::read_file(dir / "err.txt");
  // The header is left out but for its first line and its line of the step.
  const std::string record = kvtest::read_file(dir / "records" / "step.txt");
  EXPECT_EQ(record.substr(0, record.find(" 0.00000")),
            "A PUBLISHED RECORD, A STEP OF -0.1 G\nNPTS=   101, DT=  .0100 SEC\n");
  const std::string deck = kvtest::read_file(dir / "runs" / "step_x1.0" / "study.dat");
  EXPECT_NE(deck.find("\n20 101 1 T F T\n(A80)\n(5F8.5)\n'READ UNIT=31'\n"), std::string::npos) << deck;

  std::istringstream in(kvtest::read_file(dir / "drifts.txt"));
  std::string head, name, status;
  std::getline(in, head);
  EXPECT_EQ(head, "RUN                      STATUS       DRIFT1");
  double drift = 0.0;
  in >> name >> status >> drift;
  EXPECT_EQ(name, "step_x1.0");
  EXPECT_EQ(status, "0");
  EXPECT_NEAR(drift, 7.728e-3, 0.002 * 7.728e-3);
  // Given as options, the unit and height take precedence over the deck's.
  std::istringstream in50(kvtest::read_file(dir / "drifts50.txt"));
  std::getline(in50, head);
  double drift50 = 0.0;
  in50 >> name >> status >> drift50;
  EXPECT_NEAR(drift50, 2.0 * drift, 1e-5 * drift);  // six printed digits

  // A value the program cannot read in the side file is named with its line.
  const fs::path run = dir / "runs" / "step_x1.0";
  std::string side = kvtest::read_file(run / "temp20.out");
  const std::size_t line4 = side.find("-0.10000\n") + 9;  // after the titles and the first five values
  side.replace(line4 + 8, 8, "-0.1O000");                  // line 4, field 2: value 7
  write_file(run / "temp20.out", side);
  ASSERT_EQ(in_dir(run, "printf '\\nstudy.dat\\nstudy.out\\n' | '" + std::string(KELVORAN_EXE) + "' > console.txt"), 3);
  const std::string out = kvtest::read_file(run / "study.out");
  EXPECT_NE(out.find("*** A VALUE OF GROUND RECORD # 1 CANNOT BE READ (AFTER VALUE       6)\n"
                     "     *** IT STANDS IN LINE        4 OF THE FILE temp20.out (UNIT 20)"),
            std::string::npos)
      << out;
}

// A record the program reads only in part (its file cut after the deck was
// made) gives a run that says so: status 3, named by peak_drifts.sh.
TEST(RecordSetStudy, ARecordReadInPartIsNotAFineRun) {
  const fs::path dir = kvtest::fresh_dir("record_set_cut");
  write_file(dir / "records" / "r.txt", "A RECORD\nDT= 0.02\n0.0 0.1 0.2 0.1 0.0 -0.1 -0.2 -0.1 0.0 0.0\n");
  ASSERT_EQ(in_dir(dir, script("make_decks.sh") + " 1.0"), 0);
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
