// History files: the requests and the header of every file, the records a
// step loop writes, and the "READ" print-back with "INC=", limit-state marks,
// energy sums, element histories and the faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/work_array.h"
#include "dynamic_harness.h"
#include "elements/eledsp.h"
#include "fio/fio.h"
#include "solutions/dynamic/histry.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using dyntest::rstrip;

// Padding the name to 80 characters puts the time stamp at column 81, so the first 112 characters
// split into an 80-character and a 32-character line, the two title lines each history file begins
// with.
const std::string kTitle1 = std::string("HISTORY FRAME").append(67, ' ') + "TIME: 10:00:00   DATE: 01-JAN-24 ";
// Built like kTitle1; it is the second pair of title lines and the SOLUTION line of the READ page
// heading.
const std::string kTitle2 = std::string("EARTHQUAKE RUN").append(66, ' ') + "TIME: 10:05:00   DATE: 01-JAN-24 ";

// A model of two nodes: node 101 with FX on equation 1 and FY on 2, node 102
// with FX on 3; the load, displacement, velocity and acceleration vectors in
// the work array. Every unit 20..39 has a side-file name in the folder.
struct Model {
  // Folder returned by dyntest::start; the side files of units 20..39 and hand-made history files
  // lie in it.
  fs::path dir;
  // Work-array addresses of the four three-word vectors, also stored in the four control words
  // from kSolTablesFirst.
  std::int64_t vec[4] = {0, 0, 0, 0};

  // The deck goes to dyntest::start and is what the request option later reads; titles, nodes and
  // equation count are set here so the request checks see nodes 101 and 102 and equations 1 to 3.
  explicit Model(const std::string& tag, const std::string& deck) {
    dir = dyntest::start(tag, deck);
    kv::titles().title1 = kTitle1.substr(0, 112);
    kv::titles().title2 = kTitle2.substr(0, 112);
    dyntest::Node a, b;
    a.id = 101;
    // Equations 1 and 2 sit on FX and FY of node 101 and equation 3 on FX of node 102; a zero
    // marks a direction without an equation, which the 'JOINT FZ' request of the fault test runs
    // into.
    a.eq = {1, 2, 0, 0, 0, 0};
    b.id = 102;
    b.eq = {3, 0, 0, 0, 0, 0};
    // The two nodes are passed with one 3x3 identity matrix.
    dyntest::make_nodes({a, b}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}});
    // Three equations: a DOF request for equation 0 or 4 is turned down in the fault test.
    kv::ctl(kv::kNEQ) = 3;
    for (int k = 0; k < 4; ++k) {
      // Each put reserves three zero words; the word at address + e - 1 holds equation e, so
      // step_loop writes equation 2 at address + 1.
      vec[k] = dyntest::put({0, 0, 0});
      kv::ctl(kv::kSolTablesFirst + k) = static_cast<std::int32_t>(vec[k]);
    }
    // Units 20..39 get names hist<u>.dat in the folder; the read-back tests write hist30.dat by
    // hand for unit 30.
    for (int u = 20; u <= 39; ++u)
      kv::run().fname[static_cast<std::size_t>(u)] = (dir / ("hist" + std::to_string(u) + ".dat")).string();
  }
  std::string file(int unit) const { return kvtest::read_file(dir / ("hist" + std::to_string(unit) + ".dat")); }
};

// Option kHistRequests reads request lines from the input up to END, builds the request table and
// writes the header of each unit with this interval, start time and time step.
void requests(int interval, float t0, float dt) { solutions::histry(solutions::kHistRequests, interval, t0, dt); }
// Writes one record per request from the current state; the three variables are only placeholders
// for this option.
void records() {
  int n = 0;
  float t = 0, d = 0;
  solutions::histry(solutions::kHistRecords, n, t, d);
}
// Every test closes the files before a side file is read, either by Model::file or by a READ.
void close_files() {
  int n = 0;
  float t = 0, d = 0;
  solutions::histry(solutions::kHistClose, n, t, d);
}
// Starts at -1 so that a read-back which sets nothing shows.
struct Back {
  int n = -1;
  float t0 = -1, dt = -1;
};
// Unit and print increment travel in the control words IUNIT and INC; the three references come
// back with the header's interval, start time and time step, as the DOF test checks with 1, 0 and
// 0.1.
Back read_back(int unit, int inc) {
  kv::ctl(kv::kIUNIT) = unit;
  kv::ctl(kv::kINC) = inc;
  Back b;
  solutions::histry(solutions::kHistReadBack, b.n, b.t0, b.dt);
  return b;
}

// The lines of out from the one holding `from` to the one holding " %5E%".
std::vector<std::string> listing(const std::string& out, const std::string& from) {
  // Lines are kept with trailing blanks stripped, but the end test compares the unstripped line,
  // so it must be exactly " %5E%"; if `from` never appears the result is empty, and with no end
  // tag it runs to the end of the output.
  std::vector<std::string> v;
  bool in = false;
  for (const auto& l : dyntest::lines_of(out)) {
    if (!in && l.find(from) != std::string::npos) in = true;
    if (in) v.push_back(rstrip(l));
    if (in && l == " %5E%") break;
  }
  return v;
}

