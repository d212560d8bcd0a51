// The local Newton search on small problems whose answers are known in
// closed form: a softening spring, linear springs corrected by a wrong
// slope, a logarithm that has no value past zero, a 2 x 2 system.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/local_newton.h"

namespace {

using kv::LocalNewton;
using kv::LocalNewtonSettings;
using kv::NewtonStep;

// A scalar spring: the force it misses at u, and the slope the search
// corrects with (not always the true one).
struct Scalar {
  std::string name;
  std::function<double(double)> miss;
  std::function<double(double)> slope;
  double start = 0.0;
  LocalNewtonSettings settings;
  NewtonStep end = NewtonStep::converged;
  double solution = 0.0;  // where the search ends
  int evaluations = 0;    // 0: not checked
  int halvings = 0;       // -1: not checked
};

struct Outcome {
  NewtonStep end = NewtonStep::correct;
  double x = 0.0;
  int halvings = 0;
  std::vector<double> stood;  // the points that stood, in order
};

Outcome run(const Scalar& p) {
  std::array<double, 1> x{p.start}, base{}, dx{};
  LocalNewton<double> newton(p.settings, x, base, dx);
  Outcome o;
  for (int guard = 0; guard < 1000; ++guard) {
    const NewtonStep next = newton.judge(std::fabs(p.miss(x[0])));
    if (next == NewtonStep::halved) {
      ++o.halvings;
      continue;
    }
    o.stood.push_back(x[0]);
    if (next != NewtonStep::correct) {
      o.end = next;
      break;
    }
    base = x;
    dx[0] = -p.miss(x[0]) / p.slope(x[0]);
    newton.take_step();
  }
  o.x = x[0];
  return o;
}

const double kTanhSolution = std::atanh(0.5);

TEST(LocalNewton, ScalarOutcomes) {
  const auto tanh_miss = [](double u) { return std::tanh(u) - 0.5; };
  const auto tanh_slope = [](double u) { return 1.0 - std::tanh(u) * std::tanh(u); };
  const auto linear = [](double u) { return u - 1.0; };
  const std::vector<Scalar> cases = {
      // A softening spring from rest: Newton's steps fall short and close in.
      {"converged", tanh_miss, tanh_slope, 0.0, {.tolerance = 1.0e-12, .max_halvings = 8}, NewtonStep::converged,
       kTanhSolution, 0, 0},
      // From far up its flat branch the first step throws it far past the
      // other side: halved five times (3 - 50.2/32 = 1.43 misses 0.39 of the
      // 0.495 it started with), the second once.
      {"backtracked", tanh_miss, tanh_slope, 3.0, {.tolerance = 1.0e-12, .max_halvings = 8},
       NewtonStep::converged, kTanhSolution, 0, 6},
      // A slope three times the spring's keeps 2/3 of the miss each pass:
      // below the band of 1E-2 from the 12th correction on, the third such
      // pass (the 14th, at 1 - (2/3)^14) ends the search.
      {"stalled", linear, [](double) { return 3.0; }, 0.0,
       {.tolerance = 1.0e-12, .stall_passes = 3, .stall_band = 1.0e-2}, NewtonStep::stalled,
       1.0 - std::pow(2.0 / 3.0, 14), 15, 0},
      // Without a stall test it goes on to the tolerance: (2/3)^35 < 1E-6.
      {"no stall test", linear, [](double) { return 3.0; }, 0.0, {.tolerance = 1.0e-6}, NewtonStep::converged,
       1.0 - std::pow(2.0 / 3.0, 35), 36, 0},
      // A slope of the wrong sign: every correction leaves more; halved
      // twice (to -0.25) it stands all the same, and with one correction
      // allowed the search ends there, the best point the start.
      {"best point", linear, [](double) { return -1.0; }, 0.0,
       {.tolerance = 1.0e-12, .max_corrections = 1, .max_halvings = 2}, NewtonStep::exhausted, -0.25, 4, 2},
      // Out of evaluations before the tolerance.
      {"exhausted", linear, [](double) { return 3.0; }, 0.0, {.tolerance = 1.0e-12, .max_evaluations = 5},
       NewtonStep::exhausted, 1.0 - std::pow(2.0 / 3.0, 4), 5, 0},
      // log u from 3: the first step lands at -0.30, where it has no value.
      {"run away", [](double u) { return std::log(u); }, [](double u) { return 1.0 / u; }, 3.0,
       {.tolerance = 1.0e-12, .max_halvings = 8, .non_finite_ends = true}, NewtonStep::diverged,
       3.0 - 3.0 * std::log(3.0), 2, 0},
      // ... or that step is halved as a worse one is, and the search closes.
      {"non-finite halved", [](double u) { return std::log(u); }, [](double u) { return 1.0 / u; }, 3.0,
       {.tolerance = 1.0e-12, .max_halvings = 8}, NewtonStep::converged, 1.0, 0, -1},
  };
  for (const Scalar& p : cases) {
    SCOPED_TRACE(p.name);
    const Outcome o = run(p);
    EXPECT_EQ(o.end, p.end);
    EXPECT_NEAR(o.x, p.solution, 1.0e-9);
    if (p.halvings >= 0) {
      EXPECT_EQ(o.halvings, p.halvings);
    }
    if (p.evaluations > 0) {
      EXPECT_EQ(static_cast<int>(o.stood.size()) + o.halvings, p.evaluations);
    }
  }
}

TEST(LocalNewton, BestPointAndLeastResidual) {
  std::array<double, 1> x{0.0}, base{}, dx{}, best{};
  LocalNewton<double> newton({.tolerance = 1.0e-12, .max_corrections = 1, .max_halvings = 2}, x, base, dx, best);
  ASSERT_EQ(newton.judge(1.0), NewtonStep::correct);  // u = 0 misses 1
  EXPECT_TRUE(newton.at_best());
  base = x;
  dx[0] = -1.0;
  newton.take_step();
  EXPECT_EQ(x[0], -1.0);
  EXPECT_EQ(newton.judge(2.0), NewtonStep::halved);
  EXPECT_EQ(x[0], -0.5);
  EXPECT_EQ(newton.judge(1.5), NewtonStep::halved);
  EXPECT_EQ(x[0], -0.25);
  EXPECT_EQ(newton.judge(1.25), NewtonStep::exhausted);
  EXPECT_FALSE(newton.at_best());
  EXPECT_EQ(best[0], 0.0);
  EXPECT_EQ(newton.least(), 1.0);
  EXPECT_EQ(newton.last(), 1.25);
  // A residual that is not finite: no least residual is left.
  newton.restart();
  EXPECT_EQ(newton.judge(0.5), NewtonStep::correct);
  EXPECT_EQ(newton.least(), 0.5);
  base = x;
  newton.take_step();
  newton.judge(NAN);
  EXPECT_TRUE(std::isinf(newton.least()));
}

// The share that last stood is kept for the next correction and doubled
// while whole shares stand: u - 1 = 0 corrected with a slope of 0.4 (each
// whole step 2.5 times too long).
TEST(LocalNewton, KeptShare) {
  const auto stood = [](bool keep) {
    std::array<double, 1> x{0.0}, base{}, dx{};
    LocalNewton<double> newton({.tolerance = 1.0e-12, .max_halvings = 8, .keep_share = keep}, x, base, dx);
    std::vector<double> points;
    int evaluations = 0;
    while (points.size() < 4) {
      ++evaluations;
      const NewtonStep next = newton.judge(std::fabs(x[0] - 1.0));
      if (next == NewtonStep::halved) continue;
      points.push_back(x[0]);
      base = x;
      dx[0] = (1.0 - x[0]) / 0.4;
      newton.take_step();
    }
    return std::pair{points, evaluations};
  };
  // Kept: 0; 2.5 halved to 1.25 (share 1/2); -0.625 at 1/2 to 0.9375, whole
  // share again next; 0.15625 overshoots, halved to 1.015625.
  const auto [kept, kept_evaluations] = stood(true);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_NEAR(kept[1], 1.25, 1.0e-12);
  EXPECT_NEAR(kept[2], 0.9375, 1.0e-12);
  EXPECT_NEAR(kept[3], 1.015625, 1.0e-12);
  EXPECT_EQ(kept_evaluations, 6);
  // Whole first every time: the second correction (to 0.625) is halved as well.
  const auto [whole, whole_evaluations] = stood(false);
  EXPECT_NEAR(whole[2], 0.9375, 1.0e-12);
  EXPECT_EQ(whole_evaluations, 7);
}

// A corrected point formed by the caller is kept as formed where the whole
// correction is taken (its correction is what base lacks of it).
TEST(LocalNewton, WholeCorrectionKeepsThePoint) {
  std::array<float, 1> x{3.0e7f}, base{}, dx{};
  LocalNewton<float> newton({.tolerance = 0.0}, x, base, dx);
  ASSERT_EQ(newton.judge(1.0), NewtonStep::correct);
  base = {3.0e7f};
  x = {1.0f};
  ASSERT_NE(base[0] + (x[0] - base[0]), x[0]);
  newton.take_point();
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(dx[0], x[0] - base[0]);
}

// Two unknowns: x^2 + y^2 = 4 with x = y, from (1, 0.5).
TEST(LocalNewton, TwoByTwo) {
  std::array<double, 2> p{1.0, 0.5}, base{}, dx{};
  LocalNewton<double> newton({.tolerance = 1.0e-13, .max_corrections = 20, .max_halvings = 8}, p, base, dx);
  NewtonStep next = NewtonStep::correct;
  for (int guard = 0; guard < 100; ++guard) {
    const double f1 = p[0] * p[0] + p[1] * p[1] - 4.0;
    const double f2 = p[0] - p[1];
    next = newton.judge(std::max(std::fabs(f1), std::fabs(f2)));
    if (next == NewtonStep::halved) continue;
    if (next != NewtonStep::correct) break;
    const double a = 2.0 * p[0], b = 2.0 * p[1], det = -a - b;  // | a b ; 1 -1 |
    base = p;
    dx = {-(-f1 - b * f2) / det, -(a * f2 - f1) / det};
    newton.take_step();
  }
  EXPECT_EQ(next, NewtonStep::converged);
  EXPECT_NEAR(p[0], std::sqrt(2.0), 1.0e-12);
  EXPECT_NEAR(p[1], std::sqrt(2.0), 1.0e-12);
  EXPECT_LE(newton.corrections(), 6);
}

}  // namespace
