// The real quadsheets executable, run in a fresh temporary directory: the
// facts of the run, the shapes of its files, the golden manifest, and its
// failures.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "tests/support.h"

namespace quadsheets_test {
namespace {

const char kExecutable[] = QUADSHEETS_EXECUTABLE;
const std::string kManifest = std::string(QUADSHEETS_SOURCE_DIR) + "/tests/golden/ROOTWK.sha256";

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string KeyName(int set) { return "ROOTWK" + std::to_string(set) + "X.KEY"; }
std::string SheetName(int number) {
  return std::string("ROOTWK") + static_cast<char>('0' + number / 10) +
         static_cast<char>('0' + number % 10) + ".QIZ";
}

// A key row from its ten fields.
std::string Row(const std::vector<std::string>& fields) {
  std::string row;
  for (const std::string& field : fields) row += field;
  return row;
}

// The 110 files of one good run, made once for the whole suite.
class RunTest : public SharedRunTest<RunTest> {
 public:
  static void MakeSharedRun() {
    dir_ = new TempDir;
    ProcessResult result = RunProgram(kExecutable, {}, dir_->path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    ASSERT_EQ(result.out, "");
    ASSERT_EQ(result.err, "");
    files_ = new std::map<std::string, std::string>(ReadDirectory(dir_->path()));
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  static const std::string& File(const std::string& name) { return files_->at(name); }
  static std::vector<std::string> FileLines(const std::string& name) { return Lines(File(name)); }

  static TempDir* dir_;
  static std::map<std::string, std::string>* files_;
};

TempDir* RunTest::dir_ = nullptr;
std::map<std::string, std::string>* RunTest::files_ = nullptr;

TEST_F(RunTest, WritesExactlyTheHundredAndTenFiles) {
  std::set<std::string> expected;
  for (int set = 0; set < 10; ++set) expected.insert(KeyName(set));
  for (int sheet = 0; sheet < 100; ++sheet) expected.insert(SheetName(sheet));
  std::set<std::string> written;
  for (const auto& [name, bytes] : *files_) written.insert(name);
  EXPECT_EQ(written, expected);
}

TEST_F(RunTest, FirstSheetHeaderAndProblemLines) {
  std::vector<std::string> lines = FileLines("ROOTWK00.QIZ");
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[0], "Math Quiz" + Spaces(5) + "Unfactorable Quadratic Equations #0" + Spaces(5) + "Name");
  EXPECT_EQ(lines[1], Spaces(58) + std::string(20, '-'));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Find the root(s) of the following quadratic equations:");
  EXPECT_EQ(lines[4], "  Round answers to the nearest hundredth");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], Spaces(22) + "2");
  EXPECT_EQ(lines[9], Spaces(8) + std::string(9, '-'));
  const char* kProblemLines[18][2] = {
      {"1.  A=", "6A +3A=0"},   {"2.  B=", "3B -5B=0"},    {"3.  C=", "C -27=0"},
      {"4.  D=", "3D -1=0"},    {"5.  E=", "E +2E-7=0"},   {"6.  G=", "G -7G-8=0"},
      {"7.  H=", "7H +8H-9=0"}, {"8.  K=", "6K -4K-7=0"},  {"9.  L=", "-8L +3L+7=0"},
      {"10. M=", "-9M -8M+3=0"}, {"11. N=", "6N =-8N"},    {"12. P=", "2P =4P"},
      {"13. R=", "R =-8R+3"},   {"14. S=", "S -4S=7"},     {"15. T=", "3T =-9T+4"},
      {"16. V=", "7V -2V=9"},   {"17. W=", "-6W =-7W-4"},  {"18. X=", "-5X -2X=-1"}};
  for (int n = 1; n <= 18; ++n) {
    EXPECT_EQ(lines[3 * n + 5], std::string(kProblemLines[n - 1][0]) + Spaces(14) + kProblemLines[n - 1][1]);
    EXPECT_EQ(lines[3 * n + 6], Spaces(8) + std::string(9, '-'));
  }
}

TEST_F(RunTest, FirstKeyLines) {
  std::vector<std::string> lines = FileLines("ROOTWK0X.KEY");
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[3], "Math Quiz" + Spaces(8) + "Unfactorable Quadratic Equations" + Spaces(9) +
                          "Answer Keys 0 - 9 ");
  std::string header, rule;
  for (int k = 0; k < 10; ++k) header += Spaces(4) + std::to_string(k) + Spaces(3), rule += "------- ";
  EXPECT_EQ(lines[5], header);
  EXPECT_EQ(lines[6], rule);
  EXPECT_EQ(lines[8], Row({" -0.50  ", " -0.25  ", " -1.80  ", " -2.00  ", " -1.29  ",
                           " -1.50  ", " -0.88  ", " -1.80  ", " -3.00  ", " -1.50  "}));
  EXPECT_EQ(lines[9], Row(std::vector<std::string>(10, "  0.00  ")));
  EXPECT_EQ(lines[59], Row({" -0.69  ", " -0.92  ", " -1.08  ", " -0.84  ", " -0.54  ",
                            " -2.17  ", " -0.79  ", " -3.52  ", " -1.33  ", " -0.88  "}));
  EXPECT_EQ(lines[60], Row({"  0.29  ", "  0.54  ", "  0.31  ", "  0.24  ", "  0.21  ",
                            "  0.92  ", "  0.56  ", "  0.85  ", "  0.67  ", "  0.38  "}));
}

