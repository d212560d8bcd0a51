/*
 * Supplies the arithmetic between member axes and joint axes for the frame elements.
 * transformation assembles the 12x12 matrix T from the 3x3 end blocks that member_axes gets
 * through locaxs. to_local and to_joints apply T' and T to vectors, and congruence forms T A T'
 * for matrices. local_geometric builds the geometric stiffness in member axes, and pack stores a
 * symmetric matrix's lower triangle with its equation numbers. gather reads displacements and
 * add_element_loads adds fixed-end forces, both through the node tables' ID entries, while
 * clear_length and the trace and message writers cover geometry checks and output.
 */
#include "elements/beam_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/globals.h"
#include "base/work_array.h"
#include "elements/element_common.h"
#include "elements/element_loads.h"
#include "elements/local_axes.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "base/matrix_print.h"
#include "base/node_tables.h"

namespace elements::frame {

// Each 3x3 block is read column by column. cts and cte sit on the diagonal for both ends, and bs
// and be sit below it, coupling an end's translations to its rotations. Every other term stays
// zero, and the block products below depend on that pattern.
void transformation(const float* cts, const float* bs, const float* cte, const float* be, Mat12& t) {
  t.fill(0.0f);
  auto block = [&t](int r0, int c0, const float* m) {
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) at(t, r0 + i - 1, c0 + j - 1) = m[(i - 1) + 3 * (j - 1)];
  };
  block(1, 1, cts);
  block(4, 1, bs);
  block(4, 4, cts);
  block(7, 7, cte);
  block(10, 7, be);
  block(10, 10, cte);
}

// Works in two passes: wm = A T' first, then out = T wm.
void congruence(const Mat12& t, const Mat12& a, Mat12& out) {
  Mat12 wm{};
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= 12; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= 12; ++k) s += at(a, i, k) * at(t, j, k);
      at(wm, i, j) = s;
    }
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= 12; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= 12; ++k) s += at(t, i, k) * at(wm, k, j);
      at(out, i, j) = s;
    }
}

namespace {

// Components I..I+3 of T' v (kTransposed) or T v, each summed over
// k = K0..K1 in turn, four side by side: lane r takes the terms of component
// I + r, at t[k + 12 (I + r)] (a column of T) or t[I + r + 12 k] (a row).
template <bool kTransposed, int I, int K0, int K1>
void lanes(const float* t, const float* v, float* out) {
  std::array<float, 4> sum{};
  for (int k = K0; k <= K1; ++k) {
    const float vk = v[k];
    for (int r = 0; r < 4; ++r)
      sum[static_cast<std::size_t>(r)] += (kTransposed ? t[k + 12 * (I + r)] : t[I + r + 12 * k]) * vk;
  }
  // Only out[I..I+3] is written, so the three calls with I = 0, 4 and 8 fill all 12 components.
  std::copy(sum.begin(), sum.end(), out + I);
}

// Whether no value is an infinity or a NaN (whose product with a zero term
// is not zero).
bool all_finite(const float* v) {
  // A finite value times zero is zero, but an infinity or NaN gives NaN, and one NaN makes the
  // final sum compare unequal to zero. For example, v[1] = inf makes z[1] NaN, so the result is
  // false.
  std::array<float, 4> z{};
  for (int i = 0; i < 12; i += 4)
    for (int r = 0; r < 4; ++r) z[static_cast<std::size_t>(r)] += v[i + r] * 0.0f;
  return z[0] + z[1] + z[2] + z[3] == 0.0f;
}

}  // namespace

// Computes u = T' g: component c sums T(k, c) g(k) over all 12 rows k.
void to_local(const float* t, const float* g, float* u) {
  lanes<true, 0, 0, 11>(t, g, u);
  lanes<true, 4, 0, 11>(t, g, u);
  lanes<true, 8, 0, 11>(t, g, u);
}

// Computes g = T u, taking the full 12-term sum for each component.
void to_joints(const float* t, const float* u, float* g) {
  lanes<false, 0, 0, 11>(t, u, g);
  lanes<false, 4, 0, 11>(t, u, g);
  lanes<false, 8, 0, 11>(t, u, g);
}

