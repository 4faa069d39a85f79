// A private X server (Xvfb) on a display number it picks itself, for tests that need a real
// window; stopped when the object goes. `display` stays empty when no server could start.
//
//   PrivateX x;                    // or PrivateX x("1366x768") for a screen of that size
//   if (x.display.empty()) GTEST_SKIP() << "no Xvfb";
//   setenv("DISPLAY", x.display.c_str(), 1);
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace morsela::testing {

struct PrivateX {
    static constexpr const char* kServer = "/usr/bin/Xvfb";
    pid_t pid = 0;
    std::string display;  // ":N"
    std::string dir;

    // `screen`: the one screen's size, "WxH".
    explicit PrivateX(const std::string& screen = "1280x1024") {
        char pattern[] = "/tmp/morsela-xvfb-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        const std::string numberFile = dir + "/display";
        std::vector<std::string> argv = {kServer, "-displayfd", "1", "-screen", "0", screen + "x24", "-nolisten", "tcp"};
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, numberFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The server writes its display number once it takes connections.
        for (int i = 0; pid && i < 100 && display.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::ifstream in(numberFile);
            const std::string n((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!n.empty() && n.back() == '\n') display = std::string(":").append(n, 0, n.size() - 1);
        }
    }
    ~PrivateX() {
        if (pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    PrivateX(const PrivateX&) = delete;
    PrivateX& operator=(const PrivateX&) = delete;

    static bool isInstalled() { return access(kServer, X_OK) == 0; }
};

}  // namespace morsela::testing
