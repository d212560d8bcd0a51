#include "members/registration.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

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

// By element: whether its member's working words are its committed ones as
// they stand (kept, and not determined since): its next determination has
// nothing to copy back. One byte an element, so that elements determined on
// several threads at once each touch only their own; the set-up of a member
// (serial) sizes it.
std::vector<unsigned char>& clean_members() {
  static std::vector<unsigned char> clean;
  return clean;
}

void mark_clean(int ielno) {
  auto& clean = clean_members();
  const auto n = static_cast<std::size_t>(ielno);
  if (n >= clean.size()) clean.resize(n + 1, 0);
  clean[n] = 1;
}

// Whether the member was clean; it is not from now on.
bool take_clean(int ielno) {
  auto& clean = clean_members();
  const auto n = static_cast<std::size_t>(ielno);
  if (n >= clean.size() || clean[n] == 0) return false;
  clean[n] = 0;
  return true;
}

// The loose words of a set of the family whose keeping loose_of serves.
LooseWords loose_words(LooseWordsOf loose_of, const float* prop) {
  LooseWords loose;
  if (loose_of != nullptr) loose_of(prop, loose);
  return loose;
}

void keep_clean(int ielno, float* prop, LooseWordsOf loose_of) {
  keep_committed(prop, loose_words(loose_of, prop));
  mark_clean(ielno);
}

void begin_state(int ielno, float* prop, LooseWordsOf loose_of) {
  const LooseWords loose = loose_words(loose_of, prop);
  if (!take_clean(ielno)) restore_committed(prop, loose);
  hold_notices(ielno);
  begin_restartable(ielno, prop, loose);
}

void end_state(int ielno, bool ends) {
  end_restartable();
  if (ends) drop_notices(ielno);
  release_notices();
}

void commit(int ielno, float* prop, LooseWordsOf loose_of) {
  emit_notices(ielno);
  keep_clean(ielno, prop, loose_of);
}

// Every family keeps its member the same way: its set's words and their copy
// (but the loose words of the family's record, if it names them).
template <LooseWordsOf Loose>
constexpr elements::stability::MemberKeeping kKeeping{
    [](int ielno, float* prop) { begin_state(ielno, prop, Loose); }, end_state,
    [](int ielno, float* prop) { commit(ielno, prop, Loose); }, [](int ielno, float* prop) { keep_clean(ielno, prop, Loose); },
    solution_ends};

void enter(const MemberType& t, const elements::stability::MemberKeeping* keeping) {
  materials::register_material(t.material);
  elements::stability::register_section_family({t.material.code, t.events, t.energy, keeping});
}

template <std::size_t... I>
void enter_listed(std::index_sequence<I...>) {
  (enter(kMemberTypes[I], &kKeeping<kMemberTypes[I].loose_words>), ...);
}

}  // namespace

void register_member_types() { enter_listed(std::make_index_sequence<std::size(kMemberTypes)>{}); }

}  // namespace members
