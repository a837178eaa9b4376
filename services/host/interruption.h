// The signals that end a run: SIGINT, SIGTERM and SIGHUP (on Windows,
// Ctrl-C, Ctrl-Break and a closed console). Once caught, each only marks
// the run interrupted; the run notices the mark at its next host operation
// and ends as a failing write does (services/host/failure.h), then ends the
// process by the same signal, as if it had not been caught: a shell sees a
// child killed by SIGINT (status 130), and a loop over runs stops. On
// Windows the process ends with the status of a program ended by Ctrl-C.
//
// A signal that was ignored when the process started (nohup) stays ignored,
// at every moment: the run asks before it installs its handler.

#ifndef QUADSHEETS_SERVICES_HOST_INTERRUPTION_H_
#define QUADSHEETS_SERVICES_HOST_INTERRUPTION_H_

namespace quadsheets {

// Catches the signals from here on.
void CatchInterruptions();

// The signal that interrupted the run; 0 while none has.
int PendingInterruption();

// Ends the process by `signal`, with the signal's own default action.
// REQUIRES: signal == PendingInterruption() != 0.
[[noreturn]] void EndBySignal(int signal);

}  // namespace quadsheets

#endif  // QUADSHEETS_SERVICES_HOST_INTERRUPTION_H_
