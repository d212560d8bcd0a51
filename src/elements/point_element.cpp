/*
 * Implements element type 20, a single-joint element whose 6×6 stiffness comes from the 21
 * material state words and is rotated into the joint's equation coordinates. ele20 dispatches each
 * option to one routine, and every routine reads and writes the element's words through a Point
 * wrapper around its base index. check runs first: it stores the input, forms CTS and BS, builds
 * the packed stiffness and location vector, and rejects the element when the joint or material is
 * unusable. recover, commit, energy and the history routines later use the CTS, BS and result
 * words check left behind.
 */
#include "elements/point_element.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "base/globals.h"
#include "base/input_lines.h"
#include "base/matrix_print.h"
#include "base/node_tables.h"
#include "elements/element_common.h"
#include "elements/local_axes.h"
#include "fio/fields.h"
#include "fio/fio.h"

namespace elements {
namespace point {

namespace {

constexpr int kElementType = 20;
constexpr int kMaterialType = 20;  // the "POINT" set

// 6 x 6 matrices, column by column: (i, j) at (i-1) + 6(j-1).
using Mat6 = std::array<float, 36>;
// Example: at6(2,3) = 1 + 12 = 13, the 14th word of a column-major 6×6.
inline std::size_t at6(int i, int j) { return static_cast<std::size_t>((i - 1) + 6 * (j - 1)); }

// The upper-triangle terms 7..21 of the state words, row by row.
constexpr std::array<std::array<int, 2>, 15> kOffDiagonal{{
    {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 4}, {3, 5}, {3, 6}, {4, 5}, {4, 6}, {5, 6}}};

using common::to_int;

// Wraps the element's base index p; every accessor adds a word offset to it, so the struct holds
// no state of its own.
struct Point {
  std::int64_t p;

