#include "materials/axlmod.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fio/fio.h"
#include "materials/event_stepping.h"
#include "materials/model_echo.h"
#include "materials/model_protocol.h"
#include "materials/model_results.h"
#include "materials/reversal.h"
#include "materials/rules.h"

namespace materials {

using namespace axl;

namespace {

constexpr ResultWords kResults{.ese = kEse, .pse = kPse, .duct = kUp, .un = kUn, .ex = kEx};
constexpr PeakWords kPeak{.p = kPeakP, .d = kPeakD};

constexpr StepperSpec kSpec{kA, 5, "MORE THAN 5 CYCLES IN MAT02,  IELNO:", 0.005f, 0.01f};

// ---------------------------------------------------------------- input
void read_set(MatCall& c) {
  float* prop = prop_words(c);
  std::string name;
  float kc = 0.0f, kt1 = 0.0f, kt2 = 0.0f, py = 0.0f, alpha = 0.0f, beta = 0.0f;
  float maxduct = 0.0f, betadi = 0.0f;
  read_set_record(c.set, name, kc, kt1, kt2, py, alpha, beta, maxduct, betadi);

  c.nprop = kNProp;
  prop[kKc] = kc;
  prop[kKt1] = kt1;
  prop[kKt2] = kt2;
  prop[kPy] = py;
  prop[kAlpha] = alpha;
  prop[kBeta] = beta;
  // A zero stiffness or yield force would make these infinite; the set is used
  // as given (with a warning) and the derived words stay finite.
  prop[kDyt] = quot(py, kt1);
  prop[kDyc] = -quot(py, kc);
  prop[kEy] = quot(py * py, 2.0f * kt1);
  prop[kDu] = maxduct * prop[kDyt];
  prop[kBetaDi] = betadi;

  if (c.new_type || c.debug) {
    write_model_title(3, "AXLMOD HYSTERESIS MODEL- FOR UNIT LENGTH MEMBER");
    fio::write_record(6, "");
    fio::write(6,
               "('  MAT.',6X,'   SC',10X,'  ST1',10X,'  ST2',10X,'   PY',10X,'ALPHA',10X,"
               "' BETA',6X,'MAX DUCT.',7X,'BETA-DI')");
  }
  fio::write(6, "(1X,I5,8E15.6)", c.set, kc, kt1, kt2, py, alpha, beta, maxduct, betadi);
  fio::write_record(6, "");
  if (!(kc > 0.0f && kt1 > 0.0f && py > 0.0f)) {
    warn_set(c.set, "SC, ST1 AND PY SHOULD BE POSITIVE, SET USED AS GIVEN", "AXLMOD SET");
  }
}

// ---------------------------------------------------------------- results
void results(MatCall& c) { store_results(c, state_words(c), kResults); }

void damage(MatCall& c) {
  const float* s = state_words(c);
  const float* prop = prop_words(c);
  store_peak(c, s, kResults, kPeak);
  const float du = prop[kDu];
  c.di = quot(std::fabs(s[kPeakD]), du) + quot(prop[kBetaDi] * c.pse, prop[kPy] * du);
}

// ---------------------------------------------------------------- rule trace
void trace_rule(float p, float d, float pl, float dl, float v, float vl, const float* s,
                const float* prop) {
  fio::write(6,
             "(' AXLMOD-P=',E13.5,'    D=',E13.5,'   PL=',E13.5,'   DL=',E13.5/"
             "' AX-    V=',E13.5,'   VL=',E13.5,'    S=',E13.5,' HRLN=',E13.5/"
             "' AX-   KC=',E13.5,'  KT1=',E13.5,'  KT2=',E13.5,'   PY=',E13.5/"
             "' AX-ALPHA=',E13.5,' BETA=',E13.5,'  DYT=',E13.5,'  DYC=',E13.5/"
             "' AX- FMAX=',E13.5,' DMAX=',E13.5,'   FX=',E13.5,'   DX=',E13.5/"
             "' AX-   FP=',E13.5,'   DP=',E13.5,'   KR=',E13.5,'   KS=',E13.5/"
             "' AX-   KT=',E13.5,'  NRL=',E13.5,'    A=',E13.5,'  SEQ=',E13.5/"
             "' AX-  ESE=',E13.5,'  PSE=',E13.5,' PSEO=',E13.5,'  CSE=',E13.5/"
             "' AX-  UP1=',E13.5,'  UP2=',E13.5,'  UP3=',E13.5/"
             "' AX-  UN1=',E13.5,'  UN2=',E13.5,'  UN3=',E13.5/"
             "' AX-  EX1=',E13.5,'  EX2=',E13.5,'  EX3=',E13.5/"
             "' AX-  EX4=',E13.5,'  EX5=',E13.5,'  EX6=',E13.5)",
             p, d, pl, dl, v, vl, s[kS], s[kHrln], prop[kKc], prop[kKt1], prop[kKt2], prop[kPy],
             prop[kAlpha], prop[kBeta], prop[kDyt], prop[kDyc], s[3], s[4], s[5], s[6], s[7], s[8],
             s[9], s[10], s[11], s[12], s[13], s[14], s[kEse + 2], s[kPse], s[kCse], prop[kEy],
             s[kUp], s[kUp + 1], s[kUp + 2], s[kUn], s[kUn + 1], s[kUn + 2], s[kEx], s[kEx + 1],
             s[kEx + 2], s[kEx + 3], s[kEx + 4], s[kEx + 5]);
}

// Force and deformation where the line through (d1, p1) with slope k1 meets the
// line through (d2, p2) with slope k2.
struct Meet {
  float p;
  float d;
};
Meet meet(float d1, float p1, float k1, float d2, float p2, float k2) {
  Meet m;
  intsct(m.d, m.p, d1, p1, k1, d2, p2, k2);
  return m;
}

// ---------------------------------------------------------------- the walk
class AxialWalk final : public EventModel {
 public:
  explicit AxialWalk(MatCall& c) : c_(c), s_(state_words(c)), prop_(prop_words(c)) {}

