// The easing curves, inline so the tween step compiles them into its loop. Each maps progress
// t in (0, 1) to eased progress; applyEase (Tween.h) pins the end points so every curve is
// exact at 0 and 1 whatever rounding the maths does. Not for use outside platform/tween.
#pragma once

#include "platform/tween/Tween.h"

#include <cassert>
#include <cmath>

namespace engine::ease {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kBack = 1.70158f;                       // overshoot of about 10 %
inline constexpr float kBackInOut = kBack * 1.525f;            // same overshoot for each half
inline constexpr float kElasticStep = 2.0f * kPi / 3.0f;       // period 0.3
inline constexpr float kElasticInOutStep = 2.0f * kPi / 4.5f;  // period 0.45

inline float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Builds In / Out / InOut from one "in" curve: out mirrors it, inOut runs each half at twice
// the speed.
template <class In>
inline float easeOut(In in, float t) {
    return 1.0f - in(1.0f - t);
}
template <class In>
inline float easeInOut(In in, float t) {
    return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

inline float inSine(float t) { return 1.0f - std::cos(t * kPi * 0.5f); }
inline float inQuad(float t) { return t * t; }
inline float inCubic(float t) { return t * t * t; }
inline float inQuart(float t) { return t * t * t * t; }
inline float inQuint(float t) { return t * t * t * t * t; }
inline float inExpo(float t) { return std::exp2(10.0f * t - 10.0f); }
inline float inCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
inline float inBack(float t) { return (kBack + 1.0f) * t * t * t - kBack * t * t; }
inline float inBackInOut(float t) { return (kBackInOut + 1.0f) * t * t * t - kBackInOut * t * t; }
inline float inBounce(float t) { return 1.0f - outBounce(1.0f - t); }

inline float inElastic(float t) { return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticStep); }
inline float outElastic(float t) { return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticStep) + 1.0f; }
inline float inOutElastic(float t) {
    float wave = std::sin((20.0f * t - 11.125f) * kElasticInOutStep);
    if (t < 0.5f) return -std::exp2(20.0f * t - 10.0f) * wave * 0.5f;
    return std::exp2(-20.0f * t + 10.0f) * wave * 0.5f + 1.0f;
}

// Any t in (0, 1).
inline float curve(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return inSine(t);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return 0.5f - 0.5f * std::cos(kPi * t);
        case Ease::InQuad: return inQuad(t);
        case Ease::OutQuad: return easeOut(inQuad, t);
        case Ease::InOutQuad: return easeInOut(inQuad, t);
        case Ease::InCubic: return inCubic(t);
        case Ease::OutCubic: return easeOut(inCubic, t);
        case Ease::InOutCubic: return easeInOut(inCubic, t);
        case Ease::InQuart: return inQuart(t);
        case Ease::OutQuart: return easeOut(inQuart, t);
        case Ease::InOutQuart: return easeInOut(inQuart, t);
        case Ease::InQuint: return inQuint(t);
        case Ease::OutQuint: return easeOut(inQuint, t);
        case Ease::InOutQuint: return easeInOut(inQuint, t);
        case Ease::InExpo: return inExpo(t);
        case Ease::OutExpo: return easeOut(inExpo, t);
        case Ease::InOutExpo: return easeInOut(inExpo, t);
        case Ease::InCirc: return inCirc(t);
        case Ease::OutCirc: return easeOut(inCirc, t);
        case Ease::InOutCirc: return easeInOut(inCirc, t);
        case Ease::InBack: return inBack(t);
        case Ease::OutBack: return easeOut(inBack, t);
        case Ease::InOutBack: return easeInOut(inBackInOut, t);
        case Ease::InElastic: return inElastic(t);
        case Ease::OutElastic: return outElastic(t);
        case Ease::InOutElastic: return inOutElastic(t);
        case Ease::InBounce: return inBounce(t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return easeInOut(inBounce, t);
        case Ease::SmoothStep: return t * t * (3.0f - 2.0f * t);
        case Ease::Count: break;
    }
    assert(!"applyEase was given an Ease value outside the enum.");
    return t;
}

// The curve with its end points pinned: exactly 0 at t <= 0 (and NaN), exactly 1 at t >= 1.
inline float pinned(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return curve(ease, t);
}

}  // namespace engine::ease
