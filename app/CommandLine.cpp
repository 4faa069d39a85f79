#include "app/CommandLine.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>

#include "game/GameManager.h"
#include "game/LevelCycle.h"
#include "game/Language.h"
#include "game/SaveKeys.h"
#include "game/Levels.h"
#include "platform/lang/Lang.h"

namespace morsela {

const char* usage() {
    return "usage: morsela [--headless | --offscreen] [--data-dir DIR] [--seed N] [--script FILE]\n"
           "               [--autoplay] [--trace FILE|-] [--quit-after SECONDS] [--quit-after-cycles N]\n"
           "               [--screenshot FILE@SECONDS]... [--ads watch|skip|nofill|interactive] [--fps N]\n"
           "               [--size WxH] [--fullscreen] [--mute] [--content DIR] [--lang CODE]\n"
           "               [--level N [--variant K]] [--record FILE] [--inspect] [--report FILE]\n"
           "               [--list-levels]\n";
}

namespace {

// Limits of the numeric options, and the words that tell them.
constexpr double kMaxSeconds = 1e6;  // about eleven days of game time: past this is a typo
constexpr const char* kSeconds = "seconds from 0 to 1000000";
constexpr const char* kSeedWords = "a whole number from 0 to 18446744073709551615";

// ASCII digits only (no sign, no spaces, no hex), at most `high`.
bool wholeNumber(const std::string& text, uint64_t low, uint64_t high, uint64_t& out) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;  // past 64 bits
        value = value * 10 + digit;
    }
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// A plain decimal: digits with an optional fraction and exponent ("2", "2.5", ".5", "1e3").
// No sign, no hex, no "nan" or "inf"; the value must be finite and in [low, high].
bool decimalNumber(const std::string& text, double low, double high, double& out) {
    size_t i = 0, digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));) ++i, ++digits;
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != text.size()) return false;
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value) || value < low || value > high) return false;
    out = value;
    return true;
}

// A value as a message shows it: control bytes as \xNN, so the message stays one line.
std::string shown(const std::string& text) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) out += {'\\', 'x', hex[c >> 4], hex[c & 15]};
        else out += char(c);
    }
    return out;
}

std::string quoted(const std::string& text) {
    std::string out(1, '"');
    out += shown(text);
    out += '"';
    return out;
}

// The one line for a refused value.
std::string refused(const std::string& option, const std::string& accepts, const char* given) {
    if (!given) return option + " takes " + accepts + ", and none was given";
    return option + " takes " + accepts + ", not " + quoted(given);
}

}  // namespace

