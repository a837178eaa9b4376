// Reading a stored single-precision value from its 32 bits: whether it is a
// whole number, and which, without the working format. Moving a value
// between the x87 unit and the integer registers goes through memory and
// waits there, so the services that only need to know a stored value's whole
// number read it this way.

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_SINGLE_BITS_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_SINGLE_BITS_H_

#include <cstdint>

#include "services/arithmetic/bit_cast.h"

namespace quadsheets {

// The fields of an IEEE single: sign, 8-bit exponent biased by 127, and 23
// bits of fraction below an implicit leading 1.
inline constexpr int kSingleFractionBits = 23;
inline constexpr std::uint32_t kSingleFractionField = (1u << kSingleFractionBits) - 1;
inline constexpr std::uint32_t kSingleMagnitudeField = 0x7FFFFFFFu;
inline constexpr int kSingleExponentBias = 127;

// Whether x is a whole number of magnitude below 2^31 (zero of either sign
// included); if so, stores it in *value.
inline bool WholeNumberOfSingle(float x, std::int32_t* value) {
  constexpr auto kOneBits = std::bit_cast<std::uint32_t>(1.0f);
  constexpr auto kTwoTo31Bits = std::bit_cast<std::uint32_t>(0x1p31f);
  auto bits = std::bit_cast<std::uint32_t>(x);
  std::uint32_t magnitude_bits = bits & kSingleMagnitudeField;
  std::uint32_t magnitude = 0;
  if (magnitude_bits >= kOneBits) {
    // Infinities and NaN lie above 2^31 too.
    if (magnitude_bits >= kTwoTo31Bits) return false;
    int exponent = static_cast<int>(magnitude_bits >> kSingleFractionBits) -
                   kSingleExponentBias;  // of the leading 1: 0 to 30
    std::uint32_t significand = (magnitude_bits & kSingleFractionField) | (kSingleFractionField + 1);
    // |x| in fixed point with 32 bits after the point: at most 63 bits.
    std::uint64_t fixed = std::uint64_t{significand} << (exponent + 32 - kSingleFractionBits);
    if (static_cast<std::uint32_t>(fixed) != 0) return false;
    magnitude = static_cast<std::uint32_t>(fixed >> 32);
  } else if (magnitude_bits != 0) {
    return false;  // below 1, only zero is whole
  }
  auto whole = static_cast<std::int32_t>(magnitude);
  *value = (bits >> 31) != 0 ? -whole : whole;
  return true;
}

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_SINGLE_BITS_H_
