/*
 * Prints per-node tables of six-component vectors taken from equation-indexed columns, and keeps
 * per-step maxima for envelope printing. joint_vector gathers a node's components by its equation
 * numbers and adds the rotation-driven offsets to its translations; to_global turns both triples
 * by the node's cosine set. OffsetNodeEnvelope and GlobalStepMaxima collect maxima step by step,
 * and prtdsp prints those maxima in place of a column's values for an envelope. OwnCursor walks
 * the offset nodes in step with each table's ascending node loop.
 */
#include "solutions/displacement_report.h"

#include <algorithm>
#include <array>
#include <string>

#include "fio/fields.h"
#include "fio/fio.h"
#include "solutions/report_page.h"

namespace solutions {

namespace {

constexpr int kOut = 6;

float axis(const base::NodeTables& t, int s, int i, int g) {
  // A set number outside 1..nndim means no cosine set, so the identity is used (1 on the diagonal,
  // 0 elsewhere).
  if (s < 1 || s > t.nndim) return i == g ? 1.0f : 0.0f;
  return t.cos(i, g, s);
}

// Joint-frame vector of node n in column c (a degree of freedom without an
// equation reads 0.0), translations of a constrained node rebuilt from its
// master's rotations.
std::array<float, 6> joint_vector(const base::NodeTables& t, int n, const float* col, int neq) {
  std::array<float, 6> u{};
  for (int j = 1; j <= 6; ++j) {
    const int e = t.id(n, j);
    // Equations outside 1..neq, such as 0 for an unnumbered degree of freedom, leave the component
    // at 0.0.
    if (e >= 1 && e <= neq) u[static_cast<std::size_t>(j - 1)] = col[e - 1];
  }
  // The rotations u[3..5] are final before these lines and none of them is changed here, so the
  // order of the three sums does not matter. Example: tcon(n,3)=2 and RY=0.01 add 0.02 to DX.
  u[0] += u[4] * t.tcon(n, 3) + u[5] * t.tcon(n, 5);
  u[1] += u[3] * t.tcon(n, 1) + u[5] * t.tcon(n, 6);
  u[2] += u[3] * t.tcon(n, 2) + u[4] * t.tcon(n, 4);
  return u;
}

// A joint-frame vector u of node n turned into the global frame.
std::array<float, 6> to_global(const base::NodeTables& t, int n, const std::array<float, 6>& u) {
  const int s = t.icos(n);
  std::array<float, 6> g{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Global component i sums cos(j,i,s) times joint component j, and the same turn is applied
      // to the translations and the rotations.
      g[static_cast<std::size_t>(i - 1)] += axis(t, s, j, i) * u[static_cast<std::size_t>(j - 1)];
      g[static_cast<std::size_t>(i + 2)] += axis(t, s, j, i) * u[static_cast<std::size_t>(j + 2)];
    }
  return g;
}

// The vector of node n in column col turned into the global frame.
std::array<float, 6> global_vector(const base::NodeTables& t, int n, const float* col, int neq) {
  return to_global(t, n, joint_vector(t, n, col, neq));
}

// The kept maxima of the nodes with offsets, met in node order by a table's
// walk over the nodes.
class OwnCursor {
 public:
  explicit OwnCursor(const OffsetNodeEnvelope* own) : own_(own) {}
  // The kept joint-frame maxima of node n, or null when n keeps none.
  const std::array<float, 6>* at(int n) {
    if (own_ == nullptr) return nullptr;
    const std::vector<int>& nodes = own_->nodes;
    while (k_ < nodes.size() && nodes[k_] < n) ++k_;
    // k_ only moves forward, so calls must come with non-decreasing n: asking for a smaller n
    // afterwards returns null. The peak-size check keeps an unsized env from being indexed.
    if (k_ == nodes.size() || nodes[k_] != n || k_ >= own_->env.peak.size()) return nullptr;
    return &own_->env.peak[k_];
  }