  float* real(int k) const { return kv::rptr(p + k); }
  std::int32_t* ints(int k) const { return kv::iptr(p + k); }
  int jnode() const { return kv::izm(p + kJNode); }
  int jntid() const { return kv::izm(p + kJntId); }
  // The packed stiffness starts just past the material state words, whose count is stored at
  // kNHyst, so state_size must set that count before this index is used.
  std::int64_t izke() const { return p + kBase + kv::izm(p + kNHyst); }
};

// S from the 21 terms of the state words: the diagonal, then the upper
// triangle row by row.
void point_stiffness(const Point& pt, Mat6& s) {
  // Shifts the pointer back by one so the 21 terms can be indexed from 1.
  const float* t = pt.real(kBase) - 1;  // t[1..21]
  s.fill(0.0f);
  for (int i = 1; i <= 6; ++i) s[at6(i, i)] = t[i];
  for (std::size_t k = 0; k < kOffDiagonal.size(); ++k) {
    const int i = kOffDiagonal[k][0];
    const int j = kOffDiagonal[k][1];
    // Each off-diagonal term is written to both (i,j) and (j,i), so S is symmetric. Example: k = 0
    // puts t[7] at (1,2) and (2,1), and k = 14 puts t[21] at (5,6) and (6,5).
    s[at6(i, j)] = t[7 + k];
    s[at6(j, i)] = t[7 + k];
  }
}

// A = [[CTS, 0], [BS, CTS]]: local forces to the joint's equation coordinates.
void transformation(const Point& pt, Mat6& a) {
  // The upper-right 3×3 block is never written, so it stays zero from this fill.
  a.fill(0.0f);
  const float* cts = pt.real(kCTS);
  const float* bs = pt.real(kBS);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      const std::size_t k = static_cast<std::size_t>((i - 1) + 3 * (j - 1));
      // CTS and BS are stored column by column, so k addresses entry (i,j) of each 3×3 block.
      a[at6(i, j)] = cts[k];
      a[at6(i + 3, j)] = bs[k];
      a[at6(i + 3, j + 3)] = cts[k];
    }
}

void force_heading(std::string_view text) {
  fio::write(6, "(/,' POINT ELEMENT FORCES...',/,7X,A,/,'   ELEMENT LOAD         NODE',7X,' FX  ',11X,'FY',13X,'FZ',"
                "11X,'  MX   ',10X,'MY',13X,'MZ')",
             text);
}

void force_line(int ielno, int lc, int jntid, const float* f) {
  fio::write(6, "(I10,I5,2X,'FORCE',A,1P,6E15.6)", ielno, lc, fio::spaced_int_field(jntid, 6), std::span<const float>(f, 6));
}
void displacement_line(int ielno, int lc, int jntid, const float* d) {
  fio::write(6, "(I10,I5,2X,'DISPL',A,1P,6E15.6)", ielno, lc, fio::spaced_int_field(jntid, 6), std::span<const float>(d, 6));
}

void update_peaks(const Point& pt, const float* f) { common::update_envelope(pt.real(kFPeak), f, 6); }

void clear_results(const Point& pt) {
  // Clears 24 contiguous words starting at DINC, which covers four 6-word vectors.
  std::fill(pt.real(kDInc), pt.real(kDInc) + 24, 0.0f);  // DINC, DTOT, FINC, FTOT
  std::fill(pt.real(kFPeak), pt.real(kFPeak) + 36, 0.0f);
}

// MATDSP option 2 on the element's one copy of the state words; the set's type.
int init_material(const Point& pt, int ielno) { return common::init_material(ielno, kv::izm(pt.p + kMatNo), pt.p + kBase); }

// ---------------------------------------------------------------- option 1

void echo(const EleCall& c, bool heading, int matno, int jntid, const std::array<float, 3>& vx,
          const std::array<float, 3>& vy) {
  if (heading) {
    fio::write(6, "(/,' ELEMENT 20,  POINT ELEMENT',/,/,T22,'#  MATL JOINT #    ',3X,8('-'),'  X-AXIS  ',8('-'),6X,"
                  "8('-'),' Y-AXIS  ',8('-'))");
  }
  const common::Label15 label15(c.label);
  fio::write(6, "(1X,A15,A,2X,F9.5,' I',SP,F9.5,' J',SP,F9.5,' K',5X,F9.5,' I',SP,F9.5,' J',SP,F9.5,' K',/)",
             label15.view(), fio::int_fields(6, c.ielno, matno, jntid), vx[0], vx[1], vx[2], vy[0],
             vy[1], vy[2]);
}

// Leaves the element without stiffness or location vector and without its
// joint, so that no later option reads the node tables through it.
void reject(EleCall& c, const Point& pt) {
  // With ND at zero the element contributes no equations, and with JNODE at zero recover skips
  // both the stiffness and the displacement gather.
  kv::izm(pt.p + kND) = 0;
  kv::izm(pt.p + kJNode) = 0;
  std::fill(pt.ints(kLM), pt.ints(kLM) + 6, 0);
  std::fill(pt.real(kCTS), pt.real(kCTS) + 18, 0.0f);  // CTS, BS
  // Returns every stiffness word, because no packed terms were written.
  c.nback = kStiffWords;
}

void check(EleCall& c, const Point& pt) {
  const std::int64_t p = pt.p;
  const float* rin = c.rinput;  // rin[1..8]
  const base::NodeTables nt = base::node_tables();

  kv::rzm(p + kZeroReal) = 0.0f;
  if (kv::trace('H')) {
    fio::write_list(6, c.label);
    base::prtmat(rin + 1, 10, 1, "RINPUT");
  }
  kv::izm(p) = kElementType;
  // Input layout is rinput[1] for the material set, [2] for the joint id, [3..5] for VY and [6..8]
  // for VX, so VY comes before VX.
  const int matno = to_int(rin[1]);
  kv::izm(p + kMatNo) = matno;
  const int jntid = to_int(rin[2]);
  kv::izm(p + kJntId) = jntid;
  std::array<float, 3> vy{rin[3], rin[4], rin[5]};
  std::array<float, 3> vx{rin[6], rin[7], rin[8]};
  kv::izm(p + kZeroInt) = 0;

  // A joint id missing from the node table gives 0, which is what rejects the element below.
  const int jnode = base::ifind(jntid, nt.nodid_ptr(), kv::ctl(kv::kNNODE));
  kv::izm(p + kJNode) = jnode;
  bool good = jnode > 0;
  if (good && kv::trace('C')) {
    fio::write(7, "(I5,1P,3E12.4)", jntid, static_cast<float>(nt.xyz(jnode, 1)), static_cast<float>(nt.xyz(jnode, 2)),
               static_cast<float>(nt.xyz(jnode, 3)));
  }
  if (kv::trace('H')) fio::write_list(6, "JOINT", jnode, "VX", vx[0], vx[1], vx[2], "VY", vy[0], vy[1], vy[2]);

  std::fill(pt.real(kCTS), pt.real(kCTS) + 18, 0.0f);
  if (good) {
    static constexpr std::array<float, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int set = nt.icos(jnode);
    // A cosine-set number outside 1..NCOS falls back to the identity, meaning global axes at the
    // joint.
    const float* cn = set >= 1 && set <= kv::ctl(kv::kNCOS) ? nt.cos_set(set) : kIdentity.data();
    good = locaxs(vx, vy, std::span<const float, 9>(cn, 9), std::span<float, 9>(pt.real(kCTS), 9), 0.0f, 0.0f, 0.0f,
                  std::span<float, 9>(pt.real(kBS), 9), nt.tcon_row(jnode), kv::ctl(kv::kNNDIM));
    if (good && kv::trace('H')) {
      base::prtmat(pt.real(kCTS), 3, 3, "CTS   ");
      base::prtmat(pt.real(kBS), 3, 3, "BS   ");
    }
  }
  // Results and the location vector are cleared for rejected elements as well, so later options
  // find only zeros.
  clear_results(pt);
  std::fill(pt.ints(kLM), pt.ints(kLM) + 6, 0);
  Mat6 a{};
  transformation(pt, a);
  if (good && kv::trace('H')) base::prtmat(a.data(), 6, 6, " A    ");
  if (!good) {
    fio::write(6, "('  ELEMENT: ',A,'  START JOINT:',A,/,' THE ELEMENT IS REJECTED AND ER','ROR CHECKING CONTINUES')",
               fio::int_field(c.ielno, 6), fio::int_field(jntid, 5));
  }

  // Runs even after a rejection, because the material type it returns is needed for the
  // compatibility test.
  const int mtype = init_material(pt, c.ielno);
  if (good && mtype != kMaterialType) {
    fio::write(6, "('  ELEMENT: ',I6,'  INCOMPATIBLE MATERIAL PROP.#',I5,'  START JOINT:',I5,/,"
                  "' THE ELEMENT IS REJECTED AND ER','ROR CHECKING CONTINUES')",
               c.ielno, mtype, jntid);
    good = false;
  }
  if (!good) {
    reject(c, pt);
    echo(c, false, matno, jntid, vx, vy);
    return;
  }

  if (kv::trace('H')) fio::write_list(6, "RELT", 0);
  // Multiplying by A' first, then by A, rotates S into the joint's six equation coordinates.
  kv::izm(p + kZeroInt) = 0;
  Mat6 s{};
  point_stiffness(pt, s);
  // ASAT = A * S * A' (first S * A', then A times it).
  Mat6 sat{};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) {
      float sum = 0.0f;
      // Uses a(j,k) rather than a(k,j), which is what makes this the product S·A'.
      for (int k = 1; k <= 6; ++k) sum += s[at6(i, k)] * a[at6(j, k)];
      sat[at6(i, j)] = sum;
    }
  Mat6 asat{};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) {
      float sum = 0.0f;
      for (int k = 1; k <= 6; ++k) sum += a[at6(i, k)] * sat[at6(k, j)];
      asat[at6(i, j)] = sum;
    }
  if (kv::trace('I')) base::prtmat(asat.data(), 6, 6, " ASAT ");

