// The one rule of what counts as a right answer, for every place that marks
// a pupil's roots (the on-screen sheets, the quiz file): a root is answered
// right by the key's value, its exact root rounded to hundredths with ties
// to the even hundredth; and where the exact root lies exactly halfway
// between two hundredths (a tie), also by the value rounded half away from
// zero, as pupils are taught to round (9/8 = 1.125: the key's 1.12 and the
// half-up 1.13; -9/8: -1.12 and -1.13; 1.135: the key's 1.14 alone).
//
// A pupil's answer is read as a pupil writes it: an optional sign ('+',
// '-' or the minus sign U+2212), digits with a decimal point or comma
// (".50", "0,5" and "-0.50" alike), spaces around it ignored. It must equal
// an accepted value exactly: "0.504" is not 0.50, "0.500" is.
//
// Everything here is whole-number arithmetic on the worked solution; it
// never allocates.

#ifndef QUADSHEETS_SERVICES_ALGEBRA_MARKING_H_
#define QUADSHEETS_SERVICES_ALGEBRA_MARKING_H_

#include <string_view>

#include "services/algebra/worked_solution.h"

namespace quadsheets {

// One root of a problem as the rule sees it, in hundredths.
struct RootAnswer {
  long key = 0;      // the key's value
  bool tie = false;  // the exact root lies halfway between two hundredths
  long half_up = 0;  // at a tie, rounded half away from zero; else the key's
};

// REQUIRES: 0 <= which <= 1 (0: the smaller root, as the key's first row).
RootAnswer AnswerOfRoot(const WorkedSolution& solution, int which);

// Whether `hundredths` answers `root` right.
bool Accepts(const RootAnswer& root, long hundredths);

// Reads a pupil's answer into hundredths. Returns false when `text` is not
// a number as described above, or is not a whole number of hundredths.
bool ReadPupilAnswer(std::string_view text, long* hundredths);

// The marks of one problem: its two answers matched against its two roots
// together, in whichever order earns more, so that one root typed twice
// earns one mark, not two (unless the two roots are one).
struct ProblemMarks {
  bool right[2] = {false, false};  // answer 0 and answer 1
  int marks = 0;                   // 0, 1 or 2
};

ProblemMarks MarkProblem(const WorkedSolution& solution, std::string_view first,
                         std::string_view second);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ALGEBRA_MARKING_H_
