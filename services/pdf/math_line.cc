#include "services/pdf/math_line.h"

#include <cstdlib>
#include <cstdio>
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
// A stacked fraction: its bar's height above the baseline (the minus sign's
// middle), the room at either end of the bar, and its thickness.
constexpr double kFractionAxis = 0.26;
constexpr double kFractionPadding = 0.12;
constexpr double kFractionBarWidth = 0.05;
// Symbol codes the steps use besides pdf_canvas.h's.
constexpr char kSymbolTimes[] = "\xb4";
constexpr char kSymbolApprox[] = "\xbb";
constexpr char kSymbolArrow[] = "\xae";
constexpr char kSymbolDelta[] = "D";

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
  const Place place = superscript ? Place::kRaised : place_;
  // A Symbol run that follows another in the same place, one space or none
  // after it, goes on in the same piece.
  if (count_ > 0 && font == PdfFont::kSymbol && !superscript && !overline) {
    Run& last = runs_[count_ - 1];
    std::size_t used = std::strlen(last.text);
    bool one_space = space == kSymbolSpace;
    if (last.font == font && last.place == place && last.fraction == fractions_ &&
        !last.overline && (space == 0 || one_space) && used + length + one_space < kRunCapacity) {
      if (one_space) last.text[used++] = ' ';
      std::memcpy(last.text + used, text, length + 1);
      pending_space_ = 0;
      return;
    }
  }
  if (count_ == kMostRuns || length >= kRunCapacity) std::abort();
  Run& run = runs_[count_++];
  run.font = font;
  run.place = place;
  run.fraction = fractions_;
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

void MathLine::Over() {
  ++fractions_;
  place_ = Place::kOver;
}

void MathLine::Under() {
  place_ = Place::kUnder;
  pending_space_ = 0;
}

void MathLine::EndFraction() { place_ = Place::kLine; }

void MathLine::Item(const MathItem& item) {
  char text[kRunCapacity];
  switch (item.kind) {
    case MathKind::kNumber:
      return Number(item.value);
    case MathKind::kDecimal: {
      if (item.value < 0) Sign('-');
      long magnitude = std::labs(item.value);
      long scale = item.places == 3 ? 1000 : 100;
      char whole[24];
      DigitsOf(magnitude / scale, whole);
      std::snprintf(text, sizeof text, "%s.%0*ld", whole, item.places, magnitude % scale);
      return Add(PdfFont::kSymbol, text, 0);
    }
    case MathKind::kRatio:
      std::snprintf(text, sizeof text, "%ld/%ld", item.value, item.under);
      return Add(PdfFont::kSymbol, text, 0);
    case MathKind::kSurd:
      if (item.value != 1) Number(item.value);
      Root(item.radicand);
      if (item.under != 1) {
        std::snprintf(text, sizeof text, "/%ld", item.under);
        Add(PdfFont::kSymbol, text, 0);
      }
      return;
    case MathKind::kRootOfRatio:
      Add(PdfFont::kSymbol, kSymbolRoot, 0);
      std::snprintf(text, sizeof text, "%ld/%ld", item.value, item.under);
      return Add(PdfFont::kSymbol, text, 0, false, true);
    case MathKind::kLetter:
      return Variable(item.letter);
    case MathKind::kDelta:
      return Add(PdfFont::kSymbol, kSymbolDelta, 0);
    case MathKind::kSign:
      return Sign(item.letter);
    case MathKind::kSignPlusMinus:
      return Add(PdfFont::kSymbol, kSymbolPlusMinus, 0);
    case MathKind::kPlus:
      return Binary("+");
    case MathKind::kMinus:
      return Binary("-");
    case MathKind::kPlusMinus:
      return Binary(kSymbolPlusMinus);
    case MathKind::kTimes:
      return Binary(kSymbolTimes);
    case MathKind::kSquared:
      return Squared();
    case MathKind::kOpen:
      return Add(PdfFont::kSymbol, "(", 0);
    case MathKind::kClose:
      return Add(PdfFont::kSymbol, ")", 0);
    case MathKind::kFractionOver:
      return Over();
    case MathKind::kFractionUnder:
      return Under();
    case MathKind::kFractionEnd:
      return EndFraction();
    case MathKind::kEquals:
      return Binary("=");
    case MathKind::kApprox:
      return Binary(kSymbolApprox);
    case MathKind::kRoundsTo:
      return Binary(kSymbolArrow);
    case MathKind::kOr:
      Words(PdfFont::kText, "or", 0.5);
      return Space(0.5);
  }
}

