#include "members/registration.h"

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

void begin_state(int ielno, float* prop) {
  restore_committed(prop);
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
  keep_committed(prop);
}

// Every family keeps its member the same way: its set's words and their copy.
constexpr elements::stability::MemberKeeping kKeeping{begin_state, end_state, commit, keep_committed, solution_ends};

}  // namespace

void register_member_type(const MemberType& t) {
  materials::register_material(t.material);
  elements::stability::register_section_family({t.material.code, t.events, t.energy, &kKeeping, t.static_one_pass});
}

void register_member_types() {
  for (const MemberType& t : kMemberTypes) register_member_type(t);
}

}  // namespace members
