/*
 * Fits one 18-digit conversion to n digits, by rounding or by padding with zeros; zero and
 * non-finite values never reach that conversion.
 */
#include "services/text/decimal_digits.h"

#include <cstring>

#include "services/arithmetic/arithmetic.h"
#include "services/host/failure.h"

namespace quadsheets {

namespace {

constexpr int kSourceDigits = 18;

}  // namespace

Decimal DecimalDigits(Extended x, int n) {
  CountServiceCall();
  NoteArithmetic();
  Decimal result{};
  result.count = n;
  // True for -0 as well, whose negative flag stays false from the initialization.
  if (x == Extended(0)) {
    std::memset(result.digits, '0', static_cast<std::size_t>(n));
    result.exponent = 1;
    return result;
  }
  if (!IsFinite(x)) ReportFailureAfterFaults(kInvalidArgument);  // or the fault that made it
  result.negative = x < Extended(0);
  char source[kSourceDigits];
  EighteenDigits(x, source, &result.exponent);
  if (n >= kSourceDigits) {
    std::memcpy(result.digits, source, kSourceDigits);
    std::memset(result.digits + kSourceDigits, '0', static_cast<std::size_t>(n - kSourceDigits));
    return result;
  }
  std::memcpy(result.digits, source, static_cast<std::size_t>(n));
  if (source[n] >= '5') {
    int i = n - 1;
    while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
    if (i >= 0) {
      ++result.digits[i];
    } else {
      // With n = 7, 9999999.6 has seven nines, then a 6: all turn to 0, the first becomes 1 and
      // the exponent goes from 7 to 8.
      result.digits[0] = '1';
      ++result.exponent;
    }
  }
  return result;
}

}  // namespace quadsheets
