// What the worked solutions say, line by line, as typeset: the steps of one
// problem's solution and the general method stated once above them, each
// built into a MathLine. Where the lines go on a page is typeset_pages.cc's
// alone: these functions decide only what a line contains.
//
// A problem's steps, in order: the equation as posed (one point larger);
// the same equation in lowest terms with a > 0; the discriminant; the
// formula with the numbers in place; both roots to hundredths, smaller
// first ("=" where exact, "≈" where rounded).

#ifndef QUADSHEETS_SERVICES_PDF_WORKED_STEPS_H_
#define QUADSHEETS_SERVICES_PDF_WORKED_STEPS_H_

#include "services/algebra/set_content.h"
#include "services/algebra/worked_solution.h"
#include "services/pdf/math_line.h"

namespace quadsheets {

// The number of lines of `w`'s solution.
int WorkedStepCount(const WorkedSolution& w);

// Builds line `k` of the solution `w` of `eq` into `line`, at `size`
// points (the equation as posed at size + 1). REQUIRES: 0 <= k <
// WorkedStepCount(w).
void WorkedStep(const PosedEquation& eq, const WorkedSolution& w, int k, double size,
                MathLine* line);

// The general method, in pieces a heading may break a line between (a word
// or a formula each): how many, and piece `k` built at `size`.
int MethodPieceCount();
void MethodPiece(int k, double size, MathLine* line);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_WORKED_STEPS_H_
