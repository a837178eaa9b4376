// The Moodle quiz of a collection: a Moodle XML file that a teacher imports
// into a course's question bank. It holds one category, named after the
// collection, and then every sheet as one Cloze (embedded answers) question:
// the sheet's heading and instructions, and its eighteen equations, each with
// two NUMERICAL blanks, the smaller root first as the key lists them.
//
// Everything comes from a set's finished texts as services/algebra reads
// them back (set_content) and from the one rule of a right answer
// (services/algebra/marking): a blank accepts the key's value, written as
// the key writes it ("-0.50"), and at an exact tie also the value rounded
// half away from zero where that is another hundredth, each with a tolerance of 0.001 so that a pupil's
// "-0.5" is taken for "-0.50" but no other hundredth is. The equations are
// plain text in Unicode (the square U+00B2, the minus sign U+2212), so that
// Moodle shows them without a filter. The same texts give the same bytes
// in every build.

#ifndef QUADSHEETS_SERVICES_QUIZ_MOODLE_QUIZ_H_
#define QUADSHEETS_SERVICES_QUIZ_MOODLE_QUIZ_H_

#include <string>
#include <string_view>

#include "services/algebra/set_content.h"

namespace quadsheets {

// The tolerance of every blank: less than half a hundredth, so that only
// the accepted values themselves (written with fewer or more zeros) match.
inline constexpr char kBlankTolerance[] = "0.001";

// Starts `xml` with the file's declaration, its root element and the
// category question: `category` names the collection ("Seed 2027"), empty
// for the standard collection.
void BeginMoodleQuiz(std::string_view category, std::string* xml);

// Adds the ten questions of a set. Returns false, adding nothing, when a
// key field is not the value the set's equation gives (the texts are not a
// set the run wrote).
bool AddSetQuestions(const SetContent& set, std::string* xml);

// Ends the root element.
void EndMoodleQuiz(std::string* xml);

// `text` appended as XML character data: '&', '<' and '>' escaped.
void AppendXmlText(std::string_view text, std::string* out);

// `text` appended as the text of an answer inside a Cloze blank: each of
// the characters Cloze gives a meaning there (} # ~ / " \) after a
// backslash.
void AppendClozeAnswer(std::string_view text, std::string* out);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_QUIZ_MOODLE_QUIZ_H_
