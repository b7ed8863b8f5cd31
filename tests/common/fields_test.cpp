#include "common/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/constants.h"

namespace {

TEST(EField, WritesLayouts) {
  struct Case {
    double value;
    const char* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1.5, "  0.1500000E+01"},
      {-0.00625, " -0.6250000E-02"},
      {0.0, "  0.0000000E+00"},
      {-0.0, "  0.0000000E+00"},
      {9.8, "  0.9800000E+01"},
      {4096.0, "  0.4096000E+04"},
      {7.8203125, "  0.7820312E+01"},   // an exact tie goes to the even digit
      {7.8203135, "  0.7820314E+01"},   // just above the tie
      {0.99999996, "  0.1000000E+01"},  // rounding carries into the exponent
      {-9.99999951, " -0.1000000E+02"},
      {1.0e-5, "  0.1000000E-04"},
      {1.0e100, "  0.1000000+101"},  // three-digit exponents drop the E
      {-2.5e-120, " -0.2500000-119"},
      {1.0e99, "  0.1000000+100"},
      {std::numeric_limits<double>::denorm_min(), "  0.4940656-323"},
      {std::nan(""), "            NaN"},
      {inf, "       Infinity"},
      {-inf, "      -Infinity"},
      {0.024414062500000, "  0.2441406E-01"},
      {common::kPi, "  0.3141593E+01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::e_field(c.value, 15, 7), c.expected) << c.value;
    // The reader gives back a value the writer writes as the same text.
    double read = 0.0;
    ASSERT_TRUE(common::parse_e_field(c.expected, read)) << c.expected;
    EXPECT_EQ(common::e_field(read, 15, 7), c.expected) << c.expected;
    if (std::isfinite(c.value)) {
      EXPECT_LE(std::abs(read - c.value), 5e-7 * std::abs(c.value)) << c.expected;
    }
  }
}

TEST(EField, ReaderTakesOnlyTheWritersLayouts) {
  struct Case {
    const char* field;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"  0.1500000E+01", true, 1.5},
      {" -0.6250000E-02", true, -0.00625},
      {"  0.0000000E+00", true, 0.0},
      {"  0.1234567-100", true, 1.234567e-101},
      {" -0.1797693+309", true, -1.797693e308},
      {"            NaN", true, NAN},
      {"      -Infinity", true, -INFINITY},
      {"            1.5", false, 0},
      {" 0.1500000E+01 ", false, 0},  // not right-aligned
      {"   0.150000E+01", false, 0},
      {"  0.1500000E+1 ", false, 0},
      {"   0.1500000E01", false, 0},
      {"  0.15000O0E+01", false, 0},
      {"  1.1500000E+01", false, 0},
      {"               ", false, 0},
  };
  for (const Case& c : cases) {
    double value = -99.0;
    EXPECT_EQ(common::parse_e_field(c.field, value), c.ok) << c.field;
    if (!c.ok) continue;
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(value)) << c.field;
    else
      EXPECT_EQ(value, c.value) << c.field;
  }
}

TEST(EField, OtherWidthsAndOverflow) {
  EXPECT_EQ(common::e_field(1.5, 11, 3), "  0.150E+01");
  EXPECT_EQ(common::e_field(-1.5, 6, 3), "******");
  EXPECT_EQ(common::e_field(-1.5, 13, 7), "*************");
  EXPECT_EQ(common::e_field(1.0e100, 13, 7), "0.1000000+101");
  EXPECT_EQ(common::e_field(-2.5e-120, 14, 7), "-0.2500000-119");
}

TEST(IField, WritesLayouts) {
  EXPECT_EQ(common::i_field(4096, 6), "  4096");
  EXPECT_EQ(common::i_field(-12, 5), "  -12");
  EXPECT_EQ(common::i_field(1, 3), "  1");
  EXPECT_EQ(common::i_field(123456, 5), "*****");
}

TEST(AField, CutsOrFills) {
  EXPECT_EQ(common::a_field("NS", 5), "NS   ");
  EXPECT_EQ(common::a_field("abcdefg", 5), "abcde");
}

}  // namespace
