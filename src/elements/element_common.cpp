#include "elements/element_common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/element_pass_context.h"
#include "base/globals.h"
#include "base/node_tables.h"
#include "base/storage.h"
#include "base/work_array.h"
#include "fio/fio.h"
#include "materials/matdsp.h"
#include "materials/pass_notes.h"

namespace elements::common {

void add_member_force_sizes(const float* f, const float* df, double length, const std::array<std::int32_t, 12>& eq,
                            double* sizes, std::size_t n) {
  const auto norm = [&](int first) {
    double sum = 0.0;
    for (int k = first; k < first + 3; ++k) {
      const double v = static_cast<double>(f[k]) + df[k];
      sum += v * v;
    }
    return std::sqrt(sum);
  };
  const std::array<double, 2> force{norm(0), norm(6)};
  const std::array<double, 2> moment{norm(3), norm(9)};
  // The moments a member's end forces hold reach the force times its length
  // (a column's axial load on its sway): their rounding shows there too.
  const double reach = std::max(force[0], force[1]) * std::fabs(length);
  for (std::size_t end = 0; end < 2; ++end) {
    for (std::size_t k = 0; k < 6; ++k) {
      const std::int32_t e = eq[k + 6 * end];
      if (e > 0 && static_cast<std::size_t>(e) <= n) sizes[e - 1] += k < 3 ? force[end] : moment[end] + reach;
    }
  }
}

std::array<std::int32_t, 12> member_equations(int pos_i, int pos_j) {
  std::array<std::int32_t, 12> eq{};
  if (pos_i <= 0 || pos_j <= 0) return eq;
  const base::NodeTables nt = base::node_tables();
  for (int k = 1; k <= 6; ++k) {
    const std::int32_t ei = nt.id(pos_i, k);
    const std::int32_t ej = nt.id(pos_j, k);
    if (ei == ej) continue;
    eq[static_cast<std::size_t>(k - 1)] = ei;
    eq[static_cast<std::size_t>(k + 5)] = ej;
  }
  return eq;
}

bool degenerate_length(double length, double size) {
  // A few float spacings of the coordinates: below it the length is noise.
  constexpr double kRelTol = 1.0e-6;
  return !(length > kRelTol * size);
}

double joint_size(int pi, int pj, double distance) {
  const base::NodeTables nt = base::node_tables();
  double size = distance;
  for (int k = 1; k <= 3; ++k)
    size = std::max({size, std::fabs(static_cast<double>(nt.xyz(pi, k))), std::fabs(static_cast<double>(nt.xyz(pj, k)))});
  return size;
}

bool forces_finite(int ielno, const float* f, int n) {
  if (std::all_of(f, f + n, [](float x) { return std::isfinite(x); })) return true;
  static const std::string stars(50, '*');
  // Within a pass of a step still being corrected the forces are a trial:
  // the stop takes effect only if the step keeps that pass.
  materials::pass_write(
             "(///,1X,A,/,' *  ER','ROR IN ELEMENT',I6,T51,'*',/,"
             "' *  AN ELEMENT FORCE IS NOT FINITE',T51,'*',/,"
             "' *  A STIFFNESS OR DISPLACEMENT TOO LARGE',T51,'*',/,"
             "' *  SOLUTION IS ABORTED ',T51,'*',/,1X,A)",
             stars, ielno, stars);
  materials::pass_fault(kv::Fault::solution_error, "SOLUTION ABORTED: AN ELEMENT FORCE IS NOT FINITE");
  materials::pass_stop();
  return false;
}

void note_length_revised(int ielno) {
  kv::note_fault(kv::Fault::input_warning, "ELEMENT " + std::to_string(ielno) + ": LENGTH OR WIDTH IS LE 0, TAKEN AS 1.0");
}

void size_error(int ielno, std::string_view what, float value) {
  if (what == "LENGTH") {
    fio::write(6, "(1X,20('*'),'ER','ROR - LENGTH IS LE 0',/,5X,'IELNO=',I5,10X,'LENGTH',1P,E15.6,/,"
                  "5X,'REVISE INPUT.............................',/)",
               ielno, value);
  } else {
    fio::write(6, "(1X,20('*'),'ER','ROR - WIDTH IS LE 0',/,5X,'IELNO=',I5,10X,'WIDTH ',1P,E15.6,/,"
                  "5X,'REVISE INPUT.............................',/)",
               ielno, value);
  }
}

int to_int(float x) {
  if (!(std::fabs(x) < 2.0e9f)) return 0;
  return static_cast<int>(x);
}

float* scratch_at_iz(int words, int nlc) {
  const std::int64_t n = static_cast<std::int64_t>(words) * std::max(nlc, 1);
  if (kv::pass::context() == nullptr) {
    kv::memchk(n, 0);
    return kv::rptr(kv::ctl(kv::kIZ));
  }
  // On a thread of a pass over the elements: the thread's own words, so that
  // elements determined at once do not share them. They grow to the largest
  // asked for and stay; the run stops where the work array would not hold them.
  thread_local std::vector<float> own;
  if (kv::ctl(kv::kIZ) + n > kv::kWorkWords && !kv::pass::taken(kv::pass::Shared::storage)) kv::memchk(n, 0);
  if (own.size() < static_cast<std::size_t>(n)) own.resize(static_cast<std::size_t>(n));
  return own.data();
}

namespace {

typedef float Four __attribute__((vector_size(16)));
typedef std::uint32_t FourBits __attribute__((vector_size(16)));

// The magnitudes of four values: their sign bits cleared, as std::fabs does.
Four magnitudes(Four v) {
  return reinterpret_cast<Four>(reinterpret_cast<FourBits>(v) & FourBits{0x7fffffffu, 0x7fffffffu, 0x7fffffffu, 0x7fffffffu});
}

// Column i of the envelope takes f when |f[i]| is larger than its peak.
void take_if_larger(float* env, const float* f, int n, int i) {
  float* col = env + static_cast<std::ptrdiff_t>(n) * i;
  if (std::fabs(f[i]) > std::fabs(col[i])) std::copy(f, f + n, col);
}

// update_envelope, laid out for n where the caller's n is a constant.
[[gnu::always_inline]] inline void envelope_columns(float* env, const float* f, int n) {
  // A column's copy leaves the other columns' peaks as they are, so four
  // peaks are tested at once: a block none of whose columns is taken (most
  // blocks of most steps) is passed with one test.
  const int stride = n + 1;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Four fv;
    std::memcpy(&fv, f + i, sizeof fv);
    const float* peak = env + stride * i;
    const Four pv{peak[0], peak[stride], peak[2 * stride], peak[3 * stride]};
    const auto larger = magnitudes(fv) > magnitudes(pv);
    std::uint64_t halves[2];
    std::memcpy(halves, &larger, sizeof halves);
    if ((halves[0] | halves[1]) == 0) continue;
    for (int j = i; j < i + 4; ++j) take_if_larger(env, f, n, j);
  }
  for (; i < n; ++i) take_if_larger(env, f, n, i);
}

// add_totals, laid out for n as envelope_columns is.
[[gnu::always_inline]] inline void totals_of(float* __restrict f, float* __restrict d, const float* __restrict df,
                                             const float* __restrict du, int n, float* env) {
  for (int i = 0; i < n; ++i) f[i] += df[i];
  for (int i = 0; i < n; ++i) d[i] += du[i];
  envelope_columns(env, f, n);
}

}  // namespace

