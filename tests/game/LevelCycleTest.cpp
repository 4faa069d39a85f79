// The level cycle (game/LevelCycle.h): its order, its hand-offs, scene 1's two variants and the
// cycle counter, as a table; the real game plays it in tests/e2e/DeterminismTest.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/LevelCycle.h"

namespace morsela {
namespace {

TEST(LevelCycle, EachLevelGoesOnToTheNextAndTheLastToTheFirst) {
    struct Case {
        int level, next;
        bool handOff;
    };
    for (const Case& c :
         {Case{1, 2, false}, Case{2, 3, true}, Case{5, 6, true}, Case{11, 12, true}, Case{14, 15, true}, Case{15, 1, true}}) {
        EXPECT_EQ(nextLevel(c.level), c.next) << c.level;
        EXPECT_EQ(endsInHandOff(c.level), c.handOff) << c.level;
    }
    EXPECT_EQ(levelOrder().size(), 15u);
    EXPECT_EQ(levelOrder().front(), kFirstLevel);
    EXPECT_EQ(levelOrder().back(), kLastLevel);
}

TEST(LevelCycle, SceneOneIsPlayedPressAndHoldFirstThenTheKnifeThenSceneTwo) {
    const MorselaStep afterHold = afterMorsela(MorselaVariant::Hold);
    EXPECT_EQ(afterHold.next, MorselaVariant::Knife);
    EXPECT_EQ(afterHold.scene, 1);
    const MorselaStep afterKnife = afterMorsela(MorselaVariant::Knife);
    EXPECT_EQ(afterKnife.next, MorselaVariant::Hold);
    EXPECT_EQ(afterKnife.scene, 2);
}

TEST(LevelCycle, ACycleLoadsTheLoadingScreenAfterEveryThirdHandOff) {
    const std::vector<std::string> fresh = {"1", "1",  "2", "3",  "4",  "0",  "5", "6",  "7",  "0", "8",
                                            "9", "10", "0", "11", "12", "13", "0", "14", "15", "1"};
    EXPECT_EQ(cycleScenes(), fresh);
    // The second cycle of a run carries on the count: 14 hand-offs were made in the first.
    const std::vector<std::string> second = cycleScenes(14);
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 5),
              (std::vector<std::string>{"1", "1", "2", "0", "3"}));
}

TEST(LevelCycle, ACycleIsCompleteWhenTheFirstLevelLoadsAfterTheLast) {
    // Two cycles of a run as the scenes load: the loading screen, the first, the second (its
    // first scene is the first cycle's last).
    std::vector<std::string> loads = {"0"};
    for (const std::string& s : cycleScenes()) loads.push_back(s);
    const std::vector<std::string> second = cycleScenes(14);
    loads.insert(loads.end(), second.begin() + 1, second.end());
    CycleCounter counter;
    std::vector<size_t> completedAt;
    for (size_t i = 0; i < loads.size(); ++i)
        if (counter.sceneLoaded(loads[i])) completedAt.push_back(i);
    EXPECT_EQ(completedAt, (std::vector<size_t>{cycleScenes().size(), loads.size() - 1}));
}

}  // namespace
}  // namespace morsela
