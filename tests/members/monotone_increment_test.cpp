// Every section and fibre law is a function of its committed state and the
// whole increment: one call with an increment D and N calls with D/N in the
// same direction end in the same stress (or moment), tangent and state words,
// whatever branch ends lie inside the increment. The committed states are
// reached from virgin along short histories; each is driven both ways by
// increments small and large enough to pass yield, a reversal's targets,
// cracking, crack closing, spalling and the last backbone point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "members/momcurv/mc_section_rule.h"
#include "members/rc/concrete_fibre.h"
#include "members/rc/steel_fibre.h"
#include "members/steel/nodal_end_section.h"
#include "members/steel/steel_fibre_laws.h"

namespace {

// Each increment is split into 2, 7 and 50 equal steps; 50 is the longest path, which is the bound
// the tolerance of expect_close is sized for.
constexpr std::array<int, 3> kParts{2, 7, 50};

// Within rounding of a path of up to 50 single-precision steps.
void expect_close(double whole, double parts, double scale, const std::string& what) {
  // The tolerance is 2E-5 of |whole| plus scale. The scale sets a floor for values that pass near
  // zero. For example, a moment of 1.0E6 with scale 1.3E6 may differ by 2E-5 x 2.3E6 = 46. A scale
  // of 0, used for tangents, leaves the check purely relative.
  EXPECT_NEAR(parts, whole, 2e-5 * (std::fabs(whole) + scale)) << what;
}

// The n strains of a monotone path from eps0 to eps0 + d, the last one exact.
std::vector<float> sub_strains(float eps0, float d, int n) {
  // Strains k/n of the way along for k = 1..n-1. With n = 2, eps0 = 0 and d = 3E-4 the path is
  // 1.5E-4 and then 3E-4.
  std::vector<float> e;
  for (int k = 1; k < n; ++k) e.push_back(eps0 + d * static_cast<float>(k) / static_cast<float>(n));
  // The last strain is written as eps0 + d, the same expression the one-call walk uses, so both
  // walks end on the same float total rather than one rounded through d*n/n.
  e.push_back(eps0 + d);
  return e;
}

// ------------------------------------------------------------ moment-curvature

namespace mc = members::momcurv;

// Trilinear: (1E-4, 1E6), (5E-4, 1.2E6), (20E-4, 1.3E6).
const std::array<float, 3> kTriM{1.0e6f, 1.2e6f, 1.3e6f};
// Curvatures paired index by index with kTriM. The first one, 1E-4, is also the unit in which the
// histories and increments below are scaled.
const std::array<float, 3> kTriC{1.0e-4f, 5.0e-4f, 20.0e-4f};
// Bilinear: yield 1.0E6 at 1.0E-4, 2.0E6 at 1.01E-2.
const std::array<float, 2> kBiM{1.0e6f, 2.0e6f};
// The last point lies at 101 units of the first curvature, so only the 150-unit increment below
// reaches past it from a start near zero.
const std::array<float, 2> kBiC{1.0e-4f, 1.01e-2f};

// Only the last call's tangent and beyond flag are kept. They are the ones that must agree between
// a whole increment and its parts.
struct McOutcome {
  mc::McState s;
  float eiu = 0.0f;
  bool beyond = false;
};

// Steps the way the member drives a section, from total curvatures.
McOutcome mc_walk(std::span<const float> m, std::span<const float> c, mc::McState s, const std::vector<float>& cus) {
  // Each pass turns a total curvature into an increment from the previous total. It also shifts
  // the current curvature and moment into the pcu and pmu slots before mc_rule runs. Copying pmu
  // before s.mu is overwritten keeps the previous moment intact.
  McOutcome o;
  for (float cu : cus) {
    const float dcu = cu - s.cu;
    s.pcu = s.cu;
    s.cu = cu;
    s.pmu = s.mu;
    const mc::McRuleResult r = mc::mc_rule(m, c, s, dcu, false);
    // The rule returns the moment but does not store it. The walk writes it back so the next step
    // starts from it.
    s.mu = r.mu;
    o.eiu = r.eiu;
    o.beyond = r.beyond;
  }
  o.s = s;
  return o;
}

// Increments become running totals. For example, {3, -1} units of c1 give totals 3c1 and then 2c1.
// An empty history leaves a default McState, which the test takes as virgin.
mc::McState mc_history(std::span<const float> m, std::span<const float> c, const std::vector<float>& dcus) {
  mc::McState s;
  std::vector<float> cus;
  float cu = 0.0f;
  for (float d : dcus) cus.push_back(cu += d);
  return mc_walk(m, c, s, cus).s;
}

TEST(MonotoneIncrement, MomentCurvatureRule) {
  struct Backbone {
    const char* name;
    std::span<const float> m, c;
  };
  // Every backbone is crossed with every history, increment, sign and split count.
  const Backbone backbones[] = {{"trilinear", kTriM, kTriC}, {"bilinear", kBiM, kBiC}};
  struct History {
    const char* what;
    std::vector<float> dcu;  // in units of the first control-point curvature
  };
  const History histories[] = {
      {"virgin", {}},
      {"elastic", {0.5f}},
      {"on the first backbone segment", {3.0f}},
      {"near the last point", {19.0f}},
      {"past the last point", {25.0f}},
      {"unloading from the backbone", {3.0f, -1.0f}},
      {"unloaded to a negative moment", {3.0f, -3.0f}},
      {"partly reloaded", {3.0f, -2.0f, 1.0f}},
      {"on the negative last-segment line", {3.0f, -12.0f}},
      {"elastic between targets", {3.0f, -12.0f, 1.0f}},
      {"on the positive last-segment line", {3.0f, -12.0f, 14.0f}},
      {"on the negative backbone", {-3.0f}},
      {"unloading from the negative backbone", {-3.0f, 1.0f}},
  };
  // In units of the first curvature. On the trilinear backbone, 40 units (4E-3) passes the last
  // point at 20 units from most starts. On the bilinear one, 150 units is needed to pass 101.
  const float increments[] = {0.5f, 3.0f, 12.0f, 40.0f, 150.0f};
  for (const Backbone& b : backbones) {
    const float c1 = b.c[0];
    // The largest moment on the backbone gives the absolute floor for the moment-like comparisons.
    const double mscale = b.m[b.m.size() - 1];
    for (const History& h : histories) {
      std::vector<float> dcus;
      for (float d : h.dcu) dcus.push_back(d * c1);
      // Each history is replayed from scratch, so every start state is independent of the others.
      const mc::McState start = mc_history(b.m, b.c, dcus);
      for (float inc : increments) {
        for (float sign : {1.0f, -1.0f}) {
          const float d = sign * inc * c1;
          // The reference outcome: a single rule call that takes the whole increment from the
          // start state.
          const McOutcome whole = mc_walk(b.m, b.c, start, {start.cu + d});
          for (int n : kParts) {
            // The same increment in n calls, ending at the same total curvature.
            const McOutcome parts = mc_walk(b.m, b.c, start, sub_strains(start.cu, d, n));
            const std::string what = std::string(b.name) + ", " + h.what + ", D " + std::to_string(d) + ", N " +
                                     std::to_string(n);
            expect_close(whole.s.mu, parts.s.mu, mscale, what + ": moment");
            expect_close(whole.eiu, parts.eiu, 0.0, what + ": tangent");
            // The rule code and the beyond flag must match exactly, because a sub-step path that
            // ends on a different branch is a failure even if the moment happens to agree.
            EXPECT_EQ(whole.s.rule, parts.s.rule) << what;
            EXPECT_EQ(whole.beyond, parts.beyond) << what;
            // The targets CUN and CUP are compared on the scale of the first curvature, and MUN
            // and MUP on the moment scale.
            expect_close(whole.s.cun, parts.s.cun, b.c[0], what + ": CUN");
            expect_close(whole.s.cup, parts.s.cup, b.c[0], what + ": CUP");
            expect_close(whole.s.mun, parts.s.mun, mscale, what + ": MUN");
            expect_close(whole.s.mup, parts.s.mup, mscale, what + ": MUP");
          }
        }
      }
    }
  }
}

// The nodal-end entry runs the same rule on its own rows.
TEST(MonotoneIncrement, MomentCurvatureRuleAtANodalEnd) {
  // The SegBackbones built below holds raw pointers into these three vectors, so they must outlive
  // every call of drive, which captures them by reference.
  std::vector<float> pa{0.0f}, pm(kTriM.begin(), kTriM.end()), pc(kTriC.begin(), kTriC.end());
  const mc::SegBackbones t{pa.data(), pm.data(), pc.data(), 1, 1, 3};
  auto drive = [&](const std::vector<float>& cus) {
    // Fresh rows on every call, so both paths start from the same zeroed state apart from the word
    // set just below.
    std::vector<float> mcst(5, 0.0f), mcstp(5, 0.0f), floc(12, 0.0f);
    const members::SegTable st{mcst.data(), 1}, stp{mcstp.data(), 1}, fl{floc.data(), 1};
    // Column 3 starts at 1. The test later expects 4 in this column after both paths.
    st(1, 3) = 1.0f;
    std::array<float, 3> bkm{}, bkc{};
    float flp = 10.0f;  // no warning text
    mc::McRuleCall call;
    call.nend = 2;
    mc::McRuleResult r;
    for (float cu : cus) {
      // The same order as mc_walk: the previous curvature and moment move into the stp row, and
      // dcu is taken from the old total, before the st row takes the new values.
      stp(1, 1) = st(1, 1);
      call.dcu = cu - st(1, 1);
      st(1, 1) = cu;
      stp(1, 2) = st(1, 2);
      r = mc::mcrule(call, t, st, stp, fl, flp, bkm, bkc);
      st(1, 2) = r.mu;
    }
    // The moment, the tangent, column 3 of the current row and column 4 of the previous row, which
    // are compared below as moment, tangent, code and MUN.
    return std::array<float, 4>{st(1, 2), r.eiu, st(1, 3), stp(1, 4)};
  };
  // Up the backbone, then down past the negative target in one step or in 7.
  std::vector<float> path{3e-4f, -9e-4f};
  // The direct path is up to 3E-4 and then one step to -9E-4.
  std::vector<float> parted{3e-4f};
  // The split path has the same first step, then seven steps from 3E-4 by -12E-4, ending at the
  // same -9E-4.
  for (float cu : sub_strains(3e-4f, -12e-4f, 7)) parted.push_back(cu);
  const auto a = drive(path), b = drive(parted);
  expect_close(a[0], b[0], 1.3e6, "moment");
  expect_close(a[1], b[1], 0.0, "tangent");
  // Both paths must land on the same code, not merely a close moment.
  EXPECT_EQ(a[2], 4.0f);
  EXPECT_EQ(b[2], 4.0f);
  expect_close(a[3], b[3], 1.3e6, "MUN");
}

// ------------------------------------------------------------------ R/C fibres

namespace rc = members::rc;

struct ConcreteOutcome {
  rc::ConcreteFibre f;
  float et = 0.0f;
  rc::ConcreteEvents ev;
};

ConcreteOutcome concrete_walk(rc::ConcreteFibre f, float eps0, const std::vector<float>& strains,
                              const rc::ConcreteLaw& law) {
  // The tangent starts at the law's initial modulus, and concrete_fibre updates it in place on
  // each step.
  ConcreteOutcome o;
  o.et = law.ec;
  for (float eps : strains) {
    // The increment passed is the difference from the previous total strain, so a split path hands
    // the law n smaller increments.
    const rc::ConcreteEvents ev = rc::concrete_fibre(f, eps, eps - eps0, law, o.et);
    // Events are OR-ed over the steps, so a split path reports an event if any sub-step raised it.
    // This is what a single call crossing the same point would report.
    o.ev.spalled = o.ev.spalled || ev.spalled;
    o.ev.beyond_ecu = o.ev.beyond_ecu || ev.beyond_ecu;
    o.ev.splice_strain = o.ev.splice_strain || ev.splice_strain;
    eps0 = eps;
  }
  o.f = f;
  return o;
}

TEST(MonotoneIncrement, ConcreteFibre) {
  // f'cc 4000 at 0.002, r 2: Ec 4.0E6; tensile strength 400 (cracking strain 1.0E-4).
  const rc::ConcreteLaw core{{4000.0f, 0.002f, 2.0f}, 4.0e6f, 0.02f, false};
  const rc::ConcreteLaw cover{{4000.0f, 0.002f, 2.0f}, 4.0e6f, 0.004f, true};
  // A virgin fibre: zero stress, in the envelope state.
  const rc::ConcreteFibre virgin{0.0f, rc::concrete_state::kEnvelope, 1.0e-4f, -0.004f, 400.0f, 0.0f, 0.0f};
  struct History {
    const char* what;
    std::vector<float> eps;  // total strains
  };
  const History histories[] = {
      {"virgin", {}},
      {"on the envelope before the peak", {-0.001f}},
      {"on the envelope past the peak", {-0.003f}},
      {"near the spalling strain", {-0.0038f}},
      {"on the falling line", {-0.005f}},
      {"unloading in compression", {-0.001f, -0.0007f}},
      {"in tension after compression", {-0.001f, -0.00015f}},
      {"in tension, virgin side", {0.00003f}},
      {"cracked", {0.0002f}},
      {"cracked after compression", {-0.001f, -0.00005f, 0.0001f}},
      {"closing after compression", {-0.001f, -0.00005f, 0.0001f, -0.0003f}},
      {"closing", {0.0002f, 0.0001f}},
      {"unloaded near the spalling strain", {-0.0038f, -0.0035f}},
  };
  // From half the cracking strain of 1E-4 up to 1.2E-2, far enough to pass spalling and the
  // falling line from most starts.
  const float increments[] = {5e-5f, 3e-4f, 1.5e-3f, 4e-3f, 1.2e-2f};
  for (const rc::ConcreteLaw* law : {&core, &cover}) {
    for (const History& h : histories) {
      const ConcreteOutcome start = concrete_walk(virgin, 0.0f, h.eps, *law);
      // The committed total strain the increments start from, which is 0 for the virgin history.
      const float eps0 = h.eps.empty() ? 0.0f : h.eps.back();
      for (float inc : increments) {
        for (float sign : {1.0f, -1.0f}) {
          const float d = sign * inc;
          const ConcreteOutcome whole = concrete_walk(start.f, eps0, {eps0 + d}, *law);
          for (int n : kParts) {
            const ConcreteOutcome parts = concrete_walk(start.f, eps0, sub_strains(eps0, d, n), *law);
            const std::string what = std::string(law->cover ? "cover, " : "core, ") + h.what + ", D " +
                                     std::to_string(d) + ", N " + std::to_string(n);
            // Stresses are compared on the scale of f'cc, and tangents with an absolute floor of
            // 1E3.
            expect_close(whole.f.stress, parts.f.stress, 4000.0, what + ": stress");
            expect_close(whole.et, parts.et, 1e3, what + ": tangent");
            EXPECT_EQ(whole.f.fstate, parts.f.fstate) << what;
            expect_close(whole.f.e1, parts.f.e1, 1e-4, what + ": E1");
            expect_close(whole.f.e2, parts.f.e2, 1e-4, what + ": E2");
            expect_close(whole.f.c51, parts.f.c51, 4000.0, what + ": C51");
            expect_close(whole.f.c52, parts.f.c52, 4000.0, what + ": C52");
            expect_close(whole.f.c53, parts.f.c53, 4000.0, what + ": C53");
            EXPECT_EQ(whole.ev.spalled, parts.ev.spalled) << what;
            EXPECT_EQ(whole.ev.beyond_ecu, parts.ev.beyond_ecu) << what;
            EXPECT_EQ(whole.ev.splice_strain, parts.ev.splice_strain) << what;
          }
        }
      }
    }
  }
}

// The band laws of the bars and of the steel sections, from a common set of
// histories in units of the yield strain.
const std::vector<std::pair<const char*, std::vector<float>>> kBandHistories = {
    {"virgin", {}},
    {"elastic", {0.5f}},
    {"yielding in tension", {3.0f}},
    {"unloaded inside the band", {3.0f, 2.0f}},
    {"unloaded to the lower band limit", {3.0f, 1.0f}},
    {"yielding in compression", {-3.0f}},
    {"reversed into tension yield", {-3.0f, 0.5f}},
};
const float kBandIncrements[] = {0.5f, 1.5f, 3.0f, 10.0f};

TEST(MonotoneIncrement, ReinforcingBar) {
  const rc::SteelLaw law{29000.0f, 0.002f, 290.0f};
  // The tangent is passed by reference and overwritten on each step. The fibre is copied in and
  // returned, so start is never changed.
  auto walk = [&](rc::SteelFibre f, float eps0, const std::vector<float>& strains, float& et) {
    for (float eps : strains) {
      rc::steel_fibre(f, eps, eps - eps0, law, et);
      eps0 = eps;
    }
    return f;
  };
  for (const auto& [what_h, hist] : kBandHistories) {
    std::vector<float> eps;
    for (float e : hist) eps.push_back(e * law.ey);
    float et = law.em;
    // A virgin bar at zero stress with its band at +-EY, the same band that fresh_band gives the
    // section fibres.
    const rc::SteelFibre start = walk({0.0f, law.ey, -law.ey, 0.0f}, 0.0f, eps, et);
    // The last total strain of the history, or 0 for the virgin history.
    const float eps0 = eps.empty() ? 0.0f : eps.back();
    for (float inc : kBandIncrements) {
      for (float sign : {1.0f, -1.0f}) {
        const float d = sign * inc * law.ey;
        // Both walks start their tangent from 0, so only what steel_fibre writes is compared.
        float et_whole = 0.0f;
        const rc::SteelFibre whole = walk(start, eps0, {eps0 + d}, et_whole);
        for (int n : kParts) {
          float et_parts = 0.0f;
          const rc::SteelFibre parts = walk(start, eps0, sub_strains(eps0, d, n), et_parts);
          const std::string what = std::string(what_h) + ", D " + std::to_string(d) + ", N " + std::to_string(n);
          expect_close(whole.stress, parts.stress, 58.0, what + ": stress");
          expect_close(et_whole, et_parts, 0.0, what + ": tangent");
          EXPECT_EQ(whole.fstate, parts.fstate) << what;
          expect_close(whole.e1, parts.e1, law.ey, what + ": E1");
          expect_close(whole.e2, parts.e2, law.ey, what + ": E2");
        }
      }
    }
  }
}

// ------------------------------------------------------ steel section fibres

members::SteelLaw section_law(int imater) {
  // Only these fields are set; the rest keep their defaults. EY is YS / EM = 29 / 29000 = 0.001.
  members::SteelLaw l;
  l.imater = imater;
  l.em = 29000.0f;
  l.ys = 29.0f;
  l.ey = 0.001f;
  l.ratio3 = 0.02f;
  return l;
}

// A virgin fibre of a band law: the band +-EY.
members::SteelFibre fresh_band(const members::SteelLaw& law) {
  members::SteelFibre f;
  f.e1 = law.ey;
  f.e2 = -law.ey;
  return f;
}

// Scales a history given in units, such as yield strains, to strains.
std::vector<float> times(const std::vector<float>& v, float unit) {
  std::vector<float> r;
  for (float x : v) r.push_back(x * unit);
  return r;
}

struct SectionFibreOutcome {
  members::SteelFibre f;
  float et = 0.0f;
};

SectionFibreOutcome section_walk(const members::SteelLaw& law, members::SteelFibre f, float eps0,
                                 const std::vector<float>& strains) {
  // Each walk starts its tangent at the elastic modulus and carries the fibre returned by each
  // step into the next.
  SectionFibreOutcome o{f, law.em};
  for (float eps : strains) {
    const members::FibreStep r = members::steel_fibre_law(law, o.f, eps - eps0, eps, o.et, false);
    o.f = r.s;
    o.et = r.et;
    eps0 = eps;
  }
  return o;
}

// Drives a law from `start` at the strain eps0 by every band increment (in
// units of `unit`) both ways, whole and in kParts parts, and hands the two
// outcomes with their label to `compare`.
template <class Outcome, class Walk, class Compare>
void whole_and_parts(const Outcome& start, float eps0, float unit, Walk walk, Compare compare) {
  // Each band increment is tried in both directions. For example, 1.5 with sign -1 and unit EY
  // gives d = -1.5E-3.
  for (float inc : kBandIncrements) {
    for (float sign : {1.0f, -1.0f}) {
      const float d = sign * inc * unit;
      // The whole outcome is computed once per increment and compared against every split count.
      const Outcome whole = walk(start, eps0, std::vector<float>{eps0 + d});
      for (int n : kParts) {
        compare(whole, walk(start, eps0, sub_strains(eps0, d, n)),
                ", D " + std::to_string(d) + ", N " + std::to_string(n));
      }
    }
  }
}

TEST(MonotoneIncrement, SteelSectionBandLaws) {
  // The same histories and increments are applied to each of the three band laws.
  for (int imater : {members::kLawBilinear, members::kLawTwoSlopes, members::kLawElastic}) {
    const members::SteelLaw law = section_law(imater);
    auto walk = [&](const SectionFibreOutcome& o, float eps0, const std::vector<float>& strains) {
      return section_walk(law, o.f, eps0, strains);
    };
    for (const auto& [what_h, hist] : kBandHistories) {
      const std::vector<float> eps = times(hist, law.ey);
      // Each start is reached from a virgin band fibre along its history.
      const SectionFibreOutcome start = section_walk(law, fresh_band(law), 0.0f, eps);
      whole_and_parts(start, eps.empty() ? 0.0f : eps.back(), law.ey, walk,
                      [&](const SectionFibreOutcome& whole, const SectionFibreOutcome& parts, const std::string& how) {
                        const std::string what = "law " + std::to_string(imater) + ", " + what_h + how;
                        expect_close(whole.f.sig, parts.f.sig, 5.8, what + ": stress");
                        expect_close(whole.et, parts.et, 0.0, what + ": tangent");
                        EXPECT_EQ(whole.f.iyld, parts.f.iyld) << what;
                        expect_close(whole.f.e1, parts.f.e1, law.ey, what + ": E1");
                        expect_close(whole.f.e2, parts.f.e2, law.ey, what + ": E2");
                      });
    }
  }
}

TEST(MonotoneIncrement, RambergOsgoodSteelFibre) {
  struct Params {
    int ir;
    float ratio3;
  };
  const std::vector<std::pair<const char*, std::vector<float>>> histories = {
      {"virgin", {}},
      {"on the skeleton", {2.0f}},
      {"on a Masing branch", {2.0f, -1.0f}},
      {"on an inner branch", {2.0f, -1.0f, 0.6f}},
      {"inner branch near its end", {2.0f, -1.0f, 1.4f}},
      {"on a new Masing branch", {2.0f, -5.0f, 1.0f}},
      {"on the negative skeleton", {-2.0f}},
      {"on a Masing branch from the negative side", {-2.0f, 1.0f}},
      {"on an inner branch from the negative side", {-2.0f, 1.0f, -0.6f}},
  };
  // Three pairs of IR and RATIO3, each driven through every history.
  for (const Params p : {Params{3, 0.5f}, Params{5, 0.1f}, Params{1, 0.5f}}) {
    members::SteelLaw law = section_law(members::kLawRambergOsgood);
    law.ir = p.ir;
    law.ratio3 = p.ratio3;
    // A set-up call at zero strain yields the fibre every history starts from.
    const members::SteelFibre fresh = members::tangs2(law, {}, 0.0f, 0.0f, true, 0.0f).s;
    for (const auto& [what_h, hist] : histories) {
      std::vector<float> eps;
      float e = 0.0f;
      // Running totals. For example, {2, -1, 0.6} with EY 0.001 gives 0.002, 0.001 and 0.0016.
      for (float d : hist) eps.push_back(e += d * law.ey);
      const SectionFibreOutcome start = section_walk(law, fresh, 0.0f, eps);
      auto walk = [&](const SectionFibreOutcome& o, float from, const std::vector<float>& strains) {
        return section_walk(law, o.f, from, strains);
      };
      whole_and_parts(start, eps.empty() ? 0.0f : eps.back(), law.ey, walk,
                      [&](const SectionFibreOutcome& whole, const SectionFibreOutcome& parts, const std::string& how) {
                        const std::string what = "IR " + std::to_string(p.ir) + ", " + what_h + how;
                        expect_close(whole.f.sig, parts.f.sig, 5.8, what + ": stress");
                        // The tangent has an absolute floor of 290, 1% of EM, because
                        // Ramberg-Osgood tangents vary continuously along a branch.
                        expect_close(whole.et, parts.et, 290.0, what + ": tangent");
                        // The law keeps the last increment for its direction only.
                        EXPECT_EQ(whole.f.iyld > 0.0f, parts.f.iyld > 0.0f) << what;
                        // All five FLW words are compared on the stress scale.
                        for (int k = 0; k < 5; ++k)
                          expect_close(whole.f.flw[k], parts.f.flw[k], 5.8, what + ": FLW" + std::to_string(k + 1));
                      });
    }
  }
}

// ------------------------------------------------ nodal-end section fibres

TEST(MonotoneIncrement, NodalEndMovingBand) {
  // The nodal-end moving band is driven with the bilinear section law.
  const members::SteelLaw law = section_law(members::kLawBilinear);
  auto walk = [&](SectionFibreOutcome o, float eps0, const std::vector<float>& strains) {
    for (float eps : strains) {
      // The same increment and total-strain convention as section_walk, through tangb0 instead of
      // steel_fibre_law.
      const members::FibreStep r = members::tangb0(law, o.f, eps - eps0, eps, o.et);
      o.f = r.s;
      o.et = r.et;
      eps0 = eps;
    }
    return o;
  };
  for (const auto& [what_h, hist] : kBandHistories) {
    const std::vector<float> eps = times(hist, law.ey);
    // The start is reached from a virgin band fibre whose tangent begins at EM.
    const SectionFibreOutcome start = walk({fresh_band(law), law.em}, 0.0f, eps);
    whole_and_parts(start, eps.empty() ? 0.0f : eps.back(), law.ey, walk,
                    [&](const SectionFibreOutcome& whole, const SectionFibreOutcome& parts, const std::string& how) {
                      const std::string what = what_h + how;
                      expect_close(whole.f.sig, parts.f.sig, 5.8, what + ": stress");
                      expect_close(whole.et, parts.et, 0.0, what + ": tangent");
                      expect_close(whole.f.e1, parts.f.e1, law.ey, what + ": E1");
                      expect_close(whole.f.e2, parts.f.e2, law.ey, what + ": E2");
                    });
  }
}

TEST(MonotoneIncrement, NodalEndRambergOsgood) {
  struct Walked {
    float sig = 0.0f, et = 0.0f;
    members::RoHistory h;
  };
  const std::vector<std::pair<const char*, std::vector<float>>> histories = {
      {"virgin", {}},
      {"in the linear range", {0.1f}},
      {"on the skeleton", {2.0f}},
      {"reversed from the skeleton", {2.0f, -1.0f}},
      {"reversed far from the skeleton", {2.0f, -5.0f}},
      {"reversed twice", {2.0f, -1.0f, 0.6f}},
      {"on the negative skeleton", {-2.0f}},
      {"reversed from the negative skeleton", {-2.0f, 1.0f}},
  };
  // Four values of IR, 0 among them, each with the default RATIO3 from section_law.
  for (int ir : {3, 5, 1, 0}) {
    members::SteelLaw law = section_law(members::kLawRambergOsgood);
    law.ir = ir;
    auto walk = [&](Walked w, float eps0, const std::vector<float>& strains) {
      for (float eps : strains) {
        // Each step carries the previous stress and history in and takes the new stress, tangent
        // and history out.
        const members::RoStep r = members::tangb2(law, w.sig, eps - eps0, eps, false, w.h);
        w = {r.sig, r.et, r.h};
        eps0 = eps;
      }
      return w;
    };
    // The set-up call is made once per IR. Its stress, tangent and history start every history
    // walk.
    const members::RoStep set_up = members::tangb2(law, 0.0f, 0.0f, 0.0f, true, {});
    for (const auto& [what_h, hist] : histories) {
      std::vector<float> eps;
      float e = 0.0f;
      for (float d : hist) eps.push_back(e += d * law.ey);
      // The start is reached by walking the history's totals from zero strain.
      const Walked start = walk({set_up.sig, set_up.et, set_up.h}, 0.0f, eps);
      whole_and_parts(start, eps.empty() ? 0.0f : eps.back(), law.ey, walk,
                      [&](const Walked& whole, const Walked& parts, const std::string& how) {
                        const std::string what = "IR " + std::to_string(ir) + ", " + what_h + how;
                        expect_close(whole.sig, parts.sig, 5.8, what + ": stress");
                        expect_close(whole.et, parts.et, 290.0, what + ": tangent");
                        // All five history words that hold values, not only the direction, must
                        // agree after the whole and the split increments.
                        expect_close(whole.h.etold, parts.h.etold, 290.0, what + ": ETOLD");
                        expect_close(whole.h.sgold, parts.h.sgold, 5.8, what + ": SGOLD");
                        expect_close(whole.h.epold, parts.h.epold, law.ey, what + ": EPOLD");
                        expect_close(whole.h.sgrev, parts.h.sgrev, 5.8, what + ": SGREV");
                        expect_close(whole.h.eprev, parts.h.eprev, law.ey, what + ": EPREV");
                        // The last increment is kept for its direction only.
                        EXPECT_EQ(whole.h.deold > 0.0f, parts.h.deold > 0.0f) << what;
                      });
    }
  }
}

}  // namespace
