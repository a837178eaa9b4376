// A problem's worked solution as a teacher writes it, as data: a list of
// steps, each one line of mathematical items (numbers, the unknown's letter,
// operators, the exponent 2, surds, stacked fractions, relations, "or"),
// computed once from the equation as posed, with nothing of how a view draws
// them. The typeset PDFs draw these steps; every other view of a set (an
// on-screen page, a quiz file) reads the same steps.
//
// The steps, in order:
//   - the equation as posed;
//   - every term on the left in lowest terms with a positive squared term,
//     a x^2 + b x + c = 0, unless that is the line above;
//   - the method by form: c = 0 factors out the unknown (x(a x + b) = 0, so
//     x = 0 or x = -b/a); b = 0 isolates the square (x^2 = -c/a, so
//     x = +-sqrt(-c/a), simplified); any other uses the quadratic formula
//     with the discriminant Delta = b^2 - 4ac and its square root written out
//     (the whole root where Delta is a square, a simplified surd otherwise);
//   - the roots: a rational root exact in lowest terms before its decimal to
//     hundredths ("=" where that decimal is exact, "≈" where it is rounded),
//     an exact half-hundredth (a tie) with its three-decimal value and then
//     "→" the key's value, rounded to the even hundredth.
// A zero is never written with a sign, a negative number that is a factor
// or a base stands in parentheses, products are written with "×" or by
// juxtaposition, and no step repeats one before it (an equation posed as
// x^2 = 9 goes straight to its roots).
//
// Everything is whole-number arithmetic in fixed arrays (a SolutionSteps is
// some 6 kB): it never allocates, so it may run on any thread; a step that
// would outgrow its array ends the process (no equation the sheets pose
// comes near: the longest step has 28 items, and a solution 5 steps).

#ifndef QUADSHEETS_SERVICES_ALGEBRA_SOLUTION_STEPS_H_
#define QUADSHEETS_SERVICES_ALGEBRA_SOLUTION_STEPS_H_

#include "services/algebra/set_content.h"
#include "services/algebra/worked_solution.h"

namespace quadsheets {

enum class MathKind : unsigned char {
  kNumber,         // `value`, a whole number >= 0 (a sign is an item of its own)
  kDecimal,        // `value` / 10^`places`, |value| with its sign; places 2 or 3
  kRatio,          // `value` / `under`, both > 0, in lowest terms, written inline
  kSurd,           // `value` sqrt(`radicand`) / `under`: no coefficient written when it
                   // is 1, no denominator when `under` is 1 ("6√3", "√6/3", "3√3/2")
  kRootOfRatio,    // sqrt(`value` / `under`), the bar over the whole ratio
  kLetter,         // the unknown, `letter`
  kDelta,          // the discriminant's name
  kSign,           // a sign set close before what follows: `letter` '-' or '+'
  kSignPlusMinus,  // "±" set close before what follows
  kPlus,           // binary operators
  kMinus,
  kPlusMinus,
  kTimes,
  kSquared,        // the exponent 2 of what comes before
  kOpen,           // "(" and ")"
  kClose,
  kFractionOver,   // a stacked fraction: its numerator follows, up to
  kFractionUnder,  // its bar; then its denominator, up to
  kFractionEnd,    // the fraction's end
  kEquals,         // relations
  kApprox,
  kRoundsTo,       // "→": an exact half rounded to the even hundredth
  kOr,             // the word between two statements of roots
};

struct MathItem {
  MathKind kind = MathKind::kNumber;
  char letter = 0;
  int places = 0;
  long value = 0;
  long radicand = 0;
  long under = 1;
};

struct SolutionStep {
  static constexpr int kMostItems = 32;
  int count = 0;
  MathItem item[kMostItems];
};

struct SolutionSteps {
  static constexpr int kMostSteps = 6;
  WorkedSolution solution;  // the numbers the steps are made of
  int count = 0;
  SolutionStep step[kMostSteps];
};

// Writes the steps of `eq`'s worked solution into `steps`.
// REQUIRES: as SolveEquation.
void WriteSolutionSteps(const PosedEquation& eq, SolutionSteps* steps);

// sqrt(n) = outside sqrt(inside) with inside square-free, for n >= 0:
// 108 = 6 sqrt(3), 16 = 4 sqrt(1), 7 = 1 sqrt(7), 0 = 0 sqrt(1).
struct SimplifiedSurd {
  long outside = 0;
  long inside = 1;
};
SimplifiedSurd SimplifySurd(long n);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ALGEBRA_SOLUTION_STEPS_H_
