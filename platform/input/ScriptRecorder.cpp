#include "platform/input/ScriptRecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// The frames the script player spends on `wait <text>`, up to `limit`.
int framesOfWait(const std::string& text, float frameSeconds, int limit) {
    float remaining = std::strtof(text.c_str(), nullptr);
    int frames = 0;
    do ++frames;
    while (!ScriptPlayer::countDown(remaining, frameSeconds) && frames <= limit);
    return frames;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

ScriptRecorder::ScriptRecorder(float frameSeconds, LineSink sink) : frameSeconds_(frameSeconds), sink_(std::move(sink)) {}

std::string ScriptRecorder::shortest(float value) {
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::string text = fixed(double(value), decimals);
        if (std::strtof(text.c_str(), nullptr) == value) return text;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", double(value));  // nine significant digits always read back
    return text;
}

std::string ScriptRecorder::waitSeconds(int frames, float frameSeconds) {
    // The plain number of frames' worth first, in 3 to 6 decimals; a long wait's float
    // countdown can land a hair off it, and then half a frame short of it ends right.
    const double exact = double(frames) * double(frameSeconds);
    for (int decimals = 3; decimals <= 6; ++decimals) {
        std::string text = fixed(exact, decimals);
        if (framesOfWait(text, frameSeconds, frames + 1) == frames) return text;
    }
    return fixed(exact - 0.5 * double(frameSeconds), 6);
}

void ScriptRecorder::frame(uint64_t frame, const PointerState& pointer) {
    const bool moved = pointer.position != position_;
    if (!moved && !pointer.pressed && !pointer.released) return;
    const std::string at = "  # frame " + std::to_string(frame);
    // Waits of ten seconds at most: a float countdown much longer than that drifts by frames.
    for (uint64_t left = frame > nextStart_ ? frame - nextStart_ : 0; left > 0;) {
        const uint64_t part = std::min<uint64_t>(left, kLongestWait);
        sink_("wait " + waitSeconds(int(part), frameSeconds_));
        left -= part;
    }
    const std::string xy = shortest(pointer.position.x) + " " + shortest(pointer.position.y);
    if (pointer.pressed) {
        sink_("press " + xy + at);  // a press moves the pointer there too
    } else if (pointer.released) {
        if (moved) sink_("move " + xy + at);
        sink_("release" + at);
    } else {
        sink_("move " + xy + at);
    }
    position_ = pointer.position;
    // After a press or a release the player starts its next command a frame later; after a
    // move, in the same frame.
    nextStart_ = pointer.pressed || pointer.released ? frame + 1 : frame;
}

}  // namespace engine
