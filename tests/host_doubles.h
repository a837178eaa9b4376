// Hosts for the fault sweeps: one that logs every file operation of a good
// run, one that fails a chosen operation, and a child process that runs the
// whole generator on such a host.

#ifndef QUADSHEETS_TESTS_HOST_DOUBLES_H_
#define QUADSHEETS_TESTS_HOST_DOUBLES_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "generator/run_options.h"
#include "services/host/host_files.h"
#include "tests/pass_through_host.h"
#include "tests/support.h"

namespace quadsheets_test {

struct Operation {
  // "open", "write", "close", "flush", "temporary", "rename", "remove",
  // "lock", "list" or "flushdir"
  std::string kind;
  // the file's name (a temporary file's prefix when created; "." for the
  // directory)
  std::string name;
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
  int Flush(int handle) override;
  int FlushDirectory() override;
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override;
  int Rename(const char* from, const char* to) override;
  int Remove(const char* name) override;
  int LockDirectory() override;
  int ListDirectory(std::vector<std::string>* names) override;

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

// Fails operation number `fail_at` (counted from 1) with `host_error`, or,
// for a write with `short_write`, by accepting only half the bytes. With a
// `signal`, that operation is done instead, and then the signal raised in
// the process.
class FaultyHost : public quadsheets::HostFiles {
 public:
  FaultyHost(HostFiles& real, int fail_at, int host_error, bool short_write, int signal = 0)
      : real_(real),
        fail_at_(fail_at),
        host_error_(host_error),
        short_write_(short_write),
        signal_(signal) {}
  int Open(const char* name, int* handle) override;
  int Write(int handle, const char* data, std::size_t size, std::size_t* written) override;
  int Close(int handle) override;
  int Flush(int handle) override;
  int FlushDirectory() override;
  int CreateTemporary(const char* prefix, int* handle, std::string* name) override;
  int Rename(const char* from, const char* to) override;
  int Remove(const char* name) override;
  int LockDirectory() override;
  int ListDirectory(std::vector<std::string>* names) override;

 private:
  // Counts an operation; whether it is the one to fail.
  bool FailsNow() { return ++count_ == fail_at_ && signal_ == 0; }
  // The outcome of an operation done: raises the signal after the one.
  int Done(int error);
  HostFiles& real_;
  int count_ = 0;
  int fail_at_, host_error_;
  bool short_write_;
  int signal_;
};

// Passes every operation to the real host, but opens `device` (such as
// /dev/full, a device that is always full) in place of the file `name`.
class DeviceHost : public PassThroughHost {
 public:
  DeviceHost(std::string name, std::string device)
      : name_(std::move(name)), device_(std::move(device)) {}
  int Open(const char* name, int* handle) override {
    return real_.Open(name == name_ ? device_.c_str() : name, handle);
  }

 private:
  std::string name_, device_;
};

// Runs the whole generator with `options` in a child process in `dir`, on
// `host`, with standard output and error sent to files; `prepare`, when
// given, runs in the child just before the generator. Returns the exit
// status, -1 when the child ended by a signal; a child still running after
// two minutes is ended by SIGALRM.
int RunInChild(const std::string& dir, quadsheets::HostFiles* host,
               const quadsheets::RunOptions& options, const std::string& out,
               const std::string& err, void (*prepare)() = nullptr);

// RunInChild's child as waitpid gives it (the status or the signal).
int RunInChildWaitStatus(const std::string& dir, quadsheets::HostFiles* host,
                         const quadsheets::RunOptions& options, const std::string& out,
                         const std::string& err, void (*prepare)() = nullptr);

// A signal after every operation of the good run `run` of `options` in
// turn, SIGINT, SIGTERM and SIGHUP by turns: each run must end by its
// signal, after one line that names the file the run was about to write,
// with the files a failure there leaves (every text file and the PDFs
// before it, when that file is a PDF or the quiz), and no temporary file.
void ExpectEveryInterruption(const RecordedRun& run, const quadsheets::RunOptions& options);

}  // namespace quadsheets_test

#endif  // QUADSHEETS_TESTS_HOST_DOUBLES_H_
