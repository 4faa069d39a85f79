// BlendFollow: makes a part of a cut object open together with the object's body.
//
// A part with a DeformableMesh of its own copies the body's blend weight onto it every frame,
// so that it splits with the body. A part without one rides, unsplit, on the half of the body
// it sits on: it keeps to the point of the body's surface it started on and tips with it, like
// a cherry on one side of a cake being cut.
//
// `source` is the body's deformable mesh; left empty it is child 0 of the nearest ancestor that
// has a deformable mesh there (the candidate object this part belongs to).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/World.h"

namespace morsela {

class BlendFollow : public engine::Behaviour {
public:
    engine::Ref<engine::DeformableMesh> source;

    void start() override;
    void update() override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    void ride(const engine::Entity& body, float weight);
    // Where the anchor is at this weight, in the world `toWorld` leads to, and the tilt of the
    // body's surface there.
    void place(const glm::mat4& toWorld, float weight, glm::vec3& at, glm::quat& tilt) const;

    bool riding = false;
    glm::vec3 anchor{0.0f}, anchorOpen{0.0f};        // in the body's unit mesh space: closed and opened
    glm::vec3 above{0.0f}, aboveOpen{0.0f};          // a point just above the anchor, for the tilt
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};  // relative to the body

    // A part rides a still body on most frames: the last ride beside a sibling body is kept
    // with the exact inputs it came from and given again while they are the same bit for bit,
    // which are the very bits the sums would give.
    struct Kept {
        bool known = false;
        float weight = 0.0f;
        glm::mat4 parentMatrix{1.0f};
        glm::quat parentRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::mat4 bodyLocal{1.0f};
        glm::quat bodyRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Kept kept;
};

}  // namespace morsela
