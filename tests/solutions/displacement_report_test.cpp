// PRTDSP: global and joint-frame tables of joint vectors, the envelope layout,
// rebuilt translations of constrained nodes and the title underline.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "solution_harness.h"
#include "solutions/displacement_report.h"

namespace {

using soltest::after;
using soltest::node_line;
using soltest::numbers_of;

// Node 1 restrained at the origin (equations 7-12), node 2 free (1-6).
soltest::NodeModel two_nodes(int icos2) {
  return soltest::build_nodes(2, 2, 1, 0,
                              "1 0.0 0.0 0.0 1 0\n2 10.0 0.0 0.0 " + std::to_string(icos2) +
                                  " 0\n"
                                  "1 0 0 0 1 0\n"
                                  "0 1 0 -1 0 0\n"
                                  "1 1 1 1 1 1 1 0 0\n");
}

std::vector<float> column(const soltest::NodeModel& m, int node, std::vector<float> v6,
                          std::vector<float> base = {}) {
  std::vector<float> d = base.empty() ? std::vector<float>(static_cast<std::size_t>(m.neq), 0.0f) : base;
  for (int j = 1; j <= 6; ++j) d[static_cast<std::size_t>(m.t.id(node, j) - 1)] = v6[static_cast<std::size_t>(j - 1)];
  return d;
}

TEST(Prtdsp, GlobalFramesPrintOneTablePerColumnWithoutMarks) {
  // Set 2 exists but no node uses it: NCOS = 2 is not trivial, so use one set.
  soltest::NodeModel m = soltest::build_nodes(2, 1, 1, 0,
                                              "1 0.0 0.0 0.0 1 0\n2 10.0 0.0 0.0 1 0\n1 0 0 0 1 0\n"
                                              "1 1 1 1 1 1 1 0 0\n");
  std::vector<float> d = column(m, 2, {1, 2, 3, 4, 5, 6});
  std::vector<float> d2 = column(m, 2, {-1, 0, 0, 0, 0, 0});
  d.insert(d.end(), d2.begin(), d2.end());
  solutions::prtdsp(solutions::kPerColumn, m.report(), m.neq, 2, m.l2(), d.data(), "DISPLACEMENTS", "LBL", false);
  const std::string out = after(soltest::finish_output(), "%2E%");
  EXPECT_NE(out.find("  GCS DISPLACEMENTS,  LOADING #    1     LBL\n " + std::string(5 + 14, '=') + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("LOADING #    2"), std::string::npos);
  EXPECT_EQ(out.find("JCS"), std::string::npos);
  EXPECT_EQ(out.find('*'), std::string::npos);
  EXPECT_EQ(node_line(out, "LOADING #    1", 2),
            "         2  1.000000E+00   2.000000E+00   3.000000E+00   4.000000E+00   5.000000E+00   6.000000E+00 ");
  EXPECT_EQ(numbers_of(node_line(out, "LOADING #    2", 2)), (std::vector<double>{2, -1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(numbers_of(node_line(out, "LOADING #    2", 1)), (std::vector<double>{1, 0, 0, 0, 0, 0, 0}))
      << "restrained nodes are printed too";
}

TEST(Prtdsp, JointFramesAddTheJointTableWithRestrainedMarks) {
  soltest::NodeModel m = two_nodes(2);
  // Joint-frame displacement of node 2: 1 along its x (global Y), 2 along its
  // y (global -X); node 1 holds a prescribed 0.5 along its x.
  std::vector<float> d = column(m, 2, {1, 2, 0, 0, 0, 3});
  d = column(m, 1, {0.5f, 0, 0, 0, 0, 0}, d);
  solutions::prtdsp(solutions::kPerColumn, m.report(), m.neq, 1, m.l2(), d.data(), "DISPLACEMENTS", "", false);
  const std::string out = after(soltest::finish_output(), "%2E%");
  EXPECT_EQ(numbers_of(node_line(out, "GCS DISPLACEMENTS", 2)), (std::vector<double>{2, -2, 1, 0, 0, 0, 3}));
  EXPECT_EQ(node_line(out, "JCS DISPLACEMENTS", 1),
            "         1  5.000000E-01*  0.000000E+00*  0.000000E+00*  0.000000E+00*  0.000000E+00*  0.000000E+00*"
            "         1");
  EXPECT_EQ(node_line(out, "JCS DISPLACEMENTS", 2),
            "         2  1.000000E+00   2.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00   3.000000E+00 "
            "         2");
  EXPECT_NE(out.find("    NOTE: * DENOTES A RESTRAINED DEGREE OF FREEDOM"), std::string::npos);
}

// Without global maxima kept (every solution keeps them) only the joint table
// can be printed.
TEST(Prtdsp, EnvelopeWithJointFramesPrintsOnlyTheJointTable) {
  soltest::NodeModel m = two_nodes(2);
  std::vector<float> d = column(m, 2, {1, 2, 0, 0, 0, 3});
  solutions::prtdsp(solutions::kEnvelope, m.report(), m.neq, 1, m.l2(), d.data(), "MAXIMUM DISPLACEMENTS", "", false);
  const std::string out = after(soltest::finish_output(), "%2E%");
  EXPECT_EQ(out.find("GCS"), std::string::npos) << out;
  EXPECT_NE(out.find("  JCS MAXIMUM DISPLACEMENTS\n " + std::string(5 + 22, '=') +
                     "\n                         NOTE: MAXIMUM VALUES MAY NOT OCCUR SIMULTANEOUSLY\n"),
            std::string::npos)
      << out;
}

TEST(Prtdsp, ConstrainedNodeTranslationsFollowTheMasterRotation) {
  // Node 3 at (0, 5, 0) is a rigid slave of node 2 at the origin: a master
  // rotation RZ = 0.1 moves it by -0.5 along X; RX = 0.2 by 1.0 along Z.
  soltest::NodeModel m = soltest::build_nodes(3, 1, 1, 1,
                                              "1 9.0 0.0 0.0 1 0\n2 0.0 0.0 0.0 1 0\n3 0.0 5.0 0.0 1 0\n"
                                              "1 0 0 0 1 0\n"
                                              "1 1 1 1 1 1 1 0 0\n"
                                              "0 2 3 0 0\n");
  std::vector<float> d = column(m, 2, {0.01f, 0.02f, 0.03f, 0.2f, 0.0f, 0.1f});
  solutions::prtdsp(solutions::kPerColumn, m.report(), m.neq, 1, m.l2(), d.data(), "DISPLACEMENTS", "", false);
  const std::string out = after(soltest::finish_output(), "%2E%");
  const std::vector<double> v = numbers_of(node_line(out, "GCS DISPLACEMENTS", 3));
  ASSERT_EQ(v.size(), 7u) << out;
  EXPECT_NEAR(v[1], 0.01 - 0.5, 1e-6);
  EXPECT_NEAR(v[2], 0.02, 1e-6);
  EXPECT_NEAR(v[3], 0.03 + 1.0, 1e-6);
  EXPECT_NEAR(v[4], 0.2, 1e-6);
  EXPECT_NEAR(v[6], 0.1, 1e-6);
}

TEST(Prtdsp, LongTitleIsUnderlinedWithSixtyMoreSigns) {
  soltest::NodeModel m = soltest::build_nodes(1, 1, 0, 0, "1 0 0 0 1 0\n1 0 0 0 1 0\n");
  std::vector<float> d(static_cast<std::size_t>(m.neq), 0.0f);
  const std::string title(70, 'T');
  solutions::prtdsp(solutions::kPerColumn, m.report(), m.neq, 1, m.l2(), d.data(), title, "", false);
  const std::string out = after(soltest::finish_output(), "%2E%");
  EXPECT_NE(out.find("\n =====" + std::string(60, '=') + "\n"), std::string::npos) << out;
}

// Node 2's joint axes at 45 degrees about Z: joint x = (X + Y)/r2, joint
// y = (Y - X)/r2, r2 = sqrt(2). Column 1 moves it 1 along joint x and turns
// it 2 about joint x; column 2 moves it 1 along joint y and turns it -3 about
// joint y. Global values by hand, h = 1/r2:
//   column 1: DX  h, DY h, RX  2h, RY  2h
//   column 2: DX -h, DY h, RX  3h, RY -3h
// The global maxima (a later column only when strictly larger): DX h, DY h,
// RX 3h, RY -3h. The joint maxima (DX 1, DY 1, RX 2, RY -3) turned would give
// DX 0, DY 2h, RX 5h, RY -h: a motion no column has.
TEST(Prtdsp, EnvelopeWithJointFramesPrintsTheGlobalMaximaOfEachColumn) {
  const std::string nodes =
      "1 0.0 0.0 0.0 1 0\n2 10.0 0.0 0.0 2 0\n"
      "1 0 0 0 1 0\n"
      "0.70710678 0.70710678 0 -0.70710678 0.70710678 0\n"
      "1 1 1 1 1 1 1 0 0\n";
  soltest::NodeModel m = soltest::build_nodes(2, 2, 1, 0, nodes);
  const std::vector<float> c1 = column(m, 2, {1, 0, 0, 2, 0, 0});
  const std::vector<float> c2 = column(m, 2, {0, 1, 0, 0, -3, 0});
  solutions::GlobalEnvelope global;
  global.from_zero = false;
  solutions::track_global_vectors(global, m.report(), c1.data(), m.neq);
  solutions::track_global_vectors(global, m.report(), c2.data(), m.neq);
  EXPECT_EQ(global.columns, 2);
  const std::vector<float> joint_max = column(m, 2, {1, 1, 0, 2, -3, 0});
  solutions::prtdsp(solutions::kEnvelope, m.report(), m.neq, 1, m.l2(), joint_max.data(), "MAXIMUM DISPLACEMENTS",
                    "", false, &global);
  const std::string out = after(soltest::finish_output(), "%2E%");
  ASSERT_NE(out.find("  GCS MAXIMUM DISPLACEMENTS\n"), std::string::npos) << out;
  const double h = 1.0 / std::sqrt(2.0);
  const std::vector<double> expected = {2, h, h, 0, 3 * h, -3 * h, 0};
  const std::vector<double> g = numbers_of(node_line(out.substr(0, out.find("JCS")), "GCS MAXIMUM", 2));
  ASSERT_EQ(g.size(), expected.size()) << out;
  for (std::size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i], expected[i], 1e-6) << i << "\n" << out;
  EXPECT_EQ(numbers_of(node_line(out.substr(0, out.find("JCS")), "GCS MAXIMUM", 1)),
            (std::vector<double>{1, 0, 0, 0, 0, 0, 0}));
  // The joint table is the joint-frame envelope as given.
  EXPECT_EQ(numbers_of(node_line(out, "JCS MAXIMUM DISPLACEMENTS", 2)), (std::vector<double>{2, 1, 1, 0, 2, -3, 0, 2}));
}

// A floor slave with turned joint axes: master 2 at the origin and slave 3 at
// (10, 0, 0), both on set 2 (45 degrees about Z), constraint type 1. In the
// joint axes the slave's offset is t1 = 10h, t2 = -10h (h = 1/sqrt(2)), so its
// joint translations are U1 + 10h RZ and U2 + 10h RZ. Column 1 (U1 1, RZ 0.1)
// moves it (1 + h, h); column 2 (U1 -1.5, RZ 0.05) (-1.5 + h/2, h/2). Its
// joint maxima are column 1's: (1 + h, h). The master's maxima carried to it,
// U1 -1.5 and RZ 0.1, would give -1.5 + h: no column's motion. Globally,
// (X, Y) = h (u1 - u2, u1 + u2): column 1 (h, 1 + h), column 2 (-1.5h,
// h (-1.5 + h)); the maxima DX -1.5h and DY 1 + h.
TEST(Prtdsp, EnvelopeOfAFloorSlaveIsThatOfItsOwnMotionInBothTables) {
  soltest::NodeModel m = soltest::build_nodes(3, 2, 1, 1,
                                              "1 9.0 9.0 0.0 1 0\n2 0.0 0.0 0.0 2 0\n3 10.0 0.0 0.0 2 0\n"
                                              "1 0 0 0 1 0\n"
                                              "0.70710678 0.70710678 0 -0.70710678 0.70710678 0\n"
                                              "1 1 1 1 1 1 1 0 0\n"
                                              "1 2 3 0 0\n");
  const std::vector<float> c1 = column(m, 2, {1.0f, 0, 0, 0, 0, 0.1f});
  const std::vector<float> c2 = column(m, 2, {-1.5f, 0, 0, 0, 0, 0.05f});
  solutions::GlobalEnvelope global;
  solutions::OffsetNodeEnvelope own;
  global.from_zero = own.env.from_zero = false;
  for (const std::vector<float>* c : {&c1, &c2}) {
    solutions::track_global_vectors(global, m.report(), c->data(), m.neq);
    own.take(m.report(), c->data(), m.neq);
  }
  EXPECT_EQ(own.nodes, std::vector<int>{3});
  // The envelope of the equations: U1 -1.5 (column 2), RZ 0.1 (column 1).
  const std::vector<float> by_equation = column(m, 2, {-1.5f, 0, 0, 0, 0, 0.1f});
  solutions::prtdsp(solutions::kEnvelope, m.report(), m.neq, 1, m.l2(), by_equation.data(), "MAXIMUM DISPLACEMENTS",
                    "", false, &global, &own);
  const std::string out = after(soltest::finish_output(), "%2E%");
  const double h = 1.0 / std::sqrt(2.0);
  struct Row {
    const char* table;
    int node;
    std::vector<double> want;
  };
  for (const Row& r : {Row{"JCS MAXIMUM DISPLACEMENTS", 3, {3, 1 + h, h, 0, 0, 0, 0.1, 2}},
                       Row{"JCS MAXIMUM DISPLACEMENTS", 2, {2, -1.5, 0, 0, 0, 0, 0.1, 2}},
                       Row{"GCS MAXIMUM DISPLACEMENTS", 3, {3, -1.5 * h, 1 + h, 0, 0, 0, 0.1}}}) {
    const std::string text = r.table[0] == 'G' ? out.substr(0, out.find("JCS")) : out;
    const std::vector<double> v = numbers_of(node_line(text, r.table, r.node));
    ASSERT_EQ(v.size(), r.want.size()) << r.table << " " << r.node << "\n" << out;
    for (std::size_t i = 0; i < v.size(); ++i)
      EXPECT_NEAR(v[i], r.want[i], 2e-6) << r.table << " " << r.node << " " << i;
  }
}

// A step loop's maxima start from zero: a component no step moves stays 0.0,
// and with global joint axes nothing is kept (the joint-frame envelope is the
// global one).
TEST(Prtdsp, StepMaximaStartFromZeroAndAreNotKeptForGlobalAxes) {
  soltest::NodeModel m = two_nodes(2);
  const std::vector<float> step = column(m, 2, {-0.5f, 0, 0, 0, 0, 0});
  solutions::GlobalStepMaxima maxima;
  const solutions::EquationRanges eq{1, m.l2(), m.l2() + 1, m.neq};
  maxima.track(m.report(), eq, nullptr, step.data(), nullptr, nullptr, step.data());
  ASSERT_EQ(maxima.u.columns, 1);
  EXPECT_EQ(maxima.v.columns, 0);
  // Joint x is global Y: -0.5 along Y.
  EXPECT_EQ(maxima.u.at(1), (std::array<float, 6>{0, -0.5f, 0, 0, 0, 0}));
  EXPECT_EQ(maxima.u.at(7), (std::array<float, 6>{}));
  soltest::finish_output();

  soltest::NodeModel g = soltest::build_nodes(2, 1, 1, 0,
                                              "1 0.0 0.0 0.0 1 0\n2 10.0 0.0 0.0 1 0\n1 0 0 0 1 0\n"
                                              "1 1 1 1 1 1 1 0 0\n");
  solutions::GlobalStepMaxima none;
  none.track(g.report(), eq, nullptr, step.data(), nullptr, nullptr, step.data());
  EXPECT_EQ(none.u.columns, 0);
  EXPECT_TRUE(none.u.peak.empty());
  soltest::finish_output();
}

}  // namespace
