// The least-squares polynomial fit of the hinge materials and the input of
// their interaction cubics.
#include "materials/curve_fit.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/globals.h"
#include "fio/fio.h"
#include "materials/matdsp.h"
#include "solvers/skyline_elimination.h"

namespace materials {

namespace {

// The most terms a skyline column store can need: the whole upper triangle of the largest system,
// n(n+1)/2 words.
constexpr int kMaxWork = kMaxFitTerms * (kMaxFitTerms + 1) / 2;

// The normal equations in skyline storage, in double precision: column j from
// its diagonal up to its first non-zero term, as SKY2 packs them.
struct Packed {
  std::array<double, kMaxWork> s{};
  // md[j] is the 1-based position in s of column j's diagonal. md[n+1] is one past the last stored
  // term, so md[j+1]-md[j] is the height of column j.
  std::array<int, kMaxFitTerms + 2> md{};  // md[j] = MDIAG(j), j = 1..n+1
  // The first row stored in column j. Column j holds md[j+1]-md[j] terms, from its diagonal
  // upward. For example, a height of 3 at j=5 gives top 3.
  int top(int j) const { return j - (md[j + 1] - md[j]) + 1; }
  // Column j is stored with its diagonal first, then rows going upward, so row i lies j-i words
  // past the diagonal.
  double& at(int i, int j) { return s[static_cast<std::size_t>(md[j] + (j - i) - 1)]; }
};

// Packs the upper triangle of asat (order n, column-major). False, after the
// SKY2 line, at a diagonal term of exactly 0.0.
bool pack(std::span<const double> asat, int n, Packed& k) {
  const auto term = [&](int i, int j) {
    return asat[static_cast<std::size_t>((i - 1) + (j - 1) * n)];
  };
  // Each column is stored from its diagonal up to its first non-zero row above it. Zeros between
  // that row and the diagonal are kept, so the profile has no gaps.
  int count = 0;
  for (int j = 1; j <= n; ++j) {
    int top = j;
    for (int i = 1; i < j; ++i) {
      if (term(i, j) != 0.0) {
        top = i;
        break;
      }
    }
    // A zero diagonal would give a zero pivot in solve. It is caught here so the SKY2 line is
    // printed instead.
    if (term(j, j) == 0.0) {
      fio::write_list(6, "THE ASAT ", j,
                      "TH DIAGONAL TERM ARE ZERO - CURVE FITTING SOLUTION ABORTED FROM SKY2");
      return false;
    }
    for (int i = j; i >= top; --i) {
      ++count;
      if (i == j) k.md[static_cast<std::size_t>(j)] = count;
      k.s[static_cast<std::size_t>(count - 1)] = term(i, j);
    }
  }
  k.md[static_cast<std::size_t>(n + 1)] = count + 1;
  return true;
}

// Gauss elimination without pivoting inside the profile (the multipliers
// replace the terms above the diagonal), then the reduction and back
// substitution of the right-hand side v. False, after the GAUSS box, at a
// pivot of exactly 0.0.
bool solve(Packed& k, int n, std::span<double> v) {
  const auto zero_pivot = [&](int j) {
    solvers::detail::zero_pivot_box("GAUSS", j, k.md[static_cast<std::size_t>(j)], 0.0);
    return false;
  };
  // Column-by-column LDL^T factoring within the profile. The first loop reduces the column's terms
  // against the columns already done. The second divides each term by its pivot, stores the
  // multiplier in place and takes the product off the diagonal. After this, the diagonal holds D
  // and the terms above it hold L^T.
  for (int j = 1; j <= n; ++j) {
    const int tj = k.top(j);
    for (int i = tj + 1; i < j; ++i) {
      double g = k.at(i, j);
      for (int m = std::max(k.top(i), tj); m < i; ++m) g -= k.at(m, i) * k.at(m, j);
      k.at(i, j) = g;
    }
    double& dj = k.at(j, j);
    for (int m = tj; m < j; ++m) {
      const double g = k.at(m, j);
      const double l = g / k.at(m, m);
      dj -= l * g;
      k.at(m, j) = l;
    }
    if (dj == 0.0) return zero_pivot(j);
  }
  // Forward pass with the unit lower triangle L, row by row, using only the rows within column j's
  // profile.
  for (int j = 1; j <= n; ++j) {
    double vj = v[static_cast<std::size_t>(j - 1)];
    for (int m = k.top(j); m < j; ++m) vj -= k.at(m, j) * v[static_cast<std::size_t>(m - 1)];
    v[static_cast<std::size_t>(j - 1)] = vj;
  }
  for (int j = 1; j <= n; ++j) v[static_cast<std::size_t>(j - 1)] /= k.at(j, j);
  // Back substitution, column by column: each solved unknown is taken off the rows above it in its
  // column's profile.
  for (int j = n; j >= 2; --j) {
    const double vj = v[static_cast<std::size_t>(j - 1)];
    for (int m = k.top(j); m < j; ++m) v[static_cast<std::size_t>(m - 1)] -= k.at(m, j) * vj;
  }
  return true;
}

int truncate_count(float x) {
  // Non-positive and NaN counts read as no points. The cap keeps the float-to-int cast within
  // range.
  if (!(x > 0.0f)) return 0;
  if (x >= 2.0e9f) return 2'000'000'000;
  return static_cast<int>(x);
}

}  // namespace

bool curvft(std::span<double> asat, std::span<double> ay, std::span<float> c, int m, int n,
            std::span<const float> x, std::span<const float> y) {
  // The outputs are zeroed before any check, so every false return leaves c all zeros.
  std::fill(c.begin(), c.end(), 0.0f);
  std::fill(ay.begin(), ay.end(), 0.0);
  std::fill(asat.begin(), asat.end(), 0.0);
  const auto un = static_cast<std::size_t>(n);
  if (n < 1 || n > kMaxFitTerms || asat.size() < un * un || ay.size() < un || c.size() < un) {
    return false;
  }
  // A negative m becomes 0. With no points, every moment stays zero, so pack stops at the first
  // diagonal and the fit returns false.
  m = std::clamp(m, 0, static_cast<int>(std::min(x.size(), y.size())));

  // Sums of the powers x^0 .. x^(2n-2) and of x^(j-1) y, point by point.
  std::array<double, 2 * kMaxFitTerms - 1> moments{};
  for (int k = 0; k < m; ++k) {
    const double xk = x[static_cast<std::size_t>(k)];
    const double yk = y[static_cast<std::size_t>(k)];
    double xp = 1.0;
    for (int e = 0; e <= 2 * n - 2; ++e) {
      moments[static_cast<std::size_t>(e)] += xp;
      if (e < n) ay[static_cast<std::size_t>(e)] += xp * yk;
      xp *= xk;
    }
  }
  // The normal matrix is Hankel: term (i,j) is the sum of x^(i+j-2). For n=2 it is [[m, Σx], [Σx,
  // Σx²]], with right-hand side [Σy, Σxy]. c[0] comes out as the constant term.
  for (int j = 1; j <= n; ++j) {
    for (int i = j; i <= n; ++i) {
      const double a = moments[static_cast<std::size_t>(i + j - 2)];
      asat[static_cast<std::size_t>((i - 1) + (j - 1) * n)] = a;
      asat[static_cast<std::size_t>((j - 1) + (i - 1) * n)] = a;
    }
  }

  Packed k;
  if (!pack(asat, n, k)) return false;
  std::array<double, kMaxFitTerms> v{};
  std::copy(ay.begin(), ay.begin() + n, v.begin());
  if (!solve(k, n, std::span<double>(v.data(), un))) return false;
  for (std::size_t j = 0; j < un; ++j) c[j] = static_cast<float>(v[j]);
  return true;
}

float failure_code(std::string_view label) {
  // Codes are tested in this order and the first substring found wins. The result is the code's
  // 1-based index, so "BUCKLING" gives 3, and a label that holds both "CON" and "BUCK" gives 1.
  static constexpr std::string_view kCodes[] = {"CON", "FRA", "BUCK", "FATI", "SPLI"};
  for (std::size_t k = 0; k < std::size(kCodes); ++k) {
    if (label.find(kCodes[k]) != std::string_view::npos) return static_cast<float>(k + 1);
  }
  return 0.0f;
}

void read_cubic(int set, Cubic kind, std::span<float, kCubicTerms> coef, FitTable& table) {
  std::fill(coef.begin(), coef.end(), 0.0f);
  float mode = 0.0f;
  read_set_record(set, mode);
  // Mode 0 reads the coefficients as given. Mode 1 reads points and fits them. Any other mode
  // leaves the coefficients zero and the table as it was.
  if (mode == 0.0f) {
    std::span<float> values(coef);
    read_set_record(set, values);
    return;
  }
  if (mode != 1.0f) return;

  float count = 0.0f;
  read_set_record(set, count);
  const int m = truncate_count(count);
  const bool labelled = kind == Cubic::rotation_capacity;
  std::vector<float> xs, ys, codes;
  for (int k = 0; k < m; ++k) {
    float xk = 0.0f, yk = 0.0f;
    if (labelled) {
      std::string label;
      read_set_record(set, xk, yk, label);
      // Only the first 20 characters of a label are searched for a failure code.
      if (label.size() > 20) label.resize(20);
      codes.push_back(failure_code(label));
    } else {
      read_set_record(set, xk, yk);
      codes.push_back(0.0f);
    }
    xs.push_back(xk);
    ys.push_back(yk);
  }

  if (labelled) {
    fio::write(6, "('TOTAL DATA POINTS FOR B0-B3 (M)=',I3,/,'TOTAL COEFS FOR POLYNOMIAL (N) =',I3,/,"
                  "'DATA POINT X=AXIAL LOAD; Y=PLASTIC ROTATION CAPACITY')",
               m, kCubicTerms);
  } else {
    fio::write(6, "('TOTAL DATA POINTS FOR A0-A3 (M)=',I3,/,'TOTAL COEFS FOR POLYNOMIAL (N) =',I3,/,"
                  "'DATA POINT X=AXIAL LOAD; Y=NOMINAL MOMENT')",
               m, kCubicTerms);
  }
  for (int k = 0; k < m; ++k) {
    fio::write(6, "('DATA POINT NO. ',I3,': ','X=',E15.6,'Y=',E15.6)", k + 1,
               xs[static_cast<std::size_t>(k)], ys[static_cast<std::size_t>(k)]);
  }
  // All m points go into the fit below. Only the first kMaxStoredPoints of them are kept in the
  // table.
  if (m > kMaxStoredPoints) {
    fio::write(6, "(' WARNING: ',I5,' DATA POINTS ARE FITTED; ONLY THE FIRST',I3,' ARE STORED')", m,
               kMaxStoredPoints);
    kv::note_fault(kv::Fault::input_warning, fio::format("('MATERIAL SET',I5,':',I5,' DATA POINTS ARE FITTED; ONLY THE FIRST',I3,"
                                                         "' ARE STORED')", set, m, kMaxStoredPoints));
  }

  std::array<double, kCubicTerms * kCubicTerms> asat{};
  std::array<double, kCubicTerms> ay{};
  // The fit's result is not tested. When the fit fails, coef keeps the zeros curvft wrote first.
  curvft(asat, ay, coef, m, kCubicTerms, xs, ys);

  // The table is cleared first, so words past table.m are always default. It keeps y and the
  // failure code, not x.
  table = FitTable{};
  table.m = std::min(m, kMaxStoredPoints);
  for (int k = 0; k < table.m; ++k) {
    table.y[static_cast<std::size_t>(k)] = ys[static_cast<std::size_t>(k)];
    table.code[static_cast<std::size_t>(k)] = codes[static_cast<std::size_t>(k)];
  }
}

void write_cubic(Cubic kind, std::span<const float, kCubicTerms> coef) {
  // Any kind other than moment is printed as the rotation-capacity cubic.
  if (kind == Cubic::moment) {
    fio::write(6, "(' P-MY INTERACTION EQUATION:',/,'M(P)=A0 + A1*P + A2*P**2 + A3*P**3',/,"
                  "'WHERE   A0= ',E15.6,/,'        A1= ',E15.6,/,'        A2= ',E15.6,/,"
                  "'        A3= ',E15.6,/)",
               coef[0], coef[1], coef[2], coef[3]);
  } else {
    fio::write(6, "(' P-PLASTIC ROTATION CAPACITY (PRC) INTERACTION EQUATION:',/,"
                  "'PRC(P)=B0 + B1*P + B2*P**2 + B3*P**3',/,"
                  "'WHERE   B0= ',E15.6,/,'        B1= ',E15.6,/,'        B2= ',E15.6,/,"
                  "'        B3= ',E15.6,/)",
               coef[0], coef[1], coef[2], coef[3]);
  }
}

void read_shear_capacities(int set, std::string_view echo_format, std::span<float, 4> words) {
  float vci = 0.0f, vcf = 0.0f, vs = 0.0f, alfa = 0.0f;
  read_set_record(set, vci, vcf, vs, alfa);
  fio::write(6, echo_format, vci, vcf, vs, alfa);
  words[0] = vci;
  words[1] = vcf;
  words[2] = vs;
  // The angle is read in degrees and stored in radians. For example, 45 becomes about 0.7854.
  words[3] = alfa * 3.14159f / 180.0f;
}

}  // namespace materials
