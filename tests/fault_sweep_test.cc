// Every host file operation of a whole run, failed one at a time.
//
// A recording host logs the operations of a good run (and the state of the
// random source at each); then, for every operation from the first to the
// last, a child process runs the whole generator on a host that fails just
// that operation with a host error. Each such run of a text file's
// operation must report the failure with the code for that error, exit with
// status 1, keep the sets before the failing one complete, leave every other
// file a prefix of its good file and create no other file. The directory's
// own steps (its lock, its listing, the removal of an older collection's
// PDFs) each have their own outcome. And a signal after each operation in
// turn ends the run as a failure there would, then by the signal.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/host/failure.h"
#include "services/host/host_files.h"
#include "services/arithmetic/random_source.h"
#include "tests/host_doubles.h"
#include "tests/pass_through_host.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::FaultyHost;
using quadsheets_test::Operation;
using quadsheets_test::RecordedRun;
using quadsheets_test::ReadDirectory;
using quadsheets_test::ReadFile;
using quadsheets_test::RunInChild;
using quadsheets_test::TempDir;

class FaultSweepTest : public quadsheets_test::SharedRunTest<FaultSweepTest> {
 public:
  static void MakeSharedRun() {
    run_ = new RecordedRun;
    ASSERT_EQ(quadsheets_test::RecordRun(RunOptions(), run_), 0);
  }

 protected:
  static void TearDownTestSuite() {
    delete run_;
  }

  static RecordedRun* run_;
};

RecordedRun* FaultSweepTest::run_ = nullptr;

// Steps of the stream from its starting state to `state`.
int ValuesTaken(std::uint32_t state) {
  std::uint32_t s = kStartingRandomState;
  for (int n = 0; n < 100000; ++n, s = s * 134775813u + 1u) {
    if (s == state) return n;
  }
  return -1;
}

// The run's directory is locked and listed before the first file.
constexpr std::size_t kFirstTextOperation = 2;
constexpr std::size_t kTextOperations = 330;

TEST_F(FaultSweepTest, GoodRunOpensWritesAndClosesEachFileOnceInOrder) {
  // In an empty directory no older collection's PDF is there to remove.
  ASSERT_EQ(run_->operations.size(), kFirstTextOperation + kTextOperations);
  EXPECT_EQ(run_->good.size(), 110u);
  EXPECT_EQ(run_->operations[0].kind, "lock");
  EXPECT_EQ(run_->operations[1].kind, "list");
  const std::vector<Operation> ops(run_->operations.begin() + kFirstTextOperation,
                                   run_->operations.end());
  for (int set = 0; set < 10; ++set) {
    const Operation* first = &ops[static_cast<std::size_t>(set) * 33];
    EXPECT_EQ(first[0].kind + " " + first[0].name, "open ROOTWK" + std::to_string(set) + "X.KEY");
    for (int j = 1; j <= 10; ++j) {
      EXPECT_EQ(first[j].name, "ROOTWK" + std::to_string(set) + std::to_string(j - 1) + ".QIZ");
    }
    for (int i = 11; i < 33; ++i) EXPECT_NE(first[i].kind, "open");
  }
  // The stream: two values discarded at the start, set 0 ends with value
  // 492, set 1 discards value 493, and the run takes 4993 values.
  EXPECT_EQ(ValuesTaken(ops[0].random_state), 2);
  EXPECT_EQ(ValuesTaken(ops[32].random_state), 492);
  EXPECT_EQ(ValuesTaken(ops[33].random_state), 493);
  EXPECT_EQ(ValuesTaken(ops.back().random_state), 4993);
}

