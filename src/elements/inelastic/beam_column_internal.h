// The beam-column family's internal declarations, shared by its files: the
// layout, limit codes, planes and term words, and the calls between the files.

#pragma once

#include "elements/inelastic/ie3dbeam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "base/globals.h"
#include "base/limit_claims.h"
#include "base/local_newton.h"
#include "elements/beam_frame.h"
#include "elements/element_common.h"
#include "elements/element_loads.h"
#include "elements/inelastic/beam_column.h"
#include "elements/inelastic/beam_column_element.h"
#include "elements/inelastic/hinge_model.h"
#include "elements/inelastic/mr_end.h"
#include "elements/local_axes.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "materials/matdsp.h"
#include "materials/pass_notes.h"
#include "materials/material_type.h"
#include "base/input_lines.h"
#include "base/matrix_print.h"
#include "base/node_tables.h"

namespace elements::beam_column::detail {

using namespace ie3dbeam;
using frame::at;
using frame::Mat12;
using frame::set_sym;
using frame::Vec12;

constexpr Layout kLayout{9, kA, kBase};
constexpr std::string_view kEndA = "END A   ";
constexpr std::string_view kEndB = "END B   ";
constexpr int kYieldPoint = 2;     // limit-state point of the first bending yield

// Limit codes of the element.
enum LimitCode : int {
  kFlpAxial = 1,
  kFlpTorsion = 2,
  kFlpMyA = 3,       // first yield of MY-A; 4, 5, 6 of MY-B, MZ-A, MZ-B
  kFlpFailMyA = 6,   // + failure mode 1..5: MY-A rotation capacity exceeded (7-11)
  kFlpFailMyB = 13,  // + failure mode: MY-B (14-18)
  kFlpShearA = 12,   // member shear at end A; 19 at end B
  kFlpJointA = 13,   // joint shear at end A; 20 at end B
  kFlpShearB = 19,
  kFlpJointB = 20,
};

constexpr int kJointValues = 7;  // J1..J7 of one end in JSDATA

// The joint dimensions of one end (J1..J7) leave a finite check: J3, J5, J6
// and the depth sum non-zero and J4 not negative.
inline bool joint_dimensions_usable(const float* js) {
  return js[2] != 0.0f && js[4] != 0.0f && js[5] != 0.0f && js[3] >= 0.0f && js[2] + js[4] != 0.0f;
}

// The model of each component, nullptr for a type no model carries.
inline const HingeModel* model_of(const Member& m, int comp) { return hinge_model(m.type_of(comp)); }

// The common model of a bending plane's two ends; nullptr when they differ.
inline const HingeModel* pair_model(const Member& m, int ca, int cb) {
  const HingeModel* h = model_of(m, ca);
  return h != nullptr && h == model_of(m, cb) ? h : nullptr;
}

inline Member member(const EleCall& c) { return Member{c.p, kLayout}; }

inline std::string_view end_label(int comp) { return comp == kMyA || comp == kMzA ? kEndA : kEndB; }

struct Status {
  std::array<char, 6> text;
  std::string_view view() const { return {text.data(), text.size()}; }
};
inline Status status_of(const Member& m) { return {flgchr(m.iw(kIyldst))}; }

inline void set_limit_point(int k, int ielno) { kv::claim_limit_point(k, ielno); }

using common::material_call;
using common::run_material;

// The stiffness terms AXK .. BZBB as the record lays them out: 14 words
// from kAxk, those of the record or a copy.
constexpr int kTermWords = 14;
using Terms = std::array<float, kTermWords>;
inline float& term(float* t, int word) { return t[word - kAxk]; }
inline float term(const float* t, int word) { return t[word - kAxk]; }

// A bending plane: its two components, its record terms and its names.
struct Plane {
  int ca, cb;
  int aa, ab, bb;
  std::string_view tag_a, tag_b;  // "MYA=", " MYB="
};
constexpr Plane kMyPlane{kMyA, kMyB, kByaa, kByab, kBybb, "MYA=", " MYB="};
constexpr Plane kMzPlane{kMzA, kMzB, kBzaa, kBzab, kBzbb, "MZA=", " MZB="};

// The words that keep the state a component's stiffness was formed with:
// its hinge tangent (bending ends) and its yield flag.
inline float* htan_word(const Member& m, int comp) { return m.real(kHtan + comp - 1); }
inline float* yldflg_word(const Member& m, int comp) {
  return m.real(kYldFlg + kFlagPlace[static_cast<std::size_t>(comp)] - 1);
}

// What a formation is for: the input pass (no report, no limit point), a
// step's start from the committed states (first yields reported), or a
// step loop's iteration from the trial states (the terms and the record of
// the state they were formed with only: no status, report or message).
enum class Formation { input, committed, trial };

// Where option 4 leaves the trial plastic rotation of bending end k for the
// commit: an end whose model gives its deformation from its hinge rotation
// reads the committed one (PLROT) during the step and keeps no yield flag, so
// its flag word holds the trial; any other end's PLROT is not read within a
// step and takes the trial itself.
inline float* trial_plastic_word(const Member& m, int k, const HingeModel& h) {
  return h.end_deformation != nullptr ? yldflg_word(m, k) : m.real(kPlrot) + (k - 1);
}

// A component driven through its material from its committed state, force
// qk in: what the material returns, and the deformations it was given.
struct Driven {
  float q = 0.0f;
  float d = 0.0f;
  float dl = 0.0f;
  bool failed = false;
};

// Inline in the step loop: it runs for every component of every member.
[[gnu::always_inline]] inline Driven drive_component(const EleCall& c, const Member& m, int k, float qk, float d,
                                                    float dl) {
  const int dof = kComponentDof[static_cast<std::size_t>(k)];
  materials::MatCall mc = material_call(c.ielno, m.iw(kMatSet + k - 1), materials::kOptState, m.trial_index(k));
  mc.p = qk;
  mc.pl = m.real(kFl)[dof - 1];
  mc.d = d;
  mc.dl = dl;
  run_material(mc);
  return {mc.p, d, dl, mc.failed};
}

// The deformations of a bending end whose hinge has rotated th (trial) from
// its plastic rotation, under the force qk.
[[gnu::always_inline]] inline void end_deformations(const Member& m, int k, const HingeModel* h, float qk, float th,
                                                   float& d, float& dl) {
  const int dof = kComponentDof[static_cast<std::size_t>(k)];
  const float* ul = m.real(kUl);
  const float* dul = m.real(kDul);
  const float ql = m.real(kFl)[dof - 1];
  const float thl = m.real(kPlrot)[k - 1];
  if (h == nullptr || h->end_deformation == nullptr ||
      !h->end_deformation(m.committed(k), qk, ql, th, thl, m.clen(), d, dl)) {
    d = ul[dof - 1] + dul[dof - 1];
    dl = ul[dof - 1];
  }
}

// The span loads of a member in a stepped load pattern ("SOL" 4): their
// equivalent end loads q (the negated fixed-end forces, local), the factor
// the member carries after the step and the step's share of it. Their work
// on the displaced ends goes with the end actions into the energies.
struct SpanLoads {
  bool loaded = false;
  float total = 0.0f;
  float step = 0.0f;
  Vec12 q{};
  Vec12 carried{};  // q times total
  const float* at_total() const { return loaded ? carried.data() : nullptr; }
};

// beam_column_element.cpp: the set-up.
Interaction interaction_site(const EleCall& c, const Member& m, const EndActions& f, bool trial = false);

// beam_column_stiffness.cpp: the tangent formation.
void local_stiffness(const float* t, Mat12& s);
frame::Positions positions(const Member& m);
void transformation(const Member& m, Mat12& t);
std::array<std::int32_t, 13> joint_equations(const Member& m);
void form_stiffness(const EleCall& c, const Member& m, Formation kind);
void stiffness_trace(const Member& m);
bool stiffness_changed(const Member& m, bool trial);
// The terms of the tangent an element last returned (option 3 packs them into
// its matrix): its state determination measures its unbalance against them.
// An element none were kept for returned its record's terms.
// Per element number (read in every state determination, so inline).
inline common::ElementSideTable<kTermWords> returned_table;
void reserve_returned_terms(int ielno);
void keep_returned_terms(int ielno, const float* t);
inline const float* returned_terms(int ielno, const float* record) {
  const float* t = returned_table.find(ielno);
  return t != nullptr ? t : record;
}

// beam_column_state.cpp: the state determination.
void state(EleCall& c, const Member& m);

// beam_column_series.cpp: the series hinge planes.
bool series_plane(const EleCall& c, const Member& m, const Plane& pl, const HingeModel& h, const float* terms,
                  std::array<float, 7>& q, const std::array<float, 5>& theta, std::array<Driven, 7>& out);

// beam_column_events.cpp: report lines, energies and the commit.
void force_heading(std::string_view subtitle);
void end_lines(const Member& m, int ielno, int lc, const float* d, const float* f);
void yield_report(const Member& m, int ielno, int k, std::string_view what, bool at_end);
SpanLoads span_loads(int ielno, const Member& m, const StepMode& mode);
float strain_energy(const Member& m, const float* span, bool elastic);
float step_work(const Member& m, const SpanLoads& span);
void commit(EleCall& c, const Member& m);

}  // namespace elements::beam_column::detail
