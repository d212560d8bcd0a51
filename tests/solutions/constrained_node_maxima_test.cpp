// The maxima and histories of the nodes that follow a master: a one-storey
// floor, rigid in its plane (constraint type 1), whose corners are slaves of
// the centre and whose springs are eccentric both ways
// (tests/cases/rigid_floor_eccentric_*.dat). A corner at (x, y) moves with
// the centre as a rigid body, DX = UX - y RZ and DY = UY + x RZ, at every
// instant; its peak is the peak of that motion, which the centre's peaks
// carried rigidly are not (UX and RZ peak at different times).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "solution_harness.h"
#include "support/test_support.h"

namespace {

struct Corner {
  int node;
  double x, y;
};
constexpr std::array<Corner, 4> kCorners{{{2, -100.0, -60.0}, {3, 100.0, -60.0}, {4, 100.0, 60.0}, {5, -100.0, 60.0}}};

// History units of the decks: the centre's FX, FY, MZ, then FX of corners
// 2-5 and FY of corners 2-5.
constexpr int kCentreFx = 20, kCentreFy = 21, kCentreMz = 22, kCornerFx = 23, kCornerFy = 27;

// The six numbers of node `node`'s row in the table after the last line
// holding `header`.
std::array<double, 6> row(const std::string& out, const std::string& header, int node) {
  const std::vector<double> v = soltest::numbers_of(soltest::node_line(out, header, node));
  std::array<double, 6> r{};
  EXPECT_GE(v.size(), 7u) << header << " node " << node;
  for (std::size_t j = 0; j < 6 && j + 1 < v.size(); ++j) r[j] = v[j + 1];
  return r;
}

// The records of a history file (after its five header lines).
std::vector<std::vector<double>> records(const kvtest::RunResult& run, int unit) {
  const std::string text = kvtest::read_file(run.dir / ("temp" + std::to_string(unit) + ".out"));
  const std::vector<std::string> lines = soltest::lines_of(text);
  std::vector<std::vector<double>> out;
  for (std::size_t i = 5; i < lines.size(); ++i) {
    const std::vector<double> v = soltest::numbers_of(lines[i]);
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

// The value of largest magnitude, a later one only when strictly larger,
// from zero.
double peak(const std::vector<double>& v) {
  double p = 0.0;
  for (double x : v)
    if (std::fabs(x) > std::fabs(p)) p = x;
  return p;
}

// One corner's own motion at every record, column q (1 displacement,
// 2 velocity, 3 acceleration), worked from the centre's histories.
struct Motion {
  std::vector<double> dx, dy;
  double scale = 0.0;  // the largest term that enters, for the tolerance
};
Motion own_motion(const kvtest::RunResult& run, const Corner& c, std::size_t q) {
  const auto ux = records(run, kCentreFx);
  const auto uy = records(run, kCentreFy);
  const auto rz = records(run, kCentreMz);
  Motion m;
  EXPECT_EQ(ux.size(), rz.size());
  EXPECT_EQ(uy.size(), rz.size());
  for (std::size_t k = 0; k < rz.size() && k < ux.size() && k < uy.size(); ++k) {
    m.dx.push_back(ux[k][q] - c.y * rz[k][q]);
    m.dy.push_back(uy[k][q] + c.x * rz[k][q]);
    m.scale = std::max({m.scale, std::fabs(ux[k][q]), std::fabs(uy[k][q]), std::fabs(c.x * rz[k][q])});
  }
  return m;
}

// The centre's peaks carried rigidly, as the maxima of a corner were formed
// before: the deck must set them apart from the corner's own, or it shows
// nothing.
std::array<double, 2> carried_peaks(const kvtest::RunResult& run, const Corner& c, std::size_t q) {
  auto column = [&](int unit) {
    std::vector<double> v;
    for (const auto& r : records(run, unit)) v.push_back(r[q]);
    return peak(v);
  };
  const double ux = column(kCentreFx), uy = column(kCentreFy), rz = column(kCentreMz);
  return {ux - c.y * rz, uy + c.x * rz};
}

// The three decks run once, outside the tests, so that their folders (and
// history files) stay for every test.
class ConstrainedNodeMaxima : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* name : {"rigid_floor_eccentric_cases", "rigid_floor_eccentric_ground", "rigid_floor_eccentric_push"})
      runs().emplace_back(name, kvtest::run_deck(kvtest::read_file(kvtest::case_path(std::string(name) + ".dat")), name));
  }
  static void TearDownTestSuite() { runs().clear(); }
  static const kvtest::RunResult& run_case(const std::string& name) {
    for (const auto& [n, r] : runs())
      if (n == name) {
        EXPECT_EQ(r.status, 0) << r.console;
        return r;
      }
    ADD_FAILURE() << "no run of " << name;
    static const kvtest::RunResult none;
    return none;
  }

