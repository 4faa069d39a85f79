/*
 * Compares the scene name and the three GameManager counters with the values kept from the last
 * change, on each call, and returns a line of text once none of them has changed for kLimit
 * seconds of run time. Otherwise it returns an empty string.
 */
#include "game/AutoplayWatch.h"

#include "game/GameManager.h"
#include "game/LevelFlow.h"

namespace morsela {

std::string AutoplayWatch::check(const engine::World& world, const Moment& now) {
    // This clock is separate from since_ and is kept before any return, so a hold that begins 45 s
    // into a stall is reported as 15 s, not 60.
    if (now.heldBy != heldBy_) {
        heldBy_ = now.heldBy;
        heldSince_ = now.runSeconds;
    }
    const GameManager* g = GameManager::i.get();
    const int wins = g ? g->winCounter : 0;
    const int losses = g ? g->loseCounter : 0;
    const int levels = g ? g->levelCounter : 0;
    // Tested with != rather than >, so a loss count that LostDecrement lowers is progress too.
    const bool moved = !started_ || world.currentScene() != scene_ || wins != wins_ || losses != losses_ || levels != levels_;
    if (moved) {
        started_ = true;
        scene_ = world.currentScene();
        wins_ = wins;
        losses_ = losses;
        levels_ = levels;
        since_ = now.runSeconds;
        return "";
    }
    if (now.runSeconds - since_ < kLimit) return "";
    since_ = now.runSeconds;  // said once a minute at most, should a caller carry on
    std::string stored;
    for (const auto& played : progressPlayed(world))
        stored += (stored.empty() ? "stored " : ", ") + played.first + " " + std::to_string(played.second);
    std::string held;
    if (!heldBy_.empty())
        held = ": the game has stood still for " + std::to_string(int(now.runSeconds - heldSince_ + 0.5)) + " s under " +
               heldBy_ + ", which nobody closed";
    return "autoplay: scene " + scene_ + " reached neither a verdict nor a hand-off in " + std::to_string(int(kLimit)) +
           " s" + held + " (" + (stored.empty() ? "no stored progress" : stored) + ")";
}

}  // namespace morsela
