// The Moodle quiz of the collection (--moodle): ROOTWKMD.XML beside the
// texts, each sheet one question of the collection's category
// (services/quiz/moodle_quiz.h). Each set's ten questions are made from the
// texts its CloseAll has just closed; the file is placed once, whole, after
// the last set's files and PDFs, under a temporary name and renamed, so a
// failure before then leaves no quiz of this run, and an older collection's
// quiz was removed before the first text (generator/collection.h).

#ifndef QUADSHEETS_GENERATOR_SET_MOODLE_H_
#define QUADSHEETS_GENERATOR_SET_MOODLE_H_

#include "generator/run_options.h"

namespace quadsheets {

// Adds the questions of the set the last CloseAll closed (one service
// call); texts that cannot be read back end the run with failure 57.
// REQUIRES: texts are kept.
void AddSetToMoodleQuiz();

// Places ROOTWKMD.XML (one service call); a failure ends the run through
// ReportFailure.
void PlaceMoodleQuiz(const RunOptions& options);

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_SET_MOODLE_H_
