/*
 * Reads lumped node-mass records and adds each node's 6 x 6 mass to the global skyline mass
 * matrix. With iopt 1, lumpms reads up to `announced` 12-word records into storage at lumrec and
 * echoes them. It stops at the first record whose node is below 1, and it widens the skyline
 * profile through skylin. With any other iopt it walks the stored records again and adds the
 * packed masses into the skyline values through addsky. The iopt 1 pass has to run first, since it
 * stores the records and sets nmass.
 */
#include "model/lumped_masses.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/input_lines.h"
#include "base/matrix_print.h"
#include "base/storage.h"
#include "base/work_array.h"
#include "elements/form.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "model/input_fault.h"
#include "solvers/skyline_profile.h"

namespace model {

namespace {

constexpr int kRecordWords = 12;

// A record word used as an integer: truncated toward zero, clamped into int
// range (a NaN counts as 0).
int truncated(float x) {
  // A NaN compares unequal to itself; the clamp at ±2e9 keeps the cast inside int range.
  if (!(x == x)) return 0;
  return static_cast<int>(std::clamp(x, -2.0e9f, 2.0e9f));
}

// The 6 x 6 node mass of record r transformed to the node's master, packed as
// an order-6 upper triangle (1-based, column j from NP(j)).
void node_mass(std::int64_t r, int n, std::array<float, 22>& packed) {
  using kv::rzm;
  float m[7][7] = {};
  // Offsets 1 to 6 hold the diagonal: three masses, then three rotary inertias.
  for (int k = 1; k <= 6; ++k) m[k][k] = rzm(r + k);
  // Record words 8, 9, 10 (offsets 7, 8, 9): the products of inertia.
  m[4][5] = -rzm(r + 7);
  // The off-diagonal inertia terms are the negated products of inertia, mirrored below so that m
  // is symmetric.
  m[4][6] = -rzm(r + 8);
  m[5][6] = -rzm(r + 9);
  m[5][4] = m[4][5];
  m[6][4] = m[4][6];
  m[6][5] = m[5][6];

  const int nndim = kv::ctl(kv::kNNDIM);
  // TCON holds nndim words per component: component k of node n is at TCON + (k-1)*nndim + n-1.
  auto tcon = [&](int k) -> float { return rzm(kv::ctl(kv::kTCON) + static_cast<std::int64_t>(k - 1) * nndim + n - 1); };
  float t[7][7] = {};
  for (int k = 1; k <= 6; ++k) t[k][k] = 1.0f;
  // The identity plus the six rigid offsets T12, T13, T21, T23, T31, T32, which tie rotation rows
  // 4 to 6 to the translations.
  t[4][2] = tcon(1);
  t[4][3] = tcon(2);
  t[5][1] = tcon(3);
  t[5][3] = tcon(4);
  t[6][1] = tcon(5);
  t[6][2] = tcon(6);

  // The mass at the master is T M T transposed, formed as tm = T M first.
  float tm[7][7] = {};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      float s = 0.0f;
      for (int k = 1; k <= 6; ++k) s += t[i][k] * m[k][j];
      tm[i][j] = s;
    }
  const auto& np = kv::titles().np;
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= j; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= 6; ++k) s += tm[i][k] * t[j][k];
      // The result is symmetric, so only i <= j is stored. Entry (i,j) goes to NP(j)+j-i, which
      // puts the diagonal at NP(j) and (1,2) at NP(2)+1.
      packed[static_cast<std::size_t>(np[static_cast<std::size_t>(j)] + j - i)] = s;
    }
}

void echo_heading() {
  kv::page_header(6);
  fio::write(6, "('  LUMPED NODE MASSES '/' ===================='/)");
  fio::write(6,
             "(4X,'NODE',5X,'MX',10X,'MY',10X,'MZ',9X,'IXX',9X,'IYY',9X,'IZZ',9X,'IXY',9X,'IYZ',9X,'IYZ',"
             "5X,'  IGEN   INC')");
}

}  // namespace

