// The real program started as its own process, as a player or a CI job starts it: no shell,
// fresh save data in a folder of its own (removed afterwards), its trace read back.
//
//   GameProcess run = runGame({"--seed", "7", "--script", "play.script", "--quit-after", "12"});
//   EXPECT_EQ(count(parse(run.trace), {{"ev", "scene"}, {"name", "1"}}), 1);
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/RunLoop.h"

extern char** environ;

namespace morsela::testing {

struct GameProcess {
    int exitCode = -1;
    std::string trace;  // the trace file's bytes
    std::string dataDir;
    std::string output;  // stdout and stderr
    ~GameProcess() {
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    }
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How to start it (headless unless the arguments say --offscreen): the arguments after the backend, data folder and trace ("{data}" in one
// stands for the data folder); what to put in the
// data folder first (as an earlier run would have); the window backend instead of headless,
// with more environment (a DISPLAY).
struct GameLaunch {
    std::vector<std::string> args;
    int expectedExit = 0;
    std::function<void(const std::string& dataDir)> prepare{};
    bool window = false;
    std::vector<std::string> environment{};  // "NAME=value", added to this process's own
    std::string binary = MORSELA_BINARY;     // another copy of the program (one without its module)
};

// Starts the program (no shell), its output going to a log in its data folder, and waits for it.
inline GameProcess runGame(const GameLaunch& launch) {
    GameProcess run;
    run.dataDir = tempDir("e2e");
    EXPECT_FALSE(run.dataDir.empty());
    if (launch.prepare) launch.prepare(run.dataDir);
    const std::string tracePath = run.dataDir + "/trace.jsonl";
    const std::string logPath = run.dataDir + "/output.log";
    std::vector<std::string> argv = {launch.binary, "--data-dir", run.dataDir, "--trace", tracePath};
    const bool offscreen = std::find(launch.args.begin(), launch.args.end(), "--offscreen") != launch.args.end();
    if (!launch.window && !offscreen) argv.insert(argv.begin() + 1, "--headless");
    for (std::string a : launch.args) {
        if (size_t at = a.find("{data}"); at != std::string::npos) a.replace(at, 6, run.dataDir);
        argv.push_back(a);
    }
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> environment = launch.environment;
    for (char** e = environ; *e; ++e) environment.push_back(*e);  // the first of a name wins
    std::vector<char*> cenv;
    for (auto& e : environment) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, launch.binary.c_str(), &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << launch.binary;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.trace = readAll(tracePath);
    run.output = readAll(logPath);
    EXPECT_EQ(run.exitCode, launch.expectedExit) << run.output;
    return run;
}

inline GameProcess runGame(std::vector<std::string> args, int expectedExit = 0) {
    return runGame(GameLaunch{std::move(args), expectedExit, nullptr, false, {}});
}

inline std::vector<nlohmann::json> parse(const std::string& trace) {
    std::vector<nlohmann::json> events;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

inline int count(const std::vector<nlohmann::json>& events, const nlohmann::json& like) {
    int n = 0;
    for (const auto& e : events) {
        bool match = true;
        for (auto& [k, v] : like.items()) match = match && e.contains(k) && e[k] == v;
        n += match;
    }
    return n;
}

}  // namespace morsela::testing
