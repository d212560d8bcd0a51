// The segmented member's arrays where a section family's record lays them:
// start[k] is the PROP index of array k in the family's array order A (the
// arrays the member procedure uses have the same names and places in every
// family). Curvature totals, limit flags and mesh stay unbound.
#pragma once

#include <cstdint>

#include "members/member_rule.h"

namespace members {

template <class A>
MemberArrays record_member_arrays(float* prop, const std::int64_t* start, int n) {
  const int ndof = 6 * n + 6;
  auto at = [&](int k) { return prop + start[k]; };
  auto col = [&](int k) { return Col{at(k)}; };
  auto seg = [&](int k) { return SegTable{at(k), n}; };
  auto sq = [&](int k, int order) { return Square{at(k), order}; };
  MemberArrays m;
  m.nseg = n;
  m.idofr = col(A::kLMSEG);
  m.irotr = col(A::kKDOF);
  m.beta = col(A::kBETA);
  m.ulpe = col(A::kECCXE);
  m.vlpe = col(A::kECCYE);
  m.zseg = EndCoords{at(A::kXSEG), n};
  m.slen = col(A::kSLEN);
  m.dtot = col(A::kUTOT);
  m.dinc = col(A::kDU);
  m.dimp = col(A::kUIMP);
  m.chord = col(A::kSLENC);
  m.reserved = seg(A::kSEGW);
  m.floc = seg(A::kFLOC);
  m.fglo = seg(A::kFGLB);
  m.dglo = seg(A::kDSEG);
  m.dcos = seg(A::kRSEG);
  m.dcos0 = seg(A::kRSEG0);
  m.asato = sq(A::kASAT, ndof);
  m.eeasat = sq(A::kEEASAT, 12);
  m.te = sq(A::kTECC, 12);
  m.asat = sq(A::kASTF, ndof);
  m.asath = at(A::kAHALF);
  m.mdr = col(A::kMDIAG);
  m.dfinc = col(A::kDFEND);
  m.fint = col(A::kFINT);
  m.xv = col(A::kXVEC);
  m.rv = col(A::kRVEC);
  m.sks = SegMatrices{at(A::kSKSEG), n};
  m.eccx = col(A::kECCXR);
  m.eccy = col(A::kECCYR);
  return m;
}

}  // namespace members
