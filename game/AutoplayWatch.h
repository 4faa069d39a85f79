// AutoplayWatch: the built-in player as a QA bot that cannot hang silently. Under --autoplay
// every scene must move on: a level reaches a verdict (a win or a loss is counted) or hands off
// (a level is finished, or another scene loads) within kLimit seconds of game time, or the
// watch says where the game stood, and the program ends with kExitStatus.
//
//   AutoplayWatch watch;
//   every frame: runtime.frame(dt);
//                if (std::string stall = watch.check(runtime.world()); !stall.empty()) { print; exit 3 }
//
// A scene that reloads itself (the swipe level's retry) is no hand-off, so a level that retries
// for ever is caught too.
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela {

class AutoplayWatch {
public:
    static constexpr double kLimit = 60.0;  // game seconds
    static constexpr int kExitStatus = 3;

    // After every frame: "" while the game moves on; once the running scene has gone kLimit
    // game seconds without a verdict or a hand-off, the one line that says so, naming the scene
    // and the stored values it plays from ("scene 9 ... (stored PopIt 2)").
    std::string check(const engine::World& world);

private:
    bool started_ = false;
    std::string scene_;
    int wins_ = 0, losses_ = 0, levels_ = 0;
    double since_ = 0.0;
};

}  // namespace morsela