  std::array<std::int32_t, 6> lmt{};
  std::array<bool, 7> active{};
  for (int i = 1; i <= 6; ++i) {
    lmt[static_cast<std::size_t>(i - 1)] = nt.id(jnode, i);
    // A component is kept only if it has an equation number and a positive diagonal, so a fixed or
    // stiffness-free direction adds no row.
    active[static_cast<std::size_t>(i)] = lmt[static_cast<std::size_t>(i - 1)] != 0 && asat[at6(i, i)] > 0.0f;
  }
  float* ke = kv::rptr(pt.izke());
  std::int32_t* lm = pt.ints(kLM);
  int nd = 0;
  int n = 0;
  for (int i = 1; i <= 6; ++i) {
    if (!active[static_cast<std::size_t>(i)]) continue;
    lm[nd++] = lmt[static_cast<std::size_t>(i - 1)];
    // Each active column is stored from its diagonal upward, over active rows only. Example: if
    // components 1 and 3 are active, LM = {id1, id3} and ke = {ASAT(1,1), ASAT(3,3), ASAT(3,1)},
    // giving n = 3 = nd(nd+1)/2.
    for (int j = i; j >= 1; --j)
      if (active[static_cast<std::size_t>(j)]) ke[n++] = asat[at6(i, j)];
  }
  kv::izm(p + kND) = nd;
  if (kv::trace('H')) {
    fio::write_list(6, "LMT=", std::span<const std::int32_t>(lmt));
    fio::write_list(6, "IELDOF", nd);
    fio::write_list(6, "LM =", std::span<const std::int32_t>(lm, static_cast<std::size_t>(nd)));
    base::skyprt(ke, kv::titles().np.data() + 1, nd, n, "ELEMENT STIFFNESS");
  }
  // Hands back the stiffness words this element did not fill.
  c.nback = kStiffWords - n;
  // The table heading is printed with the first element of a run of this type, or whenever tracing
  // is on.
  echo(c, c.typchg || kv::trace('H') || kv::trace('I'), matno, jntid, vx, vy);
}

