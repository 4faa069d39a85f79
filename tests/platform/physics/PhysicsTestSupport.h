#pragma once
// Small scenes shared by the physics tests. Units: metres, seconds, kilograms.

#include "platform/physics/Physics.h"

#include <string>
#include <vector>

namespace physics_test {

constexpr float kStep = 0.02f;

// A static 10 x 1 x 10 box whose top face is the plane y = 0.
inline engine::BodyDesc floorDesc(uint64_t userId) {
    engine::BodyDesc floor;
    floor.userId = userId;
    floor.shape.size = {10.0f, 1.0f, 10.0f};
    floor.pose.position = {0.0f, -0.5f, 0.0f};
    return floor;
}

inline engine::BodyDesc ballDesc(uint64_t userId, glm::vec3 position, float radius = 0.5f) {
    engine::BodyDesc ball;
    ball.userId = userId;
    ball.motion = engine::MotionKind::Dynamic;
    ball.shape.kind = engine::ShapeKind::Sphere;
    ball.shape.radius = radius;
    ball.pose.position = position;
    return ball;
}

inline engine::BodyDesc boxDesc(uint64_t userId, glm::vec3 position, glm::vec3 size,
                                engine::MotionKind motion = engine::MotionKind::Static) {
    engine::BodyDesc box;
    box.userId = userId;
    box.motion = motion;
    box.shape.size = size;
    box.pose.position = position;
    return box;
}

inline int countEvents(const std::vector<engine::ContactEvent>& events, engine::ContactKind kind) {
    int count = 0;
    for (const engine::ContactEvent& event : events) count += event.kind == kind ? 1 : 0;
    return count;
}

// One letter per event of a step: E enter, S stay, X exit, C collision enter.
inline std::string eventLetters(const std::vector<engine::ContactEvent>& events) {
    std::string letters;
    for (const engine::ContactEvent& event : events) {
        switch (event.kind) {
            case engine::ContactKind::TriggerEnter: letters += 'E'; break;
            case engine::ContactKind::TriggerStay: letters += 'S'; break;
            case engine::ContactKind::TriggerExit: letters += 'X'; break;
            case engine::ContactKind::CollisionEnter: letters += 'C'; break;
        }
    }
    return letters;
}

}  // namespace physics_test
