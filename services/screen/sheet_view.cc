/*
 * Turns one sheet's content into the HTML a pupil fills in, and scores the answers that come back.
 * SheetViewHtml has EquationMathMl render each problem and builds the page by appending to one
 * string. MarkSheet solves the same posed equations afresh, so no right answer has to pass through
 * the HTML.
 */
#include "services/screen/sheet_view.h"

#include "services/algebra/worked_solution.h"

namespace quadsheets {
namespace {

constexpr char kMinus[] = "\xE2\x88\x92";  // U+2212
constexpr const char* kRootNames[2] = {"first root", "second root"};

// `text` with the characters that mean something in HTML escaped.
void AppendEscaped(std::string_view text, std::string* out) {
  // Each source character is looked at once, so the ampersand of an entity just written is not
  // escaped again.
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      case '\'': *out += "&#39;"; break;
      default: *out += c;
    }
  }
}

void AppendOperator(const char* op, std::string* out) {
  *out += "<mo>";
  *out += op;
  *out += "</mo>";
}

void AppendVariable(char letter, std::string* out) {
  *out += "<mi>";
  // The length of 1 is given because a lone char has no terminating zero.
  AppendEscaped(std::string_view(&letter, 1), out);
  *out += "</mi>";
}

}  // namespace

std::string EquationMathMl(const PosedEquation& eq) {
  std::string out = "<math>";
  for (int t = 0; t < eq.terms; ++t) {
    const PosedTerm& term = eq.term[t];
    // right_from is the index of the first right-hand term: 2 for "6A² + 3A = 0", whose terms are
    // 0, 1 and 2.
    if (t == eq.right_from) AppendOperator("=", &out);
    // A sign that opens a side is set close to its term, as a prefix.
    const bool opens_side = t == 0 || t == eq.right_from;
    if (term.sign != 0) {
      out += opens_side ? "<mo form=\"prefix\">" : "<mo>";
      out += term.sign == '-' ? kMinus : "+";
      out += "</mo>";
    }
    // A constant has no letter to stand for it, so its number is written even when
    // written_coefficient is false.
    if (term.written_coefficient || term.power == 0) {
      out += "<mn>" + std::to_string(term.coefficient) + "</mn>";
    }
    if (term.power == 2) {
      out += "<msup>";
      AppendVariable(eq.letter, &out);
      out += "<mn>2</mn></msup>";
    } else if (term.power == 1) {
      AppendVariable(eq.letter, &out);
    }
  }
  out += "</math>";
  return out;
}

std::string SheetViewHtml(const SheetContent& sheet) {
  const std::string number = std::to_string(sheet.number);
  std::string out = "<h2 id=\"sheet-heading\">Math Quiz: Unfactorable Quadratic Equations #" + number;
  if (sheet.note[0] != '\0') {
    out += " <span class=\"note\">";
    AppendEscaped(sheet.note, &out);
    out += "</span>";
  }
  out += "</h2>\n<p class=\"instructions\">";
  for (int line = 0; line < 2; ++line) {
    if (line > 0) out += "<br>";
    AppendEscaped(sheet.instructions[line], &out);
  }
  out += "</p>\n<ol class=\"problems\">\n";
  for (int p = 0; p < kSheetProblems; ++p) {
    const PosedEquation& eq = sheet.problems[p];
    const std::string n = std::to_string(eq.number);
    out += "<li class=\"problem\" id=\"problem-" + n + "\"><span class=\"equation\">" +
           EquationMathMl(eq) + "</span><span class=\"answers\">";
    for (int r = 0; r < 2; ++r) {
      // Problem 3 with r = 1 gives "3-2". The label, the input and the mark must share this id, or
      // the label and aria-describedby point at nothing.
      const std::string id = n + "-" + std::to_string(r + 1);
      out += "<span class=\"answer\"><label for=\"answer-" + id + "\"><span class=\"hidden\">Problem " + n +
             ", " + kRootNames[r] + ": </span>";
      out += "<var>";
      AppendEscaped(std::string_view(&eq.letter, 1), &out);
      out += "</var> =</label><input id=\"answer-" + id + "\" name=\"answer-" + id +
             "\" inputmode=\"decimal\" autocomplete=\"off\" spellcheck=\"false\"" +
             " aria-describedby=\"mark-" + id + "\"><span class=\"mark\" id=\"mark-" + id +
             "\"></span></span>";
    }
    out += "</span></li>\n";
  }
  out += "</ol>\n";
  return out;
}

SheetMarks MarkSheet(const SheetContent& sheet, const std::string_view (&answers)[kSheetAnswers]) {
  SheetMarks marks;
  for (int p = 0; p < kSheetProblems; ++p) {
    // Pairs go by array position, not by eq.number: p = 17 reads answers 34 and 35, the last two.
    // The array reference in the signature fixes their count at compile time.
    marks.problems[p] = MarkProblem(SolveEquation(sheet.problems[p]), answers[2 * p], answers[2 * p + 1]);
    marks.score += marks.problems[p].marks;
  }
  return marks;
}

}  // namespace quadsheets
