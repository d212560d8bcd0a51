/*
 * Reads the structure section of the deck from unit 5 in a fixed order (control record, nodes,
 * material sets, geometric stiffness record, elements, mass, damping) and writes each section's
 * report to unit 6. Each section reserves words at the top (IZ) of the shared work array and
 * stores their addresses and counts in control words (ctl), which later sections and the solvers
 * read. The stiffness skyline is started once the equations are numbered, widened by every
 * element's equations, and only then turned into addresses that size its value storage. Material
 * and element lines are first peeked and stepped back, so an END line closes a section early and
 * an unknown keyword is passed over with a noted fault instead of stopping the run.
 */
#include "base/kgdata.h"
#include "model/structure_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals.h"
#include "base/input_lines.h"
#include "base/storage.h"
#include "base/work_array.h"
#include "elements/eledsp.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "materials/matdsp.h"
#include "model/input_fault.h"
#include "model/lumped_masses.h"
#include "model/nodes.h"
#include "solvers/skyline_profile.h"

namespace model {

namespace {

using kv::ctl;

// The three letters END anywhere in the item count; both callers test it only after the item
// matched no keyword.
bool holds_end(std::string_view item) { return item.find("END") != std::string_view::npos; }

// The item without its trailing blanks.
std::string_view word_of(std::string_view item) { return item.substr(0, item.find_last_not_of(' ') + 1); }

// The item opens with a number (a sign, a digit or a point before a digit).
bool leading_number(std::string_view item) {
  // Example: "  -.5" gives at = 2, the sign moves k to 3 and the point to 4, and '5' is a digit,
  // so true; " -x" and an all-blank item give false.
  const std::size_t at = item.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  std::size_t k = at;
  if (item[k] == '+' || item[k] == '-') ++k;
  if (k < item.size() && item[k] == '.') ++k;
  return k < item.size() && item[k] >= '0' && item[k] <= '9';
}

// The first free-format item of the next line, blank-padded to 80 characters;
// the record is stepped back so that the reader of the set or element sees it whole.
std::string peek_item(std::string_view what) {
  std::string item;
  read_or_stop(what, item);
  fio::backspace(5);
  // resize pads a short item with blanks and cuts a longer one to 80, giving the keyword lookups a
  // fixed width.
  item.resize(80, ' ');
  return item;
}

// Reserves n words at the top of the work array and returns the first address; callers that need
// it later store it in a control word.
std::int64_t reserve_checked(std::int64_t n) { return kv::reserve(n); }

// Lists each nonzero word of element n's record, from p up to the word below IZ less nback, both
// as an integer and as a real; k counts only the listed words.
void trace_record(int n, std::int64_t p, int nback) {
  fio::write_list(6, "IZLM:", ctl(kv::kIZLM), " IZKE:", ctl(kv::kIZKE));
  int k = 0;
  const std::int64_t last = ctl(kv::kIZ) - nback - 1;
  for (std::int64_t i = p; i <= last; ++i) {
    const std::int32_t w = kv::izm(i);
    if (w == 0) continue;
    ++k;
    fio::write(6, "(' IELNO:',I3,'  #',I6,'   Z(',I6,'):',I10,1PE18.8)", n, k, static_cast<long>(i), w,
               static_cast<float>(kv::rzm(i)));
  }
}

// The set table is nmat+1 words: word 0 holds the count and word i the address of set i's record.
void read_materials() {
  int nmat = 0;
  read_or_stop("MATERIAL COUNT", nmat);
  // A negative count is taken as no sets.
  nmat = std::max(nmat, 0);
  ctl(kv::kNMAT) = nmat;
  const std::int64_t matptr = reserve_checked(std::int64_t{nmat} + 1);
  ctl(kv::kMATPTR) = static_cast<std::int32_t>(matptr);
  kv::izm(matptr) = nmat;
  fio::write(6, "(' %3S%')");
  int prev_type = 0;
  int i = 1;
  bool count_hinted = false;
  while (i <= nmat) {
    const std::string item = peek_item("MATERIAL SET");
    int type = materials::material_type_for(item);
    if (type == 0) {
      std::string skipped;
      read_or_stop("MATERIAL SET", skipped);  // consume the line
      if (holds_end(item)) {
        // Example: END after three sets of a declared five sets nmat to 3 and rewrites both the
        // control word and the table header.
        nmat = i - 1;
        ctl(kv::kNMAT) = nmat;
        kv::izm(matptr) = nmat;
        break;
      }
      fio::write_list(6, "INVALID MATERIAL TYPE: ", word_of(item));
      std::string why = "NO MATERIAL KEYWORD, THE LINE IS PASSED OVER: " + std::string(word_of(item));
      // A number where a keyword belongs, right after a set: most likely one
      // of that set's own records, left over by a record count that is too
      // small (the lines after it are then misread in turn).
      if (!count_hinted && i > 1 && leading_number(item)) {
        count_hinted = true;
        fio::write(6, "(' *** A NUMBER WHERE A MATERIAL KEYWORD BELONGS: IF MATERIAL SET',A,' ABOVE ANNOUNCES A COUNT',"
                      "' OF RECORDS,',/,' *** THAT COUNT MAY BE WRONG AND THIS LINE ONE OF ITS RECORDS')",
                   fio::int_field(i - 1, 5));
        why += fio::format("(' (THE RECORD COUNT OF MATERIAL SET',I5,' ABOVE MAY BE WRONG)')", i - 1);
      }
      kv::note_fault(kv::Fault::input_error, why);
      // i is not advanced, so the next line is tried for the same set number.
      continue;
    }
    // The set's record starts at the current top, and its address goes into the table before the
    // set is read.
    const std::int64_t rec = ctl(kv::kIZ);
    kv::izm(matptr + i) = static_cast<std::int32_t>(rec);
    materials::MatCall c;
    c.iopt = materials::kOptRead;
    c.ielno = -1;
    c.set = i;
    c.element_print = true;
    materials::matdsp(c, prev_type, 1, type);
    if (materials::material_driver(type) == nullptr) {
      // A type without a driver keeps its type word; its line is consumed.
      std::string skipped;
      read_or_stop("MATERIAL SET", skipped);
      c.nprop = 0;
      kv::note_fault(kv::Fault::input_error, fio::format("('MATERIAL SET',I5,': ',A,' IS NOT AVAILABLE IN THIS BUILD')",
                                                         i, word_of(item)));
    }
    // Keeps the set's words from rec on, c.nprop plus one; for a type without a driver nprop is 0,
    // so only the type word stays.
    reserve_checked(c.nprop + 1);
    ++i;
  }
  fio::write(6, "('%3E%'/)");
}

void read_kgdata() {
  // Four words for the record that set_kgdata fills below.
  const std::int64_t k = reserve_checked(4);
  ctl(kv::kKGDATARecord) = static_cast<std::int32_t>(k);
  std::array<std::int32_t, 3> kg{};
  bool kgcond = false;
  read_or_stop("GEOMETRIC STIFFNESS RECORD", kg[0], kg[1], kg[2], kgcond);
  // All three codes must be nonzero: 1 2 0 becomes 0 0 0, and geometric stiffness is then neither
  // reported nor given its own profile.
  if (kg[0] == 0 || kg[1] == 0 || kg[2] == 0) kg = {0, 0, 0};
  kv::set_kgdata({0.0f, kg[0], kg[1], kg[2]});
  kv::set_ctl_logical(kv::kKGCOND, kgcond);
  if (kg[0] != 0) {
    kv::page_header(6);
    fio::write(6, "(/5X,' GEOMETRIC STIFFNESS DATA '/5X,'=========================='/)");
    if (kg[0] == 1) {
      fio::write(6, "(5X,'KGDATA(1)= 1, LOAD= F(INPUT)*(1.00+ACCEL)')");
      fio::write(6, "(5X,'              F(INPUT) IS POSITIVE IN COMPRESSION')");
      fio::write(6, "(5X,'              ACCEL IS POSITIVE GLOBAL Z-AXIS ACCELERATION')");
    } else if (kg[0] == 2) {
      fio::write(6, "(5X,'KGDATA(1)= 2, PREVIOUS LOAD STEP''S AXIAL LOAD IS USED')");
    }
    if (kg[1] == 1) fio::write(6, "(5X,'KGDATA(2)= 1, LUMPED FORMULATION   ')");
    if (kg[1] == 2) fio::write(6, "(5X,'KGDATA(2)= 2, CONSISTENT FORMULATION ')");
    if (kg[2] == 1) fio::write(6, "(5X,'KGDATA(3)= 1, KG IS SUBTRACTED FROM ELEMENT STIFFNESS ')");
    if (kg[2] == 2) fio::write(6, "(5X,'KGDATA(3)= 2, SEPERATE GLOBAL KG IS FORMED')");
    fio::write(6, "(5X,'  ')");
    if (kgcond)
      fio::write(6, "(5X,'- THE GEOMETRIC STIFFNESS MATRIX IS CONDENSED WITH THE STRUCTURAL STIFFNESS MATRIX.')");
    else
      fio::write(6,
                 "(5X,'- THE GEOMETRIC STIFFNESS MATRIX IS NOT CONDENSED WITH THE STRUCTURAL STIFFNESS MATRIX.')");
  }
  const int neq = ctl(kv::kNEQ);
  if (kg[2] == 2) {
    // A third code of 2 keeps a separate global geometric matrix with its own column table of
    // neq+1 words, started here and widened by the elements.
    const std::int64_t md = reserve_checked(neq + 1);
    ctl(kv::kGeoMdiag) = static_cast<std::int32_t>(md);
    solvers::skylin(false, solvers::kSkyStart, neq, kv::iptr(md), 0, nullptr, nullptr,
                    "GLOBAL GEOMETRIC STIFFNESS");
  } else {
    // Otherwise both geometric control words take the four-word record's address.
    ctl(kv::kGeoValues) = static_cast<std::int32_t>(k);
    ctl(kv::kGeoMdiag) = static_cast<std::int32_t>(k);
  }
}

// True when the item reads as a real in list format.
bool is_number(std::string_view item) {
  float x = 0.0f;
  return fio::read_list_text(item, x) == fio::Status::ok;
}

// The count of elements a record generates: its last number before any
// trailing text, when that is a whole number above 0 and the next line, its
// increment record, holds numbers. Used for a record of an unknown type,
// whose count of values is not known.
int generated_count(const std::string& line) {
  std::string kw, label;
  std::array<float, elements::kMaxRinput + 2> v{};
  // NaN marks the slots the read leaves unfilled, so the find below counts the values read.
  v.fill(std::numeric_limits<float>::quiet_NaN());
  (void)fio::read_list_text(line, kw, label, std::span<float>(v));
  const auto k = static_cast<std::size_t>(std::find_if(v.begin(), v.end(), [](float x) { return x != x; }) - v.begin());
  // The count must be a whole number from 1 to 1.0e9, which keeps the cast to int in range.
  if (k == 0 || !(v[k - 1] >= 1.0f && v[k - 1] <= 1.0e9f) || v[k - 1] != std::floor(v[k - 1])) return 0;
  std::string next;
  // The next line is read only to see whether it is an increment record, then stepped back so the
  // caller reads it again.
  const fio::Status s = fio::read_list(5, next);
  fio::backspace(5);
  return s == fio::Status::ok && is_number(next) ? static_cast<int>(v[k - 1]) : 0;
}

// A record whose first word names no element type (a misspelt keyword) keeps
// its element number, and its generated elements theirs, so that the records
// after it are read as the elements they were written for; those elements
// take no part in the model. Returns the next element number.
int skip_unknown_element(std::string_view item, int n, int nelem, std::int64_t eletab) {
  std::string line;
  // A missing record stops the run as an input fault at end of file.
  if (fio::read_record(5, line) != fio::Status::ok) input_fault("ELEMENT RECORD", fio::Status::end);
  const long at = fio::record_number(5);
  // Example: n = 7, a generated count of 5 and nelem = 10 give last = min(10, 12) = 10, so no
  // element number beyond the table is touched.
  const int last = std::min(nelem, n + generated_count(line));
  const std::string what =
      (last > n ? fio::format("('ELEMENTS',I6,' TO',I6)", n, last) : fio::format("('ELEMENT',I6)", n)) +
      ": UNKNOWN KEYWORD " + std::string(word_of(item)) + ", THE RECORD IS SKIPPED (ELEMENT KEYWORDS: " +
      elements::element_keywords() + ")";
  fio::write_list(6, "INVALID ELEMENT TYPE: ", word_of(item));
  fio::write(6, "(' *** ',A)", what);
  kv::note_fault(kv::Fault::input_error, what, at);
  // The increment line is consumed, so it is not taken for the next element record.
  if (last > n) {
    std::string increments;
    read_or_stop("ELEMENT INCREMENT RECORD", increments);
  }
  for (int k = n; k <= last; ++k) {
    // Type 0 and no degrees of freedom: the dispatcher passes it over.
    const std::int64_t p = reserve_checked(2);
    kv::izm(eletab + k) = static_cast<std::int32_t>(p);
    kv::zero_words(p, 2);
  }
  return last + 1;
}

// The element table mirrors the set table: word 0 holds the count, word n the address of element
// n's record.
void read_elements() {
  fio::write(6, "('%4S%')");
  int nelem = 0;
  read_or_stop("ELEMENT COUNT", nelem);
  nelem = std::max(nelem, 0);
  ctl(kv::kNELEM) = nelem;
  const std::int64_t eletab = reserve_checked(std::int64_t{nelem} + 1);
  ctl(kv::kELETAB) = static_cast<std::int32_t>(eletab);
  kv::izm(eletab) = nelem;

  const int neq = ctl(kv::kNEQ);
  const int kguse = kv::kgdata().use;
  std::int32_t* mdiag_k = kv::iptr(ctl(kv::kStiffMdiag));

  std::array<float, elements::kMaxRinput + 1> rinput{};
  std::array<float, elements::kMaxRinput + 1> incr{};
  const elements::ElementType* kind = nullptr;
  std::string keyword;
  std::string label;
  int ngen = 0;
  int ltype_check = 0;
  int nback = 0;

  int n = 1;
  while (n <= nelem) {
    // A generated element reuses the previous record's type, label and values, each raised by its
    // increment; example: a value 5 with increment 2 gives 7, then 9.
    if (ngen > 0) {
      --ngen;
      label = "GENERATED";
      for (int k = 1; k <= kind->nrinp; ++k) rinput[static_cast<std::size_t>(k)] += incr[static_cast<std::size_t>(k)];
      // A value the increments carry beyond the number range leaves the element
      // nothing to be built from: refused, as a generated node coordinate is.
      for (int k = 1; k <= kind->nrinp; ++k) {
        if (std::isfinite(rinput[static_cast<std::size_t>(k)])) continue;
        fio::write(6, "(/,' ELEMENT',I6,' (GENERATED): VALUE',I3,' OF ITS RECORD IS BEYOND THE NUMBER RANGE',/,"
                      "' (THE INCREMENT',A,' CARRIES IT THERE)')",
                   n, k, fio::value_or_not_finite(incr[static_cast<std::size_t>(k)], "(1P,E12.4)"));
        kv::stop_run(1, fio::format("('GENERATED ELEMENT',I6,': VALUE',I3,' OF ITS RECORD IS BEYOND THE NUMBER RANGE')", n, k));
      }
    } else {
      const std::string item = peek_item("ELEMENT RECORD");
      kind = elements::element_type_for(item);
      // An unknown word that is neither END nor a number is skipped together with the elements it
      // would generate, which keep their numbers.
      if (kind == nullptr && !holds_end(item) && !is_number(item)) {
        n = skip_unknown_element(item, n, nelem, eletab);
        continue;
      }
      if (kind == nullptr) {
        std::string skipped;
        read_or_stop("ELEMENT RECORD", skipped);  // consume the line
        if (holds_end(item)) {
          nelem = n - 1;
          ctl(kv::kNELEM) = nelem;
          kv::izm(eletab) = nelem;
          break;
        }
        fio::write_list(6, "INVALID ELEMENT TYPE: ", word_of(item));
        kv::note_fault(kv::Fault::input_error, "NO ELEMENT KEYWORD, THE LINE IS PASSED OVER: " + std::string(word_of(item)));
        // n is not advanced, so a numeric line passed over takes no element number.
        continue;
      }
      keyword = item;
      label.clear();
      // Slot 0 stays unused; the record's values fill slots 1 to nrinp.
      rinput.fill(0.0f);
      std::span<float> values(rinput.data() + 1, static_cast<std::size_t>(kind->nrinp));
      std::string kw;
      const long record_line = fio::record_number(5) + 1;  // the peek stepped back onto it
      // ngen, read after the values, is the count of elements generated from this record.
      const fio::Status st = fio::read_list(5, kw, label, values, ngen);
      if (st != fio::Status::ok) record_fault("ELEMENT RECORD", st, record_line);
      if (ngen > 0) {
        incr.fill(0.0f);
        std::span<float> inc(incr.data() + 1, static_cast<std::size_t>(kind->nrinp));
        read_or_stop("ELEMENT INCREMENT RECORD", inc);
      }
    }

    // The element's record starts at the current top of the work array.
    const std::int64_t p = ctl(kv::kIZ);
    kv::izm(eletab + n) = static_cast<std::int32_t>(p);
    // Record words start clean, so nothing of an earlier element is reused.
    kv::memchk(kind->nwords, 0);
    kv::zero_words(p, kind->nwords);
    kv::izm(p) = kind->code;

    // Option 9: the material state words the element needs.
    elements::EleCall c9;
    c9.iopt = elements::kEleNState;
    c9.ielno = n;
    c9.label = label;
    c9.rinput = rinput.data();
    int ltype9 = 0;
    elements::eledsp(c9, ltype9, 0);
    const std::int64_t words = kind->nwords + c9.nhyst;
    reserve_checked(words);
    // The state words follow the element's own nwords and start at zero too.
    kv::zero_words(p + kind->nwords, c9.nhyst);
    if (kv::trace('I')) trace_record(n, p, nback);

    elements::EleCall c;
    c.iopt = elements::kEleCheck;
    c.ielno = n;
    c.lecho = true;
    c.label = label;
    c.rinput = rinput.data();
    c.idisp = ctl(kv::kUTOTAL);
    c.iload = ctl(kv::kPTOTAL);
    // The check call echoes the element and leaves its degrees of freedom (nd), the words it gives
    // back (nback) and its geometric stiffness fields in c.
    elements::eledsp(c, ltype_check, 1);
    // Every element that the drivers accept keeps degrees of freedom.
    if (elements::element_driver(kind->code) == nullptr) {
      kv::note_fault(kv::Fault::input_error, fio::format("('ELEMENT',I6,': ',A,' IS NOT AVAILABLE IN THIS BUILD')", n,
                                                         word_of(keyword)));
    } else if (c.nd <= 0) {
      ++kv::run().elements_rejected;
      kv::note_fault(kv::Fault::input_error, fio::format("('ELEMENT',I6,' (',A,') IS REJECTED: SEE THE OUTPUT FILE')", n,
                                                         word_of(keyword)));
    }
    // Clamping keeps at least one word of the record: with words = 20 and nback = 30, 19 words are
    // given back.
    nback = std::clamp<int>(c.nback, 0, static_cast<int>(words) - 1);
    ctl(kv::kIZ) -= nback;
    if (kv::trace('I')) trace_record(n, p, nback);

    const std::int64_t izlm = ctl(kv::kIZLM);
    const std::int64_t izke = ctl(kv::kIZKE);
    // The profile is widened only for an element with equations whose location vector (IZLM) and
    // stiffness (IZKE) addresses are set.
    if (c.nd > 0 && izlm > 0 && izke > 0) {
            solvers::skylin(kind->profile_all_terms, solvers::kSkyWiden, neq, mdiag_k, c.nd, kv::iptr(izlm), kv::rptr(izke),
                      "GLOBAL STIFFNESS");
      if (c.lkg && c.kgdof > 0 && ctl(kv::kIZLMKG) > 0 && ctl(kv::kIZKG) > 0) {
        // Use 2 widens the separate geometric profile, use 1 the stiffness profile itself; any
        // other use widens nothing.
        std::int32_t* md = kguse == 2 ? kv::iptr(ctl(kv::kGeoMdiag)) : mdiag_k;
        if (kguse == 1 || kguse == 2)
          solvers::skylin(false, solvers::kSkyWiden, neq, md, c.kgdof, kv::iptr(ctl(kv::kIZLMKG)),
                          kv::rptr(ctl(kv::kIZKG)),
                          kguse == 2 ? "GLOBAL GEOMETRIC STIFFNESS" : "GLOBAL STIFFNESS");
      }
    }
    ++n;
  }
  fio::write(6, "('%4E%'/)");
}

void read_mass() {
  int nrec = 0;
  int mform = 0;
  bool mcond = false;
  read_or_stop("MASS RECORD", nrec, mform, mcond);
  ctl(kv::kMFORM) = mform;
  kv::set_ctl_logical(kv::kMCOND, mcond);
  const solvers::MassMatrix m =
      solvers::skyasm(std::max(nrec, 0), mform, mcond, "GLOBAL MASS", &model::lumpms);
  ctl(kv::kMassMdiag) = static_cast<std::int32_t>(m.mdiag);
  ctl(kv::kMassValues) = static_cast<std::int32_t>(m.values);
  ctl(kv::kLUMREC) = static_cast<std::int32_t>(m.lumrec);
  ctl(kv::kNMASS) = m.nmass;
  if (nrec > 0) {
    fio::write(6, "(5X,1X)");
    if (mcond)
      fio::write(6, "(5X,'- THE MASS MATRIX IS CONDENSED WITH THE STRUCTURAL STIFFNESS MATRIX.')");
    else
      fio::write(6, "(5X,'- THE MASS MATRIX IS NOT CONDENSED WITH THE STRUCTURAL STIFFNESS MATRIX.')");
  } else {
    fio::write(6, "(//5X,' ZERO MASS MATRIX '/5X,'==================')");
  }
}

void read_damping() {
  // IDAMP is set to 1 in every run, and the record always holds alpha and beta, which may both be
  // 0.
  ctl(kv::kIDAMP) = 1;
  const std::int64_t d = reserve_checked(2);
  ctl(kv::kDampRecord) = static_cast<std::int32_t>(d);
  float alpha = 0.0f;
  float beta = 0.0f;
  read_or_stop("DAMPING RECORD", alpha, beta);
  kv::rzm(d) = alpha;
  kv::rzm(d + 1) = beta;
  fio::write(6, "(//5X,' PROPORTIONAL DAMPING COIEFICIENTS'/5X,'==================================='/"
                "5X,'ALPHA=',1PE13.5,'   BETA=',E13.5/)",
             alpha, beta);
}

}  // namespace

void strinp() {
  kv::page_header(6);
  fio::write(6, "(' *** PROGRAM KELVORAN ***   (VERSION 1.1)     '//)");
  kv::run().elements_rejected = 0;

  int nnode = 0, ncos = 0, nres = 0, ncond = 0, ncons = 0;
  float scale = 1.0f;
  read_or_stop("CONTROL RECORD", nnode, ncos, nres, ncond, ncons, scale);
  nnode = std::max(nnode, 0);
  // NNDIM keeps the count the tables were sized for; NNODE takes the count of distinct nodes
  // noddof reads.
  ctl(kv::kNNDIM) = nnode;
  ctl(kv::kNLC) = 1;

  kv::memchk(27LL * nnode, 0);
  const base::NodeTables t = base::reserve_node_tables(nnode);
  int neq = 0, nfree = 0, nrestr = 0;
  // NODDOF's scratch (12 words per node) lies above IZ, unreserved.
  kv::memchk(12LL * nnode, 0);
  // Equation numbering must come before the profile start below, which needs neq.
  noddof(neq, ncond, nfree, nrestr, nnode, ncos, scale, nres, ncons, kv::trace('A'), t);
  ctl(kv::kNNODE) = nnode;
  ctl(kv::kNCOS) = ncos;
  ctl(kv::kNEQ) = neq;
  ctl(kv::kNCOND) = ncond;
  ctl(kv::kNFREE) = nfree;
  ctl(kv::kNRESTR) = nrestr;

  const std::int64_t mdk = reserve_checked(neq + 1);
  ctl(kv::kStiffMdiag) = static_cast<std::int32_t>(mdk);
  // The column table gets neq+1 words and starts empty; the elements widen it.
  solvers::skylin(false, solvers::kSkyStart, neq, kv::iptr(mdk), 0, nullptr, nullptr, "GLOBAL STIFFNESS");

  // Sets are read before elements, and the geometric record before them too, because element
  // reading takes kgdata().use and the geometric column table.
  read_materials();
  read_kgdata();
  read_elements();

  const int kguse = kv::kgdata().use;
  // tops_k is a 1-based view: tops_k[j] is word j-1 of the column table.
  std::int32_t* tops_k = kv::iptr(mdk) - 1;
  if (ncond > 0 && kv::ctl_true(kv::kKGCOND) && kguse == 2) {
    std::int32_t* tops_g = kv::iptr(ctl(kv::kGeoMdiag)) - 1;
    // With condensation and a separate geometric matrix, each geometric column reaches at least as
    // high as the stiffness column; example: tops 5 and 3 give 3. This must precede the address
    // pass.
    for (int j = 1; j <= neq; ++j) tops_g[j] = std::min(tops_g[j], tops_k[j]);
  }

  solvers::skylin(false, solvers::kSkyAddresses, neq, kv::iptr(mdk), 0, nullptr, nullptr, "GLOBAL STIFFNESS");
  // After the address pass tops_k[neq+1] sizes the stiffness values, one more than it times
  // kSkyRealWords.
  const std::int64_t kvals = reserve_checked((static_cast<std::int64_t>(tops_k[neq + 1]) + 1) * kv::kSkyRealWords);
  ctl(kv::kStiffValues) = static_cast<std::int32_t>(kvals);
  if (kguse == 2) {
    std::int32_t* mdg = kv::iptr(ctl(kv::kGeoMdiag));
    solvers::skylin(false, solvers::kSkyAddresses, neq, mdg, 0, nullptr, nullptr, "GLOBAL GEOMETRIC STIFFNESS");
    const std::int64_t gvals = reserve_checked(static_cast<std::int64_t>(mdg[neq]) * kv::kSkyRealWords);
    ctl(kv::kGeoValues) = static_cast<std::int32_t>(gvals);
  }

  read_mass();
  read_damping();
  // The solution table words start at zero for the stages that follow.
  for (int w = kv::kSolTablesFirst; w <= kv::kSolTablesLast; ++w) ctl(w) = 0;
}

}  // namespace model
