// The member's tangent: the exact rows of its internal unknowns, the exact
// tangent of its ends, and a segment's elastic moment gradient.

#include "members/member_rule_internal.h"

namespace members::rule_internal {

namespace {

// The first rows of cols columns of a float matrix (leading dimension
// from_ld) into doubles (leading dimension rows); one call for all columns.
KV_WIDE_VECTORS void widen(const float* from, std::ptrdiff_t from_ld, int rows, int cols, double* to) {
  for (int c = 0; c < cols; ++c) {
    const float* f = from + c * from_ld;
    double* t = to + static_cast<std::ptrdiff_t>(c) * rows;
    for (int r = 0; r < rows; ++r) t[r] = static_cast<double>(f[r]);
  }
}

// The negative pivots of a symmetric 12 x 12 matrix (column by column) in
// an elimination that takes the largest diagonal term first; the terms
// within a rounding of the largest are the rigid-body motions' and end it.
int negative_pivots(const float* k) {
  double a[144];
  double scale = 0.0;
  for (int q = 0; q < 144; ++q) a[q] = static_cast<double>(k[q]);
  for (int i = 0; i < 12; ++i) scale = std::max(scale, std::fabs(a[i * 13]));
  const double tol = 1.0e-5 * scale;
  bool done[12] = {};
  int negative = 0;
  for (int step = 0; step < 12; ++step) {
    int p = -1;
    double best = tol;
    for (int i = 0; i < 12; ++i) {
      if (!done[i] && std::fabs(a[i * 13]) > best) {
        best = std::fabs(a[i * 13]);
        p = i;
      }
    }
    if (p < 0) break;
    done[p] = true;
    const double d = a[p * 13];
    if (d < 0.0) ++negative;
    for (int i = 0; i < 12; ++i) {
      if (done[i] || a[p * 12 + i] == 0.0) continue;
      const double f = a[p * 12 + i] / d;
      for (int j = 0; j < 12; ++j) {
        if (!done[j]) a[j * 12 + i] -= f * a[j * 12 + p];
      }
    }
  }
  return negative;
}

}  // namespace

// Whether the exact derivative of segment i's forces (or of any segment's)
// differs from its tapered stiffness: its ends differ in rigidity, or their
// sections' first moments about the axis (`coupling`, where known) couple
// the axial force to the bending.
bool unequal_ends(const MemberArrays& m, const EndCoupling* coupling, int i) {
  if (m.sks(i, 4, 4) != m.sks(i, 10, 10) || m.sks(i, 5, 5) != m.sks(i, 11, 11)) return true;
  if (coupling == nullptr) return false;
  const EndCoupling& e = coupling[i - 1];
  return e.u1 != 0.0f || e.u2 != 0.0f || e.v1 != 0.0f || e.v2 != 0.0f;
}

bool unequal_ends(const MemberArrays& m, const EndCoupling* coupling) {
  for (int i = 1; i <= m.nseg; ++i) {
    if (unequal_ends(m, coupling, i)) return true;
  }
  return false;
}

// The double-curvature part of a segment's committed stiffness in a plane
// is not positive once its section is past its peak: stepped by it, the
// moment gradient would run the wrong way (and a segment unloading from
// there would run the member's passes away). The gradient is then stepped by
// the elastic segment's part under the same axial force p, in the forces and
// the tangent alike. That part is (d' K d / 4) w w', w the end forces of
// equal end moments (1 at each moment, -+2/len at the shears: shear the
// sign at row sa). False where k is left as it was.
bool elastic_gradient(Mat12& k, float len, float p, float ei, int ra, int rb, int sa, int sb, double shear) {
  auto e = [&k](int r, int c) -> float& { return k[static_cast<std::size_t>((c - 1) * 12 + r - 1)]; };
  const double dkd = static_cast<double>(e(ra, ra)) + e(ra, rb) + e(rb, ra) + e(rb, rb);
  if (!std::isfinite(dkd) || dkd > 0.0) return false;
  const double elastic = 12.0 * ei / len - static_cast<double>(p) * len / 5.0;
  if (!(elastic > 0.0)) return false;
  const int rows[4] = {ra, rb, sa, sb};
  const double w[4] = {1.0, 1.0, 2.0 * shear / len, -2.0 * shear / len};
  const double change = (elastic - dkd) / 4.0;
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      float& t = e(rows[a], rows[b]);
      t = static_cast<float>(static_cast<double>(t) + change * w[a] * w[b]);
    }
  }
  return true;
}

