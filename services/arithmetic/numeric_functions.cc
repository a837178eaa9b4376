#include "services/arithmetic/numeric_functions.h"

#include <bit>

#include "services/arithmetic/arithmetic.h"
#include "services/host/failure.h"

namespace quadsheets {

namespace {

constexpr std::int16_t kMostDecimalPlaces = 18;
constexpr std::int32_t kPowerExponentLimit = 65536;

bool IsWhole(Extended x) { return FloorOf(x) == x; }

}  // namespace

Extended IntPart(Extended x) {
  CountServiceCall();
  NoteArithmetic();
  return FloorOf(x);
}

Extended SquareRoot(Extended x) {
  CountServiceCall();
  NoteArithmetic();
  // Written so that a NaN fails too.
  if (!(x >= Extended(0))) ReportFailureAfterFaults(kInvalidArgument);
  return SquareRootOf(x);
}

Extended Power(Extended x, Extended y) {
  CountServiceCall();
  NoteArithmetic();
  // The exponents the generator uses are read from their bits; only the
  // others need rounding to tell whether they are whole.
  std::int32_t n = 0;
  bool small_whole = WholeNumberOf(y, &n);
  bool whole = small_whole || IsWhole(y);
  if (x < Extended(0) && !whole) ReportFailureAfterFaults(kInvalidArgument);
  if (y == Extended(0)) return Extended(1);
  if (x == Extended(0) && y > Extended(0)) return Extended(0);
  if (!small_whole || n <= -kPowerExponentLimit || n >= kPowerExponentLimit) {
    return GeneralPower(x, y);
  }

  auto exponent = static_cast<std::uint32_t>(n < 0 ? -n : n);
  int top = std::bit_width(exponent) - 1;  // the leading 1
  Extended value = x;
  for (int bit = top - 1; bit >= 0; --bit) {
    value = value * value;
    if ((exponent >> bit) & 1u) value = value * x;
  }
  return n < 0 ? Quotient(Extended(1), value) : value;
}

Extended RoundTo(Extended x, std::int16_t n) {
  CountServiceCall();
  NoteArithmetic();
  if (n < 0 || n > kMostDecimalPlaces) ReportFailureAfterFaults(kInvalidArgument);
  Extended p = 1;
  for (std::int16_t i = 0; i < n; ++i) p = p * Extended(10);  // exact up to 10^27
  Extended v = x * p;
  Extended w = NearestWhole(v);
  return w / p;
}

}  // namespace quadsheets
