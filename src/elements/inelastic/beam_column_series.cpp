// The series hinge planes of the beam-column family: the hinge rotations of a
// plane's two ends over the whole step by the local Newton iteration.

#include "elements/inelastic/beam_column_internal.h"

namespace elements::beam_column::detail {

namespace {

constexpr int kSeriesPasses = 30;
constexpr int kSeriesHalvings = 8;
constexpr double kSeriesTolerance = 1.0e-6;  // of the plane's largest moment
constexpr int kMaxStateWords = 128;

}  // namespace

// A series plane over the whole step: the hinge rotations th (pair units)
// are found by Newton's method so that each end's material, driven from its
// committed state to the deformation of its hinge under the member's end
// moment, carries that very moment. The member's end moments are those of
// the elastic member, M = qe - K0 (th - thl), qe being its moments for the
// step's whole end rotation with the hinges held. The materials' trial states
// are those of the last evaluation, at the solution (or, should the
// iteration not close, at the best point it found). False: the plane has no
// elastic member or hinge stiffness to solve with (the ends are then driven
// as any other).
bool series_plane(const EleCall& c, const Member& m, const Plane& pl, const HingeModel& h, const float* terms,
                  std::array<float, 7>& q, const std::array<float, 5>& theta, std::array<Driven, 7>& out) {
  const float l = m.clen();
  const std::array<int, 2> k{pl.ca, pl.cb};
  std::array<float, 2> ke{};
  std::array<float, 2> tc{};
  for (std::size_t i = 0; i < 2; ++i) {
    h.hinge_tangent(m.committed(k[i]), l, tc[i], ke[i]);
    if (ke[i] == 0.0f || m.nstate(k[i]) > kMaxStateWords) return false;
  }
  PairTerms k0;
  const PairEnds ends{.a = m.committed(pl.ca), .b = m.committed(pl.cb), .length = l, .reduced = m.reduced()};
  if (!h.elastic_pair(ends, true, true, k0)) return false;
  const double e_aa = k0.aa, e_ab = k0.ab, e_bb = k0.bb;
  const float* dul = m.real(kDul);
  const float* plrot = m.real(kPlrot);
  const int da = kComponentDof[static_cast<std::size_t>(pl.ca)];
  const int db = kComponentDof[static_cast<std::size_t>(pl.cb)];
  const double pa = dul[da - 1];
  const double pb = dul[db - 1];
  // The elastic member's moments: the predicted ones less those of the
  // formed terms the prediction was made with, plus those of K0.
  const double ca = term(terms, pl.aa), cab = term(terms, pl.ab), cb = term(terms, pl.bb);
  const std::array<double, 2> qe{q[static_cast<std::size_t>(k[0])] + (e_aa - ca) * pa + (e_ab - cab) * pb,
                                 q[static_cast<std::size_t>(k[1])] + (e_ab - cab) * pa + (e_bb - cb) * pb};
  const std::array<double, 2> thl{plrot[k[0] - 1], plrot[k[1] - 1]};
  const float* fl = m.real(kFl);
  const std::array<double, 2> ql{fl[da - 1], fl[db - 1]};
  // The states the materials start from: each evaluation starts from them
  // again. They are the committed ones unless the interaction of the MY ends
  // wrote the trial copies; then they are kept aside.
  const HingeModel* my = pair_model(m, kMyA, kMyB);
  const bool kept = my != nullptr && my->interaction != nullptr;
  std::array<std::array<float, kMaxStateWords>, 2> start;
  std::array<const float*, 2> from{m.committed(k[0]) + 1, m.committed(k[1]) + 1};
  if (kept) {
    for (std::size_t i = 0; i < 2; ++i) {
      std::copy(m.trial(k[i]) + 1, m.trial(k[i]) + 1 + m.nstate(k[i]), start[i].begin());
      from[i] = start[i].data();
    }
  }

  // Each end's last deformation (pair units) and moment, for a secant slope.
  std::array<double, 2> u_last{};
  std::array<double, 2> q_last{};
  std::array<double, 2> secant{};
  std::array<bool, 2> has_secant{};
  // What the materials note (a message, a fault) belongs to the solution
  // found: a step of one pass holds their notes while the plane is solved,
  // so that those of the last evaluation alone take effect.
  struct HeldNotes {
    bool own = !materials::holding_pass_notes();
    HeldNotes() {
      if (own) materials::hold_pass_notes(true);
    }
    ~HeldNotes() {
      if (!own) return;
      materials::hold_pass_notes(false);
      materials::print_pass_notes();
    }
    HeldNotes(const HeldNotes&) = delete;
    HeldNotes& operator=(const HeldNotes&) = delete;
  } const held_notes;
  bool fresh = true;  // the trial copies still hold the start
  const auto evaluate = [&](const std::array<double, 2>& t, std::array<double, 2>& r) {
    const std::array<double, 2> mm{qe[0] - e_aa * (t[0] - thl[0]) - e_ab * (t[1] - thl[1]),
                                   qe[1] - e_ab * (t[0] - thl[0]) - e_bb * (t[1] - thl[1])};
    double scale = std::max(std::fabs(ql[0]), std::fabs(ql[1]));
    for (std::size_t i = 0; i < 2; ++i) {
      const auto ks = static_cast<std::size_t>(k[i]);
      if (!fresh) std::copy(from[i], from[i] + m.nstate(k[i]), m.trial(k[i]) + 1);
      const auto mi = static_cast<float>(mm[i]);
      float d = 0.0f;
      float dl = 0.0f;
      end_deformations(m, k[i], &h, mi, static_cast<float>(t[i]), d, dl);
      // The rules take the moment their committed tangent predicts for the
      // deformation, and correct it where the step leaves that branch.
      const auto predicted = static_cast<float>(ql[i] + tc[i] * ((t[i] - thl[i]) + (mm[i] - ql[i]) / ke[i]));
      out[ks] = drive_component(c, m, k[i], predicted, d, dl);
      r[i] = static_cast<double>(out[ks].q) - mm[i];
      const double u = t[i] + mm[i] / ke[i];
      has_secant[i] = u != u_last[i];
      if (has_secant[i]) secant[i] = (out[ks].q - q_last[i]) / (u - u_last[i]);
      u_last[i] = u;
      q_last[i] = out[ks].q;
      scale = std::max({scale, std::fabs(mm[i]), std::fabs(static_cast<double>(out[ks].q))});
    }
    fresh = false;
    return std::max(std::fabs(r[0]), std::fabs(r[1])) / std::max(scale, std::numeric_limits<double>::min());
  };

  // The first point: the hinges turned as the committed tangents split the
  // step. A step that leaves more residual than it found is halved; the last
  // half is taken all the same, so that a kink the slope misread is left.
  std::array<double, 2> th{theta[static_cast<std::size_t>(k[0])], theta[static_cast<std::size_t>(k[1])]};
  std::array<double, 2> origin{};
  std::array<double, 2> step{};
  std::array<double, 2> best{};
  kv::LocalNewton<double> newton({.tolerance = kSeriesTolerance,
                                  .max_corrections = kSeriesPasses,
                                  .max_halvings = kSeriesHalvings},
                                 th, origin, step, best);
  std::array<double, 2> r{};
  double before = 0.0;
  bool slow = false;  // the last pass did not cut the residual well
  for (;;) {
    const double norm = evaluate(th, r);
    const kv::NewtonStep next = newton.judge(norm);
    if (next == kv::NewtonStep::halved) continue;
    if (next != kv::NewtonStep::correct) break;
    if (newton.corrections() == 0) {
      has_secant = {false, false};
    } else {
      slow = norm > 0.05 * before;
    }
    // The slope of the residual at th: each end's tangent, and the member's
    // moments through the share 1 - tan/ke of the hinge rotation.
    std::array<double, 2> tan{};
    std::array<double, 2> share{};
    for (std::size_t i = 0; i < 2; ++i) {
      float t = 0.0f;
      float e = 0.0f;
      h.hinge_tangent(m.trial(k[i]), l, t, e);
      // A rule whose tangent misreads its response (a moment it holds on a
      // floor or a limit) is followed by its secant instead.
      tan[i] = slow && has_secant[i] && std::isfinite(secant[i]) ? secant[i] : static_cast<double>(t);
      share[i] = 1.0 - tan[i] / ke[i];
    }
    const double j11 = tan[0] + share[0] * e_aa, j12 = share[0] * e_ab;
    const double j21 = share[1] * e_ab, j22 = tan[1] + share[1] * e_bb;
    const double det = j11 * j22 - j12 * j21;
    if (det == 0.0 || !std::isfinite(det)) break;
    step = {-(j22 * r[0] - j12 * r[1]) / det, -(j11 * r[1] - j21 * r[0]) / det};
    origin = th;
    before = norm;
    newton.take_step();
  }
  if (!newton.at_best()) {
    th = best;
    evaluate(th, r);
  }
  for (std::size_t i = 0; i < 2; ++i) q[static_cast<std::size_t>(k[i])] = out[static_cast<std::size_t>(k[i])].q;
  return true;
}

}  // namespace elements::beam_column::detail
