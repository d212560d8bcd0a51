// The beam-column family's commit (option 5) and limit events: first yields,
// capacity and shear events with their report lines, energies, the step latch.

#include "elements/inelastic/beam_column_internal.h"

namespace elements::beam_column::detail {

namespace {

constexpr int kCapacityPoint = 3;  // limit-state point of the first capacity exceeded
constexpr int kFailureModes = 5;
constexpr int kMaxTablePoints = 20;

kv::RealWord flpflg(const Member& m, int code) { return m.rw(kFlpFlg + code - 1); }

// The commit's heading: the reduced member's has no empty line before the label.
void commit_heading(const Member& m, std::string_view subtitle) {
  if (!m.reduced()) {
    force_heading(subtitle);
    return;
  }
  fio::write(6, "(/,'     IE3D BEAM FORCES...',5X,/,7X,A,/,'   ELEMENT LOAD         NODE',7X,'AXIAL',11X,'FY',"
                "13X,'FZ',11X,'TORSION',10X,'MY',13X,'MZ   STBFAG')",
             subtitle);
}

// The committed displacements and forces under an event report.
void event_forces(const Member& m, int ielno) {
  const int ja = m.iw(kJntA);
  const int jb = m.iw(kJntB);
  const float* ul = m.real(kUl);
  const float* fl = m.real(kFl);
  constexpr int kCaseField = 1;
  fio::write(6, "('**** THE ELEMENT FORCES ',A,' ARE:')", kv::titles().ldlabl);
  fio::write(6, "(/,I10,I5,2X,'DISPL',A,1P,6E15.6,/,15X,2X,'DISPL',A,6E15.6,1X,'FLP:',E10.2)", ielno,
             kCaseField, fio::spaced_int_field(ja, 6), std::span<const float>(ul, 6), fio::spaced_int_field(jb, 6), std::span<const float>(ul + 6, 6),
             static_cast<float>(m.rw(kFlp)));
  fio::write(6, "(/,I10,I5,2X,'FORCE',A,1P,6E15.6,/,15X,2X,'FORCE',A,6E15.6,1X,'CHR: ',A)", ielno, kCaseField,
             fio::spaced_int_field(ja, 6), std::span<const float>(fl, 6), fio::spaced_int_field(jb, 6), std::span<const float>(fl + 6, 6), status_of(m).view());
}

// Marks limit code k reported; false when it had been reported before.
bool take_code(const Member& m, int k) {
  if (flpflg(m, k) != 0.0f) return false;
  flpflg(m, k) = 1.0f;
  m.rw(kFlp) = static_cast<float>(k);
  return true;
}

// ---------------------------------------------------------------- limit events

// Failure-mode texts of the rotation-capacity events.
// Failure labels, blank-padded to 30 characters.
constexpr std::array<std::string_view, kFailureModes + 1> kFailureLabel{
    "",
    "CONCRETE COMPRESSION          ",
    "LONG. STEEL TENSILE FRACTURE  ",
    "LONG. STEEL BUCKLED           ",
    "LONG. STEEL LOW CYCLE FATIGUE ",
    "LONG. STEEL LAP SPLICE        "};

void failure_mode_line(int mode) {
  switch (mode) {
    case 1: fio::write(6, "(1X,'FAILURE MODE: ** ULTIMATE CONCRETE ','COMPRESSION STRAIN REACHED **',/)"); break;
    case 2: fio::write(6, "(1X,'FAILURE MODE: ** FRATURE OF LONG. REBAR **',/)"); break;
    case 3: fio::write(6, "(1X,'FAILURE MODE: ** BUCKLING OF LONG. ','REBAR **',/)"); break;
    case 4: fio::write(6, "(1X,'FAILURE MODE: **LOW CYCLE FATIGUE OF ','LONG. STEEL BAR **',/)"); break;
    case 5: fio::write(6, "(1X,'FAILURE MODE: ** LAP SPLICE OF LONG. ','REBAR **',/)"); break;
    default: break;
  }
}

// The failure of a component with its 30-character label at an end.
void failure_report(const Member& m, int ielno, std::string_view label, std::string_view end) {
  fio::write(6, "(/,'**** IA_BILN ELEMENT ',I10,' FAILED DUE TO ',A,' AT ',A,/)", ielno, label, end);
  event_forces(m, ielno);
}

// The rotation X of a bending component beyond its capacity cap.
void capacity_message(int ielno, int comp, float x, float cap) {
  const int istep = kv::solsta().istep;
  if (comp == kMyA || comp == kMyB) {
    fio::write(6, "(/,1X,'* ELEMENT ',I5,' INELASTIC ROTATION IN MY ',' DIR. AT ',A,'=',E12.4,' > PLASTIC ROTATION ',/,"
                  "1X,'CAPACITY OF ',E12.4,'AT STEP =',A)",
               ielno, end_label(comp), x, cap, fio::int_field(istep, 5));
  } else {
    fio::write(6, "(/,1X,'* ELEMENT ',I5,'INELASTIC ROTATION IN MZ ',' DIR. AT ',A,'=',E12.4,' > PLASTIC ROTATION ',/,"
                  "1X,'CAPACITY OF ',E12.4,'AT STEP =',A,/)",
               ielno, end_label(comp), x, cap, fio::int_field(istep, 5));
  }
}

// A component whose material's failure rule (ductility at MAXDUC) takes away
// the force it carried: the member cannot carry that action any more, and
// the solution goes on with a structure that lost it.
void failure_rule_message(int ielno, int comp) {
  static constexpr std::array<std::string_view, 7> kAction{"", "MY", "MY", "MZ", "MZ", "MX", "FX"};
  const std::string_view where = comp == kMx || comp == kFx  ? "OF THE MEMBER"
                                 : end_label(comp) == kEndA ? "AT END A"
                                                            : "AT END B";
  const std::string_view action = kAction[static_cast<std::size_t>(comp)];
  const int istep = kv::solsta().istep;
  fio::write(6, "(/,1X,'*** ELEMENT',A,': THE ',A,' SPRING ',A,' FAILS AT STEP',A,/,"
                "1X,'    ITS DUCTILITY REACHED MAXDUC: IT CARRIES NO FORCE FROM HERE ON',/)",
             fio::int_field(ielno, 6), action, where, fio::int_field(istep, 6));
  kv::note_fault(kv::Fault::solution_error, fio::format("('ELEMENT',A,': THE ',A,' SPRING ',A,' FAILS AT STEP',A)",
                                                        fio::int_field(ielno, 6), action, where,
                                                        fio::int_field(istep, 6)));
}

// A bending component's rotation X beyond its capacity cap: the failure code
// of the mode its table gives (MY only) and limit-state point 3 with the
// capacity message.
void capacity_event(const EleCall& c, const Member& m, int comp, const float* s, float x, float cap) {
  const bool my = comp == kMyA || comp == kMyB;
  int mode = 0;
  if (my) {
    const HingeModel* h = model_of(m, comp);
    const int count_word = h != nullptr ? h->failure_table : 0;
    const int n = count_word != 0 ? std::clamp(common::to_int(s[count_word]), 0, kMaxTablePoints) : 0;
    if (n != 0) {
      const float* xb = s + count_word + 1;
      const float* modes = s + count_word + 1 + kMaxTablePoints;
      mode = common::to_int(tbnear(std::fabs(x), std::span<const float>(xb, static_cast<std::size_t>(n)),
                                   std::span<const float>(modes, static_cast<std::size_t>(n))));
    }
    if (mode >= 1 && mode <= kFailureModes) {
      const int code = mode + (comp == kMyA ? kFlpFailMyA : kFlpFailMyB);
      if (take_code(m, code)) {
        failure_report(m, c.ielno, kFailureLabel[static_cast<std::size_t>(mode)], end_label(comp));
      }
    }
  }
  const kv::LimitClaim claim(kCapacityPoint, c.ielno);
  if (!claim) return;
  capacity_message(c.ielno, comp, x, cap);
  if (my) failure_mode_line(mode);
}

// ---------------------------------------------------------------- option 5

// The member and joint shear capacities of the ends are checked here against
// the committed forces.
constexpr std::string_view kShearLabel = "SHEAR                         ";
constexpr std::string_view kJointLabel = "POSSIBLE JOINT SHEAR CRACK    ";

// The ductility of a bending end for its shear capacities, by its model from
// its state and end rotation.
float shear_ductility(const Member& m, int comp) {
  const HingeModel* h = model_of(m, comp);
  if (h == nullptr || h->shear_ductility == nullptr) return 0.0f;
  return h->shear_ductility(m.committed(comp), m.real(kUl)[kComponentDof[static_cast<std::size_t>(comp)] - 1]);
}

// An exceeded shear limit: its code reported once. The caller then claims
// limit-state point 3 and prints its message only if it takes the point.
void shear_event(const Member& m, int ielno, int code, std::string_view label, int comp) {
  if (take_code(m, code)) failure_report(m, ielno, label, end_label(comp));
}

void member_shear(const EleCall& c, const Member& m, int comp, const HingeModel& h) {
  const float* s = m.committed(comp) + h.shear_words;
  if (common::to_int(s[0]) != 1) return;
  const float vci = s[1], vcf = s[2], vs = s[3], alfa = s[4];
  const float* fl = m.real(kFl);
  const float pn = -std::tan(alfa) * fl[6];
  const float vc7 = (vci - vcf) * 0.207f + vcf;
  const float v = shrcap(vci, vcf, vc7, vs, pn, shear_ductility(m, comp));
  const float f = comp == kMyA ? fl[2] : fl[8];
  if (!(std::fabs(f) > v)) return;
  shear_event(m, c.ielno, comp == kMyA ? kFlpShearA : kFlpShearB, kShearLabel, comp);
  const kv::LimitClaim claim(kCapacityPoint, c.ielno);
  if (!claim) return;
  // Dimensions near the ends of the range may leave a value not finite: it
  // is named, not printed.
  fio::write(6, "(/,1X,'* ELEMENT ',I5,' SHEAR IN Z ',' DIR. AT ',A,'=',A,' > SHEAR ',/,1X,'CAPACITY OF ',A,"
                "'AT STEP =',A)",
             c.ielno, end_label(comp), fio::value_or_not_finite(f, "(E12.4)"), fio::value_or_not_finite(v, "(E12.4)"),
             fio::int_field(kv::solsta().istep, 5));
}

void joint_shear(const EleCall& c, const Member& m, int comp) {
  const float* js = m.real(kJsData) + (comp == kMyA ? 0 : kJointValues);
  if (js[0] != 1.0f || !joint_dimensions_usable(js)) return;
  const float j2 = js[1], j3 = js[2], j4 = js[3], j5 = js[4], j6 = js[5], j7 = js[6];
  const float d = j3 + j5;
  float bj = j4 == 0.0f ? std::sqrt(2.0f) * j3 : j3 + j4;
  if (bj > j6) bj = j6;
  const float* fl = m.real(kFl);
  const float s1 = (comp == kMyA ? -fl[0] : fl[6]) / (d * bj);
  const float y3 = j2;
  const float y7 = j2 * 3.5f / 5.0f;
  const float s2 = -j7 / (j6 * j5);
  const float tauc = jshcap(s1, y3, y7, s2, shear_ductility(m, comp));
  const float tau = std::fabs(comp == kMyA ? fl[4] : fl[10]) / (bj * j3 * j5);
  if (!(tau > tauc)) return;
  shear_event(m, c.ielno, comp == kMyA ? kFlpJointA : kFlpJointB, kJointLabel, comp);
  const kv::LimitClaim claim(kCapacityPoint, c.ielno);
  if (!claim) return;
  fio::write(6, "(/,1X,'* ELEMENT ',I5,' JOINT SHEAR STRESS ','IN Z ',' DIR. AT ',A,'=',A,' > JOINT SHEAR ',/,"
                "1X,'STRESS CAPACITY OF ',A,'AT STEP =',A)",
             c.ielno, end_label(comp), fio::value_or_not_finite(tau, "(E12.4)"),
             fio::value_or_not_finite(tauc, "(E12.4)"), fio::int_field(kv::solsta().istep, 5));
}

// The MY ends whose models check shear, in their models' order (end A
// first among equals): the member shears, then the joint shears. (models:
// each component's model.)
void shear_checks(const EleCall& c, const Member& m, const std::array<const HingeModel*, 7>& models) {
  std::array<int, 2> ends{};
  int n = 0;
  for (int comp : {kMyA, kMyB}) {
    const HingeModel* h = models[static_cast<std::size_t>(comp)];
    if (h != nullptr && h->shear_words != 0) ends[static_cast<std::size_t>(n++)] = comp;
  }
  if (n == 2 && models[kMyB]->shear_order < models[kMyA]->shear_order) std::swap(ends[0], ends[1]);
  for (int i = 0; i < n; ++i) {
    const int comp = ends[static_cast<std::size_t>(i)];
    member_shear(c, m, comp, *models[static_cast<std::size_t>(comp)]);
  }
  for (int i = 0; i < n; ++i) joint_shear(c, m, ends[static_cast<std::size_t>(i)]);
}

// The end rotations of DUL and UL are measured from the chord, so the work
// of the shears on the end translations is already in the work of the end
// moments: the strain energy sums the end actions without the shears.
constexpr std::array<bool, 12> kChordWork{true, false, false, true, true, true,
                                          true, false, false, true, true, true};

// A plane's bit of its hinges having yielded.
int yielded_bit(const Plane& pl) { return pl.ca == kMyA ? kMyYieldedBit : kMzYieldedBit; }

// A bending plane's share of the strain energy once its hinges have yielded:
// its end moments on the member's elastic flexibility. Its end rotations
// then hold plastic parts, and half the moments times them may even be
// negative. False (the secant share stands) while no hinge has yielded.
bool elastic_plane_energy(const Member& m, const Plane& pl, const float* span, float& energy) {
  if ((m.iw(kElFlag) & yielded_bit(pl)) == 0) return false;
  const HingeModel* h = pair_model(m, pl.ca, pl.cb);
  if (h == nullptr || h->elastic_share == nullptr) return false;
  PairTerms t;
  const PairEnds ends{.a = m.trial(pl.ca), .b = m.trial(pl.cb), .length = m.clen(), .reduced = m.reduced()};
  if (!h->elastic_share(ends, t)) return false;
  const float det = t.aa * t.bb - t.ab * t.ab;
  if (!(det > 0.0f)) return false;
  const int ia = kComponentDof[static_cast<std::size_t>(pl.ca)] - 1;
  const int ib = kComponentDof[static_cast<std::size_t>(pl.cb)] - 1;
  const float ma = m.real(kFl)[ia] + m.real(kDfl)[ia] + (span != nullptr ? span[ia] : 0.0f);
  const float mb = m.real(kFl)[ib] + m.real(kDfl)[ib] + (span != nullptr ? span[ib] : 0.0f);
  energy = (t.bb * ma * ma - 2.0f * t.ab * ma * mb + t.aa * mb * mb) / (2.0f * det);
  return true;
}

// At the commit: the planes whose hinges the step left yielded for the first
// time take their bit (the states being committed are the trial ones).
void mark_yielded_planes(const Member& m, const std::array<const HingeModel*, 7>& models) {
  int flags = m.iw(kElFlag);
  for (const Plane& pl : {kMyPlane, kMzPlane}) {
    const HingeModel* h = models[static_cast<std::size_t>(pl.ca)];
    if ((flags & yielded_bit(pl)) != 0 || h == nullptr || h != models[static_cast<std::size_t>(pl.cb)] ||
        h->elastic_share == nullptr)
      continue;
    PairTerms t;
    const PairEnds ends{.a = m.trial(pl.ca), .b = m.trial(pl.cb), .length = m.clen(), .reduced = m.reduced()};
    if (h->elastic_share(ends, t)) flags |= yielded_bit(pl);
  }
  m.iw(kElFlag) = flags;
}

// The step words of most models fit a block of this many words, whose copy
// costs less than that of the words alone.
constexpr int kStepBlock = 16;

// The trial half becomes the committed one: nothing to copy while they are
// one already; the step words of each component alone while the words past
// them agree; else the whole half. (models: each component's model.)
void commit_states(const Member& m, const std::array<const HingeModel*, 7>& models) {
  const int flags = m.iw(kElFlag);
  if ((flags & kTrialInStepBit) != 0) return;
  float* committed_all = kv::rptr(m.p + m.lay.base);
  const int half = m.nhyst() / 2;
  if ((flags & kTailInStepBit) != 0) {
    const std::int32_t* first = m.ints(kMstOff);  // each component's first word, 1-based
    for (int k = kMyA; k <= kFx; ++k) {
      const int at = first[k - 1] - 1;
      const int n = (k < kFx ? first[k] - 1 : half) - at;
      const HingeModel* h = models[static_cast<std::size_t>(k)];
      const int w = h != nullptr && h->step_words > 0 ? std::min(h->step_words, n) : n;
      float* dst = committed_all + at;
      const float* src = dst + half;
      // The words past the step words agree already: the copy may run on
      // over them to a whole block.
      if (w <= kStepBlock && kStepBlock <= n)
        std::memcpy(dst, src, kStepBlock * sizeof(float));
      else
        std::copy(src, src + w, dst);
    }
  } else {
    std::copy(committed_all + half, committed_all + 2 * half, committed_all);
  }
  m.iw(kElFlag) = flags | kTrialInStepBit | kTailInStepBit;
}

// What the step's last state determination found, latched as the step is
// committed (before its totals, which the event lines show as they stood):
// the interaction code and its lines, the failures of the components'
// rules, the bending ends' capacities exceeded and first yields, and their
// plastic rotations.
void latch_step(const EleCall& c, const Member& m, const std::array<const HingeModel*, 7>& models) {
  const int flags = m.iw(kElFlag);
  const HingeModel* hi = models[kMyA] == models[kMyB] ? models[kMyA] : nullptr;
  if (hi != nullptr && hi->interaction != nullptr) {
    // A report is of a change of the code.
    const int after = (flags & kTrialIafagMask) >> kTrialIafagShift;
    if (after != m.iw(kIafag) && hi->interaction_report != nullptr)
      hi->interaction_report(interaction_site(c, m, {}), after);
    m.iw(kIafag) = after;
  }
  const float* fl = m.real(kFl);
  const float* dfl = m.real(kDfl);
  float* plrot = m.real(kPlrot);
  // Said once: from the step of the failure on the committed force is 0.
  const int failed = flags & kFailedMask;
  const auto failure_message = [&](int k) {
    const int dof = kComponentDof[static_cast<std::size_t>(k)];
    if ((failed & (1 << (kFailedShift + k - 1))) != 0 && fl[dof - 1] != 0.0f) failure_rule_message(c.ielno, k);
  };
  for (int k = kMyA; k <= kMzB; ++k) {
    if (failed != 0) failure_message(k);
    const int dof = kComponentDof[static_cast<std::size_t>(k)];
    const HingeModel* h = models[static_cast<std::size_t>(k)];
    if (h == nullptr || h->trial_plastic == nullptr) continue;
    float* word = trial_plastic_word(m, k, *h);
    if (h->after_state != nullptr && (h->quiet_end == nullptr || !h->quiet_end(m.trial(k), m.reduced()))) {
      // The end's deformation as the step left it, from its trial plastic rotation.
      float plastic = *word;
      float d = 0.0f;
      float dl = 0.0f;
      const float q = fl[dof - 1] + dfl[dof - 1];
      end_deformations(m, k, h, q, plastic, d, dl);
      float* st = m.trial(k);
      const EndOutcome out = h->after_state({.committed = m.committed(k),
                                             .trial = st,
                                             .d = d,
                                             .q = q,
                                             .rotation = m.real(kUl)[dof - 1] + m.real(kDul)[dof - 1],
                                             .length = m.clen(),
                                             .reduced = m.reduced(),
                                             .plastic_rotation = &plastic});
      if (out.capacity == Capacity::message) capacity_message(c.ielno, k, out.x, out.cap);
      if (out.capacity == Capacity::event) capacity_event(c, m, k, st, out.x, out.cap);
      if (out.first_yield) {
        yield_report(m, c.ielno, kFlpMyA + k - 1, end_label(k), true);
        set_limit_point(kYieldPoint, c.ielno);
      }
    }
    if (word != plrot + (k - 1)) plrot[k - 1] = *word;
  }
  if (failed != 0)
    for (int k : {kMx, kFx}) failure_message(k);
  const int left = m.iw(kElFlag);
  m.iw(kElFlag) = left & ~(kStepStateBit | kTrialIafagMask | kFailedMask | kEndChangedBit);
  // A hinge yields first in a step that changes its tangent.
  if ((left & kEndChangedBit) != 0) mark_yielded_planes(m, models);
}

}  // namespace

// ---------------------------------------------------------------- report lines

void force_heading(std::string_view subtitle) {
  fio::write(6, "(/,'     IE3D BEAM FORCES...',/,/,7X,A,/,'   ELEMENT LOAD         NODE',7X,'AXIAL',11X,'FY',"
                "13X,'FZ',11X,'TORSION',10X,'MY',13X,'MZ   STBFAG')",
             subtitle);
}

// The DISPL and FORCE lines of options 4 and 5: d and f at the two ends, the
// force lines ending with the status string (the reduced member: its
// yielded flag).
void end_lines(const Member& m, int ielno, int lc, const float* d, const float* f) {
  const int ja = m.iw(kJntA);
  const int jb = m.iw(kJntB);
  fio::write(6, "(/,I10,I5,2X,'DISPL',A,1P,6E15.6,/,15X,2X,'DISPL',A,6E15.6)", ielno, lc, fio::spaced_int_field(ja, 6),
             std::span<const float>(d, 6), fio::spaced_int_field(jb, 6), std::span<const float>(d + 6, 6));
  if (m.reduced()) {
    fio::write(6, "(/,I10,I5,2X,'FORCE',A,1P,6E15.6,/,15X,2X,'FORCE',A,6E15.6,3X,I1)", ielno, lc, fio::spaced_int_field(ja, 6),
               std::span<const float>(f, 6), fio::spaced_int_field(jb, 6), std::span<const float>(f + 6, 6), static_cast<int>(m.iw(kIyldst)));
    return;
  }
  fio::write(6, "(/,I10,I5,2X,'FORCE',A,1P,6E15.6,/,15X,2X,'FORCE',A,6E15.6,3X,A)", ielno, lc, fio::spaced_int_field(ja, 6),
             std::span<const float>(f, 6), fio::spaced_int_field(jb, 6), std::span<const float>(f + 6, 6), status_of(m).view());
}

// First yield of a component: code k, the end label or the axial/torsion text.
void yield_report(const Member& m, int ielno, int k, std::string_view what, bool at_end) {
  if (!take_code(m, k)) return;
  if (at_end)
    fio::write(6, "(/,'**** IA_BILN ELEMENT ',I10,' YIELD AT ',A)", ielno, what);
  else
    fio::write(6, "(/,'**** IA_BILN ELEMENT ',I10,A)", ielno, what);
  event_forces(m, ielno);
}

SpanLoads span_loads(int ielno, const Member& m, const StepMode& mode) {
  SpanLoads s;
  s.total = mode.load_total;
  s.step = mode.load_step;
  if (!mode.loads_stepped || kv::ctl(kv::kNELOAD) < 1 || m.rejected()) return s;
  const QuietLoadMessages quiet;
  s.loaded = bmfef(ielno, m.clen(), 0, span_load_tables(), 1, s.q.data());
  if (!s.loaded) return s;
  for (std::size_t i = 0; i < 12; ++i) s.carried[i] = s.total * s.q[i];
  return s;
}

// The strain energy of the totals (committed plus the step's increments):
// half the end actions times the end deformations, a yielded bending plane
// by its elastic share alone (placed at its end-A moment's term). span (12
// values or null): the span loads' equivalent end loads at the factor the
// member carries, whose work on the displaced ends the energy books too, so
// that it is that of the end actions the deformations take.
float strain_energy(const Member& m, const float* span, bool elastic) {
  const float* du = m.real(kDul);
  const float* d = m.real(kUl);
  const float* df = m.real(kDfl);
  const float* f = m.real(kFl);
  const auto action = [&](int i) { return f[i] + df[i] + (span != nullptr ? span[i] : 0.0f); };
  if ((m.iw(kElFlag) & (kMyYieldedBit | kMzYieldedBit)) == 0) {
    float sum = 0.0f;
    for (int i = 0; i < 12; ++i)
      if (kChordWork[static_cast<std::size_t>(i)]) sum += (du[i] + d[i]) * action(i) / 2.0f;
    return sum;
  }
  std::array<float, 12> term{};
  for (int i = 0; i < 12; ++i)
    if (kChordWork[static_cast<std::size_t>(i)]) term[static_cast<std::size_t>(i)] = (du[i] + d[i]) * action(i) / 2.0f;
  if (!m.rejected() && !elastic) {
    for (const Plane& pl : {kMyPlane, kMzPlane}) {
      float e = 0.0f;
      if (!elastic_plane_energy(m, pl, span, e)) continue;
      term[static_cast<std::size_t>(kComponentDof[static_cast<std::size_t>(pl.ca)] - 1)] = e;
      term[static_cast<std::size_t>(kComponentDof[static_cast<std::size_t>(pl.cb)] - 1)] = 0.0f;
    }
  }
  float sum = 0.0f;
  for (int i = 0; i < 12; ++i)
    if (kChordWork[static_cast<std::size_t>(i)]) sum += term[static_cast<std::size_t>(i)];
  return sum;
}

// The work of the end actions over the step's increments (trapezoidal rule).
float step_work(const Member& m, const SpanLoads& span) {
  const float* du = m.real(kDul);
  const float* df = m.real(kDfl);
  const float* f = m.real(kFl);
  // The span loads' share at the step's middle.
  const float mid = span.loaded ? span.total - span.step / 2.0f : 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < 12; ++i)
    if (kChordWork[static_cast<std::size_t>(i)])
      sum += (f[i] + df[i] / 2.0f + mid * span.q[static_cast<std::size_t>(i)]) * du[i];
  return sum;
}

