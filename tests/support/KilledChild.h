// Work done in a child process that is then killed, the way a crash leaves
// files: nothing flushed, rolled back or closed by the process itself. This
// is the tests' platform seam for processes. On Linux the child is a fork()
// of the test and dies by SIGKILL. Windows has no fork(): a child there
// could only run the test program again from its start, not the work in
// hand, so the tests that need a killed child skip themselves there
// (MB_SKIP_WITHOUT_KILLED_CHILD) and the power-cut tests cover the states a
// crash leaves.
#pragma once

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testsupport {

#if defined(_WIN32)
inline constexpr bool kHasKilledChild = false;
#else
inline constexpr bool kHasKilledChild = true;
#endif

#define MB_SKIP_WITHOUT_KILLED_CHILD()                                                        \
  do {                                                                                       \
    if (!::testsupport::kHasKilledChild)                                                     \
      GTEST_SKIP() << "needs a child process killed mid-work (fork and SIGKILL), which "     \
                      "this platform does not have";                                         \
  } while (0)

// Ends the process at once, as a kill from outside does.
[[noreturn]] inline void KillThisProcess() {
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), 137);
  std::abort();
#else
  raise(SIGKILL);
  std::abort();
#endif
}

struct ChildEnd {
  bool killed = false;  // died by the kill
  long result = -1;     // what work returned, when it returned
};

// Runs work in a child process. Work either kills the child
// (KillThisProcess) or returns a number, which the child hands back before
// it exits; an exception in work counts as -1. Only where kHasKilledChild.
inline ChildEnd RunInChild(const std::function<long()>& work) {
  ChildEnd end;
#if defined(_WIN32)
  (void)work;
  ADD_FAILURE() << "no killed child on this platform";
#else
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe";
    return end;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork";
    return end;
  }
  if (pid == 0) {
    close(fds[0]);
    long n = -1;
    try {
      n = work();
    } catch (...) {
    }
    if (write(fds[1], &n, sizeof n) != sizeof n) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  long n = -1;
  if (read(fds[0], &n, sizeof n) == sizeof n) end.result = n;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
#endif
  return end;
}

}  // namespace testsupport
