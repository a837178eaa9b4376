/*
 * Overwrites digits and fields in ten sheets and their key, in memory, then passes the eleven
 * texts, sheets first and key last, to ReadSetContent and returns its result.
 */
#include "tests/widest_set.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "tests/support.h"

namespace quadsheets_test {

bool ReadWidestSet(const std::string& dir, quadsheets::SetContent* content) {
  std::vector<std::string> texts;
  for (int j = 0; j < 10; ++j) {
    std::vector<std::string> lines = Lines(ReadFile(dir + "/" + SheetName(90 + j)));
    lines[1].replace(0, 15, "Seed 9999999999");
    for (int n = 1; n <= 18; ++n) {
      // Touches every third line from 8 to 59, so a sheet needs at least 60 lines.
      std::string& line = lines[static_cast<std::size_t>(3 * n + 5)];
      // Digits in the first 20 characters keep their values.
      for (std::size_t i = 20; i < line.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(line[i]))) line[i] = '9';
      }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    texts.push_back(text + "\f");
  }
  std::vector<std::string> key = Lines(ReadFile(dir + "/" + KeyName(9)));
  key[4] = "Seed 9999999999";
  for (int n = 1; n <= 18; ++n) {
    for (int row = 0; row < 2; ++row) {
      std::string fields;
      for (int j = 0; j < 10; ++j) fields += "-99.99  ";
      key[static_cast<std::size_t>(3 * n + 5 + row)] = fields;
    }
  }
  std::string key_text;
  for (const std::string& line : key) key_text += line + "\r\n";
  texts.push_back(key_text + "\f");
  // The views point into `texts`, so they are taken only after its last push_back, which could
  // move the strings.
  std::string_view views[11];
  for (int i = 0; i < 11; ++i) views[i] = texts[static_cast<std::size_t>(i)];
  return quadsheets::ReadSetContent(views, content);
}

}  // namespace quadsheets_test
