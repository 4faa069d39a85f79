// Eases by name, and applyEase for callers outside the tween engine; the curves themselves
// are in EaseCurve.h.
#include "platform/tween/EaseCurve.h"

#include <cassert>

namespace engine {
namespace {

// Indexed by the enum's value, so the order must match Ease: OutQuad is 5 and kNames[5] is
// "OutQuad". An ease added to the enum but not here would leave a null entry at the end, which
// findEase would read as a string.
constexpr const char* kNames[kEaseCount] = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce", "SmoothStep",
};

}  // namespace

float applyEase(Ease ease, float t) { return ease::pinned(ease, t); }

const char* easeName(Ease ease) {
    int index = static_cast<int>(ease);
    assert(index >= 0 && index < kEaseCount && "easeName was given an Ease value outside the enum.");
    return kNames[index];
}

std::optional<Ease> findEase(std::string_view name) {
    // The match is exact, case included: "outquad" finds nothing. Count has no name, so it is
    // never returned.
    for (int i = 0; i < kEaseCount; ++i) {
        if (name == kNames[i]) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

}  // namespace engine
