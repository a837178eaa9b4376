#include "services/host/interruption.h"

#include <csignal>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quadsheets {

namespace {

volatile std::sig_atomic_t pending_signal = 0;

#if defined(_WIN32)

// The status of a program that Ctrl-C ended (STATUS_CONTROL_C_EXIT).
constexpr unsigned kControlCStatus = 0xC000013Au;

// Runs on a thread of its own. The system ends the process once the handler
// returns from a closed console, so that one waits for the run to end it.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  pending_signal = SIGINT;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(INFINITE);
  }
  return TRUE;
}

#else

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnSignal(int signal) { pending_signal = signal; }

#endif

}  // namespace

void CatchInterruptions() {
#if defined(_WIN32)
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write that waits (a FIFO whose reader is slow) is
  // interrupted, so the run ends now rather than once the reader reads.
  action.sa_flags = 0;
  // Each signal's disposition is asked first, and the handler installed
  // only where the signal is not ignored: installing it and then putting
  // back an ignored one would leave a moment in which the signal (a SIGHUP
  // under nohup) ends the run.
  for (int signal : kEndingSignals) {
    struct sigaction before = {};
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
#endif
}

int PendingInterruption() { return pending_signal; }

void EndBySignal(int signal) {
#if defined(_WIN32)
  (void)signal;
  std::_Exit(static_cast<int>(kControlCStatus));
#else
  std::signal(signal, SIG_DFL);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal);
  // Only if the signal could not end the process.
  std::_Exit(128 + signal);
#endif
}

}  // namespace quadsheets
