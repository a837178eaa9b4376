// A worked solution's step written as text, for the tests that compare
// steps: the minus sign '-', an exponent after '^', a stacked fraction
// "{numerator/denominator}", a surd "6√3". Where a step's plain form and its
// form read back from a page differ, a spelling says which to write.

#ifndef QUADSHEETS_TESTS_STEP_TEXT_H_
#define QUADSHEETS_TESTS_STEP_TEXT_H_

#include <string>

#include "services/algebra/solution_steps.h"

namespace quadsheets_test {

struct StepSpelling {
  const char* delta;            // the discriminant's letter
  bool root_of_ratio_bracketed;  // "√(3/4)", else "√3/4"
  const char* or_word;          // between two roots
};

// The plain form: Greek capital delta, "√(3/4)", " or ".
inline constexpr StepSpelling kPlainStep = {"\u0394", true, " or "};
// As a page's words join without spaces (pdftotext writes the Symbol
// font's delta as the increment sign U+2206, and a root's bar, drawn over
// the ratio, as nothing).
inline constexpr StepSpelling kPageStep = {"\u2206", false, "or"};

std::string StepText(const quadsheets::SolutionStep& step, const StepSpelling& spelling);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_STEP_TEXT_H_
