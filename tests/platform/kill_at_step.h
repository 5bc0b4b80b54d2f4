#pragma once
// Runs work in a child process that ends itself (as a kill would) right after the n-th change
// it makes to the disk, so a test can look at what every possible cut leaves behind.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/files.h"

namespace vt::platform::testing {

inline int& killStepCounter() {
    static int remaining = 0;
    return remaining;
}

inline void killAtCountedStep(const char*, const std::string&) {
    if (--killStepCounter() == 0) ::_exit(86);
}

enum class ChildEnd { Killed, Finished, Failed };

// The child runs work with a kill after step n (1 = the first change); Finished when work came
// to its end before that step.
inline ChildEnd runKilledAfterStep(int n, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid < 0) return ChildEnd::Failed;
    if (pid == 0) {
        killStepCounter() = n;
        setDiskStepHook(killAtCountedStep);
        work();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return ChildEnd::Failed;
    if (WEXITSTATUS(status) == 86) return ChildEnd::Killed;
    return WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

}  // namespace vt::platform::testing
