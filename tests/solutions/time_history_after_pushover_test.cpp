// A time history that follows another solution starts at rest where that
// solution left the structure (its displacements, element forces and loads
// held); one that follows a time history continues its motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

using kvtest::lines_of;

// The report from the line holding `title` on.
std::string from(const std::string& out, const std::string& title) {
  const std::size_t at = out.find(title);
  return at == std::string::npos ? std::string() : out.substr(at);
}

// The row of node `node` in every table headed `heading`, in order.
std::vector<std::vector<double>> node_rows(const std::string& out, const std::string& heading, int node) {
  std::vector<std::vector<double>> rows;
  const std::vector<std::string> lines = lines_of(out);
  bool in = false;
  for (const std::string& l : lines) {
    if (l.find(heading) != std::string::npos) {
      in = true;
      continue;
    }
    if (!in) continue;
    const std::vector<double> v = kvtest::row_numbers(l);
    if (v.size() == 7 && v[0] == node) {
      rows.push_back(v);
      in = false;
    }
  }
  return rows;
}

// The row of equation `dof` in the table of initial non-zero values.
std::vector<double> initial_row(const std::string& out, int dof) {
  const std::vector<std::string> lines = lines_of(from(out, "INITIAL, NON-ZERO VALUES"));
  for (std::size_t k = 2; k < lines.size(); ++k) {
    const std::vector<double> v = kvtest::row_numbers(lines[k]);
    if (v.size() != 5) break;
    if (v[0] == dof) return v;
  }
  return {};
}

// ---------------------------------------------------------------- the spring

struct MethodLine {
  const char* name;
  const char* line;
};

void PrintTo(const MethodLine& m, std::ostream* os) { *os << m.name; }

class AfterPushover : public ::testing::TestWithParam<MethodLine> {};

