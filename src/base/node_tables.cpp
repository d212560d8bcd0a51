/*
 * Keeps the two-way map between the solver's and the deck's equation numbers in one function-local
 * static, and builds NodeTables views from the CONTRL words that locate each table in the work
 * array. reserve_node_tables reserves the tables and records their indices in CONTRL, after which
 * node_tables returns the same view. The force-and-moment maxima and the joint naming walk the ID
 * table node by node, so they need NNODE, NNDIM and the table indices set, and otherwise fall
 * back.
 */
#include "base/node_tables.h"

#include "base/globals.h"
#include "base/storage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace base {

namespace {

// Both directions of the map, set once per model.
struct EquationOrder {
  std::vector<std::int32_t> deck_of, solver_of;
};
EquationOrder& equation_order() {
  static EquationOrder order;
  return order;
}

int look_up(const std::vector<std::int32_t>& map, int eq) {
  // Numbers outside 1..size, and every number while the map is empty, pass through unchanged.
  return eq >= 1 && static_cast<std::size_t>(eq) <= map.size() ? map[static_cast<std::size_t>(eq - 1)] : eq;
}

}  // namespace

int deck_equation(int eq) { return look_up(equation_order().deck_of, eq); }
int solver_equation(int deck_eq) { return look_up(equation_order().solver_of, deck_eq); }

void set_equation_order(std::vector<std::int32_t> deck_of) {
  EquationOrder& o = equation_order();
  // The inverse is indexed by deck_of's values, so each must lie in 1..deck_of.size(): deck_of =
  // {2, 3, 1} gives solver_of = {3, 1, 2}, and then deck_equation(1) = 2 while solver_equation(2)
  // = 1.
  o.solver_of.assign(deck_of.size(), 0);
  for (std::size_t i = 0; i < deck_of.size(); ++i)
    o.solver_of[static_cast<std::size_t>(deck_of[i] - 1)] = static_cast<std::int32_t>(i + 1);
  o.deck_of = std::move(deck_of);
}

NodeTables node_tables() {
  NodeTables t;
  t.nndim = kv::ctl(kv::kNNDIM);
  t.p_nodid = kv::ctl(kv::kNODID);
  t.p_id = kv::ctl(kv::kIDTab);
  t.p_xyz = kv::ctl(kv::kXYZ);
  t.p_cos = kv::ctl(kv::kCOSTab);
  t.p_tcon = kv::ctl(kv::kTCON);
  t.p_ncode = kv::ctl(kv::kNCODE);
  t.p_icos = kv::ctl(kv::kICOS);
  return t;
}

NodeTables reserve_node_tables(int nndim) {
  // A negative node count is taken as zero nodes for every table.
  const std::int64_t n = nndim < 0 ? 0 : nndim;
  NodeTables t;
  t.nndim = static_cast<int>(n);
  t.p_nodid = kv::reserve(n);
  t.p_id = kv::reserve(6 * n);
  t.p_xyz = kv::reserve(3 * n);
  t.p_cos = kv::reserve(9 * n);
  t.p_tcon = kv::reserve(6 * n);
  t.p_ncode = kv::reserve(n);
  t.p_icos = kv::reserve(n);
  kv::ctl(kv::kNODID) = static_cast<std::int32_t>(t.p_nodid);
  kv::ctl(kv::kIDTab) = static_cast<std::int32_t>(t.p_id);
  kv::ctl(kv::kXYZ) = static_cast<std::int32_t>(t.p_xyz);
  kv::ctl(kv::kCOSTab) = static_cast<std::int32_t>(t.p_cos);
  kv::ctl(kv::kTCON) = static_cast<std::int32_t>(t.p_tcon);
  kv::ctl(kv::kNCODE) = static_cast<std::int32_t>(t.p_ncode);
  kv::ctl(kv::kICOS) = static_cast<std::int32_t>(t.p_icos);
  return t;
}

namespace {

template <class T>
ForceAndMoment largest_apart(const T* v, std::size_t lo, std::size_t hi) {
  ForceAndMoment out;
  const NodeTables t = node_tables();
  const int nnode = kv::ctl(kv::kNNODE);
  // When the tables cannot be read (no ID table, or NNODE outside 1..NNDIM), every entry of v from
  // lo up to hi counts as a force and moment stays 0.
  if (t.nndim < 1 || t.p_id < 1 || nnode < 1 || nnode > t.nndim) {
    for (std::size_t i = lo; i < hi; ++i) out.force = std::max(out.force, std::fabs(static_cast<double>(v[i])));
    return out;
  }
  // Every equation belongs to one direction: a constrained degree of freedom
  // takes its master's equation of the same direction.
  for (int n = 1; n <= nnode; ++n)
    for (int j = 1; j <= 6; ++j) {
      const int eq = t.id(n, j);
      // Only equations lo+1..hi count, which drops 0 (no equation); an equation met again through
      // another degree of freedom only repeats the same maximum.
      if (eq < 1 || static_cast<std::size_t>(eq) <= lo || static_cast<std::size_t>(eq) > hi) continue;
      double& m = j <= 3 ? out.force : out.moment;
      m = std::max(m, std::fabs(static_cast<double>(v[eq - 1])));
    }
  return out;
}

}  // namespace

ForceAndMoment largest_force_and_moment(const double* v, std::size_t lo, std::size_t hi) {
  return largest_apart(v, lo, hi);
}
ForceAndMoment largest_force_and_moment(const float* v, std::size_t lo, std::size_t hi) {
  return largest_apart(v, lo, hi);
}

std::string equation_joints(int eq) {
  static constexpr const char* kDirection[] = {"FX", "FY", "FZ", "MX", "MY", "MZ"};
  const NodeTables t = node_tables();
  const int nnode = kv::ctl(kv::kNNODE);
  if (eq < 1 || t.nndim < 1 || t.p_id < 1 || t.p_nodid < 1 || nnode < 1 || nnode > t.nndim) return {};
  std::string out;
  int named = 0;
  for (int n = 1; n <= nnode; ++n)
    for (int j = 1; j <= 6; ++j) {
      if (t.id(n, j) != eq) continue;
      // A fourth match ends the scan with ", ...", so at most three joints are named, as in "JOINT
      // 12 FX, JOINT 40 FX, JOINT 41 FX, ...".
      if (named == 3) return out + ", ...";
      if (named > 0) out += ", ";
      out += "JOINT " + std::to_string(static_cast<std::int32_t>(t.nodid(n))) + " " + kDirection[j - 1];
      ++named;
    }
  return out;
}

}  // namespace base
