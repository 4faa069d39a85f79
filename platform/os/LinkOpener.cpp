#include "platform/os/Os.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {
namespace {

// A link for a log line: bytes a terminal would act on are shown as \xNN.
std::string printable(const std::string& text) {
    std::string shown;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// Starts program with the link as its one argument. Returns 0 or an errno value.
int spawnOpener(const std::string& program, const std::string& url, pid_t& pid) {
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);

    // The opener must not read the game's input or write into a trace on stdout.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    // Signals the game ignores or blocks (SIGPIPE, say) would stay so in the browser.
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    sigdelset(&allSignals, SIGKILL);
    sigdelset(&allSignals, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string programArgument = program, urlArgument = url;
    char* arguments[] = {programArgument.data(), urlArgument.data(), nullptr};
    int result = posix_spawnp(&pid, program.c_str(), &files, &attributes, arguments, environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return result;
}

}  // namespace

LinkOpener::LinkOpener(Mode mode, std::string opener) : openerMode(mode), program(std::move(opener)) {}

LinkOpener::~LinkOpener() { reapFinished(); }

LinkResult LinkOpener::open(const std::string& url) {
    std::string problem = checkLink(url);
    if (!problem.empty()) return LinkResult{false, "Link not opened: " + problem + ": " + printable(url)};
    if (openerMode == Mode::record) {
        recordedLinks.push_back(url);
        return LinkResult{true, ""};
    }
    pid_t pid = 0;
    int error = spawnOpener(program, url, pid);
    if (error != 0)
        return LinkResult{false, "Link not opened: cannot start " + program + " (" + std::strerror(error) + "): " + url};
    running.push_back(Running{pid, url});
    return LinkResult{true, ""};
}

std::vector<std::string> LinkOpener::reapFinished() {
    std::vector<std::string> failures;
    std::size_t kept = 0;
    for (const Running& child : running) {
        int status = 0;
        pid_t result = waitpid(child.pid, &status, WNOHANG);
        if (result == 0 || (result < 0 && errno == EINTR)) {
            running[kept++] = child;
            continue;
        }
        // result < 0 otherwise means ECHILD: someone else collected it (SIGCHLD ignored).
        if (result > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            failures.push_back("Link opener " + program + " exited with status " + std::to_string(WEXITSTATUS(status)) +
                               " for " + child.url);
        else if (result > 0 && WIFSIGNALED(status))
            failures.push_back("Link opener " + program + " was killed by signal " + std::to_string(WTERMSIG(status)) +
                               " for " + child.url);
    }
    running.resize(kept);
    return failures;
}

}  // namespace engine
