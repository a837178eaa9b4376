// The PDFs of the real quadsheets executable as files (the text style;
// typeset_pdf_test.cc reads the typeset ones), on every host the
// program is built for (Windows under Wine too): the same bytes on every run
// and into a folder that holds them already, the default paper from
// PAPERSIZE, a folder named in any language, the refusals of a paper, which
// touch no file, and a folder in the way of a PDF. What the pages show is
// read back with poppler's tools in pdf_test.cc.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/sha256.h"
#include "tests/support.h"

namespace quadsheets_test {
namespace {

namespace fs = std::filesystem;

const std::string kExecutable = ProgramPath();

std::string SetPdf(int set) { return "ROOTWK" + std::to_string(set) + ".PDF"; }

std::map<std::string, std::string> Pdfs(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> pdfs;
  for (const auto& [name, bytes] : files) {
    if (name.ends_with(".PDF")) pdfs[name] = bytes;
  }
  return pdfs;
}

// One run with --pdf on A4 and one on Letter, shared by the tests.
class PdfRunTest : public SharedRunTest<PdfRunTest> {
 public:
  static void MakeSharedRun() {
    for (const char* paper : {"a4", "letter"}) {
      TempDir dir;
      ProcessResult result =
          RunProgram(kExecutable, {"--pdf=text", std::string("--paper=") + paper}, dir.path());
      ASSERT_EQ(result.exit_status, 0) << result.err;
      ASSERT_EQ(result.out + result.err, "");
      (*files_)[paper] = ReadDirectory(dir.path());
    }
  }

