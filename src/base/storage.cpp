/*
 * Hands out words of the work array by moving its free-space mark IZ forward, and stops the run
 * when a request would pass kWorkWords. reserve and reserve_doubles give back the old IZ as the
 * table's start. memrst sets IZ back to 1 and clears the control words and titles. memdmp prints
 * the words in use. Each reservation passes through memchk before IZ moves, so no reservation runs
 * past the array.
 */
#include "base/storage.h"

#include <algorithm>
#include <string>

#include "base/globals.h"
#include "base/work_array.h"
#include "fio/fields.h"
#include "fio/fio.h"

namespace kv {

void memchk(std::int64_t n1, std::int64_t n2) {
  // n2 lets a caller check against a mark above IZ: with IZ 1000, n2 0 and n1 500, the run needs
  // 1500 words.
  const std::int64_t required = std::max<std::int64_t>(ctl(kIZ), n2) + n1;
  if (required <= kWorkWords) return;

  const std::string stars(49, '*');
  for (int k = 0; k < 3; ++k) fio::write_record(6, "");
  fio::write(6, "(1X,A)", stars);
  fio::write(6, "(1X,'***  AVAILABLE STORAGE IS EXCEEDED',T48,'***')");
  fio::write(6, "(1X,'***  REQURIED STORAGE =',A,T48,'***')", fio::int_field(required, 10));
  fio::write(6, "(1X,'***  AVAILABLE STORAGE =',I10,T48,'***')", kWorkWords);
  fio::write(6, "(1X,'***  EXECUTION IS TERMINATED,',T48,'***')");
  fio::write(6, "(1X,'***  RECOMPILE PROGRAM WITH INCREASED MEMORY',T48,'***')");
  fio::write(6, "(1X,A)", stars);
  stop_run(1, "REQUIRED MEMORY > AVAILABLE MEMORY ");
}

std::int64_t reserve(std::int64_t n) {
  // A negative size comes from a count that overflowed or made no sense; taking
  // it would move IZ back over tables in use.
  if (n < 0) {
    fio::write(6, "(/' *** A TABLE OF',I12,' WORDS CANNOT BE RESERVED: A COUNT IN THE INPUT IS OUT OF RANGE')", n);
    stop_run(1, "REQUIRED MEMORY > AVAILABLE MEMORY ");
  }
  memchk(n, 0);
  // The table starts at the old mark, and IZ moves past it.
  const std::int64_t p = ctl(kIZ);
  ctl(kIZ) = static_cast<std::int32_t>(p + n);
  return p;
}

std::int64_t reserve_doubles(std::int64_t n) {
  // An odd IZ gets one word of padding so that the start is even: IZ 7 and n 3 reserve 7 words,
  // return 8 and leave IZ at 14; a negative n reserves only the pad.
  const std::int64_t pad = ctl(kIZ) % 2 != 0 ? 1 : 0;
  return reserve(2 * std::max<std::int64_t>(n, 0) + pad) + pad;
}

void memrst(int iopt, int n) {
  // Only option 1 resets anything, and word 1 is left as it is.
  if (iopt != 1) return;
  const int last = std::min(n, kContrlWords);
  for (int k = 2; k <= last; ++k) ctl(k) = 0;
  ctl(kIZ) = 1;
  titles().title1.assign(kTitleLen, ' ');
  titles().title2.assign(kTitleLen, ' ');
}

void page_header(int unit) {
  fio::write(unit, "('1 STRUCTURE....: ',A)", titles().title1);
  fio::write(unit, "('  SOLUTION.....: ',A)", titles().title2);
  fio::write_record(unit, "");
}

void memdmp() {
  page_header(6);
  fio::write(6, "(1X,'DUMPING MEMORY')");
  if (!trace('N')) return;

  // The dump runs in word pairs up to IZ (or IZ + 1); it never leaves the array,
  // whatever IZ holds.
  const std::int64_t iz = std::clamp<std::int64_t>(ctl(kIZ), 0, kWorkWords);
  for (std::int64_t j = 1; j <= (iz + 1) / 2; ++j) {
    const std::int64_t i = 2 * j - 1;
    const std::int32_t first = izm(i);
    if (first != 0)
      fio::write(6, "(' ZMATRX(',I6,'):',I15,1P,2E20.10)", i, first, static_cast<float>(rzm(i)),
                 static_cast<double>(dzm(i)));
    const std::int32_t second = izm(i + 1);
    if (second != 0)
      fio::write(6, "(' ZMATRX(',I6,'):',I15,1P,E20.10)", i + 1, second, static_cast<float>(rzm(i + 1)));
  }
}

}  // namespace kv