 private:
  static std::vector<std::pair<std::string, kvtest::RunResult>>& runs() {
    static std::vector<std::pair<std::string, kvtest::RunResult>> r;
    return r;
  }
};

// "SOL" 1, two load cases at the centre, each solved by hand from the
// centre's stiffness (the deck's comment): the corners' envelope holds, per
// component, the larger of the corner's own two values.
TEST_F(ConstrainedNodeMaxima, StaticEnvelopeOfACornerIsThatOfItsOwnLoadCases) {
  const kvtest::RunResult& run = run_case("rigid_floor_eccentric_cases");
  // K of the centre (UX, UY, RZ) and the two cases, solved by Cramer's rule.
  const double k[3][3] = {{300.0, 0.0, 6000.0}, {0.0, 400.0, 20000.0}, {6000.0, 20000.0, 5.08e6}};
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  auto solve = [&](const std::array<double, 3>& p) {
    std::array<double, 3> u{};
    for (int c = 0; c < 3; ++c) {
      double a[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = j == c ? p[static_cast<std::size_t>(i)] : k[i][j];
      u[static_cast<std::size_t>(c)] = det(a) / det(k);
    }
    return u;
  };
  const std::array<std::array<double, 3>, 2> cases{solve({1000.0, 0.0, 0.0}), solve({0.0, 1000.0, 0.0})};
  EXPECT_NEAR(cases[0][0], 3.434343, 1e-6);  // the deck's comment
  EXPECT_NEAR(cases[1][2], -0.01262626, 1e-8);

  for (const Corner& c : kCorners) {
    SCOPED_TRACE(c.node);
    std::array<double, 2> env{};
    std::array<double, 2> carried{};
    for (std::size_t lc = 0; lc < 2; ++lc) {
      const std::array<double, 2> own{cases[lc][0] - c.y * cases[lc][2], cases[lc][1] + c.x * cases[lc][2]};
      for (std::size_t j = 0; j < 2; ++j) {
        if (lc == 0 || std::fabs(own[j]) > std::fabs(env[j])) env[j] = own[j];
        if (lc == 0 || std::fabs(cases[lc][j]) > std::fabs(carried[j])) carried[j] = cases[lc][j];
      }
    }
    const double rz = std::fabs(cases[1][2]) > std::fabs(cases[0][2]) ? cases[1][2] : cases[0][2];
    // The centre's envelope carried rigidly is no corner's motion here.
    EXPECT_GT(std::fabs(carried[0] - c.y * rz - env[0]), 0.1);

    const std::array<double, 6> m = row(run.output, "GCS MAXIMUM DISPLACEMENTS", c.node);
    EXPECT_NEAR(m[0], env[0], 1e-5 * std::fabs(env[0])) << "DX";
    EXPECT_NEAR(m[1], env[1], 1e-5 * std::fabs(env[1])) << "DY";
    EXPECT_NEAR(m[5], rz, 1e-5 * std::fabs(rz)) << "RZ";
  }
}

// "SOL" 2 under two records: a corner's history holds its own motion,
// the centre's carried rigidly at each step, and the load of the centre's
// equation.
TEST_F(ConstrainedNodeMaxima, HistoryOfACornerIsItsOwnRigidBodyMotion) {
  const kvtest::RunResult& run = run_case("rigid_floor_eccentric_ground");
  const auto centre_fx = records(run, kCentreFx);
  ASSERT_EQ(centre_fx.size(), 151u);  // steps 0 to 150
  for (std::size_t i = 0; i < kCorners.size(); ++i) {
    const Corner& c = kCorners[i];
    SCOPED_TRACE(c.node);
    const auto hx = records(run, kCornerFx + static_cast<int>(i));
    const auto hy = records(run, kCornerFy + static_cast<int>(i));
    ASSERT_EQ(hx.size(), centre_fx.size());
    ASSERT_EQ(hy.size(), centre_fx.size());
    for (std::size_t q = 1; q <= 3; ++q) {
      const Motion m = own_motion(run, c, q);
      // Six digits of each term of the sum.
      const double tol = 2e-5 * m.scale;
      double moved = 0.0;
      for (std::size_t k = 0; k < hx.size(); ++k) {
        EXPECT_NEAR(hx[k][q], m.dx[k], tol) << "FX column " << q << " record " << k;
        EXPECT_NEAR(hy[k][q], m.dy[k], tol) << "FY column " << q << " record " << k;
        moved = std::max(moved, std::fabs(hx[k][q] - centre_fx[k][q]));
      }
      // The corner does not merely repeat the centre.
      EXPECT_GT(moved, 0.05 * m.scale) << "column " << q;
    }
    for (std::size_t k = 0; k < hx.size(); ++k) EXPECT_EQ(hx[k][0], centre_fx[k][0]) << "load, record " << k;
  }
}

// "SOL" 2: each corner's maximum displacement, velocity and acceleration is
// the peak of its own motion over the steps, worked from the centre's
// histories.
TEST_F(ConstrainedNodeMaxima, TimeHistoryMaximaOfACornerArePeaksOfItsOwnMotion) {
  const kvtest::RunResult& run = run_case("rigid_floor_eccentric_ground");
  const char* titles[] = {"", "GCS MAXIMUM DISPLACEMENTS", "GCS MAXIMUM VELOCITIES", "GCS MAXIMUM ACCELERATIONS"};
  for (std::size_t q = 1; q <= 3; ++q) {
    bool apart = false;
    for (const Corner& c : kCorners) {
      SCOPED_TRACE(std::string(titles[q]) + " node " + std::to_string(c.node));
      const Motion m = own_motion(run, c, q);
      const std::array<double, 2> own{peak(m.dx), peak(m.dy)};
      const std::array<double, 2> carried = carried_peaks(run, c, q);
      const std::array<double, 6> printed = row(run.output, titles[q], c.node);
      for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_NEAR(printed[j], own[j], 2e-5 * m.scale) << "component " << j + 1;
        apart = apart || std::fabs(carried[j] - own[j]) > 0.05 * std::fabs(own[j]);
      }
    }
    EXPECT_TRUE(apart) << titles[q] << ": the deck must set the carried peaks apart";
  }
}