  float limit(float a, float p, float /*pl*/) override {
    // A spring that no rule has seen yet takes the trial force as its limit.
    return (s_[kA] == 0.0f && s_[kHrln] == 0.0f) ? p : a;
  }
  void rule(float p, float d, float pl, float dl, RuleCall from) override {
    if (from == RuleCall::kWithin) {
      hyst02(p, d, pl, dl, c_.v, c_.vl, s_, prop_, c_.debug, idr_);
    } else {
      hyst02(p, d, pl, dl, 1.0f, 1.0f, s_, prop_, c_.debug, idr_);
    }
    c_.v = c_.vl;
  }
  void book(float p, float pl, float d, float dl) override {
    enrgy(&s_[kEse], s_[kPse], s_[kCse], p, pl, d, dl, s_[kS], s_[kSeq]);
    if (d == c_.d) booked_to_end_ = true;
  }
  // Whether the walk booked the work up to the step's end: one that ends on its
  // pass limit leaves the last part unbooked.
  bool booked_to_end() const { return booked_to_end_; }
  void trace_pass(float k, float a, float p, int icyc) override {
    fio::write_list(6, "STIFF=", k, "   A=", a, "   IDR=", idr_);
    fio::write_list(6, "    P=", p, "ICYC=", icyc);
  }
  int branch_direction(float pl) override { return reversal::branch_direction(s_[kA], pl); }

 private:
  MatCall& c_;
  float* s_;
  const float* prop_;
  int idr_ = 999;  // shown on the first pass, before any rule call has set it
  bool booked_to_end_ = false;
};

void state_determination(MatCall& c) {
  float* s = state_words(c);
  if (c.debug) {
    fio::write_list(6, "------------- IN MAT02 ---- IELNO:", c.ielno);
    fio::write_list(6, std::string(34, '-'));
    fio::write_list(6, "A:", s[kA]);
    fio::write_list(6, "  P,D=", c.p, c.d, "  V=", c.v);
    fio::write_list(6, "PL,DL=", c.pl, c.dl, " VL=", c.vl);
  }
  AxialWalk walk(c);
  const float k = event_step(c, kSpec, walk);
  // A walk that ran out of passes (a limit the rules keep behind the spring,
  // as on the single line of KC = KT1) still returns the force of its last
  // branch: the work up to it is booked, so that the energies stay those of
  // the force the spring carries.
  if (!walk.booked_to_end() && c.d != c.dl) {
    enrgy(&s[kEse], s[kPse], s[kCse], c.p, c.pl, c.d, c.dl, s[kS], s[kSeq]);
  }
  if (c.d > s[kPeakD]) {
    s[kPeakD] = c.d;
    s[kPeakP] = c.p;
  }
  if (c.debug) fio::write_list(6, "STIFF=", k, "   A=", s[kA]);
  results(c);
}

}  // namespace

// ---------------------------------------------------------------- HYST02
namespace {

// One classification of HYST02: the point (p, d) reached from (pl, dl). Each
// rule either sets a branch (tangent, rule, transition, limit) and returns 0,
// or returns the rule that goes on with the same point.
class AxialRule {
 public:
  AxialRule(float p, float d, float pl, float* s, const float* prop, bool up, bool dn, int idr)
      : p_(p), d_(d), pl_(pl), s_(s), up_(up), dn_(dn), idr_(idr),
        kc_(prop[kKc]), kt1_(prop[kKt1]), kt2_(prop[kKt2]), py_(prop[kPy]),
        alpha_(prop[kAlpha]), beta_(prop[kBeta]), dyt_(prop[kDyt]), dyc_(prop[kDyc]) {}

