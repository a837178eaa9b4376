// Every host file operation of a whole run, failed one at a time.
//
// A recording host logs the operations of a good run (and the state of the
// random source at each); then, for every operation from the first to the
// last, a child process runs the whole generator on a host that fails just
// that operation with a host error. Each such run must report the failure
// with the code for that error, exit with status 1, keep the sets before the
// failing one complete, leave every other file a prefix of its good file and
// create no other file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "generator/driver.h"
#include "services/host_files.h"
#include "services/random_source.h"
#include "tests/support.h"

namespace quadsheets {
namespace {

using quadsheets_test::ReadDirectory;
using quadsheets_test::ReadFile;
using quadsheets_test::TempDir;

struct Operation {
  std::string kind;  // "open", "write" or "close"
  std::string name;
  std::uint32_t random_state;
};

// Passes every operation to the real host and logs it, one line each, to a
// file outside the run's directory.
class RecordingHost : public HostFiles {
 public:
  RecordingHost(HostFiles& real, const std::string& log) : real_(real) {
    log_ = std::fopen(log.c_str(), "w");
  }
  int Open(const char* name, int* handle) override {
    int error = real_.Open(name, handle);
    if (error == 0) names_[*handle] = name;
    Log("open", name);
    return error;
  }
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    Log("write", names_[handle]);
    return real_.Write(handle, data, size, written);
  }
  int Close(int handle) override {
    Log("close", names_[handle]);
    return real_.Close(handle);
  }

 private:
  void Log(const char* kind, const std::string& name) {
    std::fprintf(log_, "%s %s %u\n", kind, name.c_str(), RandomState);
    std::fflush(log_);
  }
  HostFiles& real_;
  std::FILE* log_;
  std::map<int, std::string> names_;
};

// Fails operation number `fail_at` (counted from 1) with `host_error`, or,
// for a write with `short_write`, by accepting only half the bytes.
class FaultyHost : public HostFiles {
 public:
  FaultyHost(HostFiles& real, int fail_at, int host_error, bool short_write)
      : real_(real), fail_at_(fail_at), host_error_(host_error), short_write_(short_write) {}
  int Open(const char* name, int* handle) override {
    if (++count_ == fail_at_) return host_error_;
    return real_.Open(name, handle);
  }
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override {
    if (++count_ != fail_at_) return real_.Write(handle, data, size, written);
    if (!short_write_) return host_error_;
    return real_.Write(handle, data, size / 2, written);
  }
  int Close(int handle) override {
    int error = real_.Close(handle);
    if (++count_ == fail_at_) return host_error_;
    return error;
  }

 private:
  HostFiles& real_;
  int count_ = 0;
  int fail_at_, host_error_;
  bool short_write_;
};

// Runs the whole generator in a child process in `dir`, on `host`, with
// standard output and error sent to files. Returns the exit status.
int RunInChild(const std::string& dir, HostFiles* host, const std::string& out,
               const std::string& err) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    UseHostFiles(host);
    RunWorksheets(RunOptions());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FaultSweepTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempDir;
    good_dir_ = new TempDir;
    std::string log = *scratch_ / "log";
    RecordingHost recording(CurrentHostFiles(), log);
    int status = RunInChild(good_dir_->path(), &recording, *scratch_ / "out", *scratch_ / "err");
    ASSERT_EQ(status, 0);
    good_ = new std::map<std::string, std::string>(ReadDirectory(good_dir_->path()));
    operations_ = new std::vector<Operation>;
    std::istringstream lines(ReadFile(log));
    Operation op;
    while (lines >> op.kind >> op.name >> op.random_state) operations_->push_back(op);
  }
  static void TearDownTestSuite() {
    delete operations_;
    delete good_;
    delete good_dir_;
    delete scratch_;
  }

  static TempDir* scratch_;
  static TempDir* good_dir_;
  static std::map<std::string, std::string>* good_;
  static std::vector<Operation>* operations_;
};

TempDir* FaultSweepTest::scratch_ = nullptr;
TempDir* FaultSweepTest::good_dir_ = nullptr;
std::map<std::string, std::string>* FaultSweepTest::good_ = nullptr;
std::vector<Operation>* FaultSweepTest::operations_ = nullptr;

// Steps of the stream from its starting state to `state`.
int ValuesTaken(std::uint32_t state) {
  std::uint32_t s = kStartingRandomState;
  for (int n = 0; n < 100000; ++n, s = s * 134775813u + 1u) {
    if (s == state) return n;
  }
  return -1;
}

TEST_F(FaultSweepTest, GoodRunOpensWritesAndClosesEachFileOnceInOrder) {
  ASSERT_EQ(operations_->size(), 330u);
  EXPECT_EQ(good_->size(), 110u);
  const std::vector<Operation>& ops = *operations_;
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
  for (std::size_t i = 0; i < operations_->size(); ++i) {
    const Operation& op = (*operations_)[i];
    const HostError& error = kErrors[i % kErrorCount];
    bool short_write = op.kind == "write" && i % 3 == 0;
    int expected_code = short_write ? 61 : error.code;
    SCOPED_TRACE("operation " + std::to_string(i + 1) + ": " + op.kind + " " + op.name +
                 (short_write ? " (short)" : " errno " + std::to_string(error.host_error)));
    TempDir dir;
    FaultyHost faulty(CurrentHostFiles(), static_cast<int>(i + 1), error.host_error, short_write);
    int status = RunInChild(dir.path(), &faulty, *scratch_ / "out", *scratch_ / "err");
    int failing_set = op.name[6] - '0';
    ASSERT_NO_FATAL_FAILURE(quadsheets_test::ExpectFailedRun(
        dir.path(), status, ReadFile(*scratch_ / "out"), ReadFile(*scratch_ / "err"),
        expected_code, failing_set, *good_));
    // Nothing written before the failure is lost: when a set's files are
    // being closed, all the others hold their whole content; when a file
    // cannot be opened, the ones opened before hold their headers.
    for (const auto& [name, bytes] : ReadDirectory(dir.path())) {
      if (name[6] - '0' != failing_set || name == op.name) continue;
      const std::string& good = good_->at(name);
      if (op.kind == "open") {
        EXPECT_EQ(bytes, quadsheets_test::FirstLines(good, name.ends_with(".KEY") ? 8 : 7)) << name;
      } else {
        EXPECT_EQ(bytes, good) << name;
      }
    }
  }
}

}  // namespace
}  // namespace quadsheets
