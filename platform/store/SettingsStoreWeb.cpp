// The settings store in a browser: the page's local storage, one entry per key.
//
// Local storage rather than SQLite on an IndexedDB file system: its writes are synchronous and
// committed when setItem returns, which is this store's promise (every set is its own committed
// write), where a file system synced to IndexedDB commits later and loses the last sets when the
// tab closes first. It is also refused synchronously, so private modes and full quotas are
// known at start, and it adds nothing to the download.
//
// Entries are "morsela/settings/<key>" = "i:<decimal>" or "s:<text>", so the stored type
// decides as in the database. All entries are read once at start; reads come from memory and
// every set writes through. An entry that is not of that form (another program, an edit by
// hand) is moved aside under "morsela/settings-corrupt-<unix time>/<key>" with one message, as a
// damaged settings.db is. When the browser refuses storage at the start (a private mode, site
// data blocked) the store lives in memory for the run with the notice an unusable data folder
// gives; a write it refuses later (a full quota) is held and told as a read-only file's is.
#include "platform/store/SettingsStore.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace engine {
namespace {

const char* const kPrefix = "morsela/settings/";

// Each returns a malloc'd string the caller frees: "" or the browser's reason.
// EM_JS and EM_ASM hold JavaScript: kept from the formatter, which would make !== into != =
// clang-format off
EM_JS(char*, storageProblem, (), {
    let reason = '';
    try {
        const probe = 'morsela/probe';
        window.localStorage.setItem(probe, '1');
        window.localStorage.removeItem(probe);
    } catch (e) {
        reason = (e && e.name ? e.name : 'Error') + ': ' + (e && e.message ? e.message : String(e));
    }
    return allocateUTF8(reason);
});
// clang-format on

// Every entry under the prefix, as a JSON object of key (prefix removed) to raw text.
// clang-format off
EM_JS(char*, storageReadAll, (const char* prefix), {
    const start = UTF8ToString(prefix);
    const entries = {};
    const storage = window.localStorage;
    for (let i = 0; i < storage.length; i++) {
        const name = storage.key(i);
        if (name !== null && name.startsWith(start)) entries[name.substring(start.length)] = storage.getItem(name);
    }
    return allocateUTF8(JSON.stringify(entries));
});
// clang-format on

// clang-format off
EM_JS(char*, storageWrite, (const char* name, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
        return allocateUTF8('');
    } catch (e) {
        return allocateUTF8((e && e.name ? e.name : 'Error') + ': ' + (e && e.message ? e.message : String(e)));
    }
});
// clang-format on

// clang-format off
EM_JS(void, storageMove, (const char* from, const char* to), {
    const storage = window.localStorage;
    const text = storage.getItem(UTF8ToString(from));
    try {
        if (text !== null) storage.setItem(UTF8ToString(to), text);
    } catch (e) {
        // No room for the aside copy: the bad entry goes all the same, so the next start is clean.
    }
    storage.removeItem(UTF8ToString(from));
});
// clang-format on

std::string takeString(char* text) {
    std::string value(text ? text : "");
    std::free(text);
    return value;
}

// "i:<decimal>" or "s:<text>"; false for anything else.
bool decode(const std::string& raw, SettingValue& value) {
    if (raw.size() >= 2 && raw[0] == 's' && raw[1] == ':') {
        value = raw.substr(2);
        return true;
    }
    if (raw.size() < 3 || raw[0] != 'i' || raw[1] != ':') return false;
    const char* digits = raw.c_str() + 2;
    char* end = nullptr;
    const long long wide = std::strtoll(digits, &end, 10);
    if (end == digits || *end != '\0' || std::isspace(static_cast<unsigned char>(*digits))) return false;
    // Another program may have written a wider integer; clamp rather than wrap, as the database does.
    value = static_cast<int>(wide < INT_MIN ? INT_MIN : wide > INT_MAX ? INT_MAX : wide);
    return true;
}

std::string encode(const SettingValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "i:" + std::to_string(*i);
    return "s:" + std::get<std::string>(value);
}

const std::string kNotKept = "; settings will not be kept after this run";

}  // namespace

struct SettingsStore::Impl {
    enum class Kept { browser, memoryOnPurpose, memoryOnly };
    Kept kept = Kept::browser;
    std::map<std::string, SettingValue> values;
    std::map<std::string, SettingValue> held;  // set this run, not yet in the browser's storage
    std::map<std::string, int> readOverrides;  // until the key's first write
    SettingsWriteObserver observer;
    SettingsProblemObserver problemObserver;
    std::string lastError;

