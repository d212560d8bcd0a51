// Node sections run end to end: what the structure input keeps of them shows
// in the solution's results.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

// A floor constraint of a plane frame whose out-of-plane components are
// restrained at every node loses nothing: no warning, and the two cantilever
// columns (EI = 2.9E9, 100 high) share the floor load of 1000 lb, each
// swaying 500 x 100^3 / 3EI with base reactions -500 and -500 x 100.
TEST(NodeDecks, FloorOfAPlaneFrameConstrainsWithoutWarnings) {
  const std::string deck = kvtest::read_file(kvtest::case_path("floor_constraint_plane_frame.dat"));
  const kvtest::RunResult r = kvtest::run_deck(deck, "floor_plane");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("NO ERROR OR WARNING MESSAGES"), std::string::npos) << r.console;
  EXPECT_EQ(r.output.find("IS RESTRAINED, CONSTRAINT"), std::string::npos) << r.output;
  for (const char* line : {"         3  5.747126E-02   0.000000E+00", "         4  5.747126E-02   0.000000E+00",
                           "         1 -5.0000000E+02  0.0000000E+00  0.0000000E+00  0.0000000E+00 -5.0000000E+04",
                           "         2 -5.0000000E+02  0.0000000E+00  0.0000000E+00  0.0000000E+00 -5.0000000E+04"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

}  // namespace
