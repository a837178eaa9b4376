// The PDFs of the text style (--pdf=text) of the real quadsheets
// executable, read back with poppler's tools: eleven pages a set of the chosen paper, each page holding exactly
// its file's characters at their line and column, Courier unembedded, the
// title and producer. What holds of the files on every host (their bytes
// run after run, the paper's refusals, failures) is pdf_run_test.cc's.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "tests/poppler_output.h"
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
          RunProgram(kExecutable, {"--pdf=text", std::string("--paper=") + paper->name}, dir->path());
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
  ProcessResult result = RunProgram(kExecutable, {"--seed=2027", "--pdf=text", "--paper=a4"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ProcessResult info = Tool({"pdfinfo", SetPdf(3)}, dir.path());
  ASSERT_EQ(info.exit_status, 0) << info.err;
  EXPECT_EQ(Field(info.out, "Title"), "Math Quiz, sheets 30 to 39 and their key, Seed 2027");
  // A seed at or above 2^31 too, as its pages spell it.
  TempDir high;
  result = RunProgram(kExecutable, {"--seed=3000000000", "--pdf=text", "--paper=a4"}, high.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  info = Tool({"pdfinfo", SetPdf(4)}, high.path());
  EXPECT_EQ(Field(info.out, "Title"), "Math Quiz, sheets 40 to 49 and their key, Seed 3000000000");
  EXPECT_EQ(Lines(ReadFile(high / "ROOTWK40.QIZ"))[1].substr(0, 16), "Seed 3000000000 ");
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

// The page of a PDF as its content stream draws it: the paper, the font
// size, where the first line starts, and the lines shown in order.
struct DrawnPage {
  double width = 0, height = 0, font_size = 0, left = 0, baseline = 0;
  std::vector<std::string> lines;
};

// The bytes of a PDF literal string, its escapes (\ooo, \c) undone.
std::string PdfString(const std::string& literal) {
  std::string bytes;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      bytes += literal[i];
    } else if (literal[i + 1] >= '0' && literal[i + 1] <= '7') {
      bytes += static_cast<char>(std::stoi(literal.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      bytes += literal[++i];
    }
  }
  return bytes;
}

// The pages of an uncompressed PDF whose pages each draw one block of
// text: the first line by Tj (nothing when it is empty), each later one by
// ' (T* when it is empty).
std::vector<DrawnPage> DrawnPages(const std::string& pdf) {
  std::vector<DrawnPage> pages;
  std::smatch m;
  const std::regex kBox("/MediaBox \\[ 0 0 ([0-9.]+) ([0-9.]+) \\]");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), kBox); it != std::sregex_iterator();
       ++it) {
    DrawnPage page;
    page.width = std::stod((*it)[1]);
    page.height = std::stod((*it)[2]);
    pages.push_back(page);
  }
  std::size_t page = 0;
  for (std::size_t at = 0; (at = pdf.find("stream\r\nBT\n", at)) != std::string::npos; ++page) {
    std::size_t end = pdf.find("ET\n", at);
    if (page >= pages.size() || end == std::string::npos) {
      ADD_FAILURE() << "a text block without its page";
      break;
    }
    std::istringstream in(pdf.substr(at + 11, end - at - 11));
    for (std::string op; std::getline(in, op);) {
      if (std::regex_match(op, m, std::regex("/F1 ([0-9.]+) Tf"))) {
        pages[page].font_size = std::stod(m[1]);
      } else if (std::regex_match(op, m, std::regex("([0-9.]+) ([0-9.]+) Td"))) {
        pages[page].left = std::stod(m[1]);
        pages[page].baseline = std::stod(m[2]);
      } else if (std::regex_match(op, m, std::regex("\\((.*)\\) (Tj|')")) || op == "T*") {
        // ' and T* move to the next line first: before the first of them,
        // a first line that shows nothing.
        std::vector<std::string>& lines = pages[page].lines;
        bool shows_first = m.size() > 2 && m[2] == "Tj" && op != "T*";
        if (lines.empty() && !shows_first) lines.push_back("");
        lines.push_back(op == "T*" ? "" : PdfString(m[1]));
      }
    }
    at = end;
  }
  EXPECT_EQ(page, pages.size());
  return pages;
}

