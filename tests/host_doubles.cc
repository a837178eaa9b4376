/*
 * Runs the generator in a forked child on a substitute file host and checks what the run leaves
 * behind. RecordRun comes first: it logs a good run through RecordingHost and parses the log into
 * a list of operations. FaultyHost counts operations the same way but from 1, so entry i of the
 * list is its operation i + 1. ExpectEveryInterruption uses that match to replay the run, raise a
 * signal after the chosen operation, and work out the expected message and files from the entries
 * that follow.
 */
#include "tests/host_doubles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "generator/driver.h"
#include "services/arithmetic/random_source.h"
#include "tests/support.h"

namespace quadsheets_test {

using quadsheets::HostFiles;

namespace {

// Far longer than a whole run takes in any build.
constexpr unsigned kChildSeconds = 120;

// The name of the file a run interrupted after operation `index` names: the
// file of the next operation that opens or hands bytes to a text file or
// begins a PDF; "" when none follows.
std::string InterruptedFile(const std::vector<Operation>& ops, std::size_t index) {
  // The operation at `index` is already done, so the search starts after it. With open A, write A,
  // open B, index 0 gives A and index 1 gives B.
  for (std::size_t i = index + 1; i < ops.size(); ++i) {
    const Operation& op = ops[i];
    // A temporary file counts through its creation, logged under the prefix; writes to its .tmp
    // name are passed over.
    if (op.kind == "open" || op.kind == "temporary" ||
        (op.kind == "write" && !op.name.ends_with(".tmp"))) {
      return op.name;
    }
  }
  return "";
}

}  // namespace

RecordingHost::RecordingHost(HostFiles& real, const std::string& log) : real_(real) {
  log_ = std::fopen(log.c_str(), "w");
}

int RecordingHost::Open(const char* name, int* handle) {
  int error = real_.Open(name, handle);
  // Later writes, flushes and closes carry only the handle, so the name is kept here. A handle
  // number used again takes the newer name.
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

int RecordingHost::Flush(int handle) {
  Log("flush", names_[handle]);
  return real_.Flush(handle);
}

int RecordingHost::FlushDirectory() {
  // The log is split on white space when read back, so an operation without a file still needs a
  // word in the name field.
  Log("flushdir", ".");
  return real_.FlushDirectory();
}

int RecordingHost::CreateTemporary(const char* prefix, int* handle, std::string* name) {
  int error = real_.CreateTemporary(prefix, handle, name);
  if (error == 0) names_[*handle] = *name;
  // The prefix is logged, but names_ holds the real name, so later writes to this handle appear
  // under that one.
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

int RecordingHost::LockDirectory() {
  Log("lock", ".");
  return real_.LockDirectory();
}

int RecordingHost::ListDirectory(std::vector<std::string>* names) {
  Log("list", ".");
  return real_.ListDirectory(names);
}

void RecordingHost::Log(const char* kind, const std::string& name) {
  std::fprintf(log_, "%s %s %u\n", kind, name.c_str(), quadsheets::RandomState);
  // Each line leaves the buffer at once, so the log is complete however the child ends.
  std::fflush(log_);
}

int RecordRun(const quadsheets::RunOptions& options, RecordedRun* run) {
  std::string log = run->scratch / "log";
  RecordingHost recording(quadsheets::CurrentHostFiles(), log);
  // The child's memory is lost when it ends, so only the log file and the directory bring the
  // recording back.
  int status = RunInChild(run->good_dir.path(), &recording, options, run->scratch / "out",
                          run->scratch / "err");
  run->good = ReadDirectory(run->good_dir.path());
  std::istringstream lines(ReadFile(log));
  Operation op;
  while (lines >> op.kind >> op.name >> op.random_state) run->operations.push_back(op);
  return status;
}

int FaultyHost::Done(int error) {
  // FailsNow has already counted this operation. With fail_at 3 and a signal, the third call
  // reaches the real host first and the signal follows.
  if (count_ == fail_at_ && signal_ != 0) raise(signal_);
  return error;
}

int FaultyHost::Open(const char* name, int* handle) {
  if (FailsNow()) return host_error_;
  return Done(real_.Open(name, handle));
}

int FaultyHost::Write(int handle, const char* data, std::size_t size, std::size_t* written) {
  if (!FailsNow()) return Done(real_.Write(handle, data, size, written));
  // FailsNow must run just once per operation, since it advances the count; hence one test above
  // and the choice between failures here.
  if (!short_write_) return host_error_;
  // Half is rounded down: 7 bytes become 3, and 1 becomes 0. The real host's result is returned,
  // not host_error_.
  return real_.Write(handle, data, size / 2, written);
}

int FaultyHost::Close(int handle) {
  // The real close comes first even when a failure is reported, so the handle is not left open.
  int error = real_.Close(handle);
  if (FailsNow()) return host_error_;
  return Done(error);
}

int FaultyHost::Flush(int handle) {
  if (FailsNow()) return host_error_;
  return Done(real_.Flush(handle));
}

int FaultyHost::FlushDirectory() {
  if (FailsNow()) return host_error_;
  return Done(real_.FlushDirectory());
}

int FaultyHost::CreateTemporary(const char* prefix, int* handle, std::string* name) {
  if (FailsNow()) return host_error_;
  return Done(real_.CreateTemporary(prefix, handle, name));
}

int FaultyHost::Rename(const char* from, const char* to) {
  if (FailsNow()) return host_error_;
  return Done(real_.Rename(from, to));
}

int FaultyHost::Remove(const char* name) {
  if (FailsNow()) return host_error_;
  return Done(real_.Remove(name));
}

int FaultyHost::LockDirectory() {
  if (FailsNow()) return host_error_;
  return Done(real_.LockDirectory());
}

int FaultyHost::ListDirectory(std::vector<std::string>* names) {
  if (FailsNow()) return host_error_;
  return Done(real_.ListDirectory(names));
}

int RunInChild(const std::string& dir, HostFiles* host, const quadsheets::RunOptions& options,
               const std::string& out, const std::string& err, void (*prepare)()) {
  int status = RunInChildWaitStatus(dir, host, options, out, err, prepare);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunInChildWaitStatus(const std::string& dir, HostFiles* host,
                         const quadsheets::RunOptions& options, const std::string& out,
                         const std::string& err, void (*prepare)()) {
  // Text still buffered at the fork would be copied into the child and could be written twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // A run that hangs (a wait that never ends) is ended by the signal
    // instead of holding up the suite.
    alarm(kChildSeconds);
    // Both files are opened before chdir, so relative paths refer to the caller's directory.
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stream buffers inherited from the test process.
    if (out_fd < 0 || err_fd < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    quadsheets::UseHostFiles(host);
    if (prepare != nullptr) prepare();
    // The child has to end inside this call; returning would take it into the waitpid below as a
    // second copy of the test.
    quadsheets::RunWorksheets(options);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void ExpectEveryInterruption(const RecordedRun& run, const quadsheets::RunOptions& options) {
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  for (std::size_t i = 0; i < run.operations.size(); ++i) {
    const Operation& op = run.operations[i];
    int signal = kSignals[i % 3];
    SCOPED_TRACE("signal " + std::to_string(signal) + " after operation " + std::to_string(i + 1) +
                 ": " + op.kind + " " + op.name);
    TempDir dir;
    // The error 0 is never returned, because a FaultyHost with a signal fails nothing.
    FaultyHost interrupting(quadsheets::CurrentHostFiles(), static_cast<int>(i + 1), 0, false,
                            signal);
    int status = RunInChildWaitStatus(dir.path(), &interrupting, options, run.scratch / "out",
                                      run.scratch / "err");
    // An ordinary exit does not pass, whatever its status, nor does the SIGALRM of a hung run.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadFile(run.scratch / "out"), "");
    std::string file = InterruptedFile(run.operations, i);
    std::string err = ReadFile(run.scratch / "err");
    // Operations such as a rename may still follow, yet the directory must match the good run.
    if (file.empty()) {
      EXPECT_EQ(err, "quadsheets: interrupted after the last file: the collection in this "
                     "directory is whole\n");
      EXPECT_EQ(ReadDirectory(dir.path()), run.good);
      continue;
    }
    EXPECT_EQ(err, "quadsheets: interrupted while writing '" + file +
                       "': the collection in this directory is incomplete\n");
    // The PDFs and the quiz are placed after the texts, the quiz last.
    auto placed_last = [](const std::string& name) {
      return name.ends_with(".PDF") || name.ends_with(".XML");
    };
    if (placed_last(file)) {
      // Every text file stands, and the files placed before this one.
      std::map<std::string, std::string> expected;
      for (const auto& [name, bytes] : run.good) {
        // Name order stands for placing order: when B.PDF is interrupted, A.PDF is expected but
        // B.PDF and C.PDF are not. The quiz is left out even if its name sorts earlier.
        if (!placed_last(name) || (name < file && !name.ends_with(".XML"))) expected[name] = bytes;
      }
      EXPECT_EQ(ReadDirectory(dir.path()), expected);
    } else {
      // Nothing is placed once a text file is cut short.
      std::map<std::string, std::string> texts;
      for (const auto& [name, bytes] : run.good) {
        if (!placed_last(name)) texts[name] = bytes;
      }
      // The seventh character of a text file's name must be a digit, which is passed as a number:
      // '3' gives 3. The macro stops the sweep on a fatal failure in the helper, which would
      // otherwise only return from it.
      ASSERT_NO_FATAL_FAILURE(ExpectFailedRunFiles(dir.path(), file[6] - '0', texts));
    }
  }
}

}  // namespace quadsheets_test