    void tell(const std::string& line) {
        if (problemObserver) problemObserver(line);
    }

    // "" or the browser's reason.
    std::string store(const std::string& key, const SettingValue& value) {
        const std::string name = kPrefix + key;
        return takeString(storageWrite(name.c_str(), encode(value).c_str()));
    }

    // As the database does: a write the browser refuses (a full quota) is held in memory and
    // told once; the held values go in with the next write that gets through.
    bool set(const std::string& key, const SettingValue& value) {
        values[key] = value;
        if (kept == Kept::memoryOnly) return false;  // the open message said so
        if (kept == Kept::memoryOnPurpose) {
            if (observer) observer(key, value);
            return true;
        }
        if (held.empty()) {
            const std::string problem = store(key, value);
            if (problem.empty()) {
                if (observer) observer(key, value);
                return true;
            }
            held[key] = value;
            lastError = "writing '" + key + "': " + problem;
            tell("Settings: could not save '" + key + "' to the browser's storage (" + problem +
                 "); the game goes on with the settings it holds in memory");
            return false;
        }
        held[key] = value;
        for (const auto& entry : held) {
            const std::string problem = store(entry.first, entry.second);
            if (!problem.empty()) {
                lastError = "writing '" + entry.first + "': " + problem;
                return false;
            }
        }
        if (observer)
            for (const auto& entry : held) observer(entry.first, entry.second);
        tell("Settings: the browser's storage takes writes again; saved the " + std::to_string(held.size()) +
             " settings held in memory");
        held.clear();
        return true;
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

SettingsOpenResult SettingsStore::open(const std::string& folder) {
    auto impl = std::make_unique<Impl>();
    if (folder == inMemory) {
        impl->kept = Impl::Kept::memoryOnPurpose;
        return SettingsOpenResult{SettingsStore(std::move(impl)), ""};
    }
    const std::string problem = takeString(storageProblem());
    if (!problem.empty()) {
        impl->kept = Impl::Kept::memoryOnly;
        return SettingsOpenResult{SettingsStore(std::move(impl)),
                                  "Settings: cannot use the browser's storage (" + problem + ")" + kNotKept};
    }

    const nlohmann::json entries = nlohmann::json::parse(takeString(storageReadAll(kPrefix)), nullptr, false);
    std::vector<std::string> unreadable;
    if (entries.is_object())
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            SettingValue value;
            if (it.value().is_string() && decode(it.value().get<std::string>(), value)) impl->values[it.key()] = value;
            else unreadable.push_back(it.key());
        }
    std::string message;
    if (!unreadable.empty()) {
        const std::string aside =
            "morsela/settings-corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "/";
        std::string keys;
        for (const std::string& key : unreadable) {
            storageMove((kPrefix + key).c_str(), (aside + key).c_str());
            keys += (keys.empty() ? "" : ", ") + key;
        }
        message = "Settings: the browser's storage held unreadable values for " + keys + "; moved them under " + aside +
                  " and started without them";
    }
    return SettingsOpenResult{SettingsStore(std::move(impl)), message};
}

int SettingsStore::getInt(const std::string& key) const {
    if (auto o = impl->readOverrides.find(key); o != impl->readOverrides.end()) return o->second;
    auto it = impl->values.find(key);
    const int* value = it == impl->values.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : 0;
}

std::string SettingsStore::getString(const std::string& key) const {
    if (impl->readOverrides.count(key)) return "";  // an integer for now, as a stored one would be
    auto it = impl->values.find(key);
    const std::string* value = it == impl->values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

bool SettingsStore::hasKey(const std::string& key) const {
    return impl->values.count(key) > 0 || impl->readOverrides.count(key) > 0;
}

std::vector<std::string> SettingsStore::keys() const {
    std::vector<std::string> out;
    for (const auto& entry : impl->values) out.push_back(entry.first);
    for (const auto& entry : impl->readOverrides)
        if (!impl->values.count(entry.first)) out.push_back(entry.first);
    std::sort(out.begin(), out.end());
    return out;
}

void SettingsStore::setReadOverride(const std::string& key, int value) {
    impl->readOverrides[key] = value;
    ++revision_;
}

bool SettingsStore::setInt(const std::string& key, int value) {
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

bool SettingsStore::isInMemory() const { return impl->kept != Impl::Kept::browser; }

const std::string& SettingsStore::lastError() const { return impl->lastError; }

}  // namespace engine
