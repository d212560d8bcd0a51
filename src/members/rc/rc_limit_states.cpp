#include "members/rc/rc_limit_states.h"

#include <array>
#include <cmath>

#include "fio/fio.h"
#include "members/member_notices.h"

namespace members::rc {

namespace {

constexpr float kRaised = 1.0f;
constexpr float kReported = 2.0f;
constexpr float kSpliceConcrete = 11.0f;  // splice flag raised by the concrete's 0.002
constexpr float kSpliceFactor = 7.0f;     // splice fails at 7 times the nominal curvature

float& flag(const RcLimitWords& w, int k) { return w.lsonce[k - 1]; }

// Each report is told as a notice (member_notices.h): only the step's last
// state determination tells it, at the commit. The lines' values are taken
// now; i[0..1] the element and segment throughout.
struct Lines {
  int ielno, iseg;
  Notice with(void (*emit)(const Notice&), std::array<float, 8> f = {}, const char* text = nullptr) const {
    Notice n;
    n.emit = emit;
    n.i = {ielno, iseg, 0, 0};
    n.f = f;
    n.s = text;
    return n;
  }
};

void header(const Notice& n) {
  fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,A)", n.i[0], n.i[1], n.s);
}

void curvature_lines(float curpls, float cur) {
  fio::write(6, "('     PLASTIC CURVATURE CURPLS = ',E15.6)", curpls);
  fio::write(6, "('     CUR  : TOTAL CURVATURE =',E15.6)", cur);
}

void depth_lines(float u, float v) {
  fio::write(6, "('     COMPRESSION DEPTH TO N.A. IN U0 DIR. =',E15.6,/)", u);
  fio::write(6, "('     COMPRESSION DEPTH TO N.A. IN V0 DIR. =',E15.6,/)", v);
}

// f: FLP, CCMAXU, CCMAXV.
void record48_lines(const Notice& n) {
  fio::write(48, "(1X,'IELNO   =',I5)", n.i[0]);
  fio::write(48, "(1X,'FLP     =',E10.2)", n.f[0]);
  fio::write(48, "(1X,'CCMAXU  =',E15.6)", n.f[1]);
  fio::write(48, "(1X,'CCMAXV  =',E15.6)", n.f[2]);
}

void record48(const RcLimitWords& w, const Lines& at, const CompressionDepths& d) {
  post(at.with(record48_lines, {*w.flp, d.u, d.v}));
}

void depths(const Lines& at, const CompressionDepths& d) {
  post(at.with([](const Notice& n) { depth_lines(n.f[0], n.f[1]); }, {d.u, d.v}));
}

// An ultimate strain raised by a fibre law (once-flag k): its report and record.
void strain_report(const RcLimitWords& w, int k, const Lines& at, const char* text, float curpls, float cur,
                   const CompressionDepths& depth) {
  if (flag(w, k) != kRaised) return;
  flag(w, k) = kReported;
  post(at.with(
      [](const Notice& n) {
        header(n);
        curvature_lines(n.f[0], n.f[1]);
        depth_lines(n.f[2], n.f[3]);
      },
      {curpls, cur, depth.u, depth.v}, text));
  record48(w, at, depth);
}

// The nominal moment, from the concrete's 0.004 or the bar's 0.015: the
// curvature at which it is first seen becomes CURNM.
void nominal_moment(const RcLimitWords& w, const Lines& at, float cur) {
  if (flag(w, 3) == kRaised || flag(w, 4) == kRaised) {
    *w.curnm = cur;
    post(at.with(
        [](const Notice& n) {
          fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,"
                        "' REACHES NOMINAL MOMENT AT CURVATURE OF ','CURNM = ',E15.6,/)", n.i[0], n.i[1], n.f[0]);
        },
        {cur}));
    *w.flp2 = 1.0f;
    flag(w, 3) = kReported;
    flag(w, 4) = kReported;
  }
}

