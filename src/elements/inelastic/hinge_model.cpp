// The hinge registry of the beam-column and the pieces its models share
// (the library's list is in elements/hinges/hinge_registry.cpp).
#include "elements/inelastic/hinge_model.h"

#include "base/globals.h"
#include "base/type_registry.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "materials/material_type.h"

namespace elements::beam_column {

namespace {

using Registry = kv::TypeRegistry<HingeModel, materials::kMaxMaterialType>;

// Function-local static, so the registry is constructed on first use by whichever registration
// runs first.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

// Keeps every in-range material code a valid index into hinge_models.
static_assert(materials::kMaxMaterialType < kHingeCodes);

void register_hinge_model(const HingeModel& model) {
  registry().add(model);
  // The table takes the registry's own entry for the code, so registering a code again repoints
  // it; out-of-range codes are added without a table entry.
  if (Registry::in_range(model.code))
    hinge_models[static_cast<std::size_t>(model.code)] = registry().find(model.code);
}

void interaction_message(int ielno, std::string_view what, int iafag) {
  fio::write(6, "(1X,'* ELEMENT ',I5,A,'AT STEP ',A,' IAFAG=',I5,' *')", ielno, what, fio::int_field(kv::solsta().istep, 5), iafag);
}

PairForm flexibility_form(const PairEnds& ends, float ta, float tb, float ea, float eb, bool usable, float& fa,
                          float& fb) {
  PairForm form;
  *ends.tangent_a = ta;
  *ends.tangent_b = tb;
  if (!usable) {
    form.no_terms = true;
    return form;
  }
  fa = hinge_flexibility(ta, ea);
  fb = hinge_flexibility(tb, eb);
  // A reduced member keeps status false: only the full member's status bits are set, each end
  // inelastic when its flexibility is nonzero.
  if (!ends.reduced) {
    form.status = true;
    form.inelastic_a = fa != 0.0f;
    form.inelastic_b = fb != 0.0f;
  }
  return form;
}

}  // namespace elements::beam_column
