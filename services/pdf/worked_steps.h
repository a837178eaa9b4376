// The worked solutions as typeset: each step of a problem's solution
// (services/algebra/solution_steps, the one place that decides what a step
// says) built into a MathLine, how far each step's baseline stands below
// the first's, and the general method stated once above them. Where the
// lines go on a page is typeset_pages.cc's alone.
//
// The equation as posed is set one point larger than the other steps; a
// step with a stacked fraction stands higher and lower than a line of
// text, so it has room above it, and the step after it room below.

#ifndef QUADSHEETS_SERVICES_PDF_WORKED_STEPS_H_
#define QUADSHEETS_SERVICES_PDF_WORKED_STEPS_H_

#include "services/algebra/solution_steps.h"
#include "services/pdf/math_line.h"

namespace quadsheets {

// The number of lines of the solution `steps`.
int WorkedStepCount(const SolutionSteps& steps);

// How the steps stand: lines `leading` points apart, a stacked fraction's
// numerator and denominator baselines `apart` points apart and at least
// that far from the baselines of the lines above and below.
struct StepSpacing {
  double leading, apart;
};

// Builds line `k` of `steps` into `line`, at `size` points (the equation
// as posed at size + 1). REQUIRES: 0 <= k < WorkedStepCount(steps).
void WorkedStep(const SolutionSteps& steps, int k, double size, const StepSpacing& spacing,
                MathLine* line);

// How far line `k`'s baseline stands below line 0's. REQUIRES: 0 <= k <
// WorkedStepCount(steps).
double WorkedStepDrop(const SolutionSteps& steps, int k, const StepSpacing& spacing);

// How far the last line's denominator, if it has one, stands below its
// baseline beyond a line's usual depth.
double WorkedStepsExtraDepth(const SolutionSteps& steps, const StepSpacing& spacing);

// The general method, in pieces a heading may break a line between (a word
// or a formula each), the discriminant's name Δ defined among them: how
// many, and piece `k` built at `size`.
int MethodPieceCount();
void MethodPiece(int k, double size, MathLine* line);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_PDF_WORKED_STEPS_H_
