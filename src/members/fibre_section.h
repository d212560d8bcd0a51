// The fibre-section routine, written once for every fibre section whatever
// its fibre laws and record: the axial passes (entry state, axial correction,
// fibre strains from the strain plane, fibre laws, sums), the tangent
// centroid and principal axes found from the sums, the test that ends the
// passes, the axial force handed back and the moments about the turned mesh
// origin. A section supplies only its view: its laws on its record.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "members/member_views.h"
#include "members/section_state.h"

namespace members {

// Sums of effective modulus times area (times coordinates) over the fibres,
// on the mesh coordinates. Beside the first moments and the product, the sums
// of their terms' magnitudes and the count of terms: what the rounding of
// the sum can be, so that a sum of terms that cancel (a section symmetric
// about an axis) is taken as the zero it is.
struct SectionSums {
  float ea0 = 0.0f, esu0 = 0.0f, esv0 = 0.0f;
  float eiu0 = 0.0f, eiv0 = 0.0f, eiuv0 = 0.0f;
  float esu_abs = 0.0f, esv_abs = 0.0f, eiuv_abs = 0.0f;
  int terms = 0;
};

// Adds one fibre of effective rigidity ea (modulus times area) at (u, v)
// (inline: every pass of every section calls it for each fibre).
inline void add_fibre(SectionSums& s, float ea, float u, float v) {
  s.ea0 += ea;
  s.esv0 += ea * v;
  s.esu0 += ea * u;
  s.eiu0 += ea * v * v;
  s.eiv0 += ea * u * u;
  s.eiuv0 += ea * u * v;
  s.esv_abs += std::fabs(ea * v);
  s.esu_abs += std::fabs(ea * u);
  s.eiuv_abs += std::fabs(ea * u * v);
  ++s.terms;
}

#if defined(__GNUC__)
namespace detail {
typedef float Lanes4 __attribute__((vector_size(16)));
typedef std::int32_t Order4 __attribute__((vector_size(16)));
// Four columns (one fibre a lane) turned into four rows (one fibre a vector).
inline void transpose(Lanes4& a, Lanes4& b, Lanes4& c, Lanes4& d) {
  const Lanes4 ab_lo = __builtin_shuffle(a, b, Order4{0, 4, 1, 5});
  const Lanes4 cd_lo = __builtin_shuffle(c, d, Order4{0, 4, 1, 5});
  const Lanes4 ab_hi = __builtin_shuffle(a, b, Order4{2, 6, 3, 7});
  const Lanes4 cd_hi = __builtin_shuffle(c, d, Order4{2, 6, 3, 7});
  a = __builtin_shuffle(ab_lo, cd_lo, Order4{0, 1, 4, 5});
  b = __builtin_shuffle(ab_lo, cd_lo, Order4{2, 3, 6, 7});
  c = __builtin_shuffle(ab_hi, cd_hi, Order4{0, 1, 4, 5});
  d = __builtin_shuffle(ab_hi, cd_hi, Order4{2, 3, 6, 7});
}
inline Lanes4 magnitudes(Lanes4 x) { return reinterpret_cast<Lanes4>(reinterpret_cast<Order4>(x) & 0x7fffffff); }
}  // namespace detail
#endif

// Fibres k = 0..n-1 of rigidity et[k] area[k] at (u[k], v[k]) added to s as
// add_fibre adds them, and their forces force(k) added to axial, which is
// returned: the same sums bit for bit. Four fibres at a time, each sum in
// a lane of its own and every lane adding its terms in fibre order, so that
// a fibre's nine terms take two vector additions and a part of a third.
template <class Force>
float add_fibres(SectionSums& s, int n, const float* et, const float* area, const float* u, const float* v,
                 float axial, Force force) {
  int k = 0;
#if defined(__GNUC__)
  using detail::Lanes4;
  Lanes4 first{s.ea0, s.esv0, s.esu0, s.eiu0};
  Lanes4 second{s.eiv0, s.eiuv0, s.esv_abs, s.esu_abs};
  // Lanes 2 and 3 of the third gather what no sum reads.
  Lanes4 third{s.eiuv_abs, axial, 0.0f, 0.0f};
  for (; k + 4 <= n; k += 4) {
    Lanes4 t, ar, uk, vk;
    __builtin_memcpy(&t, et + k, sizeof t);
    __builtin_memcpy(&ar, area + k, sizeof ar);
    __builtin_memcpy(&uk, u + k, sizeof uk);
    __builtin_memcpy(&vk, v + k, sizeof vk);
    Lanes4 ea = t * ar;
    Lanes4 ev = ea * vk;
    Lanes4 eu = ea * uk;
    Lanes4 evv = ev * vk;
    Lanes4 euu = eu * uk;
    Lanes4 euv = eu * vk;
    Lanes4 aev = detail::magnitudes(ev);
    Lanes4 aeu = detail::magnitudes(eu);
    const Lanes4 aeuv = detail::magnitudes(euv);
    const Lanes4 f{force(k), force(k + 1), force(k + 2), force(k + 3)};
    detail::transpose(ea, ev, eu, evv);
    first += ea;
    first += ev;
    first += eu;
    first += evv;
    detail::transpose(euu, euv, aev, aeu);
    second += euu;
    second += euv;
    second += aev;
    second += aeu;
    const Lanes4 lo = __builtin_shuffle(aeuv, f, detail::Order4{0, 4, 1, 5});
    const Lanes4 hi = __builtin_shuffle(aeuv, f, detail::Order4{2, 6, 3, 7});
    third += lo;
    third += __builtin_shuffle(lo, detail::Order4{2, 3, 2, 3});
    third += hi;
    third += __builtin_shuffle(hi, detail::Order4{2, 3, 2, 3});
  }
  s.ea0 = first[0];
  s.esv0 = first[1];
  s.esu0 = first[2];
  s.eiu0 = first[3];
  s.eiv0 = second[0];
  s.eiuv0 = second[1];
  s.esv_abs = second[2];
  s.esu_abs = second[3];
  s.eiuv_abs = third[0];
  axial = third[1];
  s.terms += k;
#endif
  for (; k < n; ++k) {
    add_fibre(s, et[k] * area[k], u[k], v[k]);
    axial += force(k);
  }
  return axial;
}

// A float sum of `terms` terms whose magnitudes add up to `magnitude`: the
// sum itself, or 0 where it is no larger than the rounding of the terms can
// make it (the terms cancel).
float beyond_rounding(float sum, float magnitude, int terms);
// The same without a jump: 0 within the bound, the sum itself beyond twice
// the bound, and between them the line joining the two.
float beyond_rounding_continuous(float sum, float magnitude, int terms);

// The tangent centroid, centroidal and principal rigidities of one set of sums.
struct PrincipalAxes {
  float uc0 = 0.0f, vc0 = 0.0f;                   // tangent centroid
  float eiu1 = 0.0f, eiv1 = 0.0f, eiuv1 = 0.0f;   // about the centroid, mesh directions
  float beta = 0.0f;                              // principal angle
  float ea = 0.0f, eiu = 0.0f, eiv = 0.0f;        // principal rigidities
  float eiuv = 0.0f;                              // principal product (printed only)
  bool degenerate = false;                        // no axial rigidity at all
};

// From the sums: centroid, principal angle (ratios below 0.03 count as zero,
// angles folded into (-pi/2, pi/2] and snapped to 0 and +-pi/2 within 0.03) and
// principal rigidities. A section without axial rigidity (EA0 = 0) keeps the
// mesh centroid (uc_mesh, vc_mesh) and the previous angle and has no rigidity.
PrincipalAxes principal_axes(const SectionSums& s, float beta_prev, float uc_mesh, float vc_mesh);

// A response with the rigidities, centroid and angle of ax and the torsional
// rigidity gj (forces and limit code left 0).
SectionResponse response_of(const PrincipalAxes& ax, float gj);

inline constexpr int kMaxAxialPasses = 50;

// The test of the axial passes of a fibre section: the summed force misses
// the segment's force `target` by daxial; converged within 5 % of the target,
// or of `base` when the target is 0. With `floor` a miss within 5 % of base
// also converges, so that a tiny non-zero target does not run every pass.
bool axial_converged(float daxial, float target, float base, bool floor);

// The warning of a section whose passes did not converge (count: the pass
// limit plus one). The section then holds an axial force its member did not
// ask for, so the run counts the warning: once per member (once: the member's
// once-flag word, raised here; none for no count), with a console line naming
// the element, the segment and the step.
void warn_axial_passes(int ielno, int iseg, int count, float daxial, float* once);
// The count and console line alone (for the warnings of a nodal-end section).
void count_axial_passes(int ielno, int iseg, int count, float* once);

// A section that no axial strain brings to its segment's axial force
// (target; nearest: the force it comes nearest with): the solution ends after
// this step, with the element, segment and step named in the output file and
// on the console.
void end_axial_unreachable(int ielno, int iseg, float target, float nearest);

// The member's once-flag word of the counted axial-pass warning.
inline constexpr int kFlagAxialPasses = 19;

// How a section's axial passes run: IELAS 1 up to kMaxAxialPasses passes,
// any other value one; the tolerance base of a zero target and whether a miss
// within 5 % of it converges too (floor); the mesh's area centroid, kept by a
// section without axial rigidity.
struct AxialPassRule {
  int ielas = 1;
  float base = 0.0f;
  bool floor = false;
  float uc_mesh = 0.0f, vc_mesh = 0.0f;
  // A section whose tangent can lead the passes astray (softening fibres)
  // searches for its axial strain when they fail: in steps of search_step
  // from the call's strain towards the target, up to search_span away, then
  // by halving the interval in which the force crosses the target. 0: none.
  float search_step = 0.0f, search_span = 0.0f;
  int limit() const { return ielas == 1 ? kMaxAxialPasses : 1; }
  bool searches() const { return ielas == 1 && search_step > 0.0f && search_span >= search_step; }
};

// The pass that stands: its axes and its summed axial force. Unreachable: the
// search found no strain at which the section carries the target (it stands
// at the state nearest to it).
struct AxialPassResult {
  PrincipalAxes ax;
  float axial = 0.0f;
  bool converged = false;
  bool unreachable = false;
  bool strain_driven = false;  // one pass at the segment's own strain: the sum stands
};

// Halvings of the search's interval: from a step of the strain scale to far
// below single precision's resolution of the strain.
inline constexpr int kAxialSearchHalvings = 40;

// The axial passes of one section evaluation. Each pass moves the axial
// strain by the last correction (-daxial / EA) and hands it to the view:
//   view.pass(call, sums, ea, axial): the pass from the section's entry
//     state: fibre strains from call's strain plane, the fibre laws, and the
//     sums of the fibres' effective rigidities (sums), tangent rigidities (ea)
//     and forces (axial);
//   view.beta_prev(): the angle a section without axial rigidity keeps;
//   view.axes_found(sums, ax): the pass's principal axes (the section turns
//     its coordinates, keeps the angle, writes its trace);
//   view.warn_passes(count, daxial): IELAS 1 and no pass converged;
//   view.trial(on) (sections that search only): the passes that follow are
//     trials of the search, which write no messages.
// The passes end when the force meets call.target_axial, or when the section
// has no axial stiffness to correct by (that pass stands). A section that
// searches does so whenever the passes end without the target.
template <class View>
float axial_pass(View& view, SectionCall& call, const AxialPassRule& rule, float& ea, AxialPassResult& r) {
  SectionSums s;
  ea = 0.0f;
  r.axial = 0.0f;
  view.pass(call, s, ea, r.axial);
  r.ax = principal_axes(s, view.beta_prev(), rule.uc_mesh, rule.vc_mesh);
  view.axes_found(s, r.ax);
  return r.axial - call.target_axial;
}

// The search of a section whose passes failed (see AxialPassRule): the
// fibre laws' state at the strain found, or, when no strain within the span
// carries the target, at the strain that comes nearest to it (unreachable).
// miss0 is the miss at the call's strain dec0.
template <class View>
void axial_search(View& view, SectionCall& call, const AxialPassRule& rule, float dec0, float miss0,
                  AxialPassResult& r) {
  float ea = 0.0f;
  auto met = [&](float miss) { return axial_converged(miss, call.target_axial, rule.base, rule.floor); };
  float best = dec0, best_miss = std::fabs(miss0);
  auto at = [&](float dec) {
    call.dec = dec;
    const float miss = axial_pass(view, call, rule, ea, r);
    if (std::fabs(miss) < best_miss) {
      best = dec;
      best_miss = std::fabs(miss);
    }
    return miss;
  };
  view.trial(true);
  // Too much tension: shorten; too much compression: lengthen.
  const float dir = miss0 > 0.0f ? -1.0f : 1.0f;
  float a = dec0, fa = miss0, b = dec0;
  bool crossed = false, found = false;
  const int steps = static_cast<int>(rule.search_span / rule.search_step);
  for (int k = 1; k <= steps && !crossed && !found; ++k) {
    b = dec0 + dir * rule.search_step * static_cast<float>(k);
    const float fb = at(b);
    found = met(fb);
    crossed = (fb > 0.0f) != (fa > 0.0f);
    if (!crossed) {
      a = b;
      fa = fb;
    }
  }
  for (int h = 0; crossed && !found && h < kAxialSearchHalvings; ++h) {
    const float m = a + (b - a) / 2.0f;
    if (m == a || m == b) break;
    const float fm = at(m);
    found = met(fm);
    if ((fm > 0.0f) == (fa > 0.0f)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  view.trial(false);
  // The state that stands, passed once more with its messages: the strain
  // found (the best so far, as it meets the target), or the nearest.
  const float miss = at(best);
  r.converged = met(miss);
  r.unreachable = !crossed && !r.converged;
}

template <class View>
AxialPassResult axial_passes(View& view, SectionCall& call, const AxialPassRule& rule) {
  AxialPassResult r;
  if (call.strain_driven) {
    float ea = 0.0f;
    (void)axial_pass(view, call, rule, ea, r);
    r.converged = true;
    r.strain_driven = true;
    return r;
  }
  [[maybe_unused]] const float dec0 = call.dec;
  float daxial = 0.0f;
  [[maybe_unused]] float miss0 = 0.0f;
  float correction = 0.0f;
  for (int pass = 1; pass <= rule.limit(); ++pass) {
    call.dec += correction;
    float ea = 0.0f;
    daxial = axial_pass(view, call, rule, ea, r);
    if (pass == 1) miss0 = daxial;
    if (axial_converged(daxial, call.target_axial, rule.base, rule.floor)) {
      r.converged = true;
      return r;
    }
    if (ea == 0.0f) {
      if (!rule.searches()) return r;
      break;
    }
    correction = -daxial / ea;
  }
  if constexpr (requires { view.trial(true); }) {
    if (rule.searches()) {
      axial_search(view, call, rule, dec0, miss0, r);
      if (r.converged) return r;
      daxial = r.axial - call.target_axial;
    }
  }
  if (rule.ielas == 1) view.warn_passes(rule.limit() + 1, daxial);
  return r;
}

// The axial force a section hands back: the target itself when the passes
// converged under IELAS 1 (and, under IELAS 0, at nodal end 1), else the sum
// (always the sum at the segment's own strain).
inline float section_axial(const AxialPassResult& r, float target, int ielas, int end) {
  if (r.strain_driven) return r.axial;
  return r.converged && (ielas == 1 || (ielas == 0 && end == 1)) ? target : r.axial;
}

// The cosine and sine of an angle. Axes mostly do not turn, and an angle of
// zero needs no call: cos(+-0) is 1 and sin(+-0) is +-0 exactly.
struct CosSin {
  float c = 1.0f, s = 0.0f;
};
inline CosSin cos_sin(float angle) {
  if (angle == 0.0f) return {1.0f, angle};
  return {std::cos(angle), std::sin(angle)};
}

// A point (du, dv) in axes turned by the angle whose cosine and sine are cb, sb.
struct TurnedPoint {
  float u = 0.0f, v = 0.0f;
};
inline TurnedPoint turned(float cb, float sb, float du, float dv) { return {cb * du + sb * dv, -sb * du + cb * dv}; }

// The axial strain increment at a section's last tangent centroid for the
// increment dec at the mesh origin, with curvature increments dcu, dcv about
// the axes turned by beta: (u, v) is any fibre's mesh point and (useg, vseg)
// the same fibre's point about the centroid in the turned axes.
inline float strain_at_centroid(float dec, float dcu, float dcv, float beta, float u, float v, float useg,
                                float vseg) {
  const CosSin t = cos_sin(beta);
  const TurnedPoint o = turned(t.c, t.s, u, v);
  return dec + dcu * (o.v - vseg) - dcv * (o.u - useg);
}

// The section's moments about the mesh origin turned by the angle of ax (not
// about the centroid): fibre(i) gives fibre i's mesh point and force as
// {u, v, force}, i = 1..nump.
struct FibreForce {
  float u = 0.0f, v = 0.0f, force = 0.0f;
};
struct OriginMoments {
  float mu = 0.0f, mv = 0.0f;
  // The fibres' summed force (a sum of terms that cancel is 0). It is the
  // axial force of a section at the segment's own strain, which the member
  // balances: it leaves 0 for the sums within the rounding bound and rises
  // to the sum itself over as much again, with no jump, since a jump by the
  // bound (a fraction of the fibres' summed magnitudes, many pounds in a
  // cracked R/C section) would leave the member an axial unbalance that no
  // correction of the strain meets.
  float axial = 0.0f;
};
// The sums of the moments, one fibre at a time: each force with its point in
// the turned axes.
struct MomentSums {
  float mu = 0.0f, mv = 0.0f, axial = 0.0f;
  float mu_abs = 0.0f, mv_abs = 0.0f, n_abs = 0.0f;
  void add(float force, const TurnedPoint& o) {
    mu += force * o.v;
    mv -= force * o.u;
    axial += force;
    mu_abs += std::fabs(force * o.v);
    mv_abs += std::fabs(force * o.u);
    n_abs += std::fabs(force);
  }
  OriginMoments moments(int nump) const {
    return {beyond_rounding(mu, mu_abs, nump), beyond_rounding(mv, mv_abs, nump),
            beyond_rounding_continuous(axial, n_abs, nump)};
  }
};

template <class Fibre>
OriginMoments origin_moments(const PrincipalAxes& ax, int nump, Fibre fibre) {
  const auto [cb, sb] = cos_sin(ax.beta);
  MomentSums m;
  for (int i = 1; i <= nump; ++i) {
    const FibreForce f = fibre(i);
    m.add(f.force, turned(cb, sb, f.u, f.v));
  }
  return m.moments(nump);
}

// The same moments of fibres k = 0..n-1 at mesh points (u[k], v[k]) with
// forces force(k), bit for bit, four fibres at a time: the sums that add
// (MU, N and the magnitudes of MU and MV) each in a lane of its own, adding
// in fibre order. finite_mesh: every mesh point is finite. Axes that do not
// turn (cosine 1, sine 0) then take each point as it stands, since turning
// it could change only the sign of a zero coordinate, which none of the sums
// sees: a float sum that starts at +0 never becomes -0, and a zero of either
// sign added to any other value leaves it as it is.
template <class Force>
OriginMoments origin_moments(const PrincipalAxes& ax, int n, const float* u, const float* v, Force force,
                             bool finite_mesh) {
  const auto [cb, sb] = cos_sin(ax.beta);
  const bool plain = finite_mesh && cb == 1.0f && sb == 0.0f;
  MomentSums m;
  int k = 0;
#if defined(__GNUC__)
  using detail::Lanes4;
  Lanes4 adding{m.mu, m.axial, m.mu_abs, m.mv_abs};
  for (; k + 4 <= n; k += 4) {
    Lanes4 ou, ov;
    __builtin_memcpy(&ou, u + k, sizeof ou);
    __builtin_memcpy(&ov, v + k, sizeof ov);
    if (!plain) {
      const Lanes4 mu_ = ou;
      ou = cb * mu_ + sb * ov;
      ov = -sb * mu_ + cb * ov;
    }
    const Lanes4 f{force(k), force(k + 1), force(k + 2), force(k + 3)};
    Lanes4 fov = f * ov;
    const Lanes4 fou = f * ou;
    Lanes4 ff = f;
    Lanes4 afov = detail::magnitudes(fov);
    Lanes4 afou = detail::magnitudes(fou);
    const Lanes4 af = detail::magnitudes(f);
    detail::transpose(fov, ff, afov, afou);
    adding += fov;
    adding += ff;
    adding += afov;
    adding += afou;
    for (int j = 0; j < 4; ++j) {
      m.mv -= fou[j];
      m.n_abs += af[j];
    }
  }
  m.mu = adding[0];
  m.axial = adding[1];
  m.mu_abs = adding[2];
  m.mv_abs = adding[3];
#endif
  for (; k < n; ++k) m.add(force(k), plain ? TurnedPoint{u[k], v[k]} : turned(cb, sb, u[k], v[k]));
  return m.moments(n);
}

// The entry state of one segment's section, copied once per evaluation and
// put back at every pass: rows of per-segment tables (segment iseg, fibres
// 1..nump) and single words. One working copy serves every section, grown
// to the largest met (no allocation once it fits).
class EntryState {
 public:
  // keep false: the section takes one pass, which needs no copy to go back to.
  EntryState(std::span<const SegTable> rows, std::span<float* const> words, int iseg, int nump,
             bool keep = true);
  void restore() const;

 private:
  std::span<const SegTable> rows_;
  std::span<float* const> words_;
  int iseg_;
  int nump_;
  // What the member held to tell when the copy was taken: a restore drops
  // what the passes since posted (their once-only flags come back unset).
  std::uint64_t mark_;
  // Nothing has moved the section since the copy: the first pass needs no
  // restore.
  mutable bool untouched_ = true;
};

}  // namespace members
