// Where the desktop window opens: the largest size of the game's shape that fits the screen's
// usable area (the desktop less its panels), centred, or where the last run left it.
//
//   WindowArea where = fitWindow(usableAreas, {540, 960}, rememberedWindow(dataDir).area);
//   ...                                           // the player moves and resizes it
//   rememberWindow(dataDir, {x, y, width, height});  // at the end of the run
//
// Areas are in the desktop's screen units (SDL's window coordinates), the window's inside
// (no title bar). The last place is kept in window.json beside settings.db: it belongs to this
// desktop, not to the game's progress, so it stays out of the settings the trace reports.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morsela {

struct WindowArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowArea&) const = default;
};

// Room kept around a fitted window for the desktop's title bar and borders.
inline constexpr int kWindowFrameTop = 48;
inline constexpr int kWindowFrameSide = 16;

// The window never opens larger than the reference canvas (more pixels would add no detail)
// nor can be shrunk below half the old default, 270×480, where the texts stop being readable.
struct WindowSizes {
    int maxHeight = 1920;
    int minHeight = 480;
};

// The smallest size the player may shrink the window to, in the shape of `shape` (width and
// height of the view: 9:16 for the game, square beside the inspector); smaller on a screen too
// small for it.
WindowArea minimumWindowSize(const std::vector<WindowArea>& usable, WindowArea shape, WindowSizes sizes = {});

// Where to open: `remembered` when it is still on one of the displays and fits it, else the
// largest window of `shape` that fits the first display's usable area, centred on it (a
// remembered size that still fits is kept, centred, when its position is off every display).
WindowArea fitWindow(const std::vector<WindowArea>& usable, WindowArea shape,
                     std::optional<WindowArea> remembered = std::nullopt, WindowSizes sizes = {});

// The window file: the last run's place, or nothing (no file, or a faulty one: `problem` then
// says so in one line naming the file and key).
struct RememberedWindow {
    std::optional<WindowArea> area;
    std::string problem;
};
RememberedWindow rememberedWindow(const std::string& dataFolder);
// Keeps `area` for the next run; "" when written, else one line saying why not.
std::string rememberWindow(const std::string& dataFolder, const WindowArea& area);

}  // namespace morsela