TEST_F(FaultSweepTest, EveryOperationFailed) {
  struct HostError {
    int host_error;
    int code;
  };
  const HostError kErrors[] = {{ENOSPC, 61}, {EACCES, 75}, {ENOENT, 76}, {EMFILE, 67},
                               {EROFS, 70},  {EIO, 72},    {ENOMEM, 7},  {EISDIR, 75},
                               {EDQUOT, 61}, {EBADF, 51},  {EAGAIN, 70}, {ENXIO, 68},
                               {EINVAL, 75}};
  const int kErrorCount = sizeof kErrors / sizeof kErrors[0];
  for (std::size_t i = kFirstTextOperation; i < kFirstTextOperation + kTextOperations; ++i) {
    const Operation& op = run_->operations[i];
    const HostError& error = kErrors[i % kErrorCount];
    bool short_write = op.kind == "write" && i % 3 == 0;
    int expected_code = short_write ? 61 : error.code;
    SCOPED_TRACE("operation " + std::to_string(i + 1) + ": " + op.kind + " " + op.name +
                 (short_write ? " (short)" : " errno " + std::to_string(error.host_error)));
    TempDir dir;
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(i + 1), error.host_error, short_write);
    int status = RunInChild(dir.path(), &faulty, RunOptions(), run_->scratch / "out",
                            run_->scratch / "err");
    int failing_set = op.name[6] - '0';
    ASSERT_NO_FATAL_FAILURE(quadsheets_test::ExpectFailedRun(
        dir.path(), status, ReadFile(run_->scratch / "out"), ReadFile(run_->scratch / "err"),
        expected_code, failing_set, run_->good));
    // Nothing written before the failure is lost: when a set's files are
    // being closed, all the others hold their whole content; when a file
    // cannot be opened, the ones opened before hold their headers.
    for (const auto& [name, bytes] : ReadDirectory(dir.path())) {
      if (name[6] - '0' != failing_set || name == op.name) continue;
      const std::string& good = run_->good.at(name);
      if (op.kind == "open") {
        EXPECT_EQ(bytes, quadsheets_test::FirstLines(good, name.ends_with(".KEY") ? 8 : 7)) << name;
      } else {
        EXPECT_EQ(bytes, good) << name;
      }
    }
  }
}

// The lock taken by another process, or one that cannot be taken, refuses
// the run before it touches a file; a directory that offers no lock, or cannot be listed, is written
// all the same (with the PDFs of an older collection removed by name); a
// PDF of an older collection that cannot be removed fails the run before
// its set's first text file, the sets before it whole and without their
// older PDFs.
TEST_F(FaultSweepTest, TheDirectorysStepsFailed) {
  struct Case {
    std::size_t operation;
    int host_error;
    int status;
    std::string err;  // for status 1, the report's code
  };
  // Where an older collection's ten PDFs stand, each set's is removed
  // just before the set's first text file.
  auto removal = [](std::size_t set) { return kFirstTextOperation + set * (1 + kTextOperations / 10); };
  const Case kCases[] = {
      {0, EAGAIN, 2, "quadsheets: another run is writing into '.'; try again when it has ended\n"},
      {0, ENOLCK, 0, ""},
      {0, EOPNOTSUPP, 0, ""},
      {0, EACCES, 2, "quadsheets: cannot lock '.' against other runs: Permission denied\n"},
      {0, EIO, 2, "quadsheets: cannot lock '.' against other runs: Input/output error\n"},
      {1, EACCES, 0, ""},
      {1, EIO, 0, ""},
      {removal(0), EACCES, 1, "75"},
      {removal(9), EPERM, 1, "75"},
      {removal(4), EROFS, 1, "70"},
  };
  for (const Case& c : kCases) {
    const Operation& op = run_->operations[std::min(c.operation, run_->operations.size() - 1)];
    SCOPED_TRACE(std::to_string(c.operation) + ": " + op.kind + " errno " +
                 std::to_string(c.host_error));
    TempDir dir;
    std::set<std::string> older;
    for (int set = 0; set < 10; ++set) {
      older.insert("ROOTWK" + std::to_string(set) + ".PDF");
      quadsheets_test::WriteFile(dir / *older.rbegin(), "an older collection's PDF");
    }
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(c.operation + 1), c.host_error, false);
    int status = RunInChild(dir.path(), &faulty, RunOptions(), run_->scratch / "out",
                            run_->scratch / "err");
    std::string err = ReadFile(run_->scratch / "err");
    if (c.status == 1) {
      std::size_t failing_set = (c.operation - kFirstTextOperation) / (1 + kTextOperations / 10);
      quadsheets_test::ExpectFailedRun(dir.path(), status, ReadFile(run_->scratch / "out"), err,
                                       std::stoi(c.err), static_cast<int>(failing_set), run_->good,
                                       older);
      // The failing set has no text file; the PDFs of the sets before it
      // are gone, its own and those after it still stand.
      std::map<std::string, std::string> files = ReadDirectory(dir.path());
      for (std::size_t set = 0; set < 10; ++set) {
        std::string set_digit = std::to_string(set);
        EXPECT_EQ(files.count("ROOTWK" + set_digit + ".PDF"), set < failing_set ? 0u : 1u) << set;
        EXPECT_EQ(files.count("ROOTWK" + set_digit + "X.KEY"), set < failing_set ? 1u : 0u) << set;
      }
      continue;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.err);
    std::map<std::string, std::string> expected = run_->good;
    if (c.status != 0) {
      expected.clear();
      for (const std::string& name : older) expected[name] = "an older collection's PDF";
    }
    EXPECT_EQ(ReadDirectory(dir.path()), expected);
  }
}

