/*
 * Lays out the word ranges of a reinforced-concrete member record and lists the ranges that carry
 * no state between determinations. rc_layout walks the arrays in record order from word 47, adding
 * each array's size, which follows only from the segment and fibre counts. rc_loose_words reads
 * those counts from the head, rebuilds the layout and adds ranges only when the record's own
 * length matches it.
 */
#include "members/rc/rc_member_record.h"

#include "members/member_views.h"
#include "members/rc/rc_section_head.h"

namespace members::rc {

RcLayout rc_layout(int type, int nseg, int nump) {
  RcLayout l;
  // Any type other than 170 is laid out as 17.
  l.type = type == kNodalEndType ? kNodalEndType : kSingleSectionType;
  l.nseg = nseg;
  l.nump = nump;
  const std::int64_t n = nseg;
  const std::int64_t p = nump;
  // With N = 2 segments, NDOF = 6*2+6 = 18.
  const std::int64_t ndof = 6 * n + 6;
  const std::int64_t np = n * p;

  // Sizes of arrays 1..51, shared by both types.
  const std::int64_t common[kCommonArrays] = {
      12 * n, ndof, n, 2, 2, np, np, p, p, 6 * n,           // LMSEG .. XSEG
      n, ndof, ndof, ndof, n, 12 * n, 12 * n, 12 * n, 12 * n, // SLEN .. DSEG
      np, np, np, p, 9 * n, 9 * n, ndof * ndof,               // E0 .. ASAT
      ndof * (ndof + 1) / 2, ndof + 1, 144, 144, ndof,        // AHALF .. DFEND
      ndof * ndof, 144 * n, 2, 2, ndof, ndof, ndof,           // ASAT0 .. XVEC
      ndof * ndof, p, np, p, p, np, np,                       // ASTF .. FSTATE
      np, np, np, np, np, p};                                 // C51 .. C44
  const std::int64_t tail17[k17Arrays - kCommonArrays] = {n, n, 1, 20, 1, 1, 1};
  const std::int64_t tail170[k170Arrays - kCommonArrays] = {
      n, np, np, np, np, np, np, np, n, np,    // BETAB .. FSTATEB
      np, np, np, np, np, n, n, n, n, 1, 20, 1, 1};  // C51B .. PLSLOWCYCLE

  l.narrays = l.type == kNodalEndType ? k170Arrays : k17Arrays;
  const std::int64_t* tail = l.type == kNodalEndType ? tail170 : tail17;
  std::int64_t w = kFirstMemberWord;
  for (int k = 1; k <= l.narrays; ++k) {
    l.start[static_cast<std::size_t>(k)] = w;
    // With N = 2, LMSEG starts at word 47 and takes 24 words, so KDOF starts at 71.
    w += k <= kCommonArrays ? common[k - 1] : tail[k - kCommonArrays - 1];
  }
  l.start[static_cast<std::size_t>(l.narrays) + 1] = w;
  // The last array is one word long, so its start is also the record's last word.
  l.nprop = l.start[static_cast<std::size_t>(l.narrays)];
  return l;
}

void rc_loose_words(int type, const float* prop, LooseWords& loose) {
  const int nseg = head_int(prop, kNSEG), nump = head_int(prop, kNUMP);
  if (nseg < 1 || nseg > kMaxSegments || nump < 0) return;
  const RcLayout l = rc_layout(type, nseg, nump);
  // A record whose length differs from the head's layout adds no ranges.
  if (own_record_words(prop) != l.nprop) return;
  auto add = [&](int k) { loose.add(l.start[static_cast<std::size_t>(k)], l.start[static_cast<std::size_t>(k) + 1]); };
  // In record order.
  for (int k : {kDFEND, kASAT0, kRVEC, kXVEC, kASTF, kDE, kC54, kC55, kC44}) add(k);
  if (l.type == kNodalEndType) {
    for (int k : {k170DEB, k170C54B, k170C55B}) add(k);
  }
}

}  // namespace members::rc
