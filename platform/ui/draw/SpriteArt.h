#pragma once
// The recipes of the procedural sprites: each paints white/grey shapes into its own canvas.

#include "platform/ui/draw/SpritePainter.h"

#include <vector>

namespace engine::sprite {

struct Recipe {
    const char* name;
    int width, height;     // canvas pixels
    float border;          // 9-slice border in canvas pixels; 0 = not 9-slice
    void (*paint)(Canvas& canvas);
};

const std::vector<Recipe>& recipes();

}  // namespace engine::sprite
