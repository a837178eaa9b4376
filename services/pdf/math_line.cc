#include "services/pdf/math_line.h"

#include <cstdlib>
#include <cstring>

namespace quadsheets {

namespace {

// Spaces around operators, in ems: the Symbol font's space, so that a run
// of mathematics in that font is one piece of text with its spaces in it.
constexpr double kBinarySpace = 0.25;
constexpr double kRelationSpace = 0.25;
constexpr double kSymbolSpace = 0.25;
// The exponent 2: the superscript two of Times-Roman, which stands raised on
// the line's own baseline. Its digit is 406 of 1000 units high (270 to
// 676), the Symbol font's digits 676: set 7/6 the line's size, it stands
// 70 % as high as the line's digits.
constexpr double kSquaredScale = 7.0 / 6.0;
// The root sign's bar: its height above the baseline and its thickness.
constexpr double kOverlineHeight = 0.78;
constexpr double kOverlineWidth = 0.045;

// The digits of |value| into `out`.
void DigitsOf(long value, char* out) {
  char digits[24];
  int n = 0;
  unsigned long magnitude = static_cast<unsigned long>(std::labs(value));
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = '\0';
}

}  // namespace

void MathLine::Add(PdfFont font, const char* text, double space, bool superscript,
                   bool overline) {
  space += pending_space_;
  std::size_t length = std::strlen(text);
  // A Symbol run that follows another, one space or none after it, goes on
  // in the same piece.
  if (count_ > 0 && font == PdfFont::kSymbol && !superscript && !overline) {
    Run& last = runs_[count_ - 1];
    std::size_t used = std::strlen(last.text);
    bool one_space = space == kSymbolSpace;
    if (last.font == font && !last.superscript && !last.overline && (space == 0 || one_space) &&
        used + length + one_space < kRunCapacity) {
      if (one_space) last.text[used++] = ' ';
      std::memcpy(last.text + used, text, length + 1);
      pending_space_ = 0;
      return;
    }
  }
  if (count_ == kMostRuns || length >= kRunCapacity) std::abort();
  Run& run = runs_[count_++];
  run.font = font;
  run.superscript = superscript;
  run.overline = overline;
  run.space = space;
  pending_space_ = 0;
  std::strcpy(run.text, text);
}

void MathLine::Words(PdfFont font, const char* text, double space) { Add(font, text, space); }

void MathLine::Number(long value) {
  if (value < 0) Add(PdfFont::kSymbol, kSymbolMinus, 0);
  char digits[24];
  DigitsOf(value, digits);
  Add(PdfFont::kSymbol, digits, 0);
}

void MathLine::Factor(long value) {
  if (value >= 0) return Number(value);
  Add(PdfFont::kSymbol, "(", 0);
  Number(value);
  Add(PdfFont::kSymbol, ")", 0);
}

void MathLine::Variable(char letter) {
  char text[2] = {letter, '\0'};
  Add(PdfFont::kVariable, text, 0);
}

void MathLine::Squared() { Add(PdfFont::kRoman, kRomanSquared, 0, true); }

void MathLine::Binary(const char* op) {
  bool relation = std::strcmp(op, "=") == 0 || std::strcmp(op, "\xbb") == 0;
  double space = relation ? kRelationSpace : kBinarySpace;
  if (std::strcmp(op, "-") == 0) op = kSymbolMinus;
  // Every operator in Symbol, "+" and "=" too, whose glyphs there match
  // the minus sign's width and weight: the operator and the numbers either
  // side of it stay one run of text.
  Add(PdfFont::kSymbol, op, space);
  pending_space_ = space;
}

void MathLine::Sign(char sign) {
  if (sign == '-') {
    Add(PdfFont::kSymbol, kSymbolMinus, 0);
  } else if (sign == '+') {
    Add(PdfFont::kSymbol, "+", 0);
  }
}

void MathLine::Root(long value) {
  Add(PdfFont::kSymbol, kSymbolRoot, 0);
  char digits[24];
  DigitsOf(value, digits);
  Add(PdfFont::kSymbol, digits, 0, false, true);
}

void MathLine::Term(bool written, long coefficient, int power, char letter) {
  if (written || power == 0) {
    char digits[24];
    DigitsOf(coefficient, digits);
    Add(PdfFont::kSymbol, digits, 0);
  }
  if (power >= 1) Variable(letter);
  if (power == 2) Squared();
}

void MathLine::Posed(const PosedEquation& eq) {
  for (int t = 0; t < eq.terms; ++t) {
    const PosedTerm& term = eq.term[t];
    bool first_of_side = t == 0 || t == eq.right_from;
    if (t == eq.right_from) Binary("=");
    if (term.sign != 0) {
      if (first_of_side) {
        Sign(term.sign);
      } else {
        Binary(term.sign == '-' ? "-" : "+");
      }
    }
    Term(term.written_coefficient, term.coefficient, term.power, eq.letter);
  }
}

void MathLine::Trinomial(long a, long b, long c, char letter) {
  const long coefficients[3] = {a, b, c};
  bool first = true;
  for (int k = 0; k < 3; ++k) {
    long value = coefficients[k];
    int power = 2 - k;
    if (value == 0) continue;
    if (first) {
      if (value < 0) Sign('-');
    } else {
      Binary(value < 0 ? "-" : "+");
    }
    first = false;
    Term(std::labs(value) != 1, std::labs(value), power, letter);
  }
  if (first) Number(0);
  Binary("=");
  Number(0);
}

double MathLine::Width(PdfCanvas& canvas) const {
  double width = 0;
  for (int i = 0; i < count_; ++i) {
    const Run& run = runs_[i];
    double size = run.superscript ? size_ * kSquaredScale : size_;
    width += run.space * size_ + canvas.TextWidth(run.font, size, run.text);
  }
  return width + pending_space_ * size_;
}

void MathLine::Draw(PdfCanvas& canvas, double x, double y) const {
  // The text first, along one line; the root's bars after it, so that the
  // line is shown without a break.
  double bars[kMostRuns][2];
  int bar_count = 0;
  for (int i = 0; i < count_; ++i) {
    const Run& run = runs_[i];
    double size = run.superscript ? size_ * kSquaredScale : size_;
    x += run.space * size_;
    double advance = canvas.TextWidth(run.font, size, run.text);
    if (run.overline) {
      bars[bar_count][0] = x;
      bars[bar_count++][1] = x + advance;
    }
    canvas.Text(run.font, size, x, y, run.text);
    x += advance;
  }
  double bar = y - kOverlineHeight * size_;
  for (int i = 0; i < bar_count; ++i) {
    canvas.Rule(bars[i][0], bar, bars[i][1], bar, kOverlineWidth * size_, 0);
  }
}

}  // namespace quadsheets
