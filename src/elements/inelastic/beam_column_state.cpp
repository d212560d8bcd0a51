// The beam-column family's state determination (option 4): predicted forces,
// the components' response, shear corrections and the unbalance it writes.

#include <cstring>
#include <optional>

#include "elements/inelastic/beam_column_internal.h"

namespace elements::beam_column::detail {

namespace {

// Trial hinge rotations of the flexibility pairs; a hinge that stays
// elastic (and a pair of mixed models) keeps its plastic rotation.
std::array<float, 5> hinge_rotations(const Member& m) {
  const float l = m.clen();
  const float* dfl = m.real(kDfl);
  const float* plrot = m.real(kPlrot);
  std::array<float, 5> theta{};
  for (int k = kMyA; k <= kMzB; ++k) theta[static_cast<std::size_t>(k)] = plrot[k - 1];
  for (const Plane& pl : {kMyPlane, kMzPlane}) {
    const HingeModel* h = pair_model(m, pl.ca, pl.cb);
    if (h == nullptr || h->hinge_tangent == nullptr) continue;
    for (int k : {pl.ca, pl.cb}) {
      float tan = 0.0f;
      float ke = 0.0f;
      h->hinge_tangent(m.committed(k), l, tan, ke);
      const float f = hinge_flexibility(tan, ke);
      const int dof = kComponentDof[static_cast<std::size_t>(k)];
      theta[static_cast<std::size_t>(k)] = f * dfl[dof - 1] + plrot[k - 1];
    }
  }
  return theta;
}

// The state words of each component (1-based, as Member gives them), found
// once for a pass: its committed and trial copies.
struct ComponentStates {
  std::array<float*, 7> committed{};
  std::array<float*, 7> trial{};
  explicit ComponentStates(const Member& m) {
    for (int k = kMyA; k <= kFx; ++k) {
      committed[static_cast<std::size_t>(k)] = m.committed(k);
      trial[static_cast<std::size_t>(k)] = m.trial(k);
    }
  }
};

// A bending end after its material responded: its trial plastic rotation.
void bending_end_after(const Member& m, const ComponentStates& st, int k, const HingeModel& h, float d, float qk) {
  if (h.trial_plastic == nullptr) return;
  const int dof = kComponentDof[static_cast<std::size_t>(k)];
  float* word = trial_plastic_word(m, k, h);
  *word = m.real(kPlrot)[k - 1];
  h.trial_plastic({.committed = st.committed[static_cast<std::size_t>(k)],
                   .trial = st.trial[static_cast<std::size_t>(k)],
                   .d = d,
                   .q = qk,
                   .rotation = m.real(kUl)[dof - 1] + m.real(kDul)[dof - 1],
                   .length = m.clen(),
                   .reduced = m.reduced(),
                   .plastic_rotation = word});
}

// A plane whose two ends are hinges in series with the elastic member (a
// model with a hinge tangent, an end deformation and an elastic pair).
bool series_model(const HingeModel* h) {
  return h != nullptr && h->hinge_tangent != nullptr && h->end_deformation != nullptr && h->elastic_pair != nullptr;
}

// A plane whose ends' model solves the step as a whole: the forces its
// materials are handed instead of the split by the committed terms, and
// the direction each end's step must show its material (0: its own).
// fef: the local forces the step's share of the span loads adds with the
// ends held (null: none).
// pdl: the local increments of the step's predicted path, end rotations
// from the chord (null: none).
void plane_forces(const Member& m, const ComponentStates& st, const Plane& pl, const HingeModel& h, const float* fef,
                  const float* pdl, std::array<float, 7>& q, std::array<int, 7>& dir, std::array<float, 7>& turn) {
  const int da = kComponentDof[static_cast<std::size_t>(pl.ca)];
  const int db = kComponentDof[static_cast<std::size_t>(pl.cb)];
  const float* ul = m.real(kUl);
  const float* dul = m.real(kDul);
  const float* fl = m.real(kFl);
  const PlaneStep step{.a = st.trial[static_cast<std::size_t>(pl.ca)],
                       .b = st.trial[static_cast<std::size_t>(pl.cb)],
                       .length = m.clen(),
                       .ma = fl[da - 1],
                       .mb = fl[db - 1],
                       .dla = ul[da - 1],
                       .dlb = ul[db - 1],
                       .da = dul[da - 1],
                       .db = dul[db - 1],
                       .fa = fef != nullptr ? fef[da - 1] : 0.0f,
                       .fb = fef != nullptr ? fef[db - 1] : 0.0f,
                       .predicted = pdl != nullptr,
                       .pa = pdl != nullptr ? pdl[da - 1] : 0.0f,
                       .pb = pdl != nullptr ? pdl[db - 1] : 0.0f};
  PlaneForces f;
  if (!h.plane_forces(step, f)) return;
  q[static_cast<std::size_t>(pl.ca)] = f.qa;
  q[static_cast<std::size_t>(pl.cb)] = f.qb;
  dir[static_cast<std::size_t>(pl.ca)] = f.dir_a;
  dir[static_cast<std::size_t>(pl.cb)] = f.dir_b;
  turn[static_cast<std::size_t>(pl.ca)] = f.step_a;
  turn[static_cast<std::size_t>(pl.cb)] = f.step_b;
}

// The component response: each material driven to the deformation of its
// component, q[c] (in: the trial force, predicted by the terms) replaced by
// the material's force. fef as for plane_forces.
void component_state(EleCall& c, const Member& m, const float* terms, const float* fef, const float* pdl,
                     std::array<float, 7>& q) {
  const float* ul = m.real(kUl);
  const float* dul = m.real(kDul);
  const std::array<float, 5> theta = hinge_rotations(m);
  const ComponentStates st(m);
  // Each component's model, looked up once for the passes below.
  std::array<const HingeModel*, 7> models{};
  for (int k = kMyA; k <= kFx; ++k) models[static_cast<std::size_t>(k)] = model_of(m, k);

  // A step taken in one pass keeps the split by the committed terms, which
  // its one-pass results are made with; one that the loop brings into
  // equilibrium solves each plane as a whole.
  const bool whole_step = c.mode.whole_step;
  std::array<int, 7> dir{};
  std::array<float, 7> turn{};
  for (const Plane& pl : {kMyPlane, kMzPlane}) {
    const HingeModel* h = models[static_cast<std::size_t>(pl.ca)];
    if (whole_step && h != nullptr && h == models[static_cast<std::size_t>(pl.cb)] && h->plane_forces != nullptr)
      plane_forces(m, st, pl, *h, fef, pdl, q, dir, turn);
  }

  // Series planes are solved over the whole step in every pass.
  std::array<Driven, 7> out{};
  std::array<bool, 7> solved{};
  for (const Plane& pl : {kMyPlane, kMzPlane}) {
    const HingeModel* h = models[static_cast<std::size_t>(pl.ca)];
    if (series_model(h) && h == models[static_cast<std::size_t>(pl.cb)] &&
        series_plane(c, m, pl, *h, terms, q, theta, out)) {
      solved[static_cast<std::size_t>(pl.ca)] = true;
      solved[static_cast<std::size_t>(pl.cb)] = true;
    }
  }
  for (int k = kMyA; k <= kFx; ++k) {
    if (solved[static_cast<std::size_t>(k)]) continue;
    const int dof = kComponentDof[static_cast<std::size_t>(k)];
    float d = 0.0f;
    float dl = 0.0f;
    if (k == kMx || k == kFx) {
      const int near = k == kMx ? 4 : 1;
      d = (ul[dof - 1] + dul[dof - 1]) - (ul[near - 1] + dul[near - 1]);
      dl = ul[dof - 1] - ul[near - 1];
    } else {
      end_deformations(m, k, models[static_cast<std::size_t>(k)], q[static_cast<std::size_t>(k)],
                       theta[static_cast<std::size_t>(k)], d, dl);
      // The plane read the end's turn otherwise than its rotation shows it:
      // the rule's test sees the plane's direction, one rounding unit long,
      // or the step its force is taken from.
      const int w = dir[static_cast<std::size_t>(k)];
      const float st = turn[static_cast<std::size_t>(k)];
      if (st != 0.0f) {
        dl = d - st;
      } else if (w != 0) {
        dl = std::nextafter(d, w > 0 ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::infinity());
      }
    }
    // Most components stay elastic in most passes: their model's own test
    // says so without the material's call.
    const HingeModel* h = models[static_cast<std::size_t>(k)];
    const float qk = q[static_cast<std::size_t>(k)];
    if (h != nullptr && h->elastic_pass != nullptr && h->elastic_pass(st.trial[static_cast<std::size_t>(k)], qk, d)) {
      out[static_cast<std::size_t>(k)] = {qk, d, dl, false};
    } else {
      out[static_cast<std::size_t>(k)] = drive_component(c, m, k, qk, d, dl);
    }
  }

  int failed = 0;
  for (int k = kMyA; k <= kFx; ++k) {
    const HingeModel* h = models[static_cast<std::size_t>(k)];
    const Driven& r = out[static_cast<std::size_t>(k)];
    q[static_cast<std::size_t>(k)] = r.q;
    // The commit says so; the step loop hears of it from the call.
    if (r.failed) {
      failed |= 1 << (kFailedShift + k - 1);
      c.failed = true;
    }

    if (h == nullptr) continue;
    const float* sc = st.committed[static_cast<std::size_t>(k)];
    if (h->state_changed != nullptr && h->state_changed(st.trial[static_cast<std::size_t>(k)], sc)) {
      c.tangent_changed = true;
      if (k <= kMzB) failed |= kEndChangedBit;
    }
    if (k != kMx && k != kFx) bending_end_after(m, st, k, *h, r.d, r.q);
  }
  m.iw(kElFlag) = m.iw(kElFlag) | failed;
}

// The trial half becomes a copy of the committed one unless it is one
// already, and what an earlier pass of the step left for the commit is gone:
// a state determination starts from the committed state alone.
void begin_trial(const Member& m) {
  int flags = m.iw(kElFlag);
  if ((flags & kTrialInStepBit) == 0) {
    float* committed_all = kv::rptr(m.p + m.lay.base);
    const int half = m.nhyst() / 2;
    std::copy(committed_all, committed_all + half, committed_all + half);
    flags |= kTailInStepBit;
  } else {
    flags &= ~kTrialInStepBit;  // the materials write the trial half now
  }
  flags &= ~(kTrialIafagMask | kFailedMask | kEndChangedBit);
  m.iw(kElFlag) = flags | kStepStateBit;
}

// The interaction yield state (IAFAG) and the axial-load dependent capacities
// of the member are brought up to the trial forces here, on the trial states,
// before the components respond, by the model of the MY ends; the trial code
// waits for the commit. Elements whose interaction family is none (IAFAG 0)
// and whose hinges follow no curve of the axial load need nothing.
void interaction_update(const EleCall& c, const Member& m) {
  const HingeModel* h = pair_model(m, kMyA, kMyB);
  if (h == nullptr || h->interaction == nullptr) return;
  const float* fl = m.real(kFl);
  const float* dfl = m.real(kDfl);
  const EndActions f{fl[6] + dfl[6], fl[4] + dfl[4], fl[10] + dfl[10], fl[5] + dfl[5], fl[11] + dfl[11]};
  Interaction in = interaction_site(c, m, f, true);
  h->interaction(in);
  int flags = (m.iw(kElFlag) & ~kTrialIafagMask) | ((in.iafag << kTrialIafagShift) & kTrialIafagMask);
  // Words it wrote may lie past the model's step words: the commit copies the whole half.
  if (in.wrote) flags &= ~kTailInStepBit;
  m.iw(kElFlag) = flags;
}

// The full member's corrections: the end moments, torsion and axial force
// first, then shears in equilibrium with the materials' end moments (and
// with the P-delta of the axial force when there is a geometric stiffness)
// and with the span loads the member carries: span (null: none) holds their
// equivalent end loads (the negated fixed-end forces) at that factor, whose
// shears less those of their end moments are the simple beam's.
void shear_corrections(const Member& m, const std::array<float, 7>& q, bool pdelta, const float* span,
                       Vec12& corr) {
  const float l = m.clen();
  float* dfl = m.real(kDfl);
  const float* fl = m.real(kFl);
  const float* ul = m.real(kUl);
  const float* dul = m.real(kDul);
  for (int i : {5, 11, 6, 12, 10, 7, 4, 1}) dfl[i - 1] += corr[static_cast<std::size_t>(i - 1)];
  float vz = (q[kMyA] + q[kMyB]) / l;
  float vy = (q[kMzA] + q[kMzB]) / l;
  if (pdelta) {
    const float p = fl[6] + dfl[6];
    vz += p * ((ul[8] + dul[8]) - (ul[2] + dul[2])) / l;
    vy -= p * ((ul[7] + dul[7]) - (ul[1] + dul[1])) / l;
  }
  // The simple beam's end shears under the span loads (their fixed-end
  // forces are the negated span values).
  std::array<float, 4> simple{};  // FY at A, FZ at A, FY at B, FZ at B
  if (span != nullptr) {
    simple[0] = -span[1] + (span[5] + span[11]) / l;
    simple[1] = -span[2] - (span[4] + span[10]) / l;
    simple[2] = -span[7] - (span[5] + span[11]) / l;
    simple[3] = -span[8] + (span[4] + span[10]) / l;
  }
  corr[8] = vz + simple[3] - (fl[8] + dfl[8]);
  corr[2] = -vz + simple[1] - (fl[2] + dfl[2]);
  corr[1] = vy + simple[0] - (fl[1] + dfl[1]);
  corr[7] = -vy + simple[2] - (fl[7] + dfl[7]);
  for (int i : {9, 3, 2, 8}) dfl[i - 1] += corr[static_cast<std::size_t>(i - 1)];
}

// The local increments from the joint displacements held in double: an
// axially stiff member's force is its stiffness times the small difference
// of two nearly equal end displacements, which their float values only give
// as rounding. whole: every force is formed from them (the whole
// displacements of "SOL" 1), else the axial forces alone (a step's
// increment).
// Left unset where a pass has no displacements in double: the step loops
// of the time history run it for every member.
struct ExactIncrements {
  std::array<double, 12> u;
  bool whole;
};

// The member's local increments along the step's predicted path (the
// step's predicted increment in the call's mode), end rotations measured
// from the chord.
Vec12 prediction(const float* path, const float* t, const frame::Positions& pos, int lc, float l) {
  const int neq = kv::ctl(kv::kNEQ);
  const base::NodeTables nt = base::node_tables();
  const float* col = path + static_cast<std::int64_t>(lc - 1) * neq - 1;  // col[eq]
  Vec12 ug{};
  for (int i = 0; i < 12; ++i) {
    const int eq = nt.id(pos[static_cast<std::size_t>(i)], i % 6 + 1);
    ug[static_cast<std::size_t>(i)] = eq > 0 && eq <= neq ? col[eq] : 0.0f;
  }
  Vec12 u{};
  frame::to_local_blocks(t, ug.data(), u.data());
  const float chord_y = (u[2] - u[8]) / l;
  const float chord_z = (u[7] - u[1]) / l;
  u[4] -= chord_y;
  u[10] -= chord_y;
  u[5] -= chord_z;
  u[11] -= chord_z;
  return u;
}

ExactIncrements exact_increments(const float* t, const frame::Positions& pos, const EleCall& c, int lc) {
  std::array<double, 12> ug{};
  frame::gather(pos, c.udisp, lc, ug.data());
  ExactIncrements e;
  e.u.fill(0.0);
  e.whole = !c.udisp_step;
  for (int i = 0; i < 12; ++i) {
    if (!e.whole && i != 0 && i != 6) continue;
    double sum = 0.0;
    for (int k = 0; k < 12; ++k) sum += static_cast<double>(t[k + 12 * i]) * ug[static_cast<std::size_t>(k)];
    e.u[static_cast<std::size_t>(i)] = sum;
  }
  return e;
}

// The local forces the stiffness s predicts for the local increments du (end
// rotations not yet measured from the chord): S du with the P-delta shears
// of the member's axial force, less the fixed-end forces qc of the element
// loads (nullptr: none). exact (null: none) holds increments in double,
// the forces it covers are taken from them.
[[gnu::always_inline]] inline void predicted_forces(const Mat12& s, const float* du, const float* fl, float l,
                                                   bool pdelta, const float* qc, const ExactIncrements* exact,
                                                   float* f) {
  // Each force summed over k = 1..12 in turn, all twelve side by side, four
  // to a vector register (the compiler's own grouping of the twelve sums
  // varies with the code around; each lane sums as the forces one by one).
  using Lanes = float __attribute__((vector_size(16)));
  Lanes lanes[3] = {};
  for (int k = 0; k < 12; ++k) {
    const Lanes dk = {du[k], du[k], du[k], du[k]};
    const float* column = s.data() + 12 * k;  // column k + 1 of S
    for (int b = 0; b < 3; ++b) {
      Lanes sk;
      std::memcpy(&sk, column + 4 * b, sizeof sk);
      lanes[b] += sk * dk;
    }
  }
  Vec12 sum;
  std::memcpy(sum.data(), lanes, sizeof lanes);
  if (exact != nullptr) {
    for (int i = 1; i <= 12; ++i) {
      if (!exact->whole && i != 1 && i != 7) continue;
      double d = 0.0;
      for (int k = 1; k <= 12; ++k) d += static_cast<double>(at(s, i, k)) * exact->u[static_cast<std::size_t>(k - 1)];
      sum[static_cast<std::size_t>(i - 1)] = static_cast<float>(d);
    }
  }
  std::copy(sum.begin(), sum.end(), f);
  if (pdelta) {
    const float p = fl[6] + f[6];
    f[8] = (f[4] + f[10]) / l + p * (du[8] - du[2]) / l;
    f[2] = -f[8];
    f[1] = (f[5] + f[11]) / l - p * (du[7] - du[1]) / l;
    f[7] = -f[1];
  }
  if (qc != nullptr)
    for (int i : {2, 3, 5, 6, 8, 9, 11, 12}) f[i - 1] -= qc[i - 1];
}

}  // namespace

void state(EleCall& c, const Member& m) {
  if (c.lecho && c.typchg) force_heading(kv::titles().ldlabl);
  if (m.rejected()) return;
  const int nlc = kv::ctl(kv::kNLC);
  const frame::KgData kg = frame::kgdata();
  const float l = m.clen();
  float* q_fef = common::scratch_at_iz(12, nlc);
  const bool loaded = kv::ctl(kv::kNELOAD) >= 1 && bmfef(c.ielno, l, 0, span_load_tables(), nlc, q_fef);

  // T is read where the record keeps it; S is written whole below. The step
  // is split by the record's terms, those of the committed state; the
  // unbalance is measured against the terms of the tangent the element last
  // returned (sf), where a formation from a trial state made them others.
  const float* t = m.a();
  const float* split_terms = m.real(kAxk);
  const float* returned = returned_terms(c.ielno, split_terms);
  const bool measured_apart = std::memcmp(returned, split_terms, sizeof(Terms)) != 0;
  // Its next formation from the committed state gives another matrix.
  if (measured_apart) c.reform = true;
  Mat12 s;
  Mat12 sf;
  local_stiffness(split_terms, s);
  if (measured_apart) local_stiffness(returned, sf);
  Vec12 predicted{};         // the forces S predicts ...
  Vec12 formed_predicted{};  // ... and those of the returned terms
  const frame::Positions pos = positions(m);
  const bool pdelta = kg.form != 0 && !m.reduced();
  float* dul = m.real(kDul);
  float* dfl = m.real(kDfl);
  const float* fl = m.real(kFl);
  Vec12 fef{};  // the fixed-end forces of the last case's share of the span loads
  std::optional<Vec12> predicted_path;  // the step's predicted local increments (span loads only)
  for (int lc = 1; lc <= nlc; ++lc) {
    Vec12 u{};
    if (c.idisp > 0) frame::gather(pos, c.idisp, lc, u.data());
    frame::to_local_blocks(t, u.data(), dul);
    ExactIncrements inc;
    if (c.udisp != nullptr) inc = exact_increments(t, pos, c, lc);
    const ExactIncrements* exact = c.udisp != nullptr ? &inc : nullptr;
    // The step's share of the span loads (all of a load case's in "SOL" 1).
    Vec12 share{};
    const float* qc = nullptr;
    if (loaded) {
      const float* q = q_fef + 12 * static_cast<std::int64_t>(lc - 1);
      const float step_share = c.mode.load_step;
      for (std::size_t i = 0; i < 12; ++i) share[i] = step_share * q[i];
      qc = share.data();
      for (std::size_t i = 0; i < 12; ++i) fef[i] = -share[i];
    }
    if (loaded && nlc == 1 && c.mode.step_prediction != nullptr)
      predicted_path = prediction(c.mode.step_prediction, t, pos, lc, l);
    predicted_forces(s, dul, fl, l, pdelta, qc, exact, dfl);
    if (measured_apart) {
      std::copy(dfl, dfl + 12, predicted.begin());
      predicted_forces(sf, dul, fl, l, pdelta, qc, exact, formed_predicted.data());
    }
    // End rotations relative to the chord.
    const float chord_y = (dul[2] - dul[8]) / l;
    const float chord_z = (dul[7] - dul[1]) / l;
    dul[4] -= chord_y;
    dul[10] -= chord_y;
    dul[5] -= chord_z;
    dul[11] -= chord_z;
    if (nlc >= 2) common::update_envelope(m.real(kFmaxt), dfl, 12);
    if (c.lecho && common::forces_finite(c.ielno, dfl, 12)) end_lines(m, c.ielno, lc, dul, dfl);
  }
  if (c.mode.combined_forces) std::copy(dfl, dfl + 12, kv::solsta().rsforc.begin() + 1);

  std::array<float, 7> q{};
  for (int k = kMyA; k <= kFx; ++k) {
    const int dof = kComponentDof[static_cast<std::size_t>(k)];
    q[static_cast<std::size_t>(k)] = fl[dof - 1] + dfl[dof - 1];
  }
  if (!c.mode.elastic) {
    begin_trial(m);
    interaction_update(c, m);
    component_state(c, m, split_terms, loaded ? fef.data() : nullptr,
                    loaded && predicted_path ? predicted_path->data() : nullptr, q);
  }

  // Corrections to what the materials carry, with shears in equilibrium with
  // the end moments.
  Vec12 corr{};
  for (int k = kMyA; k <= kFx; ++k) {
    const int dof = kComponentDof[static_cast<std::size_t>(k)];
    corr[static_cast<std::size_t>(dof - 1)] = q[static_cast<std::size_t>(k)] - (fl[dof - 1] + dfl[dof - 1]);
  }
  corr[3] = -corr[9];
  corr[0] = -corr[6];
  if (m.reduced()) {
    // The shears of the correction come from its end moments alone; the
    // increments take it after the trace.
    corr[8] = (corr[4] + corr[10]) / l;
    corr[2] = -corr[8];
    corr[1] = (corr[5] + corr[11]) / l;
    corr[7] = -corr[1];
  } else {
    // The span loads at the factor the member carries after the step (all
    // of the last load case's outside a stepped pattern).
    Vec12 span{};
    if (loaded) {
      const float* qc = q_fef + 12 * static_cast<std::int64_t>(nlc - 1);
      const float factor =
          c.mode.loads_stepped ? c.mode.load_total : c.mode.load_step;
      for (std::size_t i = 0; i < 12; ++i) span[i] = factor * qc[i];
    }
    shear_corrections(m, q, kg.form != 0, loaded ? span.data() : nullptr, corr);
  }

  // The corrections carried to the joints are forces the member cannot carry:
  // its internal forces less those its returned tangent predicts.
  Vec12 unbalance = corr;
  if (measured_apart)
    for (std::size_t i = 0; i < 12; ++i) unbalance[i] += predicted[i] - formed_predicted[i];
  Vec12 e{};
  frame::to_joints_blocks(t, unbalance.data(), e.data());
  const auto lmt = joint_equations(m);
  const int neq = kv::ctl(kv::kNEQ);
  if (const UnbalanceSink unbalanced(c); unbalanced) {
    for (int i = 1; i <= 12; ++i) {
      const int eq = lmt[static_cast<std::size_t>(i)];
      if (eq > 0 && eq <= neq) unbalanced.add(eq, e[static_cast<std::size_t>(i - 1)]);
    }
  }
  if (kv::trace('H')) {
    fio::write_list(6, " UNBALANCE FORCES FOR ELEMENT ", c.ielno, ":");
    for (int k = kMyA; k <= kFx; ++k)
      fio::write(6, "(' I:',I2,' P(I):',1P,E12.4)", k, q[static_cast<std::size_t>(k)]);
    for (int i = 1; i <= 12; ++i)
      fio::write(6, "(' I:',I2,' F:',1P,E12.4,' FT:',E12.4,' UF:',E12.4)", i, dfl[i - 1], fl[i - 1],
                 corr[static_cast<std::size_t>(i - 1)]);
    for (int i = 1; i <= 12; ++i) {
      const int eq = lmt[static_cast<std::size_t>(i)];
      if (eq != 0)
        fio::write(6, "(' I:',I2,' LM(I):',I12,' EFUB(I):',1P,E12.4)", i, eq, e[static_cast<std::size_t>(i - 1)]);
    }
  }
  if (m.reduced())
    for (int i = 0; i < 12; ++i) dfl[i] += corr[static_cast<std::size_t>(i)];
  // A component whose material carries nothing (a failed spring) carries
  // exactly nothing, whatever rounding the corrections of the passes left.
  for (int k = kMyA; k <= kFx; ++k) {
    const int dof = kComponentDof[static_cast<std::size_t>(k)];
    if (q[static_cast<std::size_t>(k)] == 0.0f) dfl[dof - 1] = -fl[dof - 1];
  }
}

}  // namespace elements::beam_column::detail
