// MATDSP: set check, property record, type word, page header, debug switch,
// and the call of the type's driver through the registration table.
#include "materials/matdsp.h"

#include <cmath>
#include <cstddef>

#include "base/globals.h"
#include "base/storage.h"
#include "fio/fio.h"
#include "materials/material_model.h"
#include "materials/model_results.h"

namespace materials {

namespace {

// The section materials keep their record length as a real in PROP(29).
constexpr int kSectionLengthWord = 29;

// A real used as a count: truncated toward zero, kept inside int range (a
// record word that was never written may hold anything).
int truncate_count(float x) {
  if (!(x > -2.0e9f && x < 2.0e9f)) return 0;
  return static_cast<int>(x);
}

}  // namespace

void matdsp(MatCall& c, int& prev_type, int page_print, int& type) {
  if (c.set < 1 || c.set > kv::ctl(kv::kNMAT)) {
    fio::write(6, "(5X,'********************',' ER','ROR, INVALID MATERIAL PROP.#',I5,/,"
                  "5X,'CORRECT INPUT..........')", c.set);
    c.nstate = 0;
    type = 0;
    return;
  }

  const std::int64_t rec = kv::izm(kv::ctl(kv::kMATPTR) + c.set);
  if (c.iopt == kOptRead) {
    kv::izm(rec) = type;
  } else {
    type = kv::izm(rec);
  }

  c.new_type = (type != prev_type);
  if (c.new_type && (page_print & 1) != 0) kv::page_header(6);

  c.di = 0.0f;
  c.debug = kv::trace('K');
  c.prop = rec + 1;

  const MaterialType* t = material_type(type);
  if (MatDriver drv = t != nullptr ? t->driver : nullptr) {
    const bool section = t->section;
    if (section) c.nprop = truncate_count(kv::rzm(c.prop + kSectionLengthWord - 1));
    drv(c);
    if (section) c.nprop = truncate_count(kv::rzm(c.prop + kSectionLengthWord - 1));
    // An ultimate deformation near the bottom of the float range gives an
    // index beyond it, whichever model formed it.
    if (c.iopt == kOptDamage) c.di = held_in_range(c.di);
  } else {
    // During the structure input the set itself is what is missing.
    if (c.ielno < 0)
      fio::write(6, "(' MATERIAL ',I6,' IS NOT AVAILABLE')", c.set);
    else
      fio::write(6, "(' ELEMENT ',I6,' IS NOT AVAILABLE')", c.ielno);
    c.error = -1;
  }

  prev_type = type;
}

namespace {

void store_model_results(MatCall& c, const MaterialModel& m) {
  if (m.results_words != nullptr) {
    store_results(c, state_words(c), *m.results_words);
  } else if (m.results != nullptr) {
    m.results(c);
  }
}

void determine_state(MatCall& c, const MaterialModel& m) {
  if (m.still_step_nothing && c.d == c.dl) return;
  if (m.step.dp != 0) {
    float* s = state_words(c);
    s[m.step.dp] = c.p - c.pl;
    s[m.step.dd] = c.d - c.dl;
  }
  if (m.failure.max_duc != 0)
    c.failed = past_failure(prop_words(c)[m.failure.max_duc], state_words(c)[m.failure.duct]);
  if (m.state != nullptr) m.state(c);
  if (m.peak != nullptr) track_peak(state_words(c), *m.peak, c.p, c.d);
  if (m.state_then_results) store_model_results(c, m);
}

}  // namespace

void run_model(MatCall& c, const MaterialModel& m) {
  const bool in_range = c.iopt >= kOptNState && c.iopt <= kOptDamage;
  const bool reading = c.iopt == kOptRead || (!in_range && m.other_options_read);
  if (m.count == StateCount::every_option || (m.count == StateCount::unless_reading && !reading) ||
      (m.count == StateCount::option0_only && c.iopt == kOptNState))
    c.nstate = m.nstate_of != nullptr ? m.nstate_of(c) : m.nstate;
  if (reading) {
    if (m.read != nullptr) m.read(c);
    return;
  }
  switch (c.iopt) {
    case kOptInit:
      if (m.init != nullptr) m.init(c);
      if (m.init_then_state) determine_state(c, m);
      return;
    case kOptState:
      determine_state(c, m);
      return;
    case kOptResults:
      store_model_results(c, m);
      return;
    case kOptDamage:
      if (m.damage != nullptr) m.damage(c);
      return;
    default:  // option 0, and an option outside 0-5 that reads nothing
      return;
  }
}

void set_read_failed(int set, fio::Status status) {
  if (status == fio::Status::end) {
    fio::write(6, "(1X,'END OF INPUT FILE WHILE READING MATERIAL SET',I5)", set);
  } else {
    // Show the record the read stopped in: one record back is its start.
    std::string line;
    fio::backspace(5);
    if (fio::read_record(5, line) != fio::Status::ok) line.clear();
    fio::write(6, "(1X,'UNREADABLE VALUE IN MATERIAL SET',I5,':',/,1X,A)", set, line);
  }
  kv::stop_run(1, "ERROR IN MATERIAL INPUT");
}

}  // namespace materials
