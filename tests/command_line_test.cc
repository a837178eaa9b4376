// The command line of the real executable, and the install layout.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "services/failure.h"
#include "tests/support.h"

namespace quadsheets_test {
namespace {

const char kExecutable[] = QUADSHEETS_EXECUTABLE;
const std::string kManifest = std::string(QUADSHEETS_SOURCE_DIR) + "/tests/golden/ROOTWK.sha256";
const std::string kSeedManifest =
    std::string(QUADSHEETS_SOURCE_DIR) + "/tests/golden/ROOTWK-seed2027.sha256";

struct Snapshot {
  std::map<std::string, std::string> files;
  std::map<std::string, long> modified_ns;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const std::string& dir) {
  Snapshot snapshot{ReadDirectory(dir), {}};
  for (const auto& [name, bytes] : snapshot.files) {
    struct stat info;
    stat((dir + "/" + name).c_str(), &info);
    snapshot.modified_ns[name] = info.st_mtim.tv_sec * 1000000000L + info.st_mtim.tv_nsec;
  }
  return snapshot;
}

// An empty directory, and one holding an old sheet that must stay as it is.
class CommandLineTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) WriteFile(dir_ / "ROOTWK00.QIZ", "an old sheet\r\n");
    before_ = Take(dir_.path());
  }
  void ExpectNothingTouched() { EXPECT_TRUE(Take(dir_.path()) == before_); }
  TempDir dir_;
  Snapshot before_;
};

TEST_P(CommandLineTest, HelpShowsUsageAndWritesNothing) {
  for (const char* option : {"--help", "-h"}) {
    ProcessResult result = RunProgram(kExecutable, {option}, dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(result.out.starts_with(
        "Usage: quadsheets [-v] [-C DIR] [--seed=N] [--pdf [--paper=NAME]]\n"))
        << result.out;
    EXPECT_NE(result.out.find("replaced"), std::string::npos);
    EXPECT_EQ(result.err, "");
    ExpectNothingTouched();
  }
}

TEST_P(CommandLineTest, VersionShowsNameAndVersion) {
  ProcessResult result = RunProgram(kExecutable, {"--version"}, dir_.path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "quadsheets " QUADSHEETS_VERSION "\n");
  EXPECT_EQ(result.err, "");
  ExpectNothingTouched();
}

TEST_P(CommandLineTest, AnyOtherArgumentIsAUsageError) {
  const std::vector<std::vector<std::string>> kLines = {
      {"--halp"}, {"x"}, {"-x"}, {"--help", "extra"}, {"-C"}, {"--directory"},
      {"--", "x"}, {"--", "--help"}, {"-v", "--", "-C", "."},
      {"--pdf", "--paper"}, {"--pdf", "--paper="}, {"--paper=a4"}, {"--pdfs"}};
  for (const auto& args : kLines) {
    ProcessResult result = RunProgram(kExecutable, args, dir_.path());
    EXPECT_EQ(result.exit_status, 2) << args[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    ExpectNothingTouched();
  }
  ProcessResult result = RunProgram(kExecutable, {"--halp"}, dir_.path());
  EXPECT_NE(result.err.find("'--halp'"), std::string::npos) << result.err;
}

// An argument echoed in a message can send no control byte to a terminal.
TEST_P(CommandLineTest, MessagesQuoteWhatTheyEcho) {
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"--\033[2J\a"}, "unrecognized argument '--\\033[2J\\a'"},
      {{"it's\n\x9b\\"}, "unrecognized argument 'it\\'s\\n\\233\\\\'"},
      {{"--", "\r\x7f"}, "extra operand '\\r\\177'"},
      {{"-C", "no\tdir"}, "cannot write into 'no\\tdir': No such file or directory"},
  };
  for (const auto& [args, message] : kCases) {
    ProcessResult result = RunProgram(kExecutable, args, dir_.path());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find("quadsheets: " + message), std::string::npos) << result.err;
    for (char c : result.err.substr(0, result.err.size() - 1)) {
      EXPECT_TRUE(c >= 32 && c < 127) << result.err;
    }
    ExpectNothingTouched();
  }
}

TEST_P(CommandLineTest, HelpOrVersionThatCannotBeWritten) {
  for (const char* option : {"--help", "--version"}) {
    ProcessResult result = RunProgram(kExecutable, {option}, dir_.path(), {.out = Sink::kFull});
    EXPECT_EQ(result.exit_status, 1) << option;
    EXPECT_EQ(result.err, "quadsheets: write error: No space left on device\n") << option;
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
    ProcessResult result = RunProgram(kExecutable, c.args, dir_.path());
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
    ProcessResult result = RunProgram(kExecutable, c.args, dir_.path());
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    ExpectNothingTouched();
  }
}

