// StringDrag: one cord of the rope level (scene "14"). The player presses its handle and drags
// it within a box; every frame that reaches further from the start than before makes one step
// of the pull: the cord stretches, the chosen plate's own rope first tightens (blend weight)
// and then shortens while the plate comes forward to `origin`. Either rope's limit completes
// the pull (RopeSceneHandler::Complete). The first ten drag frames of a cord do nothing.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class RopeSceneHandler;

class StringDrag : public engine::Behaviour {
public:
    engine::Ref<RopeSceneHandler> h;
    engine::Ref<engine::Entity> scalableObject;  // the cord's mesh: stretched, coloured, bent
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    glm::vec3 screenPoint{0.0f};  // the handle on screen at the press; z is its depth
    glm::vec3 offset{0.0f};
    glm::vec3 pos{0.0f};
    float oldDist = 0.0f;  // furthest from the start in this hold
    glm::vec3 startPos{0.0f};
    bool isDrag = false;
    bool canClick = false;
    int dragCounter = 0;  // drag frames since start, never reset

    void start() override;
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    void claimPull();
    void pullStep();
    bool claimed_ = false;
};

}  // namespace morsela
