// The random source, the numeric functions and the arithmetic setting,
// including the cases whose results differ between 53-bit and 64-bit working
// precision: the run's files cannot show the working precision, so these are
// the tests that prove it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <unistd.h>

#include "services/arithmetic/bit_cast.h"
#include "services/arithmetic/arithmetic.h"
#include "services/channels/channels.h"
#include "services/text/decimal_digits.h"
#include "services/text/number_text.h"
#include "services/arithmetic/numeric_functions.h"
#include "services/text/picture.h"
#include "services/arithmetic/random_source.h"
#include "services/arithmetic/single_bits.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

// The failure report of code `code`, as the whole of standard error.
std::string Report(int code) { return quadsheets_test::FailureReportPattern(code); }

std::string Digits(const Decimal& d) { return std::string(d.digits, d.count); }

using quadsheets_test::Opaque;

// The state that NextRandom turns into `state`: s with s * a + 1 = state.
std::uint32_t StateBefore(std::uint32_t state) {
  std::uint32_t inverse = 1;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;  // Newton, mod 2^32
  return (state - 1u) * inverse;
}

TEST(RandomSourceTest, FirstFiveValuesAndStates) {
  RandomState = kStartingRandomState;
  struct Draw {
    std::uint32_t state;
    std::uint32_t k;
    const char* seven_digits;
  };
  const Draw kDraws[] = {{0xF7F77BFC, 2080095742, "9686201"},
                         {0x33A35BED, 433171958, "2017114"},
                         {0x84FEFFA2, 1115652049, "5195160"},
                         {0x21DA862B, 283984661, "1322407"},
                         {0xDFCACAD8, 1877304684, "8741881"}};
  for (const Draw& draw : kDraws) {
    Extended r = NextRandom();
    EXPECT_EQ(RandomState, draw.state);
    EXPECT_EQ(r, static_cast<Extended>(draw.k) / 2147483648.0L);
    Decimal d = DecimalDigits(r, 7);
    EXPECT_EQ(Digits(d), draw.seven_digits);
    EXPECT_EQ(d.exponent, 0);
  }
}

TEST(RandomSourceTest, FirstDrawGivesNineAndStateAllOnesStaysBelowOne) {
  RandomState = kStartingRandomState;
  EXPECT_EQ(Extended(2) + IntPart(Extended(8) * NextRandom()), Extended(9));
  // The state that follows 0xFFFFFFFF is the step before it: find the state
  // s with s * a + 1 = 0xFFFFFFFF and check that it gives 1 - 2^-31.
  RandomState = StateBefore(0xFFFFFFFFu);
  EXPECT_EQ(NextRandom(), 1.0L - 0x1p-31L);
  EXPECT_EQ(RandomState, 0xFFFFFFFFu);
}

