#pragma once

#include "support/WaitFor.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// Runs work in a forked child, for what must not touch the test process (a file-size limit) or
// might hang it (a FIFO): a child still running after the wait bound is ended by an alarm. The
// child's exit code, or 128 + the signal that ended it.
inline int RunInChild(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        ::alarm(static_cast<unsigned>(WaitBound.count()));
        ::_exit(work());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace TestSupport
