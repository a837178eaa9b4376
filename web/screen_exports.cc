// What the page calls in the program's WebAssembly besides its main: a
// sheet's text, as the run wrote it, shown on screen and a pupil's answers
// to it marked (services/screen). Each call reads the text anew, so the
// page hands in the file it got from the program and nothing else.
//
//   const char* quadsheets_sheet_view(const char* text, int length)
//     the sheet's HTML, or "" when the text is no sheet
//   const char* quadsheets_mark_sheet(const char* text, int length, const char* answers)
//     answers: the 36 fields in order, each ended by '\n'; returns the
//     score, a space and one character an answer ('1' right, '0' wrong),
//     or "" when the text is no sheet or the answers are not 36
// The returned text stays valid until the next call.

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "services/algebra/set_content.h"
#include "services/screen/sheet_view.h"

namespace {

std::string returned;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* quadsheets_sheet_view(const char* text, int length) {
  quadsheets::SheetContent sheet;
  returned.clear();
  if (quadsheets::ReadSheet(std::string_view(text, static_cast<std::size_t>(length)), &sheet)) {
    returned = quadsheets::SheetViewHtml(sheet);
  }
  return returned.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* quadsheets_mark_sheet(const char* text, int length, const char* answers) {
  quadsheets::SheetContent sheet;
  returned.clear();
  if (!quadsheets::ReadSheet(std::string_view(text, static_cast<std::size_t>(length)), &sheet)) {
    return returned.c_str();
  }
  std::string_view fields[quadsheets::kSheetAnswers];
  std::string_view rest(answers);
  for (std::string_view& field : fields) {
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return returned.c_str();
    field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  if (!rest.empty()) return returned.c_str();
  const quadsheets::SheetMarks marks = quadsheets::MarkSheet(sheet, fields);
  returned = std::to_string(marks.score) + " ";
  for (const quadsheets::ProblemMarks& problem : marks.problems) {
    for (bool right : problem.right) returned += right ? '1' : '0';
  }
  return returned.c_str();
}

}  // extern "C"
