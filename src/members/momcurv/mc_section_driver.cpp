/*
 * Reads, checks and echoes one moment-curvature section set, then runs the segmented member it
 * describes. read_set reads the head, then the backbone table into prop right behind the head. The
 * table is the axial loads, then a moment row and a curvature row for each load. It merges the
 * fault bits of mc_head_faults and mc_table_faults, echoes to unit 6, and stores the record length
 * in c.nprop and prop[kNPROP]. mc_member_call depends on that length: a set runs only when the
 * stored length fits the layout its head gives, so a rejected set, cut to kHeadWords, never runs.
 */
#include "members/momcurv/mc_section_driver.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals.h"
#include "base/storage.h"
#include "fio/fio.h"
#include "materials/model_protocol.h"
#include "members/member_notices.h"
#include "members/momcurv/mc_member_rule.h"
#include "members/momcurv/mc_section_head.h"
#include "members/section_set_head.h"
#include "members/section_set_input.h"

namespace members::momcurv {

namespace {

using materials::MatCall;

// The words read from the head record, in order (17 and 29 are not).
constexpr std::array<int, 28> kReadWords{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                         15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30};

// Also passed to read_section_head. field prints these words through head_int as integers; every
// other head word is printed from its float.
bool is_whole(int word) {
  switch (word) {
    case kNSEG: case kLIBN: case kNC: case kNA: case kIREV3: case kIREV4: case kIECOP:
    case kNUMP: case kIAUTO: case kIMATER: case kIR: case kISTIF:
      return true;
    default:
      return false;
  }
}

// kG and kG2 print the same "G" label; a word with no case gets an empty label.
std::string_view label(int word) {
  switch (word) {
    case kNSEG: return "NSEG        =";
    case kG: return "G           =";
    case kEM: return "EM          =";
    case kLIBN: return "LIBN        =";
    case kIV: return "IV          =";
    case kJ: return "J           =";
    case kECCX0: return "ECCX0       =";
    case kECCY0: return "ECCY0       =";
    case kPCMAX: return "PCMAX       =";
    case kCURNM: return "CURNM       =";
    case kST: return "ST          =";
    case kNC: return "# CONTR. PTS=";
    case kNA: return "# AXIAL LDS =";
    case kIREV3: return "IREV3       =";
    case kIREV4: return "IREV4       =";
    case kIECOP: return "IECOP       =";
    case kNUMP: return "NUMP        =";
    case kSMALL: return "SMALL       =";
    case kRATIX0: return "RATIX0      =";
    case kRATIY0: return "RATIY0      =";
    case kTOTA: return "TOTA        =";
    case kIAUTO: return "IAUTO       =";
    case kIMATER: return "IMATER      =";
    case kRATIO3: return "RATIO3      =";
    case kIR: return "IR          =";
    case kG2: return "G           =";
    case kQRNEE: return "QRNEE       =";
    case kISTIF: return "ISTIF       =";
    case kIELAS: return "IELAS       =";
    default: return "";
  }
}

// The head echo, two fields a line, in this order.
constexpr std::array<int, 29> kEchoWords{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                         16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30};

// Each field is the label plus a value ten columns wide.
std::string field(const float* prop, int word) {
  std::string s(label(word));
  if (is_whole(word))
    s += fio::format("(I10)", head_int(prop, word));
  else
    s += fio::format("(1PE10.3)", prop[word]);
  return s;
}

// kEchoWords has 29 entries, so the loop prints 14 lines of two fields and then word 30 alone: at
// i = 28, i + 1 < 29 fails. Word 17 is echoed though kReadWords does not read it.
void echo_head(const float* prop, int set) {
  fio::write(6, "(1X,'MAT. NO.    =',I3,2X,'SECTION BASED ON MOM-CURVA.')", set);
  for (std::size_t i = 0; i < kEchoWords.size(); i += 2) {
    std::string line(1, ' ');
    line.append(field(prop, kEchoWords[i]));
    if (i + 1 < kEchoWords.size()) {
      line.append(9, ' ');
      line.append(field(prop, kEchoWords[i + 1]));
    }
    fio::write_record(6, line);
  }
  fio::write_record(6, "");
  fio::write_record(6, "");
}

void echo_table(const float* prop, const McTable& t) {
  fio::write_record(6, " BACKBONE CURVE CONTROL POINTS:");
  fio::write_record(6, " AXIAL LOAD                MOMENT        CURVATURE");
  fio::write_record(6, " ==========                ======        =========");
  for (int i = 1; i <= t.na; ++i) {
    fio::write(6, "(1X,E15.6)", prop[t.pa + i - 1]);
    for (int j = 1; j <= t.nc; ++j) {
      // Load i's pair j sits at the same offset in the moment and curvature blocks, e.g. nc = 3, i
      // = 2, j = 1 gives k = 3.
      const std::int64_t k = static_cast<std::int64_t>(i - 1) * t.nc + j - 1;
      fio::write(6, "(24X,2E15.6)", prop[t.pm + k], prop[t.pc + k]);
    }
  }
}

// Reads `count` reals into prop[first..] with one list-directed read (a read
// of none still takes its line).
void read_reals(MatCall& c, float* prop, std::int64_t first, int count, std::vector<fio::Target>& targets) {
  // targets is reused from call to call, so it is cleared before this call's count targets are
  // pushed.
  targets.clear();
  for (int k = 0; k < count; ++k) fio::push_target(targets, prop[first + k]);
  const fio::Status s = fio::read_list_targets(5, targets);
  // A failed read is noted against the set, and the following rows are still read.
  if (s != fio::Status::ok) materials::set_read_failed(c.set, s);
}

// Pairs a fault bit with its message. kFaultTexts prints one line per set bit, in array order.
// kFaultLibn has no entry here; read_set prints its own message for it.
struct FaultText {
  unsigned bit;
  std::string_view text;
};
constexpr std::array<FaultText, 9> kFaultTexts{{
    {kFaultNseg, "NSEG MUST BE 1 TO 32"},
    {kFaultPoints, "# CONTR. PTS MUST BE AT LEAST 2"},
    {kFaultAxialLoads, "# AXIAL LDS MUST NOT BE NEGATIVE"},
    {kFaultImater, "IMATER MUST BE 1"},
    {kFaultIstif, "ISTIF MUST BE 0 OR 1"},
    {kFaultRecordSize, "THE MEMBER RECORD IS TOO LONG (TOO MANY SEGMENTS, LOADS OR POINTS)"},
    {kFaultFirstPoint, "THE FIRST CONTROL POINT OF EVERY BACKBONE MUST HAVE A POSITIVE MOMENT AND CURVATURE"},
    {kFaultAscending, "THE CURVATURES OF EVERY BACKBONE MUST ASCEND"},
    {kFaultLastSlope, "THE LAST SEGMENT OF A BACKBONE MUST NOT HAVE THE INITIAL SLOPE MOM/CUR OF ITS FIRST POINT"},
}};

void read_set(MatCall& c, int type) {
  float* prop = materials::prop_words(c);
  read_section_head(c, prop, kHeadWords, kReadWords, is_whole);
  std::vector<fio::Target> targets;

  if (c.new_type || c.debug)
    fio::write(6, "(///,A,/,' =================',//)",
               type == kNodalEndType ? " MOMCURVA2 ELEMENT" : " MOMCURVA1 ELEMENT");

  // na and nc are read before any check, so both may still be negative or zero here.
  unsigned faults = mc_head_faults(prop);
  const int na = head_int(prop, kNA);
  const int nc = head_int(prop, kNC);
  if ((faults & kFaultLibn) != 0) {
    fio::write(6, "(' MAT. NO.    =',I3,' IS NOT AVAILABLE',' LIBN= ',E10.3,' CHECK LIBN ',/)", c.set,
               prop[kLIBN]);
  } else {
    // Only a set with a valid LIBN gets its NUMP word overwritten with kMcNump.
    prop[kNUMP] = static_cast<float>(kMcNump);
    if (na == 0) {
      fio::write_record(6, "NO. OF AXIAL LOAD CASE IS ZERO");
      fio::write(6, "(1X,'CHECK MAT NO. =',I3,' IREV2 =',I3)", c.set, na);
      fio::write_record(6, "PROGRAM STOP");
      // A set with zero axial loads is not handled through the fault bits; it goes to
      // kv::stop_run.
      kv::stop_run(kv::kStatusError, "NO. OF AXIAL LOAD CASE IS ZERO");
    }
  }

  // The table is read whenever its counts can be, so that the lines of a
  // rejected set are not taken for the next set's.
  const bool readable = na >= 1 && (faults & (kFaultRecordSize | kFaultAxialLoads)) == 0;
  // An unreadable set gets an empty table. A negative nc is clamped to 0 so no block size is
  // negative. Example: na = 2, nc = 4 gives pm = pa + 2, pc = pm + 8, end = pc + 8.
  const McTable t = mc_table(readable ? na : 0, readable ? (nc > 0 ? nc : 0) : 0);
  if (readable) {
    kv::memchk(t.end, 0);
    // The table words are zeroed first, so any word that no value is read into holds 0.
    for (std::int64_t w = t.pa; w < t.end; ++w) prop[w] = 0.0f;
    // Read order: one line of na loads, then for each load a line of nc moments and a line of nc
    // curvatures, so 1 + 2·na reads in all.
    read_reals(c, prop, t.pa, na, targets);
    for (int i = 1; i <= na; ++i) {
      read_reals(c, prop, t.pm + static_cast<std::int64_t>(i - 1) * t.nc, t.nc, targets);
      read_reals(c, prop, t.pc + static_cast<std::int64_t>(i - 1) * t.nc, t.nc, targets);
    }
    // mc_table_faults uses the last two points of each row, so it runs only when nc >= 2.
    if ((faults & kFaultPoints) == 0) faults |= mc_table_faults(prop);
  }

  // Skipped on a LIBN fault, since that case already printed its own message.
  if ((faults & kFaultLibn) == 0) echo_head(prop, c.set);
  if (readable) echo_table(prop, t);

  // Every set bit is printed before the single input error is noted, so one set can report several
  // faults.
  if (faults != 0) {
    for (const FaultText& f : kFaultTexts)
      if ((faults & f.bit) != 0) fio::write(6, "(1X,'*** MAT. NO.    =',I3,': ',A)", c.set, f.text);
    fio::write(6, "(1X,'*** MAT. NO.    =',I3,': THE SET CANNOT BE USED; AN ELEMENT THAT NAMES IT IS REJECTED',/)",
               c.set);
    kv::note_fault(kv::Fault::input_error,
                   fio::format("('MOMENT-CURVATURE SET',I5,' CANNOT BE USED: SEE THE OUTPUT FILE')", c.set));
  } else if (prop[kPCMAX] > 0.0f && na == 1 && !(prop[kCURNM] > 0.0f)) {
    // With CURNM 0 the first state determination already reports the nominal curvature.
    fio::write(6, "(1X,'*** MAT. NO.    =',I3,': CURNM IS NOT ABOVE 0.0: THE NOMINAL CURVATURE IS REPORTED AT ONCE',/)",
               c.set);
    // Only a warning: the set is still laid out and usable.
    kv::note_fault(kv::Fault::input_warning,
                   fio::format("('MOMENT-CURVATURE SET',I5,': CURNM IS NOT ABOVE 0.0')", c.set));
  }

  // A rejected set keeps its head (and table) alone: no member record.
  const std::int64_t nprop = faults == 0 ? with_committed_copy(mc_layout(type, head_int(prop, kNSEG), na, nc).nprop)
                                         : std::int64_t{kHeadWords};
  // An accepted set's length covers the member's layout, enlarged by with_committed_copy.
  // mc_set_usable and mc_member_call later test this same stored length.
  c.nprop = static_cast<int>(nprop);
  prop[kNPROP] = static_cast<float>(nprop);
}

void mc_member(MatCall& c) {
  // A set that cannot serve leaves no stiffness: the error word rejects its element.
  materials::EndVectors none;
  // The end vectors are taken through member_ends with an empty EndVectors.
  const MemberEnds e = member_ends(c, none);
  // A false return means the set is unusable; the error word then rejects the element.
  if (!mc_member_call(c.iopt, materials::prop_words(c), materials::state_words(c), e, c.ielno,
                      c.debug, c.mode))
    c.error = 1;
}

template <int Type>
void mc_read(MatCall& c) {
  read_set(c, Type);
}

template <int Type>
constexpr materials::MaterialModel kMcModel = kSectionModel<mc_member, mc_read<Type>>;

}  // namespace

// Rechecks the head, then requires that the stored length fit the layout of one of the two types.
// A set rejected at input keeps kHeadWords and does not fit.
bool mc_set_usable(const float* prop) {
  if (mc_head_faults(prop) != 0) return false;
  const int na = head_int(prop, kNA);
  if (na < 1) return false;
  const int nc = head_int(prop, kNC);
  const std::int64_t nprop = static_cast<std::int64_t>(prop[kNPROP]);
  return record_length_fits(nprop, mc_layout(kSingleSectionType, head_int(prop, kNSEG), na, nc).nprop) ||
         record_length_fits(nprop, mc_layout(kNodalEndType, head_int(prop, kNSEG), na, nc).nprop);
}

void mc_loose_words(int type, const float* prop, LooseWords& loose) {
  if (!mc_set_usable(prop)) return;
  const McLayout l = mc_layout(type, head_int(prop, kNSEG), head_int(prop, kNA), head_int(prop, kNC));
  // The words are loose only when the set's own record has exactly the length its head lays out
  // for this type.
  if (own_record_words(prop) != l.nprop) return;
  // In record order.
  for (int k : {kDFEND, kASAT0, kRVEC, kXVEC, kASTF}) {
    // start[k] up to start[k + 1] bounds array k; start always has an entry past the last array.
    loose.add(l.start[static_cast<std::size_t>(k)], l.start[static_cast<std::size_t>(k) + 1]);
  }
}

bool mc_member_call(int iopt, float* prop, float* s, const MemberEnds& e, int ielno, bool debug,
                    const kv::StepMode& mode) {
  if (!mc_set_usable(prop)) return false;
  // The record's length tells the two types apart.
  McLayout l = mc_layout(kSingleSectionType, head_int(prop, kNSEG), head_int(prop, kNA), head_int(prop, kNC));
  const auto stored = static_cast<std::int64_t>(prop[kNPROP]);
  if (!record_length_fits(stored, l.nprop))
    l = mc_layout(kNodalEndType, head_int(prop, kNSEG), head_int(prop, kNA), head_int(prop, kNC));
  if (!record_length_fits(stored, l.nprop)) return false;
  const McMemberRecord rec{prop, l};
  const bool setup = iopt != 3;
  if (setup)
    for (std::int64_t k = l.start[kLMSEG]; k <= l.nprop; ++k) prop[k] = 0.0f;
  MemberState ms = begin_member_call(s, setup);
  end_increments(e, rec.array(kDU));
  std::array<float, 12> f{};
  float predicted[12];
  // Predicted increments are asked for only in a state determination. A false return passes
  // nullptr to hyst18.
  const bool along = !setup && predicted_increments(e, predicted);
  // hyst18 takes 2 for set-up and 3 for a state determination, and gets the FLP word of s to
  // update.
  hyst18(setup ? 2 : 3, prop, rec, ms, ielno, debug, &s[kFlpWord], f, mode, along ? predicted : nullptr);
  end_member_call(rec.array(kEEASAT), f, ms, e, s);
  return true;
}

// The two entries differ only in the type, which selects the layout and the banner that read_set
// prints.
void mat18(MatCall& c) { run_model(c, kMcModel<kSingleSectionType>); }
void mat180(MatCall& c) { run_model(c, kMcModel<kNodalEndType>); }

}  // namespace members::momcurv
