// The open wall of tests/cases/shear_wall_sol2_open_shear2_shaken.dat (a
// SHEAR2 shear spring under a mass of 100, its base shaken by a 1 Hz sine for
// 2 s, then 2 s at rest) in "SOL" 2 as the time step halves. The shaking
// drives the shear spring far out on the tail of its backbone; in the free
// vibration it turns back there and reverses in its pinched reloading. The
// response must not depend on the time step nor on UNBAL: DT 0.01 and 0.005
// within 2 % of the swing of DT/32 at every 0.2 s, UNBAL F within 1 % of T,
// and the energy balance closed within 1 % of the input at every print.
// At three times the sine the wall sways past 6 in without running off the
// end of its backbone at any time step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/energy_balance.h"
#include "support/test_support.h"

namespace {

// The deck at DT = 0.01 / f (printed at the same times), with the ground
// scaled by `scale` and UNBAL as given.
std::string shaken_wall(int f, const std::string& scale, const std::string& unbal) {
  std::string text = kvtest::read_file(kvtest::case_path("shear_wall_sol2_open_shear2_shaken.dat"));
  std::ostringstream timing;
  timing << 20 * f << " 0 401 F\n0.0 " << 0.01 / f << " 4.00 386.4";
  text = kvtest::replaced(text, "20 0 401 F\n0.0 0.01 4.00 386.4", timing.str());
  text = kvtest::replaced(text, "AVERAGE 0.0 F T", "AVERAGE 0.0 F " + unbal);
  return kvtest::replaced(text, "1 1.0 0.0 0.01 F", "1 " + scale + " 0.0 0.01 F");
}

// The X displacement of joint 1 at every print (0.2 s apart).
std::vector<double> top_history(const std::string& out) {
  std::vector<double> u;
  bool in_block = false;
  for (const std::string& line : kvtest::lines_of(out)) {
    if (line.find("GCS DISPLACEMENTS") != std::string::npos) {
      in_block = line.find("MAXIMUM") == std::string::npos && line.find("TIME:") != std::string::npos;
      continue;
    }
    if (!in_block) continue;
    const std::vector<double> n = kvtest::row_numbers(line);
    if (n.size() >= 2 && n[0] == 1.0) {
      u.push_back(n[1]);
      in_block = false;
    }
  }
  return u;
}

struct WallRun {
  std::vector<double> u;
  int status = -1;
};

WallRun shake(int f, const std::string& scale, const std::string& unbal) {
  SCOPED_TRACE("DT 0.01/" + std::to_string(f) + " UNBAL " + unbal);
  const kvtest::RunResult r = kvtest::run_deck(shaken_wall(f, scale, unbal), "shaken_shear2_wall", 120);
  EXPECT_EQ(r.status, 0) << r.console;
  // The balance closes at every print: within 1 % of the largest input so far.
  double most = 0.0;
  for (const kvtest::EnergyBalance& b : kvtest::energy_balances(r.output)) {
    most = std::max(most, std::fabs(b.input));
    EXPECT_NEAR(b.elastic + b.kinetic + b.plastic + b.damping, b.input, 0.01 * most);
  }
  EXPECT_GT(most, 0.0);
  return {top_history(r.output), r.status};
}

double swing_of(const std::vector<double>& u) {
  double s = 0.0;
  for (const double x : u) s = std::max(s, std::fabs(x));
  return s;
}

void expect_within(const std::vector<double>& u, const std::vector<double>& ref, double tol, const char* what) {
  ASSERT_EQ(u.size(), ref.size()) << what;
  for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(u[i], ref[i], tol) << what << ", print " << i;
}

struct Shaking {
  const char* scale;   // on the 0.02-g sine
  double least_swing;  // the top sways at least this far
};

TEST(ShakenShear2Wall, SettlesAsTheTimeStepHalvesWhateverTheUnbalance) {
  const Shaking cases[] = {{"1.0", 1.0}, {"3.0", 6.0}};
  for (const Shaking& c : cases) {
    SCOPED_TRACE(c.scale);
    const WallRun fine = shake(32, c.scale, "T");
    ASSERT_EQ(fine.u.size(), 21u);
    const double swing = swing_of(fine.u);
    EXPECT_GT(swing, c.least_swing);
    for (const int f : {1, 2}) {
      const WallRun t = shake(f, c.scale, "T");
      const WallRun uf = shake(f, c.scale, "F");
      expect_within(t.u, fine.u, 0.02 * swing, f == 1 ? "DT 0.01 against DT/32" : "DT 0.005 against DT/32");
      expect_within(uf.u, t.u, 0.01 * swing, "UNBAL F against T");
    }
  }
}

}  // namespace
