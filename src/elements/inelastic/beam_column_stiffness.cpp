// The beam-column family's tangent (options 1 and 3): the pair and component
// terms, SLOC and the packed stiffness, the terms of the committed states.

#include "elements/inelastic/beam_column_internal.h"

namespace elements::beam_column::detail {

namespace {

void set_status_bit(const Member& m, int bit, bool on) {
  const int s = m.iw(kIyldst);
  m.iw(kIyldst) = on ? (s | bit) : (s & ~bit);
}

void store_terms(const Member& m, const Plane& pl, const PairTerms& t) {
  m.rw(pl.aa) = t.aa;
  m.rw(pl.ab) = t.ab;
  m.rw(pl.bb) = t.bb;
}

// A pair the formation has no terms for: said at every formation, and
// counted once, at input, as a skipped item.
void pair_message(const EleCall& c, const Member& m, const Plane& pl, bool input) {
  fio::write(6, "(1X,'** INVALID MATERIAL TYPE ',A,I2,A,I2,' FOR ELEMENT NO. ',I5,' **')", pl.tag_a,
             static_cast<int>(m.type_of(pl.ca)), pl.tag_b, static_cast<int>(m.type_of(pl.cb)), c.ielno);
  if (input) {
    kv::note_fault(kv::Fault::input_warning,
                   "ELEMENT " + std::to_string(c.ielno) + ": NO STIFFNESS FOR ITS " + std::string(pl.tag_a.substr(0, 2)) +
                       " PAIR");
  }
}

PairEnds pair_ends(const Member& m, const Plane& pl, bool trial = false) {
  return {.a = trial ? m.trial(pl.ca) : m.committed(pl.ca),
          .b = trial ? m.trial(pl.cb) : m.committed(pl.cb),
          .length = m.clen(),
          .reduced = m.reduced(),
          .trial = trial,
          .tangent_a = htan_word(m, pl.ca),
          .tangent_b = htan_word(m, pl.cb),
          .flag_a = yldflg_word(m, pl.ca),
          .flag_b = yldflg_word(m, pl.cb)};
}

// A plane's terms by the pair rule of its ends' model: stored, the ends
// marked, and (outside the input pass) their first yields reported, end B
// first when both are found yielded together.
void bending_plane(const EleCall& c, const Member& m, const Plane& pl, Formation kind) {
  const bool input = kind == Formation::input;
  const bool trial = kind == Formation::trial;
  const HingeModel* h = pair_model(m, pl.ca, pl.cb);
  if (h == nullptr || h->pair == nullptr) {
    if (!trial) pair_message(c, m, pl, input);
    return;
  }
  const PairForm f = h->pair(pair_ends(m, pl, trial));
  if (trial) {
    if (f.formed && !f.no_terms) store_terms(m, pl, f.terms);
    return;
  }
  if (f.yielded) m.iw(kIyldst) = 1;
  if (f.no_terms) {
    pair_message(c, m, pl, input);
    return;
  }
  if (!f.formed) return;
  store_terms(m, pl, f.terms);
  if (f.status) {
    set_status_bit(m, kStatusBit[static_cast<std::size_t>(pl.ca)], f.inelastic_a);
    set_status_bit(m, kStatusBit[static_cast<std::size_t>(pl.cb)], f.inelastic_b);
  }
  if (input || (!f.yield_a && !f.yield_b)) return;
  if (f.yield_b) yield_report(m, c.ielno, kFlpMyA + pl.cb - 1, kEndB, true);
  if (f.yield_a) yield_report(m, c.ielno, kFlpMyA + pl.ca - 1, kEndA, true);
  set_limit_point(kYieldPoint, c.ielno);
}

// FX (component 6) or MX (component 5) by its model's rule.
void axial_or_torsion(const EleCall& c, const Member& m, int comp, Formation kind) {
  const bool fx = comp == kFx;
  const bool trial = kind == Formation::trial;
  const int word = fx ? kAxk : kTok;
  const HingeModel* h = model_of(m, comp);
  if (h == nullptr || !(fx ? h->axial : h->torsion) || h->axial_term == nullptr) {
    if (!trial) {
      fio::write(6, "(1X,'** INVALID MATERIAL TYPE ',A,I2,' FOR ELEMENT NO. ',I5,' **')", fx ? "MFXA=" : "MXA=",
                 static_cast<int>(m.type_of(comp)), c.ielno);
    }
    return;
  }
  const AxialForm f = h->axial_term({.s = trial ? m.trial(comp) : m.committed(comp),
                                     .length = m.clen(),
                                     .reduced = m.reduced(),
                                     .flag = yldflg_word(m, comp)});
  if (trial) {
    if (f.formed) m.rw(word) = f.term;
    return;
  }
  if (f.yielded) m.iw(kIyldst) = 1;
  if (f.status) set_status_bit(m, kStatusBit[static_cast<std::size_t>(comp)], f.inelastic);
  if (!f.formed) return;
  m.rw(word) = f.term;
  if (f.yield && kind != Formation::input)
    yield_report(m, c.ielno, fx ? kFlpAxial : kFlpTorsion, fx ? " YIELD in AXIAL" : " YIELD in TORSION", false);
}

// The shear terms of the bending terms of t, on the clear length l.
void shear_terms(float* t, float l) {
  term(t, kShz1) = (term(t, kBzaa) + 2.0f * term(t, kBzab) + term(t, kBzbb)) / (l * l);
  term(t, kShz2) = (term(t, kBzaa) + term(t, kBzab)) / l;
  term(t, kShz3) = (term(t, kBzbb) + term(t, kBzab)) / l;
  term(t, kShy1) = (term(t, kByaa) + 2.0f * term(t, kByab) + term(t, kBybb)) / (l * l);
  term(t, kShy2) = (term(t, kByaa) + term(t, kByab)) / l;
  term(t, kShy3) = (term(t, kBybb) + term(t, kByab)) / l;
}

}  // namespace

// The local stiffness SLOC from the stiffness terms t.
void local_stiffness(const float* t, Mat12& s) {
  s.fill(0.0f);
  const float axk = term(t, kAxk);
  const float tok = term(t, kTok);
  set_sym(s, 1, 1, axk);
  set_sym(s, 7, 7, axk);
  set_sym(s, 1, 7, -axk);
  set_sym(s, 4, 4, tok);
  set_sym(s, 10, 10, tok);
  set_sym(s, 4, 10, -tok);
  const float shz1 = term(t, kShz1), shz2 = term(t, kShz2), shz3 = term(t, kShz3);
  set_sym(s, 2, 2, shz1);
  set_sym(s, 8, 8, shz1);
  set_sym(s, 2, 8, -shz1);
  set_sym(s, 2, 6, shz2);
  set_sym(s, 6, 8, -shz2);
  set_sym(s, 2, 12, shz3);
  set_sym(s, 8, 12, -shz3);
  set_sym(s, 6, 6, term(t, kBzaa));
  set_sym(s, 6, 12, term(t, kBzab));
  set_sym(s, 12, 12, term(t, kBzbb));
  const float shy1 = term(t, kShy1), shy2 = term(t, kShy2), shy3 = term(t, kShy3);
  set_sym(s, 3, 3, shy1);
  set_sym(s, 9, 9, shy1);
  set_sym(s, 3, 9, -shy1);
  set_sym(s, 3, 5, -shy2);
  set_sym(s, 5, 9, shy2);
  set_sym(s, 3, 11, -shy3);
  set_sym(s, 9, 11, shy3);
  set_sym(s, 5, 5, term(t, kByaa));
  set_sym(s, 5, 11, term(t, kByab));
  set_sym(s, 11, 11, term(t, kBybb));
}

frame::Positions positions(const Member& m) {
  frame::Positions pos{};
  std::fill(pos.begin(), pos.begin() + 6, static_cast<int>(m.iw(kPosA)));
  std::fill(pos.begin() + 6, pos.end(), static_cast<int>(m.iw(kPosB)));
  return pos;
}

void transformation(const Member& m, Mat12& t) { std::copy(m.a(), m.a() + 144, t.begin()); }

// LMT: the joint equation of each element DOF, 0 for a DOF whose two ends
// share their equation.
std::array<std::int32_t, 13> joint_equations(const Member& m) {
  std::array<std::int32_t, 13> lmt{};
  const base::NodeTables nt = base::node_tables();
  const int pa = m.iw(kPosA);
  const int pb = m.iw(kPosB);
  // ID(n, j) at id[(j - 1) * NNDIM + n - 1], read through one pointer.
  const std::int32_t* id = kv::iptr(nt.p_id);
  const std::int64_t nndim = nt.nndim;
  for (int j = 1; j <= 6; ++j) {
    const int ea = id[(j - 1) * nndim + pa - 1];
    const int eb = id[(j - 1) * nndim + pb - 1];
    if (ea == eb) continue;
    lmt[static_cast<std::size_t>(j)] = ea;
    lmt[static_cast<std::size_t>(j + 6)] = eb;
  }
  return lmt;
}

// The formation: pair terms, axial and torsion, SLOC, A*SLOC*A' and the packed
// stiffness with LM. At input no report is made and no point set.
void form_stiffness(const EleCall& c, const Member& m, Formation kind) {
  bending_plane(c, m, kMyPlane, kind);
  bending_plane(c, m, kMzPlane, kind);
  axial_or_torsion(c, m, kFx, kind);
  axial_or_torsion(c, m, kMx, kind);
  shear_terms(m.real(kAxk), m.clen());

  Mat12 s{};
  Mat12 t{};
  Mat12 asat{};
  local_stiffness(m.real(kAxk), s);
  transformation(m, t);
  frame::congruence(t, s, asat);
  if (kv::trace('I')) base::prtmat(asat.data(), 12, 12, " ASAT ");
  const auto lmt = joint_equations(m);
  int n = 0;
  m.iw(kNedof) = frame::pack(asat, lmt, kv::rptr(m.izke()), n, m.ints(kLm), false);
  if (kind == Formation::input) m.iw(kNke) = n;
  keep_returned_terms(c.ielno, m.real(kAxk));
}

void stiffness_trace(const Member& m) {
  if (!kv::trace('H')) return;
  const auto lmt = joint_equations(m);
  const int nd = m.iw(kNedof);
  const frame::KgData kg = frame::kgdata();
  fio::write_list(6, "LMT=", std::span<const std::int32_t>(lmt.data() + 1, 12));
  fio::write_list(6, "IELDOF", nd);
  fio::write_list(6, "LM =", std::span<const std::int32_t>(m.ints(kLm), static_cast<std::size_t>(nd)));
  frame::print_packed(kv::rptr(m.izke()), nd, "ELEMENT STIFFNESS");
  fio::write_list(6, "KGDATA:", kg.source, kg.form, kg.use, " PKG:", static_cast<float>(m.rw(kPkg)));
}

// The re-form test of option 3: a committed (or trial) material state that
// differs from the one the stiffness was formed with.
bool stiffness_changed(const Member& m, bool trial) {
  for (const Plane& pl : {kMyPlane, kMzPlane}) {
    const HingeModel* h = pair_model(m, pl.ca, pl.cb);
    if (h != nullptr && h->pair_changed != nullptr && h->pair_changed(pair_ends(m, pl, trial))) return true;
  }
  for (int comp : {kMx, kFx}) {
    const HingeModel* h = model_of(m, comp);
    if (h == nullptr || h->axial_changed == nullptr) continue;
    const float t = comp == kFx ? m.rw(kAxk) : m.rw(kTok);
    if (h->axial_changed(trial ? m.trial(comp) : m.committed(comp), *yldflg_word(m, comp), t)) return true;
  }
  return false;
}

void reserve_returned_terms(int ielno) { returned_table.reserve(ielno); }

void keep_returned_terms(int ielno, const float* t) {
  std::copy(t, t + kTermWords, returned_table.at(ielno).begin());
}

}  // namespace elements::beam_column::detail
