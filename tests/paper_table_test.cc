// The paper table of the builds without libpaper, against libpaper itself:
// the same papers under the same names, the same sizes to the last bit, any
// case, and the default from PAPERSIZE, else A4.

#include <gtest/gtest.h>
#include <paper.h>

#include <cstdlib>
#include <string>

#include "services/pdf/paper.h"

namespace quadsheets {
namespace {

TEST(PaperTableTest, EveryPaperOfLibpaperWithItsSize) {
  paperinit();
  int count = 0;
  for (const struct paper* paper = paperfirst(); paper != nullptr; paper = papernext(paper)) {
    ++count;
    PaperSize size;
    ASSERT_TRUE(LookUpPaper(papername(paper), &size)) << papername(paper);
    EXPECT_EQ(size.name, papername(paper));
    EXPECT_EQ(size.width, paperpswidth(paper)) << size.name;
    EXPECT_EQ(size.height, paperpsheight(paper)) << size.name;
  }
  paperdone();
  EXPECT_GT(count, 40);
}

TEST(PaperTableTest, NamesInAnyCaseAndUnknownOnes) {
  struct Case {
    const char* asked;
    bool known;
    const char* name;
  };
  const Case kCases[] = {
      {"A4", true, "a4"},       {"Letter", true, "letter"}, {"LEGAL", true, "legal"},
      {"dl", true, "DL"},       {"a11", false, "a11"},     {"a4 ", false, "a4 "},
      {"lette", false, "lette"}, {"letterx", false, "letterx"},
  };
  for (const Case& c : kCases) {
    PaperSize size;
    EXPECT_EQ(LookUpPaper(c.asked, &size), c.known) << c.asked;
    EXPECT_EQ(size.name, c.name) << c.asked;
  }
}

TEST(PaperTableTest, TheDefaultIsPapersizeElseA4) {
  struct Case {
    const char* papersize;  // nullptr: unset
    bool known;
    const char* name;
  };
  const Case kCases[] = {
      {nullptr, true, "a4"}, {"", true, "a4"}, {"letter", true, "letter"},
      {"A5", true, "a5"},    {"none", false, "none"},
  };
  for (const Case& c : kCases) {
    if (c.papersize == nullptr) {
      unsetenv("PAPERSIZE");
    } else {
      setenv("PAPERSIZE", c.papersize, 1);
    }
    PaperSize size;
    EXPECT_EQ(LookUpPaper("", &size), c.known) << (c.papersize ? c.papersize : "unset");
    EXPECT_EQ(size.name, c.name);
  }
  unsetenv("PAPERSIZE");
}

}  // namespace
}  // namespace quadsheets
