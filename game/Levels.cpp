/*
 * Describes the scenes a run can start at in one table, which the lookups and the messages read. A
 * variant's position in its entry's names is the value of the progress key, so levelVariant turns
 * text into a key value by finding that position. An entry with no names has no variants to
 * choose.
 */
#include "game/Levels.h"

#include "game/GameManager.h"
#include "game/SaveKeys.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

namespace {

// The names start at 0: a count of 3 gives "0", "1" and "2".
std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(std::to_string(i));
    return names;
}

// A level's variants are the values of its progress key, 0 to the key's max.
LevelEntry withKey(int scene, const keys::Key& key) { return {scene, key.name, numbered(key.max + 1)}; }

}  // namespace

const std::vector<LevelEntry>& levelTable() {
    // Built once, at the first call, and kept, so the pointers findLevel returns stay valid. The
    // highest scene must stay last, because levelList takes the end of its range from the last
    // row.
    static const std::vector<LevelEntry> table = {
        {0, "", {}},
        {1, keys::New.name, {"hold", "knife"}},
        withKey(2, keys::CatchTheGlass),
        withKey(3, keys::GuessTheColor),
        withKey(4, keys::SpongeColor),
        {5, "", {}},
        withKey(6, keys::ColorMerge),
        withKey(7, keys::Clay),
        {8, "", {}},  // its object is drawn at random; keys::Hydraulic is written, never read
        withKey(9, keys::PopIt),
        withKey(10, keys::Orbeez),
        {11, "", {}},
        withKey(12, keys::SoapCutting),
        {13, "", {}},
        {14, "", {}},  // keys::Random only keeps the prize off the last visit's plate
        withKey(15, keys::Box),
    };
    return table;
}

const LevelEntry* findLevel(int scene) {
    for (const LevelEntry& level : levelTable())
        if (level.scene == scene) return &level;
    return nullptr;
}

std::string levelList() {
    return "the levels are 0 (the loading screen) and 1 to " + std::to_string(levelTable().back().scene);
}

// Sets `value` only when the returned string is empty; otherwise the caller's number is untouched.
// The match is exact: for scene 1, "knife" gives 1, while "Knife" gives the message.
std::string levelVariant(const LevelEntry& level, const std::string& text, int& value) {
    const std::string scene = std::to_string(level.scene);
    if (level.names.empty()) return "level " + scene + " has no variants (it draws its round at random)";
    for (size_t i = 0; i < level.names.size(); ++i)
        if (level.names[i] == text) {
            value = int(i);
            return "";
        }
    // Two names read as a choice, "hold or knife"; more read as a range from first to last; a
    // single name stands alone.
    std::string list = level.names.front();
    if (level.names.size() == 2) list += " or " + level.names.back();
    else if (level.names.size() > 2) list += " to " + level.names.back();
    return "\"" + text + "\" is not a variant of level " + scene + "; its variants are " + list + " (its progress key " +
           level.progressKey + ")";
}

// With isFirstTime false, LoadingHandler::start no longer plays its sequence by itself. Without a
// GameManager nothing happens, so the call must come once one exists.
void startAtLevel(const LevelEntry&) {
    if (GameManager* g = GameManager::i.get()) g->isFirstTime = false;
}

}  // namespace morsela
