// The decimal digits that both number-to-text conversions start from.
//
// DecimalDigits(x, n) gives whether x is negative, n digits d1..dn and a
// decimal exponent e with |x| = 0.d1d2...dn x 10^e (d1 is not 0 unless x is
// zero; e - 1 is the power of ten of the leading digit):
//   - a zero of either sign gives n zeros, e = 1, and counts as not negative;
//   - otherwise the first 18 significant digits of |x|, correctly rounded with
//     ties to even, are the source;
//   - n <= 17 keeps n of them, rounding half away from zero on digit n + 1
//     alone (all nines carry into "1" followed by zeros and e + 1);
//   - n >= 18 gives the 18 digits followed by zeros, unrounded.

#ifndef QUADSHEETS_SERVICES_TEXT_DECIMAL_DIGITS_H_
#define QUADSHEETS_SERVICES_TEXT_DECIMAL_DIGITS_H_

#include "services/arithmetic/extended.h"

namespace quadsheets {

inline constexpr int kMostDecimalDigits = 19;

struct Decimal {
  bool negative;
  int exponent;
  int count;
  char digits[kMostDecimalDigits];  // '0'..'9', count of them
};

// REQUIRES: 1 <= n <= kMostDecimalDigits. An infinity or a NaN has no
// digits: it fails with 5.
Decimal DecimalDigits(Extended x, int n);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_TEXT_DECIMAL_DIGITS_H_
