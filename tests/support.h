// Test helpers: run-time operands, a fresh temporary directory, whole-file
// reads, the golden manifest, and running a program as a child process with
// its output captured. They work alike on POSIX hosts and on Windows.

#ifndef QUADSHEETS_TESTS_SUPPORT_H_
#define QUADSHEETS_TESTS_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/arithmetic/extended.h"

// Where a test cannot start a child process (WebAssembly under Node),
// GoogleTest has no death tests: there an expected exit is left out, and the
// rest of its test still runs. Every other build runs them all.
#if !GTEST_HAS_DEATH_TEST
// (The form takes a streamed message, as EXPECT_EXIT does.)
#define EXPECT_EXIT(statement, predicate, pattern) \
  switch (0)                                       \
  case 0:                                          \
  default:                                         \
    if (true) {                                    \
    } else                                         \
      ::testing::Message()
#endif

namespace quadsheets_test {

// x hidden from the optimiser, so that operations on it happen at run time,
// under the arithmetic setting in force then, and raise their faults there.
template <typename T>
T Opaque(T x) {
  quadsheets::Materialize(x);
  return x;
}

// 0 when the arithmetic setting in force is the run's (a 64-bit
// significand, rounding to nearest with ties to even, the format's whole
// exponent range), else the number of the first check that found it wrong.
// Every check works on run-time operands.
int ArithmeticSettingFault();

// The base of a suite whose tests share one run, made by the first test
// that runs: a run that fails fails every test (a failing SetUpTestSuite
// would only mark them skipped, and ctest count them as passed). `Suite`
// has a public `static void MakeSharedRun()`, which may assert.
template <typename Suite>
class SharedRunTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!tried_) {
      tried_ = true;
      Suite::MakeSharedRun();
      made_ = !HasFatalFailure();
    }
    ASSERT_TRUE(made_) << "the suite's shared run failed";
  }

 private:
  static inline bool tried_ = false;
  static inline bool made_ = false;
};

// The quadsheets executable and the golden manifest, as absolute paths in
// the host's own form (under Wine a build path becomes a Z: drive path),
// fixed before any test changes the current directory.
const std::string& ProgramPath();
const std::string& GoldenManifestPath();
// A file of the source tree, by its path relative to the tree's top.
std::string SourcePath(const std::string& relative);

// A new empty directory in the host's temporary directory (TMPDIR or /tmp
// on POSIX hosts), or under `base`, removed with its contents when the
// object goes.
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
  friend class TempWorkingDir;
  struct Adopted {};
  TempDir(Adopted, std::string existing);  // never removes it

  std::string path_;
  bool owned_ = true;
};

// A fresh TempDir that is the current directory for the object's lifetime,
// for a fixture whose death tests write files that the test then reads.
// A death test's child may run the whole test anew in a new process (on
// Windows it always does); there this is the parent's directory, which the
// child then neither makes nor removes.
class TempWorkingDir {
 public:
  TempWorkingDir();
  ~TempWorkingDir();
  TempWorkingDir(const TempWorkingDir&) = delete;
  TempWorkingDir& operator=(const TempWorkingDir&) = delete;
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  static TempDir MakeOrAdopt();

  TempDir dir_;
  std::string previous_;
};

// A directory in memory (/dev/shm) where there is one to write into, else
// the host's temporary directory: the base for tests that write many runs.
std::string MemoryTempBase();

// Makes `dir` the current directory for the object's lifetime.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();

 private:
  std::string previous_;
};

// Sets the environment variable `name` to `value` for the object's
// lifetime, so that the programs a test starts see it; unset afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const std::string& name, const std::string& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
};

// The seeds the seed property test runs, in a fixed order: 0, 1, 2^31,
// 2^32 - 1 and 2027, then the Weyl sequence i x 0x9E3779B9 (mod 2^32) for i
// from 1 to `spread`, which covers the range evenly (a seed already named is
// not repeated).
std::vector<std::uint32_t> PropertySeeds(int spread);

