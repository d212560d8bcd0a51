// The output side of the static nonlinear step loop: captions, step headers,
// paging, limit-state point lines and the notes and messages of the loop.
#include <cmath>

#include "base/globals.h"
#include "base/node_tables.h"
#include "fio/fields.h"
#include "fio/fio.h"
#include "solutions/static_nonlinear_detail.h"

namespace solutions::nonlinear {

namespace {

// The output unit that every line in this file is written to.
constexpr int kOut = 6;
// Page length that Pager::check measures against: a table starts a new page once its estimate plus
// the lines already used would pass 60.
constexpr int kPageLines = 60;

// An SP that step 1 could not define is printed as a word in its field; the
// two steps come as their fields' text.
void write_sp(std::string_view fmt, float sp, float splimit_or_unused, const std::string& a, const std::string& b,
              bool with_limit) {
  // A NaN SP marks an SP that step 1 could not define, so a padded word takes the place of the
  // number. The limit argument is passed only when the format has a field for it, so the fields of
  // the two steps stay in line with the format in every branch.
  if (std::isnan(sp)) {
    if (with_limit)
      fio::write(kOut, fmt, "      UNDEFINED", splimit_or_unused, a, b);
    else
      fio::write(kOut, fmt, "      UNDEFINED", a, b);
  } else if (with_limit) {
    fio::write(kOut, fmt, sp, splimit_or_unused, a, b);
  } else {
    fio::write(kOut, fmt, sp, a, b);
  }
}

}  // namespace

// A step past 99,999 widens its field and the caption with it, so that the
// factor after it stays whole.
std::string step_caption(std::string_view label, int istep, float target) {
  // The fields add up to 40 characters at a five-digit step (10 + 6 + 5 + 8 + 11). The resize pads
  // or trims to 40 plus any widening, so step 123456 gives a 6-character field and a 41-character
  // caption.
  const std::string step = fio::int_field(istep, 5);
  std::string cap = fio::format("(A10,' STEP:',A,' FACTOR:',1P,E11.4)", label, step, target);
  cap.resize(static_cast<std::size_t>(kCaptionLength) + step.size() - 5, ' ');
  return cap;
}

// The same fields as step_caption, written without the 40-character trim, then a list line with
// the NEWK and NEWKG flags.
void trace_step_line(std::string_view label, int istep, float target, bool newk, bool newkg) {
  fio::write(kOut, "('1 ',A10,' STEP:',A,' FACTOR:',1P,E11.4)", label, fio::int_field(istep, 5), target);
  fio::write_list(kOut, "NEWK: ", newk, "   NEWKG: ", newkg);
}

// Written by Pager::check when a table would not fit: it repeats the two titles, then the step
// field and the caption.
void step_page_header(int istep, std::string_view caption) {
  fio::write(kOut, "('1 STRUCTURE....: ',A,/,'  SOLUTION.....: ',A,/,/,2X,',  LOADING #',A,5X,A)",
             kv::titles().title1, kv::titles().title2, fio::int_field(istep, 5), caption);
}

void Pager::step_header(std::string_view caption, float target, float factor, float dfact, float prev_factor,
                        float pmax, float dmax, float urms) {
  // The header takes the titles, the caption and two lines of factors and norms. The line count is
  // reset so that the next table is measured from this page's top.
  fio::write(kOut,
             "('1 STRUCTURE....: ',A,/,'  SOLUTION.....: ',A,/,/,2X,A,/,"
             "'    TARGET FACTOR...:',1P,E12.4,'  FACTOR....:',E12.4,'  INC. FACTOR....:',E12.4,"
             "'  PREV. FACTOR.:',E12.4,/,"
             "'    PMAX............:',E12.4,'  DMAX......:',E12.4,'  NORM OF UNBALANCED FORCE:',E12.4)",
             kv::titles().title1, kv::titles().title2, caption, target, factor, dfact, prev_factor, pmax, dmax,
             urms);
  // Every later check counts on from 15, so step_header must come before the first check of a
  // step.
  lines_ = 15;
}

void Pager::check(int estimate, int istep, std::string_view caption, bool reactions) {
  // Example: after a header lines_ is 15, so a 50-line estimate gives 65 > 60 and starts a new
  // page. The count then becomes 50 plus the page header's 4, plus 4 more for reaction headings. A
  // 30-line reaction table instead takes lines_ to 15 + 30 + 4 = 49.
  if (estimate + lines_ > kPageLines) {
    step_page_header(istep, caption);
    lines_ = estimate + (reactions ? 8 : 4);
  } else {
    lines_ += estimate + (reactions ? 4 : 0);
  }
}

void report_limit_states(int istep) {
  // Indexed by the limit-state point number, 1 to 6; entry 0 is never read.
  static constexpr std::array<std::string_view, 7> kTags{"", "%7 %", "%8 %", "%9 %", "%10%", "%11%", "%12%"};
  kv::Solsta& st = kv::solsta();
  for (std::size_t k = 1; k <= 6; ++k) {
    // A flag of 1 marks a point reached and not yet printed. Setting it to 2 makes each point
    // print only once across steps, and lsstep keeps the step it was reported at.
    if (st.lsflag[k] != 1.0f) continue;
    fio::write(kOut, "(1X,A,1X,'LIMIT STATE POINT ',I1,' DEFINED DUE TO ','ELEMENT NO ',I5,' AT STEP=',A)",
               kTags[k], static_cast<int>(k), st.lselem[k], fio::int_field(istep, 5));
    st.lsflag[k] = 2.0f;
    st.lsstep[k] = istep;
  }
}

// The SP belongs to the step before, so that step is printed beside it, with istep as the step at
// which the correction changes. Both steps use 4-digit fields.
void unbalanced_note(bool adjusted, float sp, float splimit, int istep) {
  if (adjusted) {
    write_sp("(1X,'@@@@ NOTE: STIFFNESS PARAMETER, SP=',E15.7,'>= PLIMIT=',E15.6,'AT ISTEP=',A,/,"
             "1X,'         UNBALANCE FORCES ARE ADJUSTED AT    ISTEP = ',A,/)",
             sp, splimit, fio::int_field(istep - 1, 4), fio::int_field(istep, 4), true);
  } else {
    write_sp("(1X,'@@@@ NOTE: STIFFNESS PARAMETER, SP=',E15.7,'< PLIMIT=',E15.6,'AT ISTEP=',A,/,"
             "1X,'         UNBALANCE FORCES ARE NOT ADJUSTED AT    ISTEP = ',A,/)",
             sp, splimit, fio::int_field(istep - 1, 4), fio::int_field(istep, 4), true);
  }
}

// The format has no limit field, so 0.0f fills the unused slot and with_limit is false. The same
// 15-wide step is printed twice: once where SP went negative, once as the step whose load
// increment should change sign.
void negative_sp_message(float sp, int istep) {
  write_sp("(/,1X,'@@@@ STABILITY PARAMETER IS NEGATIVE OF ',E15.6,' AT ISTEP = ',A,/,"
           "1X,'   PROGRAM WILL STOP. CHANGE SIGN OF LOAD ','INCREMENT AT ISTEP = ',A,"
           "' AND RERUN THE PROGRAM',/,/)",
           sp, 0.0f, fio::int_field(istep, 15), fio::int_field(istep, 15), false);
}

// Printed to the output and also booked as a solution warning, so the factor and step reach the
// console too.
void capacity_line(float factor, int istep) {
  fio::write(kOut, "(1X,'@@@@ LAST ACCEPTED LOAD FACTOR ',1P,E15.6,' AT ISTEP = ',A,"
                   "': THE SOLUTION ENDS THERE, THE RUN GOES ON WITH THE NEXT COMMAND',/)",
             factor, fio::int_field(istep, 6));
  kv::note_fault(kv::Fault::solution_warning,
                 fio::format("('THE LOADS PASSED A LIMIT POINT: THE SOLUTION ENDS AT THE LAST ACCEPTED LOAD FACTOR',"
                             "1P,E13.5,' (STEP',A,'), THE RUN GOES ON')",
                             factor, fio::int_field(istep, 6)));
}

void limit_point_note(int istep) {
  fio::write(kOut, "(1X,'    THE TANGENT STIFFNESS OF STEP ',A,' IS NOT POSITIVE DEFINITE: THE LOADS HAVE PASSED ',"
                   "'A LIMIT POINT',/,1X,'    THE SOLUTION ENDS WITH THE STEPS BEFORE IT',/)",
             fio::int_field(istep, 6));
}

void unbalanced_limit_note(int istep) {
  fio::write(kOut, "(/,1X,'@@@@ THE LOADS OF STEP ',A,' CANNOT BE BROUGHT INTO EQUILIBRIUM: THEY HAVE PASSED ',"
                   "'A LIMIT POINT',/,1X,'    THE SOLUTION ENDS WITH THE STEPS BEFORE IT',/)",
             fio::int_field(istep, 6));
}

void no_state_near_note(int istep) {
  fio::write(kOut, "(/,1X,'@@@@ STEP ',A,' CANNOT BE BROUGHT INTO EQUILIBRIUM: ITS CORRECTIONS RUN INTO FORCES THAT ARE ',"
                   "'NO NUMBER,',/,1X,'    AND NO STATE REACHED FROM THE LAST ACCEPTED ONE CARRIES IT (THE PATH MAY ',"
                   "'TURN BACK UNDER ITS LOADS OR DRIVEN DISPLACEMENTS)',/,1X,"
                   "'    THE SOLUTION ENDS WITH THE STEPS BEFORE IT, THE RUN GOES ON WITH THE NEXT COMMAND',/)",
             fio::int_field(istep, 6));
  // The warning names istep - 1 as the step the solution ends at, the one before the refused step.
  kv::note_fault(kv::Fault::solution_warning,
                 fio::format("('NO STATE NEAR THE LAST ACCEPTED ONE CARRIES STEP',A,': THE SOLUTION ENDS AT STEP',A,"
                             "', THE RUN GOES ON')",
                             fio::int_field(istep, 6), fio::int_field(istep - 1, 6)));
}

namespace {

// The joint and degree of freedom of equation eq, as a note names a sway.
std::string sway_name(int eq) {
  // Falls back to the bare equation number when equation_joints gives no text for eq.
  const std::string joint = base::equation_joints(eq);
  return joint.empty() ? "EQUATION " + std::to_string(eq) : joint;
}

}  // namespace

// The count goes out as text in the printed note but as an integer in the I9 field of the warning.
// Both name the same first step and sway.
void turned_back_note(int count, int first, int eq) {
  const std::string sway = sway_name(eq);
  fio::write(kOut, "(5X,'    ',A,' OF THEM FOUND NO EQUILIBRIUM NEAR THE PATH, THE FIRST AT STEP ',A,': HELD AND MOVED ',"
                   "'EITHER WAY, THE SWAY OF ',A,/,5X,'    ONLY TAKES MORE UNBALANCE (THE PATH TURNS BACK THERE UNDER ',"
                   "'THE STEP''S LOADS OR DRIVEN DISPLACEMENTS: A SNAP-BACK)',/,5X,'    THE STEPS AFTER SUCH A STEP GO ',"
                   "'ON FROM WHERE ITS CORRECTIONS ENDED AND MAY FOLLOW ANOTHER BRANCH THAN ANOTHER NUMBER OF STEPS')",
             std::to_string(count), std::to_string(first), sway);
  kv::note_fault(kv::Fault::solution_warning,
                 fio::format("('STATIC NONLINEAR SOLUTION:',I9,' STEP(S) FOUND NO EQUILIBRIUM NEAR THE PATH (IT TURNS ',"
                             "'BACK: A SNAP-BACK), FIRST AT STEP ',A,' (THE SWAY OF ',A,'): THE STEPS AFTER IT MAY ',"
                             "'FOLLOW ANOTHER BRANCH AT ANOTHER NUMBER OF STEPS')",
                             count, std::to_string(first), sway));
}

void left_branch_note(int count, int first, int eq, bool unstable) {
  const std::string sway = sway_name(eq);
  // The unstable case names the sway as the one that moves most in the softest mode. The other
  // case names it as the joint sway that turned back against the drive.
  const std::string how = unstable ? "THE STATE IT REACHED IS NOT STABLE WITH THE DRIVEN DISPLACEMENTS HELD (A NEGATIVE PIVOT; THE SWAY OF " + sway +
                                         " MOVES MOST IN ITS SOFTEST MODE)"
                                   : "THE SWAY OF " + sway + " TURNS BACK AGAINST THE DRIVEN DISPLACEMENTS";
  fio::write(kOut, "(/,5X,'*** STATIC NONLINEAR SOLUTION: ',A,' STEP(S) LEFT THE BRANCH THE PATH FOLLOWED, THE FIRST AT STEP ',"
                   "A,':',/,5X,'    ',A,/,5X,'    (THE PATH TURNS BACK OR BRANCHES THERE UNDER THE DRIVEN DISPLACEMENTS: ',"
                   "'A SNAP-BACK THE STRUCTURE JUMPS ACROSS)',/,5X,'    THE STEPS AFTER SUCH A STEP GO ON FROM WHERE IT ENDED ',"
                   "'AND MAY FOLLOW ANOTHER BRANCH THAN ANOTHER NUMBER OF STEPS')",
             std::to_string(count), std::to_string(first), how);
  kv::note_fault(kv::Fault::solution_warning,
                 fio::format("('STATIC NONLINEAR SOLUTION:',I9,' STEP(S) LEFT THE BRANCH THE PATH FOLLOWED (IT TURNS ',"
                             "'BACK OR BRANCHES: A SNAP-BACK), FIRST AT STEP ',A,' (THE SWAY OF ',A,'): THE STEPS AFTER IT ',"
                             "'MAY FOLLOW ANOTHER BRANCH AT ANOTHER NUMBER OF STEPS')",
                             count, std::to_string(first), sway));
}

// Only the label differs: maximum is used for the largest resultant at the end, otherwise the line
// is one step's resultant.
void resultant_line(float rf, float rm, bool maximum) {
  if (maximum)
    fio::write(kOut, "(/,4X,'MAXIMUM RESULTANT OF REACTIONS,   FORCE=',1P,E12.4,'   MOMENT=',E12.4)", rf, rm);
  else
    fio::write(kOut, "(/,4X,'RESULTANT OF REACTIONS,   FORCE=',1P,E12.4,'   MOMENT=',E12.4)", rf, rm);
}

}  // namespace solutions::nonlinear
