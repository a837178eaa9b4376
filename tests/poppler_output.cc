/*
 * Turns pdftotext's bounding-box output into pages of words and checks their boxes against a
 * margin: PagesOf gets the output through Tool, and ExpectWordsInsideMargins takes the pages it
 * builds.
 */
#include "tests/poppler_output.h"

#include <gtest/gtest.h>

namespace quadsheets_test {

ProcessResult Tool(const std::vector<std::string>& args, const std::string& dir) {
  // env does the PATH search, since posix_spawn in RunProgram takes a path as it stands.
  return RunProgram("/usr/bin/env", args, dir);
}

std::vector<Page> PagesOf(const std::string& pdf) {
  ProcessResult boxes = Tool({"pdftotext", "-bbox", pdf, "-"}, ".");
  // Not fatal: parsing goes on with whatever was printed, perhaps nothing.
  EXPECT_EQ(boxes.exit_status, 0) << boxes.err;
  std::vector<Page> pages;
  // Groups 1-2 are set for a page tag, 3-7 for a word. One pattern for both keeps document order,
  // so a word belongs to the last page pushed.
  std::regex element(
      "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
      "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), element);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      pages.back().words.push_back(
          {std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6]), Unescape(m[7])});
    }
  }
  return pages;
}

void ExpectWordsInsideMargins(const std::vector<Page>& pages, double margin, const std::string& what) {
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    for (const Word& word : page.words) {
      // With width 595 and margin 50, x_max may reach 545.01.
      EXPECT_TRUE(word.x_min >= margin - 0.01 && word.x_max <= page.width - margin + 0.01 &&
                  word.y_min >= margin - 0.01 && word.y_max <= page.height - margin + 0.01)
          << what << " page " << p + 1 << ": '" << word.text << "' at " << word.x_min << ","
          << word.y_min << " to " << word.x_max << "," << word.y_max;
    }
  }
}

}  // namespace quadsheets_test
