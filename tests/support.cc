#include "tests/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace quadsheets_test {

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

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir) {
  // Output goes to files, so neither stream can fill a pipe and block. The
  // child is spawned rather than forked: a copy of a large test process (a
  // sanitizer's, above all) costs more than many runs of the program.
  TempDir capture;
  std::string out_path = capture / "out", err_path = capture / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ProcessResult result;
  pid_t pid;
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    result.exit_status = 127;
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

}  // namespace quadsheets_test
