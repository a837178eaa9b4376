// Plain decimal text of a value, as the numeric items and the generator's
// digits are written.
//
// ValueText(x): a sign position ("-" for a negative value, else a space),
// then at most seven significant digits (DecimalDigits(x, 7), trailing zeros
// dropped), with no trailing space:
//   - whole numbers of up to seven digits in full: 5 is " 5", 1000000 is
//     " 1000000";
//   - fractions of up to seven places after the point, with no "0" before
//     it: 12.5 is " 12.5", -0.25 is "-.25", 0.0001234 is " .0001234";
//   - anything else in the exponent form: 10000000 is " 1E+7", 0.00001234 is
//     " 1.234E-5".
// WriteValue writes ValueText followed by one space. TextFrom(text, p) is
// the text from position p (counted from 1) on; p below 1 fails with 5.

#ifndef QUADSHEETS_SERVICES_NUMBER_TEXT_H_
#define QUADSHEETS_SERVICES_NUMBER_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "services/extended.h"

namespace quadsheets {

std::string ValueText(Extended x);
void WriteValue(std::int16_t channel, Extended x);
std::string TextFrom(std::string_view text, std::int16_t p);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_NUMBER_TEXT_H_
