#pragma once
// Inside of the settings store: opening settings.db, checking that it is ours, and moving a
// damaged or foreign file aside. Not part of the public API.

#include <sqlite3.h>

#include <string>

namespace engine::settings_db {

// How long a write waits for another connection's lock before it fails and the value is held
// in memory: short enough that the game never stalls noticeably.
constexpr int busyTimeoutMs = 100;

enum class Kept {
    inFile,       // writes are committed to the file
    readOnly,     // the file is read, but it cannot be written: every write fails
    memoryAsked,  // an in-memory store was asked for: writes are kept, for the run
    memoryOnly,   // the file could not be used: nothing is saved
};

struct OpenedDatabase {
    sqlite3* db = nullptr;  // never null: falls back to an in-memory database
    Kept kept = Kept::inFile;
    std::string path;     // the settings file, "" for memory
    std::string message;  // empty when the file opened cleanly
};

// folder: a data folder, or ":memory:". The settings table exists on return.
OpenedDatabase openDatabase(const std::string& folder);

// The name a damaged file is moved to: <path>.corrupt-<unixTime>, with -2, -3 ... appended
// if that name is taken (two failures within one second).
std::string asideName(const std::string& path, long long unixTime);

// A file: URI for sqlite3_open_v2, with every byte that a URI would read specially escaped.
std::string fileUri(const std::string& path, const std::string& query);

}  // namespace engine::settings_db
