// Node input, restraints, condensation, constraints and equation numbering
// into the node tables (base/node_tables.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/node_tables.h"

namespace model {

// Constraint types of the constraint records.
enum ConstraintType : int {
  kRigidBody = 0,  // "3D-RIGID BODY": FX FY FZ MX MY MZ
  kXYPlane = 1,    // "XY-PLANE": FX FY MZ
};

// NODDOF: reads the node section from unit 5 (nodes, cosine sets, nres
// restraint records, ncond condensation records, ncons constraint records),
// fills the tables, numbers the equations and writes the node report to unit 6.
//   neq, nfree, nrestr   out: total, free, restrained-and-eliminated equations
//   ncond                in: condensation records; out: condensed equations
//   nnode                in: nodes to read; out: distinct nodes read
//   ncos                 in: cosine sets to read; out: sets in the table (sets
//                        beyond the table dimension are dropped; one more when
//                        a node with an undefined set needed the identity set
//                        and none of the sets read was the identity)
//   scale                coordinate factor
//   trace                trace letter A
// Every table word is written (unused positions are 0).
void noddof(int& neq, int& ncond, int& nfree, int& nrestr, int& nnode, int& ncos, float scale,
            int nres, int ncons, bool trace, const base::NodeTables& t);

// What the free equations' order is chosen from: a joint's coordinates,
// whether it is a support (FX, FY and FZ restrained) and whether it has a free
// equation.
struct JointPlace {
  std::array<float, 3> xyz{};
  bool support = false;
  bool free = false;
};

// The order (node positions, 1-based) in which the joints take the free
// equations, or empty for the deck's order. After a hinge event the stiffness
// is reduced again from its first changed column on, and a frame yields most
// near its supports: joints far from the supports come first, so that the
// columns that change most are the last ones. Only where the deck already
// numbers its joints level by level away from the supports (the distance to
// the nearest support never falls in the deck's order) over three levels or more:
// the levels are then taken in reverse, each in the deck's order, which
// keeps the coupling of neighbouring levels, and with it the profile, as the
// deck's order has it. Any other deck keeps its order.
std::vector<int> free_joint_order(const std::vector<JointPlace>& joints);

// RESCOD: the table of node code words. ncode and nodid point at word 1.
void rescod(int nnode, const std::int32_t* ncode, const std::int32_t* nodid);

}  // namespace model
