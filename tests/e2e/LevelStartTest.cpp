// --level N [--variant K]: a run starts at any level with the score panel, as a hand-off would
// bring it, its progress key reading K until the level writes it; the saved game is otherwise
// left as it was. The level table's variant counts are those of the scene files: played from
// its last variant by the built-in player, every level with variants steps its key round to 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Levels.h"
#include "platform/store/SettingsStore.h"
#include "tests/e2e/GameProcess.h"

using namespace morsela::testing;

namespace {

// The value of the first write of `key`, or -1.
int firstWrite(const std::vector<nlohmann::json>& events, const std::string& key) {
    for (const auto& e : events)
        if (e["ev"] == "set" && e["key"] == key) return e["value"].get<int>();
    return -1;
}

bool verdictIn(const std::vector<nlohmann::json>& events) {
    return firstWrite(events, "Win") >= 0 || firstWrite(events, "Lose") >= 0;
}

}  // namespace

TEST(LevelStart, EachLevelStartsStraightAwayAndItsLastVariantStepsItsKeyRoundToZero) {
    for (const morsela::LevelEntry& level : morsela::levelTable()) {
        if (level.scene == 0) continue;
        SCOPED_TRACE("level " + std::to_string(level.scene));
        std::vector<std::string> args = {"--level", std::to_string(level.scene), "--autoplay", "--seed", "2", "--quit-after",
                                         "45"};
        if (!level.names.empty()) args.insert(args.end(), {"--variant", level.names.back()});
        GameProcess run = runGame(args);
        const std::vector<nlohmann::json> events = parse(run.trace);
        std::vector<std::string> scenes;
        for (const auto& e : events)
            if (e["ev"] == "scene") scenes.push_back(e["name"]);
        ASSERT_GE(scenes.size(), 3u);
        EXPECT_EQ(scenes[0], "0") << "the score panel's scene comes first";
        EXPECT_EQ(scenes[1], std::to_string(level.scene));
        EXPECT_EQ(firstWrite(events, "Scene"), level.scene);
        EXPECT_TRUE(verdictIn(events)) << "the built-in player reached no verdict";
        if (level.scene == 1) {
            // The knife round keeps its objects under "morsela" and hands on to scene 2.
            EXPECT_EQ(firstWrite(events, "New"), 0) << "the next visit of scene 1 is the hold round";
            EXPECT_GE(firstWrite(events, "morsela"), 0) << "the knife round was the one played";
            EXPECT_EQ(firstWrite(events, "morselaNew"), -1);
            EXPECT_EQ(scenes[2], "2");
        } else if (!level.progressKey.empty()) {
            EXPECT_EQ(firstWrite(events, level.progressKey), 0) << level.names.size() << " variants";
        }
    }
}

TEST(LevelStart, AVariantReadsOnlyUntilTheLevelWritesItsKeyAndNothingElseOfTheSaveChanges) {
    GameLaunch launch;
    launch.prepare = [](const std::string& dataDir) {
        engine::SettingsOpenResult opened = engine::SettingsStore::open(dataDir);
        opened.store.setInt("PopIt", 1);
        opened.store.setInt("Scene", 4);
        opened.store.setInt("Win", 7);
    };
    // Quit before the verdict: the saved key is as it was, the variant played is 3's.
    launch.args = {"--level", "9", "--variant", "3", "--seed", "2", "--quit-after", "1"};
    GameProcess early = runGame(launch);
    engine::SettingsOpenResult saved = engine::SettingsStore::open(early.dataDir);
    EXPECT_EQ(saved.store.getInt("PopIt"), 1);
    EXPECT_EQ(saved.store.getInt("Win"), 7);
    EXPECT_EQ(saved.store.getInt("Scene"), 9) << "the level's own start writes it, as any visit does";

    launch.args = {"--level", "9", "--variant", "3", "--seed", "2", "--autoplay", "--quit-after", "30"};
    GameProcess played = runGame(launch);
    const std::vector<nlohmann::json> events = parse(played.trace);
    EXPECT_EQ(firstWrite(events, "PopIt"), 0) << "variant 3 is the last of four";
    ASSERT_TRUE(verdictIn(events));
    if (firstWrite(events, "Win") >= 0) { EXPECT_EQ(firstWrite(events, "Win"), 8) << "the saved score goes on"; }
}

TEST(LevelStart, AnUnknownLevelOrVariantIsRefusedWithWhatExists) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--level", "16"}, "--level 16 is not a level; the levels are 0 (the loading screen) and 1 to 15"},
        {{"--level", "x"}, "--level x is not a level"},
        {{"--level", "2", "--variant", "5"}, "\"5\" is not a variant of level 2; its variants are 0 to 4"},
        {{"--level", "1", "--variant", "2"}, "its variants are hold or knife"},
        {{"--level", "13", "--variant", "0"}, "level 13 has no variants"},
        {{"--variant", "1"}, "--variant needs --level"},
    };
    for (const Case& c : cases) {
        GameProcess run = runGame(c.args, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}
