#include "tests/host_doubles.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "generator/driver.h"
#include "services/arithmetic/random_source.h"
#include "tests/support.h"

namespace quadsheets_test {

using quadsheets::HostFiles;

namespace {

// Far longer than a whole run takes in any build.
constexpr unsigned kChildSeconds = 120;

}  // namespace

RecordingHost::RecordingHost(HostFiles& real, const std::string& log) : real_(real) {
  log_ = std::fopen(log.c_str(), "w");
}

int RecordingHost::Open(const char* name, int* handle) {
  int error = real_.Open(name, handle);
  if (error == 0) names_[*handle] = name;
  Log("open", name);
  return error;
}

int RecordingHost::Write(int handle, const char* data, std::size_t size, std::size_t* written) {
  Log("write", names_[handle]);
  return real_.Write(handle, data, size, written);
}

int RecordingHost::Close(int handle) {
  Log("close", names_[handle]);
  return real_.Close(handle);
}

int RecordingHost::CreateTemporary(const char* prefix, int* handle, std::string* name) {
  int error = real_.CreateTemporary(prefix, handle, name);
  if (error == 0) names_[*handle] = *name;
  Log("temporary", prefix);
  return error;
}

int RecordingHost::Rename(const char* from, const char* to) {
  Log("rename", to);
  return real_.Rename(from, to);
}

int RecordingHost::Remove(const char* name) {
  Log("remove", name);
  return real_.Remove(name);
}

void RecordingHost::Log(const char* kind, const std::string& name) {
  std::fprintf(log_, "%s %s %u\n", kind, name.c_str(), quadsheets::RandomState);
  std::fflush(log_);
}

int RecordRun(const quadsheets::RunOptions& options, RecordedRun* run) {
  std::string log = run->scratch / "log";
  RecordingHost recording(quadsheets::CurrentHostFiles(), log);
  int status = RunInChild(run->good_dir.path(), &recording, options, run->scratch / "out",
                          run->scratch / "err");
  run->good = ReadDirectory(run->good_dir.path());
  std::istringstream lines(ReadFile(log));
  Operation op;
  while (lines >> op.kind >> op.name >> op.random_state) run->operations.push_back(op);
  return status;
}

int FaultyHost::Open(const char* name, int* handle) {
  if (FailsNow()) return host_error_;
  return real_.Open(name, handle);
}

int FaultyHost::Write(int handle, const char* data, std::size_t size, std::size_t* written) {
  if (!FailsNow()) return real_.Write(handle, data, size, written);
  if (!short_write_) return host_error_;
  return real_.Write(handle, data, size / 2, written);
}

int FaultyHost::Close(int handle) {
  int error = real_.Close(handle);
  if (FailsNow()) return host_error_;
  return error;
}

int FaultyHost::CreateTemporary(const char* prefix, int* handle, std::string* name) {
  if (FailsNow()) return host_error_;
  return real_.CreateTemporary(prefix, handle, name);
}

int FaultyHost::Rename(const char* from, const char* to) {
  if (FailsNow()) return host_error_;
  return real_.Rename(from, to);
}

int RunInChild(const std::string& dir, HostFiles* host, const quadsheets::RunOptions& options,
               const std::string& out, const std::string& err, void (*prepare)()) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // A run that hangs (a wait that never ends) is ended by the signal
    // instead of holding up the suite.
    alarm(kChildSeconds);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    quadsheets::UseHostFiles(host);
    if (prepare != nullptr) prepare();
    quadsheets::RunWorksheets(options);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quadsheets_test
