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

#ifndef QUADSHEETS_SERVICES_TEXT_NUMBER_TEXT_H_
#define QUADSHEETS_SERVICES_TEXT_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/arithmetic/extended.h"

namespace quadsheets {

std::string ValueText(Extended x);
void WriteValue(std::int16_t channel, Extended x);
std::string TextFrom(std::string_view text, std::int16_t p);

// The two ways ValueText takes, apart, so that a test can prove that they
// agree on every value of the first one's domain:
//   - ShortValueText: a whole number from -kLargestShortWhole to
//     kLargestShortWhole (every coefficient, set and sheet number the
//     generator writes), straight from its digits. Writes the text to `text`
//     and returns its length; returns 0 for any other value.
//   - GeneralValueText: any value, by way of DecimalDigits.
inline constexpr std::int32_t kLargestShortWhole = 9999;
inline constexpr std::size_t kShortValueLimit = 8;
std::size_t ShortValueText(Extended x, char text[kShortValueLimit]);
// ShortValueText of a stored single-precision value, read from its 32 bits:
// the same text as for the widened value, without widening it.
std::size_t ShortSingleText(float x, char text[kShortValueLimit]);
// ShortSingleText without its sign position: the digits alone, as
// TextFrom(ValueText(x), 2) gives them.
std::size_t ShortSingleDigits(float x, char digits[kShortValueLimit]);
std::string GeneralValueText(Extended x);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_TEXT_NUMBER_TEXT_H_
