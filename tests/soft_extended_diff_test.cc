// The software model of the working format against the native x87 format,
// operation by operation: every result bit-identical, every fault the same.
//
// Built only where the model is in use, and run only on x86-64, where the
// native long double is the format being modelled. Each operation is checked
// on QUADSHEETS_DIFFERENTIAL_CASES cases (default 1,000,000): random operands
// across the whole range, and the cases where rounding is hard.

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "services/arithmetic/extended.h"

#if !defined(__x86_64__)
#error "the differential test compares the model with the native x87 format"
#endif

namespace quadsheets {
namespace {

constexpr int kNativeFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

long Cases() {
  const char* text = std::getenv("QUADSHEETS_DIFFERENTIAL_CASES");
  return text != nullptr ? std::atol(text) : 1000000;
}

unsigned NativeFaults(int raised) {
  return ((raised & FE_INVALID) ? kInvalidFault : 0u) |
         ((raised & FE_DIVBYZERO) ? kDivideByZeroFault : 0u) |
         ((raised & FE_OVERFLOW) ? kOverflowFault : 0u);
}

// Runs `op` on the native format and returns the faults it raised.
template <typename Op>
unsigned Native(Op op) {
  std::feclearexcept(FE_ALL_EXCEPT);
  op();
  return NativeFaults(std::fetestexcept(kNativeFaults));
}

// Runs `op` on the model and returns the faults it raised.
template <typename Op>
unsigned Model(Op op) {
  TakeFaults();
  op();
  return TakeFaults();
}

bool SameBits(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, 10) == 0;
}

std::string Show(long double x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, 10);
  char text[80];
  std::snprintf(text, sizeof text, "%.21Lg [%02x%02x %02x%02x%02x%02x%02x%02x%02x%02x]", x,
                bytes[9], bytes[8], bytes[7], bytes[6], bytes[5], bytes[4], bytes[3], bytes[2],
                bytes[1], bytes[0]);
  return text;
}

long double FromBits(bool negative, unsigned exponent, std::uint64_t significand) {
  unsigned char bytes[16] = {};
  std::memcpy(bytes, &significand, 8);
  std::uint16_t top = static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | exponent);
  std::memcpy(bytes + 8, &top, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// Operands: random values of the whole range, and values made to be hard.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Bits() { return random_(); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Coin() { return (random_() & 1) != 0; }

  // A finite value with a random biased exponent in [low, high]; exponent 0
  // gives a subnormal.
  long double WithExponent(int low, int high) {
    unsigned exponent = static_cast<unsigned>(Between(std::max(low, 0), std::min(high, 0x7FFE)));
    std::uint64_t significand = Bits();
    if (exponent == 0) {
      significand &= ~(1ull << 63);
    } else {
      significand |= 1ull << 63;
    }
    return FromBits(Coin(), exponent, significand);
  }

  // Any finite value, or now and then zero, an infinity or a short
  // significand (a value with few bits set, where exact results are common).
  long double Any() {
    switch (Between(0, 19)) {
      case 0: return Coin() ? 0.0L : -0.0L;
      case 1: return Coin() ? INFINITY : -INFINITY;
      case 2: {
        long double x = static_cast<long double>(Bits() >> Between(1, 63));
        return std::ldexp(Coin() ? x : -x, Between(-16400, 16300));
      }
      case 3: return WithExponent(0, 0);  // subnormal
      case 4: return WithExponent(0x7FFE - 2, 0x7FFE);  // near overflow
      case 5: return WithExponent(1, 3);  // near underflow
      default: return WithExponent(0, 0x7FFE);
    }
  }

  // A value near `x` in magnitude: within `spread` binades.
  long double Near(long double x, int spread) {
    int exponent = 0;
    if (x == 0 || !std::isfinite(x)) return Any();
    std::frexp(x, &exponent);
    int biased = exponent + 16382;
    return WithExponent(biased - spread, biased + spread);
  }

  // 2^k, or one unit of the 64th bit next to it.
  long double NextToPowerOfTwo() {
    long double x = std::ldexp(1.0L, Between(-16380, 16380));
    switch (Between(0, 2)) {
      case 0: return Coin() ? x : -x;
      case 1: return std::nextafter(x, 0.0L);
      default: return std::nextafter(x, INFINITY);
    }
  }

 private:
  std::mt19937_64 random_;
};

