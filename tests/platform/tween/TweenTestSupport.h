// A small animated thing for the tween tests: plain values behind channels.
#pragma once

#include "platform/tween/Tween.h"

#include <cstdint>

namespace engine::test {

constexpr float kFrame = 1.0f / 60.0f;

struct Thing {
    std::uint64_t key = 1;
    bool alive = true;
    int writes = 0;
    float value = 0.0f;
    glm::vec2 anchor{0.0f};
    glm::vec3 position{0.0f};
    glm::vec4 color{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

template <class Value>
TweenChannel<Value> channelOf(Thing& thing, Value Thing::*member) {
    TweenChannel<Value> channel;
    channel.target = thing.key;
    channel.get = [&thing, member] { return thing.*member; };
    channel.set = [&thing, member](const Value& v) {
        thing.*member = v;
        ++thing.writes;
    };
    channel.alive = [&thing] { return thing.alive; };
    return channel;
}

// The same value written in place by the engine: no get, no set (so `writes` stays 0).
template <class Value>
TweenChannel<Value> inPlaceOf(Thing& thing, Value Thing::*member) {
    TweenChannel<Value> channel;
    channel.target = thing.key;
    channel.value = &(thing.*member);
    channel.alive = [&thing] { return thing.alive; };
    return channel;
}

inline FloatChannel valueOf(Thing& thing) { return channelOf(thing, &Thing::value); }
inline Vec2Channel anchorOf(Thing& thing) { return channelOf(thing, &Thing::anchor); }
inline Vec3Channel positionOf(Thing& thing) { return channelOf(thing, &Thing::position); }
inline ColorChannel colorOf(Thing& thing) { return channelOf(thing, &Thing::color); }
inline RotationChannel rotationOf(Thing& thing) { return channelOf(thing, &Thing::rotation); }

inline void run(TweenEngine& tweens, int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) tweens.update(dt);
}

// Quarter-second steps add up exactly in float, so values at chosen times are exact too.
constexpr float kQuarter = 0.25f;
inline void runSeconds(TweenEngine& tweens, float seconds) {
    run(tweens, static_cast<int>(seconds / kQuarter + 0.5f), kQuarter);
}

}  // namespace engine::test
