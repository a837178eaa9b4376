// The real quadsheets executable where only a POSIX host can put it: a
// closed, broken, full or stalled standard error, a file size limit, a FIFO
// or a device that is always full in a file's place, and the host's own
// enscript.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "services/host/failure.h"
#include "services/host/host_files.h"
#include "tests/host_doubles.h"
#include "tests/run_fixture.h"
#include "tests/support.h"

namespace quadsheets_test {
namespace {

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

// Standard error closed (the key would otherwise take descriptor 2 and the
// report with it), a pipe whose reader has gone, a full device: the run
// still ends with status 1 and every file keeps what was written to it.
TEST_F(RunTest, AFailureWhoseReportCannotBeWritten) {
  for (Sink err : {Sink::kClosed, Sink::kBrokenPipe, Sink::kFull}) {
    SCOPED_TRACE(static_cast<int>(err));
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "ROOTWK35.QIZ").c_str(), 0755), 0);
    ProcessResult result = RunProgram(ProgramPath(), {}, dir.path(), {.err = err});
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
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path(), {.err = Sink::kStalledPipe});
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 75, 3, *files_,
                  {"ROOTWK35.QIZ"});
  EXPECT_EQ(result.files_while_stalled, ReadDirectory(dir.path()));
}

// A file that would pass the size limit is a full disk, not a signal that
// ends the run before the other files are written.
TEST_F(RunTest, AFileSizeLimit) {
  TempDir dir;
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path(), {.file_size_limit = 1000});
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 61, 0, *files_);
  // Every file of the set got the bytes the limit let through.
  for (const auto& [name, bytes] : ReadDirectory(dir.path())) EXPECT_EQ(bytes.size(), 1000u) << name;
}

// A FIFO with no reader in a file's place fails at once instead of waiting
// for a reader that never comes.
TEST_F(RunTest, AFifoInASheetsPlace) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "ROOTWK00.QIZ").c_str(), 0644), 0);
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path(), {}, 20);
  ExpectFailedRun(dir.path(), result.exit_status, result.out, result.err, 68, 0, *files_,
                  {"ROOTWK00.QIZ"});
  EXPECT_EQ(ReadFile(dir / "ROOTWK0X.KEY"), FirstLines(File("ROOTWK0X.KEY"), 8));
}

// A full disk: the device that is always full in ROOTWK7X.KEY's place, put
// there by the host of a child process that runs the whole generator (a
// link to it would be replaced by the run's own file). Returns the exit
// status; the child's output and error are in `scratch`.
int RunOnAFullDisk(const std::string& dir, const TempDir& scratch, const quadsheets::RunOptions&
                   options = {}) {
  DeviceHost full("ROOTWK7X.KEY", "/dev/full");
  quadsheets::SetVerboseReport(options.verbose);
  int status = RunInChild(dir, &full, options, scratch / "out", scratch / "err");
  quadsheets::SetVerboseReport(false);
  return status;
}

// --verbose adds one line: the file and the host's reason, or the cause.
TEST_F(RunTest, VerboseReportNamesTheFileAndTheReason) {
  for (const char* option : {"-v", "--verbose"}) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "ROOTWK35.QIZ").c_str(), 0755), 0);
    ProcessResult result = RunProgram(ProgramPath(), {option}, dir.path());
    EXPECT_EQ(result.exit_status, 1);
    std::size_t first_end = result.err.find('\n') + 1;
    EXPECT_TRUE(result.err.starts_with("Error ")) << result.err;
    EXPECT_EQ(result.err.substr(first_end),
              "quadsheets: cannot create 'ROOTWK35.QIZ': Is a directory\n");
    ExpectFailedRunFiles(dir.path(), 3, *files_, {"ROOTWK35.QIZ"});
  }
  TempDir dir, scratch;
  quadsheets::RunOptions verbose;
  verbose.verbose = true;
  EXPECT_EQ(RunOnAFullDisk(dir.path(), scratch, verbose), 1);
  std::string err = ReadFile(scratch / "err");
  EXPECT_TRUE(err.starts_with("Error ")) << err;
  EXPECT_EQ(err.substr(err.find('\n') + 1),
            "quadsheets: cannot write 'ROOTWK7X.KEY': No space left on device\n");
  ExpectFailedRunFiles(dir.path(), 7, *files_, {"ROOTWK7X.KEY"});
}

TEST_F(RunTest, AFullDisk) {
  TempDir dir, scratch;
  int status = RunOnAFullDisk(dir.path(), scratch);
  std::string err = ReadFile(scratch / "err");
  ExpectFailedRun(dir.path(), status, ReadFile(scratch / "out"), err, 61, 7, *files_,
                  {"ROOTWK7X.KEY"});
  // The key fails as its set closes; the set's sheets are whole.
  std::map<std::string, std::string> written = ReadDirectory(dir.path());
  for (int sheet = 0; sheet < 80; ++sheet) {
    EXPECT_EQ(written[SheetName(sheet)], File(SheetName(sheet))) << sheet;
  }
  EXPECT_FALSE(written.count("ROOTWK80.QIZ"));
  // The README and the man page give this very failure as their example.
  std::string report = err.substr(0, err.find('\n'));
  std::string readme = ReadFile(std::string(QUADSHEETS_SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme.find("`" + report + "`"), std::string::npos) << report;
  std::string page = ReadFile(std::string(QUADSHEETS_SOURCE_DIR) + "/doc/quadsheets.1.in");
  std::string escaped = report;
  escaped.replace(escaped.find("pgm-ctr"), 7, "pgm\\-ctr");
  EXPECT_NE(page.find('"' + escaped + '"'), std::string::npos) << escaped;
}

// A seeded run fails just as the default run does: through the failure
// report, keeping whole the sets written before the failing one.
TEST(SeededRunTest, AFullDisk) {
  TempDir good, dir, scratch;
  ProcessResult result = RunProgram(ProgramPath(), {"--seed=2027"}, good.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  quadsheets::RunOptions seeded;
  seeded.seed = 2027;
  int status = RunOnAFullDisk(dir.path(), scratch, seeded);
  ExpectFailedRun(dir.path(), status, ReadFile(scratch / "out"), ReadFile(scratch / "err"), 61, 7,
                  ReadDirectory(good.path()), {"ROOTWK7X.KEY"});
}

}  // namespace
}  // namespace quadsheets_test
