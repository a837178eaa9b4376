// The failure report: the one way a run ends when a service fails.
//
// ReportFailure first hands every open channel's bytes to the host and
// closes it (so each file keeps everything written to it before the
// failure), then writes one line to standard error,
//   "Error" <space> code " at pgm-ctr:" <space> location
// and ends the process with exit status 1, also when the line cannot be
// written (a closed pipe, a full device). Nothing of the report goes into an
// output file. The location is the ordinal of the service call that failed,
// counted from 1 over the whole run, so the same failure of the same run
// always reports the same place. A verbose report adds a second line that
// says what failed in words:
//   quadsheets: cannot create 'ROOTWK35.QIZ': Is a directory
// naming the file and the host's reason where a host operation failed, else
// the cause of the code.

#ifndef QUADSHEETS_SERVICES_HOST_FAILURE_H_
#define QUADSHEETS_SERVICES_HOST_FAILURE_H_

#include <cstdint>
#include <string_view>

namespace quadsheets {

using FailureCode = std::uint8_t;

// The causes a run can fail with.
enum : FailureCode {
  kInvalidArgument = 5,
  kArithmeticOverflow = 6,
  kHostOutOfMemory = 7,
  kDivisionByZero = 11,
  kNoRoomForText = 14,
  kMalformedRequest = 51,
  kChannelNotOpen = 52,
  kChannelAlreadyOpen = 55,
  kDeviceFailure = 57,
  kShortWrite = 61,
  kBadFileName = 64,
  kTooManyOpenFiles = 67,
  kNoSuchUnit = 68,
  kWriteProtected = 70,
  kDriveNotReady = 71,
  kMediumError = 72,
  kAccessDenied = 75,
  kPathNotFound = 76,
};

// The cause of `code` in words, as the verbose report gives it; nullptr for
// a number that is no failure code.
const char* FailureCause(FailureCode code);

// Whether reports carry the second line; off unless the run asks for it.
void SetVerboseReport(bool verbose);

// The host operation whose failure is about to be reported, for the verbose
// line: `action` ("create", "write", "close" or "rename into"), the file's
// name and the host's error number (0 when the host took fewer bytes than it
// was given).
// Ignored once a report has begun, so that closing the channels after a
// failure cannot hide what failed.
void NoteHostFailure(const char* action, std::string_view file, int host_error);

// Counts one service call; the count is the location of a failure report.
void CountServiceCall();

// The count of service calls so far.
std::uint64_t ServiceCallCount();

// The step that closes the run's open outputs before a report is written:
// the report stands below the outputs and knows them only through this. The
// channels register theirs when they open a channel; none, nothing to close.
void SetClosingStep(void (*close_outputs)());

// Builds the report, closes every channel, writes the report and ends the
// process with status 1. Nothing on the way allocates. Should it be entered
// again while it runs (closing a channel fails anew), the first failure's
// report is written, if it was not yet, and the process ends at once. In a
// run that a signal has interrupted (services/host/interruption.h), a
// failure (a write the signal cut short) ends the run as an interruption
// instead.
[[noreturn]] void ReportFailure(FailureCode code);

// Ends the run if a signal has interrupted it, as a failure does: every
// channel keeps what was written to it and is closed, then one line on
// standard error,
//   quadsheets: interrupted while writing 'ROOTWK35.QIZ': the collection in this directory is incomplete
// names `file`, the one the run is about to write; an empty `file` is the
// run's end, after the last file, and the line says so. The process then
// ends by the signal. Does nothing once a report has begun.
void CheckInterruption(std::string_view file);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_FAILURE_H_
