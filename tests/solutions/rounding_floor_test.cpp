// A step whose load is tiny has a tolerance far below the rounding of the
// large forces that meet at a joint (a column under its gravity load, rocked
// a little): its corrections circle that rounding, which no correction
// removes. A residual within a few float epsilons of the size of the forces
// at its row is that rounding: the step is in equilibrium. The floor scales
// with those forces, so a model of small forces is held to its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The base's axial reaction (node 1's FZ) at every printed step of the time
// history.
std::vector<double> base_axial_reactions(const std::string& out) {
  std::vector<double> fz;
  const std::string reac = "GCS RESTRAINT REACTIONS,   LOADING #    1     STEP:";
  for (std::size_t at = out.find(reac); at != std::string::npos; at = out.find(reac, at + 1)) {
    std::istringstream in(out.substr(at));
    for (std::string line; std::getline(in, line);) {
      const std::vector<double> v = kvtest::row_numbers(line);
      if (v.size() == 7 && v[0] == 1.0) {
        fz.push_back(v[3]);
        break;
      }
    }
  }
  return fz;
}

// The rocked column's run: status 0, no step told out of equilibrium, and
// the base carrying the load p at each of its printed steps (no mass along
// the column: statics gives the load).
void expect_rocked_in_equilibrium(const std::string& text, const std::string& tag, std::size_t printed, double p) {
  const auto r = kvtest::run_deck(text, tag, 120);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console.find("OUT OF EQUILIBRIUM"), std::string::npos) << r.console;
  EXPECT_EQ(r.output.find("OUT OF EQUILIBRIUM"), std::string::npos);
  const std::vector<double> fz = base_axial_reactions(r.output);
  ASSERT_EQ(fz.size(), printed) << r.console;
  for (const double f : fz) EXPECT_NEAR(f, p, 4.0e-6 * p);
}

// rc_member_sol2_loaded_column_rocked: an R/C cantilever under 500,000 lb
// rocked by a sine of 0.001 G with UNBAL F. Its residuals, 0.05-0.18 lb across
// and 5-13 lb-in on the rotation, are within 8 float epsilons (9.5E-7) of the
// forces at the top (0.48 lb of the 500,000 lb; 48 lb-in of 500,000 lb over
// the 100-in member): the rounding of the sections' sums. Under 50,000 and
// 5,000 lb the rounding is a tenth and a hundredth of that (0.017 and 0.0015
// lb), and so is the floor. Before, 17 of 40 steps at DT 0.00125 (16 of 80 at
// 0.000625; 4 and 1 of 40 under the lighter loads) were told out of
// equilibrium after 30 corrections each. Now every step is in equilibrium,
// and the base holds the load at every printed step (the top has no mass
// along the member: statics gives the load) to within 4E-6 of it.
TEST(RoundingFloor, LoadedColumnRockedByATinySineIsInEquilibriumWhereAPushItCannotCarryIsTold) {
  const std::string deck = kvtest::read_file(kvtest::case_path("rc_member_sol2_loaded_column_rocked.dat"));
  struct Row {
    const char* load;
    const char* dt;
    std::size_t printed;  // every 10th step of 0.05 S
  };
  for (const Row row : {Row{"500000", "0.00125", 4}, Row{"500000", "0.000625", 8}, Row{"50000", "0.00125", 4},
                        Row{"5000", "0.00125", 4}}) {
    SCOPED_TRACE(std::string(row.load) + " lb, DT " + row.dt);
    std::string text = kvtest::replaced(deck, "0.0 0.00125 0.05 386.4", std::string("0.0 ") + row.dt + " 0.05 386.4");
    text = kvtest::replaced(text, "FZ -500000", std::string("FZ -") + row.load);
    expect_rocked_in_equilibrium(text, "rounding_floor_rocked", row.printed, std::stod(row.load));
  }
  // The floor is the forces' rounding, not a licence to lose a load: the
  // same column under its 500,000 lb pushed across by 1 lb in 10 steps ("SOL"
  // 4, UNBAL F) cannot carry a step's 0.1 lb, below that rounding (its first
  // step leaves 0.07 lb of it). That step is still told out of equilibrium,
  // not passed with its load lost.
  const std::string pushed = deck.substr(0, deck.find("SOL2\n")) +
                             "SOL4\n'NUDGE'\n0 10 0 F 0.0\n1 2 0 0 FX 1.0\n0 0 0 0 END 0\n'G' 1.0 0.0 0.0 10\n"
                             "'END' 0.0 0.0 0.0 0\nSTOP\n";
  const auto r = kvtest::run_deck(pushed, "rounding_floor_nudged", 120);
  EXPECT_EQ(r.status, 3) << r.console;
  EXPECT_NE(r.console.find("STATIC NONLINEAR SOLUTION:        1 STEP(S) ENDED OUT OF EQUILIBRIUM"), std::string::npos)
      << r.console;
}

