// Pivots that keep only a few units of float rounding of their diagonal: the
// axially rigid models whose pivots are real stiffness solve in every
// solution, against their values worked by hand (a plane-frame stiffness
// method in double, written for these decks); a mechanism, a free joint
// rotation and an eigen-solution whose correction fails are refused, each
// with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "solution_harness.h"
#include "support/test_support.h"

namespace {

using soltest::node_line;
using soltest::numbers_of;

kvtest::RunResult run_case(const std::string& name) {
  return kvtest::run_deck(kvtest::read_file(kvtest::case_path(name + ".dat")), name);
}

// The numbers on the line that starts with label, after the label.
std::vector<double> after_label(const std::string& out, const std::string& label) {
  const std::size_t at = out.find(label);
  if (at == std::string::npos) return {};
  const std::size_t end = out.find('\n', at);
  return numbers_of(out.substr(at + label.size(), end - at - label.size()));
}

// The report from the first line that holds marker on.
std::string from_first(const std::string& out, const std::string& marker) {
  const std::size_t at = out.find(marker);
  return at == std::string::npos ? std::string() : out.substr(at);
}

// Node n's six components in the first table under header.
std::vector<double> components(const std::string& out, const std::string& header, int n) {
  std::vector<double> v = numbers_of(node_line(out, header, n));
  if (v.size() == 7u) v.erase(v.begin());
  return v;
}

TEST(AxiallyRigidPortal, SolvesInStaticAndLoadSteps) {
  const kvtest::RunResult r = run_case("sol1_portal_axially_rigid");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("PIVOT IS LE 0"), std::string::npos);
  const std::string statics = r.output.substr(0, r.output.find("SOLUTION.....: THE WIND PUSHED IN 4 STEPS"));
  const std::vector<double> wind2 = components(statics, "GCS DISPLACEMENTS,  LOADING #    1", 2);
  const std::vector<double> wind3 = components(statics, "GCS DISPLACEMENTS,  LOADING #    1", 3);
  const std::vector<double> gravity2 = components(statics, "GCS DISPLACEMENTS,  LOADING #    2", 2);
  ASSERT_EQ(wind2.size(), 6u);
  ASSERT_EQ(wind3.size(), 6u);
  ASSERT_EQ(gravity2.size(), 6u);
  EXPECT_NEAR(wind2[0], 7.875743e-02, 1e-5 * 7.875743e-02);
  EXPECT_NEAR(wind3[0], 7.875741e-02, 1e-5 * 7.875741e-02);
  EXPECT_NEAR(wind2[2], 5.829085e-09, 1e-3 * 5.829085e-09);
  EXPECT_NEAR(std::fabs(wind2[4]), 4.317842e-04, 1e-5 * 4.317842e-04);
  EXPECT_NEAR(std::fabs(gravity2[4]), 2.546419e-04, 1e-5 * 2.546419e-04);
  EXPECT_NEAR(gravity2[2], -1.489655e-08, 1e-3 * 1.489655e-08);
  // The axially rigid limit of the sway (exact arithmetic), 7.875742E-02.
  EXPECT_NEAR(wind2[0], 7.875742e-02, 1e-5 * 7.875742e-02);

  // The load steps push the same wind again from the state the static
  // solution left (both its cases, gravity sways node 2 by 4E-9): the last
  // step's sway is twice the wind's.
  const std::string last = from_first(r.output, "GCS DISPLACEMENTS,  LOADING #    1     PUSH       STEP:    4");
  const std::vector<double> pushed = components(last, "GCS DISPLACEMENTS", 2);
  ASSERT_EQ(pushed.size(), 6u) << last.substr(0, 400);
  EXPECT_NEAR(pushed[0], 2.0 * 7.875743e-02, 1e-5 * 7.875743e-02);
}

