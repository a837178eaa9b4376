// RunProgram on a POSIX host: posix_spawn, with the standard descriptors
// set up as the test asks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "tests/support.h"

namespace quadsheets_test {

namespace {

// Makes the child's descriptor `fd` the sink. Returns false when that
// cannot be arranged.
bool Attach(posix_spawn_file_actions_t* actions, Sink sink, int fd, const std::string& capture,
            int stall_end, std::vector<int>* parent_closes) {
  switch (sink) {
    case Sink::kCaptured:
      return posix_spawn_file_actions_addopen(actions, fd, capture.c_str(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0600) == 0;
    case Sink::kClosed:
      return posix_spawn_file_actions_addclose(actions, fd) == 0;
    case Sink::kBrokenPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) return false;
      close(ends[0]);
      parent_closes->push_back(ends[1]);  // once the child has its copy
      return posix_spawn_file_actions_adddup2(actions, ends[1], fd) == 0;
    }
    case Sink::kFull:
      return posix_spawn_file_actions_addopen(actions, fd, "/dev/full", O_WRONLY, 0) == 0;
    case Sink::kStalledPipe:
      return fd == 2 && posix_spawn_file_actions_adddup2(actions, stall_end, fd) == 0;
  }
  return false;
}

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, ChildSetup setup, int timeout_seconds) {
  // Output goes to files, so neither stream can fill a pipe and block. The
  // child is spawned rather than forked: a copy of a large test process (a
  // sanitizer's, above all) costs more than many runs of the program.
  TempDir capture;
  std::string out_path = capture / "out", err_path = capture / "err";
  int stall[2] = {-1, -1};
  std::size_t filler = 0;
  if (setup.err == Sink::kStalledPipe) {
    if (pipe2(stall, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    fcntl(stall[1], F_SETFL, O_NONBLOCK);
    std::string block(4096, 'x');
    for (ssize_t n; (n = write(stall[1], block.data(), block.size())) > 0;) {
      filler += static_cast<std::size_t>(n);
    }
    fcntl(stall[1], F_SETFL, 0);
    fcntl(stall[0], F_SETFL, O_NONBLOCK);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<int> parent_closes;
  bool attached = Attach(&actions, setup.out, 1, out_path, stall[1], &parent_closes) &&
                  Attach(&actions, setup.err, 2, err_path, stall[1], &parent_closes);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ProcessResult result;
  // The child inherits the file size limit; this process keeps its own.
  struct rlimit own_limit;
  getrlimit(RLIMIT_FSIZE, &own_limit);
  if (setup.file_size_limit >= 0) {
    struct rlimit limit = own_limit;
    limit.rlim_cur = static_cast<rlim_t>(setup.file_size_limit);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  pid_t pid;
  int error = attached ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                       : EINVAL;
  if (setup.file_size_limit >= 0) setrlimit(RLIMIT_FSIZE, &own_limit);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : parent_closes) close(fd);
  bool stalled = stall[0] >= 0;
  if (stalled) close(stall[1]);
  if (error != 0) {
    if (stalled) close(stall[0]);
    result.exit_status = 127;
    return result;
  }
  std::string stalled_err;
  // Reads what the stalled pipe holds, once the stall is over.
  auto drain = [&](int waited_ms) {
    if (!stalled || waited_ms < kStallMilliseconds) return;
    if (result.files_while_stalled.empty()) result.files_while_stalled = ReadDirectory(dir);
    char buffer[4096];
    for (ssize_t n; (n = read(stall[0], buffer, sizeof buffer)) > 0;) {
      stalled_err.append(buffer, static_cast<std::size_t>(n));
    }
  };
  int status = 0;
  for (int waited_ms = 0; waitpid(pid, &status, WNOHANG) == 0; waited_ms += 2) {
    if (waited_ms >= timeout_seconds * 1000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      if (stalled) close(stall[0]);
      ADD_FAILURE() << program << " still ran after " << timeout_seconds << " s";
      return result;
    }
    drain(waited_ms);
    usleep(2000);
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.out = ReadFile(out_path);
  if (stalled) {
    drain(kStallMilliseconds);
    close(stall[0]);
    result.err = stalled_err.substr(std::min(filler, stalled_err.size()));
  } else {
    result.err = ReadFile(err_path);
  }
  result.raw_out = result.out;
  result.raw_err = result.err;
  return result;
}

HeldDirectoryLock::HeldDirectoryLock(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  handle_ = fd;
  held_ = flock(fd, LOCK_EX | LOCK_NB) == 0;
}

HeldDirectoryLock::~HeldDirectoryLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

}  // namespace quadsheets_test
