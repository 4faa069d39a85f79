// The first-time hints: on a hinted level's first visit a hand shows the gesture, the player's
// doing it once is kept under the level's settings.hint_ key, and later visits show no hand.
// The hand changes nothing else: the level played with and without it (the built-in player's
// input through the real pointer path) writes the same trace but for the hint's own line.
#include <gtest/gtest.h>

#include "game/SaveKeys.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

struct HintedLevel {
    int scene;
    const char* key;
    std::map<std::string, int> settings;  // the variant the hint belongs to
};

const HintedLevel kLevels[] = {
    {1, keys::HintHoldCut.name, {{keys::New.name, 0}}},  // the press-and-hold variant
    {6, keys::HintMerge.name, {}},
    {7, keys::HintSquish.name, {}},
    {11, keys::HintSweep.name, {}},
    {13, keys::HintSwipe.name, {}},
    {14, keys::HintRope.name, {}},
};

struct Visit {
    Trace trace;
    float brightestHand = 0.0f;  // the hand's highest alpha over the visit
    int stored = 0;              // the hint key after the visit
};

// One visit of the level, played by the built-in player from a start at it.
Visit play(const HintedLevel& level, bool learnt) {
    const std::string data = tempDir("hint");
    std::map<std::string, int> settings = level.settings;
    settings["Scene"] = level.scene;
    settings["val"] = 1;
    if (learnt) settings[level.key] = 1;
    seedSettings(data, settings);
    Visit visit;
    GameRun run({.dataDir = data, .seed = 2, .autoplay = true});
    EXPECT_TRUE(run.ok());
    const std::string name = std::to_string(level.scene);
    EXPECT_TRUE(run.untilScene(name, 30.0));
    const bool handedOff = run.until(
        [&] {
            const engine::Entity* hand = run.find("HintHand");
            const engine::UIImage* image = hand ? hand->get<engine::UIImage>() : nullptr;
            if (image && hand->activeInHierarchy()) visit.brightestHand = std::max(visit.brightestHand, image->color.a);
            return run.scene() != name;
        },
        40.0);
    EXPECT_TRUE(handedOff) << "scene " << name << " never handed off";
    visit.trace = run.finish();
    visit.stored = std::get<int>(storedValue(data, level.key));
    std::filesystem::remove_all(data);
    return visit;
}

Trace without(const Trace& trace, const std::string& key) {
    Trace out;
    for (const auto& e : trace)
        if (!(e["ev"] == "set" && e["key"] == key)) out.push_back(e);
    return out;
}

}  // namespace

TEST(GestureHint, TheHandShowsUntilTheGestureIsDoneOnceAndChangesNothingElse) {
    for (const HintedLevel& level : kLevels) {
        SCOPED_TRACE("scene " + std::to_string(level.scene));
        const Visit first = play(level, /*learnt=*/false);
        EXPECT_GT(first.brightestHand, 0.9f) << "the hand never showed on the first visit";
        EXPECT_EQ(first.stored, 1) << "the gesture done was not kept";
        const Trace hintLines = eventsOf(first.trace, "set", "key", level.key);
        ASSERT_EQ(hintLines.size(), 1u);
        EXPECT_EQ(hintLines[0]["value"], 1);

        const Visit later = play(level, /*learnt=*/true);
        EXPECT_EQ(later.brightestHand, 0.0f) << "the hand showed again after the gesture was learnt";
        EXPECT_EQ(later.stored, 1);
        EXPECT_TRUE(eventsOf(later.trace, "set", "key", level.key).empty());
        EXPECT_EQ(without(first.trace, level.key), later.trace) << "the hand changed what the level did";
    }
}
