// The routines of a material model and the option protocol that calls them.
//
// Every driver (MATxx) answers the same six options; what a model does at
// each is listed once in its MaterialModel and run_model() does the rest:
//   option 0  NSTATE only;
//   option 1  read, store and echo one set (read);
//   option 2  set up the copy given (init), then, for a model that says so,
//             option 3 on it;
//   option 3  the step's increments and the failure test where the model
//             keeps them, the rule (state), the peak, then option 4 where
//             the model says so;
//   option 4  results: the words named, or the model's routine;
//   option 5  damage index: the model's routine, else nothing (the
//             dispatcher's 0.0 stands).
// Options outside 0-5 read a set or do nothing, as the model says. A null
// routine does nothing.
#pragma once

namespace materials {

struct MatCall;
struct PeakWords;
struct ResultWords;

using MatRoutine = void (*)(MatCall&);

// When the protocol sets NSTATE.
enum class StateCount {
  every_option,     // before anything else, at every option
  unless_reading,   // at every option that does not read a set (the count
                    // is formed from the set's properties)
  option0_only,     // at option 0 alone (the reading routine may set it)
};

// The words where option 3 keeps the step's increments P - PL and D - DL
// before the rule runs (0: none).
struct StepWords {
  int dp = 0;
  int dd = 0;
};

// The failure test made before the rule (past_failure): the property word of
// MAXDUC and the state word of the ductility (0: no test).
struct FailureWords {
  int max_duc = 0;
  int duct = 0;
};

struct MaterialModel {
  int nstate = 0;                                // state words of one copy
  int (*nstate_of)(const MatCall&) = nullptr;    // the count when the set sizes it
  StateCount count = StateCount::every_option;
  bool other_options_read = false;               // an option outside 0-5 reads a set
  MatRoutine read = nullptr;                     // option 1
  MatRoutine init = nullptr;                     // option 2
  bool init_then_state = false;                  // option 2 goes on with option 3
  bool still_step_nothing = false;               // option 3 with D == DL does nothing
  StepWords step{};                              // option 3, before the rule
  FailureWords failure{};                        // option 3, before the rule
  MatRoutine state = nullptr;                    // option 3: the rule
  const PeakWords* peak = nullptr;               // option 3 keeps the peak here after the rule
  bool state_then_results = false;               // option 3 ends with option 4
  const ResultWords* results_words = nullptr;    // option 4 from these words ...
  MatRoutine results = nullptr;                  // ... or by this routine
  MatRoutine damage = nullptr;                   // option 5
};

// The option protocol, run_model(c, m), is in materials/model_protocol.h.

}  // namespace materials
