// A portal whose members are stiff along their axes: two columns 144 in, a
// beam 240 in, 10,000 lb of wind at one top corner. The beam hands half the
// wind on to the far column: its axial force is 5,000 lb by statics (the
// columns alike and their tops held together, each takes half the shear;
// at an area of 2.0E4 the beam's stretch leaves 4,999.95), whatever the
// area, the member type and the steps the load is applied in. The force is
// EA/L times the difference of two nearly equal end displacements: taken
// from float values it is their rounding, and in steps that rounding adds up.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "solution_harness.h"
#include "support/test_support.h"

namespace {

enum class Member { beam3d, ie3dbeam, mr_end };

struct RigidCase {
  Member member;
  const char* area;
  int steps;  // 0: "SOL" 1, else "SOL" 4 in this many steps
  // Every length times 10 and every force times 1000: the force scales by
  // 1000 and nothing else changes.
  bool rescaled = false;
};

void PrintTo(const RigidCase& c, std::ostream* os) {
  static const char* const kNames[] = {"3D-BEAM", "IE3DBEAM", "MR_END"};
  *os << kNames[static_cast<int>(c.member)] << " area " << c.area << " steps " << c.steps
      << (c.rescaled ? " rescaled" : "");
}

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6E", v);
  return b;
}

std::string portal_deck(const RigidCase& c) {
  const double lr = c.rescaled ? 10.0 : 1.0;    // deck lengths per inch
  const double fr = c.rescaled ? 1000.0 : 1.0;  // deck forces per pound
  const double stress = fr / (lr * lr);
  const double area = std::stod(c.area) * lr * lr;
  const double e = 29.0e6 * stress;
  const double g = 11.2e6 * stress;
  const double l4 = lr * lr * lr * lr;
  std::string d = "STR\n'PORTAL OF AXIALLY STIFF MEMBERS'\n4 1 1 0 0 1.0\n";
  d += "1 0.0 0.0 0.0 1 0\n";
  d += "2 0.0 0.0 " + num(144.0 * lr) + " 1 0\n";
  d += "3 " + num(240.0 * lr) + " 0.0 " + num(144.0 * lr) + " 1 0\n";
  d += "4 " + num(240.0 * lr) + " 0.0 0.0 1 0\n";
  d += "1.0 0.0 0.0 0.0 1.0 0.0\n1 1 1 1 1 1 1 1 3\n";
  const std::string vz = " 0.0 0.0 1.0 0.0 0.0 0.0";  // VY, end zones, PKG
  const std::string vx = " 1.0 0.0 0.0 0.0 0.0 0.0";
  if (c.member == Member::beam3d) {
    d += "1\n3D-BEAM " + num(e) + " " + num(g) + " " + num(area) + " 10.0 10.0 " + num(5.0 * l4) + " " +
         num(300.0 * l4) + " " + num(900.0 * l4) + "\n0 0 0 F\n3\n";
    d += "3D-BEAM 'COLUMN-1' 1 1 2" + vx + " 0 0\n";
    d += "3D-BEAM 'BEAM' 1 2 3" + vz + " 0 0\n";
    d += "3D-BEAM 'COLUMN-2' 1 4 3" + vx + " 0 0\n";
  } else {
    // Elastic sets (ELAS 0): bending about y and z, torsion, axial.
    const double mp = 1.0e12 * fr * lr;
    d += "4\n";
    d += "IA_BILN 0.0 0.0 " + num(e) + " " + num(300.0 * l4) + " " + num(mp) + " 0.0 0.0 0.0\n";
    d += "IA_BILN 0.0 0.0 " + num(e) + " " + num(900.0 * l4) + " " + num(mp) + " 0.0 0.0 0.0\n";
    d += "IA_BILN 0.0 0.0 " + num(g) + " " + num(5.0 * l4) + " " + num(mp) + " 0.0 0.0 0.0\n";
    d += "IA_BILN 0.0 0.0 " + num(e) + " " + num(area) + " " + num(1.0e20 * fr) + " 0.0 0.0 0.0\n";
    d += "0 0 0 F\n3\n";
    const bool ie = c.member == Member::ie3dbeam;
    const std::string name = ie ? "IE3DBEAM" : "MR_END";
    const std::string tail = ie ? " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" : " 0\n";
    d += name + " 'COLUMN-1' 1 1 2 2 3 4 1 2" + vx + tail;
    d += name + " 'BEAM' 1 1 2 2 3 4 2 3" + vz + tail;
    d += name + " 'COLUMN-2' 1 1 2 2 3 4 4 3" + vx + tail;
  }
  d += "0 0 F\n0.0 0.0\n";
  const std::string wind = "1 2 0 0 FX " + num(10000.0 * fr) + "\n0 0 0 0 END 0\n";
  if (c.steps == 0) {
    d += "SOL1\n'WIND'\n1 0\n" + wind;
  } else {
    const std::string n = std::to_string(c.steps);
    d += "SOL4\n'WIND IN STEPS'\n0 " + n + " 0 T 0.0\n" + wind + "'PUSH' 1.0 0.0 0.0 " + n +
         "\n'END' 0.0 0.0 0.0 0\n";
  }
  return d + "STOP\n";
}