TEST(AxiallyRigidTwoStorey, PeriodsAndSpectrumFromCorrectedModes) {
  const kvtest::RunResult r = run_case("eigen_two_storey_axially_rigid");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("COULD NOT BE CORRECTED"), std::string::npos);
  const std::vector<double> sol3 = after_label(r.output, "   PERIOD (SEC):");
  ASSERT_GE(sol3.size(), 2u);
  EXPECT_NEAR(sol3[0], 1.630713, 1e-5 * 1.630713);
  EXPECT_NEAR(sol3[1], 0.517373, 1e-5 * 0.517373);
  const std::string spectrum = from_first(r.output, "SOLUTION.....: FLAT SPECTRUM 0.4 G, SRSS");
  const std::vector<double> sol5 = after_label(spectrum, "   PERIOD (SEC):");
  ASSERT_EQ(sol5.size(), 2u);
  EXPECT_NEAR(sol5[0], 1.630713, 1e-5 * 1.630713);
  EXPECT_NEAR(sol5[1], 0.517373, 1e-5 * 0.517373);
  const std::vector<double> shear = after_label(spectrum, " GCS SUMM.");
  ASSERT_FALSE(shear.empty());
  EXPECT_NEAR(shear[0], 841078.96, 1e-5 * 841078.96);
}

// The same frame with its areas raised: up to 1.0E9 the periods are those by
// hand; at 1.0E13 and above the float condensation of the axial terms leaves
// modes whose residual against the element stiffnesses is the size of their
// stiffness forces, which are no results: the solution ends naming the mode.
struct RigidArea {
  const char* area;
  bool solved;
};
void PrintTo(const RigidArea& c, std::ostream* os) { *os << c.area; }

class StifferTwoStorey : public ::testing::TestWithParam<RigidArea> {};

