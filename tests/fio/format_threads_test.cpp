// Formatting from several threads at once: each thread must get the same text
// as a lone thread, while the others parse formats and build records beside it.
// The expected texts come from the C library's printf for plain fields and are
// worked by hand for the positioning and reversion cases.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fio/fio.h"

namespace {

constexpr int kRecords = 3000;
constexpr int kThreads = 4;

const char* const kNames[] = {"BEAM", "COLUMN", "WALL", "BRACE", "SPRING", "X"};

// Record k: an integer, an exact multiple of 1/8 under F (no rounding), a
// real under 1PE (eight digits, so no exact tie at the fifth) and a name under Aw
// (right-justified), with widths that change with k so that many
// different format texts are met. `blanks` puts insignificant blanks into
// the format, so a thread meets texts no other thread has parsed.
struct Fields {
  int i;
  double x, y;
  const char* name;
  int iw, fw, ew;
};

Fields fields(int k) {
  Fields f;
  f.i = k * 37 - 50000;
  f.x = (k - 1500) * 0.125;
  f.y = (k % 2 ? -1.0 : 1.0) * (k + 1) * 1.0137911;
  for (int e = k % 7; e > 0; --e) f.y *= 10.0;
  f.name = kNames[k % 6];
  f.iw = 7 + k % 4;
  f.fw = 10 + k % 3;
  f.ew = 12 + k % 5;
  return f;
}

std::string format_text(const Fields& f, int blanks) {
  const std::string b(static_cast<std::size_t>(blanks), ' ');
  return "(" + b + "1X," + b + "I" + std::to_string(f.iw) + "," + b + "F" + std::to_string(f.fw) + ".3," + b +
         "1P," + b + "E" + std::to_string(f.ew) + ".4," + b + "2X,A10)";
}

std::string expected(const Fields& f) {
  char buf[128];
  std::snprintf(buf, sizeof buf, " %*d%*.3f%*.4E  %10s", f.iw, f.i, f.fw, f.x, f.ew, f.y, f.name);
  return buf;
}

// Cases that use the record's other buffers: a field placed after T or TL,
// a number under A, several records by "/" and by reversion.
struct Worked {
  const char* what;
  std::string (*make)();
  const char* want;
};
const Worked kWorked[] = {
    {"T then TL overwrite", [] { return fio::format("(A6,T3,I2,TL4,A1)", "ABCDEF", 12, "Z"); }, "ZB12EF"},
    {"number under A", [] { return fio::format("(A,1X,A)", 42, "N"); }, "42 N"},
    {"slash", [] { return fio::format("(I2/I2)", 1, 2); }, " 1\n 2"},
    {"reversion", [] { return fio::format("(1X,I1,(F4.1))", 7, 0.5, 1.5); }, " 7 0.5\n 1.5"},
    {"bad format", [] { return fio::format("(I5", 3); }, " BAD FORMAT: (I5\n 3"},
};

std::string run(int k, int blanks) {
  const std::size_t n = sizeof kWorked / sizeof kWorked[0];
  if (k % 10 == 9) return kWorked[static_cast<std::size_t>(k / 10) % n].make();
  const Fields f = fields(k);
  if (k % 2) return fio::format(format_text(f, blanks), f.i, f.x, f.y, std::string(f.name));
  // The same through the list a caller fills itself.
  std::vector<fio::Value> v;
  fio::push_value(v, f.i);
  fio::push_value(v, f.x);
  fio::push_value(v, f.y);
  fio::push_value(v, f.name);
  std::string out;
  fio::format_values(out, format_text(f, blanks), v);
  return out;
}

std::string want(int k) {
  const std::size_t n = sizeof kWorked / sizeof kWorked[0];
  if (k % 10 == 9) return kWorked[static_cast<std::size_t>(k / 10) % n].want;
  return expected(fields(k));
}

TEST(FormatThreads, OneThreadMatchesTheWorkedTexts) {
  for (int k = 0; k < kRecords; ++k) ASSERT_EQ(run(k, 0), want(k)) << "record " << k;
}

TEST(FormatThreads, FourThreadsAtOnceGiveTheSameTexts) {
  // Each thread starts at its own place and puts its own blanks into the
  // formats, so that parses and records of different threads overlap.
  std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(kRecords));
  int team = 0;
#pragma omp parallel num_threads(kThreads)
  {
    const int t = omp_get_thread_num();
#pragma omp single
    team = omp_get_num_threads();
    for (int pass = 0; pass < 3; ++pass) {
      for (int j = 0; j < kRecords; ++j) {
        const int k = (j + t * kRecords / kThreads) % kRecords;
        got[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] = run(k, 1 + t + pass * kThreads);
      }
    }
  }
  ASSERT_EQ(team, kThreads);
  for (int t = 0; t < kThreads; ++t) {
    int wrong = 0;
    for (int k = 0; k < kRecords; ++k) {
      const std::string& g = got[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
      if (g != want(k) && ++wrong <= 3) ADD_FAILURE() << "thread " << t << " record " << k << ": \"" << g << "\"";
    }
    EXPECT_EQ(wrong, 0) << "thread " << t;
  }
}

}  // namespace
