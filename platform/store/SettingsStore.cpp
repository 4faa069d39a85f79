/*
 * Answers setting reads from three layers and sends writes to SQLite, keeping in memory what
 * SQLite would not take. A read tries the read overrides, then the held values, then the table
 * row, so the newest value wins over what the file says. A write first drops the key's override
 * and raises the revision, then goes through Impl::set, which either commits one row or, once a
 * write has failed, retries the whole held list as one transaction. Two prepared statements are
 * shared by these calls, so whoever steps one must reset it before the next use.
 */
#include "platform/store/SettingsStore.h"

#include "platform/store/SettingsDatabase.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace engine {

using settings_db::Kept;

// Owns the connection and both statements. While held is empty, writes go straight to the table;
// while it is not, they must pass through held so that old and new values land together.
struct SettingsStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    Kept kept = Kept::inFile;
    std::string path;
    SettingsWriteObserver observer;
    SettingsProblemObserver problemObserver;
    // Mutable because const reads record their failures here too. A later success does not clear
    // it, so it tells of the latest failure and not of the latest call.
    mutable std::string lastError;
    // Set this run but not in the file yet, in the order they first failed; reads see these first.
    std::vector<std::pair<std::string, SettingValue>> held;
    std::map<std::string, int> readOverrides;  // until the key's first write

    // The statements go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    ~Impl() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        assert(code == SQLITE_OK && "the settings statements must compile against the checked schema");
        (void)code;
        return statement;
    }

    // The pointer leads into held, so it is good only until held next changes.
    const SettingValue* heldValue(const std::string& key) const {
        for (const auto& entry : held)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }

    // Replacing in place keeps one entry per key at its first position, so a retry writes a key
    // once, with its latest value.
    void hold(const std::string& key, const SettingValue& value) {
        for (auto& entry : held)
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        held.emplace_back(key, value);
    }

    void tell(const std::string& line) const {
        if (problemObserver) problemObserver(line);
    }

    // Steps the select for key; the caller reads column 0 and then calls finishSelect().
    bool findRow(const std::string& key) const {
        // SQLITE_STATIC makes no copy, so key must stay alive until finishSelect() clears the
        // binding.
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int code = sqlite3_step(select);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            lastError = std::string("reading '") + key + "': " + sqlite3_errmsg(db);
        return code == SQLITE_ROW;
    }

    // Needed after a miss or an error as well: a statement left on a row keeps its read
    // transaction open and takes no new bindings. It also invalidates column pointers, so callers
    // copy the text out first.
    void finishSelect() const {
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
    }

    bool writeRow(const std::string& key, const SettingValue& value) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // The bound type is the stored type, since the value column declares none: the string "5"
        // stays text and getInt reads it as 0.
        if (const int* number = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert, 2, *number);
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(upsert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        int code = sqlite3_step(upsert);
        bool written = code == SQLITE_DONE;
        if (!written) lastError = std::string("writing '") + key + "': " + sqlite3_errmsg(db);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return written;
    }

    bool run(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        lastError = std::string(sql) + ": " + sqlite3_errmsg(db);
        return false;
    }

    // Every held value in one transaction: all of them reach the file, or none does.
    bool writeHeld() {
        // IMMEDIATE asks for the write lock at once, so a locked file fails here before a row is
        // tried.
        if (!run("BEGIN IMMEDIATE")) return false;
        for (const auto& entry : held)
            if (!writeRow(entry.first, entry.second)) {
                // ROLLBACK can fail in turn, for instance when SQLite has already rolled back by
                // itself, and would then overwrite the reason that matters.
                std::string why = lastError;
                run("ROLLBACK");
                lastError = why;
                return false;
            }
        if (run("COMMIT")) return true;
        std::string why = lastError;
        // A COMMIT that fails because the file is busy leaves the transaction open, and the next
        // BEGIN would fail inside it.
        run("ROLLBACK");
        lastError = why;
        return false;
    }

    bool set(const std::string& key, const SettingValue& value) {
        // Nothing reaches a file here; the open message said so.
        if (kept == Kept::memoryOnly) {
            // The row still goes into the in-memory database, so reads find it during this run;
            // false says it will not last.
            writeRow(key, value);
            return false;
        }
        if (held.empty()) {
            if (writeRow(key, value)) {
                if (observer) observer(key, value);
                return true;
            }
            hold(key, value);
            // One wait per stretch of failures, not one per write: the game must not stall.
            sqlite3_busy_timeout(db, 0);
            tell("Settings: could not save '" + key + "' to " + path + " (" + sqlite3_errmsg(db) +
                 "); the game goes on with the settings it holds in memory");
            return false;
        }
        // The new value joins the list even if it could be written alone, because an older held
        // value for the same key would otherwise keep hiding it from reads.
        hold(key, value);
        if (!writeHeld()) return false;
        if (observer)
            for (const auto& entry : held) observer(entry.first, entry.second);
        // Must come before the clear. The count includes the value just set: one held key plus a
        // different new one gives 2, the same key again gives 1.
        tell("Settings: " + path + " takes writes again; saved the " + std::to_string(held.size()) +
             " settings held in memory");
        held.clear();
        sqlite3_busy_timeout(db, settings_db::busyTimeoutMs);
        return true;
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> opened) : impl(std::move(opened)) {}
// Defaulted here and not in the header because unique_ptr needs the complete Impl to destroy it.
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

