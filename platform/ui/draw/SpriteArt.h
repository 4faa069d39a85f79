#pragma once
// The recipes of the procedural sprites: each paints white/grey shapes into its own canvas.
// Most stay grey so that an image's colour tints them; a few pictures (the house ads) carry
// their own colours by mapping grey through a ramp from `dark` (grey 0) to `light` (grey 1).

#include "platform/ui/draw/SpritePainter.h"

#include <vector>

namespace engine::sprite {

struct Recipe {
    const char* name;
    int width, height;  // canvas pixels
    float border;       // 9-slice border in canvas pixels; 0 = not 9-slice
    void (*paint)(Canvas& canvas);
    glm::vec3 dark{0.0f};
    glm::vec3 light{1.0f};
};

const std::vector<Recipe>& recipes();

}  // namespace engine::sprite
