// The command line of the real executable.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/host/failure.h"
#include "services/host/quoting.h"
#include "tests/command_line_fixture.h"
#include "tests/support.h"

namespace quadsheets_test {

TEST_P(CommandLineTest, HelpShowsUsageAndWritesNothing) {
  for (const char* option : {"--help", "-h"}) {
    ProcessResult result = RunProgram(ProgramPath(), {option}, dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    // (A build with PDFs goes on with " [--pdf [--paper=NAME]]".)
    EXPECT_TRUE(result.out.starts_with("Usage: quadsheets [-v] [-C DIR] [--seed=N]")) << result.out;
    EXPECT_NE(result.out.find("replaced"), std::string::npos);
    EXPECT_EQ(result.err, "");
    ExpectNothingTouched();
  }
}

TEST_P(CommandLineTest, VersionShowsNameVersionAndLicence) {
  ProcessResult result = RunProgram(ProgramPath(), {"--version"}, dir_.path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), "quadsheets " QUADSHEETS_VERSION "\n");
  EXPECT_NE(result.out.find("\nCopyright (c) 2026 the quadsheets developers\n"), std::string::npos);
  // The commit of a build from a git checkout, on the line after the
  // version; nothing there in a build from the source archive.
  const std::string commit = QUADSHEETS_COMMIT;
  const std::string second_line = result.out.substr(result.out.find('\n') + 1);
  if (commit.empty()) {
    EXPECT_FALSE(second_line.starts_with("built from commit")) << result.out;
  } else {
    EXPECT_EQ(commit.size(), 40u) << commit;
    EXPECT_TRUE(second_line.starts_with("built from commit " + commit + "\n")) << result.out;
  }
  EXPECT_NE(result.out.find("\nMIT License; there is NO WARRANTY."), std::string::npos);
  // It names no file: what a package holds differs from what the tree holds.
  EXPECT_EQ(result.out.find("doc/"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("LICENSE)"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
  ExpectNothingTouched();
}

TEST_P(CommandLineTest, AnyOtherArgumentIsAUsageError) {
  const std::vector<std::vector<std::string>> kLines = {
      {"--halp"}, {"x"}, {"-x"}, {"--help", "extra"}, {"-C"}, {"--directory"},
      {"--", "x"}, {"--", "--help"}, {"-v", "--", "-C", "."},
      {"--pdf", "--paper"}, {"--pdf", "--paper="}, {"--paper=a4"}, {"--pdfs"},
      {"--moodle=yes"}, {"--moodles"}, {"--moodle", "x"}};
  for (const auto& args : kLines) {
    ProcessResult result = RunProgram(ProgramPath(), args, dir_.path());
    EXPECT_EQ(result.exit_status, 2) << args[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    ExpectNothingTouched();
  }
  ProcessResult result = RunProgram(ProgramPath(), {"--halp"}, dir_.path());
  EXPECT_NE(result.err.find("'--halp'"), std::string::npos) << result.err;
}

// Console lines end as the platform's programs end them (CR LF on Windows,
// as the README says; LF elsewhere), in help, usage errors and failure
// reports alike, read as the bytes the program wrote.
TEST(ConsoleLinesTest, EndAsThePlatformsDo) {
#if defined(_WIN32)
  const std::string kLineEnd = "\r\n";
#else
  const std::string kLineEnd = "\n";
#endif
  TempDir dir;
  std::filesystem::create_directory(dir / "ROOTWK00.QIZ");
  const std::pair<std::vector<std::string>, bool> kRuns[] = {
      {{"--help"}, true}, {{"--version"}, true}, {{"--halp"}, false}, {{"-v"}, false}};
  for (const auto& [args, on_standard_output] : kRuns) {
    ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
    const std::string& text = on_standard_output ? result.out : result.err;
    const std::string& raw = on_standard_output ? result.raw_out : result.raw_err;
    ASSERT_FALSE(text.empty()) << args[0];
    std::string expected;
    for (char c : text) expected += c == '\n' ? kLineEnd : std::string(1, c);
    EXPECT_EQ(raw, expected) << args[0];
  }
}

#if defined(_WIN32)
// Windows allows no control character in a file name.
const char kNoSuchDirectory[] = "Invalid argument";
// A Windows command line is Unicode text: a byte that is no UTF-8 cannot be
// given, and comes as the replacement character U+FFFD, printable.
const char kLoneByteEchoed[] = "\xef\xbf\xbd";
#else
const char kNoSuchDirectory[] = "No such file or directory";
const char kLoneByteEchoed[] = "\\233";
#endif

// Whether `text` is well-formed UTF-8 with no control character (C0, DEL
// or C1), checked here byte by byte without the program's code.
bool IsPrintableUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3
                                  : c >= 0xF0 && c < 0xF5   ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    if (length == 1 && (c < 0x20 || c == 0x7F)) return false;
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// An argument echoed in a message can send no control byte to a terminal,
// and a name in any script reads as it is written.
TEST_P(CommandLineTest, MessagesQuoteWhatTheyEcho) {
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"-C", "Klasse 7\xc3\xa4"}, "cannot write into 'Klasse 7\xc3\xa4': No such file or directory"},
      {{"--\xe7\xb7\xb4\xf0\x9f\x98\x80\xef\xbc\x95"},
       "unrecognized argument '--\xe7\xb7\xb4\xf0\x9f\x98\x80\xef\xbc\x95'"},
      {{"--\033[2J\a"}, "unrecognized argument '--\\033[2J\\a'"},
      {{"it's\n\x9b\\"}, std::string("unrecognized argument 'it\\'s\\n") + kLoneByteEchoed + "\\\\'"},
      // U+009B, the control sequence introducer, in UTF-8.
      {{"-C", "\xc2\x9b["}, std::string("cannot write into '\\302\\233['")},
      {{"--", "\r\x7f"}, "extra operand '\\r\\177'"},
      {{"-C", "no\tdir"}, std::string("cannot write into 'no\\tdir': ") + kNoSuchDirectory},
  };
  for (const auto& [args, message] : kCases) {
    ProcessResult result = RunProgram(ProgramPath(), args, dir_.path());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find("quadsheets: " + message), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
    EXPECT_TRUE(IsPrintableUtf8(std::string_view(result.err).substr(0, result.err.size() - 1)))
        << result.err;
    ExpectNothingTouched();
  }
}

TEST_P(CommandLineTest, DirectoryThatIsMissingOrNotADirectory) {
  WriteFile(dir_ / "plain", "x");
  before_ = Take(dir_.path());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case kCases[] = {
      {{"-C", "missing"}, "quadsheets: cannot write into 'missing': No such file or directory\n"},
      {{"--directory=plain"}, "quadsheets: cannot write into 'plain': Not a directory\n"},
      {{"--directory", "missing/deeper"},
       "quadsheets: cannot write into 'missing/deeper': No such file or directory\n"},
  };
  for (const Case& c : kCases) {
    ProcessResult result = RunProgram(ProgramPath(), c.args, dir_.path());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    ExpectNothingTouched();
  }
}

TEST_P(CommandLineTest, SeedThatIsNotADecimalNumberInRangeIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  auto not_a_seed = [](const std::string& text) {
    return "quadsheets: the seed '" + text +
           "' is not a decimal whole number from 0 to 4294967295; try 'quadsheets --help'\n";
  };
  const Case kCases[] = {
      {{"--seed=-1"}, not_a_seed("-1")},
      {{"--seed", "-5"}, not_a_seed("-5")},
      {{"--seed=4294967296"}, not_a_seed("4294967296")},
      {{"--seed", "18446744073709551617"}, not_a_seed("18446744073709551617")},
      {{"--seed=0x10"}, not_a_seed("0x10")},
      {{"--seed=12a"}, not_a_seed("12a")},
      {{"--seed=+12"}, not_a_seed("+12")},
      {{"--seed= 12"}, not_a_seed(" 12")},
      {{"--seed=1e3"}, not_a_seed("1e3")},
      {{"--seed="}, not_a_seed("")},
      {{"-C", ".", "--seed", ""}, not_a_seed("")},
      {{"--seed"}, "quadsheets: option '--seed' needs a number; try 'quadsheets --help'\n"},
      {{"--seed=1", "-C", ".", "--seed", "2"},
       "quadsheets: two different seeds, 1 and 2; try 'quadsheets --help'\n"},
      {{"--seed=2027", "--seed=4294967295"},
       "quadsheets: two different seeds, 2027 and 4294967295; try 'quadsheets --help'\n"},
  };
  for (const Case& c : kCases) {
    ProcessResult result = RunProgram(ProgramPath(), c.args, dir_.path());
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    ExpectNothingTouched();
  }
}

// A paper named twice must be the same paper (in any case), as a seed given
// twice must be the same number and a PDF style given twice the same style
// (--pdf alone is the typeset style); the conflict is refused before the
// build's PDF support is looked at.
TEST_P(CommandLineTest, TwoDifferentPapersAreRefused) {
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"--paper=a4", "--pdf", "--paper=letter"}, "two different papers, 'a4' and 'letter'"},
      {{"--pdf", "--paper", "letter", "-C", ".", "--paper=A5"},
       "two different papers, 'letter' and 'A5'"},
      {{"--pdf", "--paper=a4", "--paper="}, "option '--paper' needs a paper name"},
      {{"--pdf=text", "--pdf"}, "two different PDF styles"},
      {{"--pdf", "--paper=a4", "--pdf=text"}, "two different PDF styles"},
      {{"--pdf=typeset", "--pdf=text"}, "two different PDF styles"},
  };
  for (const auto& [args, message] : kCases) {
    ProcessResult result = RunProgram(ProgramPath(), args, dir_.path());
    EXPECT_EQ(result.exit_status, 2) << message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quadsheets: " + message + "; try 'quadsheets --help'\n");
    ExpectNothingTouched();
  }
}

