// Hosts for the fault sweeps: one that logs every file operation of a good
// run, one that fails a chosen operation, and a child process that runs the
// whole generator on such a host.

#ifndef QUADSHEETS_TESTS_HOST_DOUBLES_H_
#define QUADSHEETS_TESTS_HOST_DOUBLES_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "generator/run_options.h"
#include "services/host/host_files.h"
#include "tests/support.h"

namespace quadsheets_test {

struct Operation {
  std::string kind;  // "open", "write", "close", "temporary", "rename" or "remove"
  std::string name;  // the file's name (a temporary file's prefix when created)
  std::uint32_t random_state;
};

// Passes every operation to the real host and logs it, one line each, to a
// file outside the run's directory.
class RecordingHost : public quadsheets::HostFiles {
 public:
  RecordingHost(HostFiles& real, const std::string& log);
  int Open(const char* name, int* handle) override;
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override;
  int Close(int handle) override;
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override;
  int Rename(const char* from, const char* to) override;
  int Remove(const char* name) override;

 private:
  void Log(const char* kind, const std::string& name);
  HostFiles& real_;
  std::FILE* log_;
  std::map<int, std::string> names_;
};

// A good run recorded for a sweep: its files and its host operations (with
// the random source's state at each), made in `good_dir`; its log and
// output are in `scratch`.
struct RecordedRun {
  TempDir scratch;
  TempDir good_dir;
  std::map<std::string, std::string> good;
  std::vector<Operation> operations;
};

// Runs the whole generator with `options` in a child process on a
// RecordingHost and records it in `run`. Returns the exit status.
int RecordRun(const quadsheets::RunOptions& options, RecordedRun* run);

// Fails operation number `fail_at` (counted from 1; removals are not
// counted) with `host_error`, or, for a write with `short_write`, by
// accepting only half the bytes.
class FaultyHost : public quadsheets::HostFiles {
 public:
  FaultyHost(HostFiles& real, int fail_at, int host_error, bool short_write)
      : real_(real), fail_at_(fail_at), host_error_(host_error), short_write_(short_write) {}
  int Open(const char* name, int* handle) override;
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override;
  int Close(int handle) override;
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override;
  int Rename(const char* from, const char* to) override;
  int Remove(const char* name) override { return real_.Remove(name); }

 private:
  bool FailsNow() { return ++count_ == fail_at_; }
  HostFiles& real_;
  int count_ = 0;
  int fail_at_, host_error_;
  bool short_write_;
};

// Runs the whole generator with `options` in a child process in `dir`, on
// `host`, with standard output and error sent to files; `prepare`, when
// given, runs in the child just before the generator. Returns the exit
// status; a child still running after two minutes is ended by SIGALRM.
int RunInChild(const std::string& dir, quadsheets::HostFiles* host,
               const quadsheets::RunOptions& options, const std::string& out,
               const std::string& err, void (*prepare)() = nullptr);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_HOST_DOUBLES_H_