 private:
  const OffsetNodeEnvelope* own_;
  std::size_t k_ = 0;
};

}  // namespace

float own_component(const base::NodeTables& t, int n, int dir, const float* col, int neq) {
  return joint_vector(t, n, col, neq)[static_cast<std::size_t>(dir - 1)];
}

void OffsetNodeEnvelope::start(const ReportModel& m) {
  started = true;
  nodes.clear();
  // nodes comes out ascending because n rises, and the break records each node once even when
  // several of its offsets are nonzero.
  for (int n = 1; n <= m.nnode; ++n)
    for (int j = 1; j <= 6; ++j)
      if (m.nodes.tcon(n, j) != 0.0f) {
        nodes.push_back(n);
        break;
      }
  // Sized here: a step takes its vectors without allocating.
  env.peak.assign(nodes.size(), std::array<float, 6>{});
}

void OffsetNodeEnvelope::take(const ReportModel& m, const float* col, int neq) {
  // The first take finds the nodes. After that, started keeps later columns from scanning again.
  if (!started) start(m);
  if (nodes.empty()) return;
  for (std::size_t k = 0; k < nodes.size(); ++k) env.take(k, joint_vector(m.nodes, nodes[k], col, neq));
  // columns is only counted when there are offset nodes, because the early return skips it.
  ++env.columns;
}

void track_global_vectors(GlobalEnvelope& env, const ReportModel& m, const float* col, int neq) {
  if (trivial_joint_frames(m.nodes, m.ncos)) return;
  for (int n = 1; n <= m.nnode; ++n) env.take(static_cast<std::size_t>(n - 1), global_vector(m.nodes, n, col, neq));
  ++env.columns;
}

void GlobalStepMaxima::track(const ReportModel& m, const EquationRanges& eq, const ReactionNodes* table,
                             const float* u_step, const float* v_step, const float* a_step, const float* p) {
  // eq.last is the column length, so every entry of the step vectors is read.
  const int neq = eq.last;
  own_u.take(m, u_step, neq);
  if (v_step != nullptr) own_v.take(m, v_step, neq);
  if (a_step != nullptr) own_a.take(m, a_step, neq);
  // The offset-node maxima are kept even with trivial frames, while the global vectors and
  // reactions are kept only when some joint frame is rotated.
  if (trivial_joint_frames(m.nodes, m.ncos)) return;
  track_global_vectors(u, m, u_step, neq);
  if (v_step != nullptr) track_global_vectors(v, m, v_step, neq);
  if (a_step != nullptr) track_global_vectors(a, m, a_step, neq);
  track_global_reactions(reactions, eq, p, m, table);
}

void prtdsp(int iopt, const ReportModel& m, int neq, int ncol, int l2, const float* d, std::string_view title,
            std::string_view label, bool page, const GlobalEnvelope* global, const OffsetNodeEnvelope* own) {
  const base::NodeTables& t = m.nodes;
  const bool trivial = trivial_joint_frames(t, m.ncos);
  const bool envelope = iopt == kEnvelope;
  // Example: a 9-character title gives a 10-character underline, and the underline never exceeds
  // 60 characters.
  const std::string underline(std::min<std::size_t>(title.size() + 1, 60), '=');
  std::string line;

  for (int c = 1; c <= ncol; ++c) {
    // The 64-bit product keeps the column offset from overflowing int when ncol*neq is large.
    const float* col = d + static_cast<std::int64_t>(c - 1) * neq;
    int lines = 0;
    // An envelope's nodes with offsets print their own kept maxima.
    const OffsetNodeEnvelope* kept = envelope ? own : nullptr;
    // An envelope with rotated frames prints a global table only when the kept global maxima are
    // given. Otherwise lines stays 0 and only the joint table follows.
    if (!envelope || trivial || global != nullptr) {
      OwnCursor cursor(kept);
      if (page) solution_page_header();
      if (!envelope)
        fio::write(kOut,
                   "(/,/,2X,'GCS ',A,',  LOADING #',I5,5X,A,/,1X,'=====',A,/,/,"
                   "6X,'NODE',7X,'DX',13X,'DY',13X,'DZ',13X,'RX',13X,'RY',13X,'RZ',/)",
                   title, c, label, underline);
      else
        fio::write(kOut,
                   "(/,/,2X,'GCS ',A,/,1X,'=====',A,/,25X,'NOTE: MAXIMUM VALUES MAY NOT OCCUR SIMULTANEOUSLY',/,/,"
                   "6X,'NODE',7X,'DX',13X,'DY',13X,'DZ',13X,'RX',13X,'RY',13X,'RZ',/)",
                   title, underline);
      for (int n = 1; n <= m.nnode; ++n) {
        // The envelope's global lines with rotated joint axes are the kept
        // global maxima, each node's from its own vectors.
        const std::array<float, 6>* mine = cursor.at(n);
        // global is dereferenced only for an envelope with rotated frames, which the test above
        // guarantees is non-null there.
        const std::array<float, 6> g = envelope && !trivial ? global->at(static_cast<std::size_t>(n - 1))
                                       : mine != nullptr    ? to_global(t, n, *mine)
                                                            : global_vector(t, n, col, neq);
        fio::write(kOut, "(A,6(1P,E14.6,' '))", fio::int_field(t.nodid(n), 10), std::span<const float>(g));
        ++lines;
      }
    }
    // With trivial frames the global table already shows the joint-frame values, so the joint
    // table and its note are skipped.
    if (trivial) continue;

    // The joint table gets its own page only after a global table longer than 20 lines.
    if (page && lines > 20) solution_page_header();
    if (!envelope)
      fio::write(kOut,
                 "(/,/,2X,'JCS ',A,',  LOADING #',I5,5X,A,/,1X,'=====',A,/,/,"
                 "6X,'NODE',7X,'DX',13X,'DY',13X,'DZ',13X,'RX',13X,'RY',13X,'RZ',6X,'  COSINE #',/)",
                 title, c, label, underline);
    else
      fio::write(kOut,
                 "(/,/,2X,'JCS ',A,/,1X,'=====',A,/,25X,'NOTE: MAXIMUM VALUES MAY NOT OCCUR SIMULTANEOUSLY',/,/,"
                 "6X,'NODE',7X,'DX',13X,'DY',13X,'DZ',13X,'RX',13X,'RY',13X,'RZ',6X,'  COSINE #',/)",
                 title, underline);
    // A fresh cursor is needed because the first one has already moved past every offset node.
    OwnCursor cursor(kept);
    for (int n = 1; n <= m.nnode; ++n) {
      const std::array<float, 6>* mine = cursor.at(n);
      const std::array<float, 6> u = mine != nullptr ? *mine : joint_vector(t, n, col, neq);
      line = fio::int_field(t.nodid(n), 10);
      for (int j = 1; j <= 6; ++j) {
        std::string f = fio::format("(1P,E14.6,' ')", u[static_cast<std::size_t>(j - 1)]);
        // The format ends each 15-character field with a space, and that space turns into '*' for
        // an equation above l2.
        if (t.id(n, j) > l2) f.back() = '*';
        line += f;
      }
      line += fio::format("(I10)", static_cast<int>(t.icos(n)));
      fio::write_record(kOut, line);
    }
    fio::write(kOut, "(4X,'NOTE: * DENOTES A RESTRAINED DEGREE OF FREEDOM')");
  }
}

}  // namespace solutions
