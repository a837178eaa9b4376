// The arithmetic setting and the services that end a statement: storing a
// working value as a single-precision value, converting it to a 16-bit
// integer, and dividing.
//
// Every expression is evaluated in the working format (services/extended.h)
// under precision 64 and rounding to nearest with ties to even. A fault ends
// the run, at the latest when the statement that raised it stores its
// result: an invalid operation with failure 5, an overflow with 6, a division
// by zero or an invalid division with 11.

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_H_

#include <cstdint>

#include "services/extended.h"

namespace quadsheets {

// Establishes the arithmetic setting. Called once, before the generator's
// first statement.
void EstablishArithmetic();

// Reports the first pending fault, if any.
void CheckArithmetic();

// x stored as a single-precision value (rounded to nearest, ties to even);
// reports any fault of the statement that computed x.
float Narrow(Extended x);

// x rounded to nearest with ties to even, as a 16-bit integer. A value
// outside -32768 to 32767, or not a number, fails with 6.
std::int16_t ToInt16(Extended x);

// n / d. A zero divisor, or an invalid division such as inf / inf, fails
// with 11.
Extended Quotient(Extended n, Extended d);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_H_