// The exact derivative of the segments' forces in the member's first `rows`
// rows (column by column) over its first `cols` columns: the pass's
// assembled tangent and each segment's few unsymmetric terms (the exact
// derivative less its tapered stiffness) turned into the member's axes:
// T' D T, T block diagonal (3 x 3). `coupling` gives the first moments of the
// segments' end sections, or none.
void exact_rows(const MemberArrays& m, const MemberFamily& family, int rows, int cols, const EndCoupling* coupling,
                double* j) {
  const int nint = rows;
  const DofTable dof = member_dof_table(m.nseg);
  const bool u_only = family.section().u_bending_only();
  widen(m.asato.p, m.asato.n, nint, cols, j);
  for (int i = 1; i <= m.nseg; ++i) {
    // Most segments' ends match and couple nothing: no terms to add.
    if (!unequal_ends(m, coupling, i)) continue;
    const Mat12d k = nodal_end_difference(i, m.slen(i), m.sks, u_only, coupling != nullptr ? coupling[i - 1] : EndCoupling{});
    // T's four diagonal blocks are the segment's frame.
    const Frame frame = frame_of(m.dcos, i);
    double t[3][3];
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) t[a][b] = static_cast<double>(frame[static_cast<std::size_t>(a * 3 + b)]);
    }
    // A block's three DOFs are one joint's translations or rotations: three
    // member DOFs in a row, all internal or all at the member's ends.
    int first[4];
    for (int b = 0; b < 4; ++b) first[b] = dof(i, 3 * b + 1) - 1;
    for (int bq = 0; bq < 4; ++bq) {
      if (first[bq] + 3 > cols) continue;
      for (int br = 0; br < 4; ++br) {
        if (first[br] + 3 > nint) continue;
        // The block's terms (a few), column by column.
        int qs[9], rs[9], nz = 0;
        double ds[9];
        for (int a = 0; a < 3; ++a) {
          for (int b = 0; b < 3; ++b) {
            const double d = k[static_cast<std::size_t>((3 * bq + a) * 12 + 3 * br + b)];
            if (d == 0.0) continue;
            qs[nz] = a;
            rs[nz] = b;
            ds[nz++] = d;
          }
        }
        if (nz == 0) continue;
        // Each term of the member's block takes the segment's terms in
        // column order, then row order.
        double* to[3];
        double acc[3][3];
        for (int c = 0; c < 3; ++c) {
          to[c] = j + static_cast<std::ptrdiff_t>(first[bq] + c) * nint + first[br];
          for (int r = 0; r < 3; ++r) acc[c][r] = to[c][r];
        }
        for (int h = 0; h < nz; ++h) {
          const double* tq = t[qs[h]];
          const double* tr = t[rs[h]];
          for (int c = 0; c < 3; ++c) {
            const double dt = ds[h] * tq[c];
            for (int r = 0; r < 3; ++r) acc[c][r] += tr[r] * dt;
          }
        }
        for (int c = 0; c < 3; ++c) {
          for (int r = 0; r < 3; ++r) to[c][r] = acc[c][r];
        }
      }
    }
  }
}

