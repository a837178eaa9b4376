// The install layout (the program, its man page, the copyright file),
// through the build host's own cmake and groff, which a Windows test program
// cannot start.

#include <gtest/gtest.h>

#include <unistd.h>

#include "services/host/failure.h"
#include "tests/support.h"

namespace quadsheets_test {
namespace {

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
  EXPECT_NE(ReadFile(prefix / "share/doc/quadsheets/copyright").find("Copyright"), std::string::npos);
  // The page renders without a single warning.
  ProcessResult render = RunProgram(
      "/usr/bin/env", {"groff", "-man", "-Tutf8", "-ww", "-z", prefix / "share/man/man1/quadsheets.1"},
      prefix.path());
  EXPECT_EQ(render.exit_status, 0);
  EXPECT_EQ(render.err, "");
}

}  // namespace
}  // namespace quadsheets_test
