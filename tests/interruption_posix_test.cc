// The run's signal handlers, set up where a signal ignored when the process
// started (nohup) must stay ignored at every moment: every call of
// sigaction the services make is seen by a wrapper (the test is linked
// with --wrap=sigaction), which notes a handler installed over a signal
// that was ignored, however briefly.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/host/interruption.h"

extern "C" int __real_sigaction(int signal, const struct sigaction* action,
                                struct sigaction* before);

namespace {

// Handlers installed over an ignored signal, by signal.
volatile int installed_over_ignored[NSIG] = {};

}  // namespace

extern "C" int __wrap_sigaction(int signal, const struct sigaction* action,
                                struct sigaction* before) {
  if (action != nullptr && action->sa_handler != SIG_IGN && action->sa_handler != SIG_DFL &&
      signal > 0 && signal < NSIG) {
    struct sigaction now = {};
    if (__real_sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
      installed_over_ignored[signal] = installed_over_ignored[signal] + 1;
    }
  }
  return __real_sigaction(signal, action, before);
}

namespace quadsheets {
namespace {

// What a child whose `ignored` signal was ignored from the start finds
// after CatchInterruptions: 0 when no handler ever stood over it and the
// other ending signals are caught; else a code that says what went wrong.
int CatchWithIgnored(int ignored) {
  alarm(10);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  __real_sigaction(ignored, &ignore, nullptr);
  CatchInterruptions();
  if (installed_over_ignored[ignored] != 0) return 3;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now = {};
    if (__real_sigaction(signal, nullptr, &now) != 0) return 4;
    bool caught = now.sa_handler != SIG_IGN && now.sa_handler != SIG_DFL;
    if (signal == ignored ? now.sa_handler != SIG_IGN : !caught) return 5;
  }
  return 0;
}

TEST(InterruptionTest, AnIgnoredSignalIsNeverCaughtEvenForAMoment) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(CatchWithIgnored(signal));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace quadsheets