SettingsOpenResult SettingsStore::open(const std::string& folder) {
    settings_db::OpenedDatabase opened = settings_db::openDatabase(folder);
    auto impl = std::make_unique<Impl>();
    // Impl takes over the connection here and closes it in its destructor.
    impl->db = opened.db;
    impl->kept = opened.kept;
    impl->path = opened.path;
    // Each set runs in autocommit mode, so it is its own committed transaction.
    impl->upsert = impl->prepare(
        "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    impl->select = impl->prepare("SELECT value FROM settings WHERE key = ?1");
    return SettingsOpenResult{SettingsStore(std::move(impl)), opened.message};
}

int SettingsStore::getInt(const std::string& key) const {
    if (auto o = impl->readOverrides.find(key); o != impl->readOverrides.end()) return o->second;
    if (const SettingValue* held = impl->heldValue(key)) {
        // A held string reads as 0, just as a stored one does; the row beneath it is not
        // consulted.
        const int* number = std::get_if<int>(held);
        return number ? *number : 0;
    }
    int value = 0;
    if (impl->findRow(key) && sqlite3_column_type(impl->select, 0) == SQLITE_INTEGER) {
        // Another program may have written a wider integer; clamp rather than wrap.
        sqlite3_int64 wide = sqlite3_column_int64(impl->select, 0);
        // With a 32-bit int, a stored 3000000000 reads as 2147483647.
        value = static_cast<int>(wide < INT_MIN ? INT_MIN : wide > INT_MAX ? INT_MAX : wide);
    }
    impl->finishSelect();
    return value;
}

std::string SettingsStore::getString(const std::string& key) const {
    if (impl->readOverrides.count(key)) return "";  // an integer for now, as a stored one would be
    if (const SettingValue* held = impl->heldValue(key)) {
        const std::string* text = std::get_if<std::string>(held);
        return text ? *text : std::string();
    }
    std::string value;
    if (impl->findRow(key) && sqlite3_column_type(impl->select, 0) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(impl->select, 0);
        // The explicit byte count keeps text that contains zero bytes whole.
        value.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(impl->select, 0)));
    }
    impl->finishSelect();
    return value;
}

bool SettingsStore::hasKey(const std::string& key) const {
    if (impl->readOverrides.count(key)) return true;
    if (impl->heldValue(key)) return true;
    bool found = impl->findRow(key);
    impl->finishSelect();
    return found;
}

// A key can be in the table, in held and in the overrides at once. With rows A and B, B held and C
// overridden, the sort brings the two Bs together and unique leaves A, B, C.
std::vector<std::string> SettingsStore::keys() const {
    std::vector<std::string> out;
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(impl->db, "SELECT key FROM settings ORDER BY key", -1, &all, nullptr) == SQLITE_OK)
        while (sqlite3_step(all) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
    sqlite3_finalize(all);
    for (const auto& entry : impl->held) out.push_back(entry.first);
    for (const auto& entry : impl->readOverrides) out.push_back(entry.first);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Hides a held or stored value without changing it.
void SettingsStore::setReadOverride(const std::string& key, int value) {
    impl->readOverrides[key] = value;
    ++revision_;
}

bool SettingsStore::setInt(const std::string& key, int value) {
    // Dropped before the write is tried, so even a failed set ends the override and reads then
    // give the new value.
    impl->readOverrides.erase(key);
    ++revision_;
    return impl->set(key, SettingValue(value));
}

bool SettingsStore::setString(const std::string& key, const std::string& value) {
    impl->readOverrides.erase(key);
    ++revision_;
    return impl->set(key, SettingValue(value));
}

void SettingsStore::setWriteObserver(SettingsWriteObserver observer) { impl->observer = std::move(observer); }

void SettingsStore::setProblemObserver(SettingsProblemObserver observer) { impl->problemObserver = std::move(observer); }

// A read-only file counts as not in memory, although values set over it are merely held.
bool SettingsStore::isInMemory() const { return impl->kept == Kept::memoryAsked || impl->kept == Kept::memoryOnly; }

const std::string& SettingsStore::lastError() const { return impl->lastError; }

}  // namespace engine