// ------------------------------------------------------------------ option 1

TEST(HistryRequests, HeaderOfEveryKindOfFile) {
  // One request of each kind; NEXT after END shows where the request reader stops.
  Model m("hist_headers",
          "DOF 2 20 0 0 0\n"
          "'JOINT FY' 101 21 0 0 0\n"
          "ENERGY 7 22 0 0 0\n"
          "GROUND 0 23 0 0 0\n"
          "SUMRCT 0 24\n"
          "END\n"
          "NEXT\n");
  // The request table is laid down at the current free word of the integer array.
  const std::int64_t iz = kv::ctl(kv::kIZ);
  requests(2, 0.0f, 0.01f);
  close_files();
  // HSTREQ points at the table's count word.
  EXPECT_EQ(kv::ctl(kv::kHSTREQ), iz);
  // Count word plus three words per request: 1 + 3 x 5 = 16.
  EXPECT_EQ(kv::ctl(kv::kIZ), iz + 1 + 3 * 5);
  EXPECT_EQ(kv::izm(iz), 5);
  // Each triple is kind, target, unit: DOF 2 and 'JOINT FY' 101 both give kind 1 with equation 2,
  // ENERGY keeps its 7 as target, GROUND is kind 5 and SUMRCT kind 4.
  const std::int32_t want_table[] = {1, 2, 20, 1, 2, 21, 3, 7, 22, 5, 0, 23, 4, 0, 24};
  for (int k = 0; k < 15; ++k) EXPECT_EQ(kv::izm(iz + 1 + k), want_table[k]) << k;
  std::string next;
  // END was the last line taken, so the next record of unit 5 is NEXT.
  fio::read_record(5, next);
  EXPECT_EQ(next, "NEXT");

  // Interval 2, start time and time step, as every header prints them after kind and target; a
  // joint request adds node and direction, the others 0 and their name.
  const std::string times = "         2    0.00000E+00    1.00000E-02";
  struct Case {
    int unit;
    std::string header;
  };
  const std::vector<Case> cases = {
      {20, "         1         2" + times},
      {21, "         1         2" + times + "    101FY"},
      {22, "         3         7" + times + "      0ENERGY"},
      {23, "         5         0" + times + "      0GROUND"},
      {24, "         4         0" + times + "      0SUMRCT"},
  };
  // The files were closed right after the requests, so each holds only the four title lines and
  // its header.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const auto lines = dyntest::lines_of(m.file(c.unit));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], kTitle1.substr(0, 80));
    EXPECT_EQ(lines[1], kTitle1.substr(80, 32));
    EXPECT_EQ(lines[2], kTitle2.substr(0, 80));
    EXPECT_EQ(lines[3], kTitle2.substr(80, 32));
    EXPECT_EQ(lines[4], c.header);
  }
  const std::string out = dyntest::finish();
  // The report lists one line per valid request, in table order.
  const std::vector<std::string> want = {
      "",
      "      DATA WRITTEN TO FILES",
      "     =======================",
      "",
      "     DEGREE OF FREEDOM  #    2 IS WRITTEN TO UNIT #   20",
      "     DEGREE OF FREEDOM  #    2 IS WRITTEN TO UNIT #   21  JOINT:   101   DIRECTION: FY",
      "     ENERGY BALANCE IS WRITTEN TO UNIT #   22",
      "     GROUND MOTION IS WRITTEN TO UNIT #   23",
      "     SUMMATION OF REACTIONS IS WRITTEN TO UNIT #   24",
  };
  const auto lines = dyntest::lines_of(out);
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(rstrip(lines[k]), want[k]);
}

