// Number to text: the digits, the plain value text and pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "services/arithmetic/bit_cast.h"
#include "services/arithmetic/arithmetic.h"
#include "services/text/decimal_digits.h"
#include "services/text/number_text.h"
#include "services/text/picture.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::FailureReportPattern;

std::string Digits(const Decimal& d) { return std::string(d.digits, d.count); }

TEST(DecimalDigitsTest, EighteenDigitsTiesToEvenThenHalfAwayFromZero) {
  struct Case {
    Extended x;
    int n;
    bool negative;
    const char* digits;
    int exponent;
  };
  const Case kCases[] = {
      {0, 7, false, "0000000", 1},
      {-0.0L, 7, false, "0000000", 1},
      {123.456L, 7, false, "1234560", 3},
      {-0.25L, 7, true, "2500000", 0},
      {7, 19, false, "7000000000000000000", 1},
      // Exact ties at the 18th digit go to even, in double range and beyond.
      {1000000000000000.125L, 19, false, "1000000000000000120", 16},
      {1000000000000000.375L, 19, false, "1000000000000000380", 16},
      {1e18L + 5, 19, false, "1000000000000000000", 19},
      {1e18L + 15, 19, false, "1000000000000000020", 19},
      // Digits of extended values that no double holds.
      {1.0L + 0x1p-55L, 19, false, "1000000000000000030", 1},
      {1.0L + 0x1p-55L, 17, false, "10000000000000000", 1},
      // Seven digits: half away from zero on the next digit; a carry out of
      // all nines gives "1" and raises the exponent.
      {0.99999995L, 7, false, "1000000", 1},
      {999999.95L, 7, false, "1000000", 7},
      {0.9999994L, 7, false, "9999994", 0},
  };
  for (const Case& c : kCases) {
    Decimal d = DecimalDigits(c.x, c.n);
    EXPECT_EQ(d.negative, c.negative) << c.digits;
    EXPECT_EQ(Digits(d), c.digits);
    EXPECT_EQ(d.exponent, c.exponent) << c.digits;
  }
}

