// The program's own paper table against libpaper's, where both are built:
// the same names in the same order with the same sizes to the last bit, so
// that a PDF on any paper has the same bytes in a build without libpaper;
// and its lookup in any case.

#include <gtest/gtest.h>
#include <paper.h>

#include <string>

#include "services/pdf/paper_sizes.h"

namespace quadsheets_test {
namespace {

using quadsheets::FindPaper;
using quadsheets::KnownPapers;
using quadsheets::PaperEntry;

TEST(PaperSizesTest, TheTableIsLibpapersEntryForEntry) {
  ASSERT_EQ(paperinit(), 0);
  std::size_t index = 0;
  for (const struct paper* paper = paperfirst(); paper != nullptr; paper = papernext(paper)) {
    SCOPED_TRACE(papername(paper));
    ASSERT_LT(index, KnownPapers().size());
    const PaperEntry& entry = KnownPapers()[index++];
    EXPECT_EQ(std::string(entry.name), papername(paper));
    EXPECT_EQ(entry.width, paperpswidth(paper));
    EXPECT_EQ(entry.height, paperpsheight(paper));
  }
  EXPECT_EQ(index, KnownPapers().size());
  EXPECT_EQ(std::string(quadsheets::kFallbackPaper), defaultpapername());
  paperdone();
}

TEST(PaperSizesTest, FindsANameInAnyCase) {
  struct Case {
    const char* asked;
    const char* found;  // nullptr: none
  };
  const Case kCases[] = {
      {"a4", "a4"},       {"A4", "a4"},   {"Letter", "letter"}, {"dl", "DL"},
      {"ARCHa", "archA"}, {"a4 ", nullptr}, {"a", nullptr},     {"", nullptr},
      {"a44", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.asked);
    const PaperEntry* entry = FindPaper(c.asked);
    if (c.found == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(std::string(entry->name), c.found);
    }
  }
  // The first of two names of one size is its own.
  EXPECT_EQ(FindPaper("note")->width, 612);
  EXPECT_EQ(FindPaper("A4")->width, 595.275591);
}

}  // namespace
}  // namespace quadsheets_test
