// The can-drop loss trigger on a small fixture scene in the scene-11 slot of the game's test
// levels: a floor carrying DestroyCan, a pebble that lands first and a can ("cane") dropped
// from higher up, in real physics on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "levels/objects/DestroyCan.h"
#include "tests/levels/objects/ObjectLevel.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

std::string canDropContent() {
    namespace fs = std::filesystem;
    const std::string content = makeFlowContent();
    const fs::path file = fs::path(content) / "scenes" / "11.json";
    fs::remove(file);
    fs::copy_file(MORSELA_SOURCE_DIR "/tests/fixtures/objects/can_drop.json", file);
    return content;
}

}  // namespace

// The pebble's landing does nothing; the can's counts a loss at once, renames the can so that
// its later contacts do not count, and hands off to "12" 2 s later, through the loading screen
// on a run's third hand-off (the run starts at 9, whose test level and 10's hand off first).
TEST(DestroyCan, ACanOnTheTriggerCountsOneLossAndHandsOffToTwelveTwoSecondsLater) {
    for (const HandOffCase& c : {HandOffCase{11, {"0", "11", "12"}}, HandOffCase{9, {"0", "9", "10", "11", "0"}}}) {
        SCOPED_TRACE("from " + std::to_string(c.startScene));
        double counted = -1.0;
        HandOff h{.content = canDropContent(), .level = 11, .next = 12};
        h.whilePlaying = [&](GameRun& run) {
            const int lost = GameManager::i->loseCounter;
            engine::Entity* can = run.find("cane");
            engine::Entity* pebble = run.find("Pebble");
            ASSERT_TRUE(can && pebble);
            const engine::EntityId canId = can->id();

            // The pebble lands (0.45 m of fall) well before the can (3.6 m).
            ASSERT_TRUE(run.until([&] { return pebble->worldPosition().y < 0.32f; }, 1.0));
            run.seconds(0.1);
            EXPECT_EQ(GameManager::i->loseCounter, lost) << "a pebble is no can";
            ASSERT_TRUE(run.until([&] { return GameManager::i->loseCounter > lost; }, 2.0)) << "the can never counted";
            counted = run.time();
            EXPECT_EQ(GameManager::i->loseCounter, lost + 1);
            EXPECT_EQ(run.world().get(canId)->name, " ");

            // Dropped again: it no longer matches.
            run.world().get(canId)->localPosition.y = 2.0f;
            run.seconds(1.2);
            EXPECT_EQ(GameManager::i->loseCounter, lost + 1) << "its second landing does not count";
        };
        ASSERT_NO_FATAL_FAILURE(h.play(c, 1.0));
        EXPECT_NEAR(h.handedOffAt(c) - counted, 2.0, kFrameSlack);
        EXPECT_TRUE(eventsOf(h.trace, "set", "key", "Win").size() == size_t(c.startScene == 11 ? 0 : 2));
    }
}