// `operands` describes the case; it is called only for a failure.
template <typename Describe>
void ExpectSame(const char* what, long double native, SoftExtended model, unsigned native_faults,
                unsigned model_faults, Describe operands, long* failures) {
  long double modelled = static_cast<long double>(model);
  if (SameBits(native, modelled) && native_faults == model_faults) return;
  if (++*failures <= 10) {
    ADD_FAILURE() << what << "(" << operands() << "): native " << Show(native) << " faults "
                  << native_faults << ", model " << Show(modelled) << " faults " << model_faults;
  }
}

// Checks a binary operation on `count` pairs of operands.
void CheckBinary(const char* what, const std::function<long double(long double, long double)>& native,
                 const std::function<SoftExtended(SoftExtended, SoftExtended)>& model,
                 const std::function<std::pair<long double, long double>(Operands&)>& make) {
  Operands operands(std::hash<std::string>()(what));
  long failures = 0;
  for (long i = 0, n = Cases(); i < n; ++i) {
    auto [a, b] = make(operands);
    long double native_result = 0;
    unsigned native_faults = Native([&] {
      native_result = native(a, b);
      Materialize(native_result);
    });
    SoftExtended model_result;
    unsigned model_faults = Model([&] { model_result = model(SoftExtended(a), SoftExtended(b)); });
    ExpectSame(what, native_result, model_result, native_faults, model_faults,
               [&] { return Show(a) + ", " + Show(b); }, &failures);
  }
  EXPECT_EQ(failures, 0) << what;
}

// Operand pairs for + and -: any, close in magnitude, and halfway cases.
std::pair<long double, long double> SumOperands(Operands& o) {
  long double a = o.Any();
  switch (o.Between(0, 5)) {
    case 0: return {a, o.Any()};
    case 1: return {a, o.Near(a, 70)};
    case 2: return {a, o.Near(a, 2)};
    case 3: {
      // b is exactly half a unit of a's last place (or a few such halves),
      // so a + b is a tie at the 64th bit.
      int exponent = 0;
      std::frexp(a, &exponent);
      long double half = std::ldexp(static_cast<long double>(o.Between(1, 7)), exponent - 65);
      return {a, o.Coin() ? half : -half};
    }
    case 4: return {o.NextToPowerOfTwo(), o.NextToPowerOfTwo()};
    default: return {a, -a + o.Near(a, 1) * 0x1p-64L};
  }
}

// Operand pairs for x and /: products of short significands land on ties.
std::pair<long double, long double> ProductOperands(Operands& o) {
  switch (o.Between(0, 4)) {
    case 0: return {o.Any(), o.Any()};
    case 1: {
      long double a = o.WithExponent(16383 - 8000, 16383 + 8000);
      return {a, o.WithExponent(16383 - 8000, 16383 + 8000)};
    }
    case 2: {
      // An odd 33-bit and an odd 32-bit whole number: a 64- or 65-bit product.
      long double a = static_cast<long double>((o.Bits() >> 31) | 1 | (1ull << 32));
      long double b = static_cast<long double>((o.Bits() >> 32) | 1 | (1ull << 31));
      return {std::ldexp(a, o.Between(-200, 200)), std::ldexp(b, o.Between(-200, 200))};
    }
    case 3: {
      // Near the edges of the range: overflow, underflow, subnormals.
      long double a = o.WithExponent(0x7FFE - 40, 0x7FFE);
      long double b = o.Coin() ? o.WithExponent(16383 - 60, 16383 + 60) : o.WithExponent(0, 60);
      return {a, b};
    }
    default: return {o.NextToPowerOfTwo(), o.NextToPowerOfTwo()};
  }
}

TEST(SoftExtendedDifferentialTest, Addition) {
  CheckBinary("add", [](long double a, long double b) { return a + b; },
              [](SoftExtended a, SoftExtended b) { return a + b; }, SumOperands);
}

TEST(SoftExtendedDifferentialTest, Subtraction) {
  CheckBinary("subtract", [](long double a, long double b) { return a - b; },
              [](SoftExtended a, SoftExtended b) { return a - b; }, SumOperands);
}

TEST(SoftExtendedDifferentialTest, Multiplication) {
  CheckBinary("multiply", [](long double a, long double b) { return a * b; },
              [](SoftExtended a, SoftExtended b) { return a * b; }, ProductOperands);
}