TEST_F(RunTest, LaterSetsAndTheLastProblemOfTheRun) {
  EXPECT_EQ(FileLines("ROOTWK37.QIZ")[0],
            "Math Quiz" + Spaces(5) + "Unfactorable Quadratic Equations #37" + Spaces(4) + "Name");
  std::vector<std::string> key3 = FileLines("ROOTWK3X.KEY");
  EXPECT_EQ(key3[3], "Math Quiz" + Spaces(8) + "Unfactorable Quadratic Equations" + Spaces(9) +
                         "Answer Keys 30 - 39 ");
  std::string header;
  for (int k = 0; k < 10; ++k) header += Spaces(3) + std::to_string(30 + k) + Spaces(3);
  EXPECT_EQ(key3[5], header);
  // Set 1's first problem: A = 5 from value 494, B = 5 rejected, B = 3.
  EXPECT_EQ(FileLines("ROOTWK10.QIZ")[8], "1.  A=" + Spaces(14) + "5A +3A=0");
  EXPECT_EQ(FileLines("ROOTWK99.QIZ")[59], "18. X=" + Spaces(14) + "-4X -6X=-1");
  std::vector<std::string> key9 = FileLines("ROOTWK9X.KEY");
  EXPECT_EQ(key9[59].substr(72), " -1.65  ");
  EXPECT_EQ(key9[60].substr(72), "  0.15  ");
}

TEST_F(RunTest, ShapesOfEveryFile) {
  for (const auto& [name, bytes] : *files_) {
    SCOPED_TRACE(name);
    bool key = name.ends_with(".KEY");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\f');
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\r\n\f");
    std::vector<std::string> lines = Lines(bytes);
    EXPECT_EQ(lines.size(), 61u);
    // No control character but the line ends and the final form feed.
    std::string body = bytes.substr(0, bytes.size() - 1);
    std::size_t line_ends = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(body[i]);
      if (c == '\r') {
        ASSERT_EQ(body[i + 1], '\n');
        ++line_ends;
        ++i;
      } else {
        ASSERT_TRUE(c >= 32 && c < 127) << "byte " << i;
      }
    }
    EXPECT_EQ(line_ends, 61u);
    std::size_t expected_size;
    if (key) {
      expected_size = name == "ROOTWK0X.KEY" ? 3239 : 3241;
      EXPECT_EQ(lines[3].size(), name == "ROOTWK0X.KEY" ? 76u : 78u);
      for (int n : {5, 6}) EXPECT_EQ(lines[n].size(), 80u);
      for (int p = 1; p <= 18; ++p) {
        EXPECT_EQ(lines[3 * p + 5].size(), 80u);
        EXPECT_EQ(lines[3 * p + 6].size(), 80u);
        if (p < 18) {
          EXPECT_EQ(lines[3 * p + 7], "");
        }
      }
    } else {
      const std::set<std::string> kShort = {"ROOTWK08.QIZ", "ROOTWK60.QIZ", "ROOTWK66.QIZ",
                                            "ROOTWK67.QIZ", "ROOTWK85.QIZ"};
      expected_size = kShort.count(name) ? 1586 : 1587;
      EXPECT_EQ(lines[0].size(), 58u);
      EXPECT_EQ(lines[0].substr(54), "Name");
    }
    EXPECT_EQ(bytes.size(), expected_size);
  }
}

