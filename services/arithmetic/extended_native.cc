// The native form of the working format: long double on x86-64, computed by
// the x87 unit under a control word of precision 64, round to nearest.

#include "services/arithmetic/extended.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quadsheets {

namespace {

constexpr int kFaultExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Digits of a value in scientific form "d.ddddddddddddddddde+XX", as written
// by std::to_chars with precision 17.
template <typename T>
void ScientificDigits(T x, char digits[18], int* exponent) {
  char text[40];
  std::to_chars_result result =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 17);
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, 17);
  int power = 0;
  std::from_chars(text + 20 + (text[20] == '+'), result.ptr, power);
  *exponent = power + 1;
}

// The 80 bits of the format: a 64-bit significand with an explicit integer
// bit (bit 63), then the sign bit and a 15-bit exponent biased by 16383.
struct Bits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint16_t kSignBit = 0x8000, kExponentField = 0x7FFF;
constexpr int kExponentBias = 16383;

Bits BitsOf(Extended x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, sizeof bytes);
  Bits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_exponent, bytes + 8, 2);
  return bits;
}

// Recently converted values and their digits. The conversion is a pure
// function, and a run converts the same few hundred key values thousands of
// times, so a small direct-mapped table saves most of the work.
struct RememberedDigits {
  bool used = false;
  Extended value = 0;
  int exponent = 0;
  char digits[18] = {};
};
constexpr std::size_t kRememberedCount = 1024;
RememberedDigits remembered[kRememberedCount];

std::size_t SlotOf(Extended magnitude) {
  Bits bits = BitsOf(magnitude);
  std::uint64_t mixed =
      (bits.significand ^ (std::uint64_t{bits.sign_exponent} << 48)) * 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>(mixed >> 54) % kRememberedCount;
}

// The x87 status word and the SSE control register keep the fault flags in
// the same bits. Read directly, they cost a few instructions where
// fetestexcept costs a call.
constexpr unsigned kInvalidBit = 0x01, kDivideByZeroBit = 0x04, kOverflowBit = 0x08;

// The fault flags of `raised` (bits of the status word), cleared. Out of
// line: it runs only when a fault is being reported.
[[gnu::noinline]] unsigned ClearFaults(unsigned raised) {
  std::feclearexcept(kFaultExceptions);
  unsigned faults = 0;
  if (raised & kInvalidBit) faults |= kInvalidFault;
  if (raised & kDivideByZeroBit) faults |= kDivideByZeroFault;
  if (raised & kOverflowBit) faults |= kOverflowFault;
  return faults;
}

}  // namespace

void SetWorkingFormat() {
  // The x87 control word: bits 0-5 mask the exceptions (faults are read as
  // flags, never trapped), bits 8-9 select the precision (11: 64 bits),
  // bits 10-11 the rounding (00: to nearest, ties to even).
  constexpr std::uint16_t kExceptionMasks = 0x003F;
  constexpr std::uint16_t kPrecisionField = 0x0300, kPrecision64 = 0x0300;
  constexpr std::uint16_t kRoundingField = 0x0C00;
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>((control & ~(kPrecisionField | kRoundingField)) |
                                       kPrecision64 | kExceptionMasks);
  __asm__ volatile("fldcw %0" : : "m"(control));
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

unsigned TakeFaults() {
  std::uint16_t status;
  std::uint32_t sse_control;
  __asm__ volatile("fnstsw %0" : "=a"(status));
  __asm__ volatile("stmxcsr %0" : "=m"(sse_control));
  unsigned raised = (status | sse_control) & (kInvalidBit | kDivideByZeroBit | kOverflowBit);
  return raised == 0 ? 0 : ClearFaults(raised);
}

float ToSingle(Extended x) {
  float stored = static_cast<float>(x);
  Materialize(stored);
  return stored;
}

bool IsFinite(Extended x) { return std::isfinite(x); }

bool WholeNumberOf(Extended x, std::int32_t* value) {
  Bits bits = BitsOf(x);
  int biased = bits.sign_exponent & kExponentField;
  if (biased == 0 && bits.significand == 0) {
    *value = 0;
    return true;
  }
  int exponent = biased - kExponentBias;  // the power of two of the integer bit
  if ((bits.significand & kIntegerBit) == 0 || exponent < 0 || exponent > 30) return false;
  int fraction_bits = 63 - exponent;
  if ((bits.significand & ((std::uint64_t{1} << fraction_bits) - 1)) != 0) return false;
  auto magnitude = static_cast<std::int32_t>(bits.significand >> fraction_bits);
  *value = (bits.sign_exponent & kSignBit) != 0 ? -magnitude : magnitude;
  return true;
}

// rint rounds in the working format's own mode (to nearest, ties to even)
// with one instruction, where floor and nearbyint would switch modes or save
// and restore the whole environment around it. It may raise the inexact
// flag, which is not a fault.
Extended FloorOf(Extended x) {
  Extended whole = std::rint(x);
  return whole > x ? whole - Extended(1) : whole;
}

Extended NearestWhole(Extended x) { return std::rint(x); }

Extended SquareRootOf(Extended x) { return std::sqrt(x); }

Extended GeneralPower(Extended x, Extended y) { return std::pow(x, y); }

void EighteenDigits(Extended x, char digits[18], int* exponent) {
  Extended magnitude = std::fabs(x);
  // A whole number of at most 18 digits is its own exact decimal expansion.
  if (magnitude < 1e18L && std::floor(magnitude) == magnitude) {
    char text[20];
    char* end = std::to_chars(text, text + sizeof text,
                              static_cast<unsigned long long>(magnitude)).ptr;
    auto length = static_cast<std::size_t>(end - text);
    std::memcpy(digits, text, length);
    std::memset(digits + length, '0', 18 - length);
    *exponent = static_cast<int>(length);
    return;
  }
  RememberedDigits& slot = remembered[SlotOf(magnitude)];
  if (slot.used && slot.value == magnitude) {
    std::memcpy(digits, slot.digits, 18);
    *exponent = slot.exponent;
    return;
  }
  // A value that a double holds exactly has the same decimal expansion as a
  // double, whose conversion is several times faster. The range test keeps
  // the narrowing itself from raising a fault.
  double narrow = 0;
  if (magnitude >= std::numeric_limits<double>::min() &&
      magnitude <= std::numeric_limits<double>::max() &&
      static_cast<Extended>(narrow = static_cast<double>(magnitude)) == magnitude) {
    ScientificDigits(narrow, digits, exponent);
  } else {
    ScientificDigits(magnitude, digits, exponent);
  }
  slot.used = true;
  slot.value = magnitude;
  slot.exponent = *exponent;
  std::memcpy(slot.digits, digits, 18);
}

}  // namespace quadsheets