TEST(SoftExtendedDifferentialTest, Division) {
  CheckBinary("divide", [](long double a, long double b) { return a / b; },
              [](SoftExtended a, SoftExtended b) { return a / b; },
              [](Operands& o) -> std::pair<long double, long double> {
                if (o.Between(0, 9) == 0) return {o.Any(), o.Coin() ? 0.0L : -0.0L};
                auto [a, b] = ProductOperands(o);
                // Quotients that are exact or land next to a tie.
                if (o.Between(0, 3) == 0) return {a * b, b};
                return {a, b};
              });
}

TEST(SoftExtendedDifferentialTest, Comparison) {
  CheckBinary("compare",
              [](long double a, long double b) {
                return static_cast<long double>((a < b) | (a == b) << 1 | (a <= b) << 2);
              },
              [](SoftExtended a, SoftExtended b) {
                return SoftExtended((a < b) | (a == b) << 1 | (a <= b) << 2);
              },
              [](Operands& o) -> std::pair<long double, long double> {
                long double a = o.Any();
                switch (o.Between(0, 3)) {
                  case 0: return {a, a};
                  case 1: return {a, std::nextafter(a, o.Any())};
                  case 2: return {a, -a};
                  default: return {a, o.Any()};
                }
              });
}

// Checks a function of one operand, with its faults.
void CheckUnary(const char* what, const std::function<long double(long double)>& native,
                const std::function<SoftExtended(SoftExtended)>& model,
                const std::function<long double(Operands&)>& make) {
  CheckBinary(what, [&](long double a, long double) { return native(a); },
              [&](SoftExtended a, SoftExtended) { return model(a); },
              [&](Operands& o) { return std::pair<long double, long double>(make(o), 0); });
}

long double WholeNumberOperand(Operands& o) {
  switch (o.Between(0, 3)) {
    case 0: return o.Any();
    case 1: return std::ldexp(static_cast<long double>(o.Bits() | 1), o.Between(-70, 0));
    case 2: {
      // Halves: ties for rounding to a whole number.
      long double whole = static_cast<long double>(o.Bits() >> o.Between(2, 63));
      return (o.Coin() ? whole : -whole) + 0.5L;
    }
    default: return o.WithExponent(16383 - 3, 16383 + 66);
  }
}

TEST(SoftExtendedDifferentialTest, SquareRoot) {
  CheckUnary("sqrt", [](long double a) { return std::sqrt(a); }, SquareRootOf,
             [](Operands& o) -> long double {
               switch (o.Between(0, 4)) {
                 case 0: return o.Any();
                 case 1: {
                   // Perfect squares, and their neighbours.
                   long double root = static_cast<long double>(o.Bits() >> 32);
                   long double square = std::ldexp(root * root, 2 * o.Between(-4000, 4000));
                   int step = o.Between(-1, 1);
                   return step == 0 ? square : std::nextafter(square, step * INFINITY);
                 }
                 case 2: return o.WithExponent(0, 5);
                 case 3: {
                   // The least and largest significands, either parity of
                   // exponent: 2^63 + 1 with an odd one has a root just
                   // below halfway between two values, the remainder of
                   // its whole root exactly that root.
                   auto near = static_cast<std::uint64_t>(o.Between(0, 3));
                   std::uint64_t bits = o.Coin() ? (std::uint64_t{1} << 63) + near : ~near;
                   return std::ldexp(static_cast<long double>(bits), o.Between(-80, 16));
                 }
                 default: return std::fabs(o.Any());
               }
             });
}

TEST(SoftExtendedDifferentialTest, FloorAndNearestWhole) {
  CheckUnary("floor", [](long double a) { return std::floor(a); }, FloorOf, WholeNumberOperand);
  CheckUnary("nearest", [](long double a) { return std::rint(a); }, NearestWhole,
             WholeNumberOperand);
}

TEST(SoftExtendedDifferentialTest, Negation) {
  CheckUnary("negate", [](long double a) { return -a; },
             [](SoftExtended a) { return -a; }, [](Operands& o) { return o.Any(); });
}

