#include "services/text/picture.h"

#include <cstring>

#include "services/arithmetic/bit_cast.h"
#include "services/arithmetic/arithmetic.h"
#include "services/channels/channels.h"
#include "services/text/decimal_digits.h"
#include "services/text/digit_pairs.h"
#include "services/host/failure.h"
#include "services/channels/short_text.h"
#include "services/arithmetic/single_bits.h"

namespace quadsheets {

namespace {

constexpr char kOverflowMark = '%';

struct DigitField {
  std::size_t start;  // index of the field's first character
  std::size_t end;    // one past its last character
  int before_point;   // L
  int after_point;    // R
  bool has_point;
};

// Finds the first digit field: a run of "#" with at most one "." among them
// (a "." directly before a "#" may open it). Returns false if there is none.
bool FindDigitField(std::string_view picture, DigitField* field) {
  std::size_t start = 0;
  while (start < picture.size()) {
    if (picture[start] == '#') break;
    if (picture[start] == '.' && start + 1 < picture.size() && picture[start + 1] == '#') break;
    ++start;
  }
  if (start == picture.size()) return false;
  DigitField f{start, start, 0, 0, false};
  for (; f.end < picture.size(); ++f.end) {
    char c = picture[f.end];
    if (c == '#') {
      ++(f.has_point ? f.after_point : f.before_point);
    } else if (c == '.' && !f.has_point) {
      f.has_point = true;
    } else {
      break;
    }
  }
  *field = f;
  return true;
}

// The digits of a value with `zeros` zeros put in front, extended by zeros
// on the right.
struct ShiftedDigits {
  const Decimal& decimal;
  int zeros;
  char operator[](int index) const {
    int i = index - zeros;
    return i >= 0 && i < decimal.count ? decimal.digits[i] : '0';
  }
};

// The field of the last picture seen; the generator formats thousands of
// values with the same two pictures.
struct ParsedPicture {
  std::string text;
  bool has_field = false;
  DigitField field{};
  std::size_t literals_end = 0;  // end of the literals after the field
};

ParsedPicture last_picture;

[[gnu::noinline]] const ParsedPicture& ParseAgain(std::string_view picture) {
  ParsedPicture& last = last_picture;
  last.text.assign(picture);
  last.has_field = FindDigitField(picture, &last.field);
  if (last.has_field) {
    // The literals after the field run up to the next field or the end.
    std::size_t next = last.field.end;
    DigitField following;
    last.literals_end = picture.size();
    if (FindDigitField(picture.substr(next), &following)) last.literals_end = next + following.start;
  }
  return last;
}

const ParsedPicture& Parse(std::string_view picture) {
  const ParsedPicture& last = last_picture;
  if (last.has_field && SameText(last.text, picture)) return last;
  return ParseAgain(picture);
}

// The key picture's field: three "#", the point, two "#".
constexpr int kShortFieldWidth = 6;
bool IsShortField(const DigitField& field) {
  return field.before_point == 3 && field.has_point && field.after_point == 2;
}

// The positions of a "###.##" field for x = k / 100 stored as a
// single-precision value, |k| <= kLargestShortHundredths; false for any
// other x. Worked out in integers from the single's bits, k being the whole
// number nearest to x * 100 (exact, in integers as in the working format),
// and x taken when it lies within half its spacing of k / 100:
//   - that is, when x is the single nearest to k / 100, which storing
//     k / 100 computed in the working format gives: that quotient is
//     rounded twice, but never onto a point halfway between two singles, as
//     k / 100 is either a single itself or at least 2^-31 of its value away
//     from every such point, far more than the first rounding moves it
//     (2^-64);
//   - the spacing below a power of two is half that above it, but no k / 100
//     comes within a quarter spacing of a power of two without being it;
//   - an x halfway between two hundredths is half a hundredth from both, so
//     which way x * 100 rounds makes no difference.
bool HundredthsField(float x, char field[kShortFieldWidth]) {
  auto bits = std::bit_cast<std::uint32_t>(x);
  // Bounded first, on the bits, which also keeps out infinities and NaN.
  constexpr auto kHundredBits = std::bit_cast<std::uint32_t>(100.0f);
  std::uint32_t magnitude_bits = bits & kSingleMagnitudeField;
  if (magnitude_bits >= kHundredBits) return false;
  // |x| = significand * 2^-shift, so |x| * 100 is the whole number
  // significand * 100 (below 2^31) shifted right by `shift` bits, rounded to
  // nearest (a tie upwards, which makes no difference, as above).
  std::uint32_t biased = magnitude_bits >> kSingleFractionBits;
  std::uint32_t significand = magnitude_bits & kSingleFractionField;
  if (biased != 0) significand |= kSingleFractionField + 1;
  int shift = kSingleFractionBits + kSingleExponentBias - static_cast<int>(biased == 0 ? 1 : biased);
  auto scaled = static_cast<std::int64_t>(significand) * 100;
  // From a shift of 40 on the product is below half of one; a k other than
  // 0 comes from a shift of at most 31.
  std::int64_t hundredths =
      shift < 40 ? (scaled + (std::int64_t{1} << (shift - 1))) >> shift : 0;
  if (hundredths > kLargestShortHundredths) return false;
  // |x| - k / 100 = excess / (100 * 2^shift), and half the spacing of the
  // singles at x is 50 in these units.
  std::int64_t excess = scaled - (hundredths << (hundredths == 0 ? 0 : shift));
  if (excess >= 50 || -excess >= 50) return false;
  auto whole = static_cast<std::uint32_t>(hundredths / 100);
  // "  -w.ff", "  ww.ff", ...: the whole part has one or two digits.
  std::memcpy(field, "      ", kShortFieldWidth);
  std::memcpy(field + 4, kDigitPairs[hundredths % 100].data(), 2);
  field[3] = '.';
  char* first = field + 2;
  if (whole < 10) {
    *first = static_cast<char>('0' + whole);
  } else {
    --first;
    std::memcpy(first, kDigitPairs[whole].data(), 2);
  }
  if ((bits >> 31) != 0 && hundredths != 0) first[-1] = '-';
  return true;
}

}  // namespace

std::string PictureText(std::string_view picture, Extended x) {
  CountServiceCall();
  NoteArithmetic();
  char text[kShortPictureLimit];
  if (std::size_t length = ShortPictureText(picture, x, text)) return std::string(text, length);
  return GeneralPictureText(picture, x);
}

std::size_t ShortPictureText(std::string_view picture, float x, char text[kShortPictureLimit]) {
  if (picture.size() > kShortPictureLimit) return 0;
  const ParsedPicture& parsed = Parse(picture);
  const DigitField& field = parsed.field;
  if (!parsed.has_field || !IsShortField(field)) return 0;
  // The field is as wide as its part of the picture, so the text is the
  // picture up to the end of its literals, the field's positions filled in.
  CopyText(text, picture.data(), parsed.literals_end);
  return HundredthsField(x, text + field.start) ? parsed.literals_end : 0;
}

std::size_t ShortPictureText(std::string_view picture, Extended x, char text[kShortPictureLimit]) {
  // Only a stored single can be k / 100 stored as one; the bounds keep the
  // narrowing from overflowing.
  if (!(x > Extended(-100) && x < Extended(100))) return 0;
  float single = ToSingle(x);
  if (Widen(single) != x) return 0;
  return ShortPictureText(picture, single, text);
}

// Out of line, so that the short path stays small.
[[gnu::noinline]] std::string GeneralPictureText(std::string_view picture, Extended x) {
  const ParsedPicture& parsed = Parse(picture);
  if (!parsed.has_field) ReportFailure(kInvalidArgument);
  const DigitField& field = parsed.field;

  Decimal decimal = DecimalDigits(x, kMostDecimalDigits);
  int L = field.before_point;
  const int R = field.after_point;
  int W = L + R + (field.has_point ? 1 : 0);
  if (decimal.negative) --L;  // the minus sign takes an integer position

  int e = decimal.exponent;
  ShiftedDigits digits{decimal, e < 0 ? -e : 0};
  if (e < 0) e = 0;
  int I = e;  // integer digits
  bool marked = false;
  if (I > L) {
    W += I - L;
    L = I;
    marked = true;
  }

  // The shown digits, rounded on the first digit not shown, the carry
  // running leftwards (and out of the first digit into a new one).
  int shown = I + R;
  std::string field_digits(static_cast<std::size_t>(shown), '0');
  for (int i = 0; i < shown; ++i) field_digits[static_cast<std::size_t>(i)] = digits[i];
  if (digits[shown] >= '5') {
    if (shown == 0) {
      field_digits.assign(1, '1');
      I = 1;
    } else {
      int i = shown - 1;
      while (i >= 0 && field_digits[static_cast<std::size_t>(i)] == '9') {
        field_digits[static_cast<std::size_t>(i--)] = '0';
      }
      if (i >= 0) {
        ++field_digits[static_cast<std::size_t>(i)];
      } else {
        field_digits.insert(field_digits.begin(), '1');
        ++I;
      }
    }
    if (I > L) {
      W += I - L;
      L = I;
      marked = true;
    }
  }

  // Lay the field out: integer digits (or one "0"), point, fraction digits,
  // right-aligned in W positions with "-" directly before the first digit.
  int integer_width = I == 0 ? (L > 0 ? 1 : 0) : I;
  int used = integer_width + (field.has_point ? 1 : 0) + R + (decimal.negative ? 1 : 0);
  std::string text;
  text.reserve(picture.size() + static_cast<std::size_t>(W - (L + R)) + 2);
  text.append(picture.substr(0, field.start));
  if (marked) text += kOverflowMark;
  if (W > used) text.append(static_cast<std::size_t>(W - used), ' ');
  if (decimal.negative) text += '-';
  if (I == 0) {
    if (L > 0) text += '0';
  } else {
    text.append(field_digits, 0, static_cast<std::size_t>(I));
  }
  if (field.has_point) text += '.';
  text.append(field_digits, static_cast<std::size_t>(I), static_cast<std::size_t>(R));
  text.append(picture.substr(field.end, parsed.literals_end - field.end));
  return text;
}

void WritePicture(std::int16_t channel, std::string_view picture, Extended x) {
  CountServiceCall();
  NoteArithmetic();
  // Every call names its picture, so each value is formatted from the
  // picture's start; no position is carried from one call to the next.
  char text[kShortPictureLimit];
  if (std::size_t length = ShortPictureText(picture, x, text)) {
    WriteText(channel, std::string_view(text, length));
  } else {
    WriteText(channel, GeneralPictureText(picture, x));
  }
}

}  // namespace quadsheets
