// "SOL" 2 as the time step halves, for springs that are shaken past the last
// point of their backbone and turn back from there: the mass of
// tests/cases/bend1_past_last_point.dat (0.633 on a spring of 1 in, a 1 Hz
// sine of 0.05 g for 2 s, then 2 s at rest) on TAKEDA, BEND1 and SHEAR1
// springs. The history must settle: at DT/8 and DT/128 it stays within
// 0.5 % of the swing of that at DT/32. (Near a turn the steps are a few float
// spacings long; the springs stayed on their plateau there and unloaded late,
// 2-4 % off at DT/128.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The second structure of the deck (the shaken spring) with its material set
// replaced and run at DT = 0.01 / f, printed every 20 f steps (the same
// times at every DT).
std::string shaken_deck(const std::string& set, int f) {
  std::string text = kvtest::read_file(kvtest::case_path("bend1_past_last_point.dat"));
  const std::size_t first = text.find("STR");
  text = text.substr(text.find("STR", first + 3));
  const std::string bend1 = "BEND1 3 0 0.1 0.0\n10.0 12.0 13.0\n0.1 0.5 1.0\n";
  const std::size_t at = text.find(bend1);
  if (at == std::string::npos) return {};
  text.replace(at, bend1.size(), set);
  const std::string timing = "20 0 401 F\n0.0 0.01 4.00 386.4";
  const std::size_t t = text.find(timing);
  if (t == std::string::npos) return {};
  std::ostringstream repl;
  repl << 20 * f << " 0 401 F\n0.0 " << 0.01 / f << " 4.00 386.4";
  text.replace(t, timing.size(), repl.str());
  return text;
}

// The displacement of node 2 at each printed step.
std::vector<double> history(const std::string& out) {
  std::vector<double> u;
  std::istringstream in(out);
  std::string line;
  bool in_block = false;
  while (std::getline(in, line)) {
    if (line.find("GCS DISPLACEMENTS") != std::string::npos) {
      in_block = line.find("MAXIMUM") == std::string::npos;
      continue;
    }
    if (!in_block) continue;
    const std::vector<double> n = kvtest::row_numbers(line);
    if (n.size() >= 2 && n[0] == 2.0) {
      u.push_back(n[1]);
      in_block = false;
    }
  }
  return u;
}

struct Model {
  const char* name;
  const char* set;
};

TEST(PastLastPointTimeStep, ShakenSpringSettlesAsTheTimeStepHalves) {
  const Model models[] = {
      {"TAKEDA", "TAKEDA 100.0 3.0 0.03 10.0 0.1 12.0 0.5 0.0\n"},
      {"BEND1", "BEND1 3 0 0.1 0.0\n10.0 12.0 13.0\n0.1 0.5 1.0\n"},
      {"SHEAR1", "SHEAR1 3 0 0.1 0.0\n10.0 12.0 13.0\n0.1 0.5 1.0\n"},
  };
  for (const Model& m : models) {
    SCOPED_TRACE(m.name);
    std::vector<std::vector<double>> runs;
    for (const int f : {32, 8, 128}) {
      const std::string deck = shaken_deck(m.set, f);
      ASSERT_FALSE(deck.empty());
      const auto r = kvtest::run_deck(deck, std::string("past_last_point_dt") + std::to_string(f), 120);
      ASSERT_EQ(r.status, 0) << r.console;
      runs.push_back(history(r.output));
      ASSERT_EQ(runs.back().size(), 21u) << r.output;
    }
    const std::vector<double>& ref = runs[0];
    double swing = 0.0;
    for (const double u : ref) swing = std::max(swing, std::fabs(u));
    // The mass goes past the last point (0.5 in for TAKEDA, 1.0 for the others).
    EXPECT_GT(swing, 1.0);
    for (std::size_t k = 1; k < runs.size(); ++k) {
      for (std::size_t i = 0; i < ref.size(); ++i) {
        EXPECT_NEAR(runs[k][i], ref[i], 0.005 * swing) << "run " << k << " print " << i;
      }
    }
  }
}

}  // namespace
