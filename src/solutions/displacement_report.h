// PRTDSP: tables of joint vectors (displacements, mode shapes, velocities...),
// one line per node, in the global frame and, unless the joint frames are all
// global, in the joint frames.
#pragma once

#include <string_view>
#include <vector>

#include "solutions/reactions.h"

namespace solutions {

enum DisplacementReportOption : int {
  kPerColumn = 1,  // one table per column, headed with the column number and the label
  kEnvelope = 2,   // one envelope column, with the "MAXIMUM VALUES" note
};

// The maxima of the nodes whose translations follow their master's rotations
// (a constraint with offsets), kept node by node from each column's own
// joint-frame vectors. Their equations are the master's, and the master's
// translation and rotation need not peak together: the master's maxima
// carried rigidly are no maxima of the node.
struct OffsetNodeEnvelope {
  bool started = false;
  std::vector<int> nodes;  // their positions in the node tables, ascending
  GlobalEnvelope env;      // env.peak[k] belongs to nodes[k]
  // Finds the nodes (once; the node tables do not change during a solution).
  void start(const ReportModel& m);
  // Takes the joint-frame vectors of column col (neq entries, by equation).
  void take(const ReportModel& m, const float* col, int neq);
};

// PRTDSP. d points at D(1, 1), ncol columns of neq rows indexed by equation.
// Equations above l2 are restrained (marked "*" in the joint-frame table).
// title follows "GCS " and "JCS "; label follows the column number. page: a
// page header before each column's global table. global: for the envelope
// with rotated joint axes, the global maxima kept with track_global_vectors,
// printed as the global table (without them only the joint table is printed).
// own: for the envelope, the maxima of the nodes with offsets, printed for
// them in place of what the envelope of their master's equations gives.
void prtdsp(int iopt, const ReportModel& m, int neq, int ncol, int l2, const float* d, std::string_view title,
            std::string_view label, bool page, const GlobalEnvelope* global = nullptr,
            const OffsetNodeEnvelope* own = nullptr);

// Component dir (1..6) of node n's own joint-frame vector in col (neq entries,
// by equation): a translation that follows the master's rotations is rebuilt
// from them.
float own_component(const base::NodeTables& t, int n, int dir, const float* col, int neq);

// Takes the global vectors of every node in column col (neq entries, by
// equation) into env, as the global table shows them; nothing with trivial
// joint frames.
void track_global_vectors(GlobalEnvelope& env, const ReportModel& m, const float* col, int neq);

// The global maxima of a step loop, each kept at every step from the step's
// own global values: displacements, velocities and accelerations (a time
// history) and the reactions; and the maxima of the nodes with offsets, kept
// from the step's own joint-frame values.
struct GlobalStepMaxima {
  GlobalEnvelope u, v, a, reactions;
  OffsetNodeEnvelope own_u, own_v, own_a;
  // One step: v and a may be null (a static solution has none); p holds the
  // reactions in the restrained rows of eq.
  void track(const ReportModel& m, const EquationRanges& eq, const ReactionNodes* table, const float* u,
             const float* v, const float* a, const float* p);
};

}  // namespace solutions
