#include "members/momcurv/mc_member_rule.h"

#include "members/member_record_arrays.h"
#include "members/section_set_head.h"

namespace members::momcurv {

namespace {

constexpr bool same(int a, int b) { return a == b; }

static_assert(same(kNSEG, kHeadNseg) && same(kSMALL, kHeadSmall) && same(kRATIX0, kHeadRatix0) &&
              same(kRATIY0, kHeadRatiy0) && same(kIECOP, kHeadIecop) && same(kISTIF, kHeadIstif) &&
              same(kIAUTO, kHeadIauto) && same(kQRNEE, kHeadQrnee));

// "MOMCURVA1" and "MOMCURVA2": a segment steps its moment gradient by the
// committed stiffness but where its section turns back within the step;
// its elastic rigidities are its first backbone's initial slope and the
// set's EM IV, which step a gradient that its committed stiffness no longer
// holds (a section past a falling peak). A lone "MOMCURVA1" segment whose
// section yields within the step takes the part of its gradient grown past
// the yield on the yielded branch: its words of the segment's last step are
// those of the record's segment words (unused otherwise), the section's
// state its row of MCST (this step's curvature and moment) and MCSTP (the
// committed ones).
class McFamily final : public MemberFamily {
 public:
  McFamily(SegmentSection& section, const McMemberRecord& rec, float eiv)
      : MemberFamily(section, rec.layout.type == kNodalEndType ? SectionLayout::nodal_ends : SectionLayout::average),
        backbones_(rec.backbones(1)), eiv_(eiv), kept_(rec.table(kSEGW)),
        mcst_(rec.table(kMCST)), mcstp_(rec.table(kMCSTP)) {}

  bool gradient_by_risen_stiffness() const override { return true; }
  bool elastic_rigidities(int iseg, float& eiu, float& eiv) const override {
    const float c = backbones_.curvature(iseg, 1, 1);
    eiu = c > 0.0f ? backbones_.moment(iseg, 1, 1) / c : 0.0f;
    eiv = eiv_;
    // (Bending about V is elastic: only U's gradient ever needs one.)
    return eiu > 0.0f;
  }
  void clear_segment(int iseg) const override {
    // A virgin section's tangent is the backbone's initial slope.
    float eiu = 0.0f, eiv = 0.0f;
    if (!nodal_ends() && elastic_rigidities(iseg, eiu, eiv)) kept_(iseg, 3) = eiu;
  }
  bool yield_share_words(int iseg, float& dc, float& dm, SegTable& kept) const override {
    if (nodal_ends()) return false;
    dc = mcst_(iseg, 1) - mcstp_(iseg, 1);
    dm = mcst_(iseg, 2) - mcstp_(iseg, 2);
    kept = kept_;
    return true;
  }

 private:
  SegBackbones backbones_;
  float eiv_;
  SegTable kept_, mcst_, mcstp_;
};


}  // namespace

MemberArrays mc_member_arrays(const McMemberRecord& rec) {
  // The section keeps its own curvature (MCST) and the member no steel limit
  // flags; no fibre mesh to trace.
  MemberArrays m = record_member_arrays<McArray>(rec.prop, rec.layout.start.data(), rec.layout.nseg);
  if (rec.layout.type == kNodalEndType) {
    // Both end sections keep the principal angle 0: the frame's mean angle
    // is BETA itself.
    m.betam = m.beta;
  }
  return m;
}

MemberWords mc_member_words(const float* prop) {
  MemberWords w = set_member_words(prop);
  if (w.iecop == 1) {
    w.ulp = prop[kECCX0];
    w.vlp = prop[kECCY0];
  }
  return w;
}

void hyst18(int iopt, const float* prop, const McMemberRecord& rec, MemberState& s, int ielno, bool trace,
            float* flp, std::array<float, 12>& p, const kv::StepMode& mode, const float* predicted) {
  const MemberArrays m = mc_member_arrays(rec);
  const MemberWords w = mc_member_words(prop);
  MemberCall mc;
  mc.ielno = ielno;
  mc.trace = trace;
  mc.state = flp;
  mc.mode = mode;
  mc.predicted_ends = predicted;
  const McSectionParams params = mc_section_params(prop, ielno, trace);
  McSection section(rec, params, flp);
  const McFamily family(section, rec, params.em * params.iv);
  if (iopt == 3) {
    member_state(m, w, s, family, mc, p);
    return;
  }
  *flp = 0.0f;
  start_sections(rec);
  member_setup(m, w, s, family, mc);
}

}  // namespace members::momcurv
