// The options of the inelastic beam-column family: type 9 ("IE3DBEAM") and
// the reduced member of type 10 ("MR_END", mr_end.h), which runs the same
// code without HINGE ends, shear checks, limit codes and P-delta shears. The
// material models of the six components are reached through the hinge
// interface (hinge_model.h) only.

#include "elements/inelastic/beam_column_internal.h"

namespace elements::beam_column::detail {

namespace {

constexpr int kReducedInputValues = mr_end::kInputValues;

// ---------------------------------------------------------------- option 9

void state_size(const EleCall& c, const Member& m) {
  int nhyst = 0;
  for (int k = 1; k <= 6; ++k) {
    const int set = common::to_int(c.rinput[k]);
    m.iw(kMatSet + k - 1) = set;
    m.iw(kMstOff + k - 1) = nhyst + 1;
    nhyst += common::material_state_words(c.ielno, set);
  }
  m.iw(kNhyst) = 2 * nhyst;
}

// ---------------------------------------------------------------- option 1

// The member's words in the axial state before its set-up, by the model of
// the FX set (its type read from the set, the state not being set up yet).
void member_words_before_setup(const Member& m) {
  const std::int64_t mp = kv::ctl(kv::kMATPTR);
  const int set = m.iw(kMatSet + static_cast<int>(kFx) - 1);
  if (set < 1 || set > kv::ctl(kv::kNMAT)) return;
  const HingeModel* h = hinge_model(kv::izm(kv::izm(mp + set)));
  if (h != nullptr && h->before_setup != nullptr) h->before_setup(m.committed(kFx), m.nstate(kFx), m.clen());
}

// After the set-up: the member length into the bending materials of a pair
// of one model.
void member_words_after_setup(const Member& m) {
  for (const Plane& pl : {kMyPlane, kMzPlane}) {
    const HingeModel* h = pair_model(m, pl.ca, pl.cb);
    const int word = h != nullptr ? h->length_word : 0;
    if (word == 0) continue;
    for (int comp : {pl.ca, pl.cb})
      if (m.nstate(comp) >= word) m.committed(comp)[word] = m.clen();
  }
}

// The yield deformations the components start from, which a material keeps
// unless it yields at a larger one: those of FX and MX, and for the reduced
// member the yield rotations of its pairs.
void yield_presets(const Member& m) {
  const float l = m.clen();
  for (int k : {kFx, kMx}) {
    const HingeModel* h = model_of(m, k);
    if (h != nullptr && h->axial_preset != nullptr) h->axial_preset(m.committed(k), l);
  }
  if (!m.reduced()) return;
  for (const Plane& pl : {kMyPlane, kMzPlane}) {
    const HingeModel* h = pair_model(m, pl.ca, pl.cb);
    if (h != nullptr && h->reduced_pair_preset != nullptr)
      h->reduced_pair_preset(m.committed(pl.ca), m.committed(pl.cb), l);
  }
}

bool accepted(const Member& m, int comp, int type) {
  const HingeModel* h = hinge_model(type);
  if (h == nullptr) return false;
  if (comp <= kMzB) return m.reduced() ? h->bending_reduced : h->bending;
  return comp == kMx ? h->torsion : h->axial;
}

// Sets the six components up; false when one has no usable material.
bool set_up_materials(const EleCall& c, const Member& m) {
  bool good = true;
  member_words_before_setup(m);
  for (int k = 1; k <= 6; ++k) {
    const int set = m.iw(kMatSet + k - 1);
    materials::MatCall mc = material_call(c.ielno, set, materials::kOptInit, m.committed_index(k));
    const int type = run_material(mc);
    m.iw(kMatTyp + k - 1) = type;
    if (!accepted(m, k, type)) {
      fio::write(6, "('  ELEMENT: ',A,'  INCOMPATIBLE MATERIAL PROP.#',I5,'  START JOINT:',A,'  END JOINT:',A,/,"
                    "' THE ELEMENT IS REJECTED AND ER','ROR CHECKING CONTINUES')",
                 fio::int_field(c.ielno, 6), type, fio::int_field(m.iw(kJntA), 5), fio::int_field(m.iw(kJntB), 5));
      good = false;
    }
  }
  member_words_after_setup(m);
  return good;
}

// The interaction family, when the four bending ends and FX share a model.
int initial_iafag(const EleCall& c, const Member& m) {
  const HingeModel* h = model_of(m, kMyA);
  if (h == nullptr || h->initial_interaction == nullptr) return 0;
  for (int k : {kMyB, kMzA, kMzB, kFx})
    if (model_of(m, k) != h) return 0;
  return h->initial_interaction(interaction_site(c, m, {}));
}

// A joint check asked for (J1 = 1.0) on dimensions that leave it no finite
// value is skipped at every commit; it is said once, here.
void joint_data_warnings(int ielno, const Member& m) {
  for (int comp : {kMyA, kMyB}) {
    const float* js = m.real(kJsData) + (comp == kMyA ? 0 : kJointValues);
    if (js[0] == 1.0f && !joint_dimensions_usable(js)) {
      fio::write(6, "(' ** ELEMENT ',I5,' ',A,': JOINT SHEAR CHECK SKIPPED, J3, J5 AND J6 MUST NOT BE 0.0 ',"
                    "'AND J4 NOT NEGATIVE **')",
                 ielno, end_label(comp));
      const std::string_view end = end_label(comp);
      kv::note_fault(kv::Fault::input_warning, "ELEMENT " + std::to_string(ielno) + " " +
                                                   std::string(end.substr(0, end.find_last_not_of(' ') + 1)) +
                                                   ": JOINT SHEAR CHECK SKIPPED, J3, J5 OR J6 IS 0.0 OR J4 NEGATIVE");
    }
  }
}

// An interaction family whose model finds its capacities unusable rejects
// the member (the model says why).
bool interaction_usable(const EleCall& c, const Member& m, int iafag) {
  const HingeModel* h = model_of(m, kMyA);
  if (iafag == 0 || h == nullptr || h->interaction_usable == nullptr) return true;
  return h->interaction_usable(interaction_site(c, m, {}), iafag);
}

// Leaves the element without stiffness: no DOF, no terms, no geometric
// stiffness and no node positions, so no later option reads a node through it.
void reject(EleCall& c, const Member& m) {
  m.iw(kNedof) = 0;
  std::fill(m.ints(kLm), m.ints(kLm) + 12, 0);
  std::fill(m.ints(kLmkg), m.ints(kLmkg) + 12, 0);
  std::fill(m.real(kAxk), m.real(kAxk) + 14, 0.0f);  // AXK .. BZBB
  m.iw(kElFlag) = 0;
  m.iw(kKgdof) = 0;
  m.iw(kNke) = 0;
  m.iw(kPosA) = 0;
  m.iw(kPosB) = 0;
  c.lkg = false;
  c.nback = kMaxTerms;
}

void echo(const EleCall& c, const Member& m, const std::array<float, 3>& vy, float sdist, float edist) {
  if (c.typchg || kv::trace('H') || kv::trace('I')) {
    fio::write(6, "(/,A,/,/,T22,'#   START   END',3X,'LENGTH',3X,11('-'),"
                  "'  Y-AXIS  ',12('-'),'  START DIST    END DIST     PKG')",
               m.reduced() ? " ELEMENT 10,  IE3DBEAM2 ELEMENT" : " ELEMENT 09,  IE3DBEAM ELEMENT");
  }
  const common::Label15 label15(c.label);
  fio::write(6, "(1X,A15,A,1X,A,1X,1P,E10.4,0P,F9.5,' I',F9.5,' J',F9.5,' K',1P,3E12.4)", label15.view(),
             fio::int_fields(6, c.ielno, m.iw(kJntA)), fio::int_field(m.iw(kJntB), 6), m.clen(), vy[0], vy[1], vy[2],
             sdist, -edist, static_cast<float>(m.rw(kPkg)));
  auto set = [&m](int k) { return fio::int_field(m.iw(kMatSet + k - 1), 2); };
  fio::write(6, "(16X,'MATERIAL # : (FX  )-',A,1X,', (MX  )-',A,1X,',(MY-A)-',A,1X,', (MY-B)-',A,1X,"
                "',(MZ-A)-',A,1X,', (MZ-B)-',A)",
             set(kFx), set(kMx), set(kMyA), set(kMyB), set(kMzA), set(kMzB));
}

// The geometric stiffness for a unit axial load: the flag, PGEOM and the
// packed matrix after the stiffness terms.
void geometric_setup(EleCall& c, const Member& m) {
  const frame::KgData kg = frame::kgdata();
  const float pkg = m.rw(kPkg);
  m.iw(kElFlag) = m.iw(kElFlag) & ~kGeomBit;
  c.lkg = false;
  if (pkg == 0.0f && kg.source != 2) return;
  if (frame::axis_moves(m.real(kCts), m.real(kCte), m.iw(kPosA), m.iw(kPosB)))
    m.iw(kElFlag) = m.iw(kElFlag) | kGeomBit;
  c.lkg = (m.iw(kElFlag) & kGeomBit) != 0;
  if (kv::trace('H')) fio::write_list(6, "AXIAL:", c.lkg);
  if (!c.lkg || kg.source == 0 || kg.form == 0) return;
  if (kg.source == 1) c.pgeom = pkg;
  if (kg.source == 2) c.pgeom = (m.real(kFl)[0] - m.real(kFl)[6]) * 0.5f;
  Mat12 g{};
  Mat12 t{};
  Mat12 rg{};
  frame::local_geometric(kg.form, m.clen(), 0, g);
  if (kv::trace('I')) base::prtmat(g.data(), 12, 12, " KG -LOCAL COORD ");
  transformation(m, t);
  frame::congruence(t, g, rg);
  if (kv::trace('I')) base::prtmat(rg.data(), 12, 12, " A*KG*AT ");
  int n = m.iw(kNke);
  const int kgdof = frame::pack(rg, joint_equations(m), kv::rptr(m.izke()), n, m.ints(kLmkg), false);
  m.iw(kKgdof) = kgdof;
  if (kv::trace('H')) {
    fio::write_list(6, "KGDOF", kgdof);
    fio::write_list(6, "LMKG =", std::span<const std::int32_t>(m.ints(kLmkg), static_cast<std::size_t>(kgdof)));
    frame::print_packed(kv::rptr(m.izke()) + m.iw(kNke), kgdof, "ELEMENT GEOMETRIC STIFFNESS (UNIT LOAD)");
  }
}

void check(EleCall& c, const Member& m) {
  const float* rin = c.rinput;  // rin[1..28]
  const base::NodeTables nt = base::node_tables();
  c.r1 = 0.0f;
  c.r2 = 0.0f;
  m.rw(kEse) = 0.0f;
  m.rw(kPse) = 0.0f;
  if (kv::trace('H')) {
    fio::write_list(6, c.label);
    base::prtmat(rin + 1, m.reduced() ? kReducedInputValues : kInputValues, 1, "RINPUT");
  }
  m.iw(0) = m.lay.type;
  for (int k = 1; k <= 6; ++k) m.iw(kMatSet + k - 1) = common::to_int(rin[k]);
  const int ja = common::to_int(rin[7]);
  const int jb = common::to_int(rin[8]);
  m.iw(kJntA) = ja;
  m.iw(kJntB) = jb;
  std::array<float, 3> vy{rin[9], rin[10], rin[11]};
  const float sdist = rin[12];
  const float edist = rin[13];
  m.rw(kPkg) = rin[14];
  if (!m.reduced()) std::copy(rin + 15, rin + 29, m.real(kJsData));
  m.iw(kIafag) = 0;
  m.iw(kIyldst) = 0;
  m.iw(kElFlag) = 0;

  const int nnode = kv::ctl(kv::kNNODE);
  const int pa = base::ifind(ja, nt.nodid_ptr(), nnode);
  const int pb = base::ifind(jb, nt.nodid_ptr(), nnode);
  m.iw(kPosA) = pa;
  m.iw(kPosB) = pb;
  bool good = pa > 0 && pb > 0;

  std::fill(m.real(kFmaxt), m.real(kFmaxt) + 12, 0.0f);
  std::fill(m.real(kDul), m.real(kDul) + 48, 0.0f);  // DUL, UL, DFL, FL
  std::fill(m.real(kCts), m.real(kCts) + 36, 0.0f);  // CTS, CTE, BS, BE
  std::fill(m.a(), m.a() + 144, 0.0f);
  m.rw(kClen) = 0.0f;

  if (good) {
    const frame::ClearLength cl = frame::clear_length(c.ielno, pa, pb, sdist, edist);
    std::array<float, 3> vx = cl.vx;
    const float dist = cl.dist;
    const bool measurable = cl.measurable;
    m.rw(kClen) = cl.length;
    frame::trace_geometry(pa, pb, vx, vy, cl.length);
    // Coincident joints give no member axis, and joints too far apart no
    // length: the element cannot be formed.
    good = dist != 0.0f && measurable &&
           frame::member_axes(vx, vy, pa, pb, sdist, edist, m.real(kCts), m.real(kBs), m.real(kCte), m.real(kBe));
    frame::trace_axes(m.real(kCts), m.real(kBs), m.real(kCte), m.real(kBe));
  }
  if (!good) {
    frame::rejected_line(c.ielno, ja, jb);
  } else {
    Mat12 a{};
    frame::transformation(m.real(kCts), m.real(kBs), m.real(kCte), m.real(kBe), a);
    std::copy(a.begin(), a.end(), m.a());
    if (kv::trace('H')) base::prtmat(m.a(), 12, 12, " A    ");
    good = set_up_materials(c, m);
  }
  if (good) {
    m.iw(kIafag) = initial_iafag(c, m);
    good = interaction_usable(c, m, m.iw(kIafag));
  }
  if (!m.reduced()) joint_data_warnings(c.ielno, m);
  c.r1 = 0.0f;
  c.r2 = 0.0f;
  if (!good) {
    reject(c, m);
    echo(c, m, vy, sdist, edist);
    return;
  }
  yield_presets(m);
  reserve_returned_terms(c.ielno);
  form_stiffness(c, m, Formation::input);
  stiffness_trace(m);
  geometric_setup(c, m);
  const int kgdof = m.iw(kKgdof);
  c.nback = kMaxTerms - m.iw(kNke) - kgdof * (kgdof + 1) / 2;
  echo(c, m, vy, sdist, edist);
}

// ---------------------------------------------------------------- options 2, 3

void axial_load(EleCall& c, const Member& m) {
  c.lkg = (m.iw(kElFlag) & kGeomBit) != 0;
  if (c.lkg) {
    const frame::KgData kg = frame::kgdata();
    if (kg.source == 1) c.pgeom = m.rw(kPkg);
    if (kg.source == 2) c.pgeom = (m.real(kFl)[0] - m.real(kFl)[6]) * 0.5f;
  }
  if (kv::trace('H')) fio::write_list(6, "AXIAL ", c.lkg, "  PGEOM:", c.pgeom);
}

// Option 3: the tangent of the committed states (formed again where they
// changed, and always after a formation from trial states, which leaves
// words of its own in the record), or, when the step loop asks for it within
// a step, that of the trial states the last state determination left. The
// record's terms stay those of the committed states, which the state
// determination splits the step by; each formation starts from the terms of
// the tangent last returned and keeps its own as the returned ones.
void tangent(EleCall& c, const Member& m) {
  if (m.rejected()) return;
  float* terms = m.real(kAxk);
  const float* returned = returned_terms(c.ielno, terms);
  if (c.mode.trial_tangent) {
    Terms committed{};
    std::copy(terms, terms + kTermWords, committed.begin());
    if (returned != terms) std::copy(returned, returned + kTermWords, terms);
    if (stiffness_changed(m, true)) {
      form_stiffness(c, m, Formation::trial);
      m.iw(kElFlag) = m.iw(kElFlag) | kTrialFormedBit;
      stiffness_trace(m);
    }
    std::copy(committed.begin(), committed.end(), terms);
    return;
  }
  const bool trial_formed = (m.iw(kElFlag) & kTrialFormedBit) != 0;
  if (!trial_formed && !stiffness_changed(m, false)) return;
  m.iw(kElFlag) = m.iw(kElFlag) & ~kTrialFormedBit;
  if (returned != terms) std::copy(returned, returned + kTermWords, terms);
  form_stiffness(c, m, Formation::committed);
  stiffness_trace(m);
}

// ---------------------------------------------------------------- options 7, 8

// Option 7: the four lines of one recorded step on the history unit: the
// forces, ending with the status string (the reduced member: its yielded
// flag), and the displacements, ending with the limit code (the reduced
// member: after their sixth value).
void history_write(const Member& m) {
  const int unit = kv::ctl(kv::kIUNIT);
  const int ja = m.iw(kJntA);
  const int jb = m.iw(kJntB);
  const float* fl = m.real(kFl);
  const float* ul = m.real(kUl);
  if (m.reduced()) {
    fio::write(unit, "(I6,1P,6E12.5,/,I6,1P,6E12.5,I1)", ja, std::span<const float>(fl, 6), jb,
               std::span<const float>(fl + 6, 6), static_cast<int>(m.iw(kIyldst)));
    fio::write(unit, "(I6,1P,6E12.5,/,I6,1P,6E12.5)", ja, std::span<const float>(ul, 6), jb,
               std::span<const float>(ul + 6, 6));
    return;
  }
  fio::write(unit, "(I6,1P,6E12.5)", ja, std::span<const float>(fl, 6));
  fio::write(unit, "(I6,1P,6E12.5,A)", jb, std::span<const float>(fl + 6, 6), status_of(m).view());
  fio::write(unit, "(I6,1P,6E12.5)", ja, std::span<const float>(ul, 6));
  fio::write(unit, "(I6,1P,6E12.5,E10.2)", jb, std::span<const float>(ul + 6, 6), static_cast<float>(m.rw(kFlp)));
}

// Option 8: the history file listed back. The records are read into working
// copies, never into the element: a later solution must start from the
// committed forces and states, not from the last record of a file.
// The reduced member reads and lists its yielded flag in place of the status
// string and the limit code.
void history_read(const Member& m) {
  const common::HistoryRequest h = common::history_request();
  const int unit = h.unit;
  const bool reduced = m.reduced();
  fio::write(6, "(/,'     IE3D BEAM FORCES...',/,'      STEP    TIME         NODE',7X,'AXIAL',11X,'FY',13X,'FZ',"
                "11X,'TORSION',10X,'MY',13X,'MZ   STBFAG',A)",
             reduced ? "" : " & FLP");
  std::array<float, 12> f{};
  std::array<float, 12> d{};
  std::int32_t ja = 0;
  std::int32_t jb = 0;
  float flp = 0.0f;
  std::string stbfag;
  std::int32_t flag = 0;
  int step = 0;
  auto read = [&] {
    const std::span<float> fa(f.data(), 6), fb(f.data() + 6, 6), da(d.data(), 6), db(d.data() + 6, 6);
    if (reduced) {
      return fio::read_fmt(unit, "(I6,6E12.5,/,I6,6E12.5,I1)", ja, fa, jb, fb, flag) == fio::Status::ok &&
             fio::read_fmt(unit, "(I6,6E12.5,/,I6,6E12.5)", ja, da, jb, db) == fio::Status::ok;
    }
    stbfag.assign(6, ' ');
    return fio::read_fmt(unit, "(I6,6E12.5,/,I6,6E12.5,A)", ja, fa, jb, fb, stbfag) == fio::Status::ok &&
           fio::read_fmt(unit, "(I6,6E12.5,/,I6,6E12.5,E10.2)", ja, da, jb, db, flp) == fio::Status::ok;
  };
  common::history_records(h, step, read, [&](int stp, float time) {
    const std::span<const float> fa(f.data(), 6), fb(f.data() + 6, 6), da(d.data(), 6), db(d.data() + 6, 6);
    if (reduced) {
      fio::write(6, "(/,I10,1P,E15.5,0P,I6,1P,6E15.6,/,25X,I6,6E15.6,3X,I1)", stp, time, ja, fa, jb, fb, flag);
      fio::write(6, "(25X,'DISP  ',1P,6E15.6,/,31X,6E15.6)", da, db);
      return;
    }
    fio::write(6, "(/,I10,1P,E15.5,0P,I6,1P,6E15.6,/,25X,I6,6E15.6,1X,A)", stp, time, ja, fa, jb, fb, stbfag);
    fio::write(6, "(25X,'DISP  ',1P,6E15.6,/,31X,6E15.6,1X,E10.2)", da, db, flp);
  });
}

// ---------------------------------------------------------------- options 6, 10-14

void element_loads(EleCall& c, const Member& m) {
  if (kv::ctl(kv::kNELOAD) < 1 || m.rejected() || c.iload <= 0) return;
  const int nlc = kv::ctl(kv::kNLC);
  float* q = common::scratch_at_iz(12, nlc);
  if (!bmfef(c.ielno, m.clen(), 0, span_load_tables(), nlc, q)) return;
  Mat12 t{};
  transformation(m, t);
  const frame::Positions pos = positions(m);
  frame::add_element_loads(c.ielno, t, q, nlc, c.iload, pos);
}

// An elastic structure (and a solution that asks after its commit) has no
// plastic share. Otherwise the energy option runs between the state
// determination and the commit: the work done on the member is the committed
// work (the record words ESE and PSE, set at the commit) plus the step's,
// and what the end actions do not hold elastically was dissipated.
void energy(EleCall& c, const Member& m) {
  const SpanLoads span = span_loads(c.ielno, m, c.mode);
  const float ese = strain_energy(m, span.at_total(), c.mode.elastic);
  c.r1 = ese;
  c.r2 = 0.0f;
  if (c.mode.elastic) return;
  c.r2 = m.rw(kEse) + m.rw(kPse) + step_work(m, span) - ese;
}

// Option 4 of every component's material leaves a state that option 3
// determined as it is (and the commit's copy of it is such a state).
bool results_keep_states(const Member& m) {
  for (int k = kMyA; k <= kFx; ++k) {
    const materials::MaterialType* t = materials::material_type(m.type_of(k));
    if (t == nullptr || !t->results_after_state_change_nothing) return false;
  }
  return true;
}

void ductility(EleCall& c, const Member& m) {
  if (m.rejected()) return;
  if (!results_keep_states(m)) m.iw(kElFlag) = m.iw(kElFlag) & ~kTrialInStepBit;
  std::array<float, 7> duct{};
  std::array<float, 7> ydisp{};
  for (int k = kMyA; k <= kFx; ++k) {
    materials::MatCall mc =
        material_call(c.ielno, m.iw(kMatSet + k - 1), materials::kOptResults, m.trial_index(k));
    run_material(mc);
    c.r1 = mc.ese;
    c.r2 = mc.pse;
    float dk = mc.duct[0];
    const float* s = m.trial(k);
    if (m.reduced()) {
      // The first ductility of every component; no yield deformation.
      duct[static_cast<std::size_t>(k)] = std::isfinite(dk) && std::fabs(dk) >= 1.0f ? dk : 0.0f;
      continue;
    }
    // A yield deformation the element cannot name is shown as 0.0.
    const HingeModel* h = model_of(m, k);
    const float y = h != nullptr && h->yield_deformation != nullptr ? h->yield_deformation(s, k <= kMzB, dk) : 0.0f;
    if (!std::isfinite(dk) || std::fabs(dk) < 1.0f) dk = 0.0f;
    duct[static_cast<std::size_t>(k)] = dk;
    ydisp[static_cast<std::size_t>(k)] = y;
  }
  float largest = 0.0f;
  for (int k = kMyA; k <= kFx; ++k) largest = std::max(largest, std::fabs(duct[static_cast<std::size_t>(k)]));
  if (c.r4 == 0.0f && largest >= 1.0f) c.r4 = largest;
  if (!c.lecho) return;
  if (m.reduced()) {
    if (c.typchg) {
      fio::write(6, "(/,'    IE3DBEAM  DUCTILITY(BASED ON DEFINITION 1):',/,6X,' ELEM#',"
                    "'      |MYA|      |MYB|      |MZA|','      |MZB|      |MX |      |FX |')");
    }
    fio::write(6, "(6X,I5,1X,A)", c.ielno, fio::real_fields(std::span<const float>(duct.data() + 1, 6), 11, 5));
    return;
  }
  if (c.typchg) {
    fio::write(6, "(/,'    IE3DBEAM MEMBER DUCTILITY:        ',/,12X,' ELEM#','      |MYA|      |MYB|      |MZA|',"
                  "'      |MZB|      |MX |      |FX |')");
  }
  // A runaway push can take a ductility past F11.5: it then prints in E.
  fio::write(6, "(1X,'DUCTILITY :',I5,1X,A,/,1X,'YIELD DISP:',I5,1X,A)", c.ielno,
             fio::real_fields(std::span<const float>(duct.data() + 1, 6), 11, 5), c.ielno,
             fio::real_fields(std::span<const float>(ydisp.data() + 1, 6), 11, 5));
}

void maxima(const EleCall& c, const Member& m) {
  const int ja = m.iw(kJntA);
  const int jb = m.iw(kJntB);
  common::envelope_report(
      c.typchg, m.real(kFmaxt), 12,
      [](std::string_view title) {
        fio::write(6, "(/,'     IE3D BEAM FORCES...',5X,/,7X,A,/,'   ELEMENT LOAD         NODE',7X,'AXIAL',11X,'FY',"
                      "13X,'FZ',11X,'TORSION',10X,'MY',13X,'MZ   STBFAG')",
                   title);
      },
      [&](int i, const float* col) {
        if (m.reduced()) {
          // The reduced member's lines end with its yielded flag.
          fio::write(6, "(/,I10,I5,2X,'FORCE',A,1P,6E15.6,/,15X,2X,'FORCE',A,6E15.6,3X,I1)", c.ielno, i, fio::spaced_int_field(ja, 6),
                     std::span<const float>(col, 6), fio::spaced_int_field(jb, 6), std::span<const float>(col + 6, 6),
                     static_cast<int>(m.iw(kIyldst)));
          return;
        }
        fio::write(6, "(/,I10,I5,2X,'FORCE',A,1P,6E15.6,/,15X,2X,'FORCE',A,6E15.6)", c.ielno, i, fio::spaced_int_field(ja, 6),
                   std::span<const float>(col, 6), fio::spaced_int_field(jb, 6), std::span<const float>(col + 6, 6));
      });
}

// Option 13: forces, maxima and material states back to the virgin state,
// the member's words in the materials written again as at input (a reset
// material would otherwise divide by a zero length). Limit codes stay
// reported.
void reset(EleCall& c, const Member& m) {
  std::fill(m.real(kFmaxt), m.real(kFmaxt) + kEnvelopeWords, 0.0f);
  std::fill(m.real(kDul), m.real(kDul) + 48, 0.0f);  // DUL, UL, DFL, FL
  m.rw(kEse) = 0.0f;  // the committed energies go with the forces
  m.rw(kPse) = 0.0f;
  std::fill(kv::rptr(m.p + m.lay.base), kv::rptr(m.p + m.lay.base) + m.nhyst(), 0.0f);
  m.iw(kElFlag) = m.iw(kElFlag) & ~(kTrialInStepBit | kTailInStepBit | kStepStateBit | kTrialIafagMask | kFailedMask |
                                    kEndChangedBit | kMyYieldedBit | kMzYieldedBit);
  fio::write(6, "(' IE3D BEAM........ ELEMENT #',I6,'  INTERNAL FORCES AND HYSTERESIS MODELS ARE RESET TO ZERO')",
             c.ielno);
  if (m.rejected()) return;
  member_words_before_setup(m);
  for (int k = kMyA; k <= kFx; ++k) {
    materials::MatCall mc =
        material_call(c.ielno, m.iw(kMatSet + k - 1), materials::kOptInit, m.committed_index(k));
    run_material(mc);
  }
  member_words_after_setup(m);
  yield_presets(m);
}

}  // namespace

// The interaction site of the member: its trial end actions f, the committed
// code and the committed (or trial) states of MY-A, MY-B, MZ-A, MZ-B and FX.
Interaction interaction_site(const EleCall& c, const Member& m, const EndActions& f, bool trial) {
  auto s = [&m, trial](int k) { return trial ? m.trial(k) : m.committed(k); };
  return {.f = f,
          .iafag = m.iw(kIafag),
          .ya = s(kMyA),
          .yb = s(kMyB),
          .za = s(kMzA),
          .zb = s(kMzB),
          .fx = s(kFx),
          .reduced = m.reduced(),
          .ielno = c.ielno};
}

}  // namespace elements::beam_column::detail

