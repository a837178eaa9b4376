// The PDFs of the real quadsheets executable, read back with poppler's
// tools: eleven pages a set of the chosen paper, each page holding exactly
// its file's characters at their line and column, Courier unembedded, the
// title and producer, the same bytes every run; and the refusals of a paper,
// which touch no file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>

#include "tests/support.h"

namespace quadsheets_test {
namespace {

const char kExecutable[] = QUADSHEETS_EXECUTABLE;

struct Paper {
  const char* name;
  const char* pdfinfo_size;  // as pdfinfo shows it
  double width, height;      // points
  double font_size;          // the largest tenth of a point that fits 80 x 61
};

const Paper kA4 = {"a4", "595.276 x 841.89 pts (A4)", 595.276, 841.89, 10.9};
const Paper kLetter = {"letter", "612 x 792 pts (letter)", 612, 792, 11.2};

std::string SetPdf(int set) { return "ROOTWK" + std::to_string(set) + ".PDF"; }

// The texts of set `set` in page order: sheets 10q to 10q + 9, then the key.
std::vector<std::string> PageFiles(int set) {
  std::vector<std::string> names;
  for (int j = 0; j < 10; ++j) names.push_back("ROOTWK" + std::to_string(set) + std::to_string(j) + ".QIZ");
  names.push_back("ROOTWK" + std::to_string(set) + "X.KEY");
  return names;
}

ProcessResult Tool(const std::vector<std::string>& args, const std::string& dir) {
  return RunProgram("/usr/bin/env", args, dir);
}

std::string Field(const std::string& info, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(info, match, std::regex("(^|\n)" + key + ": +([^\n]*)"))) return "";
  return match[2];
}

std::string Unescape(std::string text) {
  const std::pair<std::string, std::string> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// Rebuilds the pages of a PDF as lines of text from the position of every
// word (pdftotext -bbox), on the grid of the paper's size: the block of 61
// lines of 80 columns centred on the page. Trailing spaces cannot be seen
// and are left out. Also checks every word lies inside half-inch margins.
std::vector<std::vector<std::string>> PagesOnTheGrid(const std::string& pdf, const Paper& paper) {
  ProcessResult boxes = Tool({"pdftotext", "-bbox", pdf, "-"}, ".");
  EXPECT_EQ(boxes.exit_status, 0) << boxes.err;
  double size = paper.font_size, pitch = 0.6 * size;
  double left = (paper.width - 80 * pitch) / 2, top = (paper.height - 61 * size) / 2;
  std::vector<std::vector<std::string>> pages;
  std::regex element("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), element);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<page ") {
      pages.emplace_back(61);
      continue;
    }
    double x_min = std::stod(m[1]), y_min = std::stod(m[2]), x_max = std::stod(m[3]),
           y_max = std::stod(m[4]);
    EXPECT_GE(x_min, 36);
    EXPECT_LE(x_max, paper.width - 36);
    EXPECT_GE(y_min, 36);
    EXPECT_LE(y_max, paper.height - 36);
    int line = static_cast<int>(std::floor(((y_min + y_max) / 2 - top) / size));
    int column = static_cast<int>(std::lround((x_min - left) / pitch));
    std::string word = Unescape(m[5]);
    EXPECT_NEAR(x_max - x_min, word.size() * pitch, 0.01) << word;
    if (pages.empty() || line < 0 || line >= 61 || column < 0) {
      ADD_FAILURE() << "word '" << word << "' off the grid";
      continue;
    }
    std::string& text = pages.back()[static_cast<std::size_t>(line)];
    if (text.size() < column + word.size()) text.resize(column + word.size(), ' ');
    text.replace(static_cast<std::size_t>(column), word.size(), word);
  }
  return pages;
}

std::vector<std::string> VisibleLines(const std::string& bytes) {
  std::vector<std::string> lines = Lines(bytes);
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// One run with --pdf per paper, shared by the tests.
class PdfTest : public quadsheets_test::SharedRunTest<PdfTest> {
 public:
  static void MakeSharedRun() {
    for (const Paper* paper : {&kA4, &kLetter}) {
      TempDir* dir = new TempDir;
      ProcessResult result =
          RunProgram(kExecutable, {"--pdf", std::string("--paper=") + paper->name}, dir->path());
      ASSERT_EQ(result.exit_status, 0) << result.err;
      ASSERT_EQ(result.out + result.err, "");
      (*dirs_)[paper->name] = dir;
    }
  }

 protected:
  static void TearDownTestSuite() {
    for (auto& [name, dir] : *dirs_) delete dir;
    dirs_->clear();
  }
  static const TempDir& Dir(const Paper& paper) { return *dirs_->at(paper.name); }
  static std::map<std::string, TempDir*>* dirs_;
};

std::map<std::string, TempDir*>* PdfTest::dirs_ = new std::map<std::string, TempDir*>;

TEST_F(PdfTest, WritesTheTextFilesUnchangedAndOnePdfPerSet) {
  std::map<std::string, std::string> files = ReadDirectory(Dir(kA4).path());
  EXPECT_EQ(files.size(), 120u);
  for (int set = 0; set < 10; ++set) EXPECT_TRUE(files.count(SetPdf(set))) << set;
  ProcessResult check = Tool({"sha256sum", "--check", "--strict", "--quiet",
                              std::string(QUADSHEETS_SOURCE_DIR) + "/tests/golden/ROOTWK.sha256"},
                             Dir(kA4).path());
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
}

TEST_F(PdfTest, ElevenPagesOfThePaperWithTitleAndProducer) {
  for (const Paper* paper : {&kA4, &kLetter}) {
    for (int set = 0; set < 10; ++set) {
      SCOPED_TRACE(std::string(paper->name) + " " + SetPdf(set));
      ProcessResult info = Tool({"pdfinfo", "-l", "11", SetPdf(set)}, Dir(*paper).path());
      ASSERT_EQ(info.exit_status, 0) << info.err;
      EXPECT_EQ(Field(info.out, "Pages"), "11");
      EXPECT_EQ(Field(info.out, "Title"), "Math Quiz, sheets " + std::to_string(10 * set) +
                                              " to " + std::to_string(10 * set + 9) +
                                              " and their key");
      EXPECT_EQ(Field(info.out, "Producer"), "quadsheets " QUADSHEETS_VERSION);
      EXPECT_EQ(Field(info.out, "Encrypted"), "no");
      EXPECT_EQ(Field(info.out, "CreationDate"), "");
      EXPECT_EQ(Field(info.out, "ModDate"), "");
      for (int page = 1; page <= 11; ++page) {
        EXPECT_EQ(Field(info.out, "Page +" + std::to_string(page) + " size"), paper->pdfinfo_size);
      }
    }
  }
}

// A seeded collection's PDFs name the seed in their titles, as its pages do,
// so a printed key cannot be taken for another collection's.
TEST(SeededPdfTest, TitleNamesTheSeed) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--seed=2027", "--pdf", "--paper=a4"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ProcessResult info = Tool({"pdfinfo", SetPdf(3)}, dir.path());
  ASSERT_EQ(info.exit_status, 0) << info.err;
  EXPECT_EQ(Field(info.out, "Title"), "Math Quiz, sheets 30 to 39 and their key, Seed 2027");
}

// A run without --pdf after a seed's run with it: the texts say the new
// seed, and no PDF of the old one is left to say another.
TEST(SeededPdfTest, ARunWithoutPdfsRemovesAnOlderCollectionsPdfs) {
  TempDir dir, fresh;
  ASSERT_EQ(RunProgram(kExecutable, {"--seed=2027", "--pdf", "--paper=a4"}, dir.path()).exit_status,
            0);
  ASSERT_EQ(RunProgram(kExecutable, {"--seed=555"}, fresh.path()).exit_status, 0);
  ProcessResult result = RunProgram(kExecutable, {"--seed=555"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadDirectory(dir.path()), ReadDirectory(fresh.path()));
}

TEST_F(PdfTest, EveryPageShowsItsFileAtItsLinesAndColumns) {
  for (const Paper* paper : {&kA4, &kLetter}) {
    for (int set : {0, 3, 9}) {
      SCOPED_TRACE(std::string(paper->name) + " " + SetPdf(set));
      std::vector<std::vector<std::string>> pages =
          PagesOnTheGrid(Dir(*paper) / SetPdf(set), *paper);
      std::vector<std::string> files = PageFiles(set);
      ASSERT_EQ(pages.size(), files.size());
      for (std::size_t page = 0; page < pages.size(); ++page) {
        EXPECT_EQ(pages[page], VisibleLines(ReadFile(Dir(*paper) / files[page]))) << files[page];
      }
    }
  }
}

TEST_F(PdfTest, LayoutTextGivesBackTheWordsOfEachLine) {
  // What a reader copies out of the PDF: pdftotext -layout, line by line, in
  // the words of the file's non-empty lines.
  for (int page = 1; page <= 11; ++page) {
    ProcessResult text = Tool({"pdftotext", "-layout", "-f", std::to_string(page), "-l",
                               std::to_string(page), SetPdf(5), "-"},
                              Dir(kLetter).path());
    ASSERT_EQ(text.exit_status, 0);
    auto words = [](const std::string& bytes, const std::string& separator) {
      std::vector<std::string> lines;
      std::size_t start = 0;
      for (std::size_t end; (end = bytes.find(separator, start)) != std::string::npos;
           start = end + separator.size()) {
        std::string line = bytes.substr(start, end - start), squeezed;
        std::istringstream in(line);
        for (std::string word; in >> word;) squeezed += (squeezed.empty() ? "" : " ") + word;
        if (!squeezed.empty()) lines.push_back(squeezed);
      }
      return lines;
    };
    std::string file = PageFiles(5)[static_cast<std::size_t>(page - 1)];
    EXPECT_EQ(words(text.out, "\n"), words(ReadFile(Dir(kLetter) / file), "\r\n")) << file;
  }
}

TEST_F(PdfTest, CourierIsTheOnlyFontAndIsNotEmbedded) {
  ProcessResult fonts = Tool({"pdffonts", SetPdf(7)}, Dir(kA4).path());
  ASSERT_EQ(fonts.exit_status, 0);
  std::vector<std::string> lines;
  std::istringstream in(fonts.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << fonts.out;
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("Courier +Type 1 +Standard +no +no +no .*")))
      << lines[2];
}

TEST_F(PdfTest, TwoRunsWriteTheSameBytesAndReplaceOldPdfs) {
  TempDir again;
  WriteFile(again / "ROOTWK4.PDF", "an old pdf");
  ProcessResult result = RunProgram(kExecutable, {"--pdf", "--paper", "A4"}, again.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadDirectory(again.path()), ReadDirectory(Dir(kA4).path()));
}

TEST_F(PdfTest, WithoutPaperTheMachinesDefault) {
  TempDir dir;
  setenv("PAPERSIZE", "letter", 1);
  ProcessResult result = RunProgram(kExecutable, {"--pdf"}, dir.path());
  unsetenv("PAPERSIZE");
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / SetPdf(2)), ReadFile(Dir(kLetter) / SetPdf(2)));
}