TEST_F(RunTest, MatchesTheGoldenManifest) {
  ProcessResult check = RunProgram("/usr/bin/env", {"sha256sum", "--check", "--strict", kManifest},
                                   dir_->path());
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
  EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 110);  // one "OK" a file
}

TEST_F(RunTest, SecondRunIsByteIdenticalAndReplacesOldFiles) {
  TempDir again;
  WriteFile(again / "ROOTWK00.QIZ", std::string(5000, 'z'));
  WriteFile(again / "ROOTWK5X.KEY", "old");
  ProcessResult result = RunProgram(kExecutable, {}, again.path());
  ASSERT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadDirectory(again.path()), *files_);
}

TEST_F(RunTest, TheReadmesEnscriptRecipePrintsEachFileOnOnePage) {
  // enscript -B on either paper: a set's ten sheets and its key, 11 pages.
  std::vector<std::string> args = {"enscript", "-B", "-M", "", "-p", "out.ps"};
  for (int j = 0; j < 10; ++j) args.push_back(SheetName(40 + j));
  args.push_back(KeyName(4));
  for (const char* paper : {"A4", "Letter"}) {
    args[3] = paper;
    ProcessResult print = RunProgram("/usr/bin/env", args, dir_->path());
    EXPECT_EQ(print.exit_status, 0) << paper;
    EXPECT_EQ(print.err, "[ 11 pages * 1 copy ] left in out.ps\n") << paper;
  }
  std::remove((*dir_ / "out.ps").c_str());
}

TEST_F(RunTest, ASheetThatCannotBeCreated) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "ROOTWK35.QIZ").c_str(), 0755), 0);
  ProcessResult result = RunProgram(kExecutable, {}, dir.path());
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 75, 3, *files_,
                  {"ROOTWK35.QIZ"});
  // Set 3's key and its first five sheets were opened before the failure and
  // hold exactly their headers: the key's first 8 lines, a sheet's first 7.
  std::map<std::string, std::string> written = ReadDirectory(dir.path());
  EXPECT_EQ(written["ROOTWK3X.KEY"], FirstLines(File("ROOTWK3X.KEY"), 8));
  for (int sheet = 30; sheet < 35; ++sheet) {
    EXPECT_EQ(written[SheetName(sheet)], FirstLines(File(SheetName(sheet)), 7)) << sheet;
  }
  EXPECT_FALSE(written.count("ROOTWK36.QIZ"));
}

// Standard error closed (the key would otherwise take descriptor 2 and the
// report with it), a pipe whose reader has gone, a full device: the run
// still ends with status 1 and every file keeps what was written to it.
TEST_F(RunTest, AFailureWhoseReportCannotBeWritten) {
  for (Sink err : {Sink::kClosed, Sink::kBrokenPipe, Sink::kFull}) {
    SCOPED_TRACE(static_cast<int>(err));
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "ROOTWK35.QIZ").c_str(), 0755), 0);
    ProcessResult result = RunProgram(kExecutable, {}, dir.path(), {.err = err});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    ExpectFailedRunFiles(dir.path(), 3, *files_, {"ROOTWK35.QIZ"});
    EXPECT_EQ(ReadFile(dir / "ROOTWK3X.KEY"), FirstLines(File("ROOTWK3X.KEY"), 8));
  }
}

