// The two-storey R/C frame of rc_member_sol4_two_storey_frame.dat pushed
// sideways after its gravity load. The first sway step turns an end moment
// of the beams' end segments through zero; a segment must not jump there
// from its section's mean moment to its stepped one, or the member's passes
// go round a cycle and the step ends out of equilibrium. The oracle: every
// step in equilibrium, and the base shear at the roof's 2.6 in the same
// (within 0.5 %) whatever the number of steps that reach it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace {

// The deck with every `from` replaced by `to`.
std::string every(std::string text, const std::string& from, const std::string& to) {
  EXPECT_NE(text.find(from), std::string::npos) << from;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The base shear (less the FX reactions of nodes 1 and 2) at the last
// printed step.
double last_base_shear(const std::string& out) {
  std::istringstream in(out);
  bool table = false;
  double shear = NAN, sum = 0.0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("GCS RESTRAINT REACTIONS,") != std::string::npos && line.find("STEP:") != std::string::npos) {
      table = true;
      sum = 0.0;
      continue;
    }
    if (!table) continue;
    const auto v = kvtest::row_numbers(line);
    if (v.size() != 7) continue;
    sum -= v[1];
    if (v[0] == 2.0) {
      shear = sum;
      table = false;
    }
  }
  return shear;
}

struct Push {
  int steps;                // steps to the roof's push
  const char* unbal;
  const char* to;           // the push's roof displacement
};

class RcFrameDeck : public ::testing::TestWithParam<const char*> {};

TEST_P(RcFrameDeck, EveryPushStepEndsInEquilibriumAndTheBaseShearDoesNotDependOnTheSteps) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol4_two_storey_frame.dat"));
  const std::string segments = std::string(" 0 ") + GetParam() + " 0.0 0.0 ";
  const std::string frame = every(deck, " 0 8.0 0.0 0.0 ", segments);
  double reference = NAN;
  // UNBAL T or F: one history (the F push to 2.6 in against the T ones).
  for (const Push& p : {Push{520, "T", "2.6"}, Push{130, "T", "2.6"}, Push{260, "T", "2.6"}, Push{260, "F", "2.6"},
                        Push{400, "F", "4.0"}}) {
    SCOPED_TRACE(std::to_string(p.steps) + " steps to " + p.to + " in, UNBAL " + p.unbal);
    std::string text = kvtest::replaced(frame, "'PUSH' 2.6 0.0 0.0 130",
                                        std::string("'PUSH' ") + p.to + " 0.0 0.0 " + std::to_string(p.steps));
    text = kvtest::replaced(text, "0 13 0 T 0.0", "0 " + std::to_string(p.steps / 10) + " 0 " + p.unbal + " 0.0");
    if (std::string(p.unbal) == "F") text = kvtest::replaced(text, "0 10 0 T 0.0", "0 10 0 F 0.0");
    const auto r = kvtest::run_deck(text, "rc_frame", 120);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
    EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
    if (std::string(p.to) != "2.6") continue;
    const double shear = last_base_shear(r.output);
    if (std::isnan(reference)) reference = shear;
    EXPECT_GT(shear, 30000.0);
    EXPECT_NEAR(shear, reference, 0.005 * std::fabs(reference));
  }
}

INSTANTIATE_TEST_SUITE_P(EndSegments, RcFrameDeck, ::testing::Values("8.0", "2.0"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param[0] == '8' ? "Eight" : "Two") + "InchEnds";
                         });

}  // namespace
