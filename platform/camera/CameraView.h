// The main camera's view of the world, in the reference screen (1080 x 1920 canvas units, y up):
// where a world point shows on screen, and which world point or ray lies under a screen point.
//
//   const CameraView camera = CameraView::of(world);     // the first active entity with a Camera
//   if (auto at = camera.worldToScreen(e.worldPosition())) ...   // nothing when behind it
//   glm::vec3 p = camera.screenToWorld(pointer, 6.0f);   // 6 m along the view axis
//
// A World with no active camera gives a view that is not valid: it places nothing on screen.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/core/World.h"

namespace engine {

struct CameraView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    bool valid = false;

    static CameraView of(const World& world);                      // the first active entity with a Camera
    std::optional<glm::vec2> worldToScreen(glm::vec3 p) const;     // nothing when behind the camera
    glm::vec3 screenToWorld(glm::vec2 screen, float depth) const;  // depth: distance along the view axis
    void screenRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const;
};

}  // namespace engine
