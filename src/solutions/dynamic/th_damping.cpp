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
// before. Where K does not change (an elastic structure) nothing moves.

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
  const kv::SkyReal* k = k0_used_ ? k0_.data() : kv::skyptr(h_.k);
  damping_product(k, damping_kv_.data());
  damping_kv_held_ = true;
}

void StepLoop::damping_follows_tangent() {
  if (!damping_kv_held_) return;
  damping_kv_held_ = false;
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