// The jump lands where stepping does. The short distances are stepped here,
// from the standard start and from a state with other low bits; the long
// ones were stepped once outside the test (2^31 steps take seconds natively
// and minutes under an emulator), and their states stand in the table. 2^32
// - 1 draws are one short of the whole cycle, so they lead to the state one
// step before: the state whose next step is the start.
TEST(RandomSourceTest, TheJumpLandsWhereSteppingDoes) {
  const std::uint32_t kStarts[] = {kStartingRandomState, 0x12345678u};
  const std::uint32_t kSteppedHere[] = {0u, 1u, 2u, 4992u, (1u << 24) + 4992u};  // ascending
  for (std::uint32_t start : kStarts) {
    SCOPED_TRACE(start);
    std::uint32_t stepped = start;
    std::uint32_t steps = 0;
    for (std::uint32_t distance : kSteppedHere) {
      for (; steps < distance; ++steps) stepped = stepped * 134775813u + 1u;
      EXPECT_EQ(StateAfter(start, distance), stepped) << distance << " draws";
    }
    EXPECT_EQ(StateAfter(start, 0xFFFFFFFFu), StateBefore(start));
    EXPECT_EQ(StateAfter(start, 0xFFFFFFFFu) * 134775813u + 1u, start);
    // Whatever way a distance is split, the two jumps make the one.
    for (std::uint32_t first : {1u, 4992u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
      EXPECT_EQ(StateAfter(StateAfter(start, first), 0xDEADBEEFu),
                StateAfter(start, first + 0xDEADBEEFu));
    }
  }
  struct Stepped {
    std::uint32_t start, distance, state;
  };
  const Stepped kSteppedOnce[] = {{kStartingRandomState, 0x80000000u, 0x7FFFFFFFu},
                                  {0x12345678u, 0xC0000001u, 0x0B5B9059u}};
  for (const Stepped& c : kSteppedOnce) {
    EXPECT_EQ(StateAfter(c.start, c.distance), c.state) << c.start << " + " << c.distance;
  }
  // The jump reads no state of the source and changes none.
  RandomState = 77u;
  StateAfter(1u, 12345u);
  EXPECT_EQ(RandomState, 77u);
}

// A seed starts its collection (s + 1) x 2654435769 draws after the
// standard start, where the jump of that distance lands: the last seed at
// the standard start itself.
TEST(RandomSourceTest, ASeedStartsItsDistanceAfterTheStandardStart) {
  struct Case {
    std::uint32_t seed, distance;
  };
  const Case kCases[] = {{0u, 2654435769u},          {1u, 1013904242u},
                         {2027u, 2654435769u * 2028u}, {4294967294u, 0u - 2654435769u},
                         {4294967295u, 0u}};
  for (const Case& c : kCases) {
    EXPECT_EQ(SeedDistance(c.seed), c.distance) << c.seed;
    EXPECT_EQ(SeedStartingState(c.seed), StateAfter(kStartingRandomState, c.distance)) << c.seed;
  }
  EXPECT_EQ(SeedStartingState(4294967295u), kStartingRandomState);
  // The states doc/exactness.md's rule gives, worked out apart from this
  // code: the seeded collections' first states.
  EXPECT_EQ(SeedStartingState(0u), 0xF70C7944u);
  EXPECT_EQ(SeedStartingState(2027u), 0x90B808C3u);
}

// A whole draw is the expression it stands for, evaluated in the working
// format, for each shape it may be given: checked at every value where the
// product crosses a whole number (for the first 64 of them), at both ends,
// and at a spread of all other values.
TEST(RandomSourceTest, AWholeDrawIsItsExpressionInTheWorkingFormat) {
  TakeFaults();  // what tests before this one left
  const std::int16_t kShapes[][2] = {{2, 8},  {1, 9},  {0, 1},      {-5, 10},
                                     {3, -9}, {0, 7},  {32767, 32767}, {-32768, -32768}};
  for (const auto& shape : kShapes) {
    std::int16_t lowest = shape[0], choices = shape[1];
    std::vector<std::uint32_t> values = {0, 1, 0x7FFFFFFF, 0x7FFFFFFE};
    std::uint64_t steps = static_cast<std::uint64_t>(choices < 0 ? -choices : choices);
    for (std::uint64_t j = 1; j <= std::min<std::uint64_t>(steps, 64); ++j) {
      auto crossing = static_cast<std::uint32_t>(((j << 31) + steps - 1) / steps);
      for (std::uint32_t k : {crossing - 1, crossing, crossing + 1}) {
        if (k <= 0x7FFFFFFF) values.push_back(k);
      }
    }
    for (std::uint32_t k = 0; k <= 0x7FFFFFFF - 65521; k += 65521) values.push_back(k);
    for (std::uint32_t k : values) {
      for (std::uint32_t low_bit : {0u, 1u}) {
        std::uint32_t before = StateBefore(2 * k + low_bit);
        RandomState = before;
        float expression = Narrow(Extended(lowest) + IntPart(Extended(choices) * NextRandom()));
        RandomState = before;
        float whole = NextRandomWhole(lowest, choices);
        ASSERT_EQ(RandomState, 2 * k + low_bit);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(whole), std::bit_cast<std::uint32_t>(expression))
            << lowest << " + IntPart(" << choices << " * " << k << " / 2^31)";
      }
    }
  }
  ASSERT_EQ(TakeFaults(), 0u);
}

TEST(NumericFunctionsTest, IntPart) {
  const Extended kCases[][2] = {{7.9L, 7}, {2, 2}, {-2.5L, -3}, {-2, -2}, {-0.5L, -1},
                                {0.9999999L, 0}, {1.0L - 0x1p-63L, 0}};
  for (const auto& c : kCases) EXPECT_EQ(IntPart(Opaque(c[0])), c[1]) << static_cast<double>(c[0]);
}

