#include "services/pdf/worked_steps.h"

#include <cstring>

namespace quadsheets {

namespace {

// A stacked fraction's line: the room above its baseline's usual leading
// (so that its numerator stands `apart` below the line above) and below
// it (so that the line below stands `apart` under its denominator).
double RoomAbove(const StepSpacing& s) {
  double room = MathLine::kNumeratorShare * s.apart + s.apart - s.leading;
  return room > 0 ? room : 0;
}
double RoomBelow(const StepSpacing& s) {
  double room = (1 - MathLine::kNumeratorShare) * s.apart + s.apart - s.leading;
  return room > 0 ? room : 0;
}

bool Stacked(const SolutionStep& step) {
  for (int i = 0; i < step.count; ++i) {
    if (step.item[i].kind == MathKind::kFractionOver) return true;
  }
  return false;
}

// The general method's words and formulas, in order; a formula is named by
// its own entry ("=1", "=2", "=3").
constexpr const char* kMethod[] = {"All",   "terms", "to", "the",          "left,", "in",
                                   "lowest", "terms", "with", "=1",        "=2",    "the",
                                   "discriminant", "=3",  "roots", "to", "hundredths."};

}  // namespace

int WorkedStepCount(const SolutionSteps& steps) { return steps.count; }

void WorkedStep(const SolutionSteps& steps, int k, double size, const StepSpacing& spacing,
                MathLine* line) {
  *line = MathLine(k == 0 ? size + 1 : size);
  line->StackApart(spacing.apart / line->Size());
  line->Step(steps.step[k]);
}

double WorkedStepDrop(const SolutionSteps& steps, int k, const StepSpacing& spacing) {
  double drop = 0;
  for (int i = 1; i <= k; ++i) {
    drop += spacing.leading;
    if (Stacked(steps.step[i])) drop += RoomAbove(spacing);
    if (Stacked(steps.step[i - 1])) drop += RoomBelow(spacing);
  }
  return drop;
}

double WorkedStepsExtraDepth(const SolutionSteps& steps, const StepSpacing& spacing) {
  if (steps.count == 0 || !Stacked(steps.step[steps.count - 1])) return 0;
  return (1 - MathLine::kNumeratorShare) * spacing.apart;
}

int MethodPieceCount() { return static_cast<int>(sizeof kMethod / sizeof kMethod[0]); }

void MethodPiece(int k, double size, MathLine* line) {
  *line = MathLine(size);
  const char* piece = kMethod[k];
  if (std::strcmp(piece, "=1") == 0) {
    line->Variable('a');
    line->Binary(">");
    line->Number(0);
    line->Words(PdfFont::kText, ":", 0);
  } else if (std::strcmp(piece, "=2") == 0) {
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
  } else if (std::strcmp(piece, "=3") == 0) {
    // The discriminant's name, once: the steps write only its value.
    line->Words(PdfFont::kSymbol, "D");  // the Symbol font's capital delta
    line->Binary("=");
    line->Variable('b');
    line->Squared();
    line->Binary("-");
    line->Number(4);
    line->Variable('a');
    line->Variable('c');
    line->Words(PdfFont::kText, ";", 0);
  } else {
    line->Words(PdfFont::kText, piece);
  }
}

}  // namespace quadsheets
