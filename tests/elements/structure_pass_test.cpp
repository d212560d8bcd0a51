// The door between the step loops and the structure: a state determination
// of every element reports what the loop needs in its result (a tangent that
// changed, a component that failed) and sums the elements' unbalance into
// the loop's vector; the solution's facts reach the elements in the mode.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "elements/spring_model.h"
#include "elements/structure_pass.h"

namespace {

using stest::near_rel;

// Two nodes, each with its own six equations (node 1: 1-6, node 2: 7-12).
std::vector<etest::Node> two_nodes() {
  return {{1, 0, 0, 0, {1, 2, 3, 4, 5, 6}}, {2, 1, 0, 0, {7, 8, 9, 10, 11, 12}}};
}

class StructurePass : public stest::SpringModel {};

// Two axial springs side by side between the nodes, L = 1, elastic-perfectly
// plastic with KE = 100 and PY = 10 and 100. Node 2 moves u along x: each
// spring is predicted 100 u and keeps min(100 u, PY); what it does not keep
// goes to node 1 (+) and node 2 (-) as unbalance, the two springs' summed.
// An elastic solution steps no material: nothing is unbalanced, no tangent
// changes, however far the node moves.
TEST_F(StructurePass, StatePassReportsTangentChangeAndSumsTheUnbalance) {
  nodes(two_nodes(), 12);
  const int weak = bilinear(100, 10, 0, 10, 0.1f);
  const int strong = bilinear(100, 100, 0, 10, 0.1f);
  element(2, "WEAK", {.set = float(weak), .node_i = 1, .node_j = 2, .ktype = 1});
  element(2, "STRONG", {.set = float(strong), .node_i = 1, .node_j = 2, .ktype = 1});
  solution(1, false);

  struct Case {
    const char* name;
    bool elastic;
    float u;
    bool changed;
    double unbalance;  // at node 1 along x; node 2 takes its negative
  };
  const Case cases[] = {
      {"both_elastic", false, 0.05f, false, 0.0},
      {"weak_yields", false, 0.15f, true, 15.0 - 10.0},
      {"both_yield", false, 1.5f, true, (150.0 - 10.0) + (150.0 - 100.0)},
      {"elastic_solution_past_yield", true, 1.5f, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    step({{7, c.u}});
    kv::StepMode mode;
    mode.elastic = c.elastic;
    std::vector<double> sums(12, 0.0);
    const elements::structure::Determined d = elements::structure::determine(
        mode, {.idisp = kv::ctl(kv::kUTOTAL), .iload = kv::ctl(kv::kPTOTAL)}, sums.data());
    EXPECT_EQ(d.tangent_changed, c.changed);
    EXPECT_FALSE(d.failed);
    EXPECT_TRUE(d.unbalanced);  // both springs were handed the vector
    EXPECT_TRUE(near_rel(sums[0], c.unbalance));
    EXPECT_TRUE(near_rel(sums[6], -c.unbalance));
    for (int eq : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) EXPECT_EQ(sums[static_cast<std::size_t>(eq - 1)], 0.0) << eq;
  }
}

// The energy pass over the same two springs after the state of each case:
// each spring's elastic energy is its force's F^2 / 2KE, the rest of the
// work along its path (from zero: F^2 / 2KE + PY (u - PY / KE) once yielded)
// is plastic; the door hands back each spring's two words in element order
// and their sums in double.
TEST_F(StructurePass, EnergyPassGivesEachElementsWordsAndTheirSums) {
  nodes(two_nodes(), 12);
  const int weak = bilinear(100, 10, 0, 10, 0.1f);
  const int strong = bilinear(100, 100, 0, 10, 0.1f);
  element(2, "WEAK", {.set = float(weak), .node_i = 1, .node_j = 2, .ktype = 1});
  element(2, "STRONG", {.set = float(strong), .node_i = 1, .node_j = 2, .ktype = 1});
  solution(1, false);

  struct Case {
    const char* name;
    float u;
    std::array<float, 4> words;  // weak ESE, PSE, strong ESE, PSE
  };
  const Case cases[] = {
      {"both_elastic", 0.05f, {0.125f, 0.0f, 0.125f, 0.0f}},
      {"weak_yields", 0.15f, {0.5f, 0.5f, 1.125f, 0.0f}},
      {"both_yield", 1.5f, {0.5f, 14.0f, 50.0f, 50.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    step({{7, c.u}});
    const kv::StepMode mode;
    const elements::structure::Tables t{.idisp = kv::ctl(kv::kUTOTAL), .iload = kv::ctl(kv::kPTOTAL)};
    std::vector<double> sums(12, 0.0);
    elements::structure::determine(mode, t, sums.data());
    std::array<float, 4> words{-1.0f, -1.0f, -1.0f, -1.0f};
    const elements::structure::Energies e = elements::structure::energies(mode, t, words.data(), true);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near_rel(words[i], c.words[i])) << i << ": " << words[i];
    EXPECT_TRUE(near_rel(e.estrn, double{c.words[0]} + c.words[2])) << e.estrn;
    EXPECT_TRUE(near_rel(e.eplas, double{c.words[1]} + c.words[3])) << e.eplas;
    // The trace: a line an element, in element order.
    const std::string lines = take6();
    const std::size_t first = lines.find("ELEMENT#    1   ELASTIC SE=");
    const std::size_t second = lines.find("ELEMENT#    2   ELASTIC SE=");
    EXPECT_NE(first, std::string::npos) << lines;
    EXPECT_NE(second, std::string::npos) << lines;
    EXPECT_LT(first, second);
  }
}

}  // namespace
