// Test helpers: a fresh temporary directory, whole-file reads, and running a
// program as a child process with its output captured.

#ifndef QUADSHEETS_TESTS_SUPPORT_H_
#define QUADSHEETS_TESTS_SUPPORT_H_

#include <map>
#include <string>
#include <vector>

namespace quadsheets_test {

// A new empty directory under TMPDIR (or /tmp), removed with its contents
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes `dir` the current directory for the object's lifetime.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();

 private:
  std::string previous_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Regular files and links in `dir` (not subdirectories' contents): name -> bytes.
std::map<std::string, std::string> ReadDirectory(const std::string& dir);
std::vector<std::string> Lines(const std::string& bytes);  // split at CRLF

struct ProcessResult {
  int exit_status = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `dir`, with no standard input.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_SUPPORT_H_
