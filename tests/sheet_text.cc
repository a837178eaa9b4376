/*
 * Picks fields out of split text lines by fixed position: three lines to a problem, then columns
 * within the line.
 */
#include "tests/sheet_text.h"

namespace quadsheets_test {

std::string TextEquation(const std::vector<std::string>& sheet, int n, const std::string& squared) {
  const std::string& exponent = sheet[static_cast<std::size_t>(3 * n + 4)];
  const std::string& line = sheet[static_cast<std::size_t>(3 * n + 5)];
  // The 2 sits one column right of its letter: found at column 25, it puts `squared` after column
  // 24.
  std::size_t squared_at = exponent.find('2') - 1;
  std::string text;
  for (std::size_t i = 20; i < line.size(); ++i) {
    if (line[i] != ' ') text += line[i];
    if (i == squared_at) text += squared;
  }
  return text;
}

std::string KeyField(const std::vector<std::string>& key, int n, int sheet, int row) {
  std::string field = key[static_cast<std::size_t>(3 * n + 5 + row)].substr(
      static_cast<std::size_t>(8 * sheet), 8);
  field.erase(0, field.find_first_not_of(' '));
  // A blank field is already empty here, and npos + 1 wraps to 0, a valid position.
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

}  // namespace quadsheets_test