// The names of a run's files: sheet 0..99, the key of set 0..9.
std::string SheetName(int number);
std::string KeyName(int set);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Regular files and links in `dir` (not subdirectories' contents): name -> bytes.
std::map<std::string, std::string> ReadDirectory(const std::string& dir);
std::vector<std::string> Lines(const std::string& bytes);  // split at CRLF
// The first `lines` lines of `bytes`, each with its CRLF.
std::string FirstLines(const std::string& bytes, int lines);

// A death test's pattern for the whole of standard error: the failure
// report of `code`, then the text `then` (a plain text). (Windows builds of
// GoogleTest have only its simple regular expressions, without brackets or
// groups.)
std::string FailureReportPattern(int code, const std::string& then = "");
// The same report with or without its location (a process that fails
// before its first service call has none).
std::string FailureReportPatternAnyLocation(int code);

// Checks the files in `dir` against a manifest of 110 digests (by default
// the golden one): every file it names, byte for byte by digest.
void ExpectGoldenFiles(const std::string& dir, const std::string& manifest = GoldenManifestPath());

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

// The files part of ExpectFailedRun alone.
void ExpectFailedRunFiles(const std::string& dir, int failing_set,
                          const std::map<std::string, std::string>& good,
                          const std::set<std::string>& not_files = {});

// The checks of a --pdf run that failed at the PDF of set `failing_set`,
// which is placed after every text file: the report as ExpectFailedRun
// checks it, and in `dir` exactly the good run's 110 text files and its
// PDFs of the sets before `failing_set`, each whole (names in `not_files`
// are left out). `good` is the good --pdf run's files.
void ExpectFailedPdfRun(const std::string& dir, int exit_status, const std::string& out,
                        const std::string& err, int code, int failing_set,
                        const std::map<std::string, std::string>& good,
                        const std::set<std::string>& not_files = {});

// The checks of a --pdf run that failed where a test cannot tell in
// advance: when all its text files are whole, the report, and the PDFs in
// `dir` whole and the first ones in the order of placing (every PDF of a
// set before any of the next); else those of ExpectFailedRun (against the
// good run's text files) at the last set it wrote into. `good` is the good
// --pdf run's files, of either style.
void ExpectFailedPdfRunAnywhere(const std::string& dir, int exit_status, const std::string& out,
                                const std::string& err, int code,
                                const std::map<std::string, std::string>& good);

struct ProcessResult {
  int exit_status = -1;  // -1 when killed by a signal or stopped for taking too long
  std::string out;
  std::string err;
  // The same bytes as the child wrote them, read in binary: on Windows its
  // line ends as they are, CR LF; elsewhere out and err themselves.
  std::string raw_out;
  std::string raw_err;
  // With Sink::kStalledPipe: the child's directory while its standard
  // error had not been read yet.
  std::map<std::string, std::string> files_while_stalled;
};

// Where a child's standard output or error goes.
enum class Sink {
  kCaptured,    // a file, read into the result
  kClosed,      // no descriptor at all
  kBrokenPipe,  // a pipe whose reader has gone
  kFull,        // /dev/full
  // A pipe already full, which the parent begins to read only after
  // kStallMilliseconds, just before it keeps a snapshot of the directory
  // (standard error only).
  kStalledPipe,
};

inline constexpr int kStallMilliseconds = 1000;

struct ChildSetup {
  Sink out = Sink::kCaptured;
  Sink err = Sink::kCaptured;
  long file_size_limit = -1;  // bytes a file may hold (ulimit -f); -1: no limit
};

// Holds the lock of `dir` that a run takes, as another run would, for the
// object's lifetime.
class HeldDirectoryLock {
 public:
  explicit HeldDirectoryLock(const std::string& dir);
  ~HeldDirectoryLock();
  HeldDirectoryLock(const HeldDirectoryLock&) = delete;
  HeldDirectoryLock& operator=(const HeldDirectoryLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_ = false;
  std::intptr_t handle_ = -1;  // a descriptor, or a Windows handle
};

// Runs `program` with `args` in `dir`, with no standard input; a child still
// running after `timeout_seconds` is killed. A Windows program writes its
// console lines with CR LF; they are read back as text, each line ending in
// LF, as on a POSIX host. On Windows `setup` must be the default: the other
// sinks and the file size limit are POSIX's.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, ChildSetup setup = {},
                         int timeout_seconds = 60);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_SUPPORT_H_
