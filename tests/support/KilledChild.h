#pragma once

// What a process leaves when the system kills it at a chosen moment: the work runs in a child of
// the test process, which raises SIGKILL on itself where the test says (a hook of the work does
// it), so the moment is exact however loaded the machine is. A child that never gets there, or
// hangs past a minute, is not counted as killed. Open database connections must not cross the
// fork: close them first.

#include <functional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// True when the work's child died of SIGKILL.
inline bool KilledInAChild(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::alarm(60);
        work();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
