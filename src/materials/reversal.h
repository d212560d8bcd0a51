// The pieces every hysteresis rule shares at a load reversal. A rule knows the
// branch it is on and the direction it was moving along it; a step reverses
// when its deformation increment turns against that direction. Where a trial
// force lands never decides it: a trial formed with a yielded or zero tangent
// lands inside the limits, or on the last force, on a step that reverses.
#pragma once

namespace materials::reversal {

// Sign of a step's deformation increment: +1, -1, or 0 for no movement.
inline int step_sign(float d, float dl) { return d > dl ? 1 : (d < dl ? -1 : 0); }

// A spring that was moving in direction dir (+1 or -1; 0 when it has no
// direction yet) reverses when the step from dl to d moves against it.
inline bool reverses(int dir, float d, float dl) {
  return dir != 0 && step_sign(d, dl) == -dir;
}

// The force at d on the line through (d0, p0) with slope k: entering a branch
// puts the force on that branch's line, never keeps a trial formed elsewhere.
inline float on_line(float d0, float p0, float k, float d) { return p0 + k * (d - d0); }

// An elastic step of slope k (> 0) from (dl, pl) to d between the limits
// lo < hi. Where the step passes a limit, the deformation at which it reaches
// it is d_limit and crossed says which (+1 hi, -1 lo, 0 none); p is the
// elastic force at d, not yet clipped (the caller follows its own branch past
// the limit from (d_limit, limit)).
struct ElasticStep {
  float p;
  int crossed;
  float d_limit;
};

inline ElasticStep elastic_step(float pl, float dl, float d, float k, float lo, float hi) {
  ElasticStep r{on_line(dl, pl, k, d), 0, d};
  if (r.p > hi && k > 0.0f) {
    r.crossed = 1;
    r.d_limit = dl + (hi - pl) / k;
  } else if (r.p < lo && k > 0.0f) {
    r.crossed = -1;
    r.d_limit = dl + (lo - pl) / k;
  }
  return r;
}


// ---- The degrading models' part (brace and tube, Takeda, AXLMOD, LONG_OWJG,
// SHEAR2).

// Direction of a branch that runs from the force `from` toward its limit a:
// +1 or -1; a branch whose limit is where it stands (a plateau past the last
// point) runs away from zero force, on the side of a.
inline int branch_direction(float a, float from) {
  if (a != from) return a > from ? 1 : -1;
  return a > 0.0f ? 1 : (a < 0.0f ? -1 : 0);
}

// A probe the fraction t of the way from `from` to `to`; where that rounds
// back onto `from` (a step a few float spacings long, as very short time
// steps take), the end `to` itself: a probe at the start shows the rule no
// movement, and the step would stay where it was.
inline float a_way_into(float from, float to, float t) {
  const float x = from + t * (to - from);
  return x == from ? to : x;
}

// On a branch of zero tangent the trial force is the last force whatever the
// step: only the sign of the step against the branch's direction tells a
// reversal from a step along the plateau.
inline bool zero_tangent_reversal(float k, int dir, float d, float dl) {
  return k == 0.0f && reverses(dir, d, dl);
}

}  // namespace materials::reversal
