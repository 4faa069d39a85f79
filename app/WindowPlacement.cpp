/*
 * Turns display rectangles, a wanted shape and the last run's place into a window rectangle, and
 * keeps that place in a small JSON file. Sizes are counted in whole steps of the reduced shape: a
 * display is cut down to its room, the room gives a step count, and the count gives a size centred
 * in that room. The minimum size goes through the same step count, and it decides whether a
 * remembered place is considered at all. Reading the file yields a complete area or none, and
 * writing goes through a second file.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>

#include <nlohmann/json.hpp>

#include "platform/os/Os.h"

namespace morsela {

namespace {

// The shape in its smallest whole steps (540×960 → 9×16), so every size made from it keeps the
// view's exact proportions and the letterbox stays empty.
WindowArea unitOf(WindowArea shape) {
    // Raising both sides to 1 keeps the divisor nonzero, as the gcd of 0 and 0 is 0.
    const int w = std::max(shape.width, 1), h = std::max(shape.height, 1);
    const int g = std::gcd(w, h);
    return {0, 0, w / g, h / g};
}

// The part of a display a window may take, leaving room for the desktop's frame.
WindowArea roomOf(const WindowArea& display) {
    // The sides lose their margin twice, the height only once, at the top: 1920×1080 at the origin
    // leaves 1888×1032 at (16, 48).
    return {display.x + kWindowFrameSide, display.y + kWindowFrameTop, std::max(display.width - 2 * kWindowFrameSide, 1),
            std::max(display.height - kWindowFrameTop, 1)};
}

// The largest whole number of steps that fits `room`, within the size limits.
int fittedSteps(const WindowArea& room, WindowArea unit, const WindowSizes& sizes) {
    // With that 1888×1032 room and a 9×16 unit, min(209, 64) gives 64 steps, a 576×1024 window.
    int steps = std::min(room.width / unit.width, room.height / unit.height);
    steps = std::min(steps, sizes.maxHeight / unit.height);
    // Rounded up, so the height never falls below minHeight: 480 takes 30 steps of 16, but 69
    // steps of 7.
    const int fewest = (sizes.minHeight + unit.height - 1) / unit.height;
    const bool minimumFits = fewest * unit.width <= room.width && fewest * unit.height <= room.height;
    // A room that holds the minimum already allows `fewest` steps, so this acts only when
    // maxHeight capped the count lower; the minimum then wins.
    if (steps < fewest && minimumFits) steps = fewest;
    return std::max(steps, 1);
}

WindowArea centredIn(const WindowArea& display, int width, int height) {
    return {display.x + (display.width - width) / 2, display.y + (display.height - height) / 2, width, height};
}

WindowArea fittedOn(const WindowArea& display, WindowArea shape, const WindowSizes& sizes) {
    const WindowArea unit = unitOf(shape);
    const WindowArea room = roomOf(display);
    const int steps = fittedSteps(room, unit, sizes);
    return centredIn(room, steps * unit.width, steps * unit.height);
}

// Right and bottom edges are excluded, so a point on the border between two adjoining displays
// belongs to one of them.
bool contains(const WindowArea& a, int x, int y) { return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height; }

bool fitsIn(const WindowArea& display, int width, int height) { return width <= display.width && height <= display.height; }

}  // namespace

WindowArea minimumWindowSize(const std::vector<WindowArea>& usable, WindowArea shape, WindowSizes sizes) {
    const WindowArea unit = unitOf(shape);
    const int fewest = (sizes.minHeight + unit.height - 1) / unit.height;
    int steps = fewest;
    // On a large screen fittedSteps exceeds `fewest` and changes nothing; a room 400 high allows
    // 25 steps of 16, lowering the minimum to 225×400.
    if (!usable.empty()) steps = std::min(steps, fittedSteps(roomOf(usable.front()), unit, sizes));
    return {0, 0, steps * unit.width, steps * unit.height};
}

WindowArea fitWindow(const std::vector<WindowArea>& usable, WindowArea shape, std::optional<WindowArea> remembered,
                     WindowSizes sizes) {
    const WindowArea unit = unitOf(shape);
    if (usable.empty()) {
        const int steps = std::min(sizes.maxHeight, std::max(shape.height, sizes.minHeight)) / unit.height;
        return {0, 0, steps * unit.width, steps * unit.height};
    }
    const WindowArea least = minimumWindowSize(usable, shape, sizes);
    // Falling short in either dimension discards the remembered place, position included. Its
    // proportions are not compared with `shape`.
    if (remembered && remembered->width >= least.width && remembered->height >= least.height) {
        const WindowArea& r = *remembered;
        // Still on a display when its middle is: a window the player half pushed off the edge
        // comes back where it was, one left on a screen since unplugged does not.
        for (const WindowArea& display : usable)
            if (contains(display, r.x + r.width / 2, r.y + r.height / 2))
                return fitsIn(display, r.width, r.height) ? r : fittedOn(display, shape, sizes);
        // Centres in the whole usable area, without the frame margins that fittedOn leaves.
        if (fitsIn(usable.front(), r.width, r.height)) return centredIn(usable.front(), r.width, r.height);
    }
    return fittedOn(usable.front(), shape, sizes);
}

// ---- the window file -------------------------------------------------------------------------

namespace {

std::string windowFile(const std::string& dataFolder) {
    return (std::filesystem::path(dataFolder) / "window.json").string();
}

constexpr int kLargestCoordinate = 1000000;
constexpr int kLargestSize = 16384;

}  // namespace

RememberedWindow rememberedWindow(const std::string& dataFolder) {
    const std::string file = windowFile(dataFolder);
    const engine::FileRead read = engine::readWholeFile(file);
    if (read.missing) return {};
    const std::string ignored = "; the window opens at the size that fits the screen";
    if (!read.ok()) return {std::nullopt, read.error + ignored};
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // next check catches both cases.
    const nlohmann::json doc = nlohmann::json::parse(read.text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return {std::nullopt, file + ": not a JSON object" + ignored};
    WindowArea area;
    struct Field {
        const char* key;
        int* value;
        int least, most;
    };
    const Field fields[] = {{"x", &area.x, -kLargestCoordinate, kLargestCoordinate},
                            {"y", &area.y, -kLargestCoordinate, kLargestCoordinate},
                            {"width", &area.width, 1, kLargestSize},
                            {"height", &area.height, 1, kLargestSize}};
    for (const Field& f : fields) {
        const auto it = doc.find(f.key);
        const bool whole = it != doc.end() && it->is_number_integer();
        // Read wide and range-checked before narrowing to int. Negative positions pass, since a
        // display may lie left of or above the origin.
        const long long value = whole ? it->get<long long>() : 0;
        if (!whole || value < f.least || value > f.most)
            return {std::nullopt, file + ": " + f.key + ": expected a whole number from " + std::to_string(f.least) +
                                      " to " + std::to_string(f.most) + ignored};
        *f.value = int(value);
    }
    return {area, ""};
}

std::string rememberWindow(const std::string& dataFolder, const WindowArea& area) {
    const std::string file = windowFile(dataFolder);
    const std::string written = file + ".new";
    const nlohmann::json doc = {{"x", area.x}, {"y", area.y}, {"width", area.width}, {"height", area.height}};
    {
        // The inner block closes the stream before the rename; the flush brings out buffered write
        // errors while the old file is still untouched.
        std::ofstream out(written, std::ios::trunc);
        out << doc.dump() << "\n";
        if (!out.flush()) return written + ": cannot be written";
    }
    // A rename, so that a run killed halfway leaves the old place rather than half a file.
    std::error_code error;
    std::filesystem::rename(written, file, error);
    if (error) {
        std::filesystem::remove(written, error);
        return file + ": cannot be written (" + error.message() + ")";
    }
    return "";
}

}  // namespace morsela
