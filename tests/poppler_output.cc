#include "tests/poppler_output.h"

#include <gtest/gtest.h>

namespace quadsheets_test {

ProcessResult Tool(const std::vector<std::string>& args, const std::string& dir) {
  return RunProgram("/usr/bin/env", args, dir);
}

std::vector<Page> PagesOf(const std::string& pdf) {
  ProcessResult boxes = Tool({"pdftotext", "-bbox", pdf, "-"}, ".");
  EXPECT_EQ(boxes.exit_status, 0) << boxes.err;
  std::vector<Page> pages;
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

}  // namespace quadsheets_test