TEST(HistryRequests, FaultyRequestsAreReportedAndSkipped) {
  // Eleven lines are refused: units 5, 6, 61 and 9, equations 0 and 4, joint 999, the plain JOINT
  // line, node 101 in FZ, element 1 and BOGUS; ENERGY on unit 25 is taken with a warning.
  const std::string deck =
      "DOF 2 5 0 0 0\n"
      "DOF 2 6 0 0 0\n"
      "DOF 2 61 0 0 0\n"
      "DOF 2 9 0 0 0\n"
      "DOF 0 20 0 0 0\n"
      "DOF 4 20 0 0 0\n"
      "'JOINT FY' 999 20 0 0 0\n"
      "JOINT 101 20 0 0 0\n"
      "'JOINT FZ' 101 20 0 0 0\n"
      "ELE 1 20 0 0 0\n"
      "BOGUS 1 20 0 0 0\n"
      "DOF 1 25 0 0 0\n"
      "ENERGY 0 25 0 0 0\n"
      "'DOF' 1 26 2 1 1\n"
      "DOF 3 29 -1 0 0\n"
      "END\n";
  Model m("hist_faults", deck);
  const std::int64_t iz = kv::ctl(kv::kIZ);
  requests(1, 0.0f, 0.1f);
  close_files();
  // Valid: DOF 1 on 25, ENERGY on 25, DOF 1..3 on 26..28, DOF 3 on 29.
  ASSERT_EQ(kv::izm(iz), 6);
  // Six requests, 1 + 3 x 6 = 19 words: 'DOF' 1 26 2 1 1 adds two more, stepping equation and unit
  // by 1 each, while DOF 3 29 with count -1 adds none.
  EXPECT_EQ(kv::ctl(kv::kIZ), iz + 1 + 18);
  const std::int32_t want_table[] = {1, 1, 25, 3, 0, 25, 1, 1, 26, 1, 2, 27, 1, 3, 28, 1, 3, 29};
  for (int k = 0; k < 18; ++k) EXPECT_EQ(kv::izm(iz + 1 + k), want_table[k]) << k;

  const std::string out = dyntest::finish();
  std::size_t invalid = 0, warnings = 0;
  for (const auto& l : dyntest::lines_of(out)) {
    // rfind at position 0 is a prefix test.
    invalid += l.rfind("     INVALID INPUT: ", 0) == 0;
    warnings += l.find("WARNING: UNIT #   25 ALREADY RECEIVES A HISTORY") != std::string::npos;
  }
  // One INVALID INPUT line per refused request; the second request on unit 25 only warns.
  EXPECT_EQ(invalid, 11u);
  EXPECT_EQ(warnings, 1u);
  EXPECT_NE(out.find("     INVALID INPUT: DOF                                     , INPUT IS SKIPED..."),
            std::string::npos);
  EXPECT_NE(out.find("(THE UNIT MUST BE A SIDE FILE, 10 TO 60)"), std::string::npos);
  EXPECT_NE(out.find("(JOINT NOT FOUND)"), std::string::npos);
  EXPECT_NE(out.find("(NO SUCH ELEMENT)"), std::string::npos);
  EXPECT_NE(out.find("(THE JOINT HAS NO EQUATION IN THIS DIRECTION)"), std::string::npos);
  EXPECT_NE(out.find("     INVALID INPUT: BOGUS"), std::string::npos);
  // The input file is as it was, and nothing was written to the report as a
  // history header.
  EXPECT_EQ(kvtest::read_file(m.dir / "input.dat"), deck);
  EXPECT_EQ(out.find(kTitle1.substr(0, 20)), std::string::npos);
  // The shared unit holds both headers, the DOF's first.
  const auto lines = dyntest::lines_of(m.file(25));
  // Two blocks of four title lines and a header, 4 + 1 + 4 + 1 = 10.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[4].substr(0, 20), "         1         1");
  EXPECT_EQ(lines[9].substr(0, 20), "         3         0");
}

TEST(HistryRequests, EndAtOnceGivesAnEmptyTable) {
  // END alone leaves a count of 0 in a one-word table, over which records and close_files then
  // run.
  Model m("hist_empty", "END\n");
  const std::int64_t iz = kv::ctl(kv::kIZ);
  requests(1, 0.0f, 0.1f);
  EXPECT_EQ(kv::izm(iz), 0);
  EXPECT_EQ(kv::ctl(kv::kIZ), iz + 1);
  records();
  close_files();
  dyntest::finish();
}

// A count that the table's own words cannot hold (a table overwritten by a
// float, or one below zero) is reported once; no word past the table is read
// as a unit, and the request table is given up.
TEST(HistryRequests, DamagedCountIsReportedAndNothingPastTheTableIsRead) {
  struct Case {
    std::int32_t count;
    const char* text;
  };
  // The first count is printed as its integer value; -1 lies below zero; 2 requests would need 1 +
  // 3 x 2 = 7 words where the table has 4.
  const Case cases[] = {{0x7FC00000, " 2143289344"}, {-1, "         -1"}, {2, "          2"}};
  for (const Case& c : cases) {
    Model m("hist_damaged", "DOF 2 20 0 0 0\nEND\n");
    const std::int64_t iz = kv::ctl(kv::kIZ);
    requests(1, 0.0f, 0.1f);
    // One request: the count word and one triple.
    ASSERT_EQ(kv::ctl(kv::kIZ), iz + 4);
    kv::izm(iz) = c.count;  // one request takes 3 words: 2 would need 7
    records();
    close_files();
    // The table is given up: HSTREQ is zero afterwards, so close_files has no table left to report
    // on.
    EXPECT_EQ(kv::ctl(kv::kHSTREQ), 0) << c.count;
    const std::string out = dyntest::finish();
    const std::string want =
        fio::format("(' *** THE HISTORY-REQUEST TABLE AT WORD',I10,' HOLDS AN INVALID COUNT (',A,'): NO HISTORY RECORD "
                    "IS WRITTEN')",
                    iz, c.text);
    EXPECT_NE(out.find(want), std::string::npos) << out;
    // Both records() and close_files() come after the damage, yet the message must appear once.
    std::size_t reports = 0;
    for (std::size_t p = out.find("HOLDS AN INVALID COUNT"); p != std::string::npos;
         p = out.find("HOLDS AN INVALID COUNT", p + 1))
      ++reports;
    EXPECT_EQ(reports, 1u) << out;
    // The error count rises by one, not once per call.
    EXPECT_EQ(kv::fault_count().errors, 1) << c.count;
  }
}

