// The X tools the window tests drive (xdotool, xprop) run as programs of their own, no shell.
//
//   runTool({"/usr/bin/xdotool", "search", "--sync", "--name", "Morsela"}, {"DISPLAY=" + x.display});
#pragma once

#include "tests/e2e/GameProcess.h"

namespace morsela::testing {

inline bool executable(const char* path) { return access(path, X_OK) == 0; }

// Runs a helper program to its end (no shell); its stdout, or "" when it failed.
inline std::string runTool(std::vector<std::string> argv, const std::vector<std::string>& environment) {
    const std::string dir = tempDir("tool");
    const std::string out = dir + "/out";
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    std::string text = spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? readAll(out) : "";
    std::filesystem::remove_all(dir);
    return text;
}

}  // namespace morsela::testing
