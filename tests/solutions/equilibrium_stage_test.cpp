// The equilibrium stage on one degree of freedom whose answers are known by
// hand: a bilinear spring under a load past yield, a spring whose force jumps
// (no equilibrium exists), and a tangent that is not positive definite.
#include "solutions/equilibrium_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "base/globals.h"

namespace {

using solutions::CorrectionSolve;
using solutions::EquilibriumStage;

// One spring of force f(u) and tangent k(u) under the load p. The step
// starts from the predictor u0 (the elastic solution); each correction forms
// the tangent at the trial u, the increments are u = base + scale * delta.
class Spring final : public solutions::EquilibriumStep {
 public:
  Spring(std::function<double(double)> f, std::function<double(double)> k, double p, double u0)
      : f_(std::move(f)), k_(std::move(k)), p_(p), u_(u0), base_(u0), kf_(k_(0.0)) {}

  double estimate(const double* r) override { return r[0] * r[0] / kf_; }
  bool work_through_factors(const double* r, double& work) override {
    work = r[0] * r[0] / kf_;
    return true;
  }
  CorrectionSolve correct(const double* r, double& work) override {
    ++formed;
    kf_ = k_(u_);
    if (!(kf_ > 0.0)) return limit_ ? CorrectionSolve::not_positive : CorrectionSolve::singular;
    return solve(r, work);
  }
  // The committed tangent: that of the step's start.
  CorrectionSolve correct_committed(const double* r, double& work) override {
    ++committed;
    kf_ = k_(0.0);
    return solve(r, work);
  }
  double along(const double* r) override { return r[0] * delta_; }
  bool take(double scale) override {
    u_ = base_ + scale * delta_;
    // An element whose force left the tangent asks for a new one.
    kv::set_ctl_logical(kv::kNEWK, k_(u_) != kf_);
    return true;
  }
  void residual(double, const double*, double* out) override { out[0] = p_ - f_(u_); }
  bool trial_ends() const override { return ends_ && ends_(u_); }
  bool keep_best() override {
    best_ = u_;
    return keeps_best_;
  }
  bool take_best() override {
    u_ = best_;
    return !trial_ends();
  }

  double u() const { return u_; }
  // States for which ends is true end the solution (a section with no
  // axial stiffness); the spring keeps its best state.
  void ends_where(std::function<bool(double)> ends) { ends_ = std::move(ends); }
  void keep_best_state() { keeps_best_ = true; }
  // A tangent that is not positive definite is no limit point (the step
  // applies no load past an accepted one).
  void no_limit() { limit_ = false; }
  int formed = 0;
  int committed = 0;

 private:
  CorrectionSolve solve(const double* r, double& work) {
    base_ = u_;
    delta_ = r[0] / kf_;
    work = r[0] * delta_;
    return CorrectionSolve::ok;
  }
  bool limit_ = true;
  bool keeps_best_ = false;
  double best_ = 0.0;
  std::function<bool(double)> ends_;
  std::function<double(double)> f_, k_;
  double p_, u_, base_, delta_ = 0.0, kf_;
};

class EquilibriumStageTest : public ::testing::Test {
 protected:
  void SetUp() override { kv::reset_globals(); }
  void TearDown() override { kv::reset_globals(); }

  // Runs the stage from the predictor u0 (force f0 there), the work p u0 its
  // scale.
  EquilibriumStage::Result run(Spring& s, double p, double u0, double f0) {
    std::vector<double>& r = stage_.resid(1);
    r[0] = p - f0;
    kv::set_ctl_logical(kv::kNEWK, true);
    return stage_.run(s, 0, 1, std::fabs(p * u0));
  }