INSTANTIATE_TEST_SUITE_P(EmptyAndWithAnOldSheet, CommandLineTest, testing::Bool());

TEST(DirectoryOptionTest, WritesTheGoldenFilesIntoTheDirectoryAsNamed) {
  TempDir dir;
  const std::vector<std::vector<std::string>> kLines = {
      {"-C", "worksheets"}, {"--directory=worksheets"}, {"--directory", "worksheets"},
      {"-Cworksheets"}, {"-v", "-C", "worksheets", "--"}, {"--verbose", "-Cworksheets"}};
  for (const auto& args : kLines) {
    std::filesystem::create_directory(dir / "worksheets");
    ProcessResult result = RunProgram(kExecutable, args, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    // Only worksheets/ was written, under its own lower-case name.
    EXPECT_EQ(ReadDirectory(dir.path()).size(), 1u);
    EXPECT_EQ(ReadDirectory(dir / "worksheets").size(), 110u);
    ProcessResult check = RunProgram("/usr/bin/env", {"sha256sum", "--check", "--strict", "--quiet", kManifest},
                                     dir / "worksheets");
    EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
    std::filesystem::remove_all(dir / "worksheets");
  }
}

// The default seed is the default collection, byte for byte; another seed
// writes its own collection, the same in every build, however it is spelt.
TEST(SeedOptionTest, EachSeedWritesTheFilesOfItsManifest) {
  struct Case {
    std::vector<std::string> args;
    const std::string& manifest;
  };
  const Case kCases[] = {
      {{"--seed=4294967295"}, kManifest},
      {{"--seed", "4294967295", "--seed=04294967295"}, kManifest},
      {{"--seed", "2027"}, kSeedManifest},
      {{"--seed=2027", "-C", ".", "--seed=002027"}, kSeedManifest},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    ProcessResult result = RunProgram(kExecutable, c.args, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadDirectory(dir.path()).size(), 110u);
    ProcessResult check = RunProgram(
        "/usr/bin/env", {"sha256sum", "--check", "--strict", "--quiet", c.manifest}, dir.path());
    EXPECT_EQ(check.exit_status, 0) << c.args[0] << "\n" << check.out << check.err;
  }
}

TEST(InstallTest, PutsTheProgramAndItsManPageInPlace) {
  TempDir prefix;
  ProcessResult install = RunProgram(
      "/usr/bin/env",
      {"cmake", "--install", QUADSHEETS_BINARY_DIR, "--prefix", prefix.path()}, prefix.path());
  ASSERT_EQ(install.exit_status, 0) << install.out << install.err;
  std::string program = prefix / "bin/quadsheets";
  EXPECT_EQ(access(program.c_str(), X_OK), 0);
  ProcessResult version = RunProgram(program, {"--version"}, prefix.path());
  EXPECT_EQ(version.out, "quadsheets " QUADSHEETS_VERSION "\n");
  std::string page = ReadFile(prefix / "share/man/man1/quadsheets.1");
  EXPECT_NE(page.find(".TH QUADSHEETS 1"), std::string::npos);
  EXPECT_NE(page.find("quadsheets " QUADSHEETS_VERSION), std::string::npos);
  // The seed's entry among the options.
  EXPECT_NE(page.find(".BI \\-\\-seed= n \"\\fR, \\fP\\-\\-seed \" n\n"), std::string::npos);
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS", "DIAGNOSTICS", "EXAMPLES"}) {
    EXPECT_NE(page.find(std::string(".SH ") + section + "\n"), std::string::npos) << section;
  }
  // Every failure code is explained, on the page and in the README.
  std::string readme = ReadFile(std::string(QUADSHEETS_SOURCE_DIR) + "/README.md");
  for (int code = 1; code < 256; ++code) {
    if (quadsheets::FailureCause(static_cast<quadsheets::FailureCode>(code)) == nullptr) continue;
    EXPECT_NE(page.find(".TP\n.B " + std::to_string(code) + "\n"), std::string::npos) << code;
    EXPECT_NE(readme.find("\n| " + std::to_string(code) + " | "), std::string::npos) << code;
  }
  // The page renders without a single warning.
  ProcessResult render = RunProgram(
      "/usr/bin/env", {"groff", "-man", "-Tutf8", "-ww", "-z", prefix / "share/man/man1/quadsheets.1"},
      prefix.path());
  EXPECT_EQ(render.exit_status, 0);
  EXPECT_EQ(render.err, "");
}

}  // namespace
}  // namespace quadsheets_test
