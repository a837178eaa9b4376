/*
 * Gathers the quiz questions of the sets in memory and writes them out as one file at the end.
 * Each AddSetToMoodleQuiz parses the texts last closed and appends to the string that Questions
 * holds; PlaceMoodleQuiz puts that string between the quiz's opening and ending. It therefore has
 * to be called after the last set was added.
 */
#include "generator/set_moodle.h"

#include <new>
#include <string>
#include <string_view>

#include "generator/collection.h"
#include "generator/layout.h"
#include "generator/state.h"
#include "services/algebra/set_content.h"
#include "services/channels/channels.h"
#include "services/host/failure.h"
#include "services/host/placed_file.h"
#include "services/quiz/moodle_quiz.h"

namespace quadsheets {

namespace {

// The questions of the sets added so far.
std::string& Questions() {
  static std::string* questions = new std::string;
  return *questions;
}

}  // namespace

void AddSetToMoodleQuiz() {
  CountServiceCall();
  // Some 25 kB: not on the stack.
  static SetContent* content = new SetContent;
  std::string_view texts[kSetSheets + 1];
  // Sheet j + 1 goes to index j and the key to index 10, the order ReadSetContent reads them in.
  for (int j = 0; j < kSetSheets; ++j) texts[j] = ClosedText(static_cast<std::int16_t>(j + 1));
  texts[kSetSheets] = ClosedText(kKeyChannel);
  *content = SetContent();
  try {
    if (!ReadSetContent(texts, content) || !AddSetQuestions(*content, &Questions())) {
      ReportFailure(kDeviceFailure);
    }
  } catch (const std::bad_alloc&) {
    ReportFailure(kHostOutOfMemory);
  }
}

void PlaceMoodleQuiz(const RunOptions& options) {
  CountServiceCall();
  FailureCode code = 0;
  try {
    std::string xml;
    BeginMoodleQuiz(CollectionNote(options), &xml);
    xml += Questions();
    EndMoodleQuiz(&xml);
    code = PlaceWholeFile(FileName({kMoodleQuizEnding, FileScope::kCollection}, 0), xml);
  } catch (const std::bad_alloc&) {
    code = kHostOutOfMemory;
  }
  if (code != 0) ReportFailure(code);
}

}  // namespace quadsheets
