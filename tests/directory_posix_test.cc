// The run's claim on its directory, on the real executable, where only a
// POSIX host can show it: two processes at once, links planted at the
// files' names, and signals that end a run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <csignal>
#include <string>
#include <vector>

#include "tests/host_doubles.h"
#include "tests/run_fixture.h"
#include "tests/support.h"

extern char** environ;

namespace quadsheets_test {
namespace {

// A child still running after this long has hung.
constexpr auto kPatience = std::chrono::seconds(60);

// The program, started in `dir` with `args` without waiting for it, with
// its standard output and error in the files `out` and `err`.
pid_t Start(const std::vector<std::string>& args, const std::string& dir, const std::string& out,
            const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv = {const_cast<char*>(ProgramPath().c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, ProgramPath().c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for `pid`, killing it when it runs past kPatience; the wait status,
// or -1 for a child that had to be killed.
int Wait(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    sched_yield();
  }
  return status;
}

// A descriptor that holds the lock of `dir`, as a run holds it.
int LockOf(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A folder that may be written but not read (mode 0333) gives no
// descriptor to lock: the run is refused in one line with status 2 and
// writes nothing, rather than writing unlocked beside another run. Tests
// run as root, whom permission bits do not stop, so the run's child drops
// to an unprivileged user first.
void BecomeUnprivileged() {
  if (geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(127);
}

TEST_F(RunTest, AFolderThatCannotBeReadIsRefused) {
  TempDir dir, scratch;
  ASSERT_EQ(chmod(dir.path().c_str(), 0333), 0);
  int status = RunInChild(dir.path(), &quadsheets::CurrentHostFiles(), quadsheets::RunOptions(),
                          scratch / "out", scratch / "err", BecomeUnprivileged);
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  EXPECT_EQ(status, 2) << ReadFile(scratch / "err");
  EXPECT_EQ(ReadFile(scratch / "err"), "quadsheets: cannot lock '.' against other runs: "
                                       "Permission denied\n");
  EXPECT_EQ(ReadDirectory(dir.path()).size(), 0u);
}

// A lock whose holder was killed is gone with it: the next run writes its
// files.
TEST_F(RunTest, ALockOfAKilledRunNeverBlocks) {
  TempDir dir;
  pid_t holder = fork();
  if (holder == 0) {
    if (LockOf(dir.path()) < 0) _exit(1);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFSIGNALED(status));
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadDirectory(dir.path()), *files_);
}

// Two runs started together, of two collections, or of one twice: each
// writes its whole collection or is refused, and the directory afterwards
// holds one collection whole.
TEST_F(RunTest, TwoRunsAtOnceNeverMixTheirCollections) {
  TempDir seeded, scratch;
  ASSERT_EQ(RunProgram(ProgramPath(), {"--seed=2027"}, seeded.path()).exit_status, 0);
  const std::map<std::string, std::string> kSeeded = ReadDirectory(seeded.path());
  const std::vector<std::string> kArgs[2][2] = {{{}, {"--seed=2027"}}, {{}, {}}};
  const std::string kRefusal = "try again when it has ended\n";
  int refused = 0;
  for (int trial = 0; trial < 20; ++trial) {
    const auto& args = kArgs[trial % 2];
    SCOPED_TRACE("trial " + std::to_string(trial));
    TempDir dir;
    pid_t first = Start(args[0], dir.path(), scratch / "out0", scratch / "err0");
    pid_t second = Start(args[1], dir.path(), scratch / "out1", scratch / "err1");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    int statuses[2] = {Wait(first), Wait(second)};
    bool written[2];
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(WIFEXITED(statuses[i])) << statuses[i];
      int code = WEXITSTATUS(statuses[i]);
      std::string err = ReadFile(scratch / ("err" + std::to_string(i)));
      ASSERT_TRUE(code == 0 || code == 2) << code << " " << err;
      EXPECT_EQ(err.empty(), code == 0) << err;
      if (code == 2) {
        EXPECT_TRUE(err.ends_with(kRefusal)) << err;
      }
      written[i] = code == 0;
      refused += code == 2;
    }
    ASSERT_TRUE(written[0] || written[1]);
    std::map<std::string, std::string> files = ReadDirectory(dir.path());
    // Both wrote: one after the other, and either may have come last.
    bool whole_default = files == *files_;
    bool whole_seeded = !args[1].empty() && files == kSeeded;
    EXPECT_TRUE(whole_default || whole_seeded);
    if (written[0] != written[1]) {
      bool seeded_won = written[1] && !args[1].empty();
      EXPECT_EQ(seeded_won ? whole_seeded : whole_default, true);
    }
  }
  // Not asserted (the runs may well come one after the other), but shown.
  std::printf("%d of 40 runs refused\n", refused);
}

// A link planted at a file's name, to a file outside the directory or to
// none, or a second name of a file outside it: the run writes a new file of
// its own under the name, and the file outside keeps its bytes.
TEST_F(RunTest, APlantedLinkIsReplacedAndItsTargetKept) {
  TempDir dir, outside;
  WriteFile(outside / "theirs", "another user's file");
  WriteFile(outside / "shared", "a file of two names");
  ASSERT_EQ(symlink((outside / "theirs").c_str(), (dir / "ROOTWK05.QIZ").c_str()), 0);
  ASSERT_EQ(symlink((outside / "theirs").c_str(), (dir / "ROOTWK3X.KEY").c_str()), 0);
  ASSERT_EQ(symlink((outside / "none").c_str(), (dir / "ROOTWK99.QIZ").c_str()), 0);
  ASSERT_EQ(link((outside / "shared").c_str(), (dir / "ROOTWK12.QIZ").c_str()), 0);
  ProcessResult result = RunProgram(ProgramPath(), {}, dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadDirectory(dir.path()), *files_);
  for (const char* name : {"ROOTWK05.QIZ", "ROOTWK3X.KEY", "ROOTWK99.QIZ", "ROOTWK12.QIZ"}) {
    struct stat info;
    ASSERT_EQ(lstat((dir / name).c_str(), &info), 0) << name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    EXPECT_EQ(info.st_nlink, 1u) << name;
  }
  EXPECT_EQ(ReadFile(outside / "theirs"), "another user's file");
  EXPECT_EQ(ReadFile(outside / "shared"), "a file of two names");
  EXPECT_FALSE(std::filesystem::exists(outside / "none"));
}

// The state of process `pid` as /proc shows it: 'R' running, 'S' waiting.
char ProcessState(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// A FIFO at `path` with a reader (this process) whose pipe is full, so
// that a write to it waits.
struct FullFifo {
  explicit FullFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0644) != 0) return;
    reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    filler = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    std::string block(4096, 'x');
    for (ssize_t n; filler >= 0 && (n = write(filler, block.data(), block.size())) > 0;) {
      filled += static_cast<std::size_t>(n);
    }
  }
  ~FullFifo() {
    if (filler >= 0) close(filler);
    if (reader >= 0) close(reader);
  }
  bool made() const { return reader >= 0 && filler >= 0 && filled > 0; }

  int reader = -1, filler = -1;
  std::size_t filled = 0;
};

// Whether `pid` waits in a write to a pipe: /proc shows it waiting and,
// where it names the wait (not every kernel does), a pipe's write.
bool WaitsInAPipeWrite(pid_t pid) {
  if (ProcessState(pid) != 'S') return false;
  std::string wait = ReadFile("/proc/" + std::to_string(pid) + "/wchan");
  return wait.empty() || wait == "0" || wait.find("pipe_write") != std::string::npos;
}

// Waits until `pid` waits in a write to a pipe (or kPatience has passed).
void AwaitWaiting(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!WaitsInAPipeWrite(pid) && std::chrono::steady_clock::now() < deadline) sched_yield();
}

// Waits until set 0's sheets other than ROOTWK00.QIZ stand whole in `dir`
// (or kPatience has passed): a run hands them over before ROOTWK00.QIZ,
// long after it has set up its signals, so its next wait is the write to
// that file. The files say so under any load; a process's state alone
// does not (a loaded or emulated host may show a process waiting for other
// reasons, and not every kernel names the wait).
void AwaitOtherSheetsWhole(const TempDir& dir) {
  const std::map<std::string, std::string>& golden = *RunTest::files_;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  auto others_whole = [&] {
    for (int sheet = 1; sheet < 10; ++sheet) {
      std::error_code error;
      if (std::filesystem::file_size(dir / SheetName(sheet), error) != golden.at(SheetName(sheet)).size()) {
        return false;
      }
    }
    return true;
  };
  while (!others_whole() && std::chrono::steady_clock::now() < deadline) sched_yield();
}

// A run that waits in a write (a FIFO in ROOTWK00.QIZ's place whose reader
// has let the pipe fill) is ended by SIGINT, SIGTERM or SIGHUP there: one
// line names the file, the others of its set keep what they hold as after
// a failing write, and the process ends by the signal, as a shell sees it.
// The run's only wait is that write, so the signal comes while it waits.
TEST_F(RunTest, ASignalEndsARunThatWaitsInAWrite) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir, scratch;
    int status = 0;
    {
      FullFifo fifo(dir / "ROOTWK00.QIZ");
      ASSERT_TRUE(fifo.made());
      pid_t pid = Start({}, dir.path(), scratch / "out", scratch / "err");
      ASSERT_GT(pid, 0);
      AwaitOtherSheetsWhole(dir);
      AwaitWaiting(pid);
      kill(pid, signal);
      status = Wait(pid);
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadFile(scratch / "out"), "");
    EXPECT_EQ(ReadFile(scratch / "err"),
              "quadsheets: interrupted while writing 'ROOTWK00.QIZ': the collection in this "
              "directory is incomplete\n");
    ExpectFailedRunFiles(dir.path(), 0, *files_, {"ROOTWK00.QIZ"});
    // The sheets after it were handed over before it, the key after it.
    std::map<std::string, std::string> written = ReadDirectory(dir.path());
    for (int sheet = 1; sheet < 10; ++sheet) {
      EXPECT_EQ(written[SheetName(sheet)], File(SheetName(sheet))) << sheet;
    }
    EXPECT_EQ(written["ROOTWK0X.KEY"], File("ROOTWK0X.KEY"));
  }
}

// A run started with SIGHUP ignored (nohup) keeps it ignored.
TEST_F(RunTest, AnIgnoredSignalStaysIgnored) {
  TempDir dir, scratch;
  FullFifo fifo(dir / "ROOTWK00.QIZ");
  ASSERT_TRUE(fifo.made());
  struct sigaction ignore = {}, own = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &own);
  pid_t pid = Start({}, dir.path(), scratch / "out", scratch / "err");
  sigaction(SIGHUP, &own, nullptr);
  ASSERT_GT(pid, 0);
  // The signal comes once the run has set up its signals, and, where /proc
  // shows it, while the run waits in its write.
  AwaitOtherSheetsWhole(dir);
  AwaitWaiting(pid);
  kill(pid, SIGHUP);
  close(fifo.filler);
  fifo.filler = -1;
  // The run goes on once the pipe is read: the filler, then the sheet.
  fcntl(fifo.reader, F_SETFL, 0);
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = read(fifo.reader, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(scratch / "err");
  EXPECT_EQ(received.substr(std::min(fifo.filled, received.size())), File("ROOTWK00.QIZ"));
}

}  // namespace
}  // namespace quadsheets_test
