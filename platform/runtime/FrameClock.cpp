#include "platform/runtime/FrameClock.h"

#include <algorithm>

namespace engine {

int FrameClock::advance(double seconds) {
    if (!(seconds > 0.0)) return 0;  // a clock that stood still or went back (or NaN) plays nothing
    carried_ += std::min(seconds, kLongestDisplayFrame);
    // The epsilon keeps a display rate that divides the game frame (30 Hz, 60 Hz) from losing a
    // frame to rounding: 1/30 s is two game frames, not one and a hair less than another.
    const double frame = 1.0 / 60.0;
    int due = 0;
    while (carried_ + 1e-9 >= frame && due < kMostFramesPerDisplay) {
        carried_ -= frame;
        ++due;
    }
    if (due == kMostFramesPerDisplay) carried_ = std::min(carried_, frame);  // no debt carried past the cap
    carried_ = std::max(carried_, 0.0);
    return due;
}

}  // namespace engine
