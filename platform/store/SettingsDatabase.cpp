#include "platform/store/SettingsDatabase.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine::settings_db {
namespace {

namespace fs = std::filesystem;

const char* const createTableSql =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

// Why a file could not be used. Damaged files are moved aside; an unusable location (no such
// folder, no permission) is left alone and the store lives in memory.
enum class Problem { none, damaged, unusable };

struct Attempt {
    sqlite3* db = nullptr;
    Problem problem = Problem::none;
    std::string reason;
};

bool isDamageCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Attempt fail(sqlite3* db, Problem problem, std::string reason) {
    sqlite3_close(db);
    return Attempt{nullptr, problem, std::move(reason)};
}

Attempt failFromCode(sqlite3* db, const char* step) {
    int code = sqlite3_extended_errcode(db);
    std::string reason = std::string(step) + ": " + sqlite3_errmsg(db);
    return fail(db, isDamageCode(code) ? Problem::damaged : Problem::unusable, reason);
}

// Runs a statement whose first column of the first row is text; "" when there is no row.
bool queryText(sqlite3* db, const char* sql, std::string& text) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    int code = sqlite3_step(statement);
    text.clear();
    if (code == SQLITE_ROW) {
        const unsigned char* value = sqlite3_column_text(statement, 0);
        if (value) text = reinterpret_cast<const char*>(value);
    }
    sqlite3_finalize(statement);
    return code == SQLITE_ROW || code == SQLITE_DONE;
}

struct Column {
    std::string name, type;
    bool notNull = false;
    int primaryKey = 0;
};

bool readColumns(sqlite3* db, std::vector<Column>& columns) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &statement, nullptr) != SQLITE_OK) return false;
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        auto text = [&](int i) {
            const unsigned char* value = sqlite3_column_text(statement, i);
            return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
        };
        columns.push_back(Column{text(1), text(2), sqlite3_column_int(statement, 3) != 0,
                                 sqlite3_column_int(statement, 5)});
    }
    sqlite3_finalize(statement);
    return code == SQLITE_DONE;
}

bool sameLetters(const std::string& a, const char* b) {
    return sqlite3_stricmp(a.c_str(), b) == 0;
}

bool hasOurShape(const std::vector<Column>& columns) {
    if (columns.size() != 2) return false;
    const Column& key = columns[0];
    const Column& value = columns[1];
    return sameLetters(key.name, "key") && sameLetters(key.type, "TEXT") && key.notNull && key.primaryKey == 1 &&
           sameLetters(value.name, "value") && value.type.empty() && value.notNull && value.primaryKey == 0;
}

// Makes sure the settings table exists with our shape. An empty database gets one; a database
// that holds other tables but no settings table belongs to something else.
Attempt checkSchema(sqlite3* db) {
    std::vector<Column> columns;
    if (!readColumns(db, columns)) return failFromCode(db, "reading the settings table");
    if (!columns.empty()) {
        if (!hasOurShape(columns)) return fail(db, Problem::damaged, "its settings table has another shape");
        return Attempt{db, Problem::none, ""};
    }
    std::string otherTables;
    const char* countSql = "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'";
    if (!queryText(db, countSql, otherTables)) return failFromCode(db, "reading the schema");
    if (otherTables != "0") return fail(db, Problem::damaged, "it holds other tables and no settings table");
    if (sqlite3_exec(db, createTableSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failFromCode(db, "creating the settings table");
    return Attempt{db, Problem::none, ""};
}

// Reads the header ourselves so that SQLite never touches (or removes the -wal of) a file
// that is not a database. Missing and empty files are fine: SQLite makes them a database.
bool looksLikeSqlite(const std::string& path) {
    std::error_code error;
    if (!fs::exists(path, error) || fs::file_size(path, error) == 0) return true;
    char header[16] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(header, sizeof header);
    return file.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0;
}

Attempt tryOpen(const std::string& path) {
    if (!looksLikeSqlite(path)) return Attempt{nullptr, Problem::damaged, "it is not a database"};
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return failFromCode(db, "opening");
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known to be ours, closing must not fold its -wal into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another instance of the game may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);
    // The first statement reads the header, so a file that is not SQLite fails here.
    std::string mode;
    if (!queryText(db, "PRAGMA journal_mode=WAL", mode)) return failFromCode(db, "setting the journal");
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failFromCode(db, "setting synchronous");
    std::string check;
    if (!queryText(db, "PRAGMA quick_check", check)) return failFromCode(db, "checking");
    if (check != "ok") return fail(db, Problem::damaged, "its integrity check failed (" + check + ")");
    Attempt checked = checkSchema(db);
    if (checked.db) sqlite3_db_config(checked.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return checked;
}

sqlite3* openMemory() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_exec(db, createTableSql, nullptr, nullptr, nullptr);
    return db;
}

// Moves the file and its -wal and -shm companions; returns the new main file name or "" with why.
std::string moveAside(const std::string& path, std::string& why) {
    std::string aside = asideName(path, static_cast<long long>(std::time(nullptr)));
    std::error_code error;
    fs::rename(path, aside, error);
    if (error) {
        why = error.message();
        return "";
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    return aside;
}

OpenedDatabase inMemoryAfter(const std::string& message) {
    return OpenedDatabase{openMemory(), true, message + "; settings will not be kept after this run"};
}

} // namespace

std::string asideName(const std::string& path, long long unixTime) {
    std::string base = path + ".corrupt-" + std::to_string(unixTime);
    std::string name = base;
    std::error_code error;
    for (int n = 2; fs::exists(name, error) || fs::exists(name + "-wal", error); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

OpenedDatabase openDatabase(const std::string& folder) {
    if (folder == ":memory:") return OpenedDatabase{openMemory(), true, ""};
    std::string path = (fs::path(folder) / "settings.db").string();
    Attempt first = tryOpen(path);
    if (first.problem == Problem::none) return OpenedDatabase{first.db, false, ""};
    if (first.problem == Problem::unusable)
        return inMemoryAfter("Settings: cannot use " + path + " (" + first.reason + ")");

    std::string why;
    std::string aside = moveAside(path, why);
    if (aside.empty())
        return inMemoryAfter("Settings: " + path + " is unreadable (" + first.reason + ") and could not be moved aside (" +
                             why + ")");
    std::string message = "Settings: " + path + " was unreadable (" + first.reason + "); moved it to " + aside +
                          " and started with empty settings";
    Attempt fresh = tryOpen(path);
    if (fresh.problem != Problem::none) return inMemoryAfter(message + ", but a new file failed too (" + fresh.reason + ")");
    return OpenedDatabase{fresh.db, false, message};
}

} // namespace engine::settings_db