// The axial forces at both ends of element e on the last of its force lines.
std::vector<double> last_axial(const std::string& out, int e) {
  char head[32];
  std::snprintf(head, sizeof head, "%10d", e);
  std::vector<double> f;
  const std::vector<std::string> lines = soltest::lines_of(out);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& a = lines[i];
    if (a.rfind(head, 0) != 0 || a.find("  FORCE") == std::string::npos) continue;
    const std::vector<double> va = soltest::numbers_of(a.substr(a.find("FORCE") + 5));
    const std::string& b = lines[i + 1];
    if (b.find("FORCE") == std::string::npos) continue;
    const std::vector<double> vb = soltest::numbers_of(b.substr(b.find("FORCE") + 5));
    if (va.size() < 2 || vb.size() < 2) continue;
    f = {va[1], vb[1]};
  }
  return f;
}

class AxiallyRigidBeam : public ::testing::TestWithParam<RigidCase> {};

TEST_P(AxiallyRigidBeam, CarriesHalfTheWindByStatics) {
  const RigidCase& c = GetParam();
  const auto r = kvtest::run_deck(portal_deck(c), "rigid_portal");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> f = last_axial(r.output, 2);
  ASSERT_EQ(f.size(), 2u) << r.output;
  const double axial = 5000.0 * (c.rescaled ? 1000.0 : 1.0);
  EXPECT_NEAR(std::fabs(f[0]), axial, 1e-3 * axial);
  EXPECT_NEAR(f[1], -f[0], 1e-3 * axial);
}

std::vector<RigidCase> rigid_cases() {
  std::vector<RigidCase> cases;
  for (Member m : {Member::beam3d, Member::ie3dbeam, Member::mr_end})
    for (const char* area : {"2.0E4", "2.0E6", "2.0E8"})
      for (int steps : {0, 10, 100}) cases.push_back({m, area, steps});
  for (Member m : {Member::beam3d, Member::ie3dbeam})
    for (int steps : {0, 10}) cases.push_back({m, "2.0E6", steps, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Members, AxiallyRigidBeam, ::testing::ValuesIn(rigid_cases()),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// sol1_portal_axially_rigid.dat: "SOL" 1 under the wind and, as a second
// load case, gravity; then "SOL" 4 pushes the wind again in 4 steps from the
// state of load case 1 the static solution hands on. The beam ends with
// twice the wind's share, 10,000 lb by statics (the reactions sum to twice
// the wind): the state handed on carries the 5,000 lb of load case 1.
TEST(AxiallyRigidBeam, APushoverGoesOnFromTheStaticSolutionsForce) {
  const auto r = kvtest::run_deck(kvtest::read_file(kvtest::case_path("sol1_portal_axially_rigid.dat")), "rigid_on");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> f = last_axial(r.output, 2);
  ASSERT_EQ(f.size(), 2u) << r.output;
  EXPECT_NEAR(std::fabs(f[0]), 10000.0, 10.0);
  EXPECT_NEAR(f[1], -f[0], 10.0);
}

}  // namespace