namespace elements {

namespace beam_column {

using namespace detail;

void run_option(EleCall& c, const Member& m, std::string_view invalid_option) {
  switch (c.iopt) {
    case kEleCheck: check(c, m); break;
    case kEleGeom: axial_load(c, m); break;
    case kEleStiff: tangent(c, m); break;
    case kEleState: state(c, m); break;
    case kEleCommit: commit(c, m); break;
    case kEleLoads: element_loads(c, m); break;
    case kEleHistWrite: history_write(m); break;
    case kEleHistRead: history_read(m); break;
    case kEleNState: state_size(c, m); break;
    case kEleEnergy: energy(c, m); break;
    case kEleDuct: ductility(c, m); break;
    case kEleMaxima: maxima(c, m); break;
    case kEleReset: reset(c, m); break;
    case kEleDamage: c.r3 = 0.0f; break;
    default: fio::write_list(6, invalid_option, c.iopt); break;
  }
}

}  // namespace beam_column

void ele09(EleCall& c) { run_option(c, beam_column::detail::member(c), "INVALID OPTION IN ELE-09, IOPT="); }

void beam_column_force_sizes(std::int64_t p, double* sizes, std::size_t n) {
  const beam_column::Member m{p};
  if (m.rejected()) return;
  common::add_member_force_sizes(m.real(beam_column::kFl), m.real(beam_column::kDfl), m.clen(),
                                 common::member_equations(m.iw(beam_column::kPosA), m.iw(beam_column::kPosB)), sizes,
                                 n);
}

}  // namespace elements
