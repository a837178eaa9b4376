// The install layout (the program, its man page, the copyright file),
// through the build host's own cmake and groff, and the script that installs
// the build's packages: what a Windows test program cannot start.

#include <gtest/gtest.h>

#include <sys/stat.h>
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

// scripts/install-dependencies counts a package as installed only for the
// architecture asked for: a cross build's libprobe-dev:arm64 does not stand
// in for the host's libprobe-dev. dpkg, dpkg-query, apt-get and sudo are
// stand-ins on PATH that answer for an amd64 host and log what apt-get is
// asked to do.
TEST(InstallDependenciesTest, APackageOfAnotherArchitectureIsNotTheHosts) {
  TempDir tree;
  ASSERT_EQ(mkdir((tree / "scripts").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((tree / "scripts/packages").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((tree / "bin").c_str(), 0755), 0);
  WriteFile(tree / "scripts/install-dependencies",
            ReadFile(std::string(QUADSHEETS_SOURCE_DIR) + "/scripts/install-dependencies"));
  WriteFile(tree / "scripts/packages/probe.list",
            "# what the probe needs\nlibprobe-dev\nlibother-dev:arm64\nprobe-data\nlibnative-dev\n"
            "libabsent-dev:arm64\n");
  const std::pair<const char*, std::string> kStandIns[] = {
      {"dpkg", "#!/bin/sh\n[ \"$1\" = --print-architecture ] && echo amd64\n"},
      {"dpkg-query",
       "#!/bin/sh\n"
       "for name; do :; done\n"
       "case \"$name\" in\n"
       "  libprobe-dev|libother-dev) echo 'arm64 install ok installed' ;;\n"
       "  probe-data) echo 'all install ok installed' ;;\n"
       "  libnative-dev) printf 'arm64 install ok installed\\namd64 install ok installed\\n' ;;\n"
       "  *) echo \"dpkg-query: no packages found matching $name\" >&2; exit 1 ;;\n"
       "esac\n"},
      {"apt-get", "#!/bin/sh\necho \"$*\" >>\"$APT_LOG\"\n"},
      {"sudo", "#!/bin/sh\nexec \"$@\"\n"},
  };
  for (const auto& [name, script] : kStandIns) {
    WriteFile(tree / ("bin/" + std::string(name)), script);
    ASSERT_EQ(chmod((tree / ("bin/" + std::string(name))).c_str(), 0755), 0);
  }
  ProcessResult result = RunProgram(
      "/usr/bin/env",
      {"PATH=" + tree / "bin" + ":/usr/bin:/bin", "APT_LOG=" + tree / "apt.log", "bash",
       tree / "scripts/install-dependencies", "probe"},
      tree.path());
  ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
  std::string log = ReadFile(tree / "apt.log");
  EXPECT_TRUE(log.ends_with(" install -y -qq libprobe-dev libabsent-dev:arm64\n")) << log;
}

}  // namespace
}  // namespace quadsheets_test
