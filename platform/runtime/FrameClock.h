// FrameClock: the game's frame is a fixed 1/60 s on every backend, whatever the display does.
// Rules that count frames (a held button opening a blend shape by 2 a frame, a force added
// every frame) then play the same on a 30 Hz, 60 Hz or 144 Hz screen, and an input script or a
// recording replays to the same trace everywhere.
//
// A backend hands the clock the time of each display frame (the real clock in a window or a
// browser, 1/fps in a headless or offscreen run that pretends a display) and runs the game
// frames that are due, then draws once:
//
//   FrameClock clock;
//   each display frame:
//       const int due = clock.advance(displaySeconds);
//       for (int i = 0; i < due && !runtime.quitRequested(); ++i) runtime.frame(FrameClock::kGameFrame);
//       draw();
//   after a pause (focus lost, a tab hidden):  clock.reset();   // the time away is not played
//
// At 60 Hz each display frame runs one game frame; at 144 Hz most display frames run none and
// some one, so a frame drawn shows the latest game frame. A long display frame (a stall, a
// window drag) is clamped to kLongestDisplayFrame and runs at most kMostFramesPerDisplay game
// frames: the game slows down rather than leaping or spiralling.
#pragma once

namespace engine {

class FrameClock {
public:
    // One game frame, in seconds: the dt of every Runtime::frame.
    static constexpr float kGameFrame = 1.0f / 60.0f;
    static constexpr double kLongestDisplayFrame = 0.1;
    static constexpr int kMostFramesPerDisplay = 6;

    // Adds one display frame of `seconds` and returns how many game frames are due now.
    int advance(double seconds);
    // Forgets the part of a game frame carried over (after a pause, the time away is not played).
    void reset() { carried_ = 0.0; }
    // How far into the next game frame the display is, 0 to 1: for a draw that interpolates.
    double progress() const { return carried_ / double(kGameFrame); }

private:
    double carried_ = 0.0;  // display time not yet played, less than one game frame after advance()
};

}  // namespace engine
