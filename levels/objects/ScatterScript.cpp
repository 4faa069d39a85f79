/*
 * At each fixed step, walks the entity's descendants at `depth` and throws those whose body is no
 * longer kinematic. Clearing that flag is the whole signal; the ids in `thrown_` keep a piece from
 * being squashed and launched twice.
 */
#include "levels/objects/ScatterScript.h"

#include <algorithm>

namespace morsela {

using namespace engine;

// `level` starts at 1, so a depth of 2 collects grandchildren; a depth below 1 collects nothing.
void ScatterScript::collect(Entity& e, int level, std::vector<Entity*>& out) const {
    for (size_t i = 0; i < e.childCount(); ++i) {
        Entity* child = e.child(i);
        if (level == depth) out.push_back(child);
        else collect(*child, level + 1, out);
    }
}

// Before the physics step: the pieces let go since the last step get their throw.
void ScatterScript::fixedUpdate() {
    pieces_.clear();
    collect(entity(), 1, pieces_);
    const glm::vec3 from = glm::vec3(entity().worldMatrix() * glm::vec4(centre, 1.0f));
    Random& random = world().random();
    for (Entity* piece : pieces_) {
        RigidBody* body = piece->get<RigidBody>();
        if (!body || body->isKinematic) continue;
        if (std::find(thrown_.begin(), thrown_.end(), piece->id()) != thrown_.end()) continue;
        thrown_.push_back(piece->id());
        if (squash != 1.0f) {
            glm::vec3 at = piece->worldPosition();
            // With ground 0 and squash 0.25, a piece at height 2 moves to 0.5.
            at.y = ground + (at.y - ground) * squash;
            piece->setWorldPosition(at);
            piece->localScale.y *= squash;
        }
        glm::vec3 out = piece->worldPosition() - from;
        out.y = 0.0f;
        // A piece right above or below the centre has no outward direction, so a random one is
        // drawn; the fixed one after it keeps normalize() from dividing by zero.
        if (glm::length(out) < 1e-3f) out = {random.range(-1.0f, 1.0f), 0.0f, random.range(-1.0f, 1.0f)};
        if (glm::length(out) < 1e-3f) out = {1.0f, 0.0f, 0.0f};
        body->setVelocity(glm::normalize(out) * speed + glm::vec3(0.0f, lift, 0.0f));
        body->setAngularVelocity(glm::vec3(random.range(-spin, spin), random.range(-spin, spin), random.range(-spin, spin)));
        if (burst && thrown_.size() == 1) burst->play();
    }
}

const BehaviourType& ScatterScript::Type() {
    using S = ScatterScript;
    static const auto type = BehaviourType::make<S>(
        "ScatterScript",
        {field("depth", &S::depth), field("centre", &S::centre), field("speed", &S::speed), field("lift", &S::lift),
         field("spin", &S::spin), field("squash", &S::squash), field("ground", &S::ground), field("burst", &S::burst)},
        {});
    return type;
}

}  // namespace morsela
