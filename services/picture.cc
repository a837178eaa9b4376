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

const ParsedPicture& Parse(std::string_view picture) {
  static ParsedPicture last;
  if (last.has_field && last.text == picture) return last;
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

}  // namespace

std::string PictureText(std::string_view picture, Extended x) {
  CountServiceCall();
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
  // Every call names its picture, so each value is formatted from the
  // picture's start; no position is carried from one call to the next.
  WriteText(channel, PictureText(picture, x));
}

}  // namespace quadsheets
