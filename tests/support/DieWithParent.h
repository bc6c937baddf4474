// Children a test starts end with the test: one aborted by a sanitizer or a crash must not leave
// them running, holding the test runner's output pipe until its time-out.
#pragma once

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>

// In the child, between fork and exec; parent is the test's pid as read before the fork. The
// kernel sends the signal when the thread that forked ends: start children from the test's own
// thread, not from a worker that finishes before them.
inline void DieWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the request above was made.
    if (::getppid() != parent)
        ::_exit(1);
}
