// Fields that outgrow their columns: an integer widens, a real past its
// fixed-point field takes the E form of the same width. Expected texts are
// worked out by hand from the descriptors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "fio/fields.h"

namespace {

struct IntCase {
  long long value;
  int width;
  const char* want;
};

// A value that fits is exactly Iw; a wider one keeps every digit.
TEST(Fields, IntegerWidensOnlyWhenItMust) {
  const IntCase cases[] = {
      {1, 5, "    1"},         {99999, 5, "99999"},        {100000, 5, "100000"},  {10000000, 5, "10000000"},
      {-9999, 5, "-9999"},     {-10000, 5, "-10000"},      {1000000, 6, "1000000"}, {9999, 4, "9999"},
      {10000, 4, "10000"},     {-65536, 4, "-65536"},      {0, 0, "0"},            {2147483647, 4, "2147483647"},
      {4294967296LL, 6, "4294967296"},
  };
  for (const IntCase& c : cases) EXPECT_EQ(fio::int_field(c.value, c.width), c.want) << c.value << " I" << c.width;
  // Where it fits, the text is that of the I descriptor.
  for (const int v : {0, 7, -7, 12345, -1234})
    EXPECT_EQ(fio::int_field(v, 5), fio::format("(I5)", v)) << v;
}

struct RealCase {
  float value;
  const char* want;
};

// F11.5 holds 99999.99999 and -9999.99999; past that 1PE11.4: the sign, one
// digit, the point, four decimals and the exponent make eleven columns.
TEST(Fields, RealPastItsFixedFieldTakesTheExponentFormOfTheSameWidth) {
  const RealCase cases[] = {
      {0.0f, "    0.00000"},       {3.0f, "    3.00000"},        {99999.0f, "99999.00000"},
      {-9999.5f, "-9999.50000"},   {100000.0f, " 1.0000E+05"},   {-10000.0f, "-1.0000E+04"},
      {1.5e6f, " 1.5000E+06"},     {-1.876e7f, "-1.8760E+07"},   {3.0e38f, " 3.0000E+38"},
  };
  for (const RealCase& c : cases) {
    const std::string got = fio::real_field(c.value, 11, 5);
    EXPECT_EQ(got, c.want) << c.value;
    EXPECT_EQ(got.size(), 11u) << c.value;
  }
  // Numbers that are no numbers keep their words, in the same width.
  EXPECT_EQ(fio::real_field(std::numeric_limits<float>::quiet_NaN(), 11, 5), "        NaN");
  EXPECT_EQ(fio::real_field(-std::numeric_limits<float>::infinity(), 11, 5), "  -Infinity");
}

TEST(Fields, RowOfRealsKeepsEveryColumn) {
  const std::array<float, 3> v{1.25f, 2.5e5f, -7.0f};
  EXPECT_EQ(fio::real_fields(v, 11, 5), "    1.25000 2.5000E+05   -7.00000");
}

}  // namespace