// The maximum plastic curvature (code 10) and low-cycle fatigue (code 12):
// detected here, once. The message's last lines are the caller's.
bool max_plastic_curvature(const RcLimitWords& w, const Lines& at, float curpls, float cur) {
  if (!(w.pcmax > 0.0f && flag(w, 10) == 0.0f && curpls >= w.pcmax)) return false;
  post(at.with(
      [](const Notice& n) {
        fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,"
                      "' REACHES MAXIMUM PLASTIC CURVATURE OF ','CURPLS = ',E15.6)", n.i[0], n.i[1], n.f[0]);
        fio::write(6, "('     PCMAX: MAXIMUM USER INPUT PLASTIC CURVATURE =',E15.6)", n.f[1]);
        fio::write(6, "('     CUR  : TOTAL CURVATURE =',E15.6)", n.f[2]);
      },
      {curpls, w.pcmax, cur}));
  *w.flp = 10.0f;
  flag(w, 10) = kReported;
  return true;
}

// `capacity` names the threshold in the message's last line.
bool low_cycle_fatigue(const RcLimitWords& w, const Lines& at, float curpls, float cur, const char* capacity) {
  if (!(w.period > 0.0f && w.ke > 0.0f && flag(w, 12) == 0.0f && curpls >= w.plslowcycle)) return false;
  *w.flp = 12.0f;
  flag(w, 12) = kReported;
  post(at.with(
      [](const Notice& n) {
        fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,"
                      "' LONG. REBAR LOW CYCLE FATIGUE OCCURRED AT ','PLASTIC CURVATURE OF CURPLS = ',E15.6)",
                   n.i[0], n.i[1], n.f[0]);
        fio::write(6, "('     CUR  : TOTAL CURVATURE =',E15.6)", n.f[1]);
        fio::write(6, "('     LOW CYCLE FATIGUE PLASTIC CURVATURE ',A,' IS ','(PLSLOWCYCLE) = ',E15.6)", n.s,
                   n.f[2]);
      },
      {curpls, cur, w.plslowcycle}, capacity));
  return true;
}

// A blank line of unit 6.
void blank(const Lines& at) {
  post(at.with([](const Notice&) { fio::write_record(6, ""); }));
}

}  // namespace

