// A player's progress survives the game being killed at any moment: the real program plays the
// autoplay demo and is killed with SIGKILL, again and again on the same save data. After each
// kill the file is whole, and every write the trace reported is in it (the trace line follows
// the commit, so at most one commit may be newer than the trace says).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/RunLoop.h"

extern char** environ;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the demo headless and kills it `ms` milliseconds after its first settings write (so a
// slow machine is killed as far into the game as a fast one).
void runAndKill(const std::string& data, const std::string& trace, const std::string& log, int ms, uint64_t seed) {
    std::vector<std::string> args = {MORSELA_BINARY,      "--headless", "--autoplay", "--ads", "watch",
                                     "--data-dir",        data,         "--trace",    trace,   "--seed",
                                     std::to_string(seed)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, MORSELA_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int tenths = 0; tenths < 600 && readAll(trace).find("\"ev\":\"set\"") == std::string::npos; ++tenths)
        usleep(100000);
    usleep(useconds_t(ms) * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The last value the trace reported for each key.
std::map<std::string, nlohmann::json> lastWrites(const std::string& trace) {
    std::map<std::string, nlohmann::json> last;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;  // the line the kill cut short
        if (e.value("ev", "") == "set") last[e["key"]] = e["value"];
    }
    return last;
}

// Reads the file as any other program would: integrity first, then every row.
std::string readDatabase(const std::string& path, std::map<std::string, nlohmann::json>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    std::string problem;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (sqlite3_step(statement) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) != "ok")
        problem = "integrity check failed";
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (sqlite3_column_type(statement, 1) == SQLITE_INTEGER) rows[key] = sqlite3_column_int(statement, 1);
        else rows[key] = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return problem;
}

}  // namespace

TEST(Kill, NoCommittedWriteIsLostAndTheFileStaysWholeUnderSigkill) {
    const std::string data = morsela::testing::tempDir("kill");
    const std::string log = data + "/output.log";
    std::mt19937 random(12345);
    int writesChecked = 0;
    for (int round = 0; round < 12; ++round) {
        const std::string trace = data + "/trace-" + std::to_string(round) + ".jsonl";
        runAndKill(data, trace, log, int(random() % 500), uint64_t(round + 1));
        std::map<std::string, nlohmann::json> rows;
        ASSERT_EQ(readDatabase(data + "/settings.db", rows), "") << "round " << round;
        int newer = 0;
        for (const auto& [key, value] : lastWrites(readAll(trace))) {
            ASSERT_TRUE(rows.count(key)) << "round " << round << ": " << key << " reported written, not in the file";
            if (rows[key] != value) ++newer;
            ++writesChecked;
        }
        EXPECT_LE(newer, 1) << "round " << round << ": only the write in flight may be ahead of the trace";
    }
    EXPECT_GT(writesChecked, 12) << "the runs lived long enough to write";
    EXPECT_EQ(readAll(log).find("unreadable"), std::string::npos) << "no start found the file damaged";
    std::filesystem::remove_all(data);
}
