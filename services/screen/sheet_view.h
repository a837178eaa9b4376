// A sheet on screen: the HTML of one sheet as a pupil works it in a page
// (its heading, its instructions, its eighteen equations in MathML, two
// labelled answer fields each), and the marks of a pupil's answers to it.
// Both read the sheet as the run wrote it (services/algebra/set_content)
// and mark by the one rule of a right answer (services/algebra/marking), so
// the screen shows and accepts exactly what the printed sheet and its key
// do.
//
// The HTML is a fragment for the page to place; every text in it is
// escaped. Answer field n of problem p (both from 1) has the id
// "answer-p-n" and the name the page reads answers by; beside it stands an
// empty element "mark-p-n" where the page says whether it was right.

#ifndef QUADSHEETS_SERVICES_SCREEN_SHEET_VIEW_H_
#define QUADSHEETS_SERVICES_SCREEN_SHEET_VIEW_H_

#include <string>
#include <string_view>

#include "services/algebra/marking.h"
#include "services/algebra/set_content.h"

namespace quadsheets {

inline constexpr int kSheetAnswers = 2 * kSheetProblems;

// The equation `eq` as posed, as one MathML element: its terms in order,
// the minus sign U+2212, a sign that opens a side set as a prefix (close to
// its term), the squared variable as a superscript.
std::string EquationMathMl(const PosedEquation& eq);

// The whole sheet as an HTML fragment (see above).
std::string SheetViewHtml(const SheetContent& sheet);

struct SheetMarks {
  ProblemMarks problems[kSheetProblems];
  int score = 0;  // 0 to kSheetAnswers
};

// Marks `answers`, problem 1's two first, then problem 2's, and so on.
SheetMarks MarkSheet(const SheetContent& sheet, const std::string_view (&answers)[kSheetAnswers]);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_SCREEN_SHEET_VIEW_H_