// "SOL" 4 pushed and pulled back past the yield of one spring each way: the
// corners' maximum displacements are the peaks of their own motion over the
// steps.
TEST_F(ConstrainedNodeMaxima, PushoverMaximaOfACornerArePeaksOfItsOwnMotion) {
  const kvtest::RunResult& run = run_case("rigid_floor_eccentric_push");
  ASSERT_EQ(records(run, kCentreFx).size(), 13u);  // steps 0 to 12
  bool apart = false;
  for (const Corner& c : kCorners) {
    SCOPED_TRACE(c.node);
    const Motion m = own_motion(run, c, 1);
    const std::array<double, 2> own{peak(m.dx), peak(m.dy)};
    const std::array<double, 2> carried = carried_peaks(run, c, 1);
    const std::array<double, 6> printed = row(run.output, "GCS DISPLACEMENTS", c.node);  // the last: the envelope
    for (std::size_t j = 0; j < 2; ++j) {
      EXPECT_NEAR(printed[j], own[j], 2e-5 * m.scale) << "component " << j + 1;
      apart = apart || std::fabs(carried[j] - own[j]) > 0.01 * std::fabs(own[j]);
    }
    // The corners' histories hold their own displacements too.
    const auto hx = records(run, kCornerFx + (c.node - 2));
    ASSERT_EQ(hx.size(), m.dx.size());
    for (std::size_t k = 0; k < hx.size(); ++k) EXPECT_NEAR(hx[k][1], m.dx[k], 2e-5 * m.scale) << "record " << k;
  }
  EXPECT_TRUE(apart) << "the deck must set the carried peaks apart";
}

}  // namespace
