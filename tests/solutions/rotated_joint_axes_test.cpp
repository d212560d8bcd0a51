// The global maxima of a frame whose joint axes are turned: the portal of
// examples/frame.dat turned 90 degrees about Z with its cosine set
// (tests/cases/portal_rotated_joint_axes.dat). A vector (X, Y, Z) of the
// original is (-Y, X, Z) there, so its global envelope is the original's
// with X and Y exchanged: DX = -DY0, DY = DX0, RX = -RY0, RY = RX0.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "solution_harness.h"
#include "support/test_support.h"

namespace {

using soltest::lines_of;
using soltest::numbers_of;
using Six = std::array<double, 6>;
using Rows = std::map<int, Six>;

std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The node rows of every table whose heading line starts with `head`, in
// order: node ID and six values each.
std::vector<Rows> tables(const std::string& text, const std::string& head) {
  std::vector<Rows> out;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trim(lines[i]).rfind(head, 0) != 0) continue;
    Rows rows;
    for (std::size_t k = i + 1; k < lines.size(); ++k) {
      const std::string t = trim(lines[k]);
      if (t.empty() || t[0] == '=' || t.rfind("NODE", 0) == 0 || t.rfind("NOTE", 0) == 0) {
        if (!rows.empty()) break;
        continue;
      }
      const std::vector<double> v = numbers_of(lines[k]);
      if (v.size() < 7 || v[0] != std::floor(v[0])) break;
      Six s{};
      for (std::size_t j = 0; j < 6; ++j) s[j] = v[j + 1];
      rows[static_cast<int>(v[0])] = s;
    }
    out.push_back(rows);
  }
  return out;
}

// The part of the report from the first page of the solution titled `title`
// to the first page of the next title (or the end).
std::string section(const std::string& out, const std::string& title, const std::string& next) {
  const std::string page = "SOLUTION.....: ";
  const std::size_t a = out.find(page + title);
  const std::size_t b = next.empty() ? std::string::npos : out.find(page + next, a);
  return a == std::string::npos ? std::string() : out.substr(a, b == std::string::npos ? b : b - a);
}

void expect_rows(const Rows& actual, const Rows& expected, double tol, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (const auto& [node, e] : expected) {
    ASSERT_EQ(actual.count(node), 1u) << what << " node " << node;
    const Six& a = actual.at(node);
    double scale = 0.0;
    for (double x : e) scale = std::max(scale, std::fabs(x));
    for (std::size_t j = 0; j < 6; ++j)
      EXPECT_NEAR(a[j], e[j], tol * scale + 1e-30) << what << " node " << node << " component " << j + 1;
  }
}

// Original -> turned: (X, Y, Z) -> (-Y, X, Z) for the forces and the moments.
Six turned(const Six& o) { return {-o[1], o[0], o[2], -o[4], o[3], o[5]}; }

// The envelope of the tables in step order: the value of largest magnitude,
// a later step only when strictly larger, starting from zero.
Rows envelope(const std::vector<Rows>& steps) {
  Rows env;
  for (const Rows& s : steps)
    for (const auto& [node, v] : s) {
      Six& e = env[node];
      for (std::size_t j = 0; j < 6; ++j)
        if (std::fabs(v[j]) > std::fabs(e[j])) e[j] = v[j];
    }
  return env;
}

constexpr const char* kSol1 = "CASE 1: WIND 10 KIPS AT THE TOP";
constexpr const char* kSol4 = "WIND AND GRAVITY TOGETHER";
constexpr const char* kSol2 = "GROUND STEP OF 0.1 G ALONG JOINT X";

// The per-case tables of the original examples/frame.dat (global axes), as
// its report prints them; the hand envelope below is worked from these.
//                  DX            DY   DZ             RX   RY            RZ
const Six kCase1Node2{8.005554E-02, 0.0, 5.814864E-04, 0.0, 4.437901E-04, 0.0};
const Six kCase1Node3{7.800540E-02, 0.0, -5.814864E-04, 0.0, 4.273627E-04, 0.0};
const Six kCase2Node2{3.942582E-04, 0.0, -1.489655E-03, 0.0, 2.578010E-04, 0.0};
const Six kCase2Node3{-3.942582E-04, 0.0, -1.489655E-03, 0.0, -2.578010E-04, 0.0};
//                     FX             FY   FZ             MX   MY             MZ
const Six kCase1Base1{-5.0454893E+03, 0.0, -2.3420979E+03, 0.0, -4.4371219E+05, 0.0};
const Six kCase1Base4{-4.9545107E+03, 0.0, 2.3420979E+03, 0.0, -4.3418428E+05, 0.0};
const Six kCase2Base1{1.9055812E+03, 0.0, 6.0000000E+03, 0.0, 9.0475406E+04, 0.0};
const Six kCase2Base4{-1.9055812E+03, 0.0, 6.0000000E+03, 0.0, -9.0475406E+04, 0.0};

Six sum(const Six& a, const Six& b) {
  Six s{};
  for (std::size_t j = 0; j < 6; ++j) s[j] = a[j] + b[j];
  return s;
}

class RotatedPortal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new kvtest::RunResult(
        kvtest::run_deck(kvtest::read_file(kvtest::case_path("portal_rotated_joint_axes.dat")), "rotated_portal"));
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static kvtest::RunResult* run_;
};
kvtest::RunResult* RotatedPortal::run_ = nullptr;