  // Runs rule r and the rules it hands over to; the hand-overs never come back
  // round with the same force.
  void run(int r) {
    for (int hops = 0; hops < 64 && r != 0; ++hops) r = dispatch(r);
  }

 private:
  int dispatch(int r) {
    switch (r) {
      case 1: return compression_elastic();
      case 2: return tension_elastic();
      case 3: return unloading_from_tension();
      case 4: return compression_on_kt1();
      case 5: return reloading_between_lines();
      case 6: return beyond_yield();
      case 7: return unloading_on_kr();
      case 8: return toward_pinching_point();
      case 9: return toward_compression_point();
      case 10: return compression_on_kc();
      case 11: return unloading_from_compression();
      case 12: return reloading_toward_fmax();
      case 13: return inner_loop();
      default: return 1;
    }
  }

  int branch(float stiff, float n, float h, float lim) {
    s_[kS] = stiff;
    s_[kNrl] = n;
    s_[kHrln] = h;
    s_[kA] = lim;
    return 0;
  }

  // The envelope of the largest tension excursion, from the peak reached now.
  void envelope() {
    float* s = s_;
    s[kFmax] = std::max(p_, s[kFmax]);
    s[kDmax] = std::max(d_, s[kDmax]);
    const float ratio = quot(s[kDmax], dyt_);
    s[kKr] = ratio > 0.0f ? kc_ * std::pow(ratio, -alpha_) : kc_;
    s[kFx] = s[kFmax] - py_;
    s[kDx] = s[kDmax] - quot(py_, s[kKr]);
    s[kKs] = quot(py_ + s[kFx], s[kDx] - dyc_);
  }

  int compression_elastic() {  // rule 1
    s_[kSeq] = kc_;
    if (p_ > 0.0f) return 2;
    return branch(kc_, 1.0f, 1.1f, dn_ ? std::min(10.0f * p_, -2.0f * py_) : 0.0f);
  }

  int tension_elastic() {  // rule 2
    float* s = s_;
    if (idr_ <= 0 && pl_ > 0.0f) {
      s[kFmax] = std::max(p_, s[kFmax]);
      s[kDmax] = std::max(d_, s[kDmax]);
      s[kFx] = s[kFmax] - py_;
      s[kDx] = s[kDmax] - quot(py_, kc_);
      return branch(kc_, 3.0f, 2.2f, s[kFx]);
    }
    return tension_tail();
  }

  // The tension tail of rule 2: on KT1 below the yield force, else yielding.
  int tension_tail() {
    if (p_ < py_) return branch(kt1_, 2.0f, 2.1f, py_);
    return 6;
  }

  // The unloading tail of rule 3: on KC below the largest force.
  int unloading_tail() {
    if (p_ < s_[kFmax]) return branch(kc_, 3.0f, 3.2f, s_[kFx]);
    return 2;
  }

  int unloading_from_tension() {  // rule 3
    if (up_) return 5;
    if (p_ <= 0.0f) {
      const Meet y = kc_ == kt1_ ? Meet{p_, d_} : meet(d_, p_, kc_, s_[kDx], s_[kFx], kt1_);
      if (p_ > y.p) return branch(kc_, 3.0f, 3.11f, y.p);
      return branch(kt1_, 4.0f, 3.12f, py_);
    }
    return unloading_tail();
  }

  int compression_on_kt1() {  // rule 4
    if (idr_ <= 0) return 5;
    if (std::fabs(p_) < py_) return branch(kt1_, 4.0f, 4.1f, -py_);
    return 1;
  }

