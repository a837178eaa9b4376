#include "tests/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace quadsheets_test {

int ArithmeticSettingFault() {
  using quadsheets::Extended;
  Extended one = Opaque<Extended>(1);
  Extended ulp = Opaque<Extended>(0x1p-63L);  // of 1, with a 64-bit significand
  if (one + ulp == one) return 1;                        // fewer bits
  if (one + ulp / 2 != one) return 2;                    // a tie not to even
  if (one + ulp * 0.75L != one + ulp) return 3;          // toward zero or down
  if (-one - ulp / 4 != -one) return 4;                  // down
  if ((one + ulp) + ulp / 2 != one + 2 * ulp) return 5;  // a tie, up to even
  Extended least = one;
  for (int i = 0; i < 16445; ++i) least = Opaque(least / 2);
  if (least == 0 || Opaque(least / 2) != 0) return 6;    // the least subnormal
  Extended top = one;
  for (int i = 0; i < 16383; ++i) top = Opaque(top * 2);
  if (!quadsheets::IsFinite(top)) return 7;              // the largest exponent
  return 0;
}

namespace {

std::string DiskTempBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

}  // namespace

TempDir::TempDir() : TempDir(DiskTempBase()) {}

TempDir::TempDir(const std::string& base) {
  std::string pattern = base + "/quadsheets-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

std::string MemoryTempBase() {
  const char kMemory[] = "/dev/shm";
  std::error_code ignored;
  if (std::filesystem::is_directory(kMemory, ignored) && access(kMemory, W_OK | X_OK) == 0) {
    return kMemory;
  }
  return DiskTempBase();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

InDirectory::InDirectory(const std::string& dir) {
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() { std::filesystem::current_path(previous_); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::map<std::string, std::string> ReadDirectory(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    files[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : std::string("<not a file>");
  }
  return files;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

std::string FirstLines(const std::string& bytes, int lines) {
  std::size_t end = 0;
  for (int line = 0; line < lines; ++line) end = bytes.find("\r\n", end) + 2;
  return bytes.substr(0, end);
}

void ExpectFailedRun(const std::string& dir, int exit_status, const std::string& out,
                     const std::string& err, int code, int failing_set,
                     const std::map<std::string, std::string>& good,
                     const std::set<std::string>& not_files) {
  ASSERT_EQ(exit_status, 1);
  ASSERT_EQ(out, "");
  ASSERT_TRUE(std::regex_match(
      err, std::regex("Error " + std::to_string(code) + " at pgm-ctr: [1-9][0-9]*\n")))
      << err;
  ExpectFailedRunFiles(dir, failing_set, good, not_files);
}

void ExpectFailedRunFiles(const std::string& dir, int failing_set,
                          const std::map<std::string, std::string>& good,
                          const std::set<std::string>& not_files) {
  std::map<std::string, std::string> written = ReadDirectory(dir);
  for (const auto& [name, bytes] : written) {
    if (not_files.count(name)) continue;
    ASSERT_TRUE(good.count(name)) << "unexpected file " << name;
    int set = name[6] - '0';
    ASSERT_LE(set, failing_set) << name;
    if (set < failing_set) {
      ASSERT_EQ(bytes, good.at(name)) << name;
    } else {
      ASSERT_EQ(bytes, good.at(name).substr(0, bytes.size())) << name;
    }
  }
  for (const auto& [name, bytes] : good) {
    if (name[6] - '0' < failing_set) {
      ASSERT_TRUE(written.count(name)) << "missing " << name;
    }
  }
}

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
  return result;
}

}  // namespace quadsheets_test