// The end stiffness handed to the step loop, where sections at the segment
// ends take the segment's strain: the exact derivative of the segments'
// forces with the internal joints condensed out, its symmetric part. The
// symmetric tapered stiffness shares the two ends' rigidities, and once one
// end of a segment yields it is far stiffer than the forces follow: the
// step loop's corrections then close in by a fixed fraction each (3.4
// determinations a step for a pushed MOMCURVA2 cantilever, 1.8 with this).
// False where the internal block is singular (EEASAT keeps the tapered one).
// skew, where given, gets the rest of the derivative, (K - K')/2, in the
// element's axes and order, row by row: the static loop's corrections take
// it too (a pushed R/C cantilever with end sections then needs 1.1
// corrections a step where the symmetric part alone needed 1.7).
bool exact_tangent(const MemberArrays& m, const MemberFamily& family, const MemberWords& w, int ndof, bool guarded,
                   std::array<float, 144>* skew) {
  const int nint = ndof - 12;
  if (!unequal_ends(m, pass_first_moments)) return false;
  double j[kMaxDof * kMaxDof];  // the whole derivative, column by column
  exact_rows(m, family, ndof, ndof, pass_first_moments, j);
  double x[kMaxDof * 12];
  for (int e = 0; e < 12; ++e) {
    for (int r = 0; r < nint; ++r) x[e * nint + r] = j[(nint + e) * ndof + r];
  }
  if (!solvers::solve_unsymmetric(nint, j, ndof, x, nint, 12, kInternalBand)) return false;
  // The end rows' products, an internal column at a time (each term still
  // takes the columns in order); the columns the end rows leave empty add
  // nothing.
  int filled[kMaxDof];
  int nfilled = 0;
  for (int k = 0; k < nint; ++k) {
    const double* from = j + k * ndof + nint;
    if (std::any_of(from, from + 12, [](double v) { return v != 0.0; })) filled[nfilled++] = k;
  }
  double kc[144];
  for (int c = 0; c < 12; ++c) {
    double* to = kc + c * 12;
    const double* xc = x + c * nint;
    for (int r = 0; r < 12; ++r) to[r] = j[(nint + c) * ndof + nint + r];
    for (int q = 0; q < nfilled; ++q) {
      const double* from = j + filled[q] * ndof + nint;
      const double xk = xc[filled[q]];
      for (int r = 0; r < 12; ++r) to[r] -= from[r] * xk;
    }
  }
  float sym[144];
  for (int c = 0; c < 12; ++c) {
    for (int r = 0; r < 12; ++r) {
      sym[c * 12 + r] = 0.5f * (static_cast<float>(kc[c * 12 + r]) + static_cast<float>(kc[r * 12 + c]));
    }
  }
  // Where the symmetric part turns a direction the tapered stiffness
  // resists into one that gives way (one end of a segment far softer than
  // the other), the step loop would take it for a limit point: the tapered
  // stiffness stays. (Inertia does not change with the eccentric ends' TE.)
  // (A symmetric part with none gives way nowhere: the tapered one is not asked.)
  // Ends that split the segment's strain carry one axial force along it, and
  // where their derivative gives way the member does (a column under axial
  // load pushed past its peak softens sideways, which the tapered stiffness
  // hides: the step loop's corrections closed in on it at 5.3
  // determinations a step, 2.0 with it).
  const int negative = guarded ? negative_pivots(sym) : 0;
  if (negative > 0 && negative > negative_pivots(m.eeasat.p)) return false;
  std::copy(sym, sym + 144, m.eeasat.p);
  if (w.iecop == 1) trank(m.eeasat.p, m.eccx, m.eccy, m.te.p);
  if (skew != nullptr) {
    float rest[144];
    for (int c = 0; c < 12; ++c) {
      for (int r = 0; r < 12; ++r) rest[c * 12 + r] = static_cast<float>(0.5 * (kc[c * 12 + r] - kc[r * 12 + c]));
    }
    if (w.iecop == 1) trank(rest, m.eccx, m.eccy, m.te.p);
    *skew = element_stiffness(rest);
  }
  return true;
}

}  // namespace members::rule_internal
