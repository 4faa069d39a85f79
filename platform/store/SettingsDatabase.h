#pragma once
// Inside of the settings store: opening settings.db, checking that it is ours, and moving a
// damaged or foreign file aside. Not part of the public API.

#include <sqlite3.h>

#include <string>

namespace engine::settings_db {

struct OpenedDatabase {
    sqlite3* db = nullptr; // never null: falls back to an in-memory database
    bool inMemory = false;
    std::string message;   // empty when the file opened cleanly
};

// folder: a data folder, or ":memory:". The settings table exists on return.
OpenedDatabase openDatabase(const std::string& folder);

// The name a damaged file is moved to: <path>.corrupt-<unixTime>, with -2, -3 ... appended
// if that name is taken (two failures within one second).
std::string asideName(const std::string& path, long long unixTime);

} // namespace engine::settings_db