TEST(NumericFunctionsTest, SquareRoot) {
  EXPECT_EQ(SquareRoot(49), 7);
  EXPECT_EQ(SquareRoot(0), 0);
  EXPECT_TRUE(std::signbit(static_cast<long double>(SquareRoot(-0.0L))));
  // Correctly rounded to 64 bits: the root of 2 is 1.41421356237309504876...
  // in extended (1.41421356237309514547... in double).
  EXPECT_EQ(Digits(DecimalDigits(SquareRoot(Opaque<Extended>(2)), 18)), "141421356237309505");
  EXPECT_EXIT(SquareRoot(-1), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(SquareRoot(std::numeric_limits<Extended>::quiet_NaN()),
              testing::ExitedWithCode(1), Report(5));
}

TEST(NumericFunctionsTest, Power) {
  EXPECT_EQ(Power(-3, 2), 9);
  EXPECT_EQ(Power(9, 2), 81);
  EXPECT_EQ(Power(-7, 2), 49);
  EXPECT_EQ(Power(0, 0), 1);
  EXPECT_EQ(Power(0, 3), 0);
  EXPECT_EQ(Power(2, 10), 1024);
  EXPECT_EQ(Power(-2, 3), -8);
  EXPECT_EQ(Power(2, -2), 0.25L);
  // Each product is rounded to 64 bits: (1 + 2^-30)^2 keeps its 2^-60 term,
  // which a double would lose.
  Extended x = Opaque(1.0L + 0x1p-30L);
  EXPECT_EQ(Power(x, 2) - (1.0L + 0x1p-29L), 0x1p-60L);
  EXPECT_EXIT(Power(-2, 0.5L), testing::ExitedWithCode(1), Report(5));
}

// A negative exponent is 1 divided by the product chain of the positive one,
// which is not the correctly rounded power: for 11 (binary 1011) the chain
// is x^2, x^5, x^11, each product rounded once.
TEST(NumericFunctionsTest, PowerOfANegativeExponentDividesTheChain) {
  Extended x = Opaque<Extended>(1.001953125L);  // 1 + 2^-9
  Extended x2 = Opaque(x * x), x5 = Opaque(Opaque(x2 * x2) * x), x11 = Opaque(Opaque(x5 * x5) * x);
  EXPECT_EQ(Power(x, Opaque<Extended>(11)), x11);
  EXPECT_EQ(Power(x, Opaque<Extended>(-11)), Opaque<Extended>(1) / x11);
}

TEST(NumericFunctionsTest, RoundToBreaksTiesToEven) {
  struct Case {
    Extended x;
    std::int16_t n;
    Extended hundredths;  // the expected result times 10^n
  };
  const Case kCases[] = {
      {0.375L, 2, 38},   {0.625L, 2, 62},   {-0.625L, 2, -62}, {0.875L, 2, 88},
      {1.125L, 2, 112},  {0.125L, 2, 12},   {-0.375L, 2, -38}, {2.5L, 0, 2},
      {3.5L, 0, 4},      {-7.4833147735478827712L, 2, -748},
      // Within 2^-60 of a half: only a 64-bit significand tells it from the
      // half itself (a double holds neither neighbour).
      {0.625L + 0x1p-60L, 2, 63}, {0.625L - 0x1p-60L, 2, 62},
      {-0.375L - 0x1p-60L, 2, -38}, {-0.375L + 0x1p-60L, 2, -37},
  };
  for (const Case& c : kCases) {
    Extended p = c.n == 0 ? 1 : 100;
    EXPECT_EQ(RoundTo(Opaque(c.x), c.n), Opaque(c.hundredths) / p) << static_cast<double>(c.x);
  }
  EXPECT_EXIT(RoundTo(1, 19), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(RoundTo(1, -1), testing::ExitedWithCode(1), Report(5));
}

// The result is the whole number of hundredths divided by 100: multiplying
// by 0.01, which no binary format holds, is an ulp off for hundreds of them.
TEST(NumericFunctionsTest, RoundToDividesEveryHundredthBetweenMinusAndPlus1000) {
  int wrong = 0, first_wrong = 0;
  for (int w = -100000; w <= 100000; ++w) {
    // The single nearest w / 100, as the root functions pass it.
    float near = static_cast<float>(static_cast<double>(w) / 100);
    Extended expected = Opaque<Extended>(w) / Opaque<Extended>(100);
    if (RoundTo(Widen(Opaque(near)), 2) != expected && wrong++ == 0) first_wrong = w;
  }
  EXPECT_EQ(wrong, 0) << "first at " << first_wrong << " hundredths";
}

TEST(ArithmeticTest, QuotientIsRoundedTo64Bits) {
  // 1/3 to 18 digits: 333333333333333333 in extended, ...315 in double.
  EXPECT_EQ(Digits(DecimalDigits(Quotient(Opaque<Extended>(1), Opaque<Extended>(3)), 18)),
            "333333333333333333");
  // 10 / 7 to 18 digits: 142857142857142857 in extended, ...142849 in double.
  EXPECT_EQ(Digits(DecimalDigits(Quotient(Opaque<Extended>(10), Opaque<Extended>(7)), 18)),
            "142857142857142857");
}

TEST(ArithmeticTest, StoresRoundToSingleTiesToEven) {
  // 1 + 2^-24 is halfway between two singles: ties go to the even one, 1.
  Extended one = Opaque<Extended>(1);
  EXPECT_EQ(Narrow(one + 0x1p-24L), 1.0f);
  EXPECT_EQ(Narrow(one + 0x1p-24L + 0x1p-60L), 1.0f + 0x1p-23f);
  EXPECT_EQ(Narrow(one + 3 * 0x1p-24L), 1.0f + 0x1p-22f);
  EXPECT_EQ(Narrow(-one - 0x1p-24L - 0x1p-60L), -1.0f - 0x1p-23f);
}

TEST(ArithmeticTest, SettingIsPrecision64RoundToNearest) {
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(quadsheets_test::ArithmeticSettingFault(), 0);
  Extended one = Opaque<Extended>(1);
  EXPECT_NE(one + 0x1p-63L, one);       // a 64-bit significand
  EXPECT_EQ(one + 0x1p-64L, one);       // a tie, to even
  EXPECT_EQ(one + 0x1p-64L + 0x1p-64L, one);
  // Above a half, and a tie whose even neighbour is the larger: neither
  // truncation nor ties away from the even one gives these.
  EXPECT_EQ(one + 0x1.8p-64L, one + 0x1p-63L);
  EXPECT_EQ(one + 0x1p-63L + 0x1p-64L, one + 0x1p-62L);
  EXPECT_EQ(-one - 0x1.8p-64L, -one - 0x1p-63L);
}

TEST(ArithmeticTest, ToInt16RoundsToEvenAndFailsOutOfRange) {
  EXPECT_EQ(ToInt16(Opaque<Extended>(12)), 12);
  EXPECT_EQ(ToInt16(Opaque<Extended>(2.5L)), 2);
  EXPECT_EQ(ToInt16(Opaque<Extended>(3.5L)), 4);
  EXPECT_EQ(ToInt16(Opaque<Extended>(-2.5L)), -2);
  EXPECT_EQ(ToInt16(Opaque<Extended>(-32768)), -32768);
  EXPECT_EQ(ToInt16(Opaque<Extended>(32767.4L)), 32767);
  EXPECT_EXIT(ToInt16(32767.5L), testing::ExitedWithCode(1), Report(6));
  EXPECT_EXIT(ToInt16(Extended(-32769)), testing::ExitedWithCode(1), Report(6));
  EXPECT_EXIT(ToInt16(std::numeric_limits<Extended>::quiet_NaN()), testing::ExitedWithCode(1),
              Report(6));
}

// A stored value is converted as its widened value is, whether its bits show
// a whole number or not.
TEST(ArithmeticTest, ToInt16OfAStoredValueAsOfItsWidenedValue) {
  const float kInRange[] = {0,      -0.0f,   1,        12,     -7,      2.5f,  3.5f,
                            -2.5f,  0.49f,   0x1p-149f, 1024,  16383.5f, 32767, -32768,
                            32767.4f, -32768.5f};
  for (float x : kInRange) EXPECT_EQ(ToInt16(Opaque(x)), ToInt16(Widen(x))) << x;
  const float kOutside[] = {32768,        -32769,       32767.5f,
                            -32769.5f,    0x1p30f,      -0x1p31f,
                            3e38f,        std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  for (float x : kOutside) {
    EXPECT_EXIT(ToInt16(Opaque(x)), testing::ExitedWithCode(1), Report(6)) << x;
  }
}

TEST(ArithmeticTest, FaultsEndTheRunWithTheirCodes) {
  Extended zero = Opaque(0);
  Extended huge = Opaque(std::numeric_limits<Extended>::max());
  EXPECT_EXIT(Quotient(1, zero), testing::ExitedWithCode(1), Report(11));
  EXPECT_EXIT(Quotient(zero, zero), testing::ExitedWithCode(1), Report(11));
  EXPECT_EXIT(Quotient(std::numeric_limits<Extended>::infinity(),
                       std::numeric_limits<Extended>::infinity()),
              testing::ExitedWithCode(1), Report(11));
  // Faults of plain expressions are reported when the statement stores.
  EXPECT_EXIT(Narrow(Opaque<Extended>(1) / zero), testing::ExitedWithCode(1), Report(11));
  EXPECT_EXIT(Narrow(Opaque<Extended>(-1) / zero), testing::ExitedWithCode(1), Report(11));
  EXPECT_EXIT(Narrow(huge * 2), testing::ExitedWithCode(1), Report(6));
  EXPECT_EXIT(Narrow(Extended(1e30L) * Extended(1e30L)), testing::ExitedWithCode(1), Report(6));
  EXPECT_EXIT(Narrow(huge), testing::ExitedWithCode(1), Report(6));  // beyond single range
  Extended inf = Opaque(std::numeric_limits<Extended>::infinity());
  EXPECT_EXIT(Narrow(inf - inf), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(Narrow(zero * inf), testing::ExitedWithCode(1), Report(5));
}

// The edge of the format's range, on every host and whichever form the
// format takes: 2^-16445 is the least subnormal, half of it is a tie that
// goes to zero, and a subnormal keeps only the bits down to 2^-16445.
TEST(WorkingFormatTest, EdgeOfRange) {
  Extended least = Opaque<Extended>(1);
  for (int i = 0; i < 16445; ++i) least = Opaque(least / 2);
  ASSERT_NE(least, 0);
  EXPECT_EQ(Opaque(least / 2), 0);                        // 0.5 ulp: to even, 0
  EXPECT_EQ(Opaque(Opaque(least * 3) / 2), least * 2);    // 1.5 ulp: to even, 2
  EXPECT_EQ(Opaque(Opaque(least * 5) / 2), least * 2);    // 2.5 ulp: to even, 2
  Extended smallest_normal = Opaque(least * Opaque<Extended>(0x1p63L));
  EXPECT_EQ(smallest_normal, std::numeric_limits<Extended>::min());
  Extended half_normal = Opaque(smallest_normal / 2);  // subnormal, 63 bits
  Extended eps = Opaque<Extended>(0x1p-63L);
  // (1 + 2^-63) and (1 + 3 * 2^-63) times 2^-16383 lose their last bit,
  // a tie each time, to the even neighbour.
  EXPECT_EQ(Opaque(half_normal * Opaque(1 + eps)), half_normal);
  EXPECT_EQ(Opaque(half_normal * Opaque(1 + 3 * eps)), half_normal + least * 2);
  EXPECT_EQ(Opaque(smallest_normal * Opaque(1 + eps)), smallest_normal + least);  // normal: kept
  EXPECT_EQ(Opaque(smallest_normal - least), half_normal + Opaque(half_normal - least));
  // The largest finite value is (2 - 2^-63) * 2^16383; twice 2^16383 is no
  // number.
  Extended top = Opaque<Extended>(1);
  for (int i = 0; i < 16383; ++i) top = Opaque(top * 2);
  EXPECT_TRUE(IsFinite(top));
  EXPECT_EQ(Opaque(top * Opaque(2 - eps)), std::numeric_limits<Extended>::max());
  EXPECT_FALSE(IsFinite(Opaque(top * 2)));
  TakeFaults();
}

TEST(ExtendedTest, WholeNumberOfASingleAsOfItsWidenedValue) {
  const float kCases[] = {0,      -0.0f,    1,        -7,       9999,        0x1p23f,
                          0x1p23f + 1, 0x1p24f, 0x1p24f + 2, 0x1p30f, 0x1.fffffep30f,
                          -0x1.fffffep30f, 0x1p31f, -0x1p31f, 0.5f, -2.5f, 1.0f + 0x1p-23f,
                          8388607.5f, 0x1p-126f, 0x1p-149f, -0x1p-149f, 3e38f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float x : kCases) {
    std::int32_t from_bits = -1, widened = -1;
    ASSERT_EQ(WholeNumberOfSingle(x, &from_bits), WholeNumberOf(Widen(x), &widened)) << x;
    EXPECT_EQ(from_bits, widened) << x;
  }
}

TEST(ExtendedTest, WholeNumberOfReadsSmallWholeNumbersOnly) {
  struct Case {
    Extended x;
    bool whole;
    std::int32_t value;
  };
  const Case kCases[] = {
      {0, true, 0},
      {-0.0L, true, 0},
      {1, true, 1},
      {-7, true, -7},
      {9999, true, 9999},
      {2147483647.0L, true, 2147483647},
      {-2147483647.0L, true, -2147483647},
      {2147483648.0L, false, 0},
      {-2147483648.0L, false, 0},
      {0.5L, false, 0},
      {-2.5L, false, 0},
      {1.0L + 0x1p-63L, false, 0},  // the lowest bit of the significand
      {1073741824.5L, false, 0},
      {std::numeric_limits<Extended>::min() / Extended(4), false, 0},
      {std::numeric_limits<Extended>::infinity(), false, 0},
      {std::numeric_limits<Extended>::quiet_NaN(), false, 0},
  };
  for (const Case& c : kCases) {
    std::int32_t value = -1;
    ASSERT_EQ(WholeNumberOf(c.x, &value), c.whole) << c.x;
    if (c.whole) {
      EXPECT_EQ(value, c.value) << c.x;
    }
  }
}

// 1 / (1 / 0), at run time: 0, its division by zero's value lost but its
// flag raised.
Extended LostDivisionByZero() {
  return Opaque<Extended>(1) / (Opaque<Extended>(1) / Opaque<Extended>(0));
}

// A fault whose value is lost before it is stored is reported by the next
// operation of a channel, before it writes anything.
TEST(ArithmeticTest, AFaultIsReportedBeforeTheNextWrite) {
  struct Case {
    const char* what;
    void (*operation)();
  };
  const Case kCases[] = {
      {"write", [] { WriteText(1, "after"); }},
      {"line end", [] { EndLine(1); }},
      {"move", [] { MoveToColumn(1, 20); }},
      {"open", [] { OpenOutput("NEW", 2, 128); }},
      {"close", [] { CloseAll(); }},
      {"numeric item", [] { WriteValue(1, LostDivisionByZero()); }},
      {"picture", [] { WritePicture(1, "###.##", LostDivisionByZero()); }},
  };
  // The death tests' children write into the directory this test reads.
  quadsheets_test::TempWorkingDir dir;
  for (const Case& c : kCases) {
    EXPECT_EXIT(
        {
          OpenOutput("KEPT", 1, 128);
          WriteText(1, "before");
          float lost = Narrow(LostDivisionByZero());
          if (lost != 0) exit(3);
          c.operation();
          exit(0);
        },
        testing::ExitedWithCode(1), Report(11))
        << c.what;
    EXPECT_EQ(quadsheets_test::ReadFile(dir / "KEPT"), "before") << c.what;
    EXPECT_NE(access((dir / "NEW").c_str(), F_OK), 0) << c.what;
  }
}

// The first fault of a statement decides the code, also where a later
// step fails by itself.
TEST(ArithmeticTest, AnEarlierFaultIsReportedFirst) {
  Extended huge = Opaque(std::numeric_limits<Extended>::max());
  Extended inf = Opaque(std::numeric_limits<Extended>::infinity());
  EXPECT_EXIT(ToInt16(inf - inf), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(ToInt16(huge * 2), testing::ExitedWithCode(1), Report(6));
  EXPECT_EXIT(Quotient(1, Opaque<Extended>(0) * inf), testing::ExitedWithCode(1), Report(5));
  EXPECT_EXIT(SquareRoot(-(huge * 2)), testing::ExitedWithCode(1), Report(6));
  EXPECT_EXIT(ValueText(huge * 2), testing::ExitedWithCode(1), Report(6));
  EXPECT_EXIT(Quotient(huge, Opaque(0.5L)), testing::ExitedWithCode(1), Report(6));
}

}  // namespace
}  // namespace quadsheets
