#include "members/registration.h"

#include <algorithm>
#include <array>

#include "members/member_notices.h"
#include "members/member_type.h"
#include "members/momcurv/mc_family.h"
#include "members/rc/rc_family.h"
#include "members/steel/steel_family.h"

namespace members {

namespace {

// Every section family's set types: a new family adds its descriptors here.
constexpr MemberType kMemberTypes[] = {
    steel::kStability1Member, steel::kStability2Member,
    rc::kConcrete1Member,     rc::kConcrete2Member,
    momcurv::kMomCurv1Member, momcurv::kMomCurv2Member,
};

// Members whose working words are their committed ones as they stand (kept,
// and not determined since): their next determination has nothing to copy
// back. A few slots serve; a member that finds none copies as before.
std::array<const float*, 64>& clean_members() {
  static std::array<const float*, 64> clean{};
  return clean;
}

void mark_clean(float* prop) {
  auto& clean = clean_members();
  if (std::find(clean.begin(), clean.end(), prop) != clean.end()) return;
  if (auto free = std::find(clean.begin(), clean.end(), nullptr); free != clean.end()) *free = prop;
}

void keep_clean(float* prop) {
  keep_committed(prop);
  mark_clean(prop);
}

void begin_state(int ielno, float* prop) {
  auto& clean = clean_members();
  if (auto it = std::find(clean.begin(), clean.end(), prop); it != clean.end()) {
    *it = nullptr;
  } else {
    restore_committed(prop);
  }
  hold_notices(ielno);
  begin_restartable(ielno, prop);
}

void end_state(int ielno, bool ends) {
  end_restartable();
  if (ends) emit_notices(ielno);
  release_notices();
}

void commit(int ielno, float* prop) {
  emit_notices(ielno);
  keep_clean(prop);
}

// Every family keeps its member the same way: its set's words and their copy.
constexpr elements::stability::MemberKeeping kKeeping{begin_state, end_state, commit, keep_clean, solution_ends};

}  // namespace

void register_member_type(const MemberType& t) {
  materials::register_material(t.material);
  elements::stability::register_section_family({t.material.code, t.events, t.energy, &kKeeping, t.static_one_pass});
}

void register_member_types() {
  for (const MemberType& t : kMemberTypes) register_member_type(t);
}

}  // namespace members