// ---------------------------------------------------------------- options 4-13

void recover(EleCall& c, const Point& pt) {
  if (c.lecho && c.typchg) force_heading(kv::titles().ldlabl);
  const int nlc = kv::ctl(kv::kNLC);
  const int neq = kv::ctl(kv::kNEQ);
  const int jnode = pt.jnode();
  Mat6 s{};
  if (jnode > 0) point_stiffness(pt, s);
  const base::NodeTables nt = base::node_tables();
  const float* cts = pt.real(kCTS);
  const float* bs = pt.real(kBS);
  float* dinc = pt.real(kDInc);
  float* finc = pt.real(kFInc);
  // S and u stay zero for a rejected element, so every load case gives zero DINC and FINC.
  for (int lc = 1; lc <= nlc; ++lc) {
    std::array<float, 6> u{};
    if (jnode > 0 && c.idisp > 0) {
      // Displacement columns are NEQ long, one per load case; the minus one lets col be indexed by
      // 1-based equation numbers.
      const float* col = kv::rptr(c.idisp + static_cast<std::int64_t>(lc - 1) * neq) - 1;  // col[eq]
      for (int k = 1; k <= 6; ++k) {
        const int eq = nt.id(jnode, k);
        // Equation numbers outside 1..NEQ contribute no displacement.
        if (eq > 0 && eq <= neq) u[static_cast<std::size_t>(k - 1)] = col[eq];
      }
    }
    // DINC = A' u.
    for (int i = 0; i < 3; ++i) {
      float t = 0.0f;
      float r = 0.0f;
      for (int j = 0; j < 3; ++j) {
        // cts[j+3i] is CTS(j,i), so this applies the transposes: translations take CTS'·u_t +
        // BS'·u_r, and rotations take CTS'·u_r.
        t += cts[j + 3 * i] * u[static_cast<std::size_t>(j)] + bs[j + 3 * i] * u[static_cast<std::size_t>(j + 3)];
        r += cts[j + 3 * i] * u[static_cast<std::size_t>(j + 3)];
      }
      dinc[i] = t;
      dinc[i + 3] = r;
    }
    for (int i = 1; i <= 6; ++i) {
      float sum = 0.0f;
      for (int k = 1; k <= 6; ++k) sum += s[at6(i, k)] * dinc[k - 1];
      finc[i - 1] = sum;
    }
    // The peak envelope is tracked only when there are several load cases.
    if (nlc > 1) update_peaks(pt, finc);
    if (kv::trace('A') && c.lecho) displacement_line(c.ielno, lc, pt.jntid(), dinc);
    if (c.lecho && common::forces_finite(c.ielno, finc, 6)) force_line(c.ielno, lc, pt.jntid(), finc);
  }
  // After the loop FINC holds the last load case, so that case is the one passed to the
  // combined-force words.
  if (c.mode.combined_forces) std::copy(finc, finc + 6, kv::solsta().rsforc.begin() + 1);
}

void commit(EleCall& c, const Point& pt) {
  if (c.lecho && c.typchg) force_heading(kv::titles().ldlabl);
  float* ftot = pt.real(kFTot);
  float* dtot = pt.real(kDTot);
  // All accumulation of increments into totals, and the peak handling, happen inside
  // commit_totals.
  common::commit_totals(c.mode.combined_forces, ftot, dtot, pt.real(kFInc), pt.real(kDInc), 6, pt.real(kFPeak));
  if (kv::trace('A') && c.lecho) displacement_line(c.ielno, 1, pt.jntid(), dtot);
  if (c.lecho) force_line(c.ielno, 1, pt.jntid(), ftot);
}