TEST(PdfRefusalTest, UnknownOrTooSmallPaperTouchesNoFile) {
  struct Case {
    std::vector<std::string> args;
    const char* papersize;  // the machine's default, through PAPERSIZE
    std::string message;
  };
  const Case kCases[] = {
      {{"--pdf", "--paper=bogus"}, "a4", "quadsheets: unknown paper 'bogus'; try 'a4' or 'letter'\n"},
      {{"--pdf"}, "bogus", "quadsheets: unknown paper 'bogus'; try 'a4' or 'letter'\n"},
      {{"--pdf", "--paper", "a6"}, "a4",
       "quadsheets: paper 'a6' is too small: a sheet would need type below 7 points\n"},
      {{"--pdf"}, "a6", "quadsheets: paper 'a6' is too small: a sheet would need type below 7 points\n"},
      {{"--paper=a4", "-C", "."}, "a4", "quadsheets: option '--paper' goes with '--pdf'; try 'quadsheets --help'\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0] + " " + c.papersize);
    TempDir dir;
    WriteFile(dir / "ROOTWK00.QIZ", "an old sheet\r\n");
    setenv("PAPERSIZE", c.papersize, 1);
    ProcessResult result = RunProgram(kExecutable, c.args, dir.path());
    unsetenv("PAPERSIZE");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    std::map<std::string, std::string> files = ReadDirectory(dir.path());
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(files["ROOTWK00.QIZ"], "an old sheet\r\n");
  }
}

// A build with PDFs offers their options in its help.
TEST(PdfRefusalTest, HelpOffersThePdfOptions) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--help"}, dir.path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.out.starts_with(
      "Usage: quadsheets [-v] [-C DIR] [--seed=N] [--pdf [--paper=NAME]]\n"));
  EXPECT_NE(result.out.find("      --paper=NAME "), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("no PDFs"), std::string::npos) << result.out;
}

