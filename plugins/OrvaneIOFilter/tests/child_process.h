// Runs a part of a test in a child process and answers its exit status.
// A plug-in that has set a thread's last-error text stays mapped until that
// thread ends (the thread-local destructor holds it), so its unload, which
// saves its settings, is seen at the end of a process of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace qm::test {

inline int RunInChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int code = body();
        std::exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace qm::test
