// The text of the two kinds of file: the header of an answer key, the header
// of a quiz sheet, and the problem block that writes one problem to the ten
// sheets of a set and its two rows to the key.
//
// Every line ends with carriage return and line feed and trailing spaces are
// kept. A key row is ten fields of eight characters, field j for sheet j.
//
// A collection other than the default one is named in every heading by its
// note ("Seed 2027"), at the start of a line that the default layout leaves
// blank there: the sheet's name-rule line, left of the rule, and the key's
// empty line under its title. No field moves and no line grows past 80
// columns; the default collection's files carry no note and stay as they
// were, byte for byte.

#ifndef QUADSHEETS_GENERATOR_LAYOUT_H_
#define QUADSHEETS_GENERATOR_LAYOUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "generator/catalogue.h"
#include "generator/run_options.h"

namespace quadsheets {

// The key picture, "###.##  ", and the column header picture, "  ###   ".
inline constexpr char kKeyPicture[] = "###.##  ";
inline constexpr char kSheetNumberPicture[] = "  ###   ";

// The character that ends every file, the last sheets' and the key's.
inline constexpr std::int16_t kFormFeed = 12;

// The note of the collection `options` asks for: "Seed " and the seed in
// decimal, or empty for the default collection.
std::string CollectionNote(const RunOptions& options);

// Three empty lines, the title with the set's range, the collection's note
// (an empty line for the default collection), the ten sheet numbers, the
// rule line and an empty line, on the key's channel.
void WriteKeyHeader(std::string_view collection);

// The title with the sheet number and "Name", the collection's note and the
// name rule, an empty line, the two instruction lines and two empty lines,
// on sheet j's channel.
void WriteSheetHeader(std::string_view collection);

// Problem `form` on sheets j = 1 to 10, then its two key rows. The last
// problem ends every sheet with a form feed and leaves out the key's empty
// line after its rows.
void RunProblemBlock(const ProblemForm& form, bool last_problem);

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_LAYOUT_H_
