/*
 * Locates the nodal-end arrays behind the steel record's BKFLAG array and gathers both ends'
 * section columns from them. Offsets, starts, record length and NPROP build on one another in that
 * order, and StbEndMem::data uses the same offset, so the layout lives in stb_end_offset alone.
 */
#include "members/steel/nodal_end_record.h"

#include <algorithm>

namespace members {

// Sums the lengths of the arrays before a: BETAB's N, then N*M for each of the seven that precede
// it (k is clamped at BETAM), then BETAM's N for ROB alone. E0B: N + 2NM; ROB: 2N + 7NM.
std::int64_t stb_end_offset(StbEndArray a, int nseg, int nump) {
  const std::int64_t n = nseg, m = nump;
  // Behind array 51 (BKFLAG): BETAB (N), seven N*M arrays, BETAM (N), ROB.
  std::int64_t s = 0;
  const int k = std::min(static_cast<int>(a), static_cast<int>(StbEndArray::BETAM));
  if (k > static_cast<int>(StbEndArray::BETAB)) s += n;
  if (k > static_cast<int>(StbEndArray::USEGB)) s += (k - static_cast<int>(StbEndArray::USEGB)) * n * m;
  if (a == StbEndArray::ROB) s += n;
  return s;
}

std::int64_t stb_end_start(StbEndArray a, int nseg, int nump) {
  // The nump words skipped are BKFLAG itself, as in StbEndMem::data.
  return stb_start(StbArray::BKFLAG, nseg, nump) + nump + stb_end_offset(a, nseg, nump);
}

std::int64_t stb_end_words(int nseg, int nump, bool history) {
  return stb_end_start(StbEndArray::ROB, nseg, nump) + (history ? 6 * std::int64_t{nseg} * nump : 0);
}

std::int64_t stb_end_nprop(int nseg, int nump, bool history) {
  return kStbEndFirstProp - 1 + stb_end_words(nseg, nump, history);
}

NodalEndArrays nodal_end_arrays(const StbEndMem& r, bool history) {
  // End A lives where the segment-average section lives in the steel record,
  // the law-2 history in the places of its law states.
  const SteelFibreArrays f = average_section_arrays(r.steel());
  NodalEndArrays a;
  a.nump = f.nump;
  a.u = f.u;
  a.v = f.v;
  a.area = f.area;
  a.flen = f.flen;
  a.bkflag = f.bkflag;
  a.et = f.et;
  a.eps = f.eps;
  a.end[0] = {f.beta, f.useg, f.vseg, f.e0, f.e1, f.e2, f.de, f.sig,
              {f.iyld, f.flw[0], f.flw[1], f.flw[2], f.flw[3], f.flw[4]}};
  // Without history, end B's law-2 history names end A's columns.
  a.end[1] = {r.col(StbEndArray::BETAB), r.table(StbEndArray::USEGB), r.table(StbEndArray::VSEGB),
              r.table(StbEndArray::E0B),  r.table(StbEndArray::E1B),   r.table(StbEndArray::E2B),
              r.table(StbEndArray::DEB),  r.table(StbEndArray::SIGB),  a.end[0].ro};
  if (history) {
    const std::int64_t nm = std::int64_t{r.steel().nseg()} * r.steel().nump();
    for (std::size_t q = 0; q < 6; ++q) {
      a.end[1].ro[q] = SegTable{r.data(StbEndArray::ROB) + static_cast<std::int64_t>(q) * nm, r.steel().nseg()};
    }
  }
  return a;
}

}  // namespace members