// A --sync run: every text file is flushed after its last write and before
// its close, and the directory after the last file; a flush that fails ends
// the run with its code, as a failing write does, and a file that is no
// plain file has nothing to flush.
// Passes every operation to the real host but the flushes, which it only
// counts as done: the sweep's runs then cost what runs without --sync do.
class NoDeviceFlushHost : public quadsheets_test::PassThroughHost {
 public:
  int Flush(int) override { return 0; }
  int FlushDirectory() override { return 0; }
};

class SyncFaultTest : public quadsheets_test::SharedRunTest<SyncFaultTest> {
 public:
  static RunOptions Options() {
    RunOptions options;
    options.sync = true;
    return options;
  }
  static void MakeSharedRun() {
    run_ = new RecordedRun;
    ASSERT_EQ(quadsheets_test::RecordRun(Options(), run_), 0);
  }

 protected:
  static void TearDownTestSuite() { delete run_; }
  static inline RecordedRun* run_ = nullptr;
};

TEST_F(SyncFaultTest, EveryFileIsFlushedBeforeItsCloseAndTheDirectoryLast) {
  const std::vector<Operation>& ops = run_->operations;
  ASSERT_EQ(ops.size(), kFirstTextOperation + kTextOperations + 110 + 1);
  EXPECT_EQ(run_->good.size(), 110u);
  std::set<std::string> flushed;
  for (std::size_t i = kFirstTextOperation; i + 1 < ops.size(); ++i) {
    if (ops[i].kind == "close") {
      EXPECT_EQ(ops[i - 1].kind + " " + ops[i - 1].name, "flush " + ops[i].name);
      EXPECT_EQ(ops[i - 2].kind + " " + ops[i - 2].name, "write " + ops[i].name);
    }
    if (ops[i].kind == "flush") flushed.insert(ops[i].name);
  }
  EXPECT_EQ(flushed.size(), 110u);
  EXPECT_EQ(ops.back().kind, "flushdir");
}

TEST_F(SyncFaultTest, AFailingFlushIsReported) {
  struct HostError {
    int host_error;
    int code;
  };
  const HostError kErrors[] = {{EIO, 72}, {ENOSPC, 61}, {EDQUOT, 61}, {EROFS, 70}, {EBADF, 51}};
  int failed = 0;
  for (std::size_t i = 0; i < run_->operations.size(); ++i) {
    const Operation& op = run_->operations[i];
    if (op.kind != "flush" && op.kind != "flushdir") continue;
    const HostError& error = kErrors[failed++ % (sizeof kErrors / sizeof kErrors[0])];
    SCOPED_TRACE("operation " + std::to_string(i + 1) + ": " + op.kind + " " + op.name);
    TempDir dir;
    NoDeviceFlushHost quick;
    FaultyHost faulty(quick, static_cast<int>(i + 1), error.host_error, false);
    int status = RunInChild(dir.path(), &faulty, SyncFaultTest::Options(), run_->scratch / "out",
                            run_->scratch / "err");
    // The directory's flush fails once every file stands whole.
    int failing_set = op.kind == "flushdir" ? 10 : op.name[6] - '0';
    ASSERT_NO_FATAL_FAILURE(quadsheets_test::ExpectFailedRun(
        dir.path(), status, ReadFile(run_->scratch / "out"), ReadFile(run_->scratch / "err"),
        error.code, failing_set, run_->good));
    if (op.kind == "flushdir") {
      EXPECT_EQ(ReadDirectory(dir.path()), run_->good);
    }
  }
  EXPECT_EQ(failed, 111);
}

TEST_F(SyncFaultTest, TheVerboseReportNamesTheFlush) {
  std::size_t first_flush = 0;
  while (run_->operations[first_flush].kind != "flush") ++first_flush;
  const std::string name = run_->operations[first_flush].name;
  TempDir dir;
  FaultyHost faulty(CurrentHostFiles(), static_cast<int>(first_flush + 1), EIO, false);
  SetVerboseReport(true);
  int status = RunInChild(dir.path(), &faulty, SyncFaultTest::Options(), run_->scratch / "out",
                          run_->scratch / "err");
  SetVerboseReport(false);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(ReadFile(run_->scratch / "err")
                  .ends_with("\nquadsheets: cannot flush '" + name + "': Input/output error\n"))
      << ReadFile(run_->scratch / "err");
}

