#include "services/pdf/typeset_pages.h"

#include <cstdio>
#include <cstdlib>

#include "services/pdf/math_line.h"
#include "services/algebra/marking.h"
#include "services/algebra/solution_steps.h"
#include "services/algebra/worked_solution.h"

namespace quadsheets {

namespace {

// The heading, on every page: its title line and the line under it.
constexpr double kTitleBaseline = 14;
constexpr double kTitleSize = 15;
constexpr double kSubtitleSize = 13;
constexpr double kNoteSize = 10;
constexpr double kSecondBaseline = 30;
constexpr double kSecondSize = 10;
constexpr double kHeadingRule = 34;
constexpr double kBodyTop = 35;  // where the problems or the table begin
constexpr char kTitle[] = "Math Quiz";

// A sheet: two columns of nine problems, each row as tall as the page
// allows; the equation on the row's first line, its answer line at the
// column's right, the rest of the row left free to work in.
constexpr int kRowsPerColumn = 9;
constexpr double kGutter = 24;
constexpr double kFirstBaseline = 12.5;  // of a row, below its top
constexpr double kNumberSize = 12;
constexpr double kEquationSize = 11.5;
constexpr double kAnswerSize = 12;
constexpr double kEquationIndent = 26;  // from the column's left, past the number
constexpr char kAnswerBlank[] = "______";
constexpr double kNameRule = 140;

// The key: a column of labels and ten columns of cells.
constexpr double kKeyHeader = 20;
constexpr double kKeyRow = 30;
constexpr double kKeyLabelWidth = 58;
constexpr double kKeyHeaderSize = 9.5;
constexpr double kKeyLabelSize = 11;
constexpr double kKeyRootSize = 10.5;
constexpr double kKeyCellPadding = 12;
constexpr double kBandGray = 0.92;
constexpr double kRuleGray = 0.7;
// A root exactly halfway between two hundredths: the mark after its cell's
// value (the dagger of the text fonts' standard encoding), and the note
// under the table that says what it means.
constexpr char kTieMark[] = "\xb2";
constexpr double kTieMarkGap = 1.5;
constexpr double kTieNoteDrop = 16;
constexpr double kTieNoteSize = 9;
constexpr char kTieNote[] =
    "\xb2 An exact half, rounded to the even hundredth as in the text keys; the answer rounded "
    "half up (1.125 to 1.13) is right too.";

// A worked solution: up to five lines, a stacked fraction's line with room
// above and below it.
constexpr double kSolutionSize = 10;
constexpr double kSolutionLeading = 12.6;
constexpr double kStackedRoomAbove = 4.6;
constexpr double kStackedRoomBelow = 3.4;

// The set and the collection's note, "Set 3" or "Set 3, Seed 2027".
void SetNote(int set, const char* note, char* out, std::size_t size) {
  if (note[0] != '\0') {
    std::snprintf(out, size, "Set %d, %s", set, note);
  } else {
    std::snprintf(out, size, "Set %d", set);
  }
}

// The title line: "Math Quiz", what the page is, and `note` after it or at
// the line's right end; then the rule under the heading. Returns where the
// title's words end.
double DrawTitle(PdfCanvas& canvas, const char* what, const char* note, bool note_at_right) {
  canvas.Text(PdfFont::kBold, kTitleSize, 0, kTitleBaseline, kTitle);
  double x = canvas.TextWidth(PdfFont::kBold, kTitleSize, kTitle) + 12;
  canvas.Text(PdfFont::kText, kSubtitleSize, x, kTitleBaseline, what);
  x += canvas.TextWidth(PdfFont::kText, kSubtitleSize, what) + 14;
  double note_width = canvas.TextWidth(PdfFont::kText, kNoteSize, note);
  if (note_at_right) x = canvas.Width() - note_width;
  canvas.Text(PdfFont::kText, kNoteSize, x, kTitleBaseline, note);
  canvas.Rule(0, kHeadingRule, canvas.Width(), kHeadingRule, 0.6, 0);
  return x + note_width;
}

// The left edge of column `column` (0 or 1) and the width of each.
double ColumnLeft(const PdfCanvas& canvas, int column) {
  return column * (canvas.Width() + kGutter) / 2;
}
double ColumnWidth(const PdfCanvas& canvas) { return (canvas.Width() - kGutter) / 2; }

// The height of a row of problems.
double RowPitch(const PdfCanvas& canvas) { return (canvas.Height() - kBodyTop) / kRowsPerColumn; }

void DrawColumnRule(PdfCanvas& canvas) {
  double middle = canvas.Width() / 2;
  canvas.Rule(middle, kBodyTop + 4, middle, canvas.Height(), 0.5, kRuleGray);
}

// The worked solution of `eq` (solution_steps.h), a line a step from the
// baseline `y` down, the equation as posed a size larger; a line with a
// stacked fraction has room above and below it.
void DrawSolutionSteps(PdfCanvas& canvas, const PosedEquation& eq, double x, double y) {
  SolutionSteps steps;
  WriteSolutionSteps(eq, &steps);
  bool stacked_above = false;
  for (int k = 0; k < steps.count; ++k) {
    MathLine line(k == 0 ? kSolutionSize + 1 : kSolutionSize);
    line.Step(steps.step[k]);
    if (k > 0) {
      y += kSolutionLeading + (line.Stacked() ? kStackedRoomAbove : 0) +
           (stacked_above ? kStackedRoomBelow : 0);
    }
    line.Draw(canvas, x, y);
    stacked_above = line.Stacked();
  }
}

// The problem's number, "7.", at the row's left.
void DrawNumber(PdfCanvas& canvas, int number, double x, double y, double size) {
  char text[8];
  std::snprintf(text, sizeof text, "%d.", number);
  canvas.Text(PdfFont::kBold, size, x, y, text);
}

}  // namespace

int SetPages::PageCount() const { return file_ == TypesetFile::kKey ? 1 : kSetSheets; }

void SetPages::DrawPage(int page, PdfCanvas& canvas) const {
  switch (file_) {
    case TypesetFile::kSheets:
      return DrawSheet(content_.sheets[page], canvas);
    case TypesetFile::kKey:
      return DrawKey(canvas);
    case TypesetFile::kSolutions:
      return DrawSolutions(content_.sheets[page], canvas);
  }
}

void SetPages::DrawSheet(const SheetContent& sheet, PdfCanvas& canvas) const {
  char what[48], note[64];
  std::snprintf(what, sizeof what, "Quadratic Equations #%d", sheet.number);
  SetNote(set_, sheet.note, note, sizeof note);
  DrawTitle(canvas, what, note, false);
  // The name line at the title line's right.
  double rule_left = canvas.Width() - kNameRule;
  double name_width = canvas.TextWidth(PdfFont::kText, kNoteSize + 1, "Name");
  canvas.Text(PdfFont::kText, kNoteSize + 1, rule_left - name_width - 6, kTitleBaseline, "Name");
  canvas.Rule(rule_left, kTitleBaseline + 1.5, canvas.Width(), kTitleBaseline + 1.5, 0.6, 0);
  // The instructions, on one line.
  double x = 0;
  for (const char* words : sheet.instructions) {
    canvas.Text(PdfFont::kText, kSecondSize, x, kSecondBaseline, words);
    x += canvas.TextWidth(PdfFont::kText, kSecondSize, words) +
         canvas.TextWidth(PdfFont::kText, kSecondSize, "  ");
  }
  DrawColumnRule(canvas);
  const double pitch = RowPitch(canvas);
  for (int n = 0; n < kSheetProblems; ++n) {
    const PosedEquation& eq = sheet.problems[n];
    int column = n / kRowsPerColumn;
    double left = ColumnLeft(canvas, column);
    double y = kBodyTop + (n % kRowsPerColumn) * pitch + kFirstBaseline;
    DrawNumber(canvas, eq.number, left, y, kNumberSize);
    MathLine equation(kEquationSize);
    equation.Posed(eq);
    equation.Draw(canvas, left + kEquationIndent, y);
    MathLine answer(kAnswerSize);
    answer.Variable(eq.letter);
    answer.Binary("=");
    answer.Words(PdfFont::kText, kAnswerBlank);
    answer.Words(PdfFont::kText, "or", 0.3);
    answer.Words(PdfFont::kText, kAnswerBlank, 0.3);
    answer.Draw(canvas, left + ColumnWidth(canvas) - answer.Width(canvas), y);
  }
}

void SetPages::DrawKey(PdfCanvas& canvas) const {
  const KeyContent& key = content_.key;
  char what[48], note[64];
  std::snprintf(what, sizeof what, "Answer Key, sheets %d to %d", key.sheet_numbers[0],
                key.sheet_numbers[kSetSheets - 1]);
  SetNote(set_, key.note, note, sizeof note);
  DrawTitle(canvas, what, note, true);
  canvas.Text(PdfFont::kText, kSecondSize, 0, kSecondBaseline,
              "A row for each problem, a column for each sheet; each cell holds both roots, "
              "the smaller above.");
  const double width = canvas.Width();
  const double cell = (width - kKeyLabelWidth) / kSetSheets;
  const double rows_top = kBodyTop + kKeyHeader;
  const double bottom = rows_top + kSheetProblems * kKeyRow;
  // The bands of every other row first, so that the text lies on them.
  for (int n = 1; n < kSheetProblems; n += 2) {
    double middle = rows_top + (n + 0.5) * kKeyRow;
    canvas.Rule(0, middle, width, middle, kKeyRow, kBandGray);
  }
  for (int j = 1; j < kSetSheets; ++j) {
    double x = kKeyLabelWidth + j * cell;
    canvas.Rule(x, kBodyTop, x, bottom, 0.5, kRuleGray);
  }
  canvas.Rule(kKeyLabelWidth, kBodyTop, kKeyLabelWidth, bottom, 0.8, 0);
  canvas.Rule(0, rows_top, width, rows_top, 0.8, 0);
  canvas.Rule(0, bottom, width, bottom, 0.8, 0);
  double header_baseline = kBodyTop + kKeyHeader - 6;
  canvas.Text(PdfFont::kBold, kKeyHeaderSize, 0, header_baseline, "Problem");
  for (int j = 0; j < kSetSheets; ++j) {
    char heading[16];
    std::snprintf(heading, sizeof heading, "Sheet %d", key.sheet_numbers[j]);
    double x = kKeyLabelWidth + j * cell +
               (cell - canvas.TextWidth(PdfFont::kBold, kKeyHeaderSize, heading)) / 2;
    canvas.Text(PdfFont::kBold, kKeyHeaderSize, x, header_baseline, heading);
  }
  const PosedEquation* problems = content_.sheets[0].problems;
  bool ties = false;
  for (int n = 0; n < kSheetProblems; ++n) {
    double top = rows_top + n * kKeyRow;
    double middle = top + kKeyRow / 2;
    DrawNumber(canvas, problems[n].number, 2, middle + 4, kKeyLabelSize);
    MathLine letter(kKeyLabelSize + 1);
    letter.Variable(problems[n].letter);
    letter.Draw(canvas, 26, middle + 4);
    for (int j = 0; j < kSetSheets; ++j) {
      double right = kKeyLabelWidth + (j + 1) * cell - kKeyCellPadding;
      const WorkedSolution solution = SolveEquation(content_.sheets[j].problems[n]);
      for (int row = 0; row < 2; ++row) {
        const char* field = key.roots[n][j][row];
        MathLine root(kKeyRootSize);
        if (field[0] == '-') {
          root.Sign('-');
          ++field;
        }
        root.Words(PdfFont::kSymbol, field);
        double baseline = row == 0 ? middle - 1.5 : middle + 10;
        root.Draw(canvas, right - root.Width(canvas), baseline);
        // An exact half, rounded to the even hundredth: marked, and the
        // mark explained at the page's foot.
        if (AnswerOfRoot(solution, row).tie) {
          canvas.Text(PdfFont::kText, kKeyRootSize, right + kTieMarkGap, baseline, kTieMark);
          ties = true;
        }
      }
    }
  }
  if (ties) {
    canvas.Text(PdfFont::kText, kTieNoteSize, 0, bottom + kTieNoteDrop, kTieNote);
  }
}

void SetPages::DrawSolutions(const SheetContent& sheet, PdfCanvas& canvas) const {
  char what[48], note[64];
  std::snprintf(what, sizeof what, "Worked Solutions, sheet %d", sheet.number);
  SetNote(set_, sheet.note, note, sizeof note);
  DrawTitle(canvas, what, note, true);
  // How every solution begins, and the discriminant's name, once.
  MathLine how(kSecondSize);
  how.Words(PdfFont::kText, "All terms to the left, in lowest terms with");
  how.Space(0.3);
  how.Variable('a');
  how.Binary(">");
  how.Number(0);
  how.Words(PdfFont::kText, ":", 0);
  how.Space(0.3);
  how.Variable('a');
  how.Variable('x');
  how.Squared();
  how.Binary("+");
  how.Variable('b');
  how.Variable('x');
  how.Binary("+");
  how.Variable('c');
  how.Binary("=");
  how.Number(0);
  how.Words(PdfFont::kText, "; the discriminant", 0);
  how.Space(0.3);
  how.Words(PdfFont::kSymbol, "D");
  how.Binary("=");
  how.Variable('b');
  how.Squared();
  how.Binary("-");
  how.Number(4);
  how.Variable('a');
  how.Variable('c');
  how.Words(PdfFont::kText, "; roots to hundredths.", 0);
  how.Draw(canvas, 0, kSecondBaseline);
  DrawColumnRule(canvas);
  const double pitch = RowPitch(canvas);
  for (int n = 0; n < kSheetProblems; ++n) {
    const PosedEquation& eq = sheet.problems[n];
    double left = ColumnLeft(canvas, n / kRowsPerColumn);
    double y = kBodyTop + (n % kRowsPerColumn) * pitch + kFirstBaseline;
    DrawNumber(canvas, eq.number, left, y, kSolutionSize + 1);
    DrawSolutionSteps(canvas, eq, left + kEquationIndent, y);
  }
}

}  // namespace quadsheets