// Options 10 and 11: the elastic strain energy, half the force times the
// displacement of the trial totals (the point is elastic).
void energy(EleCall& c, const Point& pt) {
  c.r1 = common::end_energy(pt.real(kDInc), pt.real(kDTot), pt.real(kFInc), pt.real(kFTot), 6);
  c.r2 = 0.0f;
}

void write_history(const Point& pt) {
  // Each step writes two records, forces and then displacements, each prefixed by the joint id;
  // read_history expects the same pair.
  fio::write(kv::ctl(kv::kIUNIT), "(I6,6E15.6,/,I6,6E15.6)", pt.jntid(), std::span<const float>(pt.real(kFTot), 6),
             pt.jntid(), std::span<const float>(pt.real(kDTot), 6));
}

void read_history(const Point& pt) {
  const common::HistoryRequest h = common::history_request();
  const int unit = h.unit;
  fio::write(6, "(/,'       POINT ELEMENT FORCES & DISPLACEMENTS...',/,'      STEP    TIME         NODE',7X,'FX',11X,"
                "'FY',13X,'FZ',11X,'MX',10X,'MY',13X,'MZ')");
  float* f = pt.real(kFTot);
  float* d = pt.real(kDTot);
  std::int32_t jntid = 0;
  int step = 0;
  // Reads one force record and one displacement record directly into FTOT and DTOT, and stores the
  // joint id read with each. The first failed read stops the loop.
  auto read = [&] {
    if (fio::read_fmt(unit, "(I6,6E15.6)", jntid, std::span<float>(f, 6)) != fio::Status::ok) return false;
    kv::izm(pt.p + kJntId) = jntid;
    if (fio::read_fmt(unit, "(I6,6E15.6)", jntid, std::span<float>(d, 6)) != fio::Status::ok) return false;
    kv::izm(pt.p + kJntId) = jntid;
    return true;
  };
  // The callback prints FTOT and DTOT as they stand after the latest successful read.
  common::history_records(h, step, read, [&](int stp, float time) {
    fio::write(6, "(/,I10,E12.5,1X,'FORCE',1X,A,1P,6E15.6)", stp, time, fio::int_field(jntid, 6), std::span<const float>(f, 6));
    fio::write(6, "(23X,'DISP ',7X,1P,6E15.6)", std::span<const float>(d, 6));
  });
}

void maxima(const EleCall& c, const Point& pt) {
  common::envelope_report(c.typchg, pt.real(kFPeak), 6, force_heading,
                          [&](int i, const float* col) { force_line(c.ielno, i, pt.jntid(), col); });
}

void reset(const EleCall& c, const Point& pt) {
  clear_results(pt);
  fio::write(6, "(' POINT ELEMENT.. ELEMENT #',I6,'  INTERNAL FORCES AND DISPLACEMENTS ARE RESET TO ZERO')", c.ielno);
  // Restores the material state words to their initial values after the results are zeroed.
  init_material(pt, c.ielno);
}

void state_size(const EleCall& c, const Point& pt) {
  const int set = to_int(c.rinput[1]);
  kv::izm(pt.p + kMatNo) = set;
  // This count places the packed stiffness (see izke), so this option must run before check.
  kv::izm(pt.p + kNHyst) = common::material_state_words(c.ielno, set);
}

}  // namespace
}  // namespace point

void ele20(EleCall& c) {
  const point::Point pt{c.p};
  // Each option reads the element's words through the same Point built from c.p.
  switch (c.iopt) {
    case kEleCheck: point::check(c, pt); break;
    case kEleState: point::recover(c, pt); break;
    case kEleCommit: point::commit(c, pt); break;
    case kEleHistWrite: point::write_history(pt); break;
    case kEleHistRead: point::read_history(pt); break;
    case kEleNState: point::state_size(c, pt); break;
    case kEleMaxima: point::maxima(c, pt); break;
    case kEleReset: point::reset(c, pt); break;
    case kEleEnergy:
    case kEleDuct: point::energy(c, pt); break;
    // These options leave the element's words unchanged; the packed stiffness written by check
    // stays as it is.
    case kEleGeom:
    case kEleStiff:
    case kEleLoads:
    case kEleDamage:
      break;
    default:
      fio::write_list(6, "INVALID OPTION IN ELE-20, IOPT=", c.iopt);
      break;
  }
}

}  // namespace elements