void MathLine::Step(const SolutionStep& step) {
  for (int i = 0; i < step.count; ++i) Item(step.item[i]);
}

double MathLine::Arrange(PdfCanvas& canvas, double origin, Placed* placed) const {
  double x = origin;
  for (int i = 0; i < count_;) {
    const Run& run = runs_[i];
    if (run.place == Place::kLine || run.place == Place::kRaised) {
      double size = run.place == Place::kRaised ? size_ * kSquaredScale : size_;
      x += run.space * size_;
      placed->x[i] = x;
      placed->drop[i] = 0;  // the superscript two stands raised in its own glyph
      x += canvas.TextWidth(run.font, size, run.text);
      ++i;
      continue;
    }
    // A stacked fraction: its runs from i to end, the numerator's first.
    x += run.space * size_;
    int end = i;
    double width[2] = {0, 0};  // of the numerator and the denominator
    int first_under = -1;
    for (; end < count_ && runs_[end].fraction == run.fraction &&
           (runs_[end].place == Place::kOver || runs_[end].place == Place::kUnder);
         ++end) {
      const Run& part = runs_[end];
      const int k = part.place == Place::kUnder;
      if (k == 1 && first_under < 0) first_under = end;
      const bool first_of_part = end == i || end == first_under;
      placed->x[end] = width[k] + (first_of_part ? 0 : part.space * size_);
      width[k] = placed->x[end] + canvas.TextWidth(part.font, size_, part.text);
      placed->drop[end] = (k == 1 ? 1 - kNumeratorShare : -kNumeratorShare) * stack_apart_ * size_;
    }
    const double padding = kFractionPadding * size_;
    const double bar = (width[0] > width[1] ? width[0] : width[1]) + 2 * padding;
    for (int j = i; j < end; ++j) {
      const int k = runs_[j].place == Place::kUnder;
      placed->x[j] += x + padding + (bar - 2 * padding - width[k]) / 2;
    }
    placed->bar[placed->bars][0] = x;
    placed->bar[placed->bars++][1] = x + bar;
    x += bar;
    i = end;
  }
  return x - origin + pending_space_ * size_;
}

double MathLine::Width(PdfCanvas& canvas) const {
  Placed placed;
  return Arrange(canvas, 0, &placed);
}

void MathLine::Draw(PdfCanvas& canvas, double x, double y) const {
  // The text first, along one line; the root's and the fractions' bars
  // after it, so that the line is shown without a break.
  Placed placed;
  Arrange(canvas, x, &placed);
  for (int i = 0; i < count_; ++i) {
    const Run& run = runs_[i];
    double size = run.place == Place::kRaised ? size_ * kSquaredScale : size_;
    canvas.Text(run.font, size, placed.x[i], y + placed.drop[i], run.text);
  }
  for (int i = 0; i < count_; ++i) {
    const Run& run = runs_[i];
    if (!run.overline) continue;
    double left = placed.x[i];
    double right = left + canvas.TextWidth(run.font, size_, run.text);
    double bar = y + placed.drop[i] - kOverlineHeight * size_;
    canvas.Rule(left, bar, right, bar, kOverlineWidth * size_, 0);
  }
  for (int i = 0; i < placed.bars; ++i) {
    double bar = y - kFractionAxis * size_;
    canvas.Rule(placed.bar[i][0], bar, placed.bar[i][1], bar, kFractionBarWidth * size_, 0);
  }
}

}  // namespace quadsheets
