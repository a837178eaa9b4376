// The worked solution of an equation as posed, every step in exact integer
// arithmetic from the equation alone (never from its key): all terms
// brought to the left, a x^2 + b x + c = 0, divided by the greatest common
// divisor of a, b and c and multiplied by -1 where a < 0; the discriminant
// b^2 - 4ac; its square root where it is a whole number; and both roots of
// the quadratic formula rounded to hundredths, ties to the even hundredth,
// decided by comparing whole numbers. The rounded roots are what the key
// must show, so a solution that agrees with its key proves the key's value.

#ifndef QUADSHEETS_SERVICES_ALGEBRA_WORKED_SOLUTION_H_
#define QUADSHEETS_SERVICES_ALGEBRA_WORKED_SOLUTION_H_

#include "services/algebra/set_content.h"

namespace quadsheets {

struct WorkedSolution {
  // Brought to the left as posed, before any division.
  long posed_a = 0, posed_b = 0, posed_c = 0;
  // In lowest terms with a > 0.
  long a = 0, b = 0, c = 0;
  long divisor = 1;      // the greatest common divisor divided by
  bool negated = false;  // multiplied by -1
  long discriminant = 0;
  bool square = false;   // the discriminant is a whole number's square
  long root_of_discriminant = 0;  // its square root, when square
  // The roots in hundredths, smaller first.
  long hundredths[2] = {0, 0};
};

// REQUIRES: `eq` has a squared term whose coefficients do not cancel, and a
// discriminant that is not negative (as every posed equation has).
WorkedSolution SolveEquation(const PosedEquation& eq);

// `hundredths` as the key writes it without its spaces: "-0.50", "0.00",
// "12.34"; `out` holds at least kFieldCapacity characters.
void HundredthsText(long hundredths, char* out);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ALGEBRA_WORKED_SOLUTION_H_