// ------------------------------------------------------------------ step loop and READ

// Writes the history of steps 0..10 as a time history with record interval 1
// and time step 0.1 would: the values of step s are simple multiples of s.
void step_loop() {
  // Interval 1 and time step 0.1: record s stands at time 0.1 x s.
  requests(1, 0.0f, 0.1f);
  for (int s = 0; s <= 10; ++s) {
    const float f = static_cast<float>(s);
    // Address + 1 is equation 2, the FY of node 101 that 'JOINT FY' 101 follows.
    kv::rzm(kv::ctl(kv::kPTOTAL) + 1) = f;         // load of equation 2
    kv::rzm(kv::ctl(kv::kUTOTAL) + 1) = 0.1f * f;  // displacement
    kv::rzm(kv::ctl(kv::kVTOTAL) + 1) = 2.0f * f;  // velocity
    kv::rzm(kv::ctl(kv::kATOTAL) + 1) = -f;        // acceleration
    // Energies are doubles: input 10s against 4s + 3s + 2s + 0.5s = 9.5s out, an error of 0.5s, 5
    // % of the input at every step but 0.
    kv::ctl_double(kv::kEINPUT) = 10.0 * s;
    kv::ctl_double(kv::kESTRN) = 4.0 * s;
    kv::ctl_double(kv::kEKIN) = 3.0 * s;
    kv::ctl_double(kv::kEPLAS) = 2.0 * s;
    kv::ctl_double(kv::kEDAMP) = 0.5 * s;
    // RSUM holds six sums; only the first carries s.
    for (int k = 0; k < 6; ++k) kv::ctl_real(kv::kRSUM + k) = k == 0 ? f : 0.0f;
    // Of the nine ground words, 0, 4 and 8 carry s; the ground listing shows them as X
    // acceleration, Y velocity and Z displacement.
    for (int k = 0; k < 9; ++k) kv::ctl_real(kv::kGACC + k) = (k % 4 == 0) ? f : 0.0f;
    records();
  }
  close_files();
}

// The joint history goes to unit 20, energy to 21, ground to 22 and reaction sums to 23.
const std::string kRequests =
    "'JOINT FY' 101 20 0 0 0\n"
    "ENERGY 0 21 0 0 0\n"
    "GROUND 0 22 0 0 0\n"
    "SUMRCT 0 23 0 0 0\n"
    "END\n";

std::string dof_line(const char* mark, int step) {
  // Three-character mark, step in I6, then time 0.1s, load s, displacement 0.1s, velocity 2s and
  // acceleration -s; step 8 gives the line checked at the end of the DOF test.
  const float f = static_cast<float>(step);
  return fio::format("(A,1X,I6,1P,5E15.5)", mark, step, 0.1f * f, f, 0.1f * f, 2.0f * f, -f);
}

TEST(HistryReadBack, DegreeOfFreedomThinnedByIncWithLimitStateMark) {
  Model m("hist_dof", kRequests);
  step_loop();
  // Eleven records of four values after the header.
  const auto file = dyntest::lines_of(m.file(20));
  // Five header lines and eleven records.
  ASSERT_EQ(file.size(), 16u);
  // Index 9 is the fifth record, step 4: the file holds load, displacement, velocity and
  // acceleration, no time.
  EXPECT_EQ(file[9], "  4.00000E+00  4.00000E-01  8.00000E+00 -4.00000E+00");

  // lsstep holds the step of each limit-state point; step 7 is not printed with INC 4, so the mark
  // *2* appears on the next printed step, 8.
  kv::solsta().lsstep[2] = 7;  // limit-state point 2 at a step that is not printed
  const Back b = read_back(20, 4);
  EXPECT_EQ(b.n, 1);
  EXPECT_EQ(b.t0, 0.0f);
  EXPECT_FLOAT_EQ(b.dt, 0.1f);
  const std::string all = dyntest::finish();
  // The READ listing starts with its page heading, "1 STRUCTURE....: ".
  const std::string out = all.substr(all.find("1 STRUCTURE....: "));
  const std::vector<std::string> want = {
      rstrip("1 STRUCTURE....: " + kTitle1.substr(0, 112)),
      rstrip("  SOLUTION.....: " + kTitle2.substr(0, 112)),
      "",
      " %5S%",
      "     DEGREE OF FREEDOM #    2 IS READ FROM UNIT #   20     JOINT #  101, DIRECTION: FY",
      "",
      rstrip(std::string(6, ' ') + "STEP" + "     TIME      " + "    LOAD       " + " DISPLACEMENT  " +
             "   VELOCITY    " + " ACCELERATION  "),
      dof_line("   ", 0),
      dof_line("   ", 4),
      dof_line("*2*", 8),
      " %5E%",
  };
  const auto lines = dyntest::lines_of(out);
  ASSERT_EQ(lines.size(), want.size()) << out;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(rstrip(lines[k]), want[k]) << k;
  EXPECT_EQ(dof_line("*2*", 8), "*2*      8    8.00000E-01    8.00000E+00    8.00000E-01    1.60000E+01   -8.00000E+00");
}

