// What a set's finished texts say, read back for typesetting: each sheet's
// number, collection note, instructions and eighteen equations exactly as
// posed (the same terms on the same sides, in order), and the key's sheet
// numbers, note and two root fields of every problem and sheet.
//
// The texts are the files the run has just written, whose format is fixed:
// 61 lines ended by CR LF and a form feed; on a sheet, problem n's exponent
// line, problem line and answer blank at lines 3n + 5 to 3n + 7, the
// equation from column 21 with its squared term just before the exponent
// line's "2"; on a key, problem n's two rows at lines 3n + 6 and 3n + 7, ten
// fields of eight characters each. Reading stores everything in fixed
// arrays: it never allocates, so it may run on any thread.

#ifndef QUADSHEETS_SERVICES_ALGEBRA_SET_CONTENT_H_
#define QUADSHEETS_SERVICES_ALGEBRA_SET_CONTENT_H_

#include <string_view>

namespace quadsheets {

inline constexpr int kSetSheets = 10;
inline constexpr int kSheetProblems = 18;
inline constexpr int kMostPosedTerms = 6;
inline constexpr int kNoteCapacity = 32;         // "Seed 4294967295" and room
inline constexpr int kInstructionCapacity = 80;  // a line of the file
inline constexpr int kFieldCapacity = 8;         // a key field, trimmed, and its NUL

// One term as the sheet writes it: its sign (none for the first term of a
// side written without one), its coefficient's digits if any are written,
// and the power of the variable (0, 1 or 2).
struct PosedTerm {
  char sign = 0;  // '+', '-' or 0
  bool written_coefficient = false;
  int coefficient = 0;  // when written: the digits' value
  int power = 0;
};

// An equation as posed: its terms left to right, those from `right_from` on
// standing right of the equals sign.
struct PosedEquation {
  int number = 0;  // the problem's number, 1 to 18
  char letter = 0;
  int terms = 0;
  int right_from = 0;
  PosedTerm term[kMostPosedTerms];
};

struct SheetContent {
  int number = 0;                     // the sheet number of its heading
  char note[kNoteCapacity] = {};      // the collection's note, or empty
  char instructions[2][kInstructionCapacity] = {};
  PosedEquation problems[kSheetProblems];
};

struct KeyContent {
  int sheet_numbers[kSetSheets] = {};
  char note[kNoteCapacity] = {};
  // [problem][sheet][row]: the field's text without its spaces, "-0.50";
  // row 0 holds the smaller root.
  char roots[kSheetProblems][kSetSheets][2][kFieldCapacity] = {};
};

struct SetContent {
  SheetContent sheets[kSetSheets];
  KeyContent key;
};

// Reads sheet text `text` into `sheet`. Returns false when the text is not
// a sheet of that format.
bool ReadSheet(std::string_view text, SheetContent* sheet);

// Reads key text `text` into `key`. Returns false when the text is not a
// key of that format.
bool ReadKey(std::string_view text, KeyContent* key);

// Reads the ten sheets and then the key of a set, `texts[0]` to `texts[10]`.
bool ReadSetContent(const std::string_view (&texts)[kSetSheets + 1], SetContent* content);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_ALGEBRA_SET_CONTENT_H_
