#include "materials/event_stepping.h"

#include <cmath>

#include "fio/fio.h"
#include "materials/pass_notes.h"
#include "materials/reversal.h"

namespace materials {

namespace {

struct Probe {
  float p;
  float d;
};

// A point a small way into what is left of the step, so that the rule sees the
// direction the step takes from (pl, dl); a step too short to split is probed at its end.
// Its force moves at most `limit` (none: 0).
Probe probe(float p, float d, float pl, float dl, const StepperSpec& spec, float limit) {
  const float reach = std::fabs(p - pl);
  if (reach <= spec.t1 * std::fabs(p + pl)) return {p, d};
  const float t = limit > 0.0f && spec.t2 * reach > limit ? limit / reach : spec.t2;
  const float di = reversal::a_way_into(dl, d, t);
  return {di == d ? p : pl + t * (p - pl), di};
}

}  // namespace

float event_step(MatCall& c, const StepperSpec& spec, EventModel& model) {
  float* s = state_words(c);
  const float d = c.d;
  float p = c.p;
  float k = s[1];
  int icyc = 0;
  for (;;) {
    k = s[1];
    p = model.along(k, d, c.pl, c.dl);
    const float a = model.limit(s[spec.limit_word], p, c.pl);
    ++icyc;
    if (c.debug) model.trace_pass(k, a, p, icyc);
    if (icyc > spec.max_passes) {
      pass_write_list(spec.message, c.ielno);
      break;
    }

    const float pl = c.pl;
    if (reversal::zero_tangent_reversal(k, model.branch_direction(pl), d, c.dl)) {
      const Probe pr{pl, reversal::a_way_into(c.dl, d, spec.t2)};
      if (c.debug) {
        fio::write_list(6, "C----- IS P LESS THAN LIMITS ? ");
        fio::write_list(6, "PI,DI=", pr.p, pr.d);
      }
      model.rule(pr.p, pr.d, c.pl, c.dl, RuleCall::kProbe);
      continue;
    }
    if (d == c.dl || (pl <= p && p < a) || (pl >= p && p > a)) {
      if (c.debug) fio::write_list(6, "C----- IS P WITH IN LIMITS ? ");
      model.book(p, pl, d, c.dl);
      model.rule(p, d, pl, c.dl, RuleCall::kWithin);
      break;
    }

    if (k != 0.0f && ((pl <= a && a <= p) || (pl >= a && a >= p))) {
      const float pi = a;
      const float di = c.dl + (a - pl) / k;
      model.book(pi, pl, di, c.dl);
      c.pl = pi;
      c.dl = di;
      const Probe pr = probe(p, d, c.pl, c.dl, spec, model.probe_reach(c.pl));
      if (c.debug) {
        fio::write_list(6, "C----- IS P GREATER THAN LIMITS ? ");
        fio::write_list(6, "PL,DL=", c.pl, c.dl);
        fio::write_list(6, "PI,DI=", pr.p, pr.d);
      }
      model.rule(pr.p, pr.d, c.pl, c.dl, RuleCall::kProbe);
      continue;
    }

    if ((p < pl && pl <= a) || (p > pl && pl >= a)) {
      const Probe pr = probe(p, d, c.pl, c.dl, spec, model.probe_reach(c.pl));
      if (c.debug) {
        fio::write_list(6, "C----- IS P LESS THAN LIMITS ? ");
        fio::write_list(6, "PI,DI=", pr.p, pr.d);
      }
      model.rule(pr.p, pr.d, c.pl, c.dl, RuleCall::kProbe);
      continue;
    }
    // Only a zero tangent (p == pl) gets here: nothing moves.
    break;
  }
  c.p = p;
  return k;
}

}  // namespace materials
