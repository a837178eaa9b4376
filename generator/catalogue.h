// The eighteen problem forms, as data. Every problem block has one shape
// (see generator/layout.h); a form fills its slots:
//   - the exponent line: a count of spaces, then "2", which then stands just
//     after the letter of the squared term on the line below;
//   - the coefficient setup: draws and assignments, run in order, each draw
//     taking values of the one stream;
//   - the problem line: the label (problem number, ".", spaces, letter, "="
//     and fourteen spaces, then a tail), then items that are either literal
//     texts or NumText of a coefficient, written with nothing between them;
//   - the two key values: a root function of three arguments (a coefficient,
//     or its negation), or the constant 0. The first key row always holds
//     the smaller root.

#ifndef QUADSHEETS_GENERATOR_CATALOGUE_H_
#define QUADSHEETS_GENERATOR_CATALOGUE_H_

#include <array>
#include <string_view>

#include "services/arithmetic/extended.h"

namespace quadsheets {

enum class Coefficient : unsigned char { kNone, kA, kB, kC };

// A coefficient, possibly negated, as a root argument.
struct Operand {
  Coefficient coefficient;
  bool negated;
  constexpr Operand operator-() const { return {coefficient, !negated}; }
};

// A problem-line item: a literal text, or NumText of a coefficient.
struct LineItem {
  std::string_view text;
  Coefficient number = Coefficient::kNone;
};

// A key value: root(a, b, c), or the constant 0 when root is null.
struct KeyValue {
  float (*root)(float, float, float);
  Operand a, b, c;
};

using SetupStep = void (*)();

inline constexpr int kMostSetupSteps = 5;
inline constexpr int kMostLineItems = 6;

struct ProblemForm {
  int exponent_spaces;
  std::array<SetupStep, kMostSetupSteps> setup;  // ends at the first null
  std::string_view label_start;                  // "1.  A=", fourteen spaces follow
  std::string_view label_tail;                   // what the label goes on with
  std::array<LineItem, kMostLineItems> items;    // ends at the first empty item
  KeyValue first_row;
  KeyValue second_row;
};

inline constexpr int kProblemCount = 18;

extern const std::array<ProblemForm, kProblemCount> kProblemCatalogue;

// The current value of a coefficient (0 for kNone).
float CoefficientValue(Coefficient coefficient);

// The value of `key` for the current coefficients: its root function of its
// arguments, evaluated in the order a, b, c, or the constant 0.
float KeyValueOf(const KeyValue& key);

// The assignments of the coefficient setups.
void AIsOne();
void BIsZero();
void CIsZero();
void CIsAB();  // C <- A x B

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_CATALOGUE_H_
