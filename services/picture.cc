#include "services/picture.h"

#include "services/channels.h"
#include "services/decimal_digits.h"
#include "services/failure.h"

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

// The digit at `index` of the digits, extended by zeros on the right.
char DigitAt(const std::string& digits, int index) {
  return static_cast<std::size_t>(index) < digits.size() ? digits[static_cast<std::size_t>(index)]
                                                         : '0';
}

}  // namespace

std::string PictureText(std::string_view picture, Extended x) {
  CountServiceCall();
  DigitField field;
  if (!FindDigitField(picture, &field)) ReportFailure(kInvalidArgument);

  Decimal decimal = DecimalDigits(x, kMostDecimalDigits);
  int L = field.before_point;
  const int R = field.after_point;
  int W = L + R + (field.has_point ? 1 : 0);
  if (decimal.negative) --L;  // the minus sign takes an integer position

  std::string digits(decimal.digits, static_cast<std::size_t>(decimal.count));
  int e = decimal.exponent;
  if (e < 0) {
    digits.insert(0, static_cast<std::size_t>(-e), '0');
    e = 0;
  }
  int I = e;  // integer digits
  bool marked = false;
  if (I > L) {
    W += I - L;
    L = I;
    marked = true;
  }

  // Round on the first digit not shown, carrying leftwards.
  int shown = I + R;
  std::string field_digits;
  field_digits.reserve(static_cast<std::size_t>(shown) + 1);
  for (int i = 0; i < shown; ++i) field_digits += DigitAt(digits, i);
  if (DigitAt(digits, shown) >= '5') {
    if (shown == 0) {
      field_digits = "1";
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

  // Lay the field out from the right.
  std::string laid;  // built right to left
  laid.reserve(static_cast<std::size_t>(W) + 2);
  for (int i = I + R - 1; i >= I; --i) laid += field_digits[static_cast<std::size_t>(i)];
  if (field.has_point) laid += '.';
  if (I == 0) {
    if (L > 0) laid += '0';
  } else {
    for (int i = I - 1; i >= 0; --i) laid += field_digits[static_cast<std::size_t>(i)];
  }
  if (decimal.negative) laid += '-';
  while (static_cast<int>(laid.size()) < W) laid += ' ';

  std::string text(picture.substr(0, field.start));
  if (marked) text += kOverflowMark;
  text.append(laid.rbegin(), laid.rend());
  // The literals after the field, up to the next field or the end.
  std::size_t next = field.end;
  DigitField following;
  std::size_t literals_end = picture.size();
  if (FindDigitField(picture.substr(next), &following)) literals_end = next + following.start;
  text.append(picture.substr(next, literals_end - next));
  return text;
}

void WritePicture(std::int16_t channel, std::string_view picture, Extended x) {
  CountServiceCall();
  // Every call names its picture, so each value is formatted from the
  // picture's start; no position is carried from one call to the next.
  WriteText(channel, PictureText(picture, x));
}

}  // namespace quadsheets
