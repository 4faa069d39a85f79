// Reading, computing and writing a tween's value. Every kind travels as a vec4; a quaternion
// is stored as (x, y, z, w).
#include "platform/tween/TweenRecord.h"

#include <cassert>
#include <cmath>

namespace engine {
namespace {

glm::vec4 pack(float v) { return glm::vec4(v, 0.0f, 0.0f, 0.0f); }
glm::vec4 pack(const glm::vec2& v) { return glm::vec4(v, 0.0f, 0.0f); }
glm::vec4 pack(const glm::vec3& v) { return glm::vec4(v, 0.0f); }
glm::vec4 pack(const glm::vec4& v) { return v; }
glm::vec4 pack(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }

glm::quat unpackQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

template <class Value>
Value unpack(const glm::vec4& v) {
    if constexpr (std::is_same_v<Value, float>) return v.x;
    else if constexpr (std::is_same_v<Value, glm::quat>) return unpackQuat(v);
    else return Value(v);
}

glm::quat fromEulerDegrees(const glm::vec3& degrees) { return glm::quat(glm::radians(degrees)); }

// q^n by squaring: a few products even for a forever loop skipped over millions of times.
glm::quat power(glm::quat q, std::int64_t n) {
    glm::quat result(1.0f, 0.0f, 0.0f, 0.0f);
    while (n > 0) {
        if (n & 1) result = glm::normalize(result * q);
        q = glm::normalize(q * q);
        n >>= 1;
    }
    return result;
}

float wrapDegrees(float degrees) { return std::remainder(degrees, 360.0f); }

float wrappedDistance(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = a - b;
    return std::fabs(wrapDegrees(d.x)) + std::fabs(wrapDegrees(d.y)) + std::fabs(wrapDegrees(d.z));
}

// A rotation has two XYZ Euler decompositions; take the one nearer the goal so that a
// literal interpolation towards the goal does not swing through a needless half turn.
glm::vec3 eulerDegreesNear(const glm::quat& rotation, const glm::vec3& goal) {
    glm::vec3 a = glm::degrees(glm::eulerAngles(rotation));
    glm::vec3 b(wrapDegrees(a.x + 180.0f), wrapDegrees(180.0f - a.y), wrapDegrees(a.z + 180.0f));
    return wrappedDistance(b, goal) < wrappedDistance(a, goal) ? b : a;
}

// Height of the hops at raw time t: parabolas of peak 1, touching 0 between hops.
float hopHeight(float t, int hops) {
    float u = t * static_cast<float>(hops);
    float f = u - std::floor(u);
    return 4.0f * f * (1.0f - f);
}

// A swing that starts towards +amount, decays to nothing at t = 1, and whose backward
// half-swings are scaled by elasticity.
float punchSwing(float t, int swings, float elasticity) {
    constexpr float kTwoPi = 6.28318530717959f;
    float wave = std::sin(t * static_cast<float>(swings) * kTwoPi);
    if (wave < 0.0f) wave *= elasticity;
    return wave * (1.0f - t);
}

}  // namespace

TweenCalls& callsOf(TweenRecord& record) {
    if (!record.calls) record.calls = std::make_unique<TweenCalls>();
    return *record.calls;
}

bool isTargetAlive(const TweenRecord& record) {
    if (!record.checksAlive) return true;
    return std::visit([](const auto& c) { return c.alive(); }, record.calls->channel);
}

glm::vec4 readRecord(const TweenRecord& record) {
    if (record.value) {
        switch (record.kind) {
            case ValueKind::Float: return pack(*static_cast<const float*>(record.value));
            case ValueKind::Vec2: return pack(*static_cast<const glm::vec2*>(record.value));
            case ValueKind::Vec3: return pack(*static_cast<const glm::vec3*>(record.value));
            case ValueKind::Color: return pack(*static_cast<const glm::vec4*>(record.value));
            case ValueKind::Rotation: return pack(*static_cast<const glm::quat*>(record.value));
        }
    }
    return std::visit(
        [](const auto& c) {
            assert(c.get && "A tween channel needs a get function to read its start value.");
            return pack(c.get());
        },
        record.calls->channel);
}

void startRecord(TweenRecord& record, const glm::vec4& current) {
    record.from = current;
    record.to = record.goal;
    if (record.shape == TweenShape::Slerp) {
        record.to = pack(fromEulerDegrees(glm::vec3(record.goal)));
    } else if (record.shape == TweenShape::EulerLerp) {
        glm::vec3 start = eulerDegreesNear(unpackQuat(current), glm::vec3(record.goal));
        record.from = glm::vec4(start, 0.0f);
    }
    record.started = true;
}

glm::vec4 sampleShape(const TweenRecord& record, float t, float k) {
    switch (record.shape) {
        case TweenShape::Lerp: return glm::mix(record.from, record.to, k);  // sampleRecord's own
        case TweenShape::Slerp: {
            // Exact at the ends; back and elastic eases go past them and overshoot the turn.
            if (k == 0.0f) return record.from;
            if (k == 1.0f) return record.to;
            glm::quat q = glm::slerp(unpackQuat(record.from), unpackQuat(record.to), k);
            return pack(glm::normalize(q));
        }
        case TweenShape::EulerLerp: return pack(fromEulerDegrees(glm::vec3(glm::mix(record.from, record.to, k))));
        case TweenShape::LocalTurn: return pack(unpackQuat(record.from) * fromEulerDegrees(glm::vec3(record.to) * k));
        case TweenShape::Punch: return record.from + record.to * punchSwing(k, record.shapeCount, record.shapeParam);
        case TweenShape::Jump: {
            glm::vec4 value = glm::mix(record.from, record.to, k);
            value.y += record.shapeParam * hopHeight(t, record.shapeCount);
            return value;
        }
    }
    return record.from;
}

void writeThroughChannel(const TweenRecord& record, const glm::vec4& value) {
    std::visit([&](auto& c) { c.set(unpack<std::decay_t<decltype(c.get())>>(value)); }, record.calls->channel);
}

void shiftIncrementalLoops(TweenRecord& record, std::int64_t loops) {
    if (loops <= 0) return;
    switch (record.shape) {
        case TweenShape::Lerp:
        case TweenShape::EulerLerp:
        case TweenShape::Jump: {
            glm::vec4 change = record.to - record.from;
            glm::vec4 start = record.from;
            record.from = start + change * static_cast<float>(loops);
            record.to = start + change * static_cast<float>(loops + 1);
            break;
        }
        case TweenShape::Slerp: {
            // The loop's turn, applied on the world side: after n loops from = step^n * from.
            glm::quat from = unpackQuat(record.from);
            glm::quat step = glm::normalize(unpackQuat(record.to) * glm::inverse(from));
            glm::quat moved = glm::normalize(power(step, loops) * from);
            record.from = pack(moved);
            record.to = pack(glm::normalize(step * moved));
            break;
        }
        case TweenShape::LocalTurn:
            record.from = pack(glm::normalize(unpackQuat(record.from) * power(fromEulerDegrees(glm::vec3(record.to)), loops)));
            break;
        case TweenShape::Punch: break;  // a punch always settles on its start; repeating it is a Restart
    }
}

}  // namespace engine
