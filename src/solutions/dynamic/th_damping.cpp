// The stiffness share of the proportional damping in a structure whose
// tangent changes.
#include "solutions/dynamic/th_step_loop.h"

namespace solutions::th_loop {

// The step's increment of the damping force is BETA*K*dV with the step's K.
// Summed over steps whose K changes (a member yields on the way out and
// unloads elastically), those increments leave a force where the velocity
// is back to zero: a damper that holds a force at rest pushes the structure
// to one side. So when K is formed again, the held force moves to BETA*K*V
// with the new K, and the load of the step takes the change with the
// opposite sign: equilibrium holds, and the step's own increment goes on as
// before. Where K does not change (an elastic structure) nothing moves. A new
// K below zero on the diagonal of a row without mass is not taken (below).

void StepLoop::damping_product(const kv::SkyReal* k, float* out) {
  const std::int32_t* kmd = kv::iptr(h_.kmdiag);
  const float* v = vec(kv::kVTOTAL);
  const int lo = ncond_ + 1;
  // The rows and columns the step's damping force takes (damping_forces).
  solvers::skymul(false, true, h_.nstk, neq_, lo, ncf_, lo, ncf_, kmd, k, out, v);
  solvers::skymul(false, true, h_.nstk, neq_, ncf_ + 1, neq_, 1, ncf_, kmd, k, out, v);
}

void StepLoop::hold_damping_product() {
  damping_kv_held_ = false;
  if (c_.beta == 0.0f || h_.k <= 0 || h_.elastc || !form_again_) return;
  const std::size_t n = static_cast<std::size_t>(neq_);
  if (damping_kv_.size() != n) {
    damping_kv_.assign(n, 0.0f);
    damping_kv_new_.assign(n, 0.0f);
  }
  // The stiffness the last step's damping force took (damping_forces).
  const kv::SkyReal* k = damping_stiffness();
  damping_product(k, damping_kv_.data());
  damping_kv_held_ = true;
  // Kept, should the tangent formed next be below zero at a row without mass.
  if (damping_may_keep() && k != damping_k_.data()) {
    const std::size_t terms = static_cast<std::size_t>(kv::iptr(h_.kmdiag)[neq_] - 1);
    damping_k_.assign(k, k + terms);
  }
}

// Whether K has a free row without mass whose diagonal is below zero.
bool StepLoop::massless_row_below_zero() const {
  const std::int32_t* md = kv::iptr(h_.kmdiag);
  const kv::SkyReal* k = kv::skyptr(h_.k);
  const std::int32_t* mmd = h_.m > 0 && h_.mmdiag > 0 ? kv::iptr(h_.mmdiag) : nullptr;
  const kv::SkyReal* m = mmd != nullptr ? kv::skyptr(h_.m) : nullptr;
  for (int j = ncond_ + 1; j <= ncf_; ++j) {
    if (!(k[md[j - 1] - 1] < kv::SkyReal{0})) continue;
    if (m == nullptr || m[mmd[j - 1] - 1] == kv::SkyReal{0}) return true;
  }
  return false;
}

void StepLoop::damping_follows_tangent() {
  if (!damping_kv_held_) return;
  damping_kv_held_ = false;
  // A tangent below zero on the diagonal of a free row without mass (a
  // joint's rotation where a member whose tangent fell below zero meets a
  // hinge on its plateau) makes BETA*K there a damper that drives the
  // joint, and no inertia holds that row: where the damper's share, 2*BETA/DT
  // times the diagonal, outweighs what the row's members hold in the step,
  // the step's equations have no solution. The damping keeps the stiffness
  // it had, and its force with it, until a tangent not below zero on such
  // rows is formed; the step's corrections take it apart from K.
  damping_kept_ = damping_may_keep() && massless_row_below_zero();
  if (damping_kept_) return;
  const float beta = c_.beta;
  damping_product(kv::skyptr(h_.k), damping_kv_new_.data());
  float* kv_new = damping_kv_new_.data();
  const float* kv_old = damping_kv_.data();
  float* fdamp = kv::rptr(h_.fdamp);
  float* pstep = kv::rptr(h_.pstep);
  for (int i = ncond_; i < ncf_; ++i) {
    const float change = beta * (kv_new[i] - kv_old[i]);
    fdamp[i] += change;
    pstep[i] -= change;
  }
  // The damping's reactions move with it (the ground work takes SUMFD).
  for (int i = ncf_; i < neq_; ++i) kv_new[i] -= kv_old[i];
  std::array<float, 6> sums{};
  rea_ctn(kReactionReport, false, restrained(), kv_new, kv_new, neq_, 1, k_, 1.0f, rm_, kv::titles().ldlabl, false,
          sums, &restrained_nodes_);
  for (std::size_t j = 0; j < 6; ++j) s_.sumfd[j] += beta * sums[j];
}

}  // namespace solutions::th_loop
