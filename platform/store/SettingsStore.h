#pragma once
// Settings store: integers and strings by key, kept in <folder>/settings.db (SQLite); in the
// browser build, in the page's local storage under the same keys (SettingsStoreWeb.cpp).
//
//   engine::SettingsOpenResult opened = engine::SettingsStore::open(dataFolder);
//   if (!opened.message.empty()) debugLog(opened.message);   // file was moved aside, or no disk
//   engine::SettingsStore& store = opened.store;
//   store.setWriteObserver([](const std::string& key, const engine::SettingValue& value) { ... });
//   store.setProblemObserver([](const std::string& line) { ... });   // a write did not get through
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
// aside as settings.db.corrupt-<unix time> (with its -wal and -shm files), exactly as it was,
// and the store starts empty; the result's message says so. If the folder cannot hold a
// database at all, or something other than a regular file sits at the path, the store lives in
// memory for this run, saves nothing, and the message says that too.
//
// A write that does not reach the file (the file is read-only, another program holds it locked
// for longer than a tenth of a second) returns false and its value is held in memory: reads
// return it for the rest of the run. The first such write is told to the problem observer in
// one line naming the file and SQLite's reason. Held values are written with the next write
// that gets through (told in one more line); until then later writes try without waiting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using SettingValue = std::variant<int, std::string>;
using SettingsWriteObserver = std::function<void(const std::string& key, const SettingValue& value)>;
using SettingsProblemObserver = std::function<void(const std::string& line)>;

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
    // Every key there is, in order (for tools that list the store; the game reads by key).
    std::vector<std::string> keys() const;

    // True once the value is committed (or kept, for a store opened in memory on purpose).
    // False if it will not be there at the next start; reads still return it for this run.
    bool setInt(const std::string& key, int value);
    bool setString(const std::string& key, const std::string& value);

    // Called for every value committed, as written (a held value when it finally is).
    void setWriteObserver(SettingsWriteObserver observer);
    // Until `key` is first written, it reads as the integer `value`; nothing is stored. (A run
    // started at a chosen level variant leaves the player's saved progress as it was.)
    void setReadOverride(const std::string& key, int value);
    // Called with one line when writes stop getting through, and when they get through again.
    void setProblemObserver(SettingsProblemObserver observer);

    bool isInMemory() const;
    const std::string& lastError() const;

    // Goes up with every set and read override of this run, whether or not it reached the file:
    // a reader that follows a setting frame by frame asks again only once this has moved.
    std::uint64_t revision() const { return revision_; }

    struct Impl;

private:
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
    std::uint64_t revision_ = 0;
};

struct SettingsOpenResult {
    SettingsStore store;
    std::string message;  // empty when the file opened cleanly
};

}  // namespace engine
