// The walk of a step through the corners of a loop, shared by the rules that
// decide each branch from the point reached (BRACE and its tube, LONG_OWJG):
// a step that leaves its branch is split where the branch ends, found by
// halving, and the rest goes on from there on the branch the rule finds.
#pragma once

#include <cmath>

namespace materials {

// A step crosses a few corners at most; one that keeps finding them takes its
// rest in one call, so that no step loops without end.
inline constexpr int kMaxBranchPieces = 16;
// Halving the step's range this often puts a corner within 1E-12 of the step
// of where it is.
inline constexpr int kBranchHalvings = 40;

// Walks from (dl, pl) to dend and returns the force there.
//   call(d, dcur, pcur, probing): the rule from (dcur, pcur) to d, on a probe
//     copy of the state (probing) or on the state itself; returns the force;
//   changed(): whether the last probe left the state's branch;
//   keep(): takes the last probe as the state (its end lies on the branch).
// With debug the last piece is called on the state again, to print its trace.
template <class Call, class Changed, class Keep>
float walk_branch_pieces(float dl, float pl, float dend, bool debug, Call&& call, Changed&& changed, Keep&& keep) {
  float dcur = dl;
  float pcur = pl;
  for (int piece = 1; piece < kMaxBranchPieces; ++piece) {
    // A turn is decided at the step's start: the rule sees it on a step of
    // almost nothing (on the whole step its end point may lie past the place
    // where the turn is decided).
    float lo = dcur + std::ldexp(dend - dcur, -kBranchHalvings);
    if (lo == dcur) lo = std::nextafter(dcur, dend);
    if (dcur != dend) {
      call(lo, dcur, pcur, true);
      if (changed()) {
        pcur = call(lo, dcur, pcur, false);
        dcur = lo;
        continue;
      }
    }
    const float p = call(dend, dcur, pcur, true);
    if (!changed()) {
      if (debug) break;
      keep();
      return p;
    }
    // The first deformation of the rest where the branch ends.
    float hi = dend;
    for (int k = 0; k < kBranchHalvings; ++k) {
      const float mid = lo + 0.5f * (hi - lo);
      if (mid == lo || mid == hi) break;
      call(mid, dcur, pcur, true);
      (changed() ? hi : lo) = mid;
    }
    pcur = call(hi, dcur, pcur, false);
    dcur = hi;
    if (dcur == dend) return pcur;
  }
  return call(dend, dcur, pcur, false);
}

}  // namespace materials
