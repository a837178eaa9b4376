// The numeric functions of the generator, all in the working format
// (services/arithmetic/extended.h) under the arithmetic setting
// (services/arithmetic/arithmetic.h).
//
//   IntPart(x)     the largest whole number not above x.
//   SquareRoot(x)  correctly rounded; x below zero or not a number fails
//                  with 5. The root of -0 is -0.
//   Power(x, y)    for a whole y below 65536 in magnitude, by squaring and
//                  multiplying along the binary digits of |y|, each product
//                  rounded once (so Power(b, 2) is b * b); 1 / that for a
//                  negative y. A negative x with a fractional y fails with 5.
//   RoundTo(x, n)  (x * 10^n) rounded to a whole number, ties to even, then
//                  divided by 10^n. REQUIRES (else failure 5): 0 <= n <= 18.

#ifndef QUADSHEETS_SERVICES_ARITHMETIC_NUMERIC_FUNCTIONS_H_
#define QUADSHEETS_SERVICES_ARITHMETIC_NUMERIC_FUNCTIONS_H_

#include <cstdint>

#include "services/arithmetic/extended.h"

namespace quadsheets {

Extended IntPart(Extended x);
Extended SquareRoot(Extended x);
Extended Power(Extended x, Extended y);
Extended RoundTo(Extended x, std::int16_t n);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ARITHMETIC_NUMERIC_FUNCTIONS_H_
