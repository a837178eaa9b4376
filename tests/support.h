// Test helpers: a fresh temporary directory, whole-file reads, and running a
// program as a child process with its output captured.

#ifndef QUADSHEETS_TESTS_SUPPORT_H_
#define QUADSHEETS_TESTS_SUPPORT_H_

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quadsheets_test {

// A new empty directory under TMPDIR (or /tmp), or under `base`, removed
// with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A directory in memory (/dev/shm) where there is one to write into, else
// TMPDIR or /tmp: the base for tests that write many runs.
std::string MemoryTempBase();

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
// The first `lines` lines of `bytes`, each with its CRLF.
std::string FirstLines(const std::string& bytes, int lines);

// The checks every failed run must pass, whatever failed: status 1, nothing
// on standard output, the report of `code` alone on standard error, and in
// `dir` only files of the good run (`good`, by name), those of the sets
// before `failing_set` whole, none of a later set, the failing set's
// prefixes of their good files. Names in `not_files` are left out (what a
// test put there to make the run fail).
void ExpectFailedRun(const std::string& dir, int exit_status, const std::string& out,
                     const std::string& err, int code, int failing_set,
                     const std::map<std::string, std::string>& good,
                     const std::set<std::string>& not_files = {});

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