TEST_P(StifferTwoStorey, GivesTheHandPeriodsOrEndsWithTheResidual) {
  const RigidArea& c = GetParam();
  std::string deck = kvtest::read_file(kvtest::case_path("eigen_two_storey_axially_rigid.dat"));
  for (std::size_t at = deck.find("11.2E6 1.0E6 "); at != std::string::npos; at = deck.find("11.2E6 1.0E6 ", at))
    deck.replace(at, 13, std::string("11.2E6 ") + c.area + " ");
  const kvtest::RunResult r = kvtest::run_deck(deck, "stiffer_two_storey");
  if (!c.solved) {
    EXPECT_EQ(r.status, 2) << r.console;
    EXPECT_NE(r.output.find(" *** MODE     1: THE RESIDUAL"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("PERIOD (SEC)"), std::string::npos) << r.output;
    return;
  }
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<double> periods = after_label(r.output, "   PERIOD (SEC):");
  ASSERT_GE(periods.size(), 2u);
  EXPECT_NEAR(periods[0], 1.630713, 1e-5 * 1.630713);
  EXPECT_NEAR(periods[1], 0.517373, 1e-5 * 0.517373);
}

INSTANTIATE_TEST_SUITE_P(Areas, StifferTwoStorey,
                         ::testing::Values(RigidArea{"1.0E9", true}, RigidArea{"1.0E13", false},
                                           RigidArea{"1.0E14", false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A failed correction: no mode table, an error, the run's status 2.
struct WithheldCase {
  const char* deck;
  const char* message;
};
void PrintTo(const WithheldCase& c, std::ostream* os) { *os << c.deck; }

class WithheldModes : public ::testing::TestWithParam<WithheldCase> {};

TEST_P(WithheldModes, AreNeitherPrintedNorUsed) {
  const WithheldCase& c = GetParam();
  const kvtest::RunResult r = run_case(c.deck);
  EXPECT_EQ(r.status, 2) << r.console;
  EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("PERIOD (SEC)"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("   EIGENVECTORS:"), std::string::npos);
  EXPECT_EQ(r.output.find("SPECTRUM VALUE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Decks, WithheldModes,
    ::testing::Values(
        WithheldCase{"bad_eigen_free_axial_motion",
                     " *** THE EIGENVALUES AND VECTORS COULD NOT BE CORRECTED IN DOUBLE PRECISION: SOLUTION IS ABORTED"},
        WithheldCase{"bad_spectrum_free_axial_motion",
                     " *** THE EIGENVALUES AND VECTORS COULD NOT BE CORRECTED IN DOUBLE PRECISION:  SOLN IS ABORTED"}),
    [](const auto& info) { return std::string(info.param.deck); });

// The lines after the box: which test found the pivot zero, and what likely
// made it so.
struct MessageCase {
  const char* deck;
  std::vector<const char*> lines;  // each a whole line of the output
  const char* absent;              // a line the report must not hold
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.deck; }

class ZeroPivotMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ZeroPivotMessage, SaysWhichTestAndWhy) {
  const MessageCase& c = GetParam();
  const kvtest::RunResult r = run_case(c.deck);
  EXPECT_EQ(r.status, 2) << r.console;
  for (const char* line : c.lines)
    EXPECT_NE(r.output.find(std::string("\n") + line + "\n"), std::string::npos) << "missing: " << line;
  if (c.absent != nullptr) {
    EXPECT_EQ(r.output.find(c.absent), std::string::npos);
  }
}

constexpr const char* kRounding =
    " *** THE PIVOT IS NOT 0.0: IT KEEPS NO MORE OF ITS COLUMN'S DIAGONAL THAN THE ROUNDING OF THE ELIMINATION "
    "(16 UNITS OF THE LAST PLACE OF SINGLE PRECISION)";
constexpr const char* kLookedAgain =
    " *** TAKEN AGAIN IN DOUBLE PRECISION FROM THE ELEMENTS, NO ELEMENT RESISTS THE MOTION OF THE EQUATION: THE "
    "STRUCTURE IS A MECHANISM THERE";
constexpr const char* kFreeJoint =
    " *** NO MEMBER END AT THIS JOINT ROTATION HAS STIFFNESS LEFT: LIKELY YIELDED HINGES WITH NO STIFFNESS AFTER "
    "YIELD (SP 0)";

INSTANTIATE_TEST_SUITE_P(
    Decks, ZeroPivotMessage,
    ::testing::Values(
        // A pivot of -8.0 in a diagonal of 9.0E7: a cantilever whose base has
        // yielded, a mechanism (the tip turns about the base).
        MessageCase{"bad_push_again_on_mechanism",
                    {" *                      PIVOT:  -8.000000E+00     *", kRounding, kLookedAgain},
                    kFreeJoint},
        // The end at its ultimate moment on a zero tangent: a pivot of 0.0
        // (the box of the solver alone), one member end at the joint.
        MessageCase{"bad_takeda_support_push_huge",
                    {" *  PIVOT IS LE 0 ------- ROW:    4               *",
                     " *                      PIVOT:   0.000000E+00     *"},
                    kFreeJoint},
        // Two yielded ends of SP 0 at one joint: a pivot of 0.0 (the box of
        // the solver alone), then the likely cause and what to do.
        MessageCase{"bad_hinges_meeting_at_joint",
                    {" *                      PIVOT:   0.000000E+00     *", kFreeJoint,
                     " *** MEETING AT THE JOINT, WHICH THEN TURNS FREELY: A FREE JOINT ROTATION, NOT A COLLAPSE OF "
                     "THE STRUCTURE.",
                     " *** GIVE THE JOINT ONE HINGE (AT ONE MEMBER END ONLY), OR THE HINGES AN SP ABOVE 0"},
                    kRounding}),
    [](const auto& info) { return std::string(info.param.deck); });

// The console's line of a joint's zero pivot names the solver by what it is
// and says what to check; it named the routine (MSOLL) a user never meets.
TEST(ZeroPivotConsole, AJointsPivotSaysWhatToCheck) {
  const kvtest::RunResult r = run_case("bad_hinges_meeting_at_joint");
  EXPECT_EQ(r.status, 2) << r.console;
  EXPECT_NE(r.console.find("SOLUTION ABORTED: PIVOT IS LE 0 IN THE SOLVER AT ROW     3 (JOINT 2 MY): CHECK WHAT "
                           "RESISTS THAT MOTION, SEE THE OUTPUT FILE"),
            std::string::npos)
      << r.console;
  EXPECT_EQ(r.console.find("MSOLL"), std::string::npos) << r.console;
}

}  // namespace
