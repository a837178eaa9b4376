#include "services/quiz/moodle_quiz.h"


#include "services/algebra/marking.h"
#include "services/algebra/worked_solution.h"

namespace quadsheets {

namespace {

// What every name of the file starts with, as the sheets' titles do.
constexpr std::string_view kTitle = "Math Quiz";
constexpr std::string_view kStandardCollection = "standard collection";
// The category's place in the course's question bank, under its top.
constexpr std::string_view kCategoryPath = "$course$/top/";
constexpr std::string_view kSquare = "\xC2\xB2";      // U+00B2 SUPERSCRIPT TWO
constexpr std::string_view kMinus = "\xE2\x88\x92";   // U+2212 MINUS SIGN
constexpr std::string_view kOrder = "Give the smaller root first.";
// Moodle's own default for a question answered again after a wrong try.
constexpr std::string_view kPenalty = "0.3333333";

// `text` appended as the text of an HTML page: '&', '<' and '>' as
// entities, and the braces too, which Moodle would otherwise take for the
// start or end of a blank.
void AppendHtmlText(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '{': *out += "&#123;"; break;
      case '}': *out += "&#125;"; break;
      default: *out += c;
    }
  }
}

// The equation as posed, in plain Unicode text: "6A² + 3A = 0",
// "−2x² − 5x + 3 = 0".
void AppendEquation(const PosedEquation& eq, std::string* html) {
  for (int t = 0; t < eq.terms; ++t) {
    const PosedTerm& term = eq.term[t];
    const bool leads_side = t == 0 || t == eq.right_from;
    if (t == eq.right_from) *html += " = ";
    if (term.sign != 0) {
      std::string_view sign = term.sign == '-' ? kMinus : "+";
      if (leads_side) {
        *html += sign;
      } else {
        *html += ' ';
        *html += sign;
        *html += ' ';
      }
    } else if (!leads_side) {
      *html += " + ";
    }
    if (term.written_coefficient) *html += std::to_string(term.coefficient);
    if (term.power >= 1) *html += eq.letter;
    if (term.power == 2) *html += kSquare;
  }
}

// One NUMERICAL blank: the key's own text, and at a tie the half-up value
// where it is another hundredth (at -0.875 both rules give -0.88).
void AppendBlank(const char* key_text, const RootAnswer& root, std::string* html) {
  *html += "{1:NUMERICAL:=";
  AppendClozeAnswer(key_text, html);
  *html += ':';
  *html += kBlankTolerance;
  if (root.tie && root.half_up != root.key) {
    char half_up[kFieldCapacity];
    HundredthsText(root.half_up, half_up);
    *html += "~=";
    AppendClozeAnswer(half_up, html);
    *html += ':';
    *html += kBlankTolerance;
  }
  *html += '}';
}

// "Quadratic Equations #37" and the collection's note after a comma.
std::string SheetName(const SheetContent& sheet) {
  std::string name = "Quadratic Equations #" + std::to_string(sheet.number);
  if (sheet.note[0] != '\0') name += std::string(", ") + sheet.note;
  return name;
}

// The question text of sheet `j` of `set`, as HTML; false when a key field
// is not the value of its equation.
bool AppendQuestionText(const SetContent& set, int j, std::string* html) {
  const SheetContent& sheet = set.sheets[j];
  *html += "<p><b>";
  AppendHtmlText(kTitle, html);
  *html += ": Quadratic Equations #" + std::to_string(sheet.number) + "</b>";
  if (sheet.note[0] != '\0') {
    *html += "<br>";
    AppendHtmlText(sheet.note, html);
  }
  *html += "</p>\n<p>";
  for (const char* line : sheet.instructions) {
    AppendHtmlText(line, html);
    *html += "<br>";
  }
  AppendHtmlText(kOrder, html);
  *html += "</p>\n";
  for (int n = 0; n < kSheetProblems; ++n) {
    const PosedEquation& eq = sheet.problems[n];
    const WorkedSolution solution = SolveEquation(eq);
    *html += "<p>" + std::to_string(eq.number) + ". ";
    AppendEquation(eq, html);
    for (int row = 0; row < 2; ++row) {
      const char* key_text = set.key.roots[n][j][row];
      const RootAnswer root = AnswerOfRoot(solution, row);
      long key_value = 0;
      if (!ReadPupilAnswer(key_text, &key_value) || key_value != root.key) return false;
      *html += row == 0 ? "<br>smaller root: " : ", larger root: ";
      *html += eq.letter;
      *html += " = ";
      AppendBlank(key_text, root, html);
    }
    *html += "</p>\n";
  }
  return true;
}

}  // namespace

void AppendXmlText(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      default: *out += c;
    }
  }
}

void AppendClozeAnswer(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '}': case '#': case '~': case '/': case '"': case '\\':
        *out += '\\';
        [[fallthrough]];
      default:
        *out += c;
    }
  }
}

void BeginMoodleQuiz(std::string_view category, std::string* xml) {
  *xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
  *xml += "  <question type=\"category\">\n    <category>\n      <text>";
  std::string name(kTitle);
  name += ", ";
  name += category.empty() ? kStandardCollection : category;
  // A slash in a category's name is written twice; one alone separates
  // categories.
  std::string path(kCategoryPath);
  for (char c : name) {
    path += c;
    if (c == '/') path += c;
  }
  AppendXmlText(path, xml);
  *xml += "</text>\n    </category>\n  </question>\n";
}

bool AddSetQuestions(const SetContent& set, std::string* xml) {
  std::string questions;
  for (int j = 0; j < kSetSheets; ++j) {
    std::string html;
    if (!AppendQuestionText(set, j, &html)) return false;
    questions += "  <question type=\"cloze\">\n    <name>\n      <text>";
    AppendXmlText(SheetName(set.sheets[j]), &questions);
    questions += "</text>\n    </name>\n    <questiontext format=\"html\">\n      <text>";
    AppendXmlText(html, &questions);
    questions += "</text>\n    </questiontext>\n";
    questions += "    <generalfeedback format=\"html\">\n      <text></text>\n    </generalfeedback>\n";
    questions += "    <penalty>";
    questions += kPenalty;
    questions += "</penalty>\n    <hidden>0</hidden>\n  </question>\n";
  }
  *xml += questions;
  return true;
}

void EndMoodleQuiz(std::string* xml) { *xml += "</quiz>\n"; }

}  // namespace quadsheets
