// Whole-number helpers of the algebra: the greatest common divisor and the
// floor of a quotient, exact for every long the worked solutions meet.

#ifndef QUADSHEETS_SERVICES_ALGEBRA_WHOLE_NUMBERS_H_
#define QUADSHEETS_SERVICES_ALGEBRA_WHOLE_NUMBERS_H_

#include <cstdlib>

namespace quadsheets {

// The greatest common divisor of |x| and |y|; 0 when both are 0.
inline long GreatestCommonDivisor(long x, long y) {
  x = std::labs(x);
  y = std::labs(y);
  while (y != 0) {
    long r = x % y;
    x = y;
    y = r;
  }
  return x;
}

// The largest whole q with q * d <= x. REQUIRES: d > 0.
inline long FloorDivide(long x, long d) {
  long q = x / d;
  if (x % d != 0 && x < 0) --q;
  return q;
}

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ALGEBRA_WHOLE_NUMBERS_H_