void rc_limit_checks(const RcLimitWords& w, int ielno, int iseg, float curun, float curvn,
                     const CompressionDepths& depth) {
  const Lines at{ielno, iseg};
  const float cur = std::fmax(std::fabs(curun), std::fabs(curvn));
  // L1: nominal moment, from the concrete's 0.004 or the bar's 0.015.
  nominal_moment(w, at, cur);
  const float curnm = *w.curnm;
  const float curpls = curnm > 0.0f && cur > curnm ? cur - curnm : 0.0f;
  // L2: ultimate concrete compression strain.
  strain_report(w, 5, at, " REACHES ULTIMATE CONCRETE COMPRESSION STRAIN.", curpls, cur, depth);
  // L3: long rebar buckled.
  if (flag(w, 6) == kRaised) {
    *w.flp2 = 2.0f;
    flag(w, 6) = kReported;
    post(at.with(
        [](const Notice& n) {
          fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,"
                        "' LONG. REBAR BUCKLED AT PLASTIC CURVATURE OF ','CURPLS = ',E15.6)", n.i[0], n.i[1], n.f[0]);
          fio::write(6, "('     ECR: LONG REBAR BUCKLING STRAIN =',E15.6)", n.f[1]);
          fio::write(6, "('     CUR  : TOTAL CURVATURE =',E15.6)", n.f[2]);
          depth_lines(n.f[3], n.f[4]);
        },
        {curpls, w.ecr, cur, depth.u, depth.v}));
    record48(w, at, depth);
  }
  // L4: ultimate bar tension strain.
  strain_report(w, 7, at, " LONG. REBAR REACHES ULTIMATE TENSION STRAIN.", curpls, cur, depth);
  // L5: the user's maximum plastic curvature.
  if (max_plastic_curvature(w, at, curpls, cur)) {
    depths(at, depth);
    record48(w, at, depth);
  }
  // L6: lap splice, pending from the bar stress (1.0) or the concrete strain (11.0).
  const float splice = flag(w, 11);
  if (splice == kRaised || splice == kSpliceConcrete) {
    if (splice == kSpliceConcrete && *w.cury == 0.0f) *w.cury = cur;
    const float limit = splice == kRaised ? kSpliceFactor * curnm : kSpliceFactor * curnm + *w.cury;
    if (curnm > 0.0f && cur > curnm && cur >= limit) {
      *w.flp = 11.0f;
      flag(w, 11) = kReported;
      Notice failed = at.with(
          [](const Notice& n) {
            fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,"
                          "' LONG. REBAR SPLICE FAILED AT PLASTIC ','CURVATURE OF CURPLS = ',E15.6)", n.i[0], n.i[1],
                       n.f[0]);
            fio::write(6, "('     CUR  : TOTAL CURVATURE =',E15.6)", n.f[1]);
            if (n.i[2] == 1) {
              fio::write(6, "('     BOND IN THE LAP-SPLICE ZONE DETERIORATED DUE TO REBAR',' TENSILE STRESS EXCEEDS',"
                            "' THRESHOLD (FSLAP) = ',E15.6)", n.f[2]);
            } else {
              fio::write(6, "('     BOND IN THE LAP-SPLICE ZONE DETERIORATED DUE TO',"
                            "' CONCRETE COMPRESSION STRAIN REACHES 0.002')");
            }
            depth_lines(n.f[3], n.f[4]);
          },
          {curpls, cur, w.fslap, depth.u, depth.v});
      failed.i[2] = splice == kRaised ? 1 : 0;  // which bond text
      post(failed);
    }
    record48(w, at, depth);
  }
  // L7: low-cycle fatigue of the bars.
  if (low_cycle_fatigue(w, at, curpls, cur, "CAPACITY")) {
    depths(at, depth);
    record48(w, at, depth);
  }
}

void rc_end_limit_checks(const RcLimitWords& w, int ielno, int iseg, const EndCurvatures& n) {
  const Lines at{ielno, iseg};
  const float cur = n.largest();
  // Each state is reported on its own once-flag: the two end sections of a
  // segment may raise two states in one pass, the later one owning the code.
  nominal_moment(w, at, cur);
  const float curpls = cur - *w.curnm;
  if (flag(w, 6) == kRaised) {
    *w.flp2 = 2.0f;
    flag(w, 6) = kReported;
    post(at.with(
        [](const Notice& m) {
          fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,"
                        "' LONG REBAR BUCKLED AT PLASTIC CURVATURE OF ','CURPLS = ',E15.6)", m.i[0], m.i[1], m.f[0]);
          fio::write(6, "('     ECR: LONG REBAR BUCKLING STRAIN =',E15.6)", m.f[1]);
          fio::write(6, "('     CUR  : TOTAL CURVATURE =',E15.6,/)", m.f[2]);
        },
        {curpls, w.ecr, cur}));
  }
  if (max_plastic_curvature(w, at, curpls, cur)) blank(at);
  if (flag(w, 11) == kRaised) {
    flag(w, 11) = kReported;
    post(at.with(
        [](const Notice& m) {
          fio::write(6, "(/,'**** STABILITY ELEMENT ',I10,' SEGMENT NO. ',I10,"
                        "' LONG. REBAR SPLICE FAILED AT PLASTIC ','CURVATURE OF CURPLS = ',E15.6)", m.i[0], m.i[1],
                     m.f[0]);
          fio::write(6, "('     CUR  : TOTAL CURVATURE =',E15.6)", m.f[1]);
          fio::write(6, "('     REBAR TENSILE STRESS THRESHOLD (FSLAP) = ',E15.6,/)", m.f[2]);
        },
        {curpls, cur, w.fslap}));
  }
  if (low_cycle_fatigue(w, at, curpls, cur, "THRESHOLD")) blank(at);
}

}  // namespace members::rc