TEST(PdfRefusalTest, TheSmallestPaperThatFitsIsAccepted) {
  // A5: 80 columns of 7.2 points fit across 419.5 points less the margins.
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--pdf", "--paper=a5"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ProcessResult info = Tool({"pdfinfo", SetPdf(0)}, dir.path());
  EXPECT_EQ(Field(info.out, "Page size"), "419.528 x 595.276 pts");
}

// A text file that cannot be written while the PDFs of the sets before it
// are being made ends the run as it would without --pdf: the sets before it
// whole, and no PDF, whole or temporary.
TEST_F(PdfTest, ATextFileThatCannotBeWrittenLeavesNoPdf) {
  std::map<std::string, std::string> good_texts;
  for (const auto& [name, bytes] : ReadDirectory(Dir(kA4).path())) {
    if (!name.ends_with(".PDF")) good_texts[name] = bytes;
  }
  for (int set : {1, 5, 9}) {
    SCOPED_TRACE(set);
    TempDir dir;
    std::string blocked = SheetName(10 * set + 5);
    ASSERT_EQ(mkdir((dir / blocked).c_str(), 0755), 0);
    ProcessResult result = RunProgram(kExecutable, {"--pdf", "--paper=a4"}, dir.path());
    ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 75, set, good_texts,
                    {blocked});
  }
}

