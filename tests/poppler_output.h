// Reading what poppler's tools print: a field of pdfinfo's report, and the
// text of pdftotext -bbox's words, whose XML escapes the five entities.

#ifndef QUADSHEETS_TESTS_POPPLER_OUTPUT_H_
#define QUADSHEETS_TESTS_POPPLER_OUTPUT_H_

#include <regex>
#include <string>
#include <utility>

namespace quadsheets_test {

// The value of `key` in pdfinfo's report `info` ("Pages: 11"), or "".
inline std::string Field(const std::string& info, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(info, match, std::regex("(^|\n)" + key + ": +([^\n]*)"))) return "";
  return match[2];
}

inline std::string Unescape(std::string text) {
  const std::pair<std::string, std::string> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_POPPLER_OUTPUT_H_
