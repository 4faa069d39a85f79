#include "platform/store/SettingsStore.h"

#include "platform/store/SettingsDatabase.h"

#include <cassert>
#include <climits>

namespace engine {

struct SettingsStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    bool inMemory = false;
    SettingsWriteObserver observer;
    mutable std::string lastError;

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

    // Steps the select for key; the caller reads column 0 and then calls finishSelect().
    bool findRow(const std::string& key) const {
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int code = sqlite3_step(select);
        if (code != SQLITE_ROW && code != SQLITE_DONE) lastError = std::string("reading '") + key + "': " + sqlite3_errmsg(db);
        return code == SQLITE_ROW;
    }

    void finishSelect() const {
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
    }

    // The value is bound by the caller at index 2.
    bool writeRow(const std::string& key) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int code = sqlite3_step(upsert);
        bool written = code == SQLITE_DONE;
        if (!written) lastError = std::string("writing '") + key + "': " + sqlite3_errmsg(db);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return written;
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

SettingsOpenResult SettingsStore::open(const std::string& folder) {
    settings_db::OpenedDatabase opened = settings_db::openDatabase(folder);
    auto impl = std::make_unique<Impl>();
    impl->db = opened.db;
    impl->inMemory = opened.inMemory;
    // Each set runs in autocommit mode, so it is its own committed transaction.
    impl->upsert = impl->prepare(
        "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    impl->select = impl->prepare("SELECT value FROM settings WHERE key = ?1");
    return SettingsOpenResult{SettingsStore(std::move(impl)), opened.message};
}

int SettingsStore::getInt(const std::string& key) const {
    int value = 0;
    if (impl->findRow(key) && sqlite3_column_type(impl->select, 0) == SQLITE_INTEGER) {
        // Another program may have written a wider integer; clamp rather than wrap.
        sqlite3_int64 wide = sqlite3_column_int64(impl->select, 0);
        value = static_cast<int>(wide < INT_MIN ? INT_MIN : wide > INT_MAX ? INT_MAX : wide);
    }
    impl->finishSelect();
    return value;
}

std::string SettingsStore::getString(const std::string& key) const {
    std::string value;
    if (impl->findRow(key) && sqlite3_column_type(impl->select, 0) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(impl->select, 0);
        value.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(impl->select, 0)));
    }
    impl->finishSelect();
    return value;
}

bool SettingsStore::hasKey(const std::string& key) const {
    bool found = impl->findRow(key);
    impl->finishSelect();
    return found;
}

bool SettingsStore::setInt(const std::string& key, int value) {
    sqlite3_bind_int(impl->upsert, 2, value);
    if (!impl->writeRow(key)) return false;
    if (impl->observer) impl->observer(key, SettingValue(value));
    return true;
}

bool SettingsStore::setString(const std::string& key, const std::string& value) {
    sqlite3_bind_text(impl->upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    if (!impl->writeRow(key)) return false;
    if (impl->observer) impl->observer(key, SettingValue(value));
    return true;
}

void SettingsStore::setWriteObserver(SettingsWriteObserver observer) {
    impl->observer = std::move(observer);
}

bool SettingsStore::isInMemory() const {
    return impl->inMemory;
}

const std::string& SettingsStore::lastError() const {
    return impl->lastError;
}

} // namespace engine
