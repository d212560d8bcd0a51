/*
 * Holds the global blocks, each made on first use as a function-local static except CONTRL. It
 * also holds the sites where an element's effects on shared state happen. note_fault,
 * write_limit_file_head, raise_stop and stop_raised first offer the effect to this thread's pass
 * context and act only when none takes it. reset_globals returns every block to its start value,
 * and stop_run ends the run by throwing RunStop.
 */
#include "base/globals.h"

#include <algorithm>

#include "base/element_pass_context.h"
#include "base/node_tables.h"
#include "fio/fio.h"

namespace kv {

namespace detail {

std::array<std::int32_t, kContrlWords + 1> contrl_block{};
Titles* titles_block = nullptr;

// np[j] = 1 + j(j-1)/2, so j = 4 gives 7. Storing the pointer lets later titles() calls skip this
// function.
Titles& make_titles() {
  static Titles block = [] {
    Titles t;
    for (int j = 1; j <= kNPMAX + 1; ++j) t.np[static_cast<std::size_t>(j)] = 1 + j * (j - 1) / 2;
    return t;
  }();
  titles_block = &block;
  return block;
}

}  // namespace detail

Solsta& solsta() {
  static Solsta block;
  return block;
}

Stcase& stcase() {
  static Stcase block;
  return block;
}

RunState& run() {
  static RunState block;
  return block;
}

namespace {

FaultCount& faults() {
  static FaultCount block;
  return block;
}

}  // namespace

void note_fault(Fault kind, std::string_view text, long line) {
  // The context has the first say, before anything is counted, so a captured fault is counted only
  // when it is replayed.
  if (pass::Context* c = pass::context(); c != nullptr && c->fault(kind, text, line)) return;
  constexpr int kConsole = 1;
  constexpr int kInput = 5;
  const bool warning = kind == Fault::input_warning || kind == Fault::solution_warning;
  if (warning) {
    ++faults().warnings;
  } else {
    ++faults().errors;
  }
  if (text.empty()) return;
  if (kind == Fault::solution_warning) {
    auto& shown = run().step_warnings_shown;
    // A solution warning's text reaches the console once per RunState; repeats are counted but not
    // shown.
    if (std::find(shown.begin(), shown.end(), text) != shown.end()) return;
    shown.emplace_back(text);
  }
  const char* what = warning ? "WARNING" : "ERROR";
  const bool in_solution = kind == Fault::solution_error || kind == Fault::solution_warning;
  if (in_solution && run().command_line > 0) {
    // A solution's fault names the line of its command, so that the user
    // finds which of several solutions it was.
    fio::write(kConsole, "(' *** ',A,' IN THE COMMAND AT INPUT LINE',I6,': ',A)", what, run().command_line, text);
  } else if (in_solution || kind == Fault::stop) {
    fio::write(kConsole, "(' *** ',A,': ',A)", what, text);
  } else {
    // Without a given line, the record number last read on the input unit (5) is named.
    fio::write(kConsole, "(' *** ',A,' AT INPUT LINE',I6,': ',A)", what,
               line > 0 ? line : fio::record_number(kInput), text);
  }
}

const FaultCount& fault_count() { return faults(); }

void write_limit_file_head(int unit) {
  // Unit 49 uses slot 0 and any other unit slot 1. The flag is set only when no context took the
  // write.
  bool& written = run().limit_head_written[unit == 49 ? 0 : 1];
  if (written) return;
  if (pass::Context* c = pass::context(); c != nullptr && c->shared(pass::Shared::limit_file_head, unit)) return;
  written = true;
  fio::write_record(unit, std::string(6, ' ') + "RELEASE NO." + "   IELNO" + "    FLP" + "    AXIAL(FT1)" +
                              std::string(5, ' ') + "MOMENT(FT5)" + "  ROTATION(RT5)" + std::string(8, ' ') + "ISTEP");
}

void raise_stop() {
  if (pass::Context* c = pass::context(); c != nullptr && c->stop()) return;
  // Or-ing keeps the word's other bits.
  ctl(kISTOP) |= 1;
}

bool stop_raised() {
  if (pass::Context* c = pass::context(); c != nullptr) c->read_stop();
  return (ctl(kISTOP) & 1) != 0;
}

std::string fault_count_line() {
  const FaultCount& f = faults();
  // Two errors and one warning give each count right-aligned in six columns.
  if (f.errors == 0 && f.warnings == 0) return " *** NO ERROR OR WARNING MESSAGES";
  return fio::format("(' ***',I6,' ERROR AND',I6,' WARNING MESSAGES: SEE THE OUTPUT FILE')", f.errors, f.warnings);
}

void reset_globals() {
  contrl().fill(0);
  Titles fresh;
  for (int j = 1; j <= kNPMAX + 1; ++j) fresh.np[static_cast<std::size_t>(j)] = 1 + j * (j - 1) / 2;
  // The fresh values are assigned into the existing block, so titles_block stays valid.
  titles() = fresh;
  solsta() = Solsta{};
  stcase() = Stcase{};
  run() = RunState{};
  faults() = FaultCount{};
  base::set_equation_order({});
}

void stop_run(int status, std::string_view message) {
  throw RunStop{status, std::string(message)};
}

}  // namespace kv
