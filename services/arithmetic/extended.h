// The working format of every expression: sign, 15-bit exponent and a 64-bit
// significand with an explicit integer bit, each operation rounded once to
// nearest with ties to even.
//
// Every use of the format goes through the alias `Extended` and the handful of
// functions below, so that the representation can be exchanged in this one
// place: the native long double where it is the x87 80-bit format, else the
// software model of services/arithmetic/soft_extended.h. Stored values are
// IEEE single-precision numbers; they enter the format exactly (`Widen`) and
// leave it through `ToSingle`, which rounds to nearest with ties to even.
//
// Faults (an invalid operation, a division by zero, an overflow) are not
// trapped: they are raised as sticky flags that `TakeFaults` reads and
// clears. The arithmetic services turn them into failure reports.

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_EXTENDED_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_EXTENDED_H_

#include <cstdint>
#include <limits>

#if defined(QUADSHEETS_SOFT_EXTENDED)
#include "services/arithmetic/soft_extended.h"
#endif

namespace quadsheets {

#if defined(QUADSHEETS_SOFT_EXTENDED)
using Extended = SoftExtended;
#else
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "quadsheets needs a long double with a 64-bit significand (the "
              "x87 80-bit format); this compiler or CPU does not provide one: "
              "configure with -DQUADSHEETS_SOFT_EXTENDED=ON for the software model");
#endif
static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "the working format has a 64-bit significand and a 15-bit exponent");

// Fault flags, as returned by TakeFaults.
enum Fault : unsigned {
  kInvalidFault = 1u,
  kDivideByZeroFault = 2u,
  kOverflowFault = 4u,
};

// Sets precision 64 and rounding to nearest with ties to even, and clears
// every fault flag.
void SetWorkingFormat();

// Returns the fault flags raised since the last call (or since
// SetWorkingFormat) and clears them.
unsigned TakeFaults();

// Makes sure `value` has been computed before what follows it. An
// optimiser may otherwise move a floating-point operation past the reading
// of the fault flags, since it sees no dependence between the two.
template <typename T>
inline void Materialize(T& value) {
#if defined(__GNUC__)
  __asm__ volatile("" : "+m"(value));
#else
  // Elsewhere only the model is built, whose operations are calls that
  // record their faults as they run.
  (void)value;
#endif
}

// A single-precision value, exactly.
inline Extended Widen(float x) { return Extended(x); }

// Whether x is a number other than an infinity.
bool IsFinite(Extended x);

// Whether x is a whole number of magnitude below 2^31 (zero of either sign
// included); if so, stores it in *value. Reads the representation alone, so
// it raises no fault whatever x holds.
bool WholeNumberOf(Extended x, std::int32_t* value);

// x rounded to single precision, to nearest with ties to even. An overflow
// raises kOverflowFault.
float ToSingle(Extended x);

// The largest whole number not above x.
Extended FloorOf(Extended x);

// x rounded to a whole number, to nearest with ties to even.
Extended NearestWhole(Extended x);

// The correctly rounded square root. A negative x raises kInvalidFault.
Extended SquareRootOf(Extended x);

// x raised to a power y that is not a small whole number (the power services
// handle those by multiplication).
Extended GeneralPower(Extended x, Extended y);

// x (REQUIRES: finite, not zero) as 18 significant decimal digits, correctly
// rounded with ties to even: digits[0..17] hold '0'..'9' with digits[0] not
// '0', and |x| = 0.d1d2...d18 x 10^*exponent. The sign of x is ignored.
void EighteenDigits(Extended x, char digits[18], int* exponent);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_EXTENDED_H_