// A value echoed in a message is cut to the first kQuotedBytes bytes and
// marked, whatever its length.
TEST_P(CommandLineTest, ALongEchoedValueIsCutAndMarked) {
  // (Windows takes command lines of up to 32,767 characters.)
  const std::string kLong = "--" + std::string(20000, 'x');
  const std::string kShown = "'" + kLong.substr(0, quadsheets::kQuotedBytes) + "'...";
  std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{kLong}, "unrecognized argument " + kShown + "; try 'quadsheets --help'"},
      {{"--seed=" + kLong}, "the seed " + kShown + " is not a decimal whole number from 0 to "
                            "4294967295; try 'quadsheets --help'"},
      {{"--", kLong}, "extra operand " + kShown + "; try 'quadsheets --help'"},
  };
#if !defined(_WIN32)
  cases.push_back({{"-C", kLong}, "cannot write into " + kShown + ": File name too long"});
#endif
  for (const auto& [args, message] : cases) {
    ProcessResult result = RunProgram(ProgramPath(), args, dir_.path());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "quadsheets: " + message + "\n");
    ExpectNothingTouched();
  }
  // Exactly kQuotedBytes bytes are shown whole.
  const std::string kFits = "--" + std::string(quadsheets::kQuotedBytes - 2, 'y');
  ProcessResult result = RunProgram(ProgramPath(), {kFits}, dir_.path());
  EXPECT_EQ(result.err,
            "quadsheets: unrecognized argument '" + kFits + "'; try 'quadsheets --help'\n");
}

