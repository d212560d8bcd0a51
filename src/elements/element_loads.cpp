/*
 * Reads element span loads from unit 5 into the IDATA and RDATA record tables, echoes each one,
 * and computes beam fixed-end forces from the stored records. elload has to run first. It fills
 * the tables, leaves the stored count in kElementLoadWord, calls eledsp with the loads option for
 * every element and can print the joint loads at iload. span_load_tables then gives bmfef the
 * tables, bounded by that count. load_applies decides whether a record and its generation name an
 * element. A per-thread quiet flag, set by QuietLoadMessages, lets the fixed-end-force messages be
 * turned off while elements are determined at once.
 */
#include "elements/element_loads.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/input_lines.h"
#include "base/storage.h"
#include "base/work_array.h"
#include "elements/eledsp.h"
#include "fio/fields.h"
#include "fio/fio.h"

namespace elements {

namespace {

// Record words of IDATA (0-based within a record).
enum IdataWord : int { kLoad = 0, kElem = 1, kGen = 2, kInc = 3, kCode = 4 };

constexpr int kWordLen = 10;  // each of the two words of a record

// By thread: elements determined at once each quiet their own messages.
thread_local bool g_quiet = false;

// While a QuietLoadMessages of this thread is alive nothing is printed; otherwise one line names
// the element and what text says is not available.
void fef_message(int ielno, std::string_view text) {
  if (g_quiet) return;
  fio::write(6, "('  ER','ROR CALCULATING FIXED END FORCES FOR ELEMENT #',I6,' ',A,' IS NOT AVAILABLE')", ielno,
             text);
}

// A load group: the key looked for in the record's words, the base its stored code is built on,
// and how many values its record carries.
struct Group {
  std::string_view key;
  int base;
  int nvalues;
};
constexpr std::array<Group, 4> kGroups{{
    {"CONC", kGroupConc, 2},
    {"UNIF", kGroupUnif, 1},
    {"VARR", kGroupVarr, 4},
    {"FEM", kGroupFem, 12},
}};
// Searched in this order; the first key found in the words gives the direction, from 1 for FX to 6
// for MZ.
constexpr std::array<std::string_view, 6> kDirections{"FX", "FY", "FZ", "MX", "MY", "MZ"};

bool holds(std::string_view text, std::string_view key) { return text.find(key) != std::string_view::npos; }

// A CHARACTER*10 word: cut or blank-padded.
void fit_word(std::string& w) { w.resize(kWordLen, ' '); }

// The record's four integers as 4I5, each whole and apart from the one
// before it where it fills or outgrows its field.
std::string head_fields(const std::array<std::int32_t, 4>& head) {
  std::string text;
  for (const std::int32_t h : head) text += fio::spaced_int_field(h, 5);
  return text;
}

// The echo of a record: the integers, the text and its values, six to a line.
void echo_record(const std::array<std::int32_t, 4>& head, std::string_view text,
                 std::span<const float> values, bool clamped) {
  if (clamped) {
    // Only "CONC" (2 values) and "VARR" (4 values) positions are clamped; the
    // mark follows the values on the same line.
    fio::write(6,
               values.size() == 2 ? "(1X,A,1X,A20,1P,2E14.6,'  * DISTANCE CLAMPED')"
                                  : "(1X,A,1X,A20,1P,4E14.6,'  * DISTANCE CLAMPED')",
               head_fields(head), text, values);
    return;
  }
  // Six values of 14 columns to a line; further values go on lines indented 42 columns, and the
  // colon ends the format when the values run out.
  fio::write(6, "(1X,A,1X,A20,1P,6E14.6:/(42X,6E14.6))", head_fields(head), text, values);
}

// Every skip is both printed and counted as an input warning, so the run's status shows it.
void skipped(std::string_view why) {
  fio::write(6, "(' ',A,' --- LOAD IS SKIPPED')", why);
  kv::note_fault(kv::Fault::input_warning, "ELEMENT LOAD SKIPPED: " + std::string(why));
}

// The first line of a record, as text (blank lines are passed over).
bool first_line(std::string& rec) {
  // Lines holding nothing but blanks, tabs and commas carry no item and are read past; at end of
  // input or a failed read no record is returned.
  std::string line;
  do {
    if (fio::read_record(5, line) != fio::Status::ok) return false;
  } while (line.find_first_not_of(" \t,") == std::string::npos);
  // The kept record starts with one blank; skipped_text prints it from its second character.
  rec = ' ';
  rec += line;
  return true;
}

enum class RunOn { joined, end_record, end_of_input };

// A line that the items of a record run on to (a long "FEM" record) is joined
// to it. A line holding "END" is the closing record, not part of this one: it
// is left for the next read.
RunOn run_on_line(std::string& rec) {
  std::string line;
  // At end of input or a failed read the record stays as it was.
  if (fio::read_record(5, line) != fio::Status::ok) return RunOn::end_of_input;
  if (holds(line, "END")) {
    // Stepping back one record lets the next first_line read the END line again, so the input loop
    // closes on it.
    fio::backspace(5);
    return RunOn::end_record;
  }
  rec += ' ';
  rec += line;
  return RunOn::joined;
}

void skipped_text(std::string_view why, const std::string& rec) {
  skipped(why);
  fio::write(6, "(1X,A)", std::string_view(rec).substr(1));
}

// How many of the elements a record names (its first and the generated ones)
// exist, numbered 1..nelem. In 64 bits: numbers and increments may span the
// whole integer range.
struct Named {
  std::int64_t total = 0;
  std::int64_t existing = 0;
};

// Example: elem 8, gen 5, inc 2, nelem 10 names 8, 10, ..., 18; lo = ceil(-7/2) = -3, raised to 0,
// and hi = floor(2/2) = 1, so 2 of the 6 exist. A negative increment swaps which bound gives lo
// and which gives hi.
Named named_elements(std::int64_t elem, std::int64_t gen, std::int64_t inc, int nelem) {
  Named n;
  if (inc == 0 || gen <= 0) {
    // As load_applies: without a walk the record names its first element once.
    n.total = 1;
    n.existing = elem >= 1 && elem <= nelem ? 1 : 0;
    return n;
  }
  n.total = gen + 1;
  // k = 0..gen with 1 <= elem + k inc <= nelem.
  auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  // Rounding up as the negated floor of the negated numerator, e.g. ceil(-7/2) = -3.
  auto ceil_div = [&floor_div](std::int64_t a, std::int64_t b) { return -floor_div(-a, b); };
  std::int64_t lo = inc > 0 ? ceil_div(1 - elem, inc) : ceil_div(nelem - elem, inc);
  std::int64_t hi = inc > 0 ? floor_div(nelem - elem, inc) : floor_div(1 - elem, inc);
  lo = std::max<std::int64_t>(lo, 0);
  hi = std::min(hi, gen);
  n.existing = hi >= lo ? hi - lo + 1 : 0;
  return n;
}

// For each load case, the neq global loads of its column at iload, five equations to a line, with
// a star after each equation above neqr1.
void joint_force_report(int neqr1, int neq, int nlc, std::int64_t iload, bool ltitl) {
  std::vector<fio::Value> v;
  v.reserve(15);
  for (int lc = 1; lc <= nlc; ++lc) {
    if (ltitl) kv::page_header(6);
    fio::write(6, "('  GLOBAL JOINT FORCES DUE TO ELEMENT LOADS ',3X,'   LOADING #',I5,10X,"
                  "'  NOTE: * DENOTES SUPPORT DISPLACEMENT')", lc);
    fio::write(6, "(' ==========================================',/)");
    fio::write(6, "(5X,5('  DOF',7X,'LOAD    '),/)");
    // Column lc starts neq words after column lc-1; the pointer sits one word back so that
    // equation numbers index it from 1.
    const float* r = kv::rptr(iload + static_cast<std::int64_t>(lc - 1) * neq) - 1;  // r[eq]
    // Example: neq 12 gives 4 lines, covering 1-5, 6-10, 11-12 and one empty line.
    const int nlines = (neq + 9) / 5;  // the table ends with a line holding no entry
    for (int line = 0; line < nlines; ++line) {
      v.clear();
      for (int eq = 5 * line + 1; eq <= std::min(neq, 5 * line + 5); ++eq) {
        fio::push_value(v, eq);
        fio::push_value(v, r[eq]);
        fio::push_value(v, std::string_view(eq > neqr1 ? "*" : " "));
      }
      fio::write_values(6, "(5X,5(I5,1PE14.6,A1))", v);
    }
  }
}

}  // namespace

// Returns empty tables when either pointer word or NELOAD is not positive. nread is the count
// elload left, kept within 0..neload so that bmfef reads no record past neload.
ElementLoadTables span_load_tables() {
  ElementLoadTables t;
  t.neload = kv::ctl(kv::kNELOAD);
  const std::int64_t pi = kv::ctl(kv::kElemLoad1);
  const std::int64_t pr = kv::ctl(kv::kElemLoad2);
  if (pi <= 0 || pr <= 0 || t.neload <= 0) return t;
  t.idata = kv::iptr(pi);
  t.rdata = kv::rptr(pr);
  t.nread = std::clamp<int>(kv::ctl(kv::kElementLoadWord), 0, t.neload);
  return t;
}

// Example: elem 5, gen 3, inc 2 covers 5, 7, 9 and 11. e = 9 gives d = 4, k = 2 and true; e = 13
// gives k = 4 > gen and false. The first element matches even without a generation.
bool load_applies(const std::int32_t* record, int e) {
  const int elem = record[kElem];
  if (e == elem) return true;
  // In 64 bits: element numbers and increments may span the whole integer range.
  const std::int64_t inc = record[kInc];
  const std::int64_t gen = record[kGen];
  if (inc == 0 || gen <= 0) return false;
  const std::int64_t d = static_cast<std::int64_t>(e) - elem;
  // A d that is not a multiple of inc falls between generated numbers; a d of the wrong sign gives
  // a negative k.
  if (d % inc != 0) return false;
  const std::int64_t k = d / inc;
  return k >= 0 && k <= gen;
}

// A nested quieting restores the state it found, so an outer scope stays quiet after an inner one
// ends.
QuietLoadMessages::QuietLoadMessages() : was_(g_quiet) { g_quiet = true; }
QuietLoadMessages::~QuietLoadMessages() { g_quiet = was_; }
bool load_messages_quiet() { return g_quiet; }

// For a bending moment, the released end's moment is carried over at one half to the held end. For
// a torsion, the whole torque goes to the held end. Example: a uniform w = 2 on l = 6 gives -6 and
// 6; releasing J makes fa = -6 - 3 = -9 and fb = 0, which is wl²/8.
void fefrel(float& fa, float& fb, bool rela, bool relb, int kind, int ielno) {
  if (!rela && !relb) return;
  if (kind == kFefMoment) {
    if (rela && relb) {
      fa = 0.0f;
      fb = 0.0f;
    } else if (relb) {
      fa = fa - fb / 2.0f;
      fb = 0.0f;
    } else {
      fb = fb - fa / 2.0f;
      fa = 0.0f;
    }
    return;
  }
  // Torsion on a member free to twist at both ends has nothing to hold it, so a message is printed
  // and both ends are set to zero.
  if (rela && relb) {
    fef_message(ielno, "TORSION WITH BOTH ENDS RELEASED");
    fa = 0.0f;
    fb = 0.0f;
  } else if (relb) {
    fa = fa + fb;
    fb = 0.0f;
  } else {
    fb = fb + fa;
    fa = 0.0f;
  }
}

// Computes the fixed-end forces of beam ielno with length xl for every stored record that names
// it, into nlc columns of 12 words at fef. fef is zeroed only when a first record applies, so a
// false return leaves it untouched. Each record's forces are subtracted from the column of its
// load case.
bool bmfef(int ielno, float xl, int irel, const ElementLoadTables& t, int nlc, float* fef) {
  bool loaded = false;
  if (t.neload <= 0 || t.idata == nullptr || t.rdata == nullptr) return false;
  auto bit = [irel](int b) { return (irel & b) != 0; };
  const float l = xl;
  for (int n = 1; n <= t.nread; ++n) {
    const std::int32_t* rec = t.idata + static_cast<std::int64_t>(n - 1) * kIdataWords;
    if (!load_applies(rec, ielno)) continue;
    const int lc = rec[kLoad];
    // Records whose load case lies outside 1..nlc would index past fef, so they are passed over.
    if (lc < 1 || lc > nlc) continue;
    if (!loaded) {
      std::fill(fef, fef + 12 * static_cast<std::int64_t>(nlc), 0.0f);
      loaded = true;
    }
    const float* v = t.rdata + static_cast<std::int64_t>(n - 1) * kRdataWords;
    // Index 0 is unused so that f[k] follows the 1-based end-force numbering: 1-6 at I, 7-12 at J.
    std::array<float, 13> f{};  // f[1..12]
    const int code = rec[kCode];
    // The code is split as elload built it: the hundreds give the group and the remainder gives
    // the direction.
    const int group = code - code % 100;
    const int d = code % 100;
    // p and w are both the first value; a is the relative distance of a concentrated load, within
    // 0..1 as elload clamped it.
    const float p = v[0];
    const float a = v[1];
    const float w = v[0];
    if (group == kGroupConc) {
      switch (d) {
        case 1:
          f[1] = -p * (1.0f - a);
          f[7] = -p * a;
          break;
        // Example: p = 10, a = 0.5, l = 4 gives f6 = -5, f12 = 5, f8 = (5 - 5 - 20)/4 = -5 and f2
        // = -10 + 5 = -5, so fef gets +5 on each of them.
        case 2:
          f[6] = -p * a * l * (1.0f - a) * (1.0f - a);
          f[12] = p * a * a * (1.0f - a) * l;
          fefrel(f[6], f[12], bit(kRelMzI), bit(kRelMzJ), kFefMoment, ielno);
          // The shears are taken after the releases, so they balance the moments as released.
          f[8] = (-f[6] - f[12] - p * a * l) / l;
          f[2] = -p - f[8];
          break;
        case 3:
          f[5] = p * a * l * (1.0f - a) * (1.0f - a);
          f[11] = -p * a * a * (1.0f - a) * l;
          fefrel(f[5], f[11], bit(kRelMyI), bit(kRelMyJ), kFefMoment, ielno);
          f[9] = (f[11] + f[5] - p * a * l) / l;
          f[3] = -p - f[9];
          break;
        case 4:
          f[4] = -p * (1.0f - a);
          f[10] = -p * a;
          fefrel(f[4], f[10], bit(kRelMxI), bit(kRelMxJ), kFefTorsion, ielno);
          break;
        case 5:
          // A concentrated moment p at a: the end moments are set first, then the shears follow
          // from the balance of moments.
          f[5] = -p * (1.0f - 4.0f * a + 3.0f * a * a);
          f[11] = p * (2.0f * a - 3.0f * a * a);
          fefrel(f[5], f[11], bit(kRelMyI), bit(kRelMyJ), kFefMoment, ielno);
          f[9] = (f[11] + f[5] + p) / l;
          f[3] = -f[9];
          break;
        case 6:
          f[6] = -p * (1.0f - 4.0f * a + 3.0f * a * a);
          f[12] = p * (2.0f * a - 3.0f * a * a);
          fefrel(f[6], f[12], bit(kRelMzI), bit(kRelMzJ), kFefMoment, ielno);
          f[8] = -(f[12] + f[6] + p) / l;
          f[2] = -f[8];
          break;
        default:
          break;
      }
    } else if (group == kGroupUnif) {
      switch (d) {
        case 1:
          f[1] = -w * l / 2.0f;
          f[7] = -w * l / 2.0f;
          break;
        case 2:
          f[6] = -w * l * l / 12.0f;
          f[12] = w * l * l / 12.0f;
          fefrel(f[6], f[12], bit(kRelMzI), bit(kRelMzJ), kFefMoment, ielno);
          f[8] = (-f[6] - f[12]) / l - w * l / 2.0f;
          f[2] = -w * l - f[8];
          break;
        case 3:
          f[5] = w * l * l / 12.0f;
          f[11] = -w * l * l / 12.0f;
          fefrel(f[5], f[11], bit(kRelMyI), bit(kRelMyJ), kFefMoment, ielno);
          f[9] = (f[11] + f[5]) / l - w * l / 2.0f;
          f[3] = -w * l - f[9];
          break;
        case 4:
          f[4] = -w * l / 2.0f;
          f[10] = -w * l / 2.0f;
          fefrel(f[4], f[10], bit(kRelMxI), bit(kRelMxJ), kFefTorsion, ielno);
          break;
        case 5:
        case 6:
          fef_message(ielno, " UNIFORM MY OR UNIFORM MZ");
          break;
        default:
          break;
      }
    } else if (group == kGroupFem) {
      // FEM records give the 12 fixed-end forces directly, with no release applied.
      for (int k = 1; k <= 12; ++k) f[static_cast<std::size_t>(k)] = v[k - 1];
    } else {
      fef_message(ielno, "INVALID LOAD GROUP");
    }
    float* col = fef + 12 * static_cast<std::int64_t>(lc - 1);
    for (int k = 1; k <= 12; ++k) col[k - 1] -= f[static_cast<std::size_t>(k)];
  }
  return loaded;
}

// Accepted records are stored one per slot and echoed; a rejected record is printed with its
// reason and uses no slot. Reading stops at an END record, at end of input, or once neload records
// are stored. Returns the count stored, which is also left in kElementLoadWord.
int elload(bool lprt, int neqr1, int nelem, int neload, int neq, int nlc, std::int64_t idisp,
           std::int64_t iload, std::string_view label, bool ltitl) {
  // Zeroed first, so that no records are seen when the tables are missing and the early return is
  // taken.
  kv::ctl(kv::kElementLoadWord) = 0;
  const std::int64_t pidata = kv::ctl(kv::kElemLoad1);
  const std::int64_t prdata = kv::ctl(kv::kElemLoad2);
  if (neload <= 0 || pidata <= 0 || prdata <= 0) return 0;

  bool header = false;
  int n = 1;
  std::string rec;
  std::string w1;
  std::string w2;
  std::string text;
  std::array<float, kRdataWords> values{};
  while (n <= neload) {
    // The record head: four integers and two words, on one line or more.
    if (!first_line(rec)) break;
    std::array<std::int32_t, 4> head{};
    fio::Status s = fio::Status::end;
    RunOn more = RunOn::joined;
    // read_list_text gives end when the record runs out before all six items; the next line is
    // then joined and the parse is tried again.
    for (;;) {
      w1.clear();
      w2.clear();
      s = fio::read_list_text(rec, head[0], head[1], head[2], head[3], w1, w2);
      if (s != fio::Status::end) break;
      // The closing record: "END" where the integers or words should be.
      if (holds(rec, "END")) break;
      more = run_on_line(rec);
      if (more != RunOn::joined) break;
    }
    // An END line closes the input whether it stands where the integers should be or in the two
    // words.
    if (s != fio::Status::ok && holds(rec, "END")) break;
    if (more == RunOn::end_of_input) break;
    fit_word(w1);
    fit_word(w2);
    text = w1 + w2;
    if (s == fio::Status::ok && holds(text, "END")) break;

    // The heading is printed only once a record is seen; with none, eledsp is not called at all.
    if (!header) {
      header = true;
      if (ltitl) kv::page_header(6);
      fio::write(6, "(/,'     ELEMENT LOADS   ',/,'   ================= ',//,1X,"
                    "' LOAD ELEM  GEN  INC  GROUP & DIRECTION    VALUES.... ')");
    }
    if (s == fio::Status::error) {
      skipped_text("INVALID LOAD TYPE", rec);
      continue;
    }
    if (s != fio::Status::ok) {
      skipped_text("INCOMPLETE LOAD RECORD", rec);
      continue;
    }

    const Group* group = nullptr;
    for (const Group& g : kGroups) {
      if (holds(text, g.key)) {
        group = &g;
        break;
      }
    }
    // An unknown group reads one value, only to echo it with the skip.
    const int nvalues = group != nullptr ? group->nvalues : 1;
    values.fill(0.0f);
    std::span<float> vals(values.data(), static_cast<std::size_t>(nvalues));
    std::array<std::int32_t, 4> h{};
    // The record is parsed again from its start, now with the group's value count, joining more
    // lines as a long FEM record needs.
    for (;;) {
      s = fio::read_list_text(rec, h[0], h[1], h[2], h[3], w1, w2, vals);
      if (s != fio::Status::end) break;
      more = run_on_line(rec);
      if (more != RunOn::joined) break;
    }
    if (s == fio::Status::error) {
      skipped_text("INVALID LOAD TYPE", rec);
      continue;
    }
    if (s != fio::Status::ok) {
      skipped_text("INCOMPLETE LOAD RECORD", rec);
      if (more == RunOn::end_of_input) break;
      continue;
    }

    if (group == nullptr) {
      skipped("INVALID LOAD TYPE");
      fio::write(6, "(1X,A,1X,A20,1PE14.6)", head_fields(head), text, values[0]);
      continue;
    }

    bool clamped = false;
    auto check = [&clamped](float& x, float lo, float hi) {
      const float before = x;
      base::rangck(x, lo, hi, "DISTANCE");
      if (!(x == before)) clamped = true;
    };
    // Distances are relative to the length: a CONC position lies within 0..1, and a VARR start is
    // kept no later than its end, with both within 0..1.
    if (group->base == kGroupConc) {
      check(values[1], 0.0f, 1.0f);
    } else if (group->base == kGroupVarr) {
      check(values[2], 0.0f, values[3]);
      check(values[3], values[2], 1.0f);
    }

    int dir = 0;
    for (std::size_t k = 0; k < kDirections.size(); ++k) {
      if (holds(text, kDirections[k])) {
        dir = static_cast<int>(k) + 1;
        break;
      }
    }
    const std::span<const float> shown(values.data(), static_cast<std::size_t>(nvalues));
    // FEM records carry all 12 components and need no direction.
    if (dir == 0 && group->base != kGroupFem) {
      skipped("INVALID LOAD DIRECTION");
      echo_record(head, text, shown, false);
      continue;
    }
    // Each record is added into the column of its load case: one outside the
    // load table would be written past it.
    if (head[0] < 1 || head[0] > nlc) {
      skipped("INVALID LOAD CASE");
      echo_record(head, text, shown, false);
      continue;
    }

    // Loads on elements the model does not have would be dropped without a
    // word: said as for a joint load on a missing node.
    const Named named = named_elements(head[1], head[2], head[3], nelem);
    const std::string model_has = " IN THE MODEL (ELEMENTS 1 TO " + std::to_string(nelem) + ")";
    if (named.existing == 0) {
      skipped(named.total == 1 ? "ELEMENT " + std::to_string(head[1]) + " IS NOT" + model_has
                               : "NONE OF THE " + std::to_string(named.total) + " ELEMENTS OF THE GENERATION IS" +
                                     model_has);
      echo_record(head, text, shown, false);
      continue;
    }
    // A partly valid generation is kept and stored; a warning counts the missing elements.
    if (named.existing < named.total) {
      const std::string why = "THE GENERATION NAMES " + std::to_string(named.total - named.existing) +
                              " ELEMENTS NOT" + model_has;
      fio::write(6, "(' ',A,' --- THEIR LOADS ARE SKIPPED')", why);
      kv::note_fault(kv::Fault::input_warning, "ELEMENT LOADS SKIPPED: " + why);
    }

    // Slot n is written only now, after every check, so a skipped record leaves the slot to the
    // next one.
    std::int32_t* id = kv::iptr(pidata + static_cast<std::int64_t>(n - 1) * kIdataWords);
    float* rd = kv::rptr(prdata + static_cast<std::int64_t>(n - 1) * kRdataWords);
    for (int k = 0; k < 4; ++k) id[k] = head[static_cast<std::size_t>(k)];
    // The group base plus the direction 1..6 makes the code that bmfef splits; FEM keeps its base
    // alone.
    id[kCode] = group->base == kGroupFem ? kGroupFem : group->base + dir;
    std::copy(values.begin(), values.end(), rd);
    echo_record(head, text, shown, clamped);
    ++n;
  }
  const int nread = n - 1;
  kv::ctl(kv::kElementLoadWord) = nread;
  if (!header) return nread;

  int ltype = 0;
  // Every element of the model is called with the loads option, with ltype carried across the
  // calls.
  for (int e = 1; e <= nelem; ++e) {
    EleCall c;
    c.iopt = kEleLoads;
    c.ielno = e;
    c.label = label;
    c.idisp = idisp;
    c.iload = iload;
    eledsp(c, ltype, 0);
  }
  if (lprt) joint_force_report(neqr1, neq, nlc, iload, ltitl);
  return nread;
}

}  // namespace elements
