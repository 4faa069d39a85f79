#include "platform/store/SettingsDatabase.h"

// Opening settings.db, in the order that keeps other people's files safe:
//   1. what is at the path, looked at without opening anything that could block (a FIFO);
//   2. an existing database read and judged through a read-only connection, so a damaged or
//      foreign file is moved aside exactly as it was (no WAL switch, no -wal or -shm made);
//   3. only then a connection that writes: WAL, synchronous=NORMAL, the settings table.
// A file that can be read but not written stays open through the reader of step 2.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace engine::settings_db {
namespace {

namespace fs = std::filesystem;

const char* const createTableSql = "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";
const char* const companionSuffixes[] = {"-wal", "-shm", "-journal"};

// --- 1. What is at the path -----------------------------------------------------------------

enum class Shape { missing, empty, sqlite, notSqlite, directory, special, unreadable };

struct Look {
    Shape shape = Shape::missing;
    std::string reason;  // for unreadable
};

// stat first, then a non-blocking open whose fstat must still say "regular file", then the
// 16-byte header: a FIFO or a device is never read.
Look lookAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? Look{Shape::missing, ""} : Look{Shape::unreadable, std::strerror(errno)};
    if (S_ISDIR(info.st_mode)) return Look{Shape::directory, ""};
    if (!S_ISREG(info.st_mode)) return Look{Shape::special, ""};
    if (info.st_size == 0) return Look{Shape::empty, ""};
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Look{Shape::unreadable, std::strerror(errno)};
    char header[16] = {};
    ssize_t count = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do count = ::read(fd, header, sizeof header);
        while (count < 0 && errno == EINTR);
    }
    bool regular = S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return Look{Shape::special, ""};
    bool sqlite = count == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0;
    return Look{sqlite ? Shape::sqlite : Shape::notSqlite, ""};
}