void commit(EleCall& c, const Member& m) {
  // The committed energies: the strain energy of the new totals, and the rest
  // of the work done on the member as plastic (as the energy option found
  // them before the commit).
  // The energy option of this step found them for the same state, unless
  // the solution is elastic (its plastic share is then none, the commit's
  // the work beyond the strain energy).
  float ese = c.known_ese;
  float pse = c.known_pse;
  if (!c.energies_known || c.mode.elastic) {
    const SpanLoads span = span_loads(c.ielno, m, c.mode);
    const float work = m.rw(kEse) + m.rw(kPse) + step_work(m, span);
    ese = strain_energy(m, span.at_total(), c.mode.elastic);
    pse = work - ese;
  }
  if (m.rejected()) {
    if (c.lecho && c.typchg) commit_heading(m, kv::titles().ldlabl);
    return;
  }
  // Each component's model, looked up once for the latch and the copy.
  std::array<const HingeModel*, 7> models{};
  for (int k = kMyA; k <= kFx; ++k) models[static_cast<std::size_t>(k)] = model_of(m, k);
  if ((m.iw(kElFlag) & kStepStateBit) != 0) latch_step(c, m, models);
  if (c.lecho && c.typchg) commit_heading(m, kv::titles().ldlabl);
  // (A response-spectrum combination commits combined forces, no state.)
  if (c.mode.combined_forces) {
    common::commit_totals(c.mode.combined_forces, m.real(kFl), m.real(kUl), m.real(kDfl), m.real(kDul), 12, m.real(kFmaxt));
  } else {
    m.rw(kEse) = ese;
    m.rw(kPse) = pse;
    common::add_totals(m.real(kFl), m.real(kUl), m.real(kDfl), m.real(kDul), 12, m.real(kFmaxt));
  }
  constexpr int kCaseField = 1;
  if (c.lecho) end_lines(m, c.ielno, kCaseField, m.real(kUl), m.real(kFl));
  if (!c.mode.elastic) commit_states(m, models);
  if (!m.reduced()) shear_checks(c, m, models);
}

}  // namespace elements::beam_column::detail
