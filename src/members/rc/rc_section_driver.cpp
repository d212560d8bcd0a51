/*
 * Reads, checks and echoes a reinforced-concrete section set, and runs its member when an element
 * calls it. read_set reads the head words, derives the fibre count NUMP and the record length
 * NPROP, prints one of three echo tables by LIBN, and reports any faults. rc_member_call refuses a
 * faulted head, a member too short for its segments or a record whose stored length no longer fits
 * its layout. On set-up it clears the member words, then runs hyst17 between begin_member_call and
 * end_member_call. mat17 and mat170 bind the same code to the single-section and nodal-end types
 * through kRcModel.
 */
#include "members/rc/rc_section_driver.h"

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
#include "members/rc/rc_member_record.h"
#include "members/rc/rc_member_rule.h"
#include "members/rc/rc_section_head.h"
#include "members/rc/shear_capacity.h"
#include "members/section_member_call.h"
#include "members/section_set_input.h"

namespace members::rc {

namespace {

using materials::MatCall;

// The words read from the set's record, in order (17, 29, 39 and 42 are not).
constexpr std::array<int, 42> kReadWords{
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 43, 44, 45, 46};

// Whole-number fields: read as integers, stored as reals, echoed as whole numbers.
bool is_whole(int word) {
  // These words are echoed through head_int in I10; any word not listed here prints in 1PE10.3.
  switch (word) {
    case kNSEG: case kLIBN: case kN1: case kN2: case kIECOP: case kNUMP: case kIAUTO:
    case kIMATER: case kIR: case kISTIF: case kNBAR1: case kNBAR2: case kNBAR3:
      return true;
    default:
      return false;
  }
}

// Echo label of a word for a section kind (the text before its "=").
std::string_view label(int word, int libn) {
  // Only LIBN kRectangular takes the rectangular labels; the two circular kinds share theirs,
  // except T2, which reads "L.BAR DIA." only for kCircularBars. An unknown word gets an empty
  // label, which prints as twelve blanks.
  const bool rect = libn == kRectangular;
  switch (word) {
    case kNSEG: return "NSEG";
    case kYS: return "YS";
    case kEM: return "EM";
    case kLIBN: return "LIBN";
    case kD1: return rect ? "SEC. HH" : "COL. DIA";
    case kD2: return rect ? "SEC. UU" : "COL. THK";
    case kECCX0: return "ECCX0";
    case kECCY0: return "ECCY0";
    case kN1: return rect ? "ELE #.5 UUU" : "ELE #/QT,LAY";
    case kN2: return rect ? "ELE #.5 HHH" : "NO.OF LAYERS";
    case kFPC: return "F\"C";
    case kHOOP1: return rect ? "V/R in U DIR" : "DIA. OF HOOP";
    case kHOOP2: return rect ? "V/R in V DIR" : "S";
    case kKE: return "KE";
    case kT2: return rect ? "COVER THK" : (libn == kCircularBars ? "L.BAR DIA." : "STEEL THK");
    case kIECOP: return "IECOP";
    case kNUMP: return "NUMP";
    case kSMALL: return "SMALL";
    case kRATIX0: return "RATIX0";
    case kRATIY0: return "RATIY0";
    case kTOTA: return "TOTA";
    case kIAUTO: return "IAUTO";
    case kIMATER: return "IMATER";
    case kRATIO3: return "RATIO3";
    case kIR: return "IR";
    case kG: return "G";
    case kQRNEE: return "QRNEE";
    case kISTIF: return "ISTIF";
    case kNBAR1: return rect ? "TOTAL TOP B." : "NLBAR";
    case kDBAR1: return "TOP BAR DIA";
    case kNBAR2: return "TOTAL BOT.B.";
    case kDBAR2: return "BOT.BAR DIA";
    case kNBAR3: return "TOT.S.B.(EA)";
    case kDBAR3: return "SIDE BAR DIA";
    case kYSHOOP: return "YSHOOP";
    case kIELAS: return "IELAS";
    case kPCMAX: return "PCMAX";
    case kECU: return "ECU";
    case kESU: return "ESU";
    case kRHOOPDIA: return "RHOOPDIA";
    case kRHOOPSPA: return "RHOOPSPA";
    case kPERIOD: return "STR. PERIOD";
    case kSPLICE: return "SPLICE LEN.";
    default: return "";
  }
}

// The fields of the three echo tables, in print order.
constexpr std::array<int, 35> kTable1{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19, 20, 21, 22, 23, 24, 25, 26, 27, 36, 37, 38, 28, 40, 41, 45, 46};
// kTable2 moves word 28 ahead of 36 to 38 and prints 30 in its old place; kTable3 adds the
// rectangular bar and hoop words 31 to 35, 43 and 44.
constexpr std::array<int, 36> kTable2{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 36, 37, 38, 30, 40, 41, 45, 46};
constexpr std::array<int, 43> kTable3{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31,
                                      32, 33, 34, 35, 36, 37, 38, 40, 41, 43, 44, 45, 46};

// One field: its 13-character label and its value in 10 columns.
std::string field(const float* prop, int word, int libn) {
  // resize pads the label with blanks or cuts it to 12 characters, so with the '=' and the 10
  // value columns every field is 23 characters wide.
  std::string s(label(word, libn));
  s.resize(12, ' ');
  s += '=';
  if (is_whole(word))
    s += fio::format("(I10)", head_int(prop, word));
  else
    s += fio::format("(1PE10.3)", prop[word]);
  return s;
}

template <std::size_t N>
void echo_table(const float* prop, int set, int libn, const std::array<int, N>& words) {
  fio::write(6, "(1X,'MAT. NO.    =',I3,2X,A)", set,
             libn == kRectangular ? " R/C RECTANGULAR SECTION" : " R/C CIRCULAR SECTION");
  // Two fields per line, 9 blanks apart; with an odd count (kTable1 has 35) the 18th line holds
  // the last field alone.
  for (std::size_t i = 0; i < N; i += 2) {
    std::string line(1, ' ');
    line.append(field(prop, words[i], libn));
    if (i + 1 < N) {
      line.append(9, ' ');
      line.append(field(prop, words[i + 1], libn));
    }
    fio::write_record(6, line);
  }
  // Two empty records close each table.
  fio::write_record(6, "");
  fio::write_record(6, "");
}

struct FaultText {
  unsigned bit;
  std::string_view circular;
  std::string_view rectangular;
};

// Each entry pairs a fault bit with its circular and rectangular text; report_faults picks the
// text by LIBN alone.
constexpr std::array<FaultText, 18> kFaultTexts{{
    {kFaultNseg, "NSEG MUST BE 1 TO 32", "NSEG MUST BE 1 TO 32"},
    {kFaultMeshCount, "ELE #/QT,LAY MUST BE AT LEAST 1", "ELE #.5 UUU AND ELE #.5 HHH MUST BE AT LEAST 1"},
    {kFaultLayers, "NO.OF LAYERS MUST BE AT LEAST 2", "NO.OF LAYERS MUST BE AT LEAST 2"},
    {kFaultThickness, "COL. THK, THE LAYER-2 THICKNESS AND THE INNER LAYERS MUST BE POSITIVE",
     "COVER THK MUST BE POSITIVE AND LESS THAN HALF OF SEC. HH AND OF SEC. UU"},
    {kFaultBarCount, "NLBAR MUST NOT BE NEGATIVE", "TOP AND BOTTOM BARS MUST BE 0 OR AT LEAST 2, NO COUNT NEGATIVE"},
    {kFaultIecop, "IECOP MUST BE 0 OR 1", "IECOP MUST BE 0 OR 1"},
    {kFaultIelas, "IELAS MUST BE 0, 1 OR 2", "IELAS MUST BE 0, 1 OR 2"},
    {kFaultImater, "IMATER MUST EQUAL LIBN", "IMATER MUST EQUAL LIBN"},
    {kFaultHoop, "THE HOOP SPACING S MUST BE 1.0E-03 TO 1.0E+04", "THE HOOP SPACING S MUST BE 1.0E-03 TO 1.0E+04"},
    {kFaultDimension,
     "COL. DIA, COL. THK, DIA. OF HOOP, THE THICKNESS AND SPLICE LEN. MUST BE 0.0 TO 1.0E+04, ECCX0 AND ECCY0 "
     "-1.0E+04 TO 1.0E+04",
     "SEC. HH, SEC. UU, COVER THK, THE BAR AND HOOP DIAMETERS, RHOOPSPA AND SPLICE LEN. MUST BE 0.0 TO 1.0E+04, "
     "ECCX0 AND ECCY0 -1.0E+04 TO 1.0E+04"},
    {kFaultRatio, "", "V/R in U DIR AND V/R in V DIR MUST BE 0.0 TO 1.0"},
    {kFaultSteel, "YS AND YSHOOP MUST BE 0.0 TO 1.0E+12, EM ABOVE 0.0 AND AT MOST 1.0E+12",
     "YS AND YSHOOP MUST BE 0.0 TO 1.0E+12, EM ABOVE 0.0 AND AT MOST 1.0E+12"},
    {kFaultSteelStrain, "ESU MUST BE AT MOST 1.0 (0.0 OR LESS TAKES 0.09)", "ESU MUST BE AT MOST 1.0 (0.0 OR LESS TAKES 0.09)"},
    {kFaultIstif, "ISTIF MUST BE 0 OR 1", "ISTIF MUST BE 0 OR 1"},
    {kFaultStrength, "F\"C MUST BE POSITIVE AND BELOW 12996 PSI", "F\"C MUST BE POSITIVE AND BELOW 12996 PSI"},
    {kFaultSplice, "A SPLICE LENGTH NEEDS LONGITUDINAL BARS (NLBAR > 0)",
     "A SPLICE LENGTH NEEDS TOP BARS (TOTAL TOP B. > 0, TOP BAR DIA > 0)"},
    {kFaultShortSegments, "4*SMALL MUST BE BELOW THE MEMBER LENGTH WITH 5 OR MORE SEGMENTS",
     "4*SMALL MUST BE BELOW THE MEMBER LENGTH WITH 5 OR MORE SEGMENTS"},
    {kFaultRecordSize, "THE MEMBER RECORD IS TOO LONG (TOO MANY FIBRES)",
     "THE MEMBER RECORD IS TOO LONG (TOO MANY FIBRES)"},
}};

// One line per fault (the unsupported LIBN has printed its own), then the
// consequence.
void report_faults(int set, int libn, unsigned faults) {
  // The LIBN fault is dropped here because read_set's default branch has already printed its own
  // line for it.
  faults &= ~static_cast<unsigned>(kFaultLibn);
  // Faults print in the order of kFaultTexts, not in bit order, one line per set bit.
  for (const FaultText& t : kFaultTexts) {
    if ((faults & t.bit) == 0) continue;
    fio::write(6, "(1X,'*** MAT. NO.    =',I3,': ',A)", set, libn == kRectangular ? t.rectangular : t.circular);
  }
}

void read_set(MatCall& c, int type) {
  float* prop = materials::prop_words(c);
  read_section_head(c, prop, kHeadWords, kReadWords, is_whole);

  if (c.new_type || c.debug) {
    fio::write(6, "(///,A,/,' ===================',//)",
               type == kNodalEndType ? " R/CONCRETE2 ELEMENT" : " R/CONCRETE1 ELEMENT");
  }

  const int libn = head_int(prop, kLIBN);
  // The faults are found before NUMP is derived, so a record-size fault can stop fibre_count from
  // being used.
  const unsigned faults = head_faults(prop, type);
  // NUMP of an unsupported LIBN, or of counts too large to form, is 0.
  std::int64_t nump = (faults & kFaultRecordSize) != 0 ? 0 : fibre_count(prop);
  // A negative count from fibre_count is clamped to 0, so NUMP is never stored negative.
  if (nump < 0) nump = 0;
  // NUMP goes back into the head so the echo shows it and later member calls read it through
  // head_int.
  prop[kNUMP] = static_cast<float>(nump);
  switch (libn) {
    case kCircularShell: echo_table(prop, c.set, libn, kTable1); break;
    case kCircularBars: echo_table(prop, c.set, libn, kTable2); break;
    case kRectangular: echo_table(prop, c.set, libn, kTable3); break;
    default:
      fio::write(6, "(' MAT. NO.    =',I3,' IS NOT AVAILABLE',' LIBN= ',E10.3,' CHECK LIBN ',/)", c.set,
                 prop[kLIBN]);
      break;
  }
  // A faulted set is still stored; the fault note only points the user to the printed lines.
  if (faults != 0) {
    report_faults(c.set, libn, faults);
    fio::write(6, "(1X,'*** MAT. NO.    =',I3,': THE SET CANNOT BE USED; AN ELEMENT THAT NAMES IT IS REJECTED',/)",
               c.set);
    kv::note_fault(kv::Fault::input_error, fio::format("('R/C MATERIAL SET',I5,' CANNOT BE USED: SEE THE OUTPUT FILE')", c.set));
  }

  // The member record behind the head. A set whose segments or fibres cannot
  // be laid out keeps its head alone (no element can use it).
  const int nseg = head_int(prop, kNSEG);
  // A record is laid out only for 1 to kMaxSegments segments and when no fault prevents counting
  // the fibres or bars; otherwise NPROP is just kHeadWords.
  const bool layable = nseg >= 1 && nseg <= kMaxSegments && nump >= 0 &&
                       (faults & (kFaultRecordSize | kFaultBarCount | kFaultMeshCount)) == 0;
  const std::int64_t nprop =
      layable ? with_committed_copy(rc_layout(type, nseg, static_cast<int>(nump)).nprop) : std::int64_t{kHeadWords};
  // NPROP is kept both in the call and in head word kNPROP; rc_member_call later checks that word
  // against the layout rebuilt from NSEG and NUMP.
  c.nprop = static_cast<int>(nprop);
  prop[kNPROP] = static_cast<float>(nprop);
}

template <int Type>
void rc_member(MatCall& c) {
  // A set that cannot serve leaves no stiffness: the error word rejects its element.
  materials::EndVectors none;
  const MemberEnds e = member_ends(c, none);
  // A false return from rc_member_call sets c.error, so the element is rejected with no stiffness.
  if (!rc_member_call(c.iopt, materials::prop_words(c), materials::state_words(c), {e.d, e.dl, e.p}, c.ielno, c.set,
                      c.debug, Type, c.mode))
    c.error = 1;
}

template <int Type>
void rc_read(MatCall& c) {
  read_set(c, Type);
}

template <int Type>
constexpr materials::MaterialModel kRcModel = kSectionModel<rc_member<Type>, rc_read<Type>>;

}  // namespace

bool rc_member_call(int iopt, float* prop, float* s, const RcEnds& e, int ielno, int set, bool debug, int type,
                    const kv::StepMode& mode) {
  // Any fault in the head, including one found at read time, rejects the element before the state
  // words are touched.
  if (head_faults(prop, type) != 0) return false;
  // Only iopt 3 is a non-set-up call; every other iopt sets up, and hyst17 then gets 2 instead of
  // 3.
  const bool setup = iopt != 3;
  // The short segments are first measured against the member when an
  // element sets it up: a set that does not fit rejects the element (which
  // counts it).
  if (setup && s[kLengthWord] > 0.0f) {
    if (const unsigned f = head_faults(prop, type, s[kLengthWord]); f != 0) {
      report_faults(set, head_int(prop, kLIBN), f);
      fio::write(6, "(1X,'*** MAT. NO.    =',I3,': THE MEMBER OF ELEMENT',I6,' IS',1P,E12.4,' LONG')", set, ielno,
                 s[kLengthWord]);
      return false;
    }
  }
  const int nseg = head_int(prop, kNSEG);
  const int nump = head_int(prop, kNUMP);
  const RcMemberRecord rec{prop, rc_layout(type, nseg, nump)};
  // Guards against a head whose NSEG or NUMP changed since read_set stored NPROP: the stored
  // length must still fit the rebuilt layout.
  if (!record_length_fits(head_int(prop, kNPROP), rec.layout.nprop)) return false;

  if (setup) {
    if (type == kSingleSectionType) {
      // Shear capacities are reported only for the single-section type, and only when
      // shear_capacities yields a value.
      if (const auto caps = shear_capacities(prop)) report_shear_capacities(set, *caps);
    }
    // Set-up clears every member word from kFirstMemberWord through nprop inclusive, so the fibres
    // start from zero before hyst17 sets them up.
    for (std::int64_t k = kFirstMemberWord; k <= rec.layout.nprop; ++k) prop[k] = 0.0f;
  }
  // The member state is opened before the end increments are stored in kDU, which hyst17 reads.
  MemberState ms = begin_member_call(s, setup);

  end_increments(e, rec.array(kDU));

  RcCall rc;
  rc.ielno = ielno;
  rc.trace = debug;
  // Both limit words live in the state array, so changes hyst17 makes through flp and flp2 persist
  // between calls.
  rc.flp = &s[kFlpWord];
  rc.flp2 = &s[kFlp2Word];
  rc.mode = mode;
  // The twelve end forces start at zero and are filled by hyst17 before end_member_call takes them
  // with the kEEASAT array.
  std::array<float, 12> f{};
  hyst17(setup ? 2 : 3, prop, rec, ms, rc, f);
  end_member_call(rec.array(kEEASAT), f, ms, e, s);
  return true;
}

// Each entry point runs the shared model with its record type fixed at compile time.
void mat17(MatCall& c) { run_model(c, kRcModel<kSingleSectionType>); }
void mat170(MatCall& c) { run_model(c, kRcModel<kNodalEndType>); }

}  // namespace members::rc
