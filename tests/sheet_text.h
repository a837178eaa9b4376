// Reading a text file's lines back field by field, for the tests that
// compare another view of a set with its text files: a problem's equation
// on a sheet and a field of the key.

#ifndef QUADSHEETS_TESTS_SHEET_TEXT_H_
#define QUADSHEETS_TESTS_SHEET_TEXT_H_

#include <string>
#include <vector>

namespace quadsheets_test {

// Problem n's equation on a sheet (its lines, as support.h's Lines splits
// them), without spaces, `squared` after the term the exponent line marks:
// with "^2", "6A^2+3A=0".
// REQUIRES: 1 <= n <= 18.
std::string TextEquation(const std::vector<std::string>& sheet, int n, const std::string& squared);

// The key's field of problem n on sheet `sheet` (0 to 9) of its set, row 0
// the smaller root's, without its spaces.
// REQUIRES: 1 <= n <= 18, 0 <= row <= 1.
std::string KeyField(const std::vector<std::string>& key, int n, int sheet, int row);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_SHEET_TEXT_H_
