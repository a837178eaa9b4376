#include "services/pdf/worked_steps.h"

#include <cstring>

namespace quadsheets {

namespace {

constexpr int kSteps = 5;

// The formula of x with `numerator_root` under the root sign, or as a whole
// number when `root_as_number`.
void Fraction(const WorkedSolution& w, bool root_as_number, MathLine* line) {
  line->Words(PdfFont::kSymbol, "(");
  line->Number(-w.b);
  line->Binary(kSymbolPlusMinus);
  if (root_as_number) {
    line->Number(w.root_of_discriminant);
  } else {
    line->Root(w.discriminant);
  }
  line->Words(PdfFont::kSymbol, ")");
  line->Words(PdfFont::kSymbol, "/");
  line->Number(2 * w.a);
}

// The general method's words and formulas, in order; a formula is named by
// its own entry ("=1", "=2", "=3").
constexpr const char* kMethod[] = {"All", "terms", "to",     "the",   "left,", "in",
                                   "lowest", "terms", "with",  "a > 0:", "=1",   "=2",
                                   "=3",  "rounded", "to",   "hundredths."};

}  // namespace

int WorkedStepCount(const WorkedSolution& /*w*/) { return kSteps; }

void WorkedStep(const PosedEquation& eq, const WorkedSolution& w, int k, double size,
                MathLine* line) {
  *line = MathLine(k == 0 ? size + 1 : size);
  switch (k) {
    case 0:  // as posed
      line->Posed(eq);
      return;
    case 1:  // in lowest terms
      line->Words(PdfFont::kSymbol, kSymbolEquivalent);
      line->Space(0.4);
      line->Trinomial(w.a, w.b, w.c, eq.letter);
      return;
    case 2:  // the discriminant
      line->Variable('D');
      line->Binary("=");
      line->Factor(w.b);
      line->Squared();
      line->Binary("-");
      line->Number(4);
      line->Words(PdfFont::kSymbol, kSymbolDot);
      line->Factor(w.a);
      line->Words(PdfFont::kSymbol, kSymbolDot);
      line->Factor(w.c);
      line->Binary("=");
      line->Number(w.discriminant);
      return;
    case 3:  // the formula with the numbers in place
      line->Variable(eq.letter);
      line->Binary("=");
      Fraction(w, false, line);
      if (w.square) {
        line->Binary("=");
        Fraction(w, true, line);
      }
      return;
    default:  // the roots to hundredths, smaller first
      for (int s = 0; s < 2; ++s) {
        if (s == 1) {
          line->Words(PdfFont::kText, "or", 0.5);
          line->Space(0.5);
        }
        line->Variable(eq.letter);
        // Exact only when the root is a whole number of hundredths.
        long numerator = 100 * (-w.b + (s == 0 ? -1 : 1) * w.root_of_discriminant);
        bool exact = w.square && numerator % (2 * w.a) == 0;
        line->Binary(exact ? "=" : "\xbb");
        char text[kFieldCapacity];
        HundredthsText(w.hundredths[s], text);
        const char* digits = text;
        if (digits[0] == '-') {
          line->Sign('-');
          ++digits;
        }
        line->Words(PdfFont::kSymbol, digits);
      }
      return;
  }
}

int MethodPieceCount() { return static_cast<int>(sizeof kMethod / sizeof kMethod[0]); }

void MethodPiece(int k, double size, MathLine* line) {
  *line = MathLine(size);
  const char* piece = kMethod[k];
  if (std::strcmp(piece, "=1") == 0) {
    line->Variable('a');
    line->Variable('x');
    line->Squared();
    line->Binary("+");
    line->Variable('b');
    line->Variable('x');
    line->Binary("+");
    line->Variable('c');
    line->Binary("=");
    line->Number(0);
    line->Words(PdfFont::kText, ";", 0);
  } else if (std::strcmp(piece, "=2") == 0) {
    line->Variable('D');
    line->Binary("=");
    line->Variable('b');
    line->Squared();
    line->Binary("-");
    line->Number(4);
    line->Variable('a');
    line->Variable('c');
    line->Words(PdfFont::kText, ";", 0);
  } else if (std::strcmp(piece, "=3") == 0) {
    line->Variable('x');
    line->Binary("=");
    line->Words(PdfFont::kSymbol, "(");
    line->Sign('-');
    line->Variable('b');
    line->Binary(kSymbolPlusMinus);
    line->Words(PdfFont::kSymbol, kSymbolRoot);
    line->Variable('D');
    line->Words(PdfFont::kSymbol, ")/2");
    line->Variable('a');
    line->Words(PdfFont::kText, ",", 0);
  } else {
    line->Words(PdfFont::kText, piece);
  }
}

}  // namespace quadsheets
