// Shared by the settings store tests: a fresh folder per test (open to the user of
// asUnprivilegedUser) and raw SQL on the file as another program would run it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/Unprivileged.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace store_test {

namespace fs = std::filesystem;

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs SQL on a database file directly; "" or SQLite's message.
inline std::string runSqlOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return sqlite3_errmsg(db);
    char* error = nullptr;
    std::string problem;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) problem = error ? error : "failed";
    sqlite3_free(error);
    sqlite3_close(db);
    return problem;
}

class StoreFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/morsela-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Open to the unprivileged user of asUnprivilegedUser.
        fs::permissions(folder, fs::perms::all);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::all, ignored);
        fs::remove_all(folder, ignored);
    }

    std::string dbPath() const { return folder + "/settings.db"; }
    std::string runSql(const std::string& sql) const { return runSqlOn(dbPath(), sql); }

    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> asideFiles() const {
        std::vector<std::string> names;
        for (const std::string& name : filesInFolder())
            if (name.rfind("settings.db.corrupt-", 0) == 0) names.push_back(name);
        return names;
    }

    std::string folder;
};

}  // namespace store_test
