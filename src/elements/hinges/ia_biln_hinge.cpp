#include "elements/hinges/ia_biln_hinge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "materials/ia_biln.h"
#include "materials/reversal.h"

namespace elements::beam_column {

namespace {

namespace ia = materials::ia_biln;

enum StateWord : int {
  kTangent = 1,
  kCapacity = ia::kPYP,     // positive capacity
  kNegCapacity = ia::kPYN,  // negative capacity
  kYield = ia::kYield,      // yield flag
  kFirstYield = ia::kYieldFlag,  // set at the first yield, kept
  kCode = ia::kElas,        // interaction code (0.0 elastic)
  kRatio = ia::kSP,         // post-yield ratio
  kRedu = ia::kRedu,        // reduction factor once the surface is reached
  kDuct = ia::kDuct,        // ductility
  kNominal = ia::kMP,       // nominal capacity
  kYieldDef = ia::kDY,      // yield deformation
  kPm = ia::kA0,            // P-M cubic A0..A3
  kCapRot = ia::kPrmax,     // plastic-rotation capacity
  kPrc = ia::kB0,           // P-rotation-capacity cubic B0..B3
};

std::span<const float, 4> four(const float* s, int word) { return std::span<const float, 4>(s + word, 4); }

// A component's symmetric capacity c.
void set_capacity(float* s, float c) {
  s[kCapacity] = c;
  s[kNegCapacity] = -c;
}

// Law A (code 2 with a post-yield ratio): its moment holds on the fixed
// limits once yielded, whatever the ratio its stiffness is formed with.
bool law_a(const float* s) { return s[kCode] == 2.0f && s[kRatio] != 0.0f; }

// An elastic end (code 0) never yields.
bool elastic_end(const float* s) { return s[kCode] == 0.0f; }

// The end whose rule leads the pair: end A, unless it is elastic and end B
// is not, so that a yielding end is followed whichever way the member is
// written (the elastic end beside it never yields).
const float* lead_end(const float* a, const float* b) { return elastic_end(a) && !elastic_end(b) ? b : a; }

// The ratio a pair is formed with: its leading end's, but for a step's trial
// state of law A ends (beside law A or an elastic end), which hold their
// limits once yielded and hand the solution that slope.
float pair_ratio(const PairEnds& e) {
  const float* lead = lead_end(e.a, e.b);
  const float* other = lead == e.a ? e.b : e.a;
  const bool holds = law_a(lead) && (law_a(other) || elastic_end(other));
  return e.trial && holds ? 0.0f : lead[kRatio];
}

PairForm pair(const PairEnds& e) {
  const float* sa = e.a;
  const float* sb = e.b;
  const float l = e.length;
  *e.flag_a = sa[kYield];
  *e.flag_b = sb[kYield];
  PairForm form;
  PairTerms t;
  // The member's rigidity is end A's; each end yields by its own set.
  const bool both_elastic = elastic_end(sa) && elastic_end(sb);
  const float fa = elastic_end(sa) ? 0.0f : sa[kYield];
  const float fb = elastic_end(sb) ? 0.0f : sb[kYield];
  if (e.reduced) {
    // The reduced member keeps one flag, set once any end has yielded.
    form.yielded = sa[kYield] == 1.0f || sb[kYield] == 1.0f;
    if (both_elastic) {
      ia_biln_pair(sa[kTangent], sa[kRatio], l, 0.0f, 0.0f, t);
      form.formed = true;
    } else {
      form.formed = ia_biln_pair(sa[kTangent], pair_ratio(e), l, fa, fb, t);
    }
    form.terms = t;
    return form;
  }
  if (both_elastic) {
    ia_biln_pair(sa[kTangent], sa[kRatio], l, 0.0f, 0.0f, t);
    form.formed = true;
    form.terms = t;
    return form;
  }
  if (!ia_biln_pair(sa[kTangent], pair_ratio(e), l, fa, fb, t)) return form;
  form.formed = true;
  form.terms = t;
  form.status = true;
  form.inelastic_a = fa == 1.0f;
  form.inelastic_b = fb == 1.0f;
  form.yield_a = fa == 1.0f;
  form.yield_b = fb == 1.0f;
  return form;
}

bool pair_changed(const PairEnds& e) { return *e.flag_a != e.a[kYield] || *e.flag_b != e.b[kYield]; }

AxialForm axial_term(const AxialEnd& e) {
  const float* s = e.s;
  const float flag = s[kYield];
  *e.flag = flag;
  AxialForm form;
  if (e.reduced) {
    form.yielded = flag == 1.0f;
  } else {
    form.status = true;
    form.inelastic = flag != 0.0f;
  }
  if (s[kCode] == 0.0f || flag == 0.0f) {
    form.formed = true;
    form.term = s[kTangent] / e.length;
  } else if (flag == 1.0f) {
    form.formed = true;
    form.term = s[kRatio] * s[kTangent] / e.length;
    form.yield = !e.reduced;
  }
  return form;
}

bool axial_changed(const float* s, float flag, float /*term*/) { return flag != s[kYield]; }

// The yield elongation (twist) the component starts from, which the
// material keeps unless it yields at a larger one.
void axial_preset(float* s, float l) {
  if (s[kTangent] != 0.0f) s[kYieldDef] = s[kCapacity] * l / s[kTangent];
}

// The reduced member's pair: both ends from the rigidity of end A.
void reduced_pair_preset(float* a, float* b, float l) {
  const float ei = a[kTangent];
  if (ei == 0.0f) return;
  for (float* s : {a, b}) s[kYieldDef] = s[kCapacity] * l / (6.0f * ei);
}

bool state_changed(const float* trial, const float* committed) { return trial[kYield] != committed[kYield]; }

// The rotation beyond the yield one; the reduced member keeps none.
void trial_plastic(const EndStep& e) {
  if (!e.reduced) *e.plastic_rotation = std::fabs(e.d) - e.trial[kYieldDef];
}

// Without a plastic-rotation capacity (or in the reduced member) the end has
// nothing to report.
bool quiet_end(const float* trial, bool reduced) { return reduced || !(trial[kCapRot] > 0.0f); }

EndOutcome after_state(const EndStep& e) {
  EndOutcome out;
  if (e.reduced) return out;
  const float plrot = std::fabs(e.d) - e.trial[kYieldDef];
  const float cap = e.trial[kCapRot];
  if (cap > 0.0f && std::fabs(plrot) > cap) {
    out.capacity = Capacity::event;
    out.x = plrot;
    out.cap = cap;
  }
  return out;
}

// The pair with both ends elastic, once either has yielded.
bool elastic_share(const PairEnds& e, PairTerms& t) {
  if (e.a[kFirstYield] == 0.0f && e.b[kFirstYield] == 0.0f) return false;
  return ia_biln_pair(e.a[kTangent], e.a[kRatio], e.length, 0.0f, 0.0f, t);
}

int initial_interaction(const Interaction& in) {
  auto code = [&in](const float* s) { return s[kCode]; };
  int iafag = 0;
  auto all_four = [&](float v) {
    return code(in.zb) == v && code(in.za) == v && code(in.ya) == v && code(in.yb) == v;
  };
  if (all_four(2.0f)) iafag = 1;
  if (all_four(3.0f)) iafag = 5;
  // The reduced member has no P-M family.
  if (in.reduced) return iafag;
  if (code(in.ya) == 4.0f && code(in.yb) == 4.0f) iafag = 9;
  if (code(in.ya) == 6.0f && code(in.yb) == 6.0f) iafag = 9;
  return iafag;
}

// Families 1 and 5 divide the end moments by the nominal capacities of MY-A
// and MZ-A and the axial force by that of FX: a capacity that is not positive
// would put the member on its surface at its first compressive step.
bool interaction_usable(const Interaction& in, int iafag) {
  if (iafag != 1 && iafag != 5) return true;
  bool usable = true;
  for (const auto& [s, name] : {std::pair<const float*, const char*>{in.ya, "MY-A"}, {in.za, "MZ-A"}, {in.fx, "FX"}}) {
    const float cap = s[kNominal];
    if (cap > 0.0f) continue;
    fio::write(6, "(' ** ELEMENT ',I5,': INTERACTION FAMILY',I2,' NEEDS A POSITIVE NOMINAL CAPACITY OF ',A,"
                  "', NOT',1P,E12.4,' **')",
               in.ielno, iafag, name, cap);
    usable = false;
  }
  return usable;
}

// Families 1 and 5 exist only when all four bending ends and FX are IA_BILN.
void surface_update(Interaction& in, int before) {
  const EndActions& f = in.f;
  float* ya = in.ya;
  float* yb = in.yb;
  float* za = in.za;
  float* zb = in.zb;
  float* fx = in.fx;
  const Nominal nom{fx[kNominal], ya[kNominal], za[kNominal]};
  if (before == 5) {
    const int after = yldst2(f, nom, before);
    in.iafag = after;
  } else if (before == 1) {
    const int after = yldst1(f, nom, before);
    in.iafag = after;
    if (after == 2 || after == 3 || after == 4) in.wrote = true;
    if (after == 2) {
      set_capacity(ya, std::fabs(f.mya) * ya[kRedu]);
      set_capacity(za, std::fabs(f.mza) * za[kRedu]);
    } else if (after == 3) {
      set_capacity(yb, std::fabs(f.myb) * yb[kRedu]);
      set_capacity(zb, std::fabs(f.mzb) * zb[kRedu]);
    } else if (after == 4) {
      for (float* s : {ya, yb, za, zb}) set_capacity(s, s[kCapacity] * s[kRedu]);
    }
    // The compression capacity drops once, while it is still symmetric.
    if (after != 1 && fx[kNegCapacity] == -fx[kCapacity]) {
      fx[kNegCapacity] = -std::fabs(f.p) * fx[kRedu];
      in.wrote = true;
    }
  } else if (before == 2 || before == 3) {
    const int after = yldst1(f, nom, before);
    in.iafag = after;
    if (after == 4) {
      in.wrote = true;
      const bool end_b = before == 2;
      float* sy = end_b ? yb : ya;
      float* sz = end_b ? zb : za;
      set_capacity(sy, std::fabs(end_b ? f.myb : f.mya) * sy[kRedu]);
      set_capacity(sz, std::fabs(end_b ? f.mzb : f.mza) * sz[kRedu]);
    }
  }
}

// The lines of the changes surface_update makes, from the committed states
// it started from.
void interaction_report(const Interaction& in, int after) {
  const int before = in.iafag;
  constexpr std::string_view kBuckling = " LOCAL BUCKLING OCCURRED ";
  if (before == 5) {
    if (after > 5) interaction_message(in.ielno, " MODEL OVERSTRENGTH ", after);
  } else if (before == 1) {
    if (after != 1 && in.fx[kNegCapacity] == -in.fx[kCapacity]) interaction_message(in.ielno, kBuckling, after);
  } else if (before == 2 || before == 3) {
    if (after == 4) interaction_message(in.ielno, kBuckling, after);
  }
}

void interaction(Interaction& in) {
  const int before = in.iafag;
  const bool surface = (before >= 1 && before <= 3) || before == 5;  // the codes that examine the surface
  float* ya = in.ya;
  if (surface) {
    surface_update(in, before);
  } else if (before >= 9) {
    int after = before;
    const float cap = pmyld2(in.f, ya[kNominal], four(ya, kPm), after);
    in.iafag = after;
    set_capacity(ya, cap);
    set_capacity(in.yb, cap);
    in.wrote = true;
  }
  // The plastic-rotation capacity of end A from the axial load (the reduced
  // member checks no capacity).
  if (in.reduced) return;
  if (ya[kCode] == 5.0f || ya[kCode] == 6.0f) {
    ya[kCapRot] = pmcub(in.f.p, four(ya, kPrc));
    in.wrote = true;
  }
}

// ---------------------------------------------------------------- a plane's step

constexpr float kSmallRatio = 1.0e-5f;  // SP at or below it: the rule holds on its limit
constexpr float kSameShare = 1.0e-4f;   // shares of a step's loads that agree

// Law B (codes 1, 3-6): yields along SP times the elastic stiffness, or
// holds on its limit without a post-yield ratio.
bool law_b(const float* s) {
  const float code = s[kCode];
  return code == 1.0f || code == 3.0f || code == 4.0f || code == 5.0f || code == 6.0f;
}

// The rule holds on its limit once yielded (no post-yield ratio).
bool flat(const float* s) { return s[kRatio] <= kSmallRatio; }

// An end whose step the plane can solve: law B of a ratio not below 0, or
// law A, yielded or elastic, not failed.
bool plane_end(const float* s) {
  return (law_a(s) || (law_b(s) && s[kRatio] >= 0.0f)) && (s[kYield] == 0.0f || s[kYield] == 1.0f) &&
         !materials::past_failure(s[ia::kMaxDuc], s[kDuct]);
}

// An end as the step starts: yielded (on the side of its committed moment)
// or elastic, and its range.
struct EndStart {
  bool yielded = false;
  bool reversed = false;
  bool reached = false;  // reached a limit within the step
  int side = 0;          // a yielded end's limit: +1 upper, -1 lower
  float lo = 0.0f;
  float hi = 0.0f;
  float y = 0.0f;   // the limit it reached ...
  float at = 0.0f;  // ... at this fraction of the step
};

// Whether a moment t lies strictly inside an end's range (where its rule
// leaves an elastic end elastic).
bool inside(const EndStart& e, float t) { return e.lo < t && t < e.hi; }

// The end moments the pair k adds for the end rotations du.
std::array<float, 2> pair_moments(const PairTerms& k, const std::array<float, 2>& du) {
  return {k.aa * du[0] + k.ab * du[1], k.ab * du[0] + k.bb * du[1]};
}

// An elastic end's range has no limits.
EndStart end_start(const float* s, float pl) {
  if (elastic_end(s)) return {.lo = -std::numeric_limits<float>::infinity(), .hi = std::numeric_limits<float>::infinity()};
  EndStart e{.lo = s[kNegCapacity], .hi = s[kCapacity]};
  if (s[kYield] != 1.0f) return e;
  e.yielded = true;
  e.side = pl >= 0.5f * (e.hi + e.lo) ? 1 : -1;
  return e;
}

// A yielded end that turns back is elastic again in the range that starts
// at the moment it turns from (its committed one, or where a far end's
// event within the step turned it), as its rule has it (law A: between its
// fixed limits). Its hinge goes on turning back for the rest of the step,
// so the step meets only the range's far limit: the member's elastic share
// may still carry the end's moment past the one it turned from (a far end
// that turns on hard), and that is no new yield.
void turn_back(EndStart& e, const float* s, float from) {
  e.yielded = false;
  e.reversed = true;
  if (law_a(s)) return;
  const float mp = s[kNominal];
  constexpr float kOpen = std::numeric_limits<float>::infinity();
  e.lo = e.side > 0 ? from - 2.0f * mp : -kOpen;
  e.hi = e.side > 0 ? kOpen : from + 2.0f * mp;
}

// The yielded ends that turn back under the rest of the step, its end
// rotations du and its span loads' fixed-end moments fe, from the moments m:
// a hinge turns back where the end's moment, were it elastic again, moves
// against its side from the one it keeps held. The pair carries the span
// loads' fixed-end moments to a held end as to an elastic one, so where the
// held end goes on along SP (law B with a ratio) the two differ by the
// rotations alone: the hinge turns by its end's rotation where the far end
// is hinged too, and by that plus half the far end's where the far end
// holds. Where the held end keeps its limit (law A, law B without a ratio)
// the elastic end's share of the span loads counts too: fe_i / 4k more
// where the far end holds, fe_i / 3k where it is hinged (k = EI / L; the
// elastic end's row 4k, 2k or 3k, 0 of the pair). Each turn can make the
// other end's hinge turn too: at most two. An end elastic at the step's
// start that reached its limit within it turns back as one yielded at its
// start does: where both ends reach their limits at nearly one share, which
// of them reaches first must not decide whether the other one's hinge may
// unload (else the end moments jump between the two orders and the
// structure's corrections swing between them). Not an end yielded at the
// start that crossed to its far limit (its material reads its turn from the
// side it started on).
void turn_backs(std::array<EndStart, 2>& e, const std::array<const float*, 2>& s, const std::array<float, 2>& m,
                const std::array<float, 2>& du, const std::array<float, 2>& fe, float k) {
  const bool spans = fe[0] != 0.0f || fe[1] != 0.0f;
  for (int pass = 0; pass < 2; ++pass) {
    bool turned = false;
    for (std::size_t i = 0; i < 2; ++i) {
      if (!e[i].yielded || (e[i].reached && s[i][kYield] == 1.0f)) continue;
      const std::size_t j = 1 - i;
      const bool holds_limit = spans && (law_a(s[i]) || flat(s[i]));
      const float hinge = e[j].yielded ? du[i] + (holds_limit ? fe[i] / (3.0f * k) : 0.0f)
                                       : du[i] + 0.5f * du[j] + (holds_limit ? fe[i] / (4.0f * k) : 0.0f);
      if (hinge * static_cast<float>(e[i].side) < 0.0f) {
        turn_back(e[i], s[i], m[i]);
        turned = true;
      }
    }
    if (!turned) break;
  }
}

// The force to hand an end's material so that its rule gives t: a yielded
// end that turned back scales the force past its committed one by SP (but
// for a moment beyond the committed one on the side it left), and
// an end that reaches its limit keeps SP times the force past it. A rule
// without a post-yield ratio holds on the limit whatever it is handed: it
// gets the elastic force of the whole step, which places its yield
// deformation where the step reached the limit.
float material_force(const float* s, const EndStart& e, float pl, float t, float sp) {
  if (elastic_end(s)) return t;
  // An end elastic at the step's start that reached a limit and turned back
  // from it within the step ends elastic, inside the range its rule starts
  // there (2 MP wide from that limit: its range as it stood): its rule keeps
  // the plane's moment as it is handed it.
  if (s[kYield] != 1.0f && e.reached && e.reversed && !e.yielded) return t;
  if (law_a(s)) {
    // Law A clips a force at or past a limit to it, and scales the force of
    // a yielded end that turns back by 1 / SP. An elastic end that reaches a
    // limit is handed the force whose line along the step reaches it where
    // the plane did (its rule records its yield deformation there); one that
    // turns back and reaches the far limit, a force well past it, so that
    // rounding cannot keep it short.
    if (s[kYield] == 1.0f && e.reversed) return pl + s[kRatio] * ((e.reached ? e.y + (e.y - pl) : t) - pl);
    if (!e.reached) return t;
    const float x = e.at > 0.0f ? pl + (e.y - pl) / e.at : e.y + (e.y - pl);
    return e.y >= pl ? std::max(x, e.y) : std::min(x, e.y);
  }
  if (flat(s)) {
    if (!e.reached) return t;
    const float x = e.at > 0.0f ? pl + (e.y - pl) / e.at : e.y + (e.y - pl);
    return e.y >= pl ? std::max(x, e.y) : std::min(x, e.y);
  }
  float p = e.reached ? e.y + (t - e.y) / sp : t;
  // Past its committed moment, where its rule starts the new range, the rule
  // takes the end as yielded there again and keeps what it is handed.
  const bool past_turn = !e.reached && (e.side > 0 ? p >= pl : p <= pl);
  if (s[kYield] == 1.0f && e.reversed && !past_turn) p = pl + sp * (p - pl);
  return p;
}

// The step of the end rotation a flat rule must read when the end turns
// back: the rule takes its elastic moment from it (4 EI / L times it), so it
// is the one that gives the plane's moment (0.0: none needed).
float flat_step(const float* s, const EndStart& e, float pl, float t, float length) {
  if (!flat(s) || s[kYield] != 1.0f || !e.reversed) return 0.0f;
  float len = s[ia::kLength];
  if (!(len > 0.0f)) len = length;
  const float k = 4.0f * s[kTangent] / len;
  const float x = e.reached ? material_force(s, e, pl, t, 0.0f) : t;
  return k > 0.0f ? (x - pl) / k : 0.0f;
}

// Law B ends the plane solves as one member: of one ratio (none included),
// or both with a ratio, the member then yielding along end A's, as its
// stiffness does (each rule is handed the force that makes its own ratio
// give the member's moment).
bool one_member(const float* a, const float* b) {
  return a[kRatio] == b[kRatio] || (!flat(a) && !flat(b));
}

// The share mu of a step's loads at which an end reaches its limit: where
// the line of its moment over the step, mu x (its change x(mu) over the
// whole step), reaches the limit's distance y from the committed moment.
// x is linear in mu wherever the walk meets the same events, so each pass
// fits that line through the last two shares and takes the root of
// mu (x0 + x1 mu) = y near y / x0 (the other root lies past the step); a
// walk that meets other events at the root starts another line from there.
// All is taken relative to y, so the share depends on no unit. x returns NaN
// where the end no longer reaches its limit; -1 where no share is found.
template <class Change>
float load_share(float y, float x_straight, Change&& x) {
  if (y == 0.0f || !(x_straight / y > 0.0f)) return -1.0f;
  constexpr int kPasses = 8;
  constexpr double kSettled = 1.0e-7;  // of the step's loads
  constexpr double kFound = 1.0e-5;    // of the end's distance to its limit
  std::array<double, 2> v{};
  std::array<double, 2> r{};  // x / y at v
  v[0] = std::clamp(static_cast<double>(y) / x_straight, 0.0, 1.0);
  r[0] = static_cast<double>(x(static_cast<float>(v[0]))) / y;
  if (!std::isfinite(r[0]) || r[0] <= 0.0) return -1.0f;
  v[1] = std::clamp(1.0 / r[0], 0.0, 1.0);
  double best = v[0];
  double best_miss = std::fabs(v[0] * r[0] - 1.0);
  for (int pass = 0; pass < kPasses; ++pass) {
    if (v[1] == v[0]) break;
    r[1] = static_cast<double>(x(static_cast<float>(v[1]))) / y;
    if (!std::isfinite(r[1]) || r[1] <= 0.0) break;
    const double miss = std::fabs(v[1] * r[1] - 1.0);
    if (miss < best_miss) {
      best = v[1];
      best_miss = miss;
    }
    const double x1 = (r[1] - r[0]) / (v[1] - v[0]);
    const double x0 = r[1] - x1 * v[1];
    const double disc = x0 * x0 + 4.0 * x1;
    if (!(x0 > 0.0) || disc < 0.0) break;
    const double next = std::clamp(2.0 / (x0 + std::sqrt(disc)), 0.0, 1.0);
    const bool settled = std::fabs(next - v[1]) <= kSettled;
    v = {v[1], next};
    r[0] = r[1];
    if (settled) {
      r[1] = static_cast<double>(x(static_cast<float>(next))) / y;
      if (std::isfinite(r[1]) && std::fabs(next * r[1] - 1.0) <= best_miss) best = next;
      break;
    }
  }
  // No share that puts the end on its line (its moment is no line over the
  // step): the straight line of the step's rotations and loads stands.
  return best_miss <= kFound ? static_cast<float>(best) : -1.0f;
}

// The end that reaches a limit first along the step's predicted path (the
// committed pair driven by the predicted rotations, with the span loads in
// proportion), and the share of the step's loads where it does; -1 where
// none does within the step, or a yielded end turns back on it.
int predicted_event(const PlaneStep& p, const std::array<const float*, 2>& s, float ei, float sp, float& share) {
  std::array<EndStart, 2> e{end_start(s[0], p.ma), end_start(s[1], p.mb)};
  const std::array<float, 2> pl{p.ma, p.mb};
  const std::array<float, 2> du{p.pa, p.pb};
  const std::array<float, 2> fe{p.fa, p.fb};
  turn_backs(e, s, pl, du, fe, ei / p.length);
  if (e[0].reversed || e[1].reversed) return -1;
  PairTerms k;
  ia_biln_pair(ei, sp, p.length, e[0].yielded ? 1.0f : 0.0f, e[1].yielded ? 1.0f : 0.0f, k);
  const std::array<float, 2> rd = pair_moments(k, du);
  int which = -1;
  for (std::size_t i = 0; i < 2; ++i) {
    if (e[i].yielded) continue;
    const float r = rd[i] + fe[i];
    const float t = pl[i] + r;
    if (inside(e[i], t) || r == 0.0f) continue;
    const float g = std::clamp(((t >= e[i].hi ? e[i].hi : e[i].lo) - pl[i]) / r, 0.0f, 1.0f);
    if (which < 0 || g < share) {
      which = static_cast<int>(i);
      share = g;
    }
  }
  return which;
}

// The plane's step from event to event along the step's increment: the
// pair of the ends' current flags carries the end moments, with the span
// loads' fixed-end moments taken in proportion to the step, until an
// elastic end reaches a limit of its range, which yields it for the rest of
// the step. A yielded end turns back when its hinge does: the member is the
// pair's elastic share (SP) beside a rigid-plastic one (1 - SP), whose
// hinge turns by its end's rotation where the far end is hinged too and by
// that plus half the far end's where the far end holds. Read so, the end
// moments are continuous in the increment (the end rotation's own sign, the
// material's test, jumps by the far end's share where it changes). The
// materials are then handed what makes their rules give these moments; a
// step with no end reaching a limit or turning back, and read alike by the
// materials, is left to the split by the committed terms, which gives the
// same.
// p.a is the end that leads the pair (lead_end), ei the member's rigidity.
bool led_plane_forces(const PlaneStep& p, float ei, PlaneForces& out) {
  const float* sa = p.a;
  const float* sb = p.b;
  // Two ends not yielded that the elastic pair keeps strictly inside their
  // ranges over the whole step meet no event, whatever their laws: the
  // walk's first pass, which ends it (and most steps of most planes).
  if (sa[kYield] != 1.0f && sb[kYield] != 1.0f) {
    const EndStart ea = end_start(sa, p.ma);
    const EndStart eb = end_start(sb, p.mb);
    PairTerms k;
    ia_biln_pair(ei, 0.0f, p.length, 0.0f, 0.0f, k);
    const std::array<float, 2> rd = pair_moments(k, {p.da, p.db});
    if (inside(ea, p.ma + rd[0] + p.fa) && inside(eb, p.mb + rd[1] + p.fb)) return false;
  }
  // An elastic end beside the leading one is an end that never reaches a
  // limit (the pair is formed by the leading end's rule).
  const bool elastic_b = elastic_end(sb);
  if (!plane_end(sa) || (!elastic_b && (!plane_end(sb) || law_a(sa) != law_a(sb)))) return false;
  // Law A ends hold their limits: the plane solves them as hinges without a
  // post-yield ratio, whatever ratio each one's stiffness is formed with.
  const bool fixed_limits = law_a(sa);
  if (!fixed_limits && !elastic_b && !one_member(sa, sb)) return false;
  const float sp = fixed_limits ? 0.0f : sa[kRatio];
  const std::array<const float*, 2> s{sa, sb};
  const std::array<float, 2> pl{p.ma, p.mb};
  // A law A pair with a yielded end is always handed the plane's forces: the
  // split by its committed terms would carry that end's ratio into the far end.
  const bool held = fixed_limits && (sa[kYield] == 1.0f || sb[kYield] == 1.0f);
  std::array<EndStart, 2> e{};
  std::array<float, 2> m{};
  std::array<float, 2> du{};
  bool event = held;
  // The walk along the step. An end that reaches its limit does so at the
  // share mu of the step's loads (negative: where the straight line of the
  // step's rotations and loads reaches it); the span loads' fixed-end
  // moments up to there are that share of the step's, the rotations' share
  // is then the one that brings the end to its limit.
  const auto walk = [&](const std::array<float, 2>& mu) {
    e = {end_start(sa, p.ma), end_start(sb, p.mb)};
    m = pl;
    du = {p.da, p.db};
    std::array<float, 2> fe{p.fa, p.fb};
    turn_backs(e, s, pl, du, fe, ei / p.length);
    event = held;
    float done = 0.0f;  // the share of the step's rotations behind the events so far
    float loads = 0.0f;  // ... and of its loads
    for (int pass = 0; pass < 3; ++pass) {
      PairTerms k;
      ia_biln_pair(ei, sp, p.length, e[0].yielded ? 1.0f : 0.0f, e[1].yielded ? 1.0f : 0.0f, k);
      const std::array<float, 2> rd = pair_moments(k, du);
      float first = 1.0f;  // the share of the rest's rotations ...
      float share = 1.0f;  // ... and of its loads
      int which = -1;
      float which_y = 0.0f;
      // An end given its share of the loads bends the path there: the rest's
      // rotations and loads go in proportion to that point, and the other
      // end reaches its limit first only if it does on the way to it.
      std::array<float, 2> lim{};
      std::array<bool, 2> out_of_range{};
      for (std::size_t i = 0; i < 2; ++i) {
        if (e[i].yielded) continue;
        const float t = m[i] + rd[i] + fe[i];
        out_of_range[i] = !inside(e[i], t);
        lim[i] = t >= e[i].hi ? e[i].hi : e[i].lo;
        if (!out_of_range[i] || !(mu[i] >= loads && mu[i] <= 1.0f && loads < 1.0f)) continue;
        const float g = (mu[i] - loads) / (1.0f - loads);
        if (which >= 0 && g >= share) continue;
        share = g;
        first = rd[i] != 0.0f ? std::clamp((lim[i] - m[i] - g * fe[i]) / rd[i], 0.0f, 1.0f) : 0.0f;
        which = static_cast<int>(i);
        which_y = lim[i];
      }
      for (std::size_t i = 0; i < 2; ++i) {
        if (static_cast<int>(i) == which || !out_of_range[i]) continue;
        // Along the straight line to the bend (or to the rest's end).
        const float r = first * rd[i] + share * fe[i];
        const float q = r != 0.0f ? (lim[i] - m[i]) / r : 0.0f;
        if (which >= 0 && !(q >= 0.0f && q < 1.0f)) continue;
        const float s = std::clamp(q, 0.0f, 1.0f);
        first *= s;
        share *= s;
        which = static_cast<int>(i);
        which_y = lim[i];
      }
      const float at_load = loads + share * (1.0f - loads);
      if (which < 0) {
        for (std::size_t i = 0; i < 2; ++i) m[i] += rd[i] + fe[i];
        break;
      }
      event = true;
      for (std::size_t i = 0; i < 2; ++i) {
        m[i] += first * rd[i] + share * fe[i];
        du[i] *= 1.0f - first;
        fe[i] *= 1.0f - share;
      }
      loads = at_load;
      EndStart& w = e[static_cast<std::size_t>(which)];
      // The limit an end elastic at the step's start reached (a yielded
      // one keeps the side its material reads its turn from).
      if (s[static_cast<std::size_t>(which)][kYield] != 1.0f) w.side = which_y == w.hi ? 1 : -1;
      w.y = which_y;
      m[static_cast<std::size_t>(which)] = w.y;
      w.yielded = true;
      w.reached = true;
      w.at = done + first * (1.0f - done);
      done = w.at;
      // A far end that yields changes what the rest of the step turns a
      // yielded end's hinge by.
      turn_backs(e, s, m, du, fe, ei / p.length);
    }
  };
  std::array<float, 2> mu{-1.0f, -1.0f};
  walk(mu);
  // Under span loads an end's moment grows with the step's loads, not with
  // its rotations alone: an end reaches its limit at the share of the loads
  // where the line of its moment over the step does (a statically
  // determinate member's moment is that line). The end's change over the
  // step is linear in that share on each stretch of the walk, so the share
  // is the root of a quadratic, taken directly (the end that reaches first,
  // then the other, if it reaches too, with the first one's held).
  if (p.fa != 0.0f || p.fb != 0.0f) {
    int end = -1;
    for (int i = 0; i < 2; ++i) {
      const EndStart& r = e[static_cast<std::size_t>(i)];
      if (r.reached && (end < 0 || r.at < e[static_cast<std::size_t>(end)].at)) end = i;
    }
    // The structure's own path, where the solution predicts it, is where
    // its first event lies: a member of an indeterminate structure moves on
    // no line of its own. Where the member's line agrees with it (a
    // statically determinate member), the line's share stands, being the
    // one the step's corrections converge on.
    float predicted = -1.0f;
    const int led = end >= 0 && p.predicted ? predicted_event(p, s, ei, sp, predicted) : -1;
    // A member off its line for its first event is off it for the second
    // too: the far end then reaches its limit where the step's own path
    // takes it after the first (else the share of the second end would
    // depend on which of two ends reaching together came first).
    bool off_line = false;
    for (int round = 0; round < 2 && end >= 0; ++round) {
      const auto i = static_cast<std::size_t>(end);
      mu[i] = load_share(e[i].y - pl[i], m[i] - pl[i], [&](float share) {
        mu[i] = share;
        walk(mu);
        return e[i].reached ? m[i] - pl[i] : std::numeric_limits<float>::quiet_NaN();
      });
      if (round == 0 && led >= 0 && !(std::fabs(mu[static_cast<std::size_t>(led)] - predicted) <= kSameShare)) {
        mu = {-1.0f, -1.0f};
        mu[static_cast<std::size_t>(led)] = predicted;
        off_line = true;
      }
      walk(mu);
      const std::size_t j = 1 - i;
      end = round == 0 && !off_line && e[j].reached && mu[j] < 0.0f ? static_cast<int>(j) : -1;
    }
  }
  // Where a yielded end's material would read its turn otherwise.
  const std::array<float, 2> dl{p.dla, p.dlb};
  const std::array<float, 2> whole{p.da, p.db};
  std::array<int, 2> dir{};
  for (std::size_t i = 0; i < 2; ++i) {
    if (s[i][kYield] != 1.0f) continue;
    const bool reads_turn = materials::reversal::reverses(e[i].side, dl[i] + whole[i], dl[i]);
    if (reads_turn != e[i].reversed) dir[i] = e[i].reversed ? -e[i].side : e[i].side;
  }
  event = event || e[0].reversed || e[1].reversed || dir[0] != 0 || dir[1] != 0;
  if (!event) return false;
  out.qa = material_force(sa, e[0], p.ma, m[0], sa[kRatio]);
  out.qb = material_force(sb, e[1], p.mb, m[1], sb[kRatio]);
  out.dir_a = dir[0];
  out.dir_b = dir[1];
  out.step_a = flat_step(sa, e[0], p.ma, m[0], p.length);
  out.step_b = flat_step(sb, e[1], p.mb, m[1], p.length);
  return true;
}

// The plane led by end A, or by end B where end A is elastic and end B is
// not: the same member written from its other end, solved alike.
bool plane_forces(const PlaneStep& p, PlaneForces& out) {
  const float ei = p.a[kTangent];
  if (lead_end(p.a, p.b) == p.a) return led_plane_forces(p, ei, out);
  const PlaneStep r{.a = p.b, .b = p.a, .length = p.length, .ma = p.mb, .mb = p.ma, .dla = p.dlb, .dlb = p.dla,
                    .da = p.db, .db = p.da, .fa = p.fb, .fb = p.fa, .predicted = p.predicted, .pa = p.pb,
                    .pb = p.pa};
  PlaneForces g;
  if (!led_plane_forces(r, ei, g)) return false;
  out = {.qa = g.qb, .qb = g.qa, .dir_a = g.dir_b, .dir_b = g.dir_a, .step_a = g.step_b, .step_b = g.step_a};
  return true;
}

float yield_deformation(const float* s, bool /*bending*/, float& /*ductility*/) { return s[kYieldDef]; }

float shear_ductility(const float* s, float /*rotation*/) { return s[kDuct]; }

}  // namespace

bool ia_biln_pair(float ei, float sp, float l, float flag_a, float flag_b, PairTerms& t) {
  const float elastic_aa = 4.0f * ei / l;
  const float elastic_ab = 2.0f * ei / l;
  const float yielded_aa = 4.0f * sp * ei / l;
  const float yielded_ab = 2.0f * sp * ei / l;
  // The far end of a yielded end: 3EI(1 - p)/L + 4pEI/L.
  const float far_end = 3.0f * ei * (1.0f - sp) / l + 4.0f * sp * ei / l;
  if (flag_a == 0.0f && flag_b == 0.0f) {
    t = {elastic_aa, elastic_ab, elastic_aa};
  } else if (flag_a == 1.0f && flag_b == 0.0f) {
    t = {yielded_aa, yielded_ab, far_end};
  } else if (flag_a == 0.0f && flag_b == 1.0f) {
    t = {far_end, yielded_ab, yielded_aa};
  } else if (flag_a == 1.0f && flag_b == 1.0f) {
    t = {yielded_aa, yielded_ab, yielded_aa};
  } else {
    return false;
  }
  return true;
}

const HingeModel kIaBilnHinge{
    .code = materials::kIaBilnType.code,
    .bending = true,
    .bending_reduced = true,
    .torsion = true,
    .axial = true,
    .length_word = ia::kLength,
    .failure_table = ia::kM,
    .shear_words = ia::kShearFlag,
    .shear_order = 2,
    .step_words = ia::kYieldFlag,
    .axial_preset = axial_preset,
    .reduced_pair_preset = reduced_pair_preset,
    .pair = pair,
    .pair_changed = pair_changed,
    .axial_term = axial_term,
    .axial_changed = axial_changed,
    .state_changed = state_changed,
    .elastic_pass = ia::elastic_pass,
    .plane_forces = plane_forces,
    .trial_plastic = trial_plastic,
    .after_state = after_state,
    .quiet_end = quiet_end,
    .elastic_share = elastic_share,
    .initial_interaction = initial_interaction,
    .interaction = interaction,
    .interaction_report = interaction_report,
    .interaction_usable = interaction_usable,
    .yield_deformation = yield_deformation,
    .shear_ductility = shear_ductility,
};

}  // namespace elements::beam_column
