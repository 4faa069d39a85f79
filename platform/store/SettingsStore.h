#pragma once
// Settings store: integers and strings by key, kept in <folder>/settings.db (SQLite).
//
//   engine::SettingsOpenResult opened = engine::SettingsStore::open(dataFolder);
//   if (!opened.message.empty()) debugLog(opened.message);   // file was moved aside, or no disk
//   engine::SettingsStore& store = opened.store;
//   store.setWriteObserver([](const std::string& key, const engine::SettingValue& value) { ... });
//   store.setInt("Win", store.getInt("Win") + 1);
//   store.setString("Name", "Ada");
//
// An absent key reads as 0 or "". A key written as an integer reads as "" through getString
// and a key written as a string reads as 0 through getInt: the stored type decides.
// Every set is its own committed write, so a crash never loses an earlier set.
// SettingsStore::open(SettingsStore::inMemory) gives a store that lives in memory only,
// through the same code, for tests of other subsystems.
//
// A file that is not SQLite, is damaged, or holds a settings table of another shape is moved
// aside as settings.db.corrupt-<unix time> (with its -wal and -shm files) and the store starts
// empty; the result's message says so. If the folder cannot hold a database at all the store
// lives in memory for this run and the message says that too.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace engine {

using SettingValue = std::variant<int, std::string>;
using SettingsWriteObserver = std::function<void(const std::string& key, const SettingValue& value)>;

struct SettingsOpenResult;

class SettingsStore {
public:
    static constexpr const char* inMemory = ":memory:";
    static constexpr const char* fileName = "settings.db";

    // folder: the data folder, or SettingsStore::inMemory.
    static SettingsOpenResult open(const std::string& folder);

    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    ~SettingsStore();

    int getInt(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool hasKey(const std::string& key) const;

    // False if the write did not reach the database; lastError() says why.
    bool setInt(const std::string& key, int value);
    bool setString(const std::string& key, const std::string& value);

    // Called after every successful set, with the value as written.
    void setWriteObserver(SettingsWriteObserver observer);

    bool isInMemory() const;
    const std::string& lastError() const;

    struct Impl;

private:
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

struct SettingsOpenResult {
    SettingsStore store;
    std::string message; // empty when the file opened cleanly
};

} // namespace engine