// The deck's comment: KE = 100, pushed by 5 LB, then a record of zeros. By
// hand the mass stays at 5 / 100 = 0.05 IN with no velocity: the load stays on
// and the spring keeps carrying it. The elements hold 100 x 0.05^2 / 2 =
// 0.125 LB-IN, the input the balance starts from.
TEST_P(AfterPushover, ASpringStaysWhereThePushLeftIt) {
  const std::string deck = kvtest::replaced(kvtest::read_file(kvtest::case_path("sol2_after_pushover_spring.dat")),
                                            "LINEAR 0.0 F F", GetParam().line);
  const kvtest::RunResult r = kvtest::run_deck(deck, std::string("after_pushover_") + GetParam().name);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
  const std::string th = from(r.output, "SOLUTION #2");
  ASSERT_FALSE(th.empty());

  // DOF 1 is node 2's FX, DOF 2 its support's reaction.
  const std::vector<double> start = initial_row(th, 1);
  ASSERT_EQ(start.size(), 5u) << th;
  EXPECT_NEAR(start[1], 5.0, 1e-6);   // the load held
  EXPECT_NEAR(start[2], 0.05, 1e-7);  // where the push left it
  EXPECT_EQ(start[3], 0.0);           // at rest
  EXPECT_EQ(start[4], 0.0);
  const std::vector<double> reaction = initial_row(th, 2);
  ASSERT_EQ(reaction.size(), 5u);
  EXPECT_NEAR(reaction[1], -5.0, 1e-6);

  const std::vector<std::vector<double>> sway = node_rows(th, " DISPLACEMENTS", 2);
  ASSERT_GE(sway.size(), 10u);  // the ten steps, then the maxima
  for (const std::vector<double>& row : sway) EXPECT_NEAR(row[1], 0.05, 1e-7);
  for (const std::vector<double>& row : node_rows(th, " VELOCITIES", 2)) EXPECT_NEAR(row[1], 0.0, 1e-6);

  const std::vector<kvtest::EnergyBalance> b = kvtest::energy_balances(th);
  ASSERT_EQ(b.size(), 10u);
  for (const kvtest::EnergyBalance& e : b) {
    EXPECT_NEAR(e.input, 0.125, 1e-6);
    EXPECT_NEAR(e.elastic, 0.125, 1e-6);
    EXPECT_NEAR(e.error, 0.0, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(TimeHistory, AfterPushover,
                         ::testing::Values(MethodLine{"linear", "LINEAR 0.0 F F"},
                                           MethodLine{"average_unbal", "AVERAGE 0.0 F T"},
                                           MethodLine{"wilson", "WILSON 1.4 F F"}),
                         [](const ::testing::TestParamInfo<MethodLine>& i) { return std::string(i.param.name); });

// ISTAT 0 after a time history continues its motion, also with an
// eigen-solution between the two (it leaves the structure as it is). A free
// vibration of the same spring from 0.5 IN/S at rest in 0.1 S, then a second
// "SOL" 2 of 0.1 S: average acceleration gives, exactly, u = (v0 / w)
// sin(wb t) and v = v0 cos(wb t) at the steps, w = 10, tan(wb DT / 2) = w DT / 2.
// The second's balance starts from the energy the spring and the mass hold,
// v0^2 / 2 = 0.125 LB-IN, which stays in them.
class Continued : public ::testing::TestWithParam<const char*> {};

TEST_P(Continued, ASecondTimeHistoryContinuesTheFirst) {
  std::string deck = kvtest::read_file(kvtest::case_path("sol2_after_pushover_spring.dat"));
  const std::size_t push = deck.find("SOL4");
  const std::size_t th = deck.find("SOL2");
  ASSERT_NE(push, std::string::npos);
  ASSERT_NE(th, std::string::npos);
  std::string first = deck.substr(th, deck.find("STOP") - th);
  first = kvtest::replaced(first, "LINEAR 0.0 F F", "AVERAGE 0.0 F F");
  std::string second = kvtest::replaced(first, "0.0 0.01 0.1 386.4", "0.1 0.01 0.2 386.4");
  second = kvtest::replaced(second, "1 1.0 0.0 0.01 F", "1 1.0 0.1 0.01 F");
  first = kvtest::replaced(first, "0\n0 0 0 END", "0\n2 0 0 VEL 0.5 0.0 0.0 0.0 0.0 0.0\n0 0 0 END");
  deck = deck.substr(0, push) + first + GetParam() + second + "STOP\n";
  const kvtest::RunResult r = kvtest::run_deck(deck, "continued_time_history");

  const double w = 10.0, dt = 0.01, v0 = 0.5;
  const double wb = 2.0 / dt * std::atan(w * dt / 2.0);
  const std::size_t second_at = r.output.find("SOLUTION #2", r.output.find("SOLUTION #2") + 1);
  ASSERT_NE(second_at, std::string::npos);
  const std::string out = r.output.substr(second_at);
  const std::vector<double> start = initial_row(out, 1);
  ASSERT_EQ(start.size(), 5u) << out;
  EXPECT_NEAR(start[2], v0 / w * std::sin(wb * 0.1), 1e-6);
  EXPECT_NEAR(start[3], v0 * std::cos(wb * 0.1), 1e-5);
  const std::vector<std::vector<double>> sway = node_rows(out, " DISPLACEMENTS", 2);
  ASSERT_GE(sway.size(), 10u);
  for (int n = 1; n <= 10; ++n)
    EXPECT_NEAR(sway[static_cast<std::size_t>(n - 1)][1], v0 / w * std::sin(wb * (0.1 + n * dt)), 1e-6) << n;
  EXPECT_EQ(r.status, 0) << r.console;
  const std::vector<kvtest::EnergyBalance> b = kvtest::energy_balances(out);
  ASSERT_EQ(b.size(), 10u);
  for (const kvtest::EnergyBalance& e : b) {
    EXPECT_NEAR(e.input, v0 * v0 / 2.0, 1e-6);
    EXPECT_NEAR(e.elastic + e.kinetic, v0 * v0 / 2.0, 1e-6);
    EXPECT_NEAR(e.error, 0.0, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(TimeHistory, Continued,
                         ::testing::Values("", "SOL3\n'NATURAL FREQUENCY'\nFREQ 1 1\n"));

// ---------------------------------------------------------------- the frame

// The GCS maxima (displacements, velocities, accelerations) of nodes 3 to 6.
std::vector<double> peaks(const std::string& out) {
  std::vector<double> v;
  for (const char* table : {"GCS MAXIMUM DISPLACEMENTS", "GCS MAXIMUM VELOCITIES", "GCS MAXIMUM ACCELERATIONS"}) {
    const std::string t = from(out, table);
    for (int node = 3; node <= 6; ++node) {
      const std::vector<std::vector<double>> rows = node_rows(t, table, node);
      EXPECT_EQ(rows.size(), 1u) << table << " " << node;
      if (rows.empty()) continue;
      v.insert(v.end(), rows[0].begin() + 1, rows[0].end());
    }
  }
  return v;
}

// The deck's comment: the same frame with its gravity put on by a pushover
// and by a static solution whose case the time history starts from. The two
// start from one state, apart from the rounding of the static solution
// (one solve refined in double) against four REAL load steps, some 1E-7 of
// the gravity sway; the yielding storey may carry that through its history,
// but not beyond 1E-5 of a peak displacement or velocity. The accelerations
// hold the joints' rotary modes, short and barely damped, which amplify it
// tenfold: 1E-4 of their peaks. A time history that started moving, or lost
// the gravity forces, is off by the whole peak.
TEST(TimeHistory, GravityByAPushoverGivesThePeaksOfTheStaticsCase) {
  const kvtest::RunResult push =
      kvtest::run_deck(kvtest::read_file(kvtest::case_path("sol2_gravity_by_pushover.dat")), "gravity_by_pushover");
  const kvtest::RunResult statics =
      kvtest::run_deck(kvtest::read_file(kvtest::case_path("sol2_gravity_by_statics.dat")), "gravity_by_statics");
  EXPECT_EQ(push.status, 0) << push.console;
  EXPECT_NE(push.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << push.console;
  EXPECT_EQ(statics.status, 0) << statics.console;
  const std::vector<double> a = peaks(from(push.output, "SOLUTION #2"));
  const std::vector<double> b = peaks(from(statics.output, "SOLUTION #2"));
  ASSERT_EQ(a.size(), 3u * 4u * 6u);
  ASSERT_EQ(a.size(), b.size());
  // Each component measured against the largest peak of its kind and table.
  for (std::size_t table = 0; table < 3; ++table) {
    for (std::size_t comp = 0; comp < 6; ++comp) {
      double scale = 0.0;
      for (std::size_t node = 0; node < 4; ++node)
        scale = std::max(scale, std::fabs(b[table * 24 + node * 6 + comp]));
      for (std::size_t node = 0; node < 4; ++node) {
        const std::size_t k = table * 24 + node * 6 + comp;
        EXPECT_NEAR(a[k], b[k], (table == 2 ? 1e-4 : 1e-5) * scale)
            << "table " << table << " node " << node + 3 << " component " << comp;
      }
    }
  }
  // The sway is a real one: the first storey yields.
  EXPECT_GT(std::fabs(b[0]), 0.5);
  EXPECT_NE(push.output.find("YIELD AT END A"), std::string::npos);
}

}  // namespace
