#include "services/channels/start.h"

#include <csignal>
#include <new>

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "services/arithmetic/arithmetic.h"
#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/interruption.h"

namespace quadsheets {

namespace {

void NoRoomLeft() { ReportFailure(kNoRoomForText); }

// Opens /dev/null on each of the standard descriptors that is closed, so
// that no output file can become one of them and take the report or
// anything else meant for the console.
void FillStandardDescriptors() {
#if !defined(_WIN32)
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lower descriptors are open, so this one is the lowest free.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) ReportFailure(FailureCodeForHostError(errno));
  }
#endif
}

// A host error is reported with its code, never by a signal that ends the
// process before the channels are closed or with another status: a FIFO
// or a standard error whose reader has gone (EPIPE), a file past the size
// limit (EFBIG).
void IgnoreWriteSignals() {
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace

void StartServices(std::uint32_t random_state) {
  IgnoreWriteSignals();
  CatchInterruptions();
  FillStandardDescriptors();
  EstablishArithmetic();
  RandomState = random_state;
  std::set_new_handler(NoRoomLeft);
}

}  // namespace quadsheets