 protected:
  static const std::map<std::string, std::string>& Files(const std::string& paper) {
    return files_->at(paper);
  }
  static std::map<std::string, std::map<std::string, std::string>>* files_;
};

std::map<std::string, std::map<std::string, std::string>>* PdfRunTest::files_ =
    new std::map<std::string, std::map<std::string, std::string>>;

TEST_F(PdfRunTest, TenPdfsBesideTheTextFilesUnchanged) {
  const std::map<std::string, std::string>& files = Files("a4");
  EXPECT_EQ(files.size(), 120u);
  for (int set = 0; set < 10; ++set) {
    ASSERT_TRUE(files.count(SetPdf(set))) << set;
    EXPECT_TRUE(files.at(SetPdf(set)).starts_with("%PDF-1.")) << set;
  }
  std::istringstream manifest(ReadFile(GoldenManifestPath()));
  std::string digest, name;
  while (manifest >> digest >> name) EXPECT_EQ(Sha256Hex(files.at(name)), digest) << name;
  // Each paper is its own bytes.
  EXPECT_NE(Files("a4").at(SetPdf(0)), Files("letter").at(SetPdf(0)));
}

// A second run into the folder of the first replaces every file with the
// same bytes, PDFs too, and an old PDF of another run as well.
TEST_F(PdfRunTest, RunsIntoAFolderThatHoldsThemReplaceThem) {
  TempDir dir;
  WriteFile(dir / SetPdf(4), "an old pdf");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ProcessResult result = RunProgram(kExecutable, {"--pdf=text", "--paper", "A4"}, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadDirectory(dir.path()), Files("a4"));
  }
}

TEST_F(PdfRunTest, WithoutPaperThePaperOfPapersize) {
  for (const char* paper : {"letter", "A4"}) {
    SCOPED_TRACE(paper);
    TempDir dir;
    ScopedVariable papersize("PAPERSIZE", paper);
    ProcessResult result = RunProgram(kExecutable, {"--pdf=text"}, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(Pdfs(ReadDirectory(dir.path())),
              Pdfs(Files(std::string(paper) == "A4" ? "a4" : "letter")));
  }
}

// A folder named in scripts beyond ASCII, given with -C and as the current
// directory: the run writes into it, and a message names it in UTF-8 as it
// is written (a message escapes only what is no printable UTF-8).
TEST_F(PdfRunTest, AFolderNamedInAnyLanguage) {
  const std::u8string kName = u8"Übungsblätter-Ασκήσεις-練習";
  const std::string name(kName.begin(), kName.end());
  TempDir parent;
  fs::path folder = fs::path(parent.path()) / fs::path(kName);
  ASSERT_TRUE(fs::create_directory(folder));
  // The files as the host names them, read through wide names on Windows.
  auto written = [&folder] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  };
  ProcessResult result = RunProgram(kExecutable, {"--pdf=text", "--paper=a4", "-C", name}, parent.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(written(), Files("a4"));
  // Its name in a message: the folder's file in the way of a -C.
  std::string file_name = name + "-file";
  {
    std::ofstream file(fs::path(parent.path()) / fs::path(kName + u8"-file"));
  }
  ProcessResult refused = RunProgram(kExecutable, {"-C", file_name}, parent.path());
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.err,
            "quadsheets: cannot write into "
            "'" + file_name + "': Not a directory\n");
}

TEST(PdfRefusalTest, UnknownOrTooSmallPaperTouchesNoFile) {
  struct Case {
    std::vector<std::string> args;
    std::string papersize;  // the machine's default, through PAPERSIZE
    std::string message;
  };
  const Case kCases[] = {
      {{"--pdf", "--paper=bogus"}, "a4", "quadsheets: unknown paper 'bogus'; try 'a4' or 'letter'\n"},
      {{"--pdf"}, "bogus", "quadsheets: unknown paper 'bogus'; try 'a4' or 'letter'\n"},
      {{"--pdf=text", "--paper", "a6"}, "a4",
       "quadsheets: paper 'a6' is too small: a sheet would need type below 7 points\n"},
      {{"--pdf=text"}, "a6",
       "quadsheets: paper 'a6' is too small: a sheet would need type below 7 points\n"},
      // Typeset pages need the least page of their layout, which the
      // message gives.
      {{"--pdf", "--paper", "a6"}, "a4",
       "quadsheets: paper 'a6' (105 x 148 mm) is too small for the compact layout, which needs "
       "at least 132 x 167 mm\n"},
      {{"--solutions", "--layout=large"}, "halfletter",
       "quadsheets: paper 'halfletter' (140 x 216 mm) is too small for the large layout, which "
       "needs at least 146 x 202 mm\n"},
      {{"--pdf", "--layout=roomy"}, "a6",
       "quadsheets: paper 'a6' (105 x 148 mm) is too small for the roomy layout, which needs "
       "at least 132 x 167 mm\n"},
      {{"--paper=a4", "-C", "."}, "a4", "quadsheets: option '--paper' goes with '--pdf'; try 'quadsheets --help'\n"},
#if !defined(_WIN32)
      // A long name is echoed cut, with a mark (Windows holds no variable
      // this long).
      {{"--pdf"}, std::string(100000, 'p'),
       "quadsheets: unknown paper '" + std::string(256, 'p') + "'...; try 'a4' or 'letter'\n"},
#endif
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0] + " " + c.papersize.substr(0, 10));
    TempDir dir;
    WriteFile(dir / "ROOTWK00.QIZ", "an old sheet\r\n");
    ScopedVariable papersize("PAPERSIZE", c.papersize);
    ProcessResult result = RunProgram(kExecutable, c.args, dir.path());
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
      "Usage: quadsheets [-v] [-C DIR] [--seed=N] [--pdf[=STYLE]] [--solutions]\n"
      "                  [--paper=NAME] [--layout=NAME] [--moodle]\n"));
  EXPECT_NE(result.out.find("      --layout=NAME "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("      --paper=NAME "), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("no PDFs"), std::string::npos) << result.out;
}

// With the PDFs, the Moodle quiz is the same bytes as without them, and
// the PDFs the same as without the quiz.
TEST_F(PdfRunTest, TheMoodleQuizBesideThePdfs) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {"--moodle", "--pdf=text", "--paper=a4"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::map<std::string, std::string> files = ReadDirectory(dir.path());
  ASSERT_TRUE(files.count("ROOTWKMD.XML"));
  std::istringstream golden(ReadFile(SourcePath("tests/golden/ROOTWKMD.sha256")));
  std::string digest;
  ASSERT_TRUE(golden >> digest);
  EXPECT_EQ(Sha256Hex(files["ROOTWKMD.XML"]), digest);
  files.erase("ROOTWKMD.XML");
  EXPECT_TRUE(files == Files("a4"));
}