// Each page draws exactly its file's 61 lines (the form feed that ends the
// file is no line of its own), in a block of 80 columns centred on the
// paper with equal margins of at least half an inch, on papers limited by
// their width and by their height.
TEST(PdfPageTest, EachPageDrawsItsSixtyOneLinesCentred) {
  for (const char* paper : {"a4", "letter", "legal", "ledger"}) {
    SCOPED_TRACE(paper);
    TempDir dir;
    ProcessResult result = RunProgram(kExecutable, {"--pdf=text", std::string("--paper=") + paper}, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    for (int set : {0, 7}) {
      std::vector<DrawnPage> pages = DrawnPages(ReadFile(dir / SetPdf(set)));
      ASSERT_EQ(pages.size(), 11u);
      for (std::size_t i = 0; i < pages.size(); ++i) {
        const DrawnPage& page = pages[i];
        std::string file = PageFiles(set)[i];
        SCOPED_TRACE(file);
        // Every line is the file's, trailing spaces and all.
        ASSERT_EQ(page.lines.size(), 61u);
        EXPECT_EQ(page.lines, Lines(ReadFile(dir / file)));
        double size = page.font_size;
        ASSERT_GT(size, 0);
        double right = page.width - page.left - 80 * 0.6 * size;
        double top = page.height - (page.baseline + 0.75 * size);
        double bottom = page.baseline + 0.75 * size - 61 * size;
        EXPECT_NEAR(page.left, right, 0.01);
        EXPECT_NEAR(top, bottom, 0.01);
        EXPECT_GE(std::min(page.left, top), 36 - 0.01);
        // The size is the largest tenth of a point that keeps both margins.
        double larger = size + 0.1;
        EXPECT_TRUE(80 * 0.6 * larger > page.width - 72 || 61 * larger > page.height - 72);
      }
    }
  }
}

// The paper named before --pdf is the same paper as after it.
TEST_F(PdfTest, PaperBeforeOrAfterPdf) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--paper=a4", "--pdf=text"},
        std::vector<std::string>{"--paper", "A4", "-C", ".", "--pdf=text"}}) {
    TempDir dir;
    ProcessResult result = RunProgram(kExecutable, args, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(ReadDirectory(dir.path()), ReadDirectory(Dir(kA4).path())) << args[0];
  }
}

// With no paper configured anywhere (no PAPERSIZE, no paper file), the
// paper is Letter, the print system's own default (paper_sizes_test holds
// that it is).
TEST_F(PdfTest, WithNoPaperConfiguredTheDefaultIsLetter) {
  TempDir dir;
  ScopedVariable papersize("PAPERSIZE", "");
  ScopedVariable paperconf("PAPERCONF", dir / "no-such-file");
  ProcessResult result = RunProgram(kExecutable, {"--pdf=text"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / SetPdf(6)), ReadFile(Dir(kLetter) / SetPdf(6)));
}

