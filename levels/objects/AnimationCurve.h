// AnimationCurve: a value over time, drawn in scene data as keys of (time, value), straight
// lines between them and flat beyond the first and the last:
//
//   "curve": {"keys": [[0, 0.3], [0.4, 0.12], [1, 0]]}
//   float strength = curve.evaluate(0.5f);
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Fields.h"

namespace morsela {

struct AnimationCurve {
    std::vector<glm::vec2> keys;  // (time, value), in rising time

    float evaluate(float time) const {
        if (keys.empty()) return 0.0f;
        if (time <= keys.front().x) return keys.front().y;
        for (size_t i = 1; i < keys.size(); ++i) {
            const glm::vec2 a = keys[i - 1], b = keys[i];
            if (time > b.x) continue;
            const float span = b.x - a.x;
            return span > 0.0f ? glm::mix(a.y, b.y, (time - a.x) / span) : b.y;
        }
        return keys.back().y;
    }

    static const std::vector<engine::FieldInfo>& Fields() {
        static const std::vector<engine::FieldInfo> fields{engine::field("keys", &AnimationCurve::keys)};
        return fields;
    }
};

}  // namespace morsela
