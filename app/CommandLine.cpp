#include "app/CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "game/Levels.h"

namespace morsela {

const char* usage() {
    return "usage: morsela [--headless | --offscreen] [--data-dir DIR] [--seed N] [--script FILE]\n"
           "               [--autoplay] [--trace FILE|-] [--quit-after SECONDS] [--quit-after-cycles N]\n"
           "               [--screenshot FILE@SECONDS]... [--ads watch|skip|nofill|interactive] [--fps N]\n"
           "               [--size WxH] [--fullscreen] [--mute] [--content DIR]\n"
           "               [--level N [--variant K]] [--record FILE]\n";
}

namespace {

bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

bool toInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0';
}

}  // namespace

std::string parseCommandLine(int argc, char** argv, CommandLine& out) {
    std::string contentRoot = MORSELA_SOURCE_DIR "/content";
    std::string variantText;
    out.runtime.contentRoot = contentRoot;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& v) -> bool {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        double d = 0;
        long long n = 0;
        if (a == "--headless" || a == "--offscreen") {
            Backend b = a == "--headless" ? Backend::Headless : Backend::Offscreen;
            if (out.backendChosen && out.backend != b) return "--headless and --offscreen exclude each other";
            out.backend = b;
            out.backendChosen = true;
        } else if (a == "--data-dir") {
            if (!value(out.runtime.dataDir)) return "--data-dir needs a folder";
        } else if (a == "--seed") {
            if (!value(v) || !toInt(v, n) || n < 0) return "--seed needs a whole number of 0 or more";
            out.runtime.seed = uint64_t(n);
        } else if (a == "--script") {
            if (!value(out.runtime.scriptPath)) return "--script needs a file";
        } else if (a == "--autoplay") {
            out.runtime.autoplay = true;
        } else if (a == "--trace") {
            if (!value(out.runtime.tracePath)) return "--trace needs a file or -";
        } else if (a == "--quit-after") {
            if (!value(v) || !toNumber(v, d) || d < 0) return "--quit-after needs seconds";
            out.runtime.quitAfter = d;
        } else if (a == "--quit-after-cycles") {
            if (!value(v) || !toInt(v, n) || n < 1) return "--quit-after-cycles needs a count of 1 or more";
            out.runtime.quitAfterCycles = int(n);
        } else if (a == "--screenshot") {
            if (!value(v)) return "--screenshot needs FILE@SECONDS";
            size_t at = v.rfind('@');
            if (at == std::string::npos || at == 0 || !toNumber(v.substr(at + 1), d) || d < 0)
                return "--screenshot needs FILE@SECONDS, such as shot.png@2.5";
            out.screenshots.push_back({v.substr(0, at), d});
        } else if (a == "--ads") {
            // interactive: ads wait for a press on their close button, as in a window (the replay
            // of a window's recording needs it)
            if (!value(v) || (v != "watch" && v != "skip" && v != "nofill" && v != "interactive"))
                return "--ads takes watch, skip, nofill or interactive";
            out.runtime.ads = v;
            out.adsChosen = true;
        } else if (a == "--fps") {
            if (!value(v) || !toInt(v, n) || n < 1 || n > 1000) return "--fps needs a frame rate from 1 to 1000";
            out.fps = int(n);
        } else if (a == "--size") {
            if (!value(v)) return "--size needs WxH";
            size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w < 90 || h < 160 ||
                w > 16384 || h > 16384)
                return "--size needs WxH, such as 540x960";
            out.width = int(w);
            out.height = int(h);
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--mute") {
            out.runtime.mute = true;
        } else if (a == "--content") {  // for tests that bring their own scenes
            if (!value(out.runtime.contentRoot)) return "--content needs a folder";
        } else if (a == "--level") {
            if (!value(v) || !toInt(v, n) || !findLevel(int(n))) return "--level " + v + " is not a level; " + levelList();
            out.level = int(n);
        } else if (a == "--variant") {
            if (!value(variantText)) return "--variant needs a variant of the level";
        } else if (a == "--record") {
            if (!value(out.recordPath)) return "--record needs a file";
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else {
            return "unknown argument \"" + a + "\"";
        }
    }
    if (!variantText.empty()) {
        if (out.level < 0) return "--variant needs --level";
        std::string fault = levelVariant(*findLevel(out.level), variantText, out.variant);
        if (!fault.empty()) return "--variant: " + fault;
    }
    if (!out.recordPath.empty() && out.backend != Backend::Window)
        return "--record is for the window: a headless or offscreen run's input is its --script already";
    if (out.level > 0) out.runtime.thenScene = std::to_string(out.level);  // the score panel's scene first
    return "";
}

}  // namespace morsela