TEST(HistryReadBack, TwoLimitStatePointsAtOneStepAreMarkedOnSuccessiveLines) {
  Model m("hist_marks", kRequests);
  step_loop();
  // Both points fall on step 7; with INC 1 point 2 marks step 7 and point 3 the next line, step 8,
  // and the stale lsmark of point 2 must not hide it.
  kv::solsta().lsstep[2] = 7;
  kv::solsta().lsstep[3] = 7;
  kv::solsta().lsmark[2] = 2;  // left from an earlier READ: cleared for this one
  read_back(20, 1);
  const auto l = listing(dyntest::finish(), "%5S%");
  // Start tag, DOF line, blank, column heading, 11 records and end tag.
  ASSERT_EQ(l.size(), 1u + 1 + 1 + 1 + 11 + 1);
  for (int s = 0; s <= 10; ++s) {
    const char* mark = s == 7 ? "*2*" : s == 8 ? "*3*" : "   ";
    EXPECT_EQ(l[static_cast<std::size_t>(4 + s)], rstrip(dof_line(mark, s))) << s;
  }
}

TEST(HistryReadBack, EnergyListUsesEveryRecordForTheGrossError) {
  Model m("hist_energy", kRequests);
  step_loop();
  // INC 3 prints steps 0, 3, 6 and 9, while the maxima and gross error take all eleven records.
  read_back(21, 3);
  const auto l = listing(dyntest::finish(), "ENERGY DATA IS READ FROM UNIT #   21");
  // Steps 0, 3, 6, 9 printed; PCTERR 0.5 s / 10 s = 5 %, 0 at step 0.
  const std::vector<std::string> want = {
      "     ENERGY DATA IS READ FROM UNIT #   21",
      "",
      std::string(6, ' ') + "STEP" + "     TIME       " + "    INPUT      " + "ELASTIC STRAIN " + "   KINETIC     " +
          "PLASTIC STRAIN " + "  DAMPINED     " + " RELATIVE ERROR %",
      fio::format("(I10,1P,6E15.5,0P,F15.4)", 0, 0.0f, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0f),
      fio::format("(I10,1P,6E15.5,0P,F15.4)", 3, 0.3f, 30.0, 12.0, 9.0, 6.0, 1.5, 5.0f),
      fio::format("(I10,1P,6E15.5,0P,F15.4)", 6, 0.6f, 60.0, 24.0, 18.0, 12.0, 3.0, 5.0f),
      fio::format("(I10,1P,6E15.5,0P,F15.4)", 9, 0.9f, 90.0, 36.0, 27.0, 18.0, 4.5, 5.0f),
      std::string(25, ' ') + std::string(90, '-'),
      std::string(10, ' ') + "  MAXIMUN      " + "    1.00000E+02    4.00000E+01    3.00000E+01    2.00000E+01" +
          "    5.00000E+00",
      "",
      // 200 * sum|err| / (sum in + sum out) = 200 * 27.5 / (550 + 522.5)
      std::string(25, ' ') + "GROSS RE:" + "         5.1282" + "%",
      " %5E%",
  };
  ASSERT_EQ(l.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(l[k], rstrip(want[k])) << k;
  // Step 0 has no input energy and its error column reads 0.0000.
  EXPECT_EQ(l[3], "         0    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00"
                  "    0.00000E+00         0.0000");
  // The values of the last record stay in CONTRL.
  EXPECT_EQ(static_cast<double>(kv::ctl_double(kv::kEINPUT)), 100.0);
  // These are step 10's energies: 10 x 10 = 100 and 0.5 x 10 = 5.
  EXPECT_EQ(static_cast<double>(kv::ctl_double(kv::kEDAMP)), 5.0);
}

TEST(HistryReadBack, GroundAndReactionLists) {
  Model m("hist_ground", kRequests);
  step_loop();
  // INC 5 prints steps 0, 5 and 10.
  read_back(22, 5);
  read_back(23, 0);  // "INC=" 0 is taken as 1
  // INC is written back as 1.
  EXPECT_EQ(kv::ctl(kv::kINC), 1);
  const std::string out = dyntest::finish();
  const auto g = listing(out, "GROUND MOTION IS READ FROM UNIT #   22");
  // Title, blank, group heading, column heading, steps 0, 5 and 10, end tag.
  ASSERT_EQ(g.size(), 4u + 3 + 1);
  EXPECT_EQ(g[2], std::string(2, ' ') + "    " + "            " + " /--------- ACCELERATION ----------/" +
                      " /----------- VELOCITY ------------/" + " /--------- DISPLACEMENT ----------/");
  const std::string xyz = "  GLOBAL X    GLOBAL Y    GLOBAL Z  ";
  EXPECT_EQ(g[3], rstrip(std::string(2, ' ') + "STEP" + "    TIME    " + xyz + xyz + xyz));
  EXPECT_EQ(g[5], "     5  5.0000E-01  5.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  5.0000E+00  0.0000E+00"
                  "  0.0000E+00  0.0000E+00  5.0000E+00");
  EXPECT_EQ(dyntest::numbers_of(g[6])[0], 10.0);
  const auto r = listing(out, "SUMMATION OF REACTIONS ARE READ FROM UNIT #   23");
  // With INC 1 all eleven records follow three heading lines.
  ASSERT_EQ(r.size(), 3u + 11 + 1);
  EXPECT_EQ(r[3], "         0    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00"
                  "    0.00000E+00    0.00000E+00");
  // Step 10 at time 10 x 0.1 = 1.0.
  EXPECT_EQ(r[13].substr(0, 25), "        10    1.00000E+00");
  // After READ, RSUM keeps step 10's first sum.
  EXPECT_EQ(kv::ctl_real(kv::kRSUM), 10.0f);
}

// A history of 10,000,000 steps written every 500,000th step: the step
// column widens for seven and eight digits instead of printing asterisks,
// and stays one blank-separated column (the record-set scripts read the
// listing by blanks). The header's interval takes the steps there cheaply.
TEST(HistryReadBack, StepsPastTheColumnPrintInFull) {
  // The four title lines as histry writes them, so the hand-made file reads like a real one.
  const std::string titles = kTitle1.substr(0, 80) + "\n" + kTitle1.substr(80, 32) + "\n" + kTitle2.substr(0, 80) +
                             "\n" + kTitle2.substr(80, 32) + "\n";
  struct Case {
    const char* name;
    int kind;
    std::string records;
    std::vector<std::string> lines;  // the listing's lines at steps 1,000,000 and 10,000,000
  };
  // Twenty-one records: with interval 500,000 they stand at steps 0 to 10,000,000.
  std::string twenty_dof, twenty_sums, twenty_ground;
  for (int k = 0; k <= 20; ++k) {
    twenty_dof += "  0.0  1.0  2.0  3.0\n";
    twenty_sums += "  1.0  2.0  3.0  4.0  5.0  6.0\n";
    twenty_ground += "  1.0  2.0  3.0  4.0  5.0  6.0  7.0  8.0  9.0\n";
  }
  const Case cases[] = {
      {"degree of freedom", 1, twenty_dof,
       {"    1000000    2.00000E+00    0.00000E+00    1.00000E+00    2.00000E+00    3.00000E+00",
        "    10000000    2.00000E+01    0.00000E+00    1.00000E+00    2.00000E+00    3.00000E+00"}},
      {"reaction sums", 4, twenty_sums,
       {"    1000000    2.00000E+00    1.00000E+00    2.00000E+00    3.00000E+00    4.00000E+00    5.00000E+00"
        "    6.00000E+00",
        "    10000000    2.00000E+01    1.00000E+00    2.00000E+00    3.00000E+00    4.00000E+00    5.00000E+00"
        "    6.00000E+00"}},
      {"ground motion", 5, twenty_ground,
       {"1000000  2.0000E+00  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00  6.0000E+00  7.0000E+00"
        "  8.0000E+00  9.0000E+00",
        "10000000  2.0000E+01  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00  6.0000E+00  7.0000E+00"
        "  8.0000E+00  9.0000E+00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m("hist_wide", "");
    const std::string header =
        fio::format("(3I10,1P,2E15.5)", c.kind, c.kind == 1 ? 2 : 0, 500000, 0.0f, 2.0e-6f) + "\n";
    kvtest::write_file(m.dir / "hist30.dat", titles + header + c.records);
    read_back(30, 1);
    const std::string out = dyntest::finish();
    // Each expected line must fill a whole line of the report, so a column printed wider or
    // narrower fails the match.
    for (const std::string& line : c.lines) EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("*****"), std::string::npos) << out;
  }
}

// closing_tag tells whether the listing is expected to reach its end tag.
struct BadFile {
  const char* name;
  std::string text;
  const char* expect;
  bool closing_tag;
};

TEST(HistryReadBack, ShortAndOddFiles) {
  const std::string titles = kTitle1.substr(0, 80) + "\n" + kTitle1.substr(80, 32) + "\n" + kTitle2.substr(0, 80) +
                             "\n" + kTitle2.substr(80, 32) + "\n";
  // Missing titles abort the READ without an end tag; a header with no records, or of the unknown
  // kind 9, still closes the listing.
  const std::vector<BadFile> cases = {
      {"titles only", titles, "          PREMATURE END OF FILE, UNIT:   30\n          READ COMMAND IS ABORTED",
       false},
      {"half the titles", kTitle1.substr(0, 80) + "\n", "PREMATURE END OF FILE, UNIT:   30", false},
      {"energy without records",
       titles + "         3         0         1    0.00000E+00    1.00000E-02      0ENERGY\n",
       "GROSS RE:         0.0000%", true},
      {"unknown kind", titles + "         9         0         1    0.00000E+00    1.00000E-02\n", " %5E%", true},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    Model m("hist_bad", "");
    kvtest::write_file(m.dir / "hist30.dat", c.text);
    read_back(30, 1);
    const std::string out = dyntest::finish();
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
    EXPECT_EQ(out.find("%5E%") != std::string::npos, c.closing_tag);
    EXPECT_EQ(out.find("NaN"), std::string::npos);
  }
}

// Energies near the double range: the column maxima print as the numbers
// they are, and the gross error is formed without overflow.
TEST(HistryReadBack, EnergiesNearTheDoubleRangeGiveFiniteMaximaAndGrossError) {
  const std::string titles = kTitle1.substr(0, 80) + "\n" + kTitle1.substr(80, 32) + "\n" + kTitle2.substr(0, 80) +
                             "\n" + kTitle2.substr(80, 32) + "\n";
  const std::string header = "         3         0         1    0.00000E+00    1.00000E-02      0ENERGY\n";
  struct Case {
    const char* name;
    const char* records;
    const char* maxima;  // the five maxima after "MAXIMUN"
    const char* gross;
  };
  // Three-digit exponents print without the letter E, as in 1.00000+308.
  const Case cases[] = {
      // Input and strain energy cancel in each record: no error, and no
      // energy in total to compare it with.
      {"balanced", "1e308 1e308 0 0 0 0\n-1e308 -1e308 0 0 0 0\n",
       "    1.00000+308    1.00000+308    0.00000E+00    0.00000E+00    0.00000E+00", "         0.0000"},
      // |1.7E308 + 1.0E308| exceeds the double range: 200 x 2.7 / 0.7.
      {"error beyond the range", "1.7D308 -1.0D308 0 0 0 0\n",
       "    1.70000+308    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00", "       771.4286"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m("hist_huge", "");
    kvtest::write_file(m.dir / "hist30.dat", titles + header + c.records);
    read_back(30, 1);
    const std::string out = dyntest::finish();
    EXPECT_NE(out.find(std::string(10, ' ') + "  MAXIMUN      " + c.maxima + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(25, ' ') + "GROSS RE:" + c.gross + "%"), std::string::npos) << out;
    EXPECT_EQ(out.find("Inf"), std::string::npos);
    EXPECT_EQ(out.find("NaN"), std::string::npos);
  }
}

// ------------------------------------------------------------------ element histories

constexpr int kTestType = 7;  // no element type of the library
// Counts write calls made with the echo switch on.
int g_echoes = 0;

// An element whose history record is its record words 2 and 3, read back
// with its own listing as the element drivers do: one record back to the
// header line, read free-format, then records to the end of the file.
void history_element(elements::EleCall& c) {
  // The element writes and reads the unit histry placed in IUNIT.
  const int unit = kv::ctl(kv::kIUNIT);
  if (c.iopt == elements::kEleHistWrite) {
    if (c.lecho) ++g_echoes;
    fio::write(unit, "(1P,2E13.5)", static_cast<float>(elements::rec_real(c, 2)),
               static_cast<float>(elements::rec_real(c, 3)));
  } else if (c.iopt == elements::kEleHistRead) {
    // The header line has already been read; stepping back one record lets the element read it
    // again free-format.
    fio::backspace(unit);
    int kind = 0, elem = 0, nint = 0;
    float t0 = 0, dt = 0;
    // A header that cannot be read ends the listing without output.
    if (fio::read_list(unit, kind, elem, nint, t0, dt) != fio::Status::ok) return;
    fio::write(6, "(' TYPE-7 ELEMENT',I5,' TYPE WORD',I5)", elem, static_cast<int>(elements::rec_int(c, 0)));
    // Starting at -nint makes the first record step 0; each record then adds the interval.
    int step = -nint;
    float f = 0, d = 0;
    while (fio::read_list(unit, f, d) == fio::Status::ok) {
      step += nint;
      elements::rec_real(c, 2) = f;
      elements::rec_real(c, 3) = d;
      // Words 2 and 3 take every record, printed or not, so the last record read stays in the
      // element.
      if (step % kv::ctl(kv::kINC) == 0) fio::write(6, "(' STEP',I6,1P,2E13.5)", step, f, d);
    }
  }
}

TEST(HistryReadBack, ElementHistoryUnderTheModelAndUnderATemporaryEntry) {
  Model m("hist_element", "ELEMENT 1 30 0 0 0\nEND\n");
  elements::register_element(kTestType, history_element);
  // Ten zero words; word 0 holds the type number the driver is registered under.
  std::vector<std::int32_t> rec(10, 0);
  rec[0] = kTestType;
  const std::int64_t r = dyntest::put_int(rec);
  // Element table of one entry: element number 1 and the address of its record.
  const std::int64_t eletab = dyntest::put_int({1, static_cast<std::int32_t>(r)});
  kv::ctl(kv::kELETAB) = static_cast<std::int32_t>(eletab);
  kv::ctl(kv::kNELEM) = 1;
  g_echoes = 0;

  // Interval 2 and time step 0.5 go into the header.
  requests(2, 0.0f, 0.5f);
  // Steps 0, 2 and 4, with words 2 and 3 set to s and 10s.
  for (int s = 0; s <= 4; s += 2) {
    kv::rzm(r + 2) = static_cast<float>(s);
    kv::rzm(r + 3) = 10.0f * static_cast<float>(s);
    records();
  }
  close_files();
  EXPECT_EQ(g_echoes, 1);  // the echo switch holds for the first pass only
  // Kind 2 for an element, element 1, interval 2, then the type 7 and ELEMENT.
  EXPECT_EQ(dyntest::lines_of(m.file(30))[4],
            "         2         1         2    0.00000E+00    5.00000E-01      7ELEMENT");

  // Under the model: the element's own record receives the values read.
  kv::rzm(r + 2) = -1.0f;
  // INC 4 with interval 2 prints steps 0 and 4, and step 4's values, 4 and 40, remain in the
  // record.
  read_back(30, 4);
  EXPECT_EQ(kv::rzm(r + 2), 4.0f);
  EXPECT_EQ(kv::rzm(r + 3), 40.0f);

  // A model without that element: a temporary entry, the model untouched.
  kv::ctl(kv::kNELEM) = 0;
  // The -1 must survive: a temporary entry takes the values instead of the record at r.
  kv::rzm(r + 2) = -1.0f;
  // IZ is kept to check that the temporary entry leaves no words behind.
  const std::int64_t iz = kv::ctl(kv::kIZ);
  read_back(30, 4);
  EXPECT_EQ(kv::rzm(r + 2), -1.0f);
  EXPECT_EQ(kv::ctl(kv::kELETAB), eletab);
  EXPECT_EQ(kv::ctl(kv::kIZ), iz);
  elements::register_element(kTestType, nullptr);

  const std::string out = dyntest::finish();
  const auto l = listing(out, "%5S%");
  const std::vector<std::string> want = {
      " %5S%",
      "     ELEMENT #    1 IS READ FROM UNIT #   30",
      " TYPE-7 ELEMENT    1 TYPE WORD    7",
      " STEP     0  0.00000E+00  0.00000E+00",
      " STEP     4  4.00000E+00  4.00000E+01",
      " %5E%",
  };
  ASSERT_EQ(l.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(l[k], want[k]) << k;
  // The second listing is the same.
  const std::size_t second = out.find(" %5S%", out.find(" %5E%"));
  // The second READ's listing starts after the first end tag.
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(listing(out.substr(second), "%5S%"), want);
}

}  // namespace

namespace {

// The "READ" command of a run prints a history file left in the run's folder.
TEST(ReadCommand, PrintsTheHistoryFileOfTheUnitThinnedByInc) {
  const fs::path dir = kvtest::fresh_dir("read_command");
  // Header: kind 1, equation 3, interval 1, start 0, time step 0.02; there is no joint, so the
  // listing prints joint 0.
  std::string file = kTitle1.substr(0, 80) + "\n" + kTitle1.substr(80, 32) + "\n" + kTitle2.substr(0, 80) + "\n" +
                     kTitle2.substr(80, 32) + "\n" +
                     "         1         3         1    0.00000E+00    2.00000E-02\n";
  // Record s: load s, displacement 0.5s, velocity and acceleration 0.
  for (int s = 0; s <= 4; ++s)
    file += fio::format("(1P,6E13.5)", 1.0f * s, 0.5f * s, 0.0f, 0.0f) + "\n";
  kvtest::write_file(dir / "temp20.out", file);
  // INC=2 prints steps 0, 2 and 4; INC=-3 prints every record.
  kvtest::write_file(dir / "input.dat", "'READ UNIT=20,INC=2'\n'READ UNIT=20,INC=-3'\nSTOP\n");
  // The answers give the folder, then the input and output file names.
  const kvtest::RunResult r = kvtest::run_with_answers(dir, dir.string() + "\ninput.dat\noutput.out\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string out = kvtest::read_file(dir / "output.out");
  const std::string header = "     DEGREE OF FREEDOM #    3 IS READ FROM UNIT #   20     JOINT #    0, DIRECTION:";
  const auto first = listing(out, "%5S%");
  // Four heading lines, three records and the end tag.
  ASSERT_EQ(first.size(), 4u + 3 + 1) << out;
  EXPECT_EQ(first[1], header);
  EXPECT_EQ(first[4], "         0    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00");
  // Step 2: time 2 x 0.02 = 0.04, load 2, displacement 1.
  EXPECT_EQ(first[5], "         2    4.00000E-02    2.00000E+00    1.00000E+00    0.00000E+00    0.00000E+00");
  EXPECT_EQ(first[6].substr(0, 10), "         4");
  // "INC=" below 1 prints every record.
  const auto second = listing(out.substr(out.find(" %5E%")), "%5S%");
  // Four heading lines, all five records and the end tag.
  EXPECT_EQ(second.size(), 4u + 5 + 1);
  // The file is read, never rewritten.
  EXPECT_EQ(kvtest::read_file(dir / "temp20.out"), file);
}

}  // namespace