// The elements' own sizes (12 and 6 end forces) take loops laid out for them.
void update_envelope(float* env, const float* f, int n) {
  if (n == 12)
    envelope_columns(env, f, 12);
  else if (n == 6)
    envelope_columns(env, f, 6);
  else
    envelope_columns(env, f, n);
}

void add_totals(float* f, float* d, const float* df, const float* du, int n, float* env) {
  if (n == 12)
    totals_of(f, d, df, du, 12, env);
  else if (n == 6)
    totals_of(f, d, df, du, 6, env);
  else
    totals_of(f, d, df, du, n, env);
}

void commit_totals(bool combined, float* f, float* d, const float* df, const float* du, int n, float* env) {
  if (combined) {
    std::copy(kv::solsta().rsforc.begin() + 1, kv::solsta().rsforc.begin() + 1 + n, f);
    return;
  }
  add_totals(f, d, df, du, n, env);
}

materials::MatCall material_call(int ielno, int set, int iopt, std::int64_t sta) {
  materials::MatCall mc;
  mc.iopt = iopt;
  mc.ielno = ielno;
  mc.element_print = false;
  mc.set = set;
  mc.sta = sta;
  return mc;
}

int run_material(materials::MatCall& m) {
  int prev = 0;
  int type = 0;
  materials::matdsp(m, prev, 0, type);
  return type;
}

float end_energy(const float* du, const float* d, const float* df, const float* f, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += (du[i] + d[i]) * (f[i] + df[i]) / 2.0f;
  return sum;
}

float span_load_energy(const float* du, const float* d, const float* q, float factor, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += (du[i] + d[i]) * (factor * q[i]) / 2.0f;
  return sum;
}

int material_state_words(int ielno, int set) {
  materials::MatCall mc = material_call(ielno, set, materials::kOptNState, 0);
  run_material(mc);
  return std::max(mc.nstate, 0);
}

int init_material(int ielno, int set, std::int64_t sta) {
  materials::MatCall mc = material_call(ielno, set, materials::kOptInit, sta);
  return run_material(mc);
}

HistoryRequest history_request() {
  HistoryRequest h;
  h.unit = kv::ctl(kv::kIUNIT);
  h.inc = std::max<int>(kv::ctl(kv::kINC), 1);
  fio::backspace(h.unit);
  std::int32_t kind = 0;
  std::int32_t elem = 0;
  h.read = fio::read_list(h.unit, kind, elem, h.nint, h.t0, h.dt) == fio::Status::ok;
  return h;
}

}  // namespace elements::common
