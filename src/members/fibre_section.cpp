/*
 * Carries out the untemplated parts of the fibre-section routine: principal axes from the fibre
 * sums, the test that ends the axial passes, rounding bounds that turn cancelling sums into zero,
 * warnings and the end of the solution posted as notices, and the saved entry state of a section.
 * principal_axes reads the sums that add_fibre or add_fibres gather, and response_of copies its
 * result into a response. axial_converged and the message functions serve axial_passes. EntryState
 * copies a segment's rows once, then puts them back before each pass after the first and drops the
 * notices those passes posted.
 */
#include "members/fibre_section.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/globals.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "members/member_notices.h"

namespace members {

namespace {

constexpr float kPi = 3.1415925f;
constexpr float kHalfPi = 1.5707963f;
constexpr float kSmallRatio = 0.03f;
constexpr float kAxialTolerance = 0.05f;

// |a/b|, with 0/0 taken as 0 (a section without rigidity in a direction has
// no product term either).
float ratio(float a, float b) { return a == 0.0f ? 0.0f : std::fabs(a / b); }

// One buffer per thread serves every EntryState. It only grows, and a size of 0 returns it
// unchanged, so restore reads whatever the latest kept copy wrote.
std::vector<float>& entry_words(std::size_t n) {
  thread_local std::vector<float> words;
  if (words.size() < n) words.resize(n);
  return words;
}

}  // namespace

// Row iseg takes the section's averaged forces: axial and the two moments in slots 9 to 11, the
// same negated in slots 3 to 5, and every other slot of 1 to 12 zeroed.
void place_average_forces(const SegTable& floca, int iseg, const SectionResponse& r) {
  for (int k = 1; k <= 12; ++k) floca(iseg, k) = 0.0f;
  floca(iseg, 9) = r.axial;
  floca(iseg, 10) = r.mu;
  floca(iseg, 11) = r.mv;
  floca(iseg, 3) = -r.axial;
  floca(iseg, 4) = -r.mu;
  floca(iseg, 5) = -r.mv;
}

// Example: with daxial 3, target 0 and base 100, the ratio is 0.03, which is within 0.05, so the
// pass converges. With target and base both 0, any non-zero miss gives an infinite ratio and
// fails, even with floor.
bool axial_converged(float daxial, float target, float base, bool floor) {
  float r = 0.0f;
  if (target != 0.0f) {
    r = daxial / target;
  } else {
    r = base != 0.0f ? daxial / base : (daxial == 0.0f ? 0.0f : INFINITY);
  }
  if (std::fabs(r) <= kAxialTolerance) return true;
  return floor && std::fabs(daxial) <= kAxialTolerance * std::fabs(base);
}

// Warnings are told as notices: a step loop may determine the state again
// before it commits, and only its last determination is told.
void warn_axial_passes(int ielno, int iseg, int count, float daxial, float* once) {
  // The lambda runs when the notice is told. It reads element, segment, count and step from n.i
  // and the miss from n.f[0].
  post({[](const Notice& n) {
          // A miss that is not finite (strains beyond the number range) is
          // named, not printed; the element's forces then end the solution.
          const std::string miss = std::isfinite(n.f[0]) ? fio::format("('=',E12.3)", n.f[0]) : " IS NOT FINITE";
          fio::write(6,
                     "(' ** WARNING: NO. OF ITER FOR STABILITY ELE',I5,'SEG. ',I5,'IS GREATER THAN ',"
                     "I5,' DAXIAL',A,' AT STEP=',A,/)",
                     n.i[0], n.i[1], n.i[2], miss, fio::int_field(n.i[3], 5));
        },
        {ielno, iseg, count, kv::solsta().istep},
        {daxial}});
  count_axial_passes(ielno, iseg, count, once);
}

void count_axial_passes(int ielno, int iseg, int count, float* once) {
  // The member's flag is raised when the warning is posted, not when it is told, so later sections
  // of the same member post nothing. A null flag posts nothing either.
  if (once == nullptr || *once != 0.0f) return;
  *once = 1.0f;
  post({[](const Notice& n) {
          kv::note_fault(kv::Fault::input_warning, {});
          // n.i[2] - 1 prints the pass limit, since count is the limit plus one.
          fio::write(1, "(' *** WARNING: STABILITY ELEMENT',I6,' SEGMENT',I4,' AT STEP',I8,"
                        "': NO. OF ITER FOR THE AXIAL FORCE GREATER THAN',I4)",
                     n.i[0], n.i[1], n.i[3], n.i[2] - 1);
        },
        {ielno, iseg, count, kv::solsta().istep}});
}

// The end of the solution is told with the pass the step keeps: a step that
// ends it is neither reported in full nor committed, so no commit would tell it.
void end_axial_unreachable(int ielno, int iseg, float target, float nearest) {
  // The first such section ends the solution; the others of the step add nothing.
  if (solution_ends()) return;
  // The step is read once here and printed in both messages.
  const int istep = kv::solsta().istep;
  // A load step beyond what REAL can carry leaves the member an axial force
  // that is no number: that is said in words, never printed as NaN.
  if (!std::isfinite(target)) {
    end_solution(fio::format("(/,' *** THE SOLUTION ENDS: STABILITY ELEMENT',I5,' SEGMENT',I4,' AT STEP',I8,"
                             "': ITS AXIAL FORCE IS BEYOND THE NUMBER RANGE',/,' ***     (THE LOAD STEP IS TOO "
                             "LARGE FOR THE MEMBER)')",
                             ielno, iseg, istep),
                 fio::format("('SOLUTION ENDS: STABILITY ELEMENT',I6,' SEGMENT',I4,' AT STEP',I8,"
                             "': ITS AXIAL FORCE IS BEYOND THE NUMBER RANGE')", ielno, iseg, istep));
    return;
  }
  // A nearest force that is not finite is named in words, like the target above.
  const std::string carried = std::isfinite(nearest) ? fio::format("(1P,E12.4)", nearest) : " NONE FINITE";
  end_solution(fio::format("(/,' *** THE SOLUTION ENDS: STABILITY ELEMENT',I5,' SEGMENT',I4,' AT STEP',I8,"
                           "' CANNOT CARRY ITS AXIAL FORCE',1P,E12.4,/,' ***     (THE NEAREST ITS SECTION "
                           "CARRIES:',A,')')",
                           ielno, iseg, istep, target, carried),
               fio::format("('SOLUTION ENDS: STABILITY ELEMENT',I6,' SEGMENT',I4,' AT STEP',I8,"
                           "' CANNOT CARRY ITS AXIAL FORCE')", ielno, iseg, istep));
}

float beyond_rounding(float sum, float magnitude, int terms) {
  const float bound = static_cast<float>(terms) * std::numeric_limits<float>::epsilon() * magnitude;
  return std::fabs(sum) <= bound ? 0.0f : sum;
}

// Example: with 10 terms of total magnitude 1000, the bound is about 1.19e-3. A sum of 1e-3 lies
// between half the bound and the bound, so it returns 2e-3 - 1.19e-3, about 8.1e-4. The value
// rises from 0 at half the bound to the sum itself at the bound.
float beyond_rounding_continuous(float sum, float magnitude, int terms) {
  const float bound = static_cast<float>(terms) * std::numeric_limits<float>::epsilon() * magnitude;
  const float size = std::fabs(sum);
  if (size <= 0.5f * bound) return 0.0f;
  if (size >= bound) return sum;
  return std::copysign(2.0f * size - bound, sum);
}

SectionResponse response_of(const PrincipalAxes& ax, float gj) {
  SectionResponse r;
  r.ea = ax.ea;
  r.eiu = ax.eiu;
  r.eiv = ax.eiv;
  r.gj = gj;
  r.uc0 = ax.uc0;
  r.vc0 = ax.vc0;
  r.beta = ax.beta;
  return r;
}

PrincipalAxes principal_axes(const SectionSums& s, float beta_prev, float uc_mesh, float vc_mesh) {
  PrincipalAxes p;
  if (s.ea0 == 0.0f) {
    p.uc0 = uc_mesh;
    p.vc0 = vc_mesh;
    p.beta = beta_prev;
    p.degenerate = true;
    return p;
  }
  // Sums within their rounding bound become exact zeros, so a symmetric section gets a centroid of
  // exactly 0 and no product term.
  const float esu0 = beyond_rounding(s.esu0, s.esu_abs, s.terms);
  const float esv0 = beyond_rounding(s.esv0, s.esv_abs, s.terms);
  const float eiuv0 = beyond_rounding(s.eiuv0, s.eiuv_abs, s.terms);
  p.uc0 = esu0 / s.ea0;
  p.vc0 = esv0 / s.ea0;
  // The parallel-axis shift moves the mesh-origin rigidities to the centroid.
  p.eiu1 = s.eiu0 - p.vc0 * p.vc0 * s.ea0;
  p.eiv1 = s.eiv0 - p.uc0 * p.uc0 * s.ea0;
  p.eiuv1 = eiuv0 - p.uc0 * p.vc0 * s.ea0;

  const float d = ratio(p.eiv1 - p.eiu1, p.eiv1);
  const float r1 = ratio(p.eiuv1, p.eiv1);
  const float r2 = ratio(p.eiuv1, p.eiu1);
  float b = 0.0f;
  // A product term that is small next to either rigidity leaves the axes unturned. Nearly equal
  // rigidities put the angle at plus or minus a quarter turn, by the sign of the product.
  if (r1 <= kSmallRatio || r2 <= kSmallRatio) {
    b = 0.0f;
  } else if (d <= kSmallRatio) {
    b = 0.5f * std::atan2(2.0f * p.eiuv1, 0.0f);
  } else {
    b = 0.5f * std::atan2(2.0f * p.eiuv1, p.eiv1 - p.eiu1);
  }
  if (b > kHalfPi && b <= kPi) {
    b -= kPi;
  } else if (b >= -kPi && b < -kHalfPi) {
    b += kPi;
  }
  // An angle within 0.03 of plus or minus pi/2 or of 0 is snapped to it, so nearly aligned axes do
  // not wander from pass to pass.
  if (std::fabs(std::fabs(b) - kHalfPi) < kSmallRatio) {
    b = b < 0.0f ? -kHalfPi : kHalfPi;
  } else if (std::fabs(b) < kSmallRatio) {
    b = 0.0f;
  }
  p.beta = b;

  p.ea = s.ea0;
  const float m = (p.eiv1 + p.eiu1) / 2.0f;
  const float h = (p.eiu1 - p.eiv1) / 2.0f;
  const auto [c2, s2] = cos_sin(2.0f * b);
  // An unturned section keeps its centroidal rigidities exactly, free of rounding from the turning
  // formulas.
  if (b == 0.0f) {
    p.eiu = p.eiu1;
    p.eiv = p.eiv1;
  } else {
    p.eiu = m + h * c2 - p.eiuv1 * s2;
    p.eiv = m - h * c2 + p.eiuv1 * s2;
  }
  p.eiuv = h * s2 + p.eiuv1 * c2;
  return p;
}

// Rows are copied row by row, fibres 1 to nump of segment iseg, and then the words. restore puts
// them back in the same order.
EntryState::EntryState(std::span<const SegTable> rows, std::span<float* const> words, int iseg, int nump,
                       bool keep)
    : rows_(rows), words_(words), iseg_(iseg), nump_(nump), mark_(notice_mark()) {
  if (!keep) return;
  const std::size_t n = rows.size() * static_cast<std::size_t>(nump) + words.size();
  std::vector<float>& c = entry_words(n);
  std::size_t w = 0;
  for (const SegTable& r : rows_) {
    for (int i = 1; i <= nump_; ++i) c[w++] = r(iseg_, i);
  }
  for (float* p : words_) c[w++] = *p;
}

void EntryState::restore() const {
  // The first pass runs on the state as it was found, so there is nothing to put back.
  if (untouched_) {
    untouched_ = false;
    return;
  }
  const std::vector<float>& c = entry_words(0);
  std::size_t w = 0;
  for (const SegTable& r : rows_) {
    for (int i = 1; i <= nump_; ++i) r(iseg_, i) = c[w++];
  }
  for (float* p : words_) *p = c[w++];
  // Notices posted by the passes being undone are dropped, so only the last determination tells
  // its messages.
  drop_notices_since(mark_);
}

}  // namespace members