  int reloading_between_lines() {  // rule 5
    // With KC = KT1 the spring has not yielded here and the three lines are
    // one: the branch runs along it from the end of the unloading range (FX)
    // to the yield point, so that a step moving up from FX finds a limit
    // ahead of it instead of one at its start.
    Meet y1{py_, dyt_}, y2{s_[kFx], s_[kDx]};
    if (kc_ != kt1_) {
      y1 = meet(d_, p_, kc_, dyt_, py_, kt1_);
      y2 = meet(d_, p_, kc_, s_[kDx], s_[kFx], kt1_);
    }
    if (p_ <= y2.p) return unloading_tail();
    if (p_ < y1.p) return branch(kc_, 5.0f, 5.1f, up_ ? y1.p : y2.p);
    return tension_tail();
  }

  int beyond_yield() {  // rule 6
    float* s = s_;
    envelope();
    if (idr_ >= 1) {
      if (s[kKs] > s[kKr]) s[kKr] = quot(s[kFmax] + py_, s[kDmax] - dyc_);
      branch(kt2_, 6.0f, 6.1f, 5.0f * p_);
      s[kSeq] = s[kKr];
      return 0;
    }
    if (s[kKs] > s[kKr]) {
      s[kKr] = quot(s[kFmax] + py_, s[kDmax] - dyc_);
      s[kKs] = s[kKr];
      s[kDx] = s[kDmax] - quot(py_, s[kKr]);
    }
    s[kDp] = dyc_ + beta_ * (s[kDx] - dyc_);
    s[kFp] = s[kFx] - s[kKs] * (s[kDx] - s[kDp]);
    s[kKt] = quot(2.0f * py_ + s[kFp], s[kDp] - 2.0f * dyc_);
    return branch(s[kKr], 7.0f, 6.2f, s[kFx]);
  }

  int unloading_on_kr() {  // rule 7
    s_[kSeq] = s_[kKr];
    if (idr_ >= 1) {
      if (p_ < s_[kFmax]) return branch(s_[kKr], 7.0f, 7.1f, s_[kFmax]);
      return 6;
    }
    if (p_ > s_[kFx]) return branch(s_[kKr], 7.0f, 7.2f, s_[kFx]);
    return 8;
  }

  int toward_pinching_point() {  // rule 8, on KS
    if (up_) return s_[kKr] == s_[kKs] ? 12 : 13;
    if (p_ > s_[kFp]) return branch(s_[kKs], 8.0f, 8.1f, s_[kFp]);
    return 9;
  }

  int toward_compression_point() {  // rule 9, toward (2 DYC, -2 PY) on KT
    if (up_) return 13;
    if (p_ > -2.0f * py_) return branch(s_[kKt], 9.0f, 9.1f, -2.0f * py_);
    return 10;
  }

  int compression_on_kc() {  // rule 10
    // The energy stiffness of the pinched loop; at zero force it is not defined
    // and the previous value is kept.
    if (p_ != 0.0f) {
      const float r = quot(py_, p_);
      s_[kSeq] = quot(1.0f, r * r * (quot(4.0f, s_[kKr]) - quot(4.0f, kc_)) + quot(1.0f, kc_));
    }
    if (idr_ >= 1) return branch(kc_, 10.0f, 10.1f, 10.0f * p_);
    if (std::fabs(p_) > py_) return branch(kc_, 10.0f, 10.2f, -py_);
    return 11;
  }

  int unloading_from_compression() {  // rule 11, on KR
    s_[kSeq] = s_[kKr];
    if (std::fabs(p_) > py_) return 10;
    if (p_ >= 0.0f) return 12;
    return branch(s_[kKr], 11.0f, 11.1f, up_ ? 0.0f : -py_);
  }

  int reloading_toward_fmax() {  // rule 12, on KS
    if (dn_) return (s_[kKs] == s_[kKr] && p_ > s_[kFp]) ? 8 : 13;
    if (p_ >= s_[kFmax]) return 6;
    return branch(s_[kKs], 12.0f, 12.1f, s_[kFmax]);
  }

