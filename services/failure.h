// The failure report: the one way a run ends when a service fails.
//
// ReportFailure writes one line to standard error,
//   "Error" <space> code " at pgm-ctr:" <space> location
// closes every open channel (so each file keeps everything written to it
// before the failure) and ends the process with exit status 1. Nothing of the
// report goes into an output file. The location is the ordinal of the service
// call that failed, counted from 1 over the whole run, so the same failure of
// the same run always reports the same place.

#ifndef QUADSHEETS_SERVICES_FAILURE_H_
#define QUADSHEETS_SERVICES_FAILURE_H_

#include <cstdint>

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

// Counts one service call; the count is the location of a failure report.
void CountServiceCall();

// The count of service calls so far.
std::uint64_t ServiceCallCount();

// Writes the report, closes every channel and ends the process with status 1.
[[noreturn]] void ReportFailure(FailureCode code);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_FAILURE_H_
