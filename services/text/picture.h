// Values laid out by a picture: literal characters around one digit field of
// "#" characters with at most one "." among them.
//
// For a field of L "#" before the point and R after it (width W = L + R, plus
// one for the point), PictureText(picture, x) gives the literals before the
// field, the field and the literals after it:
//   - the value is rounded half away from zero at the R-th decimal, on the
//     19 digits of DecimalDigits(x, 19);
//   - it is right-aligned in W positions, with "0" before the point when it
//     has no whole part (and L > 0), and "-" directly before the first digit
//     of a negative value, which takes one of the L positions;
//   - a value whose whole part does not fit widens the field, and the
//     overflow mark "%" stands before it (at most one mark per field).
// So "###.##  " gives " -0.50  " for -0.5 and "%1000.00  " for 1000, and
// "  ###   " gives "   37   " for 37. A picture without a digit field fails
// with 5. WritePicture writes the text of a value to a channel.

#ifndef QUADSHEETS_SERVICES_TEXT_PICTURE_H_
#define QUADSHEETS_SERVICES_TEXT_PICTURE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/arithmetic/extended.h"

namespace quadsheets {

std::string PictureText(std::string_view picture, Extended x);

// The two ways PictureText takes, apart, so that a test can prove that they
// agree on every value of the first one's domain:
//   - ShortPictureText: a field of three "#", the point and two "#" (the key
//     picture's) in a picture of at most kShortPictureLimit characters, and a
//     value that is k / 100 stored as a single-precision value, for a whole k
//     from -kLargestShortHundredths to kLargestShortHundredths (every key
//     value the generator writes), laid out straight from the digits of k.
//     Writes the text to `text` and returns its length; returns 0 for any
//     other picture or value.
//   - GeneralPictureText: any picture and value, by way of DecimalDigits.
inline constexpr std::int32_t kLargestShortHundredths = 9999;
inline constexpr std::size_t kShortPictureLimit = 32;
std::size_t ShortPictureText(std::string_view picture, Extended x, char text[kShortPictureLimit]);
// ShortPictureText of a stored single-precision value, read from its bits:
// the same text as for the widened value, without widening it.
std::size_t ShortPictureText(std::string_view picture, float x, char text[kShortPictureLimit]);
std::string GeneralPictureText(std::string_view picture, Extended x);

// Makes `picture` the current picture and writes the value formatted from
// its start, exactly as PictureText gives it.
void WritePicture(std::int16_t channel, std::string_view picture, Extended x);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_TEXT_PICTURE_H_
