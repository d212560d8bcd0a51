// An "R/CONCRETE1" member driven where its state leaves the number range, so
// that the step ends the solution: that step is thrown away, so nothing of
// it may read as a result. Its members' trial states (the limit states,
// crushing, strains and curvatures they met on the way), its step report
// and energies stay out of the output; only the end is told, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using kvtest::replaced;

// The largest magnitude of a number on an output line that names a strain
// or a curvature: no state of a section reaches 1.0 of either.
double largest_strain_or_curvature(const std::string& out) {
  double largest = 0.0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.find("STRAIN") == std::string::npos && line.find("CURVATURE") == std::string::npos) continue;
    // The echo of the deck's own lines (its comment) is input.
    if (line.find(": /") != std::string::npos) continue;
    // The set-up echo of the concrete laws names their strains; they are input.
    if (line.find("Ultimate compression strain") != std::string::npos ||
        line.find("Strain at peak stress") != std::string::npos)
      continue;
    for (const double v : kvtest::row_numbers(line)) largest = std::max(largest, std::fabs(v));
  }
  return largest;
}

TEST(RcEndedStep, TheStepThatEndsTheSolutionReportsNothing) {
  struct Row {
    const char* name;
    std::string deck;
    const char* end;         // the one error the console counts
    const char* step_report; // the heading of the ended step's report
  };
  const std::string column = kvtest::read_file(kvtest::case_path("rc_member_sol4_shortened_in_one_step.dat"));
  const std::string shaken = kvtest::read_file(kvtest::case_path("rc_member_sol2_guided_sine.dat"));
  const Row rows[] = {
      // Shortened by 1E36 in one step: its end forces leave the number range.
      {"forces beyond the range", replaced(column, "FZ -1.0E30", "FZ -1.0E36"),
       "SOLUTION ABORTED: AN ELEMENT FORCE IS NOT FINITE", "STEP:    1 FACTOR"},
      // Shortened by 1E30: its fibres crush at strains of 1E28 and it has no
      // stiffness left.
      {"no usable stiffness", column, "SOLUTION ENDS: STABILITY ELEMENT     1 HAS NO USABLE STIFFNESS",
       "STEP:    1 FACTOR"},
      // The guided column shaken at a million times its ground motion: its
      // first step's forces leave the number range.
      {"shaken beyond the range", replaced(shaken, "\n1 0.1 0.0 0.01 F\n", "\n1 1.0E5 0.0 0.01 F\n"),
       "SOLUTION ABORTED: AN ELEMENT FORCE IS NOT FINITE", "STEP:     1,  TIME"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto r = kvtest::run_deck(row.deck, "rc_ended_step", 60);
    EXPECT_EQ(r.status, 2) << r.console;
    EXPECT_NE(r.console.find(row.end), std::string::npos) << r.console;
    EXPECT_NE(r.console.find("***     1 ERROR AND     0 WARNING"), std::string::npos) << r.console;
    for (const char* result : {"REACHES", "ULTIMATE", "AVERAGE CONCRETE STRAIN", "NO STIFFNESS LEFT", "EXCEEDS ECU",
                               "ENERGY IS NOT FINITE", row.step_report}) {
      EXPECT_EQ(r.output.find(result), std::string::npos) << result;
    }
    EXPECT_LT(largest_strain_or_curvature(r.output), 1.0);
  }
}

}  // namespace
