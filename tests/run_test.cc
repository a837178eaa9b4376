// The real quadsheets executable, run in a fresh temporary directory: the
// facts of the run, the shapes of its files, the golden manifest, and its
// failures.

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <set>
#include <sstream>

#include "services/host/quoting.h"
#include "tests/run_fixture.h"
#include "tests/support.h"

namespace quadsheets_test {
namespace {

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A key row from its ten fields.
std::string Row(const std::vector<std::string>& fields) {
  std::string row;
  for (const std::string& field : fields) row += field;
  return row;
}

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

TEST_F(RunTest, MatchesTheGoldenManifest) { ExpectGoldenFiles(dir_->path()); }

TEST_F(RunTest, SecondRunIsByteIdenticalAndReplacesOldFiles) {
  TempDir again;
  WriteFile(again / "ROOTWK00.QIZ", std::string(5000, 'z'));
  WriteFile(again / "ROOTWK5X.KEY", "old");
  ProcessResult result = RunProgram(ProgramPath(), {}, again.path());
  ASSERT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadDirectory(again.path()), *files_);
}

TEST_F(RunTest, ASheetThatCannotBeCreated) {
  TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir / "ROOTWK35.QIZ"));
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path());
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

// A run into a directory that another process has locked is refused at
// once, touching nothing; once the lock is gone the next run writes its
// files, and leaves no lock file among them.
TEST_F(RunTest, ARunIntoALockedDirectoryIsRefused) {
  TempDir school;
  std::string dir = school / "class";
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  WriteFile(dir + "/ROOTWK00.QIZ", "an older sheet");
  {
    HeldDirectoryLock lock(dir);
    ASSERT_TRUE(lock.held());
    // The message names the directory the -C options lead to.
    ProcessResult refused =
        RunProgram(ProgramPath(), {"-C", school.path(), "-C", "class"}, school.path());
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "quadsheets: another run is writing into " + quadsheets::Quote(dir) +
                               "; try again when it has ended\n");
    std::map<std::string, std::string> untouched = {{"ROOTWK00.QIZ", "an older sheet"}};
    std::map<std::string, std::string> files = ReadDirectory(dir);
#if defined(_WIN32)
    files.erase("ROOTWK.LCK");  // the held lock itself, while it is held
#endif
    EXPECT_EQ(files, untouched);
  }
  ProcessResult result = RunProgram(ProgramPath(), {}, dir);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadDirectory(dir), *files_);
}

#if defined(_WIN32)
// The lock's file on Windows: a run makes its own ROOTWK.LCK new and the
// system deletes it when the run ends; whatever else stands at that name is
// never deleted. A user's plain file (read-only or not) is held open as the
// lock and left as it was; a second run meanwhile is refused. A directory
// at that name refuses the run in one line with status 2. (A link, which
// Wine cannot make from a Windows program, is tests/windows_lock_test.sh's.)
TEST_F(RunTest, TheWindowsLockDeletesNothingItDidNotMake) {
  const std::wstring kLock = L"ROOTWK.LCK";
  auto wide = [](const std::string& path) { return std::filesystem::path(path).wstring(); };
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only);
    TempDir dir;
    WriteFile(dir / "ROOTWK.LCK", "a user's notes");
    std::wstring lock = wide(dir / "ROOTWK.LCK");
    if (read_only) {
      ASSERT_TRUE(SetFileAttributesW(lock.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    ProcessResult result = RunProgram(ProgramPath(), {}, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::map<std::string, std::string> expected = *files_;
    expected["ROOTWK.LCK"] = "a user's notes";
    EXPECT_EQ(ReadDirectory(dir.path()), expected);
    // Held by another run (open to no one else), the file refuses a second.
    HANDLE held = CreateFileW(lock.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ProcessResult second = RunProgram(ProgramPath(), {}, dir.path());
    CloseHandle(held);
    EXPECT_EQ(second.exit_status, 2);
    EXPECT_EQ(second.err, "quadsheets: another run is writing into '.'; try again when it has ended\n");
    SetFileAttributesW(lock.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  {
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir / "ROOTWK.LCK"));
    ProcessResult result = RunProgram(ProgramPath(), {}, dir.path());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "quadsheets: cannot lock '.' against other runs: Is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "ROOTWK.LCK"));
    EXPECT_EQ(ReadDirectory(dir.path()).size(), 1u);
  }
}
#endif

// A run replaces the collection in its directory: every PDF a run may
// write, under its exact name, goes when this run writes none, and so do the
// temporary files a killed run left while it placed one. A teacher's own
// files, however close their names, stay.
TEST_F(RunTest, ReplacesTheCollectionAndKeepsEveryOtherFile) {
  TempDir dir;
  for (int set = 0; set < 10; ++set) {
    WriteFile(dir / ("ROOTWK" + std::to_string(set) + ".PDF"), "an older collection's PDF");
  }
  const char* kLeftovers[] = {"ROOTWK3.PDF.4242.0.tmp", "ROOTWK9.PDF.1.17.tmp"};
  for (const char* name : kLeftovers) WriteFile(dir / name, "cut short");
  const char* kKept[] = {"ROOTWK0 copy.PDF", "ROOTWK10.PDF",          "ROOTWK0.PDF.bak",
                         "ROOTWKX.PDF",      "ROOTWK3.PDF.tmp",       "ROOTWK3.PDF.x.0.tmp",
                         "ROOTWK33.QIZ.12.0.tmp", "ROOTWK3.PDF.12.0.tmp.keep", "OLD.PDF",
                         // Names of the temporary form but for one part.
                         "ROOTWK0.PDF.12.old.tmp", "ROOTWK0S.PDF.12..tmp", "ROOTWK0X.PDF..0.tmp",
                         "ROOTWK0.PDF.12.0.1.tmp", "ROOTWK0.PDF.-1.0.tmp", "ROOTWK0.PDF12.0.tmp"};
  std::map<std::string, std::string> expected = *files_;
  for (const char* name : kKept) {
    WriteFile(dir / name, name);
    expected[name] = name;
  }
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadDirectory(dir.path()), expected);
}

}  // namespace
}  // namespace quadsheets_test
