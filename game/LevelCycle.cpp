/*
 * Works out the order in which scenes follow one another. The first level is played twice per
 * cycle: Hold leads to Knife in the same scene, and Knife leads on to the next level.
 * cycleScenes() plays these rules through once, from first level to first level.
 */
#include "game/LevelCycle.h"

#include <cassert>

namespace morsela {

const std::vector<int>& levelOrder() {
    static const std::vector<int> order = [] {
        std::vector<int> levels;
        for (int level = kFirstLevel; level <= kLastLevel; ++level) levels.push_back(level);
        return levels;
    }();
    return order;
}

int nextLevel(int level) {
    const std::vector<int>& order = levelOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == level) return i + 1 < order.size() ? order[i + 1] : order.front();
    assert(false && "nextLevel: that scene is no level of the cycle");
    return order.front();
}

bool endsInHandOff(int level) { return level != kFirstLevel; }

MorselaStep afterMorsela(MorselaVariant played) {
    if (played == MorselaVariant::Hold) return {MorselaVariant::Knife, kFirstLevel};
    return {MorselaVariant::Hold, nextLevel(kFirstLevel)};
}

std::vector<std::string> cycleScenes(int handOffs) {
    std::vector<std::string> scenes;
    MorselaVariant variant = MorselaVariant::Hold;
    int level = kFirstLevel;
    scenes.push_back(std::to_string(level));
    // The level alone cannot end the loop, because after the Hold visit it is the first level
    // again, but with Knife still to play.
    do {
        int next = 0;
        if (level == kFirstLevel) {
            const MorselaStep step = afterMorsela(variant);
            variant = step.next;
            next = step.scene;
        } else {
            next = nextLevel(level);
        }
        // The count carries on from the argument: with 2 passed in, the first hand-off makes 3 and
        // adds the loading scene.
        if (endsInHandOff(level) && ++handOffs % 3 == 0) scenes.push_back(std::to_string(kLoadingScene));
        scenes.push_back(std::to_string(next));
        level = next;
    } while (!(level == kFirstLevel && variant == MorselaVariant::Hold));
    return scenes;
}

bool CycleCounter::sceneLoaded(const std::string& name) {
    if (name == std::to_string(kLastLevel)) sawLastLevel_ = true;
    // Without a last level seen since the previous cycle, the first level's second visit would
    // count as well.
    if (name != std::to_string(kFirstLevel) || !sawLastLevel_) return false;
    sawLastLevel_ = false;
    return true;
}

std::function<bool(const std::string&)> cycleRule() {
    return [counter = CycleCounter()](const std::string& scene) mutable { return counter.sceneLoaded(scene); };
}

}  // namespace morsela
