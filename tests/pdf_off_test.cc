// A build without PDF support refuses --pdf (in either style), --solutions,
// --paper and --layout with one line and exit status 2, and touches no
// file.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support.h"

namespace quadsheets_test {
namespace {

TEST(PdfOffTest, PdfOptionsAreRefused) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--pdf"}, {"--pdf", "--paper=a4"}, {"--paper=a4"},
                                             {"--pdf=text"}, {"--solutions"},
                                             {"--layout=large"}, {"--pdf", "--layout=roomy"}}) {
    TempDir dir;
    ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
    EXPECT_EQ(result.exit_status, 2) << args[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(ReadDirectory(dir.path()).empty());
  }
}

// The printing page quotes the refusal; the program says it, for --paper
// too.
TEST(PdfOffTest, TheRefusalIsTheOnePrintingQuotes) {
  const std::string kRefusal = "this quadsheets was built without PDF support";
  std::string page = ReadFile(SourcePath("doc/printing.md"));
  // The page folds its lines: compare with every run of spaces one space.
  std::string unfolded;
  for (char c : page) {
    if (c == '\n') c = ' ';
    if (c == ' ' && !unfolded.empty() && unfolded.back() == ' ') continue;
    unfolded += c;
  }
  EXPECT_NE(unfolded.find("\"" + kRefusal + "\""), std::string::npos);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--pdf"}, {"--paper=a4"}, {"--pdf", "--paper", "a4"},
                                             {"--layout=compact"}}) {
    TempDir dir;
    ProcessResult result = RunProgram(ProgramPath(), args, dir.path());
    EXPECT_EQ(result.exit_status, 2) << args[0];
    EXPECT_NE(result.err.find(kRefusal), std::string::npos) << result.err;
  }
}

// Nor does its help offer them.
TEST(PdfOffTest, HelpSaysThereAreNoPdfs) {
  TempDir dir;
  ProcessResult result = RunProgram(ProgramPath(), {"--help"}, dir.path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out.find("--paper=NAME"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("--layout=NAME"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("This build writes no PDFs: it refuses --pdf, --paper and --layout."),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace quadsheets_test
