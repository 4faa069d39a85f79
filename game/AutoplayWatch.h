// AutoplayWatch: the built-in player as a QA bot that cannot hang silently. Under --autoplay
// every scene must move on: a level reaches a verdict (a win or a loss is counted) or hands off
// (a level is finished, or another scene loads) within kLimit seconds of the run, or the watch
// says where the game stood, and the program ends with kExitStatus.
//
//   AutoplayWatch watch;
//   every frame: runtime.frame(dt);
//                AutoplayWatch::Moment now{runtime.runSeconds(), "the pause panel" or ""};
//                if (std::string stall = watch.check(runtime.world(), now); !stall.empty()) { print; exit 3 }
//
// The run's time counts, paused time included (game time stands still under the pause panel
// and a fullscreen ad), so a pause that nobody ends is caught too, and the line names what holds
// the game. A scene that reloads itself (the swipe level's retry) is no hand-off, so a level
// that retries for ever is caught as well.
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela {

class AutoplayWatch {
public:
    static constexpr double kLimit = 60.0;  // seconds of the run
    static constexpr int kExitStatus = 3;

    // What the watch cannot read from the World: the run's clock and what holds the game still.
    struct Moment {
        double runSeconds = 0.0;  // game time plus the time the game stood still
        std::string heldBy;       // "" while the game runs, else what holds it ("the pause panel")
    };

    // After every frame: "" while the game moves on; once the running scene has gone kLimit
    // seconds without a verdict or a hand-off, the one line that says so, naming the scene,
    // what holds the game if something does, and the stored values it plays from ("scene 9 ...
    // (stored PopIt 2)").
    std::string check(const engine::World& world, const Moment& now);

private:
    bool started_ = false;
    std::string scene_;
    int wins_ = 0, losses_ = 0, levels_ = 0;
    double since_ = 0.0;
    std::string heldBy_;  // what held the game at the last check, and since when
    double heldSince_ = 0.0;
};

}  // namespace morsela