// A report that waits for a reader who does not read yet: by then every
// file already holds what was written to it.
TEST_F(RunTest, TheFilesAreWholeBeforeTheReportIsWritten) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "ROOTWK35.QIZ").c_str(), 0755), 0);
  ProcessResult result = RunProgram(kExecutable, {}, dir.path(), {.err = Sink::kStalledPipe});
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 75, 3, *files_,
                  {"ROOTWK35.QIZ"});
  EXPECT_EQ(result.files_while_stalled, ReadDirectory(dir.path()));
}

// A file that would pass the size limit is a full disk, not a signal that
// ends the run before the other files are written.
TEST_F(RunTest, AFileSizeLimit) {
  TempDir dir;
  ProcessResult result = RunProgram(kExecutable, {}, dir.path(), {.file_size_limit = 1000});
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 61, 0, *files_);
  // Every file of the set got the bytes the limit let through.
  for (const auto& [name, bytes] : ReadDirectory(dir.path())) EXPECT_EQ(bytes.size(), 1000u) << name;
}

// A FIFO with no reader in a file's place fails at once instead of waiting
// for a reader that never comes.
TEST_F(RunTest, AFifoInASheetsPlace) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "ROOTWK00.QIZ").c_str(), 0644), 0);
  ProcessResult result = RunProgram(kExecutable, {}, dir.path(), {}, 20);
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 68, 0, *files_,
                  {"ROOTWK00.QIZ"});
  EXPECT_EQ(ReadFile(dir / "ROOTWK0X.KEY"), FirstLines(File("ROOTWK0X.KEY"), 8));
}

// --verbose adds one line: the file and the host's reason, or the cause.
TEST_F(RunTest, VerboseReportNamesTheFileAndTheReason) {
  struct Case {
    const char* file;
    bool directory;  // else a link to /dev/full
    std::string second_line;
  };
  const Case kCases[] = {
      {"ROOTWK35.QIZ", true, "quadsheets: cannot create 'ROOTWK35.QIZ': Is a directory\n"},
      {"ROOTWK7X.KEY", false,
       "quadsheets: cannot write 'ROOTWK7X.KEY': No space left on device\n"},
  };
  for (const Case& c : kCases) {
    for (const char* option : {"-v", "--verbose"}) {
      TempDir dir;
      if (c.directory) {
        ASSERT_EQ(mkdir((dir / c.file).c_str(), 0755), 0);
      } else {
        ASSERT_EQ(symlink("/dev/full", (dir / c.file).c_str()), 0);
      }
      ProcessResult result = RunProgram(kExecutable, {option}, dir.path());
      EXPECT_EQ(result.exit_status, 1);
      std::size_t first_end = result.err.find('\n') + 1;
      EXPECT_TRUE(result.err.starts_with("Error ")) << result.err;
      EXPECT_EQ(result.err.substr(first_end), c.second_line);
      ExpectFailedRunFiles(dir.path(), c.file[6] - '0', *files_, {c.file});
    }
  }
}

TEST_F(RunTest, AFullDisk) {
  TempDir dir;
  ASSERT_EQ(symlink("/dev/full", (dir / "ROOTWK7X.KEY").c_str()), 0);
  ProcessResult result = RunProgram(kExecutable, {}, dir.path());
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 61, 7, *files_,
                  {"ROOTWK7X.KEY"});
  // The key fails as its set closes; the set's sheets are whole.
  std::map<std::string, std::string> written = ReadDirectory(dir.path());
  for (int sheet = 0; sheet < 80; ++sheet) {
    EXPECT_EQ(written[SheetName(sheet)], File(SheetName(sheet))) << sheet;
  }
  EXPECT_FALSE(written.count("ROOTWK80.QIZ"));
}

// A seeded run fails just as the default run does: through the failure
// report, keeping whole the sets written before the failing one.
TEST(SeededRunTest, AFullDisk) {
  TempDir good, dir;
  ProcessResult result = RunProgram(kExecutable, {"--seed=2027"}, good.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ASSERT_EQ(symlink("/dev/full", (dir / "ROOTWK7X.KEY").c_str()), 0);
  result = RunProgram(kExecutable, {"--seed=2027"}, dir.path());
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 61, 7,
                  ReadDirectory(good.path()), {"ROOTWK7X.KEY"});
}

}  // namespace
}  // namespace quadsheets_test
