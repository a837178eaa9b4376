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
  EXPECT_TRUE(version.out.starts_with("quadsheets " QUADSHEETS_VERSION "\n")) << version.out;
  // The man page and the changelog are compressed with neither a name nor a
  // time in their headers (flags 0, time 0), so that every build gives the
  // same bytes.
  const std::string man_page = prefix / "share/man/man1/quadsheets.1.gz";
  const std::string changelog = prefix / "share/doc/quadsheets/changelog.gz";
  for (const std::string& file : {man_page, changelog}) {
    std::string bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), 10u) << file;
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x1f\x8b\x08\0\0\0\0\0", 8)) << file;
  }
  ProcessResult unpacked = RunProgram("/usr/bin/env", {"gzip", "-dc", man_page}, prefix.path());
  ASSERT_EQ(unpacked.exit_status, 0) << unpacked.err;
  std::string page = unpacked.out;
  EXPECT_NE(page.find(".TH QUADSHEETS 1"), std::string::npos);
  EXPECT_NE(page.find("quadsheets " QUADSHEETS_VERSION), std::string::npos);
  // The seed's entry among the options.
  EXPECT_NE(page.find(".BI \\-\\-seed= n \"\\fR, \\fP\\-\\-seed \" n\n"), std::string::npos);
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS", "DIAGNOSTICS", "EXAMPLES"}) {
    EXPECT_NE(page.find(std::string(".SH ") + section + "\n"), std::string::npos) << section;
  }
  // Every failure code is explained on the page, which is where the README
  // sends its reader for them.
  for (int code = 1; code < 256; ++code) {
    if (quadsheets::FailureCause(static_cast<quadsheets::FailureCode>(code)) == nullptr) continue;
    EXPECT_NE(page.find(".TP\n.B " + std::to_string(code) + "\n"), std::string::npos) << code;
  }
  EXPECT_NE(page.find(".SH COPYRIGHT\n"), std::string::npos);
  EXPECT_NE(page.find("MIT License"), std::string::npos);
  std::string copyright = ReadFile(prefix / "share/doc/quadsheets/copyright");
  EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);
  EXPECT_NE(ReadFile(prefix / "share/lintian/overrides/quadsheets").find("statically-linked-binary"),
            std::string::npos);
  // The page renders without a single warning.
  std::string plain_page = prefix / "quadsheets.1";
  WriteFile(plain_page, page);
  ProcessResult render =
      RunProgram("/usr/bin/env", {"groff", "-man", "-Tutf8", "-ww", "-z", plain_page}, prefix.path());
  EXPECT_EQ(render.exit_status, 0);
  EXPECT_EQ(render.err, "");
}

}  // namespace
}  // namespace quadsheets_test