// A -wal, -shm or -journal that is a FIFO would block SQLite as the main file would.
std::string oddCompanion(const std::string& path) {
    for (const char* suffix : companionSuffixes) {
        struct stat info {};
        std::string companion = path + suffix;
        if (::stat(companion.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return companion;
    }
    return "";
}

// --- 2 and 3. Connections -------------------------------------------------------------------

// Why a file could not be used. Damaged files are moved aside; an unusable location (no such
// folder, no permission) is left alone and the store lives in memory; a read-only file is read.
enum class Problem { none, damaged, unusable, readOnly };

struct Attempt {
    sqlite3* db = nullptr;
    Problem problem = Problem::none;
    std::string reason;
    bool hasTable = false;
};

bool isDamageCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Attempt fail(sqlite3* db, Problem problem, std::string reason) {
    sqlite3_close(db);
    return Attempt{nullptr, problem, std::move(reason), false};
}

Attempt failFromCode(sqlite3* db, const char* step) {
    int code = sqlite3_extended_errcode(db);
    std::string reason = std::string(step) + ": " + sqlite3_errmsg(db);
    Problem problem = isDamageCode(code)                 ? Problem::damaged
                      : (code & 0xff) == SQLITE_READONLY ? Problem::readOnly
                                                         : Problem::unusable;
    return fail(db, problem, reason);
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
        columns.push_back(Column{text(1), text(2), sqlite3_column_int(statement, 3) != 0, sqlite3_column_int(statement, 5)});
    }
    sqlite3_finalize(statement);
    return code == SQLITE_DONE;
}

bool sameLetters(const std::string& a, const char* b) { return sqlite3_stricmp(a.c_str(), b) == 0; }

bool hasOurShape(const std::vector<Column>& columns) {
    if (columns.size() != 2) return false;
    const Column& key = columns[0];
    const Column& value = columns[1];
    return sameLetters(key.name, "key") && sameLetters(key.type, "TEXT") && key.notNull && key.primaryKey == 1 &&
           sameLetters(value.name, "value") && value.type.empty() && value.notNull && value.primaryKey == 0;
}

// Ours: a settings table of our shape, or an empty database. A database that holds other
// tables but no settings table belongs to something else.
Attempt judge(sqlite3* db) {
    std::string check;
    if (!queryText(db, "PRAGMA quick_check", check)) return failFromCode(db, "checking");
    if (check != "ok") return fail(db, Problem::damaged, "its integrity check failed (" + check + ")");
    std::vector<Column> columns;
    if (!readColumns(db, columns)) return failFromCode(db, "reading the settings table");
    if (!columns.empty()) {
        if (!hasOurShape(columns)) return fail(db, Problem::damaged, "its settings table has another shape");
        return Attempt{db, Problem::none, "", true};
    }
    std::string otherTables;
    const char* countSql = "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'";
    if (!queryText(db, countSql, otherTables)) return failFromCode(db, "reading the schema");
    if (otherTables != "0") return fail(db, Problem::damaged, "it holds other tables and no settings table");
    return Attempt{db, Problem::none, "", false};
}

Attempt openReader(const std::string& path, const char* query) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fileUri(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return failFromCode(db, "opening");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return judge(db);
}

// Without a -wal there is nothing beyond the main file to see, and an immutable reader neither
// locks nor makes a -shm. With one, a plain reader sees its commits; in a folder that cannot
// take a -shm only the immutable reader opens at all.
Attempt openInspector(const std::string& path) {
    std::error_code error;
    if (!fs::exists(path + "-wal", error)) return openReader(path, "mode=ro&immutable=1");
    Attempt plain = openReader(path, "mode=ro");
    if (plain.problem != Problem::readOnly) return plain;
    return openReader(path, "mode=ro&immutable=1");
}

// `fresh`: there is no database yet (no file, or an empty one). Making it (the switch to WAL
// and the table) then runs unsynced, since a crash part way leaves nothing a player saved,
// only a file the next start finds empty or damaged and starts afresh from; every set after
// that is committed under synchronous=NORMAL as on any other start.
Attempt openWriter(const std::string& path, bool fresh) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return failFromCode(db, "opening");
    sqlite3_extended_result_codes(db, 1);
    // SQLite quietly opens a write-protected file for reading only.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(db, Problem::readOnly, "it is write-protected");
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (fresh && sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failFromCode(db, "setting synchronous");
    std::string mode;
    if (!queryText(db, "PRAGMA journal_mode=WAL", mode)) return failFromCode(db, "setting the journal");
    if (!fresh && sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failFromCode(db, "setting synchronous");
    if (sqlite3_exec(db, createTableSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failFromCode(db, "creating the settings table");
    if (fresh && sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failFromCode(db, "setting synchronous");
    return Attempt{db, Problem::none, "", true};
}

// Steps 1 to 3 for one path.
Attempt tryOpen(const std::string& path) {
    Look look = lookAt(path);
    switch (look.shape) {
        case Shape::directory: return Attempt{nullptr, Problem::damaged, "it is a directory"};
        case Shape::notSqlite: return Attempt{nullptr, Problem::damaged, "it is not a database"};
        case Shape::unreadable: return Attempt{nullptr, Problem::unusable, look.reason};
        case Shape::special: return Attempt{nullptr, Problem::unusable, "not a regular file"};
        case Shape::missing:
        case Shape::empty: return openWriter(path, true);
        case Shape::sqlite: break;
    }
    Attempt inspected = openInspector(path);
    if (inspected.problem == Problem::readOnly) inspected.problem = Problem::unusable;  // not even readable
    if (inspected.problem != Problem::none) return inspected;
    Attempt written = openWriter(path, false);
    if (written.problem != Problem::readOnly) {
        sqlite3_close(inspected.db);
        return written;
    }
    if (!inspected.hasTable) {
        sqlite3_close(inspected.db);
        return Attempt{nullptr, Problem::unusable, written.reason + " and holds no settings"};
    }
    return Attempt{inspected.db, Problem::readOnly, written.reason, true};
}

sqlite3* openMemory() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_exec(db, createTableSql, nullptr, nullptr, nullptr);
    return db;
}

// Moves the file and its companions; returns the new main file name or "" with why.
std::string moveAside(const std::string& path, std::string& why) {
    std::string aside = asideName(path, static_cast<long long>(std::time(nullptr)));
    std::error_code error;
    fs::rename(path, aside, error);
    if (error) {
        why = error.message();
        return "";
    }
    for (const char* suffix : companionSuffixes) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    return aside;
}

OpenedDatabase inMemoryAfter(const std::string& message) {
    return OpenedDatabase{openMemory(), Kept::memoryOnly, "", message + "; settings will not be kept after this run"};
}

}  // namespace

std::string asideName(const std::string& path, long long unixTime) {
    std::string base = path + ".corrupt-" + std::to_string(unixTime);
    std::string name = base;
    std::error_code error;
    for (int n = 2; fs::exists(name, error) || fs::exists(name + "-wal", error); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string fileUri(const std::string& path, const std::string& query) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
                     c == '-' || c == '_' || c == '~';
        if (plain) uri += char(c);
        else uri += {'%', hex[c >> 4], hex[c & 15]};
    }
    return query.empty() ? uri : uri + "?" + query;
}

OpenedDatabase openDatabase(const std::string& folder) {
    if (folder == ":memory:") return OpenedDatabase{openMemory(), Kept::memoryAsked, "", ""};
    std::string path = (fs::path(folder) / "settings.db").string();
    std::string odd = oddCompanion(path);
    if (!odd.empty()) return inMemoryAfter("Settings: cannot use " + odd + " (not a regular file)");
    Attempt first = tryOpen(path);
    if (first.problem == Problem::none) return OpenedDatabase{first.db, Kept::inFile, path, ""};
    // Its writes fail and are told one by one; until then it reads like any other.
    if (first.problem == Problem::readOnly) return OpenedDatabase{first.db, Kept::readOnly, path, ""};
    if (first.problem == Problem::unusable) return inMemoryAfter("Settings: cannot use " + path + " (" + first.reason + ")");

    std::string why;
    std::string aside = moveAside(path, why);
    if (aside.empty())
        return inMemoryAfter("Settings: " + path + " is unreadable (" + first.reason + ") and could not be moved aside (" +
                             why + ")");
    std::string message = "Settings: " + path + " was unreadable (" + first.reason + "); moved it to " + aside +
                          " and started with empty settings";
    Attempt fresh = tryOpen(path);
    if (fresh.problem != Problem::none) return inMemoryAfter(message + ", but a new file failed too (" + fresh.reason + ")");
    return OpenedDatabase{fresh.db, Kept::inFile, path, message};
}

}  // namespace engine::settings_db
