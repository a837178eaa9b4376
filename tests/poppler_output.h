// Running poppler's tools and reading what they print: a field of
// pdfinfo's report, the text of pdftotext -bbox's words, whose XML escapes
// the five entities, the words of every page of a PDF where pdftotext
// -bbox places them, and whether they keep inside the margins.

#ifndef QUADSHEETS_TESTS_POPPLER_OUTPUT_H_
#define QUADSHEETS_TESTS_POPPLER_OUTPUT_H_

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support.h"

namespace quadsheets_test {

// Runs the tool named by args[0] (found on PATH, as poppler's are) with the
// rest of `args`, in `dir`.
ProcessResult Tool(const std::vector<std::string>& args, const std::string& dir);

// `text` with every `from` replaced by `to`, left to right.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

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

// A word of a page as pdftotext -bbox boxes it, in points from the page's
// top left corner.
struct Word {
  double x_min, y_min, x_max, y_max;
  std::string text;
  double CenterY() const { return (y_min + y_max) / 2; }
  double Height() const { return y_max - y_min; }
};

struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// Every word of every page of `pdf`, where pdftotext -bbox places it, pages
// in order. A failure of the tool is a failure of the test that asked.
std::vector<Page> PagesOf(const std::string& pdf);

// Every word of `pages` at least `margin` points from each edge of its page
// (to a hundredth of a point); a word past one fails the test, named by
// `what`, its page and its box.
void ExpectWordsInsideMargins(const std::vector<Page>& pages, double margin, const std::string& what);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_POPPLER_OUTPUT_H_
