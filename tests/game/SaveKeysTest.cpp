// The list of saved keys (game/SaveKeys.h) against what the game really writes: one autoplay
// cycle, where every write must name a listed key with a value of its type in its range, and
// every level's key must be written (a key the list names but no level keeps, or the other
// way round, fails here).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/SaveKeys.h"
#include "tests/support/GameRun.h"

namespace morsela::testing {
namespace {

TEST(SaveKeys, EachKeyIsListedOnceWithARangeAndAnOwner) {
    std::set<std::string> names;
    for (const keys::Key& key : keys::all()) {
        EXPECT_LE(key.min, key.max) << key.name;
        if (key.owner == keys::Owner::Level) { EXPECT_TRUE(key.scene >= 1 && key.scene <= 15) << key.name; }
        if (key.name[0] != '\0') {
            EXPECT_TRUE(names.insert(key.name).second) << key.name << " is listed twice";
            EXPECT_EQ(keys::find(key.name), &key) << key.name;
        }
    }
    EXPECT_EQ(keys::find("NoSuchKey"), nullptr);
    EXPECT_EQ(keys::find(""), nullptr) << "the reward unlocks are named by scene data, not found by name";
}

TEST(SaveKeys, AnAutoplayCycleWritesOnlyListedKeysInTheirRangesAndEveryLevelsKey) {
    GameRun run({.dataDir = tempDir("save-keys"), .seed = 5, .autoplay = true});
    ASSERT_TRUE(run.ok());
    int firstLevelLoads = 0;
    std::string last;
    ASSERT_TRUE(run.until(
        [&] {
            if (run.scene() != last && run.scene() == "1") ++firstLevelLoads;
            last = run.scene();
            return firstLevelLoads == 2;  // round to scene 1 of the next cycle
        },
        900.0));
    std::set<std::string> written;
    for (const auto& e : eventsOf(run.finish(), "set")) {
        const std::string name = e["key"];
        written.insert(name);
        const keys::Key* key = keys::find(name.c_str());
        if (!key) {
            EXPECT_EQ(e["value"], keys::kWatched) << name << " is not a listed key nor a reward unlock";
            continue;
        }
        ASSERT_EQ(key->type == keys::Type::Int, e["value"].is_number_integer()) << name;
        if (key->type == keys::Type::String) continue;  // a text has no range
        const int value = e["value"];
        EXPECT_TRUE(value >= key->min && value <= key->max) << name << " = " << value;
    }
    for (const keys::Key& key : keys::all())
        if (key.owner == keys::Owner::Level) { EXPECT_TRUE(written.count(key.name)) << key.name << " was never written"; }
}

}  // namespace
}  // namespace morsela::testing