TEST(SoftExtendedDifferentialTest, WideningFromFloatAndWholeNumbers) {
  Operands o(7);
  long failures = 0;
  for (long i = 0, n = Cases(); i < n; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(o.Bits());
    float f;
    std::memcpy(&f, &bits, 4);
    if (std::isnan(f)) continue;
    ExpectSame("widen float", f, Widen(f), 0, 0, [&] { return std::to_string(bits); }, &failures);
    // Doubles too, subnormal ones among them, which are normal numbers here.
    std::uint64_t double_bits = o.Bits();
    if (i % 8 == 0) double_bits &= ~(std::uint64_t{0x7FF} << 52);
    double d;
    std::memcpy(&d, &double_bits, 8);
    if (!std::isnan(d)) {
      ExpectSame("widen double", d, SoftExtended(d), 0, 0, [&] { return std::to_string(double_bits); },
                 &failures);
    }
    long long whole = static_cast<long long>(o.Bits()) >> o.Between(0, 63);
    ExpectSame("widen whole", static_cast<long double>(whole), SoftExtended(whole), 0, 0,
               [&] { return std::to_string(whole); }, &failures);
  }
  EXPECT_EQ(failures, 0);
}

TEST(SoftExtendedDifferentialTest, NarrowingToFloat) {
  Operands o(11);
  long failures = 0;
  for (long i = 0, n = Cases(); i < n; ++i) {
    long double x;
    switch (o.Between(0, 4)) {
      case 0: x = o.Any(); break;
      case 1: x = o.WithExponent(16383 - 160, 16383 + 130); break;  // float range and edges
      case 2: {
        // A float and half a unit of its last place: a tie to even; or a
        // little more or less than that.
        std::uint32_t bits = static_cast<std::uint32_t>(o.Bits()) & 0x7F7FFFFFu;
        float f;
        std::memcpy(&f, &bits, 4);
        int exponent = 0;
        std::frexp(static_cast<long double>(f), &exponent);
        long double half = std::ldexp(1.0L, std::max(exponent, -125) - 25);
        x = f + half + o.Between(-1, 1) * std::ldexp(1.0L, exponent - 80);
        if (o.Coin()) x = -x;
        break;
      }
      case 3:  // next to the largest float, or halfway from it to 2^128 (up: an overflow)
        if (o.Coin()) {
          x = std::ldexp(o.WithExponent(16383, 16383), 127) * (o.Coin() ? 1.99999L : 1.0L);
        } else {
          x = static_cast<long double>(FLT_MAX) + std::ldexp(1.0L, 103) +
              o.Between(-1, 1) * std::ldexp(1.0L, 64);
          if (o.Coin()) x = -x;
        }
        break;
      default: x = o.WithExponent(16383 - 160, 16383 - 120); break;  // float subnormals
    }
    float native = 0;
    unsigned native_faults = Native([&] {
      native = static_cast<float>(x);
      Materialize(native);
    });
    float model = 0;
    unsigned model_faults = Model([&] { model = ToSingle(SoftExtended(x)); });
    bool same = std::memcmp(&native, &model, 4) == 0 || (std::isnan(native) && std::isnan(model));
    if ((!same || native_faults != model_faults) && ++failures <= 10) {
      ADD_FAILURE() << "narrow(" << Show(x) << "): native " << native << " faults "
                    << native_faults << ", model " << model << " faults " << model_faults;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(SoftExtendedDifferentialTest, EighteenDecimalDigits) {
  Operands o(13);
  long failures = 0;
  for (long i = 0, n = Cases(); i < n; ++i) {
    long double x;
    switch (o.Between(0, 3)) {
      case 0: x = o.Any(); break;
      case 1: {
        // 19-digit whole numbers ending in 5: ties at the 18th digit.
        std::uint64_t whole = 1000000000000000000ull + (o.Bits() % 1700000000000000000ull);
        x = static_cast<long double>(whole - whole % 10 + 5);
        break;
      }
      case 2: {
        // Odd multiples of 2^-k whose expansion ends in a 5 at the 19th
        // significant digit or nearby.
        long double whole = static_cast<long double>((o.Bits() >> o.Between(1, 12)) | 1);
        x = std::ldexp(whole, -o.Between(1, 8));
        break;
      }
      default: x = o.WithExponent(16383 - 70, 16383 + 70); break;
    }
    if (x == 0 || !std::isfinite(x)) continue;
    char text[64];
    std::to_chars_result end =
        std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, 17);
    *end.ptr = '\0';
    std::string native = std::string(1, text[0]) + std::string(text + 2, 17) + "e" +
                         std::to_string(std::atoi(text + 20) + 1);
    char digits[18];
    int exponent = 0;
    EighteenDigits(SoftExtended(x), digits, &exponent);
    std::string model = std::string(digits, 18) + "e" + std::to_string(exponent);
    if (native != model && ++failures <= 10) {
      ADD_FAILURE() << "digits(" << Show(x) << "): native " << native << ", model " << model;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace quadsheets