void lumpms(int iopt, int announced, int& nmass, std::int64_t lumrec, std::int64_t mdiag,
            std::int64_t values, bool trace) {
  using kv::rzm;
  // The input line of each record, for the console line of a missing node.
  std::vector<long> lines;
  if (iopt == 1) {
    echo_heading();
    nmass = 0;
    for (int m = 1; m <= announced; ++m) {
      // Record m starts 12 words after record m-1, so record 3 starts at lumrec+24.
      const std::int64_t r = lumrec + static_cast<std::int64_t>(m - 1) * kRecordWords;
      std::array<float, kRecordWords> rec{};
      std::span<float> values_read(rec);
      read_or_stop("LUMPED MASS RECORD", values_read);
      // After the read this is the record's last line, kept so that a missing node can be named at
      // its input line in the second loop.
      lines.push_back(fio::record_number(5));
      for (int k = 0; k < kRecordWords; ++k) rzm(r + k) = rec[static_cast<std::size_t>(k)];
      const int node = truncated(rec[0]);
      // The terminating record is stored but not counted: nmass stays at the last record with a
      // valid node.
      if (node < 1) break;
      nmass = m;
      fio::write(6, "(2X,A,1P,9E12.4,0P,A)", fio::int_field(node, 6), std::span<const float>(rec.data() + 1, 9),
                 fio::int_fields(6, truncated(rec[10]), truncated(rec[11])));
    }
  }

  const int neq = kv::ctl(kv::kNEQ);
  const int nnode = kv::ctl(kv::kNNODE);
  const std::int32_t* nodid = kv::iptr(kv::ctl(kv::kNODID));
  const int nndim = kv::ctl(kv::kNNDIM);
  std::int32_t* md = kv::iptr(mdiag) - 1;
  std::array<float, 22> packed{};
  std::array<std::int32_t, 7> lm{};

  for (int m = 1; m <= nmass; ++m) {
    const std::int64_t r = lumrec + static_cast<std::int64_t>(m - 1) * kRecordWords;
    const int node = truncated(rzm(r));
    const int igen = truncated(rzm(r + 10));
    const int inc = truncated(rzm(r + 11));
    auto place = [&](int n) {
      node_mass(r, n, packed);
      // lm(k) is node n's equation number for component k, read from IDTab in the same column
      // layout as TCON.
      for (int k = 1; k <= 6; ++k)
        lm[static_cast<std::size_t>(k)] = kv::izm(kv::ctl(kv::kIDTab) + static_cast<std::int64_t>(k - 1) * nndim + n - 1);
      if (trace) {
        std::string title = fio::format("('MASS AT NODE #',I6,' LM:',6I6)", nodid[n - 1],
                                        std::span<const std::int32_t>(lm.data() + 1, 6));
        base::skyprt(packed.data() + 1, kv::titles().np.data() + 1, 6, 21, title);
      }
      // The profile pass only reserves space for these equations; the values are added on the
      // later call.
      if (iopt == 1) {
        solvers::skylin(false, solvers::kSkyWiden, neq, md + 1, 6, lm.data() + 1, packed.data() + 1,
                        "GLOBAL MASS");
      } else {
        elements::addsky(kv::skyptr(values) - 1, md, neq, md[neq + 1], packed.data(),
                         kv::titles().np.data(), 6, 21, lm.data(), 1.0f);
      }
    };
    // Generated nodes that do not exist are reported once per record.
    base::for_generated_ids(
        node, igen, inc, nodid, nnode, place,
        [&](std::int64_t id) {
          base::report_not_found(id, nodid, nnode);
          fio::write_list(6, "NODE #", id, " WAS NOT FOUND, CHECK INPUT, MASS IS OMITTED ");
          // Both passes walk the records: the fault is counted at input.
          if (iopt == 1)
            kv::note_fault(kv::Fault::input_warning,
                           fio::format("('LUMPED MASS ON NODE',I11,', WHICH DOES NOT EXIST, OMITTED')", id),
                           lines[static_cast<std::size_t>(m - 1)]);
        },
        [&](std::int64_t last) { fio::write_list(6, "NO NODE BEYOND NODE #", last, ", GENERATION ENDS"); });
    if (igen > 0 && inc == 0) fio::write_list(6, "INC 0 REPEATS NODE #", node, ", GENERATION ENDS");
  }
}

}  // namespace model