void to_local_blocks(const float* t, const float* g, float* u) {
  // Zero terms of T are skipped only when every input is finite. Otherwise the full sum is taken,
  // so an infinity or NaN spreads to the same components as it does in to_local.
  if (!all_finite(g)) {
    to_local(t, g, u);
    return;
  }
  // Column c of T holds rows 0-5 (c < 3), 3-5, 6-11 (6 <= c < 9), 9-11.
  lanes<true, 0, 0, 5>(t, g, u);
  // Lane 4 covers columns 4-7. Columns 4 and 5 use rows 3-5 and columns 6 and 7 use rows 6-11, so
  // k runs over their union, 3-11.
  lanes<true, 4, 3, 11>(t, g, u);
  lanes<true, 8, 6, 11>(t, g, u);
}

void to_joints_blocks(const float* t, const float* u, float* g) {
  if (!all_finite(u)) {
    to_joints(t, u, g);
    return;
  }
  // Row c of T holds columns 0-2, 0-5 (3 <= c < 6), 6-8, 6-11.
  lanes<false, 0, 0, 5>(t, u, g);
  // Rows 4 and 5 take columns 0-5 and rows 6 and 7 take columns 6-8, hence k = 0..8.
  lanes<false, 4, 0, 8>(t, u, g);
  lanes<false, 8, 6, 11>(t, u, g);
}

void to_local(const Mat12& t, const float* g, float* u) { to_local(t.data(), g, u); }

void to_joints(const Mat12& t, const float* u, float* g) { to_joints(t.data(), u, g); }

