// A stand-in brace material (type 8, 42 state words, event word 40) that does
// exactly what the strut and brace element relies on, for the element's tests.
#pragma once

#include <algorithm>
#include <cmath>

#include "materials/brace.h"
#include "materials/matdsp.h"

namespace btest {

namespace bw = materials::brace;  // the brace state words

// What the last option-5 call of the stand-in brace material received.
inline float g_damage_p = 0.0f;
inline float g_damage_d = 0.0f;

// Stand-in brace material. PROP: EA, buckling load PB, allowable elongation DU,
// yield elongation DY. Elastic with KE = EA / L (L from state word 5); the
// force is held at -PB in compression; word 40 becomes 1.0 at the first
// buckling (only from 0.0) and 2.0 once D reaches DU.
inline void test_brace(materials::MatCall& c) {
  c.nstate = bw::kNState;
  float* s = materials::state_words(c);
  const float* prop = materials::prop_words(c);
  switch (c.iopt) {
    case materials::kOptInit:
      for (int k = 1; k <= bw::kNState; ++k)
        if (k != bw::kKeff && k != bw::kLength) s[k] = 0.0f;
      s[bw::kK] = s[bw::kLength] != 0.0f ? prop[1] / s[bw::kLength] : 0.0f;
      s[bw::kDU] = prop[3];
      break;
    case materials::kOptState: {
      c.p = s[bw::kK] * c.d;
      if (c.p < -prop[2]) {
        c.p = -prop[2];
        if (s[bw::kEvent] == 0.0f) s[bw::kEvent] = 1.0f;
      }
      if (c.d >= prop[3] && s[bw::kEvent] != 2.0f) s[bw::kEvent] = 2.0f;
      s[bw::kUmax] = std::max(s[bw::kUmax], std::fabs(c.d) / prop[4]);
      s[bw::kEse] = 0.5f * c.p * c.d;
      break;
    }
    case materials::kOptResults:
      c.ese = s[bw::kEse];
      c.pse = 3.0f;
      c.duct = {s[bw::kUmax], 0.0f, 0.0f};
      c.ex = {0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
      break;
    case materials::kOptDamage:
      g_damage_p = c.p;
      g_damage_d = c.d;
      c.p = 111.0f;
      c.d = 222.0f;
      c.ese = 1.0f;
      c.pse = 3.0f;
      c.di = 0.2f;
      break;
    default:
      break;
  }
}

}  // namespace btest