// A folder in the place of a PDF: all 110 text files are whole, and so are
// the PDFs of the sets before it (they are placed after every text file;
// the text style, one PDF a set);
// the folder is still a folder, and no temporary file is left. With -v the
// report names the PDF and the host's reason.
TEST_F(PdfRunTest, AFolderInThePlaceOfAPdf) {
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir / SetPdf(3)));
    std::vector<std::string> args = {"--pdf=text", "--paper=a4"};
    if (verbose) args.insert(args.begin(), "-v");
    ProcessResult result = RunProgram(kExecutable, args, dir.path());
    if (!verbose) {
      ExpectFailedPdfRun(dir.path(), result.exit_status, result.out, result.err, 75, 3,
                         Files("a4"), {SetPdf(3)});
    } else {
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_TRUE(result.err.ends_with(
          "\nquadsheets: cannot rename into 'ROOTWK3.PDF': Is a directory\n"))
          << result.err;
    }
    std::map<std::string, std::string> written = ReadDirectory(dir.path());
    EXPECT_EQ(written.size(), 110u + 3 + 1);
    EXPECT_EQ(written[SetPdf(3)], "<not a file>");
  }
}

// A paper named twice in two cases is one paper, and a style named twice
// one style: the run is the run of the one.
TEST_F(PdfRunTest, AnOptionRepeatedAlikeIsOneOption) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--pdf=text", "--paper=a4", "--paper=A4"},
        std::vector<std::string>{"--paper", "A4", "--pdf=text", "--pdf=text", "--paper=a4"}}) {
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
    TempDir dir;
    ProcessResult result = RunProgram(kExecutable, args, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadDirectory(dir.path()), Files("a4"));
  }
}

// A run removes the PDFs of an older run that it does not write itself: a
// text-style run after a typeset one the keys' PDFs (ROOTWKnX.PDF), a run
// without --solutions the worked solutions (ROOTWKnS.PDF), and with them
// the temporary files of those names that a killed run left. A teacher's
// file that only looks like one stays.
TEST_F(PdfRunTest, ARunRemovesTheOlderPdfsItDoesNotWrite) {
  struct Case {
    std::vector<std::string> older, newer;
  };
  const Case kCases[] = {
      {{"--pdf", "--paper=a4"}, {"--pdf=text", "--paper=a4"}},
      {{"--solutions", "--paper=a4"}, {"--pdf", "--paper=a4"}},
      {{"--solutions", "--paper=a4"}, {"--pdf=text", "--paper=a4"}},
  };
  const char* kLeftovers[] = {"ROOTWK4S.PDF.99.0.tmp", "ROOTWK2X.PDF.7.3.tmp"};
  const char* kTeachers = "ROOTWK0S.PDF.12.old.tmp";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.older[0] + " then " + c.newer[0]);
    TempDir dir, fresh;
    ASSERT_EQ(RunProgram(kExecutable, c.older, dir.path()).exit_status, 0);
    std::map<std::string, std::string> older = ReadDirectory(dir.path());
    ASSERT_TRUE(older.count("ROOTWK5X.PDF"));
    for (const char* name : kLeftovers) WriteFile(dir / name, "cut short");
    WriteFile(dir / kTeachers, "mine");
    ASSERT_EQ(RunProgram(kExecutable, c.newer, fresh.path()).exit_status, 0);
    std::map<std::string, std::string> expected = ReadDirectory(fresh.path());
    expected[kTeachers] = "mine";
    ProcessResult result = RunProgram(kExecutable, c.newer, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadDirectory(dir.path()), expected);
  }
}

}  // namespace
}  // namespace quadsheets_test
