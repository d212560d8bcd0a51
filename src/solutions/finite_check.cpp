/*
 * Checks solved float columns, or single values, for Infinity or NaN. On the first bad entry it
 * writes a boxed error to unit 6, records a solution fault and returns false; otherwise it returns
 * true.
 */
#include "solutions/finite_check.h"

#include <cmath>
#include <string>

#include "base/globals.h"
#include "base/node_tables.h"
#include "fio/fio.h"

namespace solutions {

bool solution_finite(const float* x, int n, int ncol, long ld, std::string_view routine, std::string_view what) {
  for (int c = 0; c < ncol; ++c) {
    // Column c starts c*ld entries into x; the long product keeps large offsets from overflowing
    // int.
    const float* col = x + static_cast<long>(c) * ld;
    for (int i = 0; i < n; ++i) {
      if (std::isfinite(col[i])) continue;
      // The rows are structure equations: the first in the deck's order, by
      // the deck's number.
      int row = i + 1;
      // Walks deck numbers d = 1..n and maps each to its solver equation, so the reported row is
      // the first bad one in deck order; i+1 stays if none maps.
      for (int d = 1; d <= n; ++d) {
        const int e = base::solver_equation(d);
        if (e >= 1 && e <= n && !std::isfinite(col[e - 1])) {
          row = d;
          break;
        }
      }
      static const std::string stars(50, '*');
      fio::write(6,
                 "(///,1X,A,/,' *  ER','ROR IN SUBROUTINE ',A,T51,'*',/,"
                 "' *  ',A,' IS NOT FINITE - ROW:',I6,T51,'*')",
                 stars, routine, what, row);
      if (ncol > 1) fio::write(6, "(' *                      LOAD CASE:',I6,T51,'*')", c + 1);
      fio::write(6,
                 "(' *  A PIVOT TOO CLOSE TO ZERO OR A LOAD TOO LARGE',T51,'*',/,"
                 "' *  SOLUTION IS ABORTED ',T51,'*',/,1X,A)",
                 stars);
      // Picks the article by the first letter, so "DISPLACEMENT" gives "A DISPLACEMENT".
      const bool vowel = !what.empty() && std::string_view("AEIOU").find(what.front()) != std::string_view::npos;
      kv::note_fault(kv::Fault::solution_error,
                     std::string("SOLUTION ABORTED: ") + (vowel ? "AN " : "A ") + std::string(what) + " IS NOT FINITE");
      return false;
    }
  }
  return true;
}

bool real_finite(double v, std::string_view routine, std::string_view what) {
  // The float cast makes a double beyond float range, such as 1e39, fail as well.
  if (std::isfinite(static_cast<float>(v))) return true;
  static const std::string stars(50, '*');
  fio::write(6,
             "(///,1X,A,/,' *  ER','ROR IN SUBROUTINE ',A,T51,'*',/,"
             "' *  ',A,' IS NOT FINITE',T51,'*',/,"
             "' *  A LOAD, MASS OR STIFFNESS TOO LARGE',T51,'*',/,"
             "' *  SOLUTION IS ABORTED ',T51,'*',/,1X,A)",
             stars, routine, what, stars);
  kv::note_fault(kv::Fault::solution_error, "SOLUTION ABORTED: " + std::string(what) + " IS NOT FINITE");
  return false;
}

}  // namespace solutions
