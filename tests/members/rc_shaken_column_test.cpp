// An R/C column whose ends are held along it, shaken past yield at four step
// sizes: whatever the step, its section never carries more tension than its
// bars (3 + 3 of 1.0 in at 60,000 psi: 282,743 lb), and the solution ends for
// an axial force it cannot carry only when the section stands at that
// capacity (the sway stretching the held chord past the bars' yield), never
// for a force below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace {

constexpr double kBarTension = 6.0 * 3.14159265358979 / 4.0 * 60000.0;

std::string deck_at(double dt) {
  std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol2_shaken.dat"));
  const std::string from = "\n0.0 0.01 2.00 386.4\n";
  const std::size_t at = deck.find(from);
  EXPECT_NE(at, std::string::npos);
  char line[64];
  std::snprintf(line, sizeof line, "\n0.0 %g 2.00 386.4\n", dt);
  return deck.replace(at, from.size(), line);
}

// The largest tension (the axial force at the base, tension negative) the
// printed element forces hold.
double largest_tension(const std::string& out) {
  static const std::regex re(R"(\n +1 +1  FORCE +1 +(-?[0-9.]+E[-+][0-9]+))");
  double largest = 0.0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
    largest = std::max(largest, -std::stod((*it)[1]));
  return largest;
}

TEST(RcShakenColumn, CarriesNoMoreTensionThanItsBarsAndStopsOnlyAtThem) {
  for (double dt : {0.01, 0.005, 0.0025, 0.00125}) {
    SCOPED_TRACE(dt);
    const auto r = kvtest::run_deck(deck_at(dt), "rc_shaken", 300);
    EXPECT_LE(largest_tension(r.output), 1.001 * kBarTension);
    static const std::regex stop(R"(CANNOT CARRY ITS AXIAL FORCE +(-?[0-9.]+E[-+][0-9]+)\s*\n \*\*\* +\(THE NEAREST ITS SECTION CARRIES: +(-?[0-9.]+E[-+][0-9]+)\))");
    std::smatch m;
    if (std::regex_search(r.output, m, stop)) {
      // A stop: the section is at its bars' tension, and the member asks more.
      EXPECT_EQ(r.status, 2) << r.console;
      const double target = std::stod(m[1]), nearest = std::stod(m[2]);
      EXPECT_NEAR(nearest, kBarTension, 1e-3 * kBarTension);
      EXPECT_GT(target, nearest);
    } else {
      EXPECT_TRUE(r.status == 0 || r.status == 3) << r.console;
    }
  }
}

}  // namespace