namespace {

// Consistent coefficients a-f of one bending plane from the releases of its
// two ends.
struct PlaneKg {
  float a, b, c, d, e, f;
};

// A released end drops the rotation terms at that end, and with both ends released only the string
// term 1/l remains. Example: l = 3 with no release gives a = 0.4, b = c = 0.1, d = f = 0.4 and e =
// 0.1.
PlaneKg plane_kg(bool rel_i, bool rel_j, float l) {
  if (rel_i && rel_j) return {1.0f / l, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  if (rel_j) return {1.2f / l, 0.2f, 0.0f, 0.2f * l, 0.0f, 0.0f};
  if (rel_i) return {1.2f / l, 0.0f, 0.2f, 0.0f, 0.0f, 0.2f * l};
  return {1.2f / l, 0.1f, 0.1f, l * 2.0f / 15.0f, l / 30.0f, l * 2.0f / 15.0f};
}

}  // namespace

// Indices are 1-based. Form 1 puts only 1/l on transverse translations 2, 3, 8 and 9, with -1/l
// between the ends. Form 2 adds each bending plane's rotation terms from plane_kg and the end
// releases. Any other form leaves g zero.
void local_geometric(int form, float l, int rel, Mat12& g) {
  g.fill(0.0f);
  if (form == 1) {
    for (int k : {2, 3}) {
      at(g, k, k) = 1.0f / l;
      at(g, k + 6, k + 6) = 1.0f / l;
      set_sym(g, k, k + 6, -1.0f / l);
    }
    return;
  }
  if (form != 2) return;
  // The z plane couples translations 2 and 8 with rotations 6 and 12.
  const PlaneKg z = plane_kg((rel & kRelMzI) != 0, (rel & kRelMzJ) != 0, l);
  set_sym(g, 2, 2, z.a);
  set_sym(g, 8, 8, z.a);
  set_sym(g, 2, 8, -z.a);
  set_sym(g, 2, 6, z.b);
  set_sym(g, 6, 8, -z.b);
  set_sym(g, 2, 12, z.c);
  set_sym(g, 8, 12, -z.c);
  set_sym(g, 6, 6, z.d);
  set_sym(g, 6, 12, -z.e);
  set_sym(g, 12, 12, z.f);
  // The y plane couples translations 3 and 9 with rotations 5 and 11, and its b and c terms carry
  // the opposite signs to the z plane's.
  const PlaneKg y = plane_kg((rel & kRelMyI) != 0, (rel & kRelMyJ) != 0, l);
  set_sym(g, 3, 3, y.a);
  set_sym(g, 9, 9, y.a);
  set_sym(g, 3, 9, -y.a);
  set_sym(g, 3, 5, -y.b);
  set_sym(g, 5, 9, y.b);
  set_sym(g, 3, 11, -y.c);
  set_sym(g, 9, 11, y.c);
  set_sym(g, 5, 5, y.d);
  set_sym(g, 5, 11, -y.e);
  set_sym(g, 11, 11, y.f);
}

// A degree is kept when its loc entry is nonzero and, with positive_diagonal, its diagonal term is
// above zero. Each kept row i adds its equation to lm, then appends its terms from the diagonal
// back to column 1 over kept columns at ke[n], advancing n so a later call continues after them.
// Example: keeping dofs 1 and 3 appends m(1,1), m(3,3), m(3,1).
int pack(const Mat12& m, const std::array<std::int32_t, 13>& loc, float* ke, int& n, std::int32_t* lm,
         bool positive_diagonal) {
  std::array<bool, 13> active{};
  for (int i = 1; i <= 12; ++i)
    active[static_cast<std::size_t>(i)] =
        loc[static_cast<std::size_t>(i)] != 0 && (!positive_diagonal || at(m, i, i) > 0.0f);
  int nd = 0;
  for (int i = 1; i <= 12; ++i) {
    if (!active[static_cast<std::size_t>(i)]) continue;
    lm[nd] = loc[static_cast<std::size_t>(i)];
    ++nd;
    for (int j = i; j >= 1; --j) {
      if (!active[static_cast<std::size_t>(j)]) continue;
      ke[n] = at(m, i, j);
      ++n;
    }
  }
  return nd;
}

void print_packed(const float* ke, int order, std::string_view title) {
  // order(order+1)/2 is the term count pack stores for order kept degrees.
  base::skyprt(ke, kv::titles().np.data() + 1, order, order * (order + 1) / 2, title);
}

// A component above the tolerance in the first column of cts or cte marks direction m. The result
// is true when, in any such direction, the two joints' ID entries differ.
bool axis_moves(const float* cts, const float* cte, int pi, int pj) {
  constexpr float kAxisTolerance = 1.0e-4f;
  const base::NodeTables nt = base::node_tables();
  bool moves = false;
  for (int m = 1; m <= 3; ++m) {
    const bool along = std::fabs(cts[m - 1]) > kAxisTolerance || std::fabs(cte[m - 1]) > kAxisTolerance;
    if (along && nt.id(pi, m) != nt.id(pj, m)) moves = true;
  }
  return moves;
}

void gather(const Positions& pos, std::int64_t idisp, int lc, float* u) {
  const int neq = kv::ctl(kv::kNEQ);
  const base::NodeTables nt = base::node_tables();
  // Each load case holds neq rows, so case lc starts at idisp + (lc-1)neq. The step back of one
  // lets col[eq] take a 1-based equation number directly.
  const float* col = kv::rptr(idisp + static_cast<std::int64_t>(lc - 1) * neq) - 1;  // col[eq]
  // ID(n, j) at id[(j - 1) * NNDIM + n - 1], read through one pointer.
  const std::int32_t* id = kv::iptr(nt.p_id);
  const std::int64_t nndim = nt.nndim;
  for (int i = 0; i < 12; ++i) {
    // Component i is degree i % 6 + 1 of the joint at pos[i].
    const int eq = id[(i % 6) * nndim + pos[static_cast<std::size_t>(i)] - 1];
    // An equation number of zero or less, or one above neq, reads as a zero displacement.
    u[i] = eq > 0 && eq <= neq ? col[eq] : 0.0f;
  }
}

void gather(const Positions& pos, const double* disp, int lc, double* u) {
  const int neq = kv::ctl(kv::kNEQ);
  const base::NodeTables nt = base::node_tables();
  const double* col = disp + static_cast<std::int64_t>(lc - 1) * neq - 1;  // col[eq]
  for (int i = 0; i < 12; ++i) {
    const int eq = nt.id(pos[static_cast<std::size_t>(i)], i % 6 + 1);
    u[i] = eq > 0 && eq <= neq ? col[eq] : 0.0;
  }
}

// q holds 12 local fixed-end forces per load case. Each case is turned into joint axes with T and
// added to its column at iload. Components with no equation in 1..neq are dropped.
void add_element_loads(int ielno, const Mat12& t, const float* q, int nlc, std::int64_t iload,
                       const Positions& pos) {
  const int neq = kv::ctl(kv::kNEQ);
  const base::NodeTables nt = base::node_tables();
  const bool tr = kv::trace('H');
  if (tr) fio::write_list(6, "IELNO", ielno);
  for (int lc = 1; lc <= nlc; ++lc) {
    const float* qc = q + 12 * static_cast<std::int64_t>(lc - 1);
    Vec12 g{};
    to_joints(t, qc, g.data());
    float* col = kv::rptr(iload + static_cast<std::int64_t>(lc - 1) * neq) - 1;  // col[eq]
    for (int i = 0; i < 12; ++i) {
      const int eq = nt.id(pos[static_cast<std::size_t>(i)], i % 6 + 1);
      if (eq > 0 && eq <= neq) col[eq] += g[static_cast<std::size_t>(i)];
    }
    if (tr) {
      base::prtmat(qc, 12, 1, "LOCAL  FIXED END FORCES");
      base::prtmat(g.data(), 12, 1, "GLOBAL FIXED END FORCES");
    }
  }
  if (tr) base::prtmat(kv::rptr(iload), neq, nlc, "GLOBAL LOAD MATRIX");
}

bool end_axes(std::span<float, 3> vx, std::span<float, 3> vy, int pos, float dx, float* ct, float* b) {
  static constexpr std::array<float, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const base::NodeTables nt = base::node_tables();
  const int s = nt.icos(pos);
  // Cosine set 0 means the identity, so that joint's axes are the global axes.
  const std::span<const float, 9> cosines(s > 0 ? nt.cos_set(s) : kIdentity.data(), 9);
  return locaxs(vx, vy, cosines, std::span<float, 9>(ct, 9), dx, 0.0f, 0.0f, std::span<float, 9>(b, 9),
                nt.tcon_row(pos), kv::ctl(kv::kNNDIM));
}

bool member_axes(std::span<float, 3> vx, std::span<float, 3> vy, int pa, int pb, float sdist, float edist,
                 float* cts, float* bs, float* cte, float* be) {
  // The end offset is -edist, measured back from joint pb. Because of &&, a failed start skips the
  // end and leaves cte and be unset.
  return end_axes(vx, vy, pa, sdist, cts, bs) && end_axes(vx, vy, pb, -edist, cte, be);
}

ClearLength clear_length(int ielno, int pa, int pb, float sdist, float edist) {
  const base::NodeTables nt = base::node_tables();
  const int ja = nt.nodid(pa);
  const int jb = nt.nodid(pb);
  if (kv::trace('C')) {
    fio::write(7, "(I5,1X,I5,1P,6E12.4)", jb, ja, static_cast<float>(nt.xyz(pb, 1)), static_cast<float>(nt.xyz(pb, 2)),
               static_cast<float>(nt.xyz(pb, 3)), static_cast<float>(nt.xyz(pa, 1)),
               static_cast<float>(nt.xyz(pa, 2)), static_cast<float>(nt.xyz(pa, 3)));
  }
  ClearLength c;
  // vx points from joint pa to joint pb in global coordinates.
  for (int k = 1; k <= 3; ++k) c.vx[static_cast<std::size_t>(k - 1)] = nt.xyz(pb, k) - nt.xyz(pa, k);
  c.dist = kv::vlen(c.vx);
  c.length = c.dist - sdist - edist;
  c.measurable = std::isfinite(c.length);
  if (!c.measurable) {
    c.length = 0.0f;
  } else if (c.length <= 0.0f) {
    fio::write(6, "(1X,20('*'),'ER','ROR - LENGTH IS LE 0',/,5X,'IELNO=',A,5X,'JOINTI=',A,5X,'JOINTJ=',A,"
                  "5X,'LENGTH',1P,E15.6,/,5X,'REVISE INPUT.............................',/)",
               fio::int_field(ielno, 5), fio::int_field(pa, 5), fio::int_field(pb, 5), c.length);
    common::note_length_revised(ielno);
    c.length = 1.0f;
    c.revised = true;
  }
  return c;
}

void trace_geometry(int pa, int pb, const std::array<float, 3>& vx, const std::array<float, 3>& vy, float length) {
  if (!kv::trace('H')) return;
  fio::write_list(6, "JOINTS", pa, pb);
  fio::write_list(6, "VX", vx[0], vx[1], vx[2]);
  fio::write_list(6, "VY", vy[0], vy[1], vy[2]);
  fio::write_list(6, "LENGTH  ", length);
}

void trace_axes(const float* cts, const float* bs, const float* cte, const float* be) {
  if (!kv::trace('H')) return;
  base::prtmat(cts, 3, 3, "CTS   ");
  base::prtmat(cte, 3, 3, "CTE   ");
  base::prtmat(bs, 3, 3, "BS   ");
  base::prtmat(be, 3, 3, "BE   ");
}

void rejected_line(int ielno, int ja, int jb) {
  fio::write(6, "('  ELEMENT: ',A,'  START JOINT:',A,'  END JOINT:',A,/,"
                "' THE ELEMENT IS REJECTED AND ER','ROR CHECKING CONTINUES')",
             fio::int_field(ielno, 6), fio::int_field(ja, 5), fio::int_field(jb, 5));
}

}  // namespace elements::frame
