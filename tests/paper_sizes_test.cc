// The program's own paper table and its own reading of the machine's paper
// against libpaper, the print system's paper library, which only this test
// links: the same names in the same order with the same sizes to the last
// bit, so that a PDF on any paper has the same bytes as libpaper's sizes
// would give; its lookup in any case; the same default paper as libpaper
// reads from PAPERSIZE, PAPERCONF's file and /etc/papersize, case by case;
// and the files libpaper would hang or crash on refused in one line.

#include <gtest/gtest.h>
#include <paper.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "services/pdf/paper.h"
#include "services/pdf/paper_sizes.h"
#include "tests/support.h"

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

// The default paper as libpaper reads it, its own default when it reads
// none.
std::string LibpapersDefault() {
  paperinit();
  char* system_name = systempapername();
  std::string name = system_name != nullptr ? system_name : defaultpapername();
  std::free(system_name);
  paperdone();
  return name;
}

std::string OwnDefault() {
  std::string problem;
  std::string name = quadsheets::DefaultPaperName(&problem);
  EXPECT_EQ(problem, "");
  return name;
}

// The paper file's cases: what it holds, read through PAPERCONF with
// PAPERSIZE unset, and what both readings must find.
TEST(PaperDefaultTest, ThePaperFileIsReadAsLibpaperReadsIt) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;  // the name both give
  };
  const Case kCases[] = {
      {"a name", "a4\n", "a4"},
      {"without a line end", "a5", "a5"},
      {"any case", "LeTTer\n", "letter"},
      {"white space before it", "  \n\tA4 junk\n", "a4"},
      {"CRLF lines", "a5\r\n", "a5"},
      {"vertical tab and form feed", "\va4\f", "a4"},
      {"comment lines first", "# the paper\n#\nlegal # x\n", "legal"},
      {"comments only", "# a4\n# letter\n", "letter"},
      {"a comment without its line end", "# a4", "letter"},
      {"empty", "", "letter"},
      {"white space only", " \r\n\t\n", "letter"},
      {"a byte-order mark", "\xEF\xBB\xBF" "a4\n", "\xEF\xBB\xBF" "a4"},
      {"a '#' inside the word", "a4#x\n", "a4#x"},
      {"a NUL after the word", std::string("a4 \0 x", 6), "a4"},
      {"a NUL first", std::string("\0a4", 3), ""},
      {"an unknown name", "bogus\n", "bogus"},
      {"a no-break space", "\xA0" "a4", "\xA0" "a4"},
      {"the largest file read", std::string(4094, ' ') + "a4", "a4"},
  };
  TempDir dir;
  ScopedVariable unset_size("PAPERSIZE", "");
  unsetenv("PAPERSIZE");
  ScopedVariable paperconf("PAPERCONF", dir / "papersize");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "papersize", c.bytes);
    std::string libpapers = LibpapersDefault();
    EXPECT_EQ(OwnDefault(), libpapers);
    // Both find the same paper, or neither does.
    paperinit();
    const struct paper* known = paperinfo(libpapers.c_str());
    const quadsheets::PaperEntry* own = quadsheets::FindPaper(libpapers);
    ASSERT_EQ(own != nullptr, known != nullptr);
    if (own != nullptr) {
      EXPECT_EQ(std::string(own->name), papername(known));
    }
    paperdone();
    // Spelled as the table spells it, or as the file wrote it.
    EXPECT_EQ(own != nullptr ? std::string(own->name) : libpapers, c.expected);
  }
}

// Where the paper comes from: PAPERSIZE before any file, PAPERCONF's file
// before /etc/papersize, a PAPERCONF file that does not exist naming no
// paper, and an empty PAPERCONF counting as unset.
TEST(PaperDefaultTest, TheSourcesInTheOrderLibpaperTakesThem) {
  TempDir dir;
  WriteFile(dir / "legal", "legal\n");
  struct Case {
    const char* papersize;  // nullptr: unset
    const char* paperconf;  // nullptr: unset
  };
  const std::string legal = dir / "legal", missing = dir / "no-such-file",
                    below_a_file = dir / "legal/x";
  const Case kCases[] = {
      {"A4", legal.c_str()},      {"bogus", legal.c_str()},  {" a4", nullptr},
      {nullptr, legal.c_str()},   {nullptr, missing.c_str()}, {nullptr, below_a_file.c_str()},
      {nullptr, ""},              {nullptr, nullptr},         {"letter", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.papersize ? c.papersize : "(unset)") + ", " +
                 (c.paperconf ? c.paperconf : "(unset)"));
    if (c.papersize) setenv("PAPERSIZE", c.papersize, 1); else unsetenv("PAPERSIZE");
    if (c.paperconf) setenv("PAPERCONF", c.paperconf, 1); else unsetenv("PAPERCONF");
    EXPECT_EQ(OwnDefault(), LibpapersDefault());
  }
  unsetenv("PAPERSIZE");
  unsetenv("PAPERCONF");
}

// A PAPERSIZE that is set but empty counts as unset (libpaper would take
// the empty name and know no such paper): the file decides.
TEST(PaperDefaultTest, AnEmptyPapersizeIsUnset) {
  TempDir dir;
  WriteFile(dir / "papersize", "a5\n");
  ScopedVariable paperconf("PAPERCONF", dir / "papersize");
  ScopedVariable papersize("PAPERSIZE", "");
  EXPECT_EQ(OwnDefault(), "a5");
  quadsheets::PaperSize size;
  EXPECT_EQ(quadsheets::LookUpPaper("", &size), "");
  EXPECT_EQ(size.name, "a5");
}

// What libpaper would wait on forever or crash on, and what is no paper
// file: refused in one line, never opened where it is not a regular file.
TEST(PaperDefaultTest, AFileThatIsNoPaperFileIsRefused) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink((dir / "fifo").c_str(), (dir / "to-fifo").c_str()), 0);
  ASSERT_EQ(symlink((dir / "loop").c_str(), (dir / "loop").c_str()), 0);
  WriteFile(dir / "big", std::string(4095, ' ') + "a4");
  WriteFile(dir / "a4", "a4\n");
  ASSERT_EQ(symlink((dir / "a4").c_str(), (dir / "to-a4").c_str()), 0);
  struct Case {
    std::string path;
    std::string why;  // "" where the file is read
  };
  const Case kCases[] = {
      {dir / "fifo", "not a regular file"},
      {dir / "to-fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"/dev/full", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {dir.path(), "not a regular file"},
      {dir / "big", "larger than 4096 bytes"},
      {dir / "loop", "Too many levels of symbolic links"},
      {dir / "to-a4", ""},
  };
  ScopedVariable papersize("PAPERSIZE", "");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    ScopedVariable paperconf("PAPERCONF", c.path);
    quadsheets::PaperSize size;
    std::string problem = quadsheets::LookUpPaper("", &size);
    if (c.why.empty()) {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(size.name, "a4");
    } else {
      EXPECT_EQ(problem, "cannot take the paper from '" + c.path + "': " + c.why);
    }
    // A paper named on the command line reads no file.
    EXPECT_EQ(quadsheets::LookUpPaper("A4", &size), "");
  }
}

}  // namespace
}  // namespace quadsheets_test