// Over an older collection, each set's removed PDFs are flushed from the
// directory before the set's first text file is opened.
TEST_F(SyncFaultTest, TheRemovalsAreFlushedBeforeTheSetsTexts) {
  RecordedRun run;
  for (int set = 0; set < 10; ++set) {
    quadsheets_test::WriteFile(run.good_dir / ("ROOTWK" + std::to_string(set) + ".PDF"), "older");
  }
  ASSERT_EQ(quadsheets_test::RecordRun(SyncFaultTest::Options(), &run), 0);
  EXPECT_EQ(run.good, run_->good);
  std::vector<std::string> steps;
  for (const Operation& op : run.operations) {
    if (op.kind == "remove" || op.kind == "flushdir" || (op.name.ends_with("X.KEY") && op.kind == "open")) {
      steps.push_back(op.kind + " " + op.name);
    }
  }
  std::vector<std::string> expected;
  for (int set = 0; set < 10; ++set) {
    std::string digit = std::to_string(set);
    expected.insert(expected.end(), {"remove ROOTWK" + digit + ".PDF", "flushdir .",
                                     "open ROOTWK" + digit + "X.KEY"});
  }
  expected.push_back("flushdir .");
  EXPECT_EQ(steps, expected);
}

// A device in a file's place keeps nothing to flush: the run succeeds.
TEST_F(SyncFaultTest, ADeviceHasNothingToFlush) {
  TempDir dir;
  quadsheets_test::DeviceHost device("ROOTWK00.QIZ", "/dev/null");
  int status = RunInChild(dir.path(), &device, SyncFaultTest::Options(), run_->scratch / "out",
                          run_->scratch / "err");
  EXPECT_EQ(status, 0) << ReadFile(run_->scratch / "err");
  EXPECT_EQ(ReadDirectory(dir.path()).size(), 109u);
}

TEST_F(FaultSweepTest, EveryOperationInterrupted) {
  quadsheets_test::ExpectEveryInterruption(*run_, RunOptions());
}

// A write that the file system takes only in part, with no error number,
// is named for what it is in the verbose line, never by the text of error
// number 0 ("Success").
TEST_F(FaultSweepTest, AShortWriteIsNamedInTheVerboseLine) {
  const auto write = std::find_if(run_->operations.begin(), run_->operations.end(),
                                  [](const Operation& op) { return op.kind == "write"; });
  ASSERT_NE(write, run_->operations.end());
  TempDir dir;
  FaultyHost faulty(CurrentHostFiles(), static_cast<int>(write - run_->operations.begin() + 1), 0,
                    true);
  SetVerboseReport(true);
  int status = RunInChild(dir.path(), &faulty, RunOptions(), run_->scratch / "out",
                          run_->scratch / "err");
  SetVerboseReport(false);
  EXPECT_EQ(status, 1);
  const std::string err = ReadFile(run_->scratch / "err");
  EXPECT_TRUE(err.starts_with("Error 61 at pgm-ctr: ")) << err;
  EXPECT_EQ(err.substr(err.find('\n') + 1),
            "quadsheets: cannot write '" + write->name +
                "': the file system took fewer bytes than it was given\n");
}

// Where the directory offers no lock, a temporary file of a PDF's name may
// be another run's, still being written: the run leaves every one alone.
// A lock the file system offers but refuses (a folder that cannot be read)
// ends the run with status 2 before it touches any file, temporaries
// included. Holding the lock, the run removes them.
TEST_F(FaultSweepTest, WithoutALockNoTemporaryFileIsRemoved) {
  struct Case {
    int lock_error;  // 0: the lock is taken
    int status;
  };
  const Case kCases[] = {{ENOLCK, 0}, {EOPNOTSUPP, 0}, {EACCES, 2}, {0, 0}};
  const char* kTemporaries[] = {"ROOTWK3.PDF.4242.0.tmp", "ROOTWK0X.PDF.7.1.tmp",
                                "ROOTWK9S.PDF.1.17.tmp"};
  for (const Case& c : kCases) {
    SCOPED_TRACE("lock errno " + std::to_string(c.lock_error));
    TempDir dir;
    std::map<std::string, std::string> expected;
    if (c.status == 0) expected = run_->good;
    for (const char* name : kTemporaries) {
      quadsheets_test::WriteFile(dir / name, "in progress");
      if (c.lock_error != 0) expected[name] = "in progress";
    }
    // The lock is the first operation; a count of 0 fails none.
    FaultyHost faulty(CurrentHostFiles(), c.lock_error != 0 ? 1 : 0, c.lock_error, false);
    int status = RunInChild(dir.path(), &faulty, RunOptions(), run_->scratch / "out",
                            run_->scratch / "err");
    EXPECT_EQ(status, c.status) << ReadFile(run_->scratch / "err");
    EXPECT_EQ(ReadDirectory(dir.path()), expected);
  }
}

}  // namespace
}  // namespace quadsheets
