// The native form of the working format: long double on x86-64, computed by
// the x87 unit under a control word of precision 64, round to nearest.

#include "services/extended.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <fpu_control.h>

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

}  // namespace

void SetWorkingFormat() {
  fpu_control_t control;
  _FPU_GETCW(control);
  control = (control & ~(_FPU_EXTENDED | _FPU_DOUBLE | _FPU_SINGLE)) | _FPU_EXTENDED;
  control = (control & ~(_FPU_RC_DOWN | _FPU_RC_UP | _FPU_RC_ZERO)) | _FPU_RC_NEAREST;
  // Faults are read as flags, never trapped.
  control |= _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM |
             _FPU_MASK_PM;
  _FPU_SETCW(control);
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

unsigned TakeFaults() {
  int raised = std::fetestexcept(kFaultExceptions);
  if (raised == 0) return 0;
  std::feclearexcept(kFaultExceptions);
  unsigned faults = 0;
  if (raised & FE_INVALID) faults |= kInvalidFault;
  if (raised & FE_DIVBYZERO) faults |= kDivideByZeroFault;
  if (raised & FE_OVERFLOW) faults |= kOverflowFault;
  return faults;
}

float ToSingle(Extended x) {
  return static_cast<float>(x);
}

Extended FloorOf(Extended x) { return std::floor(x); }

Extended NearestWhole(Extended x) {
  // Under the working format's rounding (to nearest, ties to even).
  return std::nearbyint(x);
}

Extended SquareRootOf(Extended x) { return std::sqrt(x); }

Extended GeneralPower(Extended x, Extended y) { return std::pow(x, y); }

void EighteenDigits(Extended x, char digits[18], int* exponent) {
  // A value that a double holds exactly has the same decimal expansion as a
  // double, whose conversion is several times faster. The range test keeps
  // the narrowing itself from raising a fault.
  Extended magnitude = std::fabs(x);
  double narrow = 0;
  if (magnitude >= std::numeric_limits<double>::min() &&
      magnitude <= std::numeric_limits<double>::max() &&
      static_cast<Extended>(narrow = static_cast<double>(magnitude)) == magnitude) {
    ScientificDigits(narrow, digits, exponent);
  } else {
    ScientificDigits(magnitude, digits, exponent);
  }
}

}  // namespace quadsheets