TEST_F(RotatedPortal, RunsCleanly) {
  EXPECT_EQ(run_->status, 0) << run_->console;
  EXPECT_NE(run_->console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << run_->console;
}

// "SOL" 1: the original's envelope by hand, the larger magnitude of its two
// cases (node 2: DX 8.005554E-2 of case 1, DZ -1.489655E-3 of case 2, RY
// 4.437901E-4 of case 1; base 1: FX -5045 and MY -4.437E5 of case 1, FZ 6000
// of case 2), then turned.
TEST_F(RotatedPortal, StaticEnvelopeIsTheOriginalsTurned) {
  const std::string s = section(run_->output, kSol1, kSol4);
  const Six n2{8.005554E-02, 0.0, -1.489655E-03, 0.0, 4.437901E-04, 0.0};
  const Six n3{7.800540E-02, 0.0, -1.489655E-03, 0.0, 4.273627E-04, 0.0};
  const Six b1{-5.0454893E+03, 0.0, 6.0000000E+03, 0.0, -4.4371219E+05, 0.0};
  const Six b4{-4.9545107E+03, 0.0, 6.0000000E+03, 0.0, -4.3418428E+05, 0.0};
  const std::vector<Rows> d = tables(s, "GCS MAXIMUM DISPLACEMENTS");
  ASSERT_EQ(d.size(), 1u) << s;
  expect_rows(d[0], {{1, Six{}}, {2, turned(n2)}, {3, turned(n3)}, {4, Six{}}}, 1e-6, "SOL 1 displacements");
  const std::vector<Rows> r = tables(s, "MAXIMUM GCS RESTRAINT REACTIONS");
  ASSERT_EQ(r.size(), 1u) << s;
  expect_rows(r[0], {{1, turned(b1)}, {4, turned(b4)}}, 1e-6, "SOL 1 reactions");
  // The joint-axes envelope is the original's global one as it stands.
  const std::vector<Rows> j = tables(s, "JCS MAXIMUM DISPLACEMENTS");
  ASSERT_EQ(j.size(), 1u);
  expect_rows(j[0], {{1, Six{}}, {2, n2}, {3, n3}, {4, Six{}}}, 1e-6, "SOL 1 joint displacements");
}

// "SOL" 4 of both loads, elastic: the largest factor is 1.0 (then back to
// -0.5), so every maximum is the sum of the original's two cases, turned.
TEST_F(RotatedPortal, PushMaximaAreTheOriginalsTurned) {
  const std::string s = section(run_->output, kSol4, kSol2);
  const std::size_t at = s.find("MAXIMUM DISPLACEMENTS");
  ASSERT_NE(at, std::string::npos) << s;
  const std::string maxima = s.substr(at);
  const std::vector<Rows> d = tables(maxima, "GCS DISPLACEMENTS");
  ASSERT_EQ(d.size(), 1u) << maxima;
  // The steps add the factors' increments in single precision: 1E-5.
  expect_rows(d[0],
              {{1, Six{}}, {2, turned(sum(kCase1Node2, kCase2Node2))}, {3, turned(sum(kCase1Node3, kCase2Node3))},
               {4, Six{}}},
              1e-5, "SOL 4 displacements");
  const std::vector<Rows> r = tables(maxima, "MAXIMUM GCS RESTRAINT REACTIONS");
  ASSERT_EQ(r.size(), 1u) << maxima;
  expect_rows(r[0], {{1, turned(sum(kCase1Base1, kCase2Base1))}, {4, turned(sum(kCase1Base4, kCase2Base4))}}, 1e-5,
              "SOL 4 reactions");
}

// "SOL" 2, every step printed: each global maximum is the largest of that
// component over the steps' own global tables, and, the axes being turned by
// a quarter turn, exactly the joint-axes maximum turned.
TEST_F(RotatedPortal, TimeHistoryMaximaAreThoseOfTheStepsGlobalTables) {
  const std::string s = section(run_->output, kSol2, "");
  const std::size_t at = s.find("MAXIMUN VALUES FOR ALL STEPS");
  ASSERT_NE(at, std::string::npos) << s;
  const std::string steps = s.substr(0, at);
  const std::string maxima = s.substr(at);
  struct Quantity {
    const char* per_step;
    const char* global_max;
    const char* joint_max;
  };
  for (const Quantity& q : {Quantity{"GCS DISPLACEMENTS,  LOADING #", "GCS MAXIMUM DISPLACEMENTS", "JCS MAXIMUM DISPLACEMENTS"},
                            Quantity{"GCS VELOCITIES,  LOADING #", "GCS MAXIMUM VELOCITIES", "JCS MAXIMUM VELOCITIES"},
                            Quantity{"GCS ACCELERATIONS,  LOADING #", "GCS MAXIMUM ACCELERATIONS",
                                     "JCS MAXIMUM ACCELERATIONS"},
                            Quantity{"GCS RESTRAINT REACTIONS,   LOADING #", "MAXIMUM GCS RESTRAINT REACTIONS",
                                     "MAXIMUM JCS RESTRAINT REACTIONS"}}) {
    const std::vector<Rows> per_step = tables(steps, q.per_step);
    ASSERT_EQ(per_step.size(), 30u) << q.per_step;
    const std::vector<Rows> g = tables(maxima, q.global_max);
    const std::vector<Rows> j = tables(maxima, q.joint_max);
    ASSERT_EQ(g.size(), 1u) << q.global_max << "\n" << maxima;
    ASSERT_EQ(j.size(), 1u) << q.joint_max;
    expect_rows(g[0], envelope(per_step), 1e-6, q.global_max);
    Rows joint_turned;
    for (const auto& [node, v] : j[0]) joint_turned[node] = turned(v);
    expect_rows(g[0], joint_turned, 0.0, std::string(q.global_max) + " against the joint maxima");
  }
}

}  // namespace