// beam_sol2_loaded_upper_storey_rocked: the same rocked R/C member with an
// elastic member above it (a 3D-BEAM, or an IE3DBEAM of elastic IA_BILN ends)
// that alone meets the top joint and carries the load there. The R/C
// sections make every step take corrections; they leave at the top joint the
// solution's rounding (1E-9 to 1E-6 lb and lb-in), far within 8 float
// epsilons of the forces met there (0.48 lb of 500,000 lb; 48 lb-in of 500,000
// lb over the 100-in member), and at the middle joint the R/C sums' rounding
// (0.1-0.2 lb, 5-17 lb-in). Where the upper member reported no force size the
// top joint had no floor and 1 to 7 steps a run were told out of equilibrium;
// now every step is, and the base holds the load at every printed step
// (neither joint has mass along the column: statics gives the load).
TEST(RoundingFloor, JointMetOnlyByABeamAboveALoadedColumnRockedByATinySineIsInEquilibrium) {
  const std::string deck = kvtest::read_file(kvtest::case_path("beam_sol2_loaded_upper_storey_rocked.dat"));
  const std::string beam = "3D-BEAM 'C2' 2 2 3 0.0 1.0 0.0 0.0 0.0 0.0 0 0";
  const std::string ie3dbeam = "IE3DBEAM 'C2' 3 3 4 4 5 6 2 3 0.0 1.0 0.0 0.0 0.0 0.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
  struct Row {
    const std::string* member;
    const char* load;
    const char* dt;
    std::size_t printed;  // every 10th step of 0.05 S
  };
  for (const Row row : {Row{&beam, "500000", "0.00125", 4}, Row{&beam, "50000", "0.000625", 8},
                        Row{&ie3dbeam, "500000", "0.000625", 8}, Row{&ie3dbeam, "50000", "0.000625", 8}}) {
    SCOPED_TRACE(row.member->substr(0, 8) + ", " + row.load + " lb, DT " + row.dt);
    std::string text = kvtest::replaced(deck, beam, *row.member);
    text = kvtest::replaced(text, "0.0 0.00125 0.05 386.4", std::string("0.0 ") + row.dt + " 0.05 386.4");
    text = kvtest::replaced(text, "FZ -500000", std::string("FZ -") + row.load);
    expect_rocked_in_equilibrium(text, "rounding_floor_upper_storey", row.printed, std::stod(row.load));
  }
  // The top joint's floor is its forces' rounding, not a licence to lose a
  // load there: the column under its 500,000 lb pushed across at the top by 1
  // lb in 10 steps ("SOL" 4, UNBAL F) cannot carry a step's 0.1 lb, below
  // that rounding. With either upper member its second step leaves more than
  // a hundredth of its load: it is refused (the loads passed a limit point,
  // status 3), not passed with its load lost.
  for (const std::string* member : {&beam, &ie3dbeam}) {
    SCOPED_TRACE(member->substr(0, 8) + " nudged");
    const std::string loaded = kvtest::replaced(deck, beam, *member);
    const std::string pushed = loaded.substr(0, loaded.find("SOL2\n")) +
                               "SOL4\n'NUDGE'\n0 10 0 F 0.0\n1 3 0 0 FX 1.0\n0 0 0 0 END 0\n'G' 1.0 0.0 0.0 10\n"
                               "'END' 0.0 0.0 0.0 0\nSTOP\n";
    const auto r = kvtest::run_deck(pushed, "rounding_floor_upper_storey_nudged", 120);
    EXPECT_EQ(r.status, 3) << r.console;
    const std::string refused = "THE LOADS PASSED A LIMIT POINT: THE SOLUTION ENDS AT THE LAST ACCEPTED LOAD FACTOR  1.00000E-01";
    EXPECT_NE(r.console.find(refused), std::string::npos) << r.console;
  }
}

}  // namespace
