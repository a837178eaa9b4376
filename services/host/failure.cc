#include "services/host/failure.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "services/host/interruption.h"
#include "services/host/quoting.h"

namespace quadsheets {

namespace {

struct CodeCause {
  FailureCode code;
  const char* cause;
};

constexpr CodeCause kCauses[] = {
    {kInvalidArgument, "invalid argument to a service"},
    {kArithmeticOverflow, "arithmetic overflow"},
    {kHostOutOfMemory, "the system has no memory left"},
    {kDivisionByZero, "division by zero"},
    {kNoRoomForText, "no memory left for a text or a channel"},
    {kMalformedRequest, "the system rejected a request as malformed"},
    {kChannelNotOpen, "the channel is not open"},
    {kChannelAlreadyOpen, "the channel is already open"},
    {kDeviceFailure, "the device failed"},
    {kShortWrite, "the disk is full"},
    {kBadFileName, "bad file name"},
    {kTooManyOpenFiles, "too many open files"},
    {kNoSuchUnit, "no such device"},
    {kWriteProtected, "the file system is read-only or the file is locked"},
    {kDriveNotReady, "the drive is not ready"},
    {kMediumError, "input/output error on the medium"},
    {kAccessDenied, "access refused"},
    {kPathNotFound, "a directory of the path does not exist"},
};

std::uint64_t service_calls = 0;
bool reporting = false;
bool verbose_report = false;
void (*closing_step)() = nullptr;

// The host failure noted last. The name is copied into place: the report
// must work when memory is out, and the channel that held it may be gone.
struct HostFailure {
  const char* action = nullptr;  // nullptr: none noted
  char file[256] = {};
  std::size_t file_size = 0;
  int host_error = 0;
} host_failure;

// The report of the first failure, built before the outputs are closed.
struct Report {
  char text[128 + QuotedSizeLimit(sizeof host_failure.file) + 256];
  std::size_t size = 0;
  bool written = false;
} report;


char* Append(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

// Appends the decimal digits of `value` at `out`; returns the end.
char* AppendDecimal(char* out, std::uint64_t value) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = reversed[--count];
  return out;
}

// The verbose line, "quadsheets: " and what failed.
char* AppendVerboseLine(char* out, FailureCode code) {
  out = Append(out, "quadsheets: ");
  if (host_failure.action != nullptr) {
    out = Append(Append(Append(out, "cannot "), host_failure.action), " ");
    out = QuoteInto(std::string_view(host_failure.file, host_failure.file_size), out);
    out = Append(out, ": ");
    out = Append(out, host_failure.host_error != 0
                          ? std::strerror(host_failure.host_error)
                          : "the file system took fewer bytes than it was given");
  } else {
    const char* cause = FailureCause(code);
    out = Append(out, cause != nullptr ? cause : "failure");
  }
  *out++ = '\n';
  return out;
}

// Writes the report to standard error, once, as much as it takes. (The
// start of the services ignores SIGPIPE: a standard error whose reader has
// gone fails this write, it does not end the process.)
void WriteReport() {
  if (report.written) return;
  report.written = true;
  for (const char* from = report.text; from < report.text + report.size;) {
    ssize_t written =
        ::write(STDERR_FILENO, from, static_cast<size_t>(report.text + report.size - from));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    from += written;
  }
}

// The end of an interrupted run: `file` as CheckInterruption takes it.
// Its line is built first, as a failure's report is, so that a failure
// while closing the outputs still writes it.
[[noreturn]] void ReportInterruption(int signal, std::string_view file) {
  reporting = true;
  char* end = Append(report.text, "quadsheets: interrupted ");
  if (file.empty()) {
    end = Append(end, "after the last file: the collection in this directory is whole\n");
  } else {
    end = Append(end, "while writing ");
    end = QuoteInto(file.substr(0, WholeCharacterPrefix(file, sizeof host_failure.file)), end);
    end = Append(end, ": the collection in this directory is incomplete\n");
  }
  report.size = static_cast<std::size_t>(end - report.text);
  if (closing_step != nullptr) closing_step();
  WriteReport();
  EndBySignal(signal);
}

}  // namespace

const char* FailureCause(FailureCode code) {
  for (const CodeCause& entry : kCauses) {
    if (entry.code == code) return entry.cause;
  }
  return nullptr;
}

void SetVerboseReport(bool verbose) { verbose_report = verbose; }

void NoteHostFailure(const char* action, std::string_view file, int host_error) {
  if (reporting) return;
  host_failure.action = action;
  host_failure.file_size = WholeCharacterPrefix(file, sizeof host_failure.file);
  std::memcpy(host_failure.file, file.data(), host_failure.file_size);
  host_failure.host_error = host_error;
}

void CountServiceCall() { ++service_calls; }

std::uint64_t ServiceCallCount() { return service_calls; }

void SetClosingStep(void (*close_outputs)()) { closing_step = close_outputs; }

void CheckInterruption(std::string_view file) {
  int signal = PendingInterruption();
  if (signal != 0 && !reporting) ReportInterruption(signal, file);
}

void ReportFailure(FailureCode code) {
  // A failure while the report itself runs (closing the outputs, say) is not
  // reported again: the first one's report is written, if it has not been
  // yet, and the run ends at once.
  if (reporting) {
    WriteReport();
    std::_Exit(1);
  }
  // A host operation that failed after a signal: cut short by it.
  int signal = PendingInterruption();
  if (signal != 0 && host_failure.action != nullptr) {
    ReportInterruption(signal, std::string_view(host_failure.file, host_failure.file_size));
  }
  reporting = true;

  // The report is built first, in storage of its own and without
  // allocating: it must work when memory is out, and stand ready should
  // closing the outputs fail once more.
  char* end = AppendDecimal(Append(report.text, "Error "), code);
  if (service_calls != 0) end = AppendDecimal(Append(end, " at pgm-ctr: "), service_calls);
  *end++ = '\n';
  if (verbose_report) end = AppendVerboseLine(end, code);
  report.size = static_cast<std::size_t>(end - report.text);

  // The files come before the report is written: whatever happens to the
  // report, nothing written before the failure is lost.
  if (closing_step != nullptr) closing_step();
  WriteReport();
  std::exit(1);
}

}  // namespace quadsheets