// The PDFs get the mode the texts get, the user's umask applied.
TEST(PdfFileTest, PdfsHaveTheTextsMode) {
  for (mode_t mask : {022, 027, 077, 002}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    mode_t previous = umask(mask);
    ProcessResult result = RunProgram(kExecutable, {"--pdf=text", "--paper=a4"}, dir.path());
    umask(previous);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    struct stat text, pdf;
    ASSERT_EQ(stat((dir / "ROOTWK00.QIZ").c_str(), &text), 0);
    ASSERT_EQ(stat((dir / SetPdf(0)).c_str(), &pdf), 0);
    EXPECT_EQ(text.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(pdf.st_mode & 07777, text.st_mode & 07777);
  }
}

// A file a run replaces keeps the permissions it had, whatever the umask:
// a text file emptied in place, a PDF through the temporary file renamed
// over it, which takes the mode (and, where the run may set it, the group)
// of the file it replaces. An answer key a teacher made private stays so.
TEST(PdfFileTest, AReplacedFileKeepsItsPermissions) {
  const std::vector<std::string> kArgs = {"--pdf=text", "--solutions", "--paper=a4"};
  struct Case {
    int set;
    mode_t mode;
    bool other_group;  // given another group first, where the test may
  };
  const Case kCases[] = {{0, 0600, false}, {1, 0640, true}, {2, 0644, false}, {3, 0640, false}};
  // As root the test gives set 1 another group; else the files keep the
  // user's own.
  const gid_t other_group = geteuid() == 0 ? 65534 : getegid();
  for (mode_t mask : {022, 077}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    ProcessResult first = RunProgram(kExecutable, kArgs, dir.path());
    ASSERT_EQ(first.exit_status, 0) << first.err;
    std::map<std::string, gid_t> groups;
    for (const Case& c : kCases) {
      for (const auto& [name, bytes] : ReadDirectory(dir.path())) {
        if (name[6] - '0' != c.set) continue;
        std::string path = dir / name;
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0) << name;
        if (c.other_group) {
          ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), other_group), 0);
        }
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        groups[name] = info.st_gid;
      }
    }
    ASSERT_EQ(groups.size(), 4u * 13);
    mode_t previous = umask(mask);
    ProcessResult second = RunProgram(kExecutable, kArgs, dir.path());
    umask(previous);
    ASSERT_EQ(second.exit_status, 0) << second.err;
    for (const Case& c : kCases) {
      for (const char* ending : {".PDF", "S.PDF", "X.KEY", "0.QIZ"}) {
        std::string name = "ROOTWK" + std::to_string(c.set) + ending;
        SCOPED_TRACE(name);
        struct stat info;
        ASSERT_EQ(stat((dir / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(info.st_gid, groups.at(name));
      }
    }
    // A set left as the first run made it keeps that run's mode too.
    struct stat untouched;
    ASSERT_EQ(stat((dir / "ROOTWK9S.PDF").c_str(), &untouched), 0);
    EXPECT_EQ(untouched.st_mode & 07777, 0644u);
  }
}

// A PDF that cannot be written (a file size limit that the texts stay
// below) is named in the verbose report by its own name, never by the
// temporary file it was being written to.
TEST(PdfFileTest, AFailedPdfWriteNamesThePdf) {
  TempDir dir;
  ChildSetup setup;
  setup.file_size_limit = 16 * 1024;
  ProcessResult result = RunProgram(kExecutable, {"-v", "--pdf=text", "--paper=a4"}, dir.path(), setup);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.ends_with("\nquadsheets: cannot write 'ROOTWK0.PDF': File too large\n"))
      << result.err;
  EXPECT_EQ(ReadDirectory(dir.path()).size(), 110u);
}

// A paper file that is no regular file of at most 4096 bytes is refused in
// one line before any file is touched, never waited on (a FIFO without a
// writer) and never read (a device); an unknown name in it likewise. A
// paper named on the command line reads no file.
TEST_F(PdfTest, APaperFileThatIsNoneIsRefused) {
  TempDir files;
  ASSERT_EQ(mkfifo((files / "fifo").c_str(), 0644), 0);
  WriteFile(files / "big", std::string(5000, '#'));
  WriteFile(files / "bogus", "# the paper\nbogus\n");
  struct Case {
    std::string path;
    std::string message;
  };
  const Case kCases[] = {
      {files / "fifo", "quadsheets: cannot take the paper from '" + files / "fifo" + "': not a regular file\n"},
      {"/dev/zero", "quadsheets: cannot take the paper from '/dev/zero': not a regular file\n"},
      {"/dev/full", "quadsheets: cannot take the paper from '/dev/full': not a regular file\n"},
      {files.path(), "quadsheets: cannot take the paper from '" + files.path() + "': not a regular file\n"},
      {files / "big", "quadsheets: cannot take the paper from '" + files / "big" + "': larger than 4096 bytes\n"},
      {files / "bogus", "quadsheets: unknown paper 'bogus'; try 'a4' or 'letter'\n"},
  };
  unsetenv("PAPERSIZE");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    ScopedVariable paperconf("PAPERCONF", c.path);
    for (const char* style : {"--pdf", "--solutions"}) {
      TempDir dir;
      WriteFile(dir / "ROOTWK00.QIZ", "an old sheet\r\n");
      ProcessResult result = RunProgram(kExecutable, {style}, dir.path());
      EXPECT_EQ(result.exit_status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.message);
      EXPECT_EQ(ReadDirectory(dir.path()),
                (std::map<std::string, std::string>{{"ROOTWK00.QIZ", "an old sheet\r\n"}}));
    }
    TempDir dir;
    ProcessResult named = RunProgram(kExecutable, {"--pdf=text", "--paper=a4"}, dir.path());
    EXPECT_EQ(named.exit_status, 0) << named.err;
    EXPECT_EQ(ReadDirectory(dir.path()), ReadDirectory(Dir(kA4).path()));
  }
}