std::string parseCommandLine(int argc, char** argv, CommandLine& out) {
#ifdef __EMSCRIPTEN__
    // The page's data file holds the content there (cmake/MorselaWebPage.cmake), so ?lang= and
    // ?level= are checked against the tables and levels the page really has.
    std::string contentRoot = "/content";
#else
    std::string contentRoot = MORSELA_SOURCE_DIR "/content";
#endif
    std::string variantText;
    out.runtime.contentRoot = contentRoot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The option's value, or null when the option is the last argument.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto text = [&](std::string& v) -> bool {
            const char* given = next();
            if (given) v = given;
            return given != nullptr;
        };
        if (a == "--headless" || a == "--offscreen") {
            Backend b = a == "--headless" ? Backend::Headless : Backend::Offscreen;
            if (out.backendChosen && out.backend != b) return "--headless and --offscreen exclude each other";
            out.backend = b;
            out.backendChosen = true;
        } else if (a == "--data-dir") {
            if (!text(out.runtime.dataDir)) return "--data-dir needs a folder";
        } else if (a == "--seed") {
            const char* v = next();
            uint64_t n = 0;
            if (!v || !wholeNumber(v, 0, UINT64_MAX, n)) return refused(a, kSeedWords, v);
            out.runtime.seed = n;
        } else if (a == "--script") {
            if (!text(out.runtime.scriptPath)) return "--script needs a file";
        } else if (a == "--autoplay") {
            out.runtime.autoplay = true;
        } else if (a == "--trace") {
            if (!text(out.runtime.tracePath)) return "--trace needs a file or -";
        } else if (a == "--quit-after") {
            const char* v = next();
            if (!v || !decimalNumber(v, 0.0, kMaxSeconds, out.runtime.quitAfter)) return refused(a, kSeconds, v);
        } else if (a == "--quit-after-cycles") {
            const char* v = next();
            uint64_t n = 0;
            if (!v || !wholeNumber(v, 1, INT_MAX, n)) return refused(a, "a whole number from 1 to 2147483647", v);
            out.runtime.quitAfterCycles = int(n);
        } else if (a == "--screenshot") {
            const char* v = next();
            const std::string shot = v ? v : "";
            const size_t at = shot.rfind('@');
            double seconds = 0.0;
            if (!v || at == std::string::npos || at == 0)
                return refused(a, std::string("FILE@SECONDS, such as shot.png@2.5, with ") + kSeconds, v);
            if (!decimalNumber(shot.substr(at + 1), 0.0, kMaxSeconds, seconds))
                return refused(a, std::string("FILE@SECONDS with ") + kSeconds, v);
            out.screenshots.push_back({shot.substr(0, at), seconds});
        } else if (a == "--ads") {
            // interactive: ads wait for a press on their close button, as in a window (the replay
            // of a window's recording needs it)
            std::string v;
            if (!text(v) || (v != "watch" && v != "skip" && v != "nofill" && v != "interactive"))
                return "--ads takes watch, skip, nofill or interactive";
            out.runtime.ads = v;
            out.adsChosen = true;
        } else if (a == "--fps") {
            const char* v = next();
            uint64_t n = 0;
            if (!v || !wholeNumber(v, 1, 1000, n)) return refused(a, "a whole number from 1 to 1000", v);
            out.fps = int(n);
        } else if (a == "--size") {
            const char* v = next();
            const std::string size = v ? v : "";
            const size_t x = size.find('x');
            uint64_t w = 0, h = 0;
            if (!v || x == std::string::npos || !wholeNumber(size.substr(0, x), 90, 16384, w) ||
                !wholeNumber(size.substr(x + 1), 160, 16384, h))
                return refused(a, "WxH, such as 540x960, with W from 90 to 16384 and H from 160 to 16384", v);
            out.width = int(w);
            out.height = int(h);
            out.sizeChosen = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--mute") {
            out.runtime.mute = true;
        } else if (a == "--content") {  // for tests that bring their own scenes
            if (!text(out.runtime.contentRoot)) return "--content needs a folder";
            const std::string& folder = out.runtime.contentRoot;
            struct stat info {};
            if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return "--content " + quoted(folder) + " is no folder, so the game has nothing to play";
        } else if (a == "--level") {
            const char* v = next();
            uint64_t n = 0;
            if (!v) return "--level needs a level; " + levelList();
            if (!wholeNumber(v, 0, INT_MAX, n) || !findLevel(int(n)))
                return "--level " + shown(v) + " is not a level; " + levelList();
            out.level = int(n);
        } else if (a == "--variant") {
            if (!text(variantText)) return "--variant needs a variant of the level";
        } else if (a == "--report") {
            if (!text(out.reportPath)) return "--report needs a file";
        } else if (a == "--list-levels") {
            out.listLevels = true;
        } else if (a == "--inspect") {
#ifdef MORSELA_INSPECTOR
            out.inspect = true;
#else
            return "--inspect: this build has no inspector (Dear ImGui was not found)";
#endif
        } else if (a == "--record") {
            if (!text(out.recordPath)) return "--record needs a file";
        } else if (a == "--lang") {
            if (!text(out.runtime.language) || out.runtime.language.empty()) return "--lang needs a language code";
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else {
            return "unknown argument " + quoted(a) + " (morsela --help lists the options)";
        }
    }
    // A hand-off to a scene the content lacks brings the first level instead of a dead screen.
    out.runtime.missingSceneFallback = std::to_string(kFirstLevel);
    if (!variantText.empty()) {
        if (out.level < 0) return "--variant needs --level";
        const LevelEntry& level = *findLevel(out.level);
        std::string fault = levelVariant(level, variantText, out.variant);
        if (!fault.empty()) return "--variant: " + shown(fault);
        out.runtime.readOverrides.push_back({level.progressKey, out.variant});
    }
    if (!out.recordPath.empty() && out.backend != Backend::Window)
        return "--record is for the window: a headless or offscreen run's input is its --script already";
    if (out.inspect && out.backend == Backend::Headless)
        return "--inspect needs a window or --offscreen: a headless run draws nothing";
    if (out.inspect && !out.sizeChosen) out.width = out.height;  // the game's 9:16 on the left, the panel beside it
    if (out.level > 0) out.runtime.thenScene = std::to_string(out.level);  // the score panel's scene first
    // The player's language unless --lang or a kept choice says otherwise.
    out.runtime.systemLanguages = engine::systemLanguages();
    out.runtime.languageKey = kLanguageKey;
    out.runtime.musicOffKey = keys::MusicOff.name;
    if (!out.runtime.language.empty()) {
        // The codes are the content's: one table file each.
        engine::Strings strings;
        strings.load(out.runtime.contentRoot);
        if (!strings.table(out.runtime.language)) {
            std::string codes;
            for (const std::string& code : strings.codes()) codes += (codes.empty() ? "" : ", ") + code;
            return "--lang takes one of: " +
                   (codes.empty() ? std::string("(no texts in ") + out.runtime.contentRoot + "/lang)" : codes);
        }
    }
    return "";
}

}  // namespace morsela