  EquilibriumStage stage_;
};

// KE 100, PY 10, KIE 10 under 20: yield at 0.1, then 10 per unit, 1.1 by
// hand. From the elastic predictor 0.2 one correction with the yielded
// tangent lands on the answer.
TEST_F(EquilibriumStageTest, BilinearSpringPastYieldTakesOneCorrection) {
  const auto f = [](double u) { return u <= 0.1 ? 100.0 * u : 10.0 + 10.0 * (u - 0.1); };
  const auto k = [](double u) { return u < 0.1 ? 100.0 : 10.0; };
  Spring s(f, k, 20.0, 0.2);
  const EquilibriumStage::Result res = run(s, 20.0, 0.2, f(0.2));
  EXPECT_EQ(res.end, EquilibriumStage::End::converged);
  EXPECT_EQ(res.corrections, 1);
  EXPECT_TRUE(res.formed);
  EXPECT_NEAR(s.u(), 1.1, 1e-9);
}

// A spring of force 10 atan(u / 0.1) under 0.5 (answer 0.1 tan(0.05) =
// 0.0050042), the step starting far out at 0.15: a full correction with the
// tangent there lands further out on the other side (Newton's iteration
// diverges from there), and halving it keeps the residual falling until the
// corrections converge.
TEST_F(EquilibriumStageTest, OvershootingCorrectionIsHalved) {
  const auto f = [](double u) { return 10.0 * std::atan(u / 0.1); };
  const auto k = [](double u) { return 100.0 / (1.0 + (u / 0.1) * (u / 0.1)); };
  Spring s(f, k, 0.5, 0.15);
  const EquilibriumStage::Result res = run(s, 0.5, 0.15, f(0.15));
  EXPECT_EQ(res.end, EquilibriumStage::End::converged);
  EXPECT_NEAR(s.u(), 0.1 * std::tan(0.05), 1e-7);
}

// A force that jumps by 1 at u = 0.5 under a load inside the jump: no state
// is in equilibrium, and the stage says so after its corrections.
TEST_F(EquilibriumStageTest, NoEquilibriumEndsUnconverged) {
  const auto f = [](double u) { return u < 0.5 ? 10.0 * u : 10.0 * u + 1.0; };
  const auto k = [](double) { return 10.0; };
  Spring s(f, k, 5.5, 0.55);
  const EquilibriumStage::Result res = run(s, 5.5, 0.55, f(0.55));
  EXPECT_EQ(res.end, EquilibriumStage::End::unconverged);
  EXPECT_EQ(res.corrections, solutions::kMaxCorrections);
  EXPECT_GT(res.largest, 0.1);
}

// The same jump, the step keeping its best state: no state is nearer
// equilibrium than u = 0.5 (|r| = 0.5 there, more on either side), which the
// first correction, halved, reaches; the step ends there, not where its last
// correction left it.
TEST_F(EquilibriumStageTest, NoEquilibriumEndsAtTheLeastResidualMet) {
  const auto f = [](double u) { return u < 0.5 ? 10.0 * u : 10.0 * u + 1.0; };
  const auto k = [](double) { return 10.0; };
  Spring s(f, k, 5.5, 0.55);
  s.keep_best_state();
  const EquilibriumStage::Result res = run(s, 5.5, 0.55, f(0.55));
  EXPECT_EQ(res.end, EquilibriumStage::End::unconverged);
  EXPECT_DOUBLE_EQ(res.largest, 0.5);
  EXPECT_DOUBLE_EQ(s.u(), 0.5);
}

// The same jump, where states below u = 0.499 would end the solution (a
// section with no axial stiffness): from u = 0.5 every cut of the correction
// (-0.05) lands there. The step then ends at its best state when that lies
// within 100 tolerances of equilibrium (a section softening under its load,
// which the corrections overshoot); farther, the state that ends the
// solution stands (the stage fails).
TEST_F(EquilibriumStageTest, CorrectionIntoAStateThatEndsTheSolution) {
  const auto f = [](double u) { return u < 0.5 ? 10.0 * u : 10.0 * u + 1.0; };
  const auto k = [](double) { return 10.0; };
  struct Row {
    double scale;  // the tolerance's work scale: 1E-10 of it
    EquilibriumStage::End end;
  };
  // |r| = 0.5 at the best state: its work 0.025 is 10 tolerances of 2.5E7,
  // 1E5 tolerances of 2.5E3.
  for (const Row row : {Row{2.5e7, EquilibriumStage::End::unconverged}, Row{2.5e3, EquilibriumStage::End::failed}}) {
    SCOPED_TRACE(row.scale);
    Spring s(f, k, 5.5, 0.55);
    s.keep_best_state();
    s.ends_where([](double u) { return u < 0.499; });
    std::vector<double>& r = stage_.resid(1);
    r[0] = 5.5 - f(0.55);
    kv::set_ctl_logical(kv::kNEWK, true);
    const EquilibriumStage::Result res = stage_.run(s, 0, 1, row.scale);
    EXPECT_EQ(res.end, row.end);
    if (row.end == EquilibriumStage::End::unconverged) {
      EXPECT_DOUBLE_EQ(s.u(), 0.5);
      EXPECT_DOUBLE_EQ(res.largest, 0.5);
    } else {
      EXPECT_TRUE(s.trial_ends());
    }
  }
}

// A trial tangent that is not positive definite is handed back as a limit
// point, before any correction is taken.
TEST_F(EquilibriumStageTest, TangentNotPositiveIsALimitPoint) {
  const auto f = [](double u) { return u <= 0.1 ? 100.0 * u : 10.0 - 5.0 * (u - 0.1); };
  const auto k = [](double u) { return u < 0.1 ? 100.0 : -5.0; };
  Spring s(f, k, 12.0, 0.12);
  const EquilibriumStage::Result res = run(s, 12.0, 0.12, f(0.12));
  EXPECT_EQ(res.end, EquilibriumStage::End::limit_point);
  EXPECT_EQ(res.corrections, 0);
  EXPECT_NEAR(s.u(), 0.12, 1e-12);
}

// KE 100 to 10 at 0.1, a plateau of 10 up to 1.0, then 100 per unit again,
// under 50: the answer is 1.4 by hand. The predictor 0.5 lies on the
// plateau, whose tangent is singular: the correction of the committed
// tangent (0.4 long) is grown until the residual turns, halved back to 1.5,
// and the trial tangent there lands on 1.4.
TEST_F(EquilibriumStageTest, SingularTrialTangentIsPassedWithTheCommittedOne) {
  const auto f = [](double u) { return u <= 0.1 ? 100.0 * u : (u <= 1.0 ? 10.0 : 10.0 + 100.0 * (u - 1.0)); };
  const auto k = [](double u) { return u < 0.1 || u > 1.0 ? 100.0 : 0.0; };
  Spring s(f, k, 50.0, 0.5);
  s.no_limit();
  const EquilibriumStage::Result res = run(s, 50.0, 0.5, f(0.5));
  EXPECT_EQ(res.end, EquilibriumStage::End::converged);
  EXPECT_EQ(s.committed, 1);
  EXPECT_NEAR(s.u(), 1.4, 1e-9);
}

// The same plateau without end: no state carries 50, and the committed
// tangent finds none either. The stage says the trial tangent stayed
// singular (a mechanism), and never calls the step converged.
TEST_F(EquilibriumStageTest, PlateauWithoutEndStaysSingular) {
  const auto f = [](double u) { return u <= 0.1 ? 100.0 * u : 10.0; };
  const auto k = [](double u) { return u < 0.1 ? 100.0 : 0.0; };
  Spring s(f, k, 50.0, 0.5);
  s.no_limit();
  const EquilibriumStage::Result res = run(s, 50.0, 0.5, f(0.5));
  EXPECT_EQ(res.end, EquilibriumStage::End::singular);
  EXPECT_NEAR(res.largest, 40.0, 1e-9);
}

// A step whose residual is within the tolerance and whose elements kept
// their tangent takes no correction and forms nothing.
TEST_F(EquilibriumStageTest, StepWithinToleranceTakesOnePass) {
  const auto f = [](double u) { return 100.0 * u; };
  const auto k = [](double) { return 100.0; };
  Spring s(f, k, 20.0, 0.2);
  std::vector<double>& r = stage_.resid(1);
  r[0] = 1.0e-7;
  kv::set_ctl_logical(kv::kNEWK, false);
  const EquilibriumStage::Result res = stage_.run(s, 0, 1, 4.0);
  EXPECT_EQ(res.end, EquilibriumStage::End::converged);
  EXPECT_FALSE(res.formed);
  EXPECT_EQ(s.formed, 0);
}

}  // namespace