  int inner_loop() {  // rule 13, on KR
    const float* s = s_;
    const float kr = s[kKr], ks = s[kKs];
    Meet y1{p_, d_}, y2{p_, d_};
    if (kr == ks) {
      if (up_) return 12;
    } else {
      y1 = meet(d_, p_, kr, s[kDmax], s[kFmax], ks);
      y2 = meet(d_, p_, kr, s[kDx], s[kFx], ks);
    }
    float slope = kr;
    if (!(y2.p > s[kFp])) {
      if (kc_ == s[kKt]) {
        if (dn_) return 9;
        y2 = Meet{p_, d_};
      } else {
        y2 = meet(d_, p_, kc_, s[kDp], s[kFp], s[kKt]);
      }
      if (dn_ && kr == ks) return 8;
      slope = s[kKt];
    }
    if (up_) {
      if (p_ > y1.p) return 12;
      s_[kA] = y1.p;
      s_[kHrln] = 13.1f;
    }
    if (dn_) {
      if (p_ < y2.p) return 8;
      s_[kA] = y2.p;
      s_[kHrln] = 13.2f;
    }
    s_[kS] = std::max(slope, kr);
    s_[kNrl] = 13.0f;
    return 0;
  }

  const float p_, d_, pl_;
  float* s_;
  const bool up_, dn_;
  const int idr_;
  const float kc_, kt1_, kt2_, py_, alpha_, beta_, dyt_, dyc_;
};

}  // namespace

void hyst02(float p, float d, float pl, float dl, float v, float vl, float* s, const float* prop,
            bool debug, int& idr) {
  if (debug) trace_rule(p, d, pl, dl, v, vl, s, prop);

  const float kc = prop[kKc], kt1 = prop[kKt1];
  const float dyt = prop[kDyt], ey = prop[kEy];

  if (s[kNrl] == 0.0f) {
    if (p > 0.0f) {
      s[kNrl] = 2.0f;
      s[kHrln] = 2.1f;
      s[kS] = kt1;
    } else {
      s[kNrl] = 1.0f;
      s[kHrln] = 1.1f;
      s[kS] = kc;
    }
    s[kSeq] = kc;
    s[kA] = p;
    return;
  }
  if (d == dl) return;

  bool up = p > pl;
  bool dn = p < pl;
  // On a zero tangent (past yield with KT2 = 0) the force stays where it was:
  // the sign of the step against the branch tells a reversal (the force will
  // move back) from a step along the plateau (it moves the peak on).
  int dir_override = 0;
  if (p == pl) {
    const int dir = reversal::branch_direction(s[kA], pl);
    const int moves = reversal::reverses(dir, d, dl) ? -dir : dir;
    up = moves > 0;
    dn = moves < 0;
    dir_override = (moves > 0) == (pl > 0.0f) ? 1 : -1;
  }

  // Tension excursions only; the compression side is never rated.
  if (pl > 0.0f && p * pl <= 0.0f) {
    ductex(0, &s[kUp], &s[kEx], dyt, d, s[kEse], s[kPse], s[kCse], ey);
  }
  if (pl <= 0.0f && p * pl <= 0.0f) {
    s[kEx + 3] = 0.0f;
    s[kEx + 4] = 0.0f;
    s[kEx + 5] = 0.0f;
  }
  if (up && p > 0.0f) {
    ductex(1, &s[kUp], &s[kEx], dyt, d, s[kEse + 1], s[kPse], s[kCse], ey);
  }

  int i1 = 0, i2 = 0;
  ldir(idr, i1, i2, p, pl, v, vl);
  if (dir_override != 0) idr = dir_override;

  const float nrl = s[kNrl];
  const int rule = (nrl >= 1.0f && nrl < 14.0f) ? static_cast<int>(nrl) : 1;
  AxialRule(p, d, pl, s, prop, up, dn, idr).run(rule);
}

// ---------------------------------------------------------------- MAT02
namespace {

// Set-up: a zero copy handed once through the rule.
void set_up_copy(MatCall& c) {
  float* s = state_words(c);
  for (int k = 1; k <= kNState; ++k) s[k] = 0.0f;
  int idr = 0;
  hyst02(c.p, c.d, c.pl, c.dl, c.v, c.vl, s, prop_words(c), c.debug, idr);
}

constexpr MaterialModel kAxlmodModel{
    .nstate = kNState,
    .other_options_read = true,
    .read = read_set,
    .init = set_up_copy,
    .state = state_determination,
    .results = results,
    .damage = damage,
};

}  // namespace

void mat02(MatCall& c) { run_model(c, kAxlmodModel); }

}  // namespace materials