TEST(ValueTextTest, Table) {
  struct Case {
    Extended x;
    const char* text;
  };
  const Case kCases[] = {
      {5, " 5"},
      {-12, "-12"},
      {0, " 0"},
      {-0.0L, " 0"},
      {1000, " 1000"},
      {1000000, " 1000000"},
      {10000000, " 1E+7"},
      {12345678, " 1.234568E+7"},
      {1234567, " 1234567"},
      {12345670, " 1.234567E+7"},
      {Widen(12.5f), " 12.5"},
      {Widen(0.5f), " .5"},
      {Widen(-0.25f), "-.25"},
      {Widen(0.0001234f), " .0001234"},
      {Widen(0.00001234f), " 1.234E-5"},
      {Widen(0.01234567f), " 1.234567E-2"},
      {Widen(0.0000001f), " .0000001"},
      {Widen(0.00000015f), " 1.5E-7"},
      {Widen(1.0f / 3), " .3333333"},
      {Widen(2.0f / 3), " .6666667"},
      // Carries out of the seventh digit that only extended values meet...
      {999999.95L, " 1000000"},
      {9999999.5L, " 1E+7"},
      {0.99999995L, " 1"},
      // ...and singles that do meet them: the single nearest 0.01 is
      // 0.00999999977..., seven nines and a 7.
      {Widen(0.01f), " .01"},
      {Widen(1e-4f), " .0001"},
      {Widen(1e-5f), " .00001"},
      {Widen(1e11f), " 1E+11"},
      {Widen(-1e-5f), "-.00001"},
      {1e-20L, " 1E-20"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ValueText(c.x), c.text);
}

TEST(ValueTextTest, ValuesWithoutDigitsFail) {
  EXPECT_EXIT(ValueText(std::numeric_limits<Extended>::infinity()), testing::ExitedWithCode(1),
              FailureReportPattern(5));
  EXPECT_EXIT(PictureText("###.##", std::numeric_limits<Extended>::quiet_NaN()),
              testing::ExitedWithCode(1), FailureReportPattern(5));
}

TEST(ValueTextTest, TextFromDropsTheSignPosition) {
  EXPECT_EQ(TextFrom(ValueText(7), 2), "7");
  EXPECT_EQ(TextFrom(ValueText(37), 2), "37");
  EXPECT_EQ(TextFrom(ValueText(-5), 2), "5");
  EXPECT_EQ(TextFrom("abc", 1), "abc");
  EXPECT_EQ(TextFrom("abc", 4), "");
  EXPECT_EQ(TextFrom("abc", 300), "");
  EXPECT_EXIT(TextFrom("abc", 0), testing::ExitedWithCode(1), FailureReportPattern(5));
}

TEST(PictureTextTest, KeyPicture) {
  struct Case {
    Extended x;
    const char* text;
  };
  const Case kCases[] = {
      {0, "  0.00  "},
      {-0.0L, "  0.00  "},
      {Widen(-0.5f), " -0.50  "},
      {Widen(0.38f), "  0.38  "},
      {Widen(1.234f), "  1.23  "},
      {Widen(2.125f), "  2.13  "},
      {Widen(-2.125f), " -2.13  "},
      {Widen(-0.004f), " -0.00  "},
      {Widen(-12.345f), "-12.35  "},
      {Widen(123.456f), "123.46  "},
      {Widen(-123.45f), "%-123.45  "},
      {Widen(1000.0f), "%1000.00  "},
      {Widen(999.996f), "%1000.00  "},
      {Widen(-99.996f), "%-100.00  "},
      {Widen(0.005f), "  0.00  "},
      {Widen(2.57f), "  2.57  "},
      {Widen(-9.82f), " -9.82  "},
      {Widen(-0.62f), " -0.62  "},
      // Carries of the field that only extended values meet.
      {0.99999995L, "  1.00  "},
      {999.995L, "%1000.00  "},
      // Just below 9.995, but its 18 digits round to 9.99500000000000000,
      // and the field rounds those: the first rounding decides.
      {9.995L - 0x1p-60L, " 10.00  "},
  };
  for (const Case& c : kCases) EXPECT_EQ(PictureText("###.##  ", c.x), c.text);
}

TEST(PictureTextTest, SheetNumberPicture) {
  struct Case {
    Extended x;
    const char* text;
  };
  const Case kCases[] = {{0, "    0   "},   {5, "    5   "},    {37, "   37   "},
                         {99, "   99   "},  {100, "  100   "},  {-5, "   -5   "},
                         {0.5L, "    1   "}, {2.5L, "    3   "}, {1000, "  %1000   "}};
  for (const Case& c : kCases) EXPECT_EQ(PictureText("  ###   ", c.x), c.text);
}

TEST(PictureTextTest, FieldShapes) {
  EXPECT_EQ(PictureText("x##.#y", 3.14L), "x 3.1y");
  EXPECT_EQ(PictureText(".##", 0.254L), ".25");            // no integer positions
  EXPECT_EQ(PictureText("##", 1234), "%1234");             // widened, one mark
  EXPECT_EQ(PictureText("[###] and [##]", 7), "[  7] and [");  // up to the next field
  EXPECT_EXIT(PictureText("no field", 1), testing::ExitedWithCode(1),
              FailureReportPattern(5));
}

// The shortcuts give exactly the general path's text on every value of
// their domains, and decline everything else.

TEST(ShortValueTextTest, EveryWholeNumberOfItsDomain) {
  char text[kShortValueLimit];
  for (std::int32_t k = -kLargestShortWhole; k <= kLargestShortWhole; ++k) {
    Extended x = k;
    std::size_t length = ShortValueText(x, text);
    ASSERT_NE(length, 0u) << k;
    ASSERT_EQ(std::string(text, length), GeneralValueText(x)) << k;
  }
  ASSERT_EQ(std::string(text, ShortValueText(-0.0L, text)), GeneralValueText(-0.0L));
}

TEST(ShortValueTextTest, SinglesReadFromTheirBitsAsWidened) {
  char text[kShortValueLimit];
  for (std::int32_t k = -kLargestShortWhole; k <= kLargestShortWhole; ++k) {
    auto x = static_cast<float>(k);
    std::size_t length = ShortSingleText(x, text);
    ASSERT_NE(length, 0u) << k;
    ASSERT_EQ(std::string(text, length), GeneralValueText(Widen(x))) << k;
    length = ShortSingleDigits(x, text);
    ASSERT_EQ(std::string(text, length), TextFrom(GeneralValueText(Widen(x)), 2)) << k;
  }
  ASSERT_EQ(std::string(text, ShortSingleText(-0.0f, text)), GeneralValueText(-0.0L));
  ASSERT_EQ(std::string(text, ShortSingleDigits(-0.0f, text)), "0");
  const float kOutside[] = {kLargestShortWhole + 1, -kLargestShortWhole - 1, 16384.0f,
                            0.5f, -2.5f, 9998.5f, 1.0f + 0x1p-23f, 0x1p-126f, 0x1p-149f,
                            -0x1p-149f, 3e38f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  for (float x : kOutside) {
    EXPECT_EQ(ShortSingleText(x, text), 0u) << x;
    EXPECT_EQ(ShortSingleDigits(x, text), 0u) << x;
  }
}

TEST(ShortValueTextTest, DeclinesEverythingElse) {
  const Extended kOutside[] = {kLargestShortWhole + 1,
                               -kLargestShortWhole - 1,
                               0.5L,
                               -2.5L,
                               Extended(kLargestShortWhole) + 0x1p-50L,
                               1.0L + 0x1p-63L,
                               2147483648.0L,
                               -2147483648.0L,
                               1e30L,
                               std::numeric_limits<Extended>::min() / Extended(4),
                               std::numeric_limits<Extended>::infinity(),
                               std::numeric_limits<Extended>::quiet_NaN()};
  char text[kShortValueLimit];
  for (Extended x : kOutside) EXPECT_EQ(ShortValueText(x, text), 0u) << x;
}

// The key values: k / 100 stored as a single-precision value, as the root
// functions store RoundTo(x, 2).
Extended Hundredths(std::int32_t k) { return Widen(Narrow(Extended(k) / Extended(100))); }

TEST(ShortPictureTextTest, EveryKeyValueOfItsDomain) {
  const char* kPictures[] = {"###.##  ", "<###.##>###"};
  char text[kShortPictureLimit];
  for (const char* picture : kPictures) {
    for (std::int32_t k = -kLargestShortHundredths; k <= kLargestShortHundredths; ++k) {
      Extended x = Hundredths(k);
      std::size_t length = ShortPictureText(picture, x, text);
      ASSERT_NE(length, 0u) << picture << " " << k;
      ASSERT_EQ(std::string(text, length), GeneralPictureText(picture, x)) << picture << " " << k;
    }
    std::size_t length = ShortPictureText(picture, -0.0L, text);
    ASSERT_EQ(std::string(text, length), GeneralPictureText(picture, -0.0L));
  }
}

TEST(ShortPictureTextTest, DeclinesEverythingElse) {
  char text[kShortPictureLimit];
  // Other fields, and a picture too long for the short text.
  for (const char* picture : {"  ###   ", "##.##", "###.#", "####.##", "#.##", "no field",
                              "###.##                                   "}) {
    EXPECT_EQ(ShortPictureText(picture, 1.5L, text), 0u) << picture;
  }
  const Extended kOutside[] = {
      Hundredths(kLargestShortHundredths + 1), Hundredths(-kLargestShortHundredths - 1),
      0.125L,                                  // a tie between two hundredths
      -0.625L, Widen(0.005f), Widen(-0.004f), Widen(1.234f),
      Hundredths(38) + 0x1p-40L,               // next to a key value, but not one
      1e30L, -1e4000L,
      std::numeric_limits<Extended>::infinity(),
      std::numeric_limits<Extended>::quiet_NaN()};
  for (Extended x : kOutside) EXPECT_EQ(ShortPictureText("###.##  ", x, text), 0u) << x;
}

// What a stored single must be for the short text to take it: the single
// that storing k / 100 gives, k the whole number nearest to 100x, worked out
// in the working format.
bool IsStoredHundredths(float x) {
  Extended k = NearestWhole(Widen(x) * Extended(100));
  if (!(k >= Extended(-kLargestShortHundredths) && k <= Extended(kLargestShortHundredths))) {
    return false;
  }
  return Widen(ToSingle(k / Extended(100))) == Widen(x);
}

// The short text reads a single's bits in integers; it takes a single
// exactly when the working format would. Checked where the answer changes,
// on the singles around each key value, and on a spread of all others.
TEST(ShortPictureTextTest, TakesASingleExactlyWhenItIsStoredHundredths) {
  char text[kShortPictureLimit];
  auto check = [&text](float x) {
    bool taken = ShortPictureText("###.##  ", x, text) != 0;
    ASSERT_EQ(taken, IsStoredHundredths(x)) << std::hexfloat << x;
    if (taken) {
      ASSERT_EQ(std::string(text, ShortPictureText("###.##  ", Widen(x), text)),
                std::string(text, ShortPictureText("###.##  ", x, text)));
    }
  };
  for (std::int32_t k = -kLargestShortHundredths - 2; k <= kLargestShortHundredths + 2; ++k) {
    float nearest = ToSingle(Extended(k) / Extended(100));
    float below = nearest, above = nearest;
    for (int step = 0; step < 4; ++step) {
      ASSERT_NO_FATAL_FAILURE(check(below));
      ASSERT_NO_FATAL_FAILURE(check(above));
      below = std::nextafter(below, -1e9f);
      above = std::nextafter(above, 1e9f);
    }
  }
  // Every power of two of the range and the singles next to it, where the
  // spacing below halves; then every 4099th single up to 100 and past it, of
  // both signs, subnormal numbers included.
  for (float power = 0x1p-149f; power < 256; power *= 2) {
    for (float x : {power, std::nextafter(power, 0.0f), std::nextafter(power, 1e9f)}) {
      ASSERT_NO_FATAL_FAILURE(check(x));
      ASSERT_NO_FATAL_FAILURE(check(-x));
    }
  }
  constexpr auto kPastHundred = std::bit_cast<std::uint32_t>(128.0f);
  for (std::uint32_t bits = 0; bits < kPastHundred; bits += 4099) {
    ASSERT_NO_FATAL_FAILURE(check(std::bit_cast<float>(bits)));
    ASSERT_NO_FATAL_FAILURE(check(std::bit_cast<float>(bits | 0x80000000u)));
  }
  for (float x : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  -std::numeric_limits<float>::quiet_NaN(), 3e38f}) {
    EXPECT_EQ(ShortPictureText("###.##  ", x, text), 0u) << x;
  }
}

}  // namespace
}  // namespace quadsheets
