// Reading a stored single-precision value from its 32 bits: whether it is a
// whole number, and which, without the working format. Moving a value
// between the x87 unit and the integer registers goes through memory and
// waits there, so the services that only need to know a stored value's whole
// number read it this way.

#ifndef QUADSHEETS_SERVICES_SINGLE_BITS_H_
#define QUADSHEETS_SERVICES_SINGLE_BITS_H_

#include <bit>
#include <cstdint>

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
  auto bits = std::bit_cast<std::uint32_t>(x);
  std::uint32_t biased = (bits >> kSingleFractionBits) & 0xFFu;
  std::uint32_t fraction = bits & kSingleFractionField;
  std::uint32_t magnitude = 0;
  if (biased != 0) {
    int exponent = static_cast<int>(biased) - kSingleExponentBias;  // of the leading 1
    if (exponent < 0 || exponent > 30) return false;
    std::uint32_t significand = fraction | (kSingleFractionField + 1);
    if (exponent <= kSingleFractionBits) {
      int below_point = kSingleFractionBits - exponent;
      if ((significand & ((1u << below_point) - 1)) != 0) return false;
      magnitude = significand >> below_point;
    } else {
      magnitude = significand << (exponent - kSingleFractionBits);
    }
  } else if (fraction != 0) {
    return false;  // a subnormal number
  }
  auto whole = static_cast<std::int32_t>(magnitude);
  *value = (bits >> 31) != 0 ? -whole : whole;
  return true;
}

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_SINGLE_BITS_H_
