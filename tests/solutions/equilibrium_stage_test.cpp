// The equilibrium stage on one degree of freedom whose answers are known by
// hand: a table of springs, one row for each way the stage can end a step
// (in equilibrium after one correction, after a correction cut in half, or
// through the committed tangent; out of equilibrium after its corrections,
// at the least residual met; a solver failure; a limit point; a mechanism,
// at once or where a trial tangent stays singular), a correction into a
// state that ends the solution, and the table of facts that make a limit
// point.
#include "solutions/equilibrium_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/globals.h"

namespace {

using solutions::CorrectionSolve;
using solutions::EquilibriumStage;
using solutions::StepFacts;
using End = solutions::StepOutcome;

// One spring of force f(u) and tangent k(u) under the load p. The step
// starts from the predictor u0, each correction forms the tangent at the
// trial u, the increments are u = base + scale * delta.
class Spring final : public solutions::EquilibriumStep,
                     public solutions::RelaxedStep,
                     public solutions::StepInParts {
 public:
  Spring(std::function<double(double)> f, std::function<double(double)> k, double p, double u0)
      : f_(std::move(f)), k_(std::move(k)), p_(p), u_(u0), base_(u0), kf_(k_(0.0)) {}

  double estimate(const double* r) override { return r[0] * r[0] / kf_; }
  bool work_through_factors(const double* r, double& work) override {
    ++confirmed;
    work = r[0] * r[0] / kf_;
    return true;
  }
  bool drops_leftover() const override { return drops; }
  CorrectionSolve correct(const double* r, double& work) override {
    ++formed;
    if (formed == fails_at_) return CorrectionSolve::failed;
    kf_ = k_(u_);
    if (!(kf_ > 0.0)) return CorrectionSolve::not_positive;
    return solve(r, work);
  }
  // The committed tangent: that of the step's start.
  CorrectionSolve correct_committed(const double* r, double& work) override {
    ++committed;
    kf_ = k_(0.0);
    if (!(kf_ > 0.0)) return CorrectionSolve::not_positive;
    return solve(r, work);
  }
  // The trial tangent stiffened by shift times its magnitude.
  CorrectionSolve correct_stiffened(const double* r, double shift, double& work) override {
    ++stiffened;
    if (stiffened == stops_at_) {
      kv::ctl(kv::kISTOP) = -1;
      return CorrectionSolve::failed;
    }
    const double k = k_(u_);
    kf_ = k + shift * std::fabs(k);
    if (!(kf_ > 0.0)) return CorrectionSolve::not_positive;
    return solve(r, work);
  }
  void keep_increments() override { kept_ = u_; }
  void restore_increments() override { u_ = kept_; }
  // Balance in parts: the load is p_ of the whole.
  void restart() override { ++restarts; }
  void begin_parts(double* r) override {
    whole_ = p_;
    u_ = base_ = 0.0;
    r[0] = -f_(0.0);
  }
  void load_share(double share, double added, double* r) override {
    p_ = share * whole_;
    if (r != nullptr) r[0] += added * whole_;
  }
  void keep_part() override { part_u_ = u_; }
  void restore_part() override { u_ = part_u_; }
  double load() const { return p_; }
  double along(const double* r) override { return r[0] * delta_; }
  bool take(double scale) override {
    ++takes;
    u_ = base_ + scale * delta_;
    // An element whose force left the tangent asks for a new one.
    off_tangent = k_(u_) != kf_;
    return true;
  }
  bool form_again() const override { return off_tangent; }
  bool force_sizes(double* sizes, std::size_t n) override {
    if (force_size <= 0.0 || n != 1) return false;
    sizes[0] = force_size;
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
  // The solver fails on the n-th correction (0: never).
  void solver_fails_at(int n) { fails_at_ = n; }
  // The n-th stiffened solve stops the solution (0: never).
  void stiffened_stops_at(int n) { stops_at_ = n; }
  bool drops = false;  // what the step leaves is dropped (UNBAL F)
  // The size of the forces that meet at the spring's row (0: none told).
  double force_size = 0.0;
  // The last state left the tangent the spring was formed with.
  bool off_tangent = false;
  int confirmed = 0;   // solves through the factors as they stand
  int formed = 0;
  int committed = 0;
  int stiffened = 0;
  int restarts = 0;
  int takes = 0;

 private:
  CorrectionSolve solve(const double* r, double& work) {
    base_ = u_;
    delta_ = r[0] / kf_;
    work = r[0] * delta_;
    return CorrectionSolve::ok;
  }
  bool keeps_best_ = false;
  int fails_at_ = 0;
  int stops_at_ = 0;
  double best_ = 0.0;
  double kept_ = 0.0;
  double whole_ = 0.0;
  double part_u_ = 0.0;
  std::function<bool(double)> ends_;
  std::function<double(double)> f_, k_;
  double p_, u_, base_, delta_ = 0.0, kf_;
};

class EquilibriumStageTest : public ::testing::Test {
 protected:
  void SetUp() override { kv::reset_globals(); }
  void TearDown() override { kv::reset_globals(); }

  EquilibriumStage stage_;
  solutions::Relaxation relaxation_;
  solutions::LoadInParts in_parts_;
};

// The springs of the table, each by its force and tangent.
// KE 100, PY 10, KIE 10: yield at 0.1, then 10 per unit.
double bilinear(double u) { return u <= 0.1 ? 100.0 * u : 10.0 + 10.0 * (u - 0.1); }
double bilinear_k(double u) { return u < 0.1 ? 100.0 : 10.0; }
// KE 100 to 10 at 0.1, 10 per unit up to 0.2 (11 there), then 100 per unit
// again: a gap that closes.
double closing(double u) { return u <= 0.1 ? 100.0 * u : (u <= 0.2 ? 10.0 + 10.0 * (u - 0.1) : 11.0 + 100.0 * (u - 0.2)); }
double closing_k(double u) { return u < 0.1 || u >= 0.2 ? 100.0 : 10.0; }
// 10 atan(u / 0.1): a tangent that falls smoothly.
double arctangent(double u) { return 10.0 * std::atan(u / 0.1); }
double arctangent_k(double u) { return 100.0 / (1.0 + (u / 0.1) * (u / 0.1)); }
// 10 per unit with a jump of 1 at u = 0.5.
double jump(double u) { return u < 0.5 ? 10.0 * u : 10.0 * u + 1.0; }
double jump_k(double) { return 10.0; }
// KE 100 to 10 at 0.1, then softening at -5 per unit.
double softening(double u) { return u <= 0.1 ? 100.0 * u : 10.0 - 5.0 * (u - 0.1); }
double softening_k(double u) { return u < 0.1 ? 100.0 : -5.0; }
// KE 100 to 10 at 0.1, a plateau of 10 up to 1.0, then 100 per unit again;
// and the plateau without end.
double plateau(double u) { return u <= 0.1 ? 100.0 * u : (u <= 1.0 ? 10.0 : 10.0 + 100.0 * (u - 1.0)); }
double plateau_k(double u) { return u < 0.1 || u > 1.0 ? 100.0 : 0.0; }
double endless(double u) { return u <= 0.1 ? 100.0 * u : 10.0; }
double endless_k(double u) { return u < 0.1 ? 100.0 : 0.0; }
// Nothing holds the load at all.
double loose(double) { return 0.0; }

constexpr double kAny = -1.0;  // a value the row leaves unchecked

struct Row {
  const char* name;
  double (*f)(double);
  double (*k)(double);
  double p, u0;
  bool limit = true;       // the step applies loads past a loaded step: a tangent
                           // that is not positive definite is a limit point
  bool keeps_best = false;  // the step keeps its best state
  int fails_at = 0;         // the solver fails on this correction (0: never)
  End end = End::converged;
  int corrections = 0;      // -1: unchecked
  int takes = 0;            // states determined (-1: unchecked)
  int committed = 0;        // corrections with the committed tangent (-1: unchecked)
  double u = 0.0;           // where the step ends
  double largest = 0.0;     // the residual it leaves (kAny: at least 0.5, see jump)
};

// Each row by hand; the tolerance's work scale is p u0.
const Row kRows[] = {
    // Under 20: 1.1 by hand. From the elastic predictor 0.2 (r = 9) the
    // yielded tangent's correction, 0.9, lands on the answer.
    {.name = "one_correction", .f = bilinear, .k = bilinear_k, .p = 20.0, .u0 = 0.2, .end = End::converged,
     .corrections = 1, .takes = 1, .u = 1.1},
    // Under 11.8: 0.208 by hand. From 0.15 (r = 1.3) the tangent 10 takes
    // 0.13 to 0.28, past the gap's close, where r = -7.2: the correction is
    // cut in half, to 0.215 (r = -0.7), and the stiff tangent there lands
    // on the answer.
    {.name = "after_a_cut", .f = closing, .k = closing_k, .p = 11.8, .u0 = 0.15, .end = End::converged,
     .corrections = 2, .takes = 3, .u = 0.208},
    // Under 0.5: 0.1 tan(0.05) = 0.0050042. From 0.15 a full correction with
    // the tangent there lands further out on the other side (Newton's
    // iteration diverges from there); halving keeps the residual falling.
    {.name = "newton_diverges", .f = arctangent, .k = arctangent_k, .p = 0.5, .u0 = 0.15, .end = End::converged,
     .corrections = -1, .takes = -1, .u = 0.1 * std::tan(0.05)},
    // Under 5.5, inside the jump: no state carries it, none leaves less
    // than 0.5 (u = 0.5). The corrections run out.
    {.name = "no_equilibrium", .f = jump, .k = jump_k, .p = 5.5, .u0 = 0.55, .end = End::unconverged,
     .corrections = solutions::kMaxCorrections, .takes = -1, .u = kAny, .largest = kAny},
    // The same, the step keeping its best state: the first correction (r = -1,
    // -0.1 long) leaves r = 1 at 0.45, no less, and is cut to u = 0.5, where
    // r = -0.5, the least any state leaves. The step ends there, not where
    // its last correction left it.
    {.name = "least_residual_met", .f = jump, .k = jump_k, .p = 5.5, .u0 = 0.55, .keeps_best = true,
     .end = End::unconverged, .corrections = solutions::kMaxCorrections, .takes = -1, .u = 0.5, .largest = 0.5},
    // The closing gap with the solver failing on the second correction: the
    // step stands where the first one, cut in half, left it.
    {.name = "solver_failure", .f = closing, .k = closing_k, .p = 11.8, .u0 = 0.15, .fails_at = 2,
     .end = End::failed, .corrections = 1, .takes = 2, .u = 0.215, .largest = 0.7},
    // Under 12 past the peak 10: the trial tangent -5 at 0.12 is handed back
    // as a limit point before any correction (r = 12 - 9.9).
    {.name = "limit_point", .f = softening, .k = softening_k, .p = 12.0, .u0 = 0.12, .end = End::limit_point,
     .u = 0.12, .largest = 2.1},
    // Under 50: 1.4 by hand. The predictor 0.5 lies on the plateau, whose
    // tangent is singular: the committed tangent's correction (0.4 long) is
    // grown to 1.6 (r = -70 at 2.1, the residual turned) and halved back to
    // 1.0 (r = -10 at 1.5, its work along the correction within half of the
    // first's); the trial tangent there lands on 1.4.
    {.name = "committed_tangent", .f = plateau, .k = plateau_k, .p = 50.0, .u0 = 0.5, .limit = false,
     .end = End::converged, .corrections = 2, .takes = 4, .committed = 1, .u = 1.4},
    // The plateau without end: every state past 0.1 leaves 40, the trial
    // tangent stays singular (a mechanism), and the step is never called
    // converged.
    {.name = "stays_singular", .f = endless, .k = endless_k, .p = 50.0, .u0 = 0.5, .limit = false,
     .end = End::mechanism, .corrections = solutions::kMaxCorrections, .takes = -1,
     .committed = solutions::kMaxCorrections, .u = kAny, .largest = 40.0},
    // Under 1 with no stiffness anywhere: the trial tangent and the
    // committed one are both singular before any correction, and the whole
    // load stays unbalanced at the predictor.
    {.name = "mechanism_at_once", .f = loose, .k = loose, .p = 1.0, .u0 = 0.1, .limit = false,
     .end = End::mechanism, .committed = 1, .u = 0.1, .largest = 1.0},
    // The limit point's spring where no loaded step was taken before: its
    // tangent -5 at 0.12 is no limit point, so the committed one (100) takes
    // the corrections; no state carries 12 (the force is at most 10), every
    // one past the peak leaves more than 2 and has the tangent -5 again: a
    // mechanism.
    {.name = "softening_before_any_step", .f = softening, .k = softening_k, .p = 12.0, .u0 = 0.12,
     .limit = false, .end = End::mechanism, .corrections = solutions::kMaxCorrections, .takes = -1,
     .committed = -1, .u = kAny, .largest = kAny},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class StageEnds : public EquilibriumStageTest, public ::testing::WithParamInterface<Row> {};

TEST_P(StageEnds, AsTheSpringSaysByHand) {
  const Row& row = GetParam();
  Spring s(row.f, row.k, row.p, row.u0);
  if (row.keeps_best) s.keep_best_state();
  s.solver_fails_at(row.fails_at);
  std::vector<double>& r = stage_.resid(1);
  r[0] = row.p - row.f(row.u0);
  s.off_tangent = true;
  const StepFacts facts{.applies_loads = true, .loaded_before = row.limit};
  const EquilibriumStage::Result res = stage_.run(s, 0, 1, std::fabs(row.p * row.u0), facts);

  EXPECT_EQ(res.outcome, row.end);
  if (row.corrections >= 0) {
    EXPECT_EQ(res.corrections, row.corrections);
  }
  if (row.takes >= 0) {
    EXPECT_EQ(s.takes, row.takes);
  }
  if (row.committed >= 0) {
    EXPECT_EQ(s.committed, row.committed);
  }
  // A limit point is met by the first tangent formed; every other end formed one.
  EXPECT_EQ(res.formed, row.end != End::limit_point);
  if (row.u != kAny) {
    EXPECT_NEAR(s.u(), row.u, 1e-9);
  }
  if (row.largest != kAny) {
    EXPECT_NEAR(res.largest, row.largest, 1e-9);
  } else {
    EXPECT_GE(res.largest, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, StageEnds, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The same jump, where states below u = 0.499 would end the solution (a
// section with no axial stiffness): from u = 0.5 every cut of the correction
// (-0.05) lands there. The step then ends at its best state when that lies
// within 100 tolerances of equilibrium (a section softening under its load,
// which the corrections overshoot); farther, the state that ends the
// solution stands (the stage fails).
TEST_F(EquilibriumStageTest, CorrectionIntoAStateThatEndsTheSolution) {
  struct Row {
    double scale;  // the tolerance's work scale: 1E-10 of it
    End end;
  };
  // |r| = 0.5 at the best state: its work 0.025 is 10 tolerances of 2.5E7,
  // 1E5 tolerances of 2.5E3.
  for (const Row row : {Row{2.5e7, End::unconverged}, Row{2.5e3, End::failed}}) {
    SCOPED_TRACE(row.scale);
    Spring s(jump, jump_k, 5.5, 0.55);
    s.keep_best_state();
    s.ends_where([](double u) { return u < 0.499; });
    std::vector<double>& r = stage_.resid(1);
    r[0] = 5.5 - jump(0.55);
    s.off_tangent = true;
    const EquilibriumStage::Result res = stage_.run(s, 0, 1, row.scale, StepFacts{});
    EXPECT_EQ(res.outcome, row.end);
    if (row.end == End::unconverged) {
      EXPECT_DOUBLE_EQ(s.u(), 0.5);
      EXPECT_DOUBLE_EQ(res.largest, 0.5);
    } else {
      EXPECT_TRUE(s.trial_ends());
    }
  }
}

// A step whose residual is within the tolerance and whose elements kept
// their tangent takes no correction and forms nothing.
TEST_F(EquilibriumStageTest, StepWithinToleranceTakesOnePass) {
  const auto f = [](double u) { return 100.0 * u; };
  const auto k = [](double) { return 100.0; };
  Spring s(f, k, 20.0, 0.2);
  std::vector<double>& r = stage_.resid(1);
  r[0] = 1.0e-7;
  s.off_tangent = false;
  const EquilibriumStage::Result res = stage_.run(s, 0, 1, 4.0, StepFacts{});
  EXPECT_EQ(res.outcome, End::converged);
  EXPECT_FALSE(res.formed);
  EXPECT_EQ(s.formed, 0);
}

// A step just past yield whose residual (0.0009 under 10.001 from the elastic
// predictor 0.10001) is within the tolerance by its diagonal estimate, though
// not far within, after an element left its tangent. Carrying what it
// leaves, the factors confirm it and it stands. Dropping it, it owes one
// whole correction, which lands on 0.1001 by hand; the factors are asked
// only where a step may be refused at a limit point, which they decide.
TEST_F(EquilibriumStageTest, OwedCorrectionIsConfirmedOnlyWhereALimitPointMayBeMet) {
  struct Case {
    bool drops;
    bool limit;
    int confirmed;
    int corrections;
    double u;
  };
  const Case cases[] = {{false, false, 1, 0, 0.10001}, {true, false, 0, 1, 0.1001}, {true, true, 1, 1, 0.1001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drops ? "drops" : "carries") + (c.limit ? ", may meet a limit point" : ""));
    Spring s(bilinear, bilinear_k, 10.001, 0.10001);
    s.drops = c.drops;
    std::vector<double>& r = stage_.resid(1);
    r[0] = 10.001 - bilinear(0.10001);
    s.off_tangent = true;
    // The estimate 8.1E-9 against the tolerance 1E-7 of the work scale 1000.
    const StepFacts facts{.applies_loads = true, .loaded_before = c.limit};
    const EquilibriumStage::Result res = stage_.run(s, 0, 1, 1000.0, facts);
    EXPECT_EQ(res.outcome, End::converged);
    EXPECT_EQ(s.confirmed, c.confirmed);
    EXPECT_EQ(res.corrections, c.corrections);
    EXPECT_NEAR(s.u(), c.u, 1e-9);
  }
}

// The facts that make a step's end a limit point, each row by hand: a
// tangent that is not positive definite (met as a mechanism) is one for a
// step that applies loads past a loaded step; a step out of equilibrium is
// one where also no support displacement drives it, no failure was noted,
// and it leaves more than a hundredth of its load increment (10) unbalanced.
// A step whose stiffness parameter turned is one whatever it met, even one
// that neither applies loads nor follows a loaded step.
TEST(StepClassification, LimitPointFromTheLoopsFacts) {
  struct Case {
    const char* name;
    End met;
    StepFacts facts;
    double largest;
    End outcome;
    bool unbalanced;
    bool turned = false;
  };
  const StepFacts loaded{.applies_loads = true, .loaded_before = true, .step_load = 10.0};
  StepFacts first = loaded;
  first.loaded_before = false;
  StepFacts unloaded = loaded;
  unloaded.applies_loads = false;
  StepFacts supports = loaded;
  supports.supports_drive = true;
  StepFacts noted = loaded;
  noted.failure_noted = true;
  StepFacts turned = loaded;
  turned.stiffness_turned = true;
  StepFacts turned_first = first;
  turned_first.applies_loads = false;
  turned_first.stiffness_turned = true;
  const Case cases[] = {
      {"tangent_past_a_loaded_step", End::mechanism, loaded, 0.0, End::limit_point, false},
      {"tangent_before_any_loaded_step", End::mechanism, first, 0.0, End::mechanism, false},
      {"tangent_of_a_step_without_loads", End::mechanism, unloaded, 0.0, End::mechanism, false},
      {"tangent_under_support_displacements", End::mechanism, supports, 0.0, End::limit_point, false},
      {"unbalance_above_a_hundredth", End::unconverged, loaded, 0.11, End::limit_point, true},
      {"unbalance_at_a_hundredth", End::unconverged, loaded, 0.1, End::unconverged, false},
      {"unbalance_before_any_loaded_step", End::unconverged, first, 5.0, End::unconverged, false},
      {"unbalance_under_support_displacements", End::unconverged, supports, 5.0, End::unconverged, false},
      {"unbalance_with_a_failure_noted", End::unconverged, noted, 5.0, End::unconverged, false},
      {"converged_stands", End::converged, loaded, 5.0, End::converged, false},
      {"failed_stands", End::failed, loaded, 5.0, End::failed, false},
      {"turned_predicted_step", End::converged, turned, 0.0, End::limit_point, false, true},
      {"turned_unbalance_below_a_hundredth", End::unconverged, turned, 0.05, End::limit_point, false, true},
      {"turned_without_loads_or_a_loaded_step", End::converged, turned_first, 0.0, End::limit_point, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EquilibriumStage::Result met;
    met.outcome = c.met;
    met.largest = c.largest;
    const EquilibriumStage::Result res = EquilibriumStage::classify(met, c.facts);
    EXPECT_EQ(res.outcome, c.outcome);
    EXPECT_EQ(res.unbalanced, c.unbalanced);
    EXPECT_EQ(res.turned, c.turned);
    EXPECT_EQ(res.largest, c.largest);
  }
}

// The tolerance's work scale is the largest of the works a loop hands in,
// the work done weighing a hundredth where the leftover is dropped; each row
// by hand.
TEST(StepWorkScale, LargestWorkTheLoopHandsIn) {
  struct Case {
    const char* name;
    solutions::StepWork work;
    double scale;
  };
  const Case cases[] = {
      {"step_load_on_its_increment", {.step = -3.0, .own = 1.0, .supports = -2.0, .done = 100.0, .carried = false}, 3.0},
      {"work_done_carried", {.step = -3.0, .own = 1.0, .supports = -2.0, .done = 100.0, .carried = true}, 100.0},
      {"supports_driving", {.step = 0.0, .own = 0.5, .supports = -5.0, .done = -200.0, .carried = false}, 5.0},
      {"own_increment", {.step = 0.0, .own = 7.0, .supports = 0.0, .done = 600.0, .carried = false}, 7.0},
      {"time_history_step", {.step = 0.25, .done = 20.0, .carried = false}, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(EquilibriumStage::work_scale(c.work), c.scale);
  }
}

// The one-pass test both loops ask: the elements' unbalance (rows lo..hi-1,
// negated into the residual) estimated by the step (r^2 / 100 on
// the spring's elastic tangent) against the tolerance of the work scale 4
// (4E-10). Each row by hand.
TEST_F(EquilibriumStageTest, LeftTangentOnTheRowsGiven) {
  struct Case {
    const char* name;
    double funbal[2];
    std::size_t lo, hi;
    bool left;
  };
  const Case cases[] = {
      // 1E-6 / 100 = 1E-8 > 4E-10.
      {"beyond_the_tolerance", {-1.0e-3, 0.0}, 0, 1, true},
      // 1E-14 / 100 = 1E-16 < 4E-10.
      {"within_the_tolerance", {1.0e-7, 0.0}, 0, 1, false},
      {"no_unbalance", {0.0, 0.0}, 0, 1, false},
      // Row 1 lies beyond the rows given: it is neither read nor counted.
      {"outside_the_rows", {0.0, 50.0}, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spring s(bilinear, bilinear_k, 20.0, 0.0);
    std::vector<double>& r = stage_.resid(2);
    r[1] = 0.25;
    EXPECT_EQ(stage_.left_tangent(s, c.funbal, 2, c.lo, c.hi, 4.0), c.left);
    EXPECT_DOUBLE_EQ(stage_.resid(2)[0], -c.funbal[0]);
    EXPECT_DOUBLE_EQ(stage_.resid(2)[1], 0.25);
  }
}

// The step's end: a step out of equilibrium is noted with the largest
// residual it left, and that residual goes back into FUNBAL negated; a
// converged one is not noted; a loop that keeps its own unbalance hands no
// FUNBAL.
TEST_F(EquilibriumStageTest, EndNotesAndLeavesTheResidual) {
  kv::solsta().istep = 7;
  std::vector<double>& r = stage_.resid(2);
  r[0] = 0.5;
  r[1] = -2.0;
  solutions::UnbalancedSteps notes;
  float funbal[2] = {9.0f, 9.0f};
  EquilibriumStage::Result res;
  res.outcome = End::converged;
  stage_.end(res, notes, funbal, 0, 2);
  EXPECT_EQ(notes.count, 0);
  EXPECT_FLOAT_EQ(funbal[0], -0.5f);
  EXPECT_FLOAT_EQ(funbal[1], 2.0f);
  res.outcome = End::unconverged;
  res.largest = 2.0;
  funbal[0] = funbal[1] = 9.0f;
  stage_.end(res, notes, nullptr, 0, 2);
  EXPECT_EQ(notes.count, 1);
  EXPECT_EQ(notes.first, 7);
  EXPECT_FLOAT_EQ(notes.worst, 2.0f);
  EXPECT_FLOAT_EQ(funbal[0], 9.0f);
}

// A fold: u^3 - 6u^2 + 10u rises to 5.09 at u = 2 - sqrt(2/3), falls to 2.91
// at 2 + sqrt(2/3) and rises again. Under 6 its one equilibrium lies on the
// far branch, the real root of u^3 - 6u^2 + 10u - 6 (3.7693 by bisection).
// From a step left out of equilibrium at u = 1 (r = 1), the damped steps of
// relax() carry it over the fold (the stiffened tangent stays positive on
// the falling stretch) and the corrections close in on the root; a step
// they cannot help (a jump no state carries) stands where it was left.
double fold(double u) { return u * u * u - 6.0 * u * u + 10.0 * u; }
double fold_k(double u) { return 3.0 * u * u - 12.0 * u + 10.0; }

TEST_F(EquilibriumStageTest, RelaxCarriesAStepOverAFold) {
  double lo = 3.0, hi = 4.0;  // fold(u) - 6 changes sign between them
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (fold(mid) - 6.0 < 0.0 ? lo : hi) = mid;
  }
  Spring s(fold, fold_k, 6.0, 1.0);
  std::vector<double>& r = stage_.resid(1);
  r[0] = 6.0 - fold(1.0);
  s.off_tangent = true;
  EquilibriumStage::Result res;
  res.outcome = End::unconverged;
  res.largest = 1.0;
  relaxation_.run(stage_, s, s, 0, 1, 6.0, StepFacts{}, res);
  EXPECT_EQ(res.outcome, End::converged);
  EXPECT_TRUE(res.formed);
  EXPECT_GT(s.stiffened, 0);
  EXPECT_NEAR(s.u(), lo, 1e-5);

  // Under 5.5 the jump's residual never falls below 0.5: the step stands at
  // u = 0.55 with its residual as it was left.
  Spring j(jump, jump_k, 5.5, 0.55);
  r[0] = 5.5 - jump(0.55);
  res = {};
  res.outcome = End::unconverged;
  res.largest = 0.5;
  relaxation_.run(stage_, j, j, 0, 1, 5.5 * 0.55, StepFacts{}, res);
  EXPECT_EQ(res.outcome, End::unconverged);
  EXPECT_DOUBLE_EQ(j.u(), 0.55);
  EXPECT_DOUBLE_EQ(stage_.resid(1)[0], 5.5 - jump(0.55));

  // A solver stop on the way over the fold ends the solution: the step is
  // failed, not left out of equilibrium (it would be counted as such).
  Spring f(fold, fold_k, 6.0, 1.0);
  f.stiffened_stops_at(3);
  r[0] = 6.0 - fold(1.0);
  res = {};
  res.outcome = End::unconverged;
  res.largest = 1.0;
  relaxation_.run(stage_, f, f, 0, 1, 6.0, StepFacts{}, res);
  EXPECT_EQ(res.outcome, End::failed);
  EXPECT_EQ(f.stiffened, 3);
}

// The time history's damped steps, each case by hand. The arctangent spring
// (10 atan(u / 0.1), at most 15.7) under 14 from no increment: the trial
// tangent of the start, 100, sends the plain correction to 0.14 and on far
// out onto the flat of the curve; the damped steps walk down the residual to
// u = 0.1 tan(1.4). The jump under 5.5 from 0.55 has no equilibrium: the
// steps lower the residual towards the jump (|r| >= 0.5 on either side) and
// the step ends there, out of equilibrium, with less residual than it
// started from and its residual as the state left it. A solver stop on the
// way ends the solution: the step is failed.
TEST_F(EquilibriumStageTest, DampedStepsLowerTheResidualToEquilibriumOrToTheLeastMet) {
  solutions::DampedSteps damped;
  Spring s(arctangent, arctangent_k, 14.0, 0.0);
  std::vector<double>& r = stage_.resid(1);
  r[0] = 14.0;
  s.off_tangent = true;
  EquilibriumStage::Result res;
  res.outcome = End::unconverged;
  res.largest = 14.0;
  damped.run(stage_, s, s, 0, 1, 14.0 * 0.58, StepFacts{}, res);
  EXPECT_EQ(res.outcome, End::converged);
  EXPECT_TRUE(res.formed);
  EXPECT_GT(s.stiffened, 0);
  EXPECT_NEAR(s.u(), 0.1 * std::tan(1.4), 1e-4);

  Spring j(jump, jump_k, 5.5, 0.55);
  r[0] = 5.5 - jump(0.55);
  res = {};
  res.outcome = End::unconverged;
  res.largest = 1.0;
  damped.run(stage_, j, j, 0, 1, 5.5 * 0.55, StepFacts{}, res);
  EXPECT_EQ(res.outcome, End::unconverged);
  EXPECT_GT(j.stiffened, 0);
  EXPECT_NEAR(j.u(), 0.5, 0.05);
  EXPECT_LT(std::fabs(stage_.resid(1)[0]), 1.0);
  EXPECT_GE(std::fabs(stage_.resid(1)[0]), 0.5);
  EXPECT_DOUBLE_EQ(stage_.resid(1)[0], 5.5 - jump(j.u()));
  EXPECT_DOUBLE_EQ(res.largest, std::fabs(stage_.resid(1)[0]));

  Spring f(arctangent, arctangent_k, 14.0, 0.0);
  f.stiffened_stops_at(2);
  r[0] = 14.0;
  res = {};
  res.outcome = End::unconverged;
  res.largest = 14.0;
  damped.run(stage_, f, f, 0, 1, 14.0 * 0.58, StepFacts{}, res);
  EXPECT_EQ(res.outcome, End::failed);
  EXPECT_EQ(f.stiffened, 2);
}

// Balance in parts, each case by hand. The bilinear spring under 20 whose
// solver fails on the first correction from the whole increment (u = 0.2):
// from no increment, half the load (10) is balanced at u = 0.1 by the
// elastic tangent, the other half at 1.1 by the yielded one. The jump under
// 5.25 has no equilibrium: every part that reaches the whole load fails and
// is halved, the parts that stop short of it are balanced, until a part
// would be smaller than 1/64; the step then stands as run() left it, under
// its whole load.
TEST_F(EquilibriumStageTest, InPartsBalancesWhatTheWholeIncrementCannot) {
  Spring s(bilinear, bilinear_k, 20.0, 0.2);
  s.solver_fails_at(1);
  std::vector<double>& r = stage_.resid(1);
  r[0] = 20.0 - bilinear(0.2);
  s.off_tangent = true;
  EquilibriumStage::Result res = stage_.run(s, 0, 1, 4.0, StepFacts{});
  ASSERT_EQ(res.outcome, End::failed);
  EXPECT_TRUE(in_parts_.run(stage_, s, s, 0, 1, 4.0, StepFacts{}, res));
  EXPECT_EQ(res.outcome, End::converged);
  EXPECT_TRUE(res.formed);
  EXPECT_NEAR(s.u(), 1.1, 1e-9);
  EXPECT_DOUBLE_EQ(s.load(), 20.0);

  Spring j(jump, jump_k, 5.25, 0.55);
  r[0] = 5.25 - jump(0.55);
  res = stage_.run(j, 0, 1, 5.25 * 0.55, StepFacts{});
  ASSERT_EQ(res.outcome, End::unconverged);
  const double u = j.u();
  const double left = stage_.resid(1)[0];
  EXPECT_FALSE(in_parts_.run(stage_, j, j, 0, 1, 5.25 * 0.55, StepFacts{}, res));
  EXPECT_EQ(res.outcome, End::unconverged);
  EXPECT_DOUBLE_EQ(j.u(), u);
  EXPECT_DOUBLE_EQ(stage_.resid(1)[0], left);
  EXPECT_DOUBLE_EQ(j.load(), 5.25);
  EXPECT_GT(j.restarts, 2);
}

}  // namespace

// The jump spring under 5.5 keeping its best state: no state leaves less
// than 0.5 (at u = 0.5), the corrections run out. That residual is within
// the rounding of the forces that meet at the row where it is within eight
// float epsilons (8 x 2^-23 = 9.5367E-7) of their size: of 600,000 lb 0.572,
// so the step ends there in equilibrium; of 500,000 lb only 0.477, and of
// 1,000 lb 9.5E-4, so a step of smaller forces is told out of equilibrium
// with the same residual (the floor scales with the forces), as is a step
// that tells no sizes. A step that says which load it applies must also
// have carried it: 0.5 left is within a hundredth of a largest load
// increment of 50, not of the 5.5 the spring is under (a load no larger than
// the rounding is not carried however its corrections end).
TEST_F(EquilibriumStageTest, ResidualWithinTheRoundingOfTheForcesAtItsRowIsEquilibrium) {
  struct Case {
    double size;
    double step_load;  // 0: the step tells no load (a time history)
    End end;
  };
  for (const Case c : {Case{6.0e5, 0.0, End::converged}, Case{5.0e5, 0.0, End::unconverged},
                       Case{1.0e3, 0.0, End::unconverged}, Case{0.0, 0.0, End::unconverged},
                       Case{6.0e5, 50.0, End::converged}, Case{6.0e5, 5.5, End::unconverged}}) {
    SCOPED_TRACE(testing::Message() << c.size << " lb, step load " << c.step_load);
    Spring s(jump, jump_k, 5.5, 0.55);
    s.keep_best_state();
    s.force_size = c.size;
    std::vector<double>& r = stage_.resid(1);
    r[0] = 5.5 - jump(0.55);
    s.off_tangent = true;
    const StepFacts facts{.applies_loads = c.step_load > 0.0, .step_load = c.step_load};
    const EquilibriumStage::Result res = stage_.run(s, 0, 1, 5.5 * 0.55, facts);
    EXPECT_EQ(res.outcome, c.end);
    EXPECT_EQ(res.corrections, solutions::kMaxCorrections);
    EXPECT_DOUBLE_EQ(s.u(), 0.5);
    EXPECT_DOUBLE_EQ(res.largest, 0.5);
  }
}

// The elements' unbalance a loop keeps for a step: summed in double, so that
// unbalances far larger than what is left of them cancel exactly (in REAL,
// 3E8 + 1 is 3E8); a pass clears it only where an element added to it, and
// FUNBAL takes it rounded, or zeros where nothing was added and FUNBAL may
// hold something else.
TEST(ElementUnbalance, SummedInDoubleClearedAndRoundedIntoFunbal) {
  solutions::ElementUnbalance u{std::vector<double>(3, 0.0)};
  double* s = u.begin_pass();
  for (const double x : {3.0e8, 1.0, -3.0e8}) s[1] += static_cast<double>(static_cast<float>(x));
  s[2] = 0.1;
  u.touched = true;
  float funbal[3] = {7.0f, 7.0f, 7.0f};
  u.publish(funbal, false);
  EXPECT_EQ(funbal[0], 0.0f);
  EXPECT_EQ(funbal[1], 1.0f);
  EXPECT_EQ(funbal[2], 0.1f);
  // The next pass starts from zero; one in which no element added leaves it
  // so, and FUNBAL as the caller knows it (zero_known) or zeroed.
  s = u.begin_pass();
  EXPECT_EQ(s[1], 0.0);
  EXPECT_EQ(s[2], 0.0);
  EXPECT_FALSE(u.touched);
  float kept[3] = {7.0f, 7.0f, 7.0f};
  u.publish(kept, true);
  EXPECT_EQ(kept[1], 7.0f);
  u.publish(kept, false);
  EXPECT_EQ(kept[1], 0.0f);
}