INSTANTIATE_TEST_SUITE_P(EmptyAndWithAnOldSheet, CommandLineTest, testing::Bool());

TEST(DirectoryOptionTest, WritesTheGoldenFilesIntoTheDirectoryAsNamed) {
  TempDir dir;
  const std::vector<std::vector<std::string>> kLines = {
      {"-C", "worksheets"}, {"--directory=worksheets"}, {"--directory", "worksheets"},
      {"-Cworksheets"}, {"-v", "-C", "worksheets", "--"}, {"--verbose", "-Cworksheets"},
      {"--sync", "-C", "worksheets"}};
  for (const auto& args : kLines) {
    std::filesystem::create_directory(dir / "worksheets");
    ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    // Only worksheets/ was written, under its own lower-case name.
    EXPECT_EQ(ReadDirectory(dir.path()).size(), 1u);
    EXPECT_EQ(ReadDirectory(dir / "worksheets").size(), 110u);
    ExpectGoldenFiles(dir / "worksheets");
    std::filesystem::remove_all(dir / "worksheets");
  }
}

// Each -C goes on from the directory of the one before, as a chdir would.
TEST(DirectoryOptionTest, ARepeatedDirectoryGoesOnFromTheFirst) {
  TempDir dir;
  std::filesystem::create_directories(dir / "term/week1");
  ProcessResult result = RunProgram(ProgramPath(), {"-C", "term", "--directory=week1"}, dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // Nothing beside the directories themselves.
  EXPECT_EQ(ReadDirectory(dir.path()).size(), 1u);
  EXPECT_EQ(ReadDirectory(dir / "term").size(), 1u);
  ExpectGoldenFiles(dir / "term/week1");
  EXPECT_EQ(ReadDirectory(dir / "term/week1").size(), 110u);
  // A directory missing at the second step is named as given.
  result = RunProgram(ProgramPath(), {"-C", "term", "-C", "term"}, dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_TRUE(result.err.starts_with("quadsheets: cannot write into 'term': ")) << result.err;
}

// A seed writes its own collection, the same in every build, however it is
// spelt.
TEST(SeedOptionTest, EachSeedWritesTheFilesOfItsManifest) {
  struct Case {
    std::vector<std::string> args;
    const std::string& manifest;
  };
  const std::string kSeedManifest = SourcePath("tests/golden/ROOTWK-seed2027.sha256");
  const Case kCases[] = {
      {{"--seed", "2027"}, kSeedManifest},
      {{"--seed=2027", "-C", ".", "--seed=002027"}, kSeedManifest},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    ProcessResult result = RunProgram(ProgramPath(), c.args, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadDirectory(dir.path()).size(), 110u);
    SCOPED_TRACE(c.args[0]);
    ExpectGoldenFiles(dir.path(), c.manifest);
  }
}

// A collection's files with the line that names the seed taken out: the
// second line of each sheet, the fifth of each key.
std::map<std::string, std::string> WithoutSeedLines(std::map<std::string, std::string> files) {
  for (auto& [name, bytes] : files) {
    const int line = name.ends_with(".KEY") ? 4 : 1;
    std::size_t from = 0;
    for (int i = 0; i < line; ++i) from = bytes.find("\r\n", from) + 2;
    bytes.erase(from, bytes.find("\r\n", from) + 2 - from);
  }
  return files;
}

// The last seed starts where the default collection does, at the end of the
// cycle of 2^32 states that the seeds share: its problems are the default
// collection's, printed with its seed line, however it is spelt.
TEST(SeedOptionTest, TheLastSeedHasTheDefaultProblemsUnderItsSeedLine) {
  TempDir standard;
  ASSERT_EQ(RunProgram(ProgramPath(), {}, standard.path()).exit_status, 0);
  const std::map<std::string, std::string> expected = WithoutSeedLines(ReadDirectory(standard.path()));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--seed=4294967295"},
        std::vector<std::string>{"--seed", "4294967295", "--seed=04294967295"}}) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    const std::map<std::string, std::string> files = ReadDirectory(dir.path());
    ASSERT_EQ(files.size(), 110u);
    EXPECT_EQ(Lines(files.at("ROOTWK00.QIZ"))[1].substr(0, 16), "Seed 4294967295 ");
    EXPECT_EQ(Lines(files.at("ROOTWK9X.KEY"))[4], "Seed 4294967295");
    EXPECT_TRUE(WithoutSeedLines(files) == expected);
  }
}

// Neighbouring seeds make collections that share nothing: no sheet of seed
// 0, its seed line taken out, is any sheet of seed 1, nor any key the other's.
TEST(SeedOptionTest, SeedsZeroAndOneShareNoSheet) {
  std::set<std::string> seen;
  for (const char* seed : {"0", "1"}) {
    TempDir dir;
    ASSERT_EQ(RunProgram(ProgramPath(), {"--seed", seed}, dir.path()).exit_status, 0);
    const std::map<std::string, std::string> files = WithoutSeedLines(ReadDirectory(dir.path()));
    ASSERT_EQ(files.size(), 110u);
    for (const auto& [name, bytes] : files) {
      // The title names the sheet: compared from the line after it.
      EXPECT_TRUE(seen.insert(bytes.substr(bytes.find("\r\n"))).second) << "seed " << seed << ": " << name;
    }
  }
}

}  // namespace quadsheets_test
