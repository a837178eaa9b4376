#include "services/text/number_text.h"

#include <cstring>

#include "services/arithmetic/arithmetic.h"
#include "services/channels/channels.h"
#include "services/text/decimal_digits.h"
#include "services/text/digit_pairs.h"
#include "services/host/failure.h"
#include "services/arithmetic/single_bits.h"

namespace quadsheets {

namespace {

constexpr int kValueDigits = 7;

void AppendExponent(std::string& text, char sign, int exponent) {
  text += 'E';
  text += sign;
  text += std::to_string(exponent);
}

}  // namespace

std::string ValueText(Extended x) {
  CountServiceCall();
  NoteArithmetic();
  char text[kShortValueLimit];
  if (std::size_t length = ShortValueText(x, text)) return std::string(text, length);
  return GeneralValueText(x);
}

namespace {

// The digits of a whole number of magnitude up to kLargestShortWhole.
std::size_t WholeDigits(std::uint32_t magnitude, char* digits) {
  // Every coefficient has one or two digits.
  if (magnitude < 10) {
    digits[0] = static_cast<char>('0' + magnitude);
    return 1;
  }
  if (magnitude < 100) {
    std::memcpy(digits, kDigitPairs[magnitude].data(), 2);
    return 2;
  }
  std::size_t length = 1;
  for (std::uint32_t power = 10; power <= magnitude; power *= 10) ++length;
  for (std::size_t i = length; i > 0; --i, magnitude /= 10) {
    digits[i - 1] = static_cast<char>('0' + magnitude % 10);
  }
  return length;
}

// Its text: the sign position, then the digits.
std::size_t WholeText(std::uint32_t magnitude, bool negative, char text[kShortValueLimit]) {
  text[0] = negative ? '-' : ' ';
  return 1 + WholeDigits(magnitude, text + 1);
}

// A stored single's whole number in the short domain, as its magnitude and
// sign; false for any other single.
bool ShortSingleWhole(float x, std::uint32_t* magnitude, bool* negative) {
  std::int32_t whole;
  if (!WholeNumberOfSingle(x, &whole) || whole < -kLargestShortWhole ||
      whole > kLargestShortWhole) {
    return false;
  }
  // Zero of either sign is not negative, as the widened value's text.
  *negative = whole < 0;
  *magnitude = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
  return true;
}

}  // namespace

std::size_t ShortValueText(Extended x, char text[kShortValueLimit]) {
  std::int32_t whole;
  if (!WholeNumberOf(x, &whole) || whole < -kLargestShortWhole || whole > kLargestShortWhole) {
    return 0;
  }
  return WholeText(static_cast<std::uint32_t>(whole < 0 ? -whole : whole), whole < 0, text);
}

std::size_t ShortSingleText(float x, char text[kShortValueLimit]) {
  std::uint32_t magnitude;
  bool negative;
  return ShortSingleWhole(x, &magnitude, &negative) ? WholeText(magnitude, negative, text) : 0;
}

std::size_t ShortSingleDigits(float x, char digits[kShortValueLimit]) {
  std::uint32_t magnitude;
  bool negative;
  return ShortSingleWhole(x, &magnitude, &negative) ? WholeDigits(magnitude, digits) : 0;
}

// Out of line, so that the short path stays small.
[[gnu::noinline]] std::string GeneralValueText(Extended x) {
  Decimal decimal = DecimalDigits(x, kValueDigits);
  std::string text(1, decimal.negative ? '-' : ' ');
  int m = kValueDigits;
  while (m > 0 && decimal.digits[m - 1] == '0') --m;
  if (m == 0) return " 0";
  const char* d = decimal.digits;
  int t = decimal.exponent - m;  // the power of ten of the last kept digit
  if (t >= 0 && m + t <= kValueDigits) {
    text.append(d, static_cast<std::size_t>(m));
    text.append(static_cast<std::size_t>(t), '0');
  } else if (t < 0 && -t <= kValueDigits) {
    int f = -t;  // digits after the point
    if (m > f) {
      text.append(d, static_cast<std::size_t>(m - f));
      text += '.';
      text.append(d + (m - f), static_cast<std::size_t>(f));
    } else {
      text += '.';
      text.append(static_cast<std::size_t>(f - m), '0');
      text.append(d, static_cast<std::size_t>(m));
    }
  } else {
    text += d[0];
    if (m > 1) {
      text += '.';
      text.append(d + 1, static_cast<std::size_t>(m - 1));
    }
    if (t > 0) {
      AppendExponent(text, '+', m + t - 1);
    } else {
      AppendExponent(text, '-', -t - m + 1);
    }
  }
  return text;
}

void WriteValue(std::int16_t channel, Extended x) {
  CountServiceCall();
  std::string text = ValueText(x);
  text += ' ';
  WriteText(channel, text);
}

std::string TextFrom(std::string_view text, std::int16_t p) {
  CountServiceCall();
  if (p < 1) ReportFailure(kInvalidArgument);
  std::size_t start = static_cast<std::size_t>(p - 1);
  if (start >= text.size()) return std::string();
  return std::string(text.substr(start));
}

}  // namespace quadsheets
