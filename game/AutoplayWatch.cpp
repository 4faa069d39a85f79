#include "game/AutoplayWatch.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"

namespace morsela {

std::string AutoplayWatch::check(const engine::World& world) {
    const GameManager* g = GameManager::i.get();
    const int wins = g ? g->winCounter : 0;
    const int losses = g ? g->loseCounter : 0;
    const int levels = g ? g->levelCounter : 0;
    const bool moved = !started_ || world.currentScene() != scene_ || wins != wins_ || losses != losses_ || levels != levels_;
    if (moved) {
        started_ = true;
        scene_ = world.currentScene();
        wins_ = wins;
        losses_ = losses;
        levels_ = levels;
        since_ = world.time;
        return "";
    }
    if (world.time - since_ < kLimit) return "";
    since_ = world.time;  // said once a minute at most, should a caller carry on
    std::string stored;
    for (const auto& played : progressPlayed(world))
        stored += (stored.empty() ? "stored " : ", ") + played.first + " " + std::to_string(played.second);
    return "autoplay: scene " + scene_ + " reached neither a verdict nor a hand-off in " + std::to_string(int(kLimit)) +
           " s of game time (" + (stored.empty() ? "no stored progress" : stored) + ")";
}

}  // namespace morsela