TEST(PdfFailureTest, ADirectoryInThePlaceOfAPdf) {
  TempDir good;
  ASSERT_EQ(RunProgram(kExecutable, {"--pdf", "--paper=a4"}, good.path()).exit_status, 0);
  std::map<std::string, std::string> good_files = ReadDirectory(good.path());
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "ROOTWK3.PDF").c_str(), 0755), 0);
  ProcessResult result = RunProgram(kExecutable, {"--pdf", "--paper=a4"}, dir.path());
  // The PDFs are placed after every text file: all 110 are whole, and so
  // are the PDFs of sets 0 to 2. The directory is still a directory, and no
  // temporary file is left.
  ExpectFailedPdfRun(dir.path(), result.exit_status, result.out, result.err, 75, 3, good_files,
                     {"ROOTWK3.PDF"});
  std::map<std::string, std::string> written = ReadDirectory(dir.path());
  EXPECT_EQ(written.size(), 110u + 3 + 1);
  EXPECT_EQ(written["ROOTWK3.PDF"], "<not a file>");
  // With -v the report names the PDF and the host's reason.
  TempDir verbose_dir;
  ASSERT_EQ(mkdir((verbose_dir / "ROOTWK3.PDF").c_str(), 0755), 0);
  ProcessResult verbose =
      RunProgram(kExecutable, {"-v", "--pdf", "--paper=a4"}, verbose_dir.path());
  EXPECT_EQ(verbose.exit_status, 1);
  EXPECT_TRUE(verbose.err.ends_with(
      "\nquadsheets: cannot rename into 'ROOTWK3.PDF': Is a directory\n"))
      << verbose.err;
}

}  // namespace
}  // namespace quadsheets_test
