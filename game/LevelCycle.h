// The level cycle, written once: the levels in the order a cycle plays them, which visits end
// in a hand-off, scene 1's two variants, and when a cycle is complete. Handlers, the cycle
// counter of a run and the tests all ask it:
//
//   handOffAfter(9);                            // LevelFlow.h: on to nextLevel(9), scene 10
//   const MorselaStep step = afterMorsela(MorselaVariant::Hold);   // {Knife, scene 1}
//   CycleCounter counter;                       // told each scene load; true once a cycle is done
//
// One cycle: scene 1 press-and-hold, scene 1 knife, scenes 2 to 15, back to scene 1. Every
// visit of scenes 2 to 15 ends in a hand-off (counted; every third goes by way of the loading
// screen, scene 0); scene 1's two visits are not hand-offs, each loads the next visit itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morsela {

inline constexpr int kLoadingScene = 0;
inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 15;

// The levels in the order a cycle plays them (each once; scene 1's second visit is its variant).
const std::vector<int>& levelOrder();
// The level a visit of `level` goes on to: the next in levelOrder, the first after the last.
int nextLevel(int level);
// Whether the end of a visit of `level` is a hand-off, counted toward the every-third rule.
bool endsInHandOff(int level);

// Scene 1's two variants, by the value stored under keys::New.
enum class MorselaVariant { Hold = 0, Knife = 1 };
struct MorselaStep {
    MorselaVariant next;  // the variant the next visit of scene 1 plays
    int scene;            // the scene loaded now
};
// What follows a visit of scene 1 in `played`: press-and-hold is followed by the knife in
// scene 1 again; the knife by press-and-hold next time, and scene 2 now.
MorselaStep afterMorsela(MorselaVariant played);

// The scene names a cycle loads from its start at scene 1, the loading screen included, with a
// hand-off count of `handOffs` before it (0 in a new run): what a player sees go by.
std::vector<std::string> cycleScenes(int handOffs = 0);

// Counts complete cycles from the scene loads of a run: a cycle is complete when the first
// level loads again after the last level was seen.
class CycleCounter {
public:
    // True when this load completes a cycle.
    bool sceneLoaded(const std::string& name);

private:
    bool sawLastLevel_ = false;
};

// A fresh CycleCounter as the runtime's cycle rule: runtime.setCycleRule(cycleRule()).
std::function<bool(const std::string& scene)> cycleRule();

}  // namespace morsela
