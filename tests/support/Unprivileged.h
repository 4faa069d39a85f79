// Running a check as a user who cannot write files it does not own, for tests of read-only save
// data: root (which may write anything) becomes "nobody" in a child process.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace morsela::testing {

// Runs `check` in a child process as a user without write access to files it does not own
// (root, which may write anything, becomes "nobody"); returns what the child reported, "" when
// every expectation held. The child reports through a pipe, so gtest stays in the parent.
inline std::string asUnprivilegedUser(const std::function<std::string()>& check) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(pipeEnds[0]);
        std::string problem;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            problem = "could not drop root";
        if (problem.empty()) problem = check();
        ssize_t written = write(pipeEnds[1], problem.data(), problem.size());
        (void)written;
        _exit(problem.empty() ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the check died with signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0 && report.empty()) return "the check failed";
    return report;
}

}  // namespace morsela::testing