// libharu is part of the program: a library of its name that the loader
// would find first (LD_LIBRARY_PATH) is never looked at, and the PDFs are
// the same.
TEST_F(PdfTest, NoLibharuOfTheMachinesIsUsed) {
  TempDir broken;
  for (const char* name : {"libhpdf.so", "libhpdf-2.3.0.so", "libhpdf.so.2", "libz.so.1"}) {
    WriteFile(broken / name, "not a library");
  }
  ScopedVariable library_path("LD_LIBRARY_PATH", broken.path());
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--pdf=text", "--paper=a4"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadDirectory(dir.path()), ReadDirectory(Dir(kA4).path()));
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

TEST(PdfRefusalTest, TheSmallestPaperThatFitsIsAccepted) {
  // A5: 80 columns of 7.2 points fit across 419.5 points less the margins.
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--pdf=text", "--paper=a5"}, dir.path());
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
    ProcessResult result = RunProgram(kExecutable, {"--pdf=text", "--paper=a4"}, dir.path());
    ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 75, set, good_texts,
                    {blocked});
  }
}

// Under an address-space limit (ulimit -v) a run either succeeds or ends
// with its failure report on standard error, status 1 and every file
// written before it whole; it is never silent, and running out is never
// called a refusal (status 2): libharu is linked in, with nothing to load.
// The limits span the start, the workers' stacks and the making of the
// PDFs. (AddressSanitizer reserves its shadow
// memory beyond any such limit: not in its builds.)
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(PdfTest, UnderAMemoryLimitEveryFailureIsReported) {
  std::map<std::string, std::string> good = ReadDirectory(Dir(kA4).path());
  int failed = 0;
  for (int kib = 5000; kib <= 17000; kib += 100) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    TempDir dir;
    ProcessResult result = RunProgram(
        "/bin/sh",
        {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" --pdf=text --paper=a4", kExecutable},
        dir.path());
    std::map<std::string, std::string> files = ReadDirectory(dir.path());
    if (result.exit_status == 0) {
      EXPECT_EQ(files, good);
    } else {
      EXPECT_EQ(result.exit_status, 1) << result.err;
      ++failed;
      ASSERT_TRUE(result.err.starts_with("Error ")) << "status " << result.exit_status << ": "
                                                    << result.err;
      ExpectFailedPdfRunAnywhere(dir.path(), result.exit_status, result.out, result.err,
                                 std::atoi(result.err.c_str() + 6), good);
    }
  }
  // Some limits do make the run fail.
  EXPECT_GT(failed, 0);
}
#endif

// Running out of file descriptors (ulimit -n) at any point of a run with
// PDFs is a failure, never a refusal: status 1 with its code, and under -v
// the file it befell named with the host's reason (the folder, where its
// lock found no descriptor left); every file before it
// whole. libharu is part of the program, so there is nothing to load. (The
// sanitizers' runtimes need descriptors of their own, and their program is
// dynamic, which the loader cannot start without one: not in their builds.)
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(PdfTest, UnderAFileLimitEveryFailureIsReported) {
  std::map<std::string, std::string> good = ReadDirectory(Dir(kA4).path());
  int failed = 0;
  for (int limit = 3; limit <= 24; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    TempDir dir;
    ProcessResult result = RunProgram(
        "/bin/sh",
        {"-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\" -v --pdf=text --paper=a4",
         kExecutable},
        dir.path());
    if (result.exit_status == 0) {
      EXPECT_EQ(ReadDirectory(dir.path()), good);
      continue;
    }
    ++failed;
    EXPECT_EQ(result.exit_status, 1) << result.err;
    ASSERT_TRUE(result.err.starts_with("Error ")) << result.err;
    EXPECT_TRUE(std::regex_search(result.err, std::regex("\nquadsheets: cannot [a-z ]+ "
                                                         "'(ROOTWK[0-9]+[X]?\\.(QIZ|KEY|PDF)|\\.)': "
                                                         "Too many open files\n$")))
        << result.err;
    // The report is the first line; the verbose line follows it.
    std::string report = result.err.substr(0, result.err.find('\n') + 1);
    ExpectFailedPdfRunAnywhere(dir.path(), result.exit_status, result.out, report,
                               std::atoi(result.err.c_str() + 6), good);
  }
  // Some limits do make the run fail.
  EXPECT_GT(failed, 0);
}
#endif

}  // namespace
}  // namespace quadsheets_test
