// The text of the two kinds of file: the header of an answer key, the header
// of a quiz sheet, and the problem block that writes one problem to the ten
// sheets of a set and its two rows to the key.
//
// Every line ends with carriage return and line feed and trailing spaces are
// kept. A key row is ten fields of eight characters, field j for sheet j.

#ifndef QUADSHEETS_GENERATOR_LAYOUT_H_
#define QUADSHEETS_GENERATOR_LAYOUT_H_

#include <cstdint>

#include "generator/catalogue.h"

namespace quadsheets {

// The key picture, "###.##  ", and the column header picture, "  ###   ".
inline constexpr char kKeyPicture[] = "###.##  ";
inline constexpr char kSheetNumberPicture[] = "  ###   ";

// The character that ends every file, the last sheets' and the key's.
inline constexpr std::int16_t kFormFeed = 12;

// Three empty lines, the title with the set's range, an empty line, the ten
// sheet numbers, the rule line and an empty line, on the key's channel.
void WriteKeyHeader();

// The title with the sheet number and "Name", the name rule, an empty line,
// the two instruction lines and two empty lines, on sheet j's channel.
void WriteSheetHeader();

// Problem `form` on sheets j = 1 to 10, then its two key rows. The last
// problem ends every sheet with a form feed and leaves out the key's empty
// line after its rows.
void RunProblemBlock(const ProblemForm& form, bool last_problem);

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_LAYOUT_H_
