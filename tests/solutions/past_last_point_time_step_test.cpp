// "SOL" 2 as the time step halves, for springs that are shaken past the last
// point of their backbone and turn back from there: the mass of
// tests/cases/bend1_past_last_point.dat (0.633 on a spring of 1 in, a 1 Hz
// sine of 0.05 g for 2 s, then 2 s at rest) on TAKEDA, BEND1 and SHEAR1
// springs. The history must settle: at DT/8 and DT/128 it stays within
// 0.5 % of the swing of that at DT/32. (Near a turn the steps are a few float
// spacings long; the springs stayed on their plateau there and unloaded late,
// 2-4 % off at DT/128.)
//
// The type-3 wall of tests/cases/shear1_wall_shaken.dat, whose SHEAR1 shear
// spring reloads onto the first backbone point of a side that has not
// yielded and goes on past it, settles likewise: where the reloading branch
// reaches that point's stress lies a few float spacings before or after its
// strain, differently at each time step, and the branch taken from there
// must not depend on it (DT 0.01, DT/8, DT/64 and DT/128 against DT/32).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// A deck's time history (steps of 0.01 s to `end`, printed every 20) run at
// DT = 0.01 / f, printed every 20 f steps (the same times at every DT).
std::string at_time_step(std::string text, const std::string& count, const std::string& end, int f) {
  const std::string timing = "20 0 " + count + " F\n0.0 0.01 " + end + " 386.4";
  const std::size_t t = text.find(timing);
  if (t == std::string::npos) return {};
  std::ostringstream repl;
  repl << 20 * f << " 0 " << count << " F\n0.0 " << 0.01 / f << " " << end << " 386.4";
  text.replace(t, timing.size(), repl.str());
  return text;
}

// The second structure of the deck (the shaken spring) with its material set
// replaced, at DT = 0.01 / f.
std::string shaken_deck(const std::string& set, int f) {
  std::string text = kvtest::read_file(kvtest::case_path("bend1_past_last_point.dat"));
  const std::size_t first = text.find("STR");
  text = text.substr(text.find("STR", first + 3));
  const std::string bend1 = "BEND1 3 0 0.1 0.0\n10.0 12.0 13.0\n0.1 0.5 1.0\n";
  const std::size_t at = text.find(bend1);
  if (at == std::string::npos) return {};
  text.replace(at, bend1.size(), set);
  return at_time_step(text, "401", "4.00", f);
}

// The X displacement of a joint at each multiple of 0.2 s (a report may also
// print the step where a spring first yields, which falls elsewhere at each
// time step).
std::vector<double> history(const std::string& out, int joint) {
  std::vector<double> u;
  std::istringstream in(out);
  std::string line;
  bool in_block = false;
  while (std::getline(in, line)) {
    if (line.find("GCS DISPLACEMENTS") != std::string::npos) {
      const std::size_t at = line.find("TIME:");
      in_block = line.find("MAXIMUM") == std::string::npos && at != std::string::npos;
      if (in_block) {
        const double periods = std::stod(line.substr(at + 5)) / 0.2;
        in_block = std::fabs(periods - std::round(periods)) < 1e-3;
      }
      continue;
    }
    if (!in_block) continue;
    const std::vector<double> n = kvtest::row_numbers(line);
    if (n.size() >= 2 && n[0] == static_cast<double>(joint)) {
      u.push_back(n[1]);
      in_block = false;
    }
  }
  return u;
}

// The printed histories of `joint` in the decks deck_at(f) gives for each
// time-step divisor f (each must end with status 0 and `points` prints; the caller stops on a failure before comparing).
std::vector<std::vector<double>> histories(const std::function<std::string(int)>& deck_at,
                                           std::initializer_list<int> divisors, const std::string& name, int joint,
                                           std::size_t points) {
  std::vector<std::vector<double>> runs;
  for (const int f : divisors) {
    SCOPED_TRACE(f);
    const std::string deck = deck_at(f);
    EXPECT_FALSE(deck.empty());
    const auto r = kvtest::run_deck(deck, name + std::to_string(f), 120);
    EXPECT_EQ(r.status, 0) << r.console;
    runs.push_back(history(r.output, joint));
    EXPECT_EQ(runs.back().size(), points) << r.output;
  }
  return runs;
}

// Every run within 0.5 % of the swing of the first.
void expect_settled(const std::vector<std::vector<double>>& runs, double least_swing) {
  const std::vector<double>& ref = runs[0];
  double swing = 0.0;
  for (const double u : ref) swing = std::max(swing, std::fabs(u));
  EXPECT_GT(swing, least_swing);
  for (std::size_t k = 1; k < runs.size(); ++k) {
    for (std::size_t i = 0; i < ref.size(); ++i) {
      EXPECT_NEAR(runs[k][i], ref[i], 0.005 * swing) << "run " << k << " print " << i;
    }
  }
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
    const auto runs = histories([&m](int f) { return shaken_deck(m.set, f); }, {32, 8, 128}, "past_last_point_dt", 2, 20);
    ASSERT_FALSE(HasFailure());
    // The mass goes past the last point (0.5 in for TAKEDA, 1.0 for the others).
    expect_settled(runs, 1.0);
  }
}

TEST(PastLastPointTimeStep, ShakenWallWithShear1SettlesAsTheTimeStepHalves) {
  const std::string text = kvtest::read_file(kvtest::case_path("shear1_wall_shaken.dat"));
  const auto runs = histories([&text](int f) { return at_time_step(text, "201", "2.00", f); }, {32, 1, 8, 64, 128},
                              "shear1_wall_dt", 1, 10);
  ASSERT_FALSE(HasFailure());
  // The shear spring goes well past its first point (0.1 in of shear displacement).
  expect_settled(runs, 1.5);
}

}  // namespace
