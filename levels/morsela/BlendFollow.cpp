#include "levels/morsela/BlendFollow.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SameBits.h"
#include "platform/render/Render.h"

namespace morsela {

using namespace engine;

namespace {

constexpr float kProbe = 0.01f;  // unit mesh units between the anchor and the point above it

// The body this part belongs to: child 0 of the nearest ancestor whose child 0 can be cut.
Ref<DeformableMesh> bodyOf(const Entity& part) {
    for (Entity* e = part.parent(); e; e = e->parent())
        if (Entity* first = e->child(0); first && first != &part && first->get<DeformableMesh>())
            return Ref<DeformableMesh>(first->id());
    return {};
}

// Where the split takes a point of the body's unit mesh: the point goes with its half.
glm::vec3 opened(const glm::vec3& p) {
    MeshData probe;
    for (glm::vec3 corner : {p, p + glm::vec3(0.0f, 0.0f, kProbe), p + glm::vec3(0.0f, kProbe, kProbe)})
        probe.vertices.push_back({corner, glm::vec3(0.0f, 1.0f, 0.0f)});
    probe.indices = {0, 1, 2};
    const BlendMesh blend = makeBlendMesh(probe, Deformation::Split);
    for (size_t i = 0; i < blend.base.vertices.size(); ++i)
        if (blend.base.vertices[i].position == p) return blend.target.vertices[i].position;
    return p;
}

}  // namespace

void BlendFollow::start() {
    kept.known = false;
    if (!source) source = bodyOf(entity());
    const Entity* body = source.entity();
    if (!body) {
        warn(entity().path() +
             ": BlendFollow: no source to follow (set \"source\", or make this part a sibling of a cut body)");
        return;
    }
    riding = entity().get<DeformableMesh>() == nullptr;
    if (!riding) return;
    const glm::mat4 toMesh = glm::inverse(body->worldMatrix());
    anchor = glm::vec3(toMesh * glm::vec4(entity().worldPosition(), 1.0f));
    above = anchor + glm::vec3(0.0f, kProbe, 0.0f);
    anchorOpen = opened(anchor);
    aboveOpen = opened(above);
    restRotation = glm::inverse(body->worldRotation()) * entity().worldRotation();
}

void BlendFollow::update() {
    const DeformableMesh* body = source.get();
    if (!body) return;
    if (!riding) {
        if (DeformableMesh* own = entity().get<DeformableMesh>()) own->blendWeight = body->blendWeight;
        return;
    }
    ride(*source.entity(), body->blendWeight);
}

void BlendFollow::ride(const Entity& body, float weight) {
    // A part is nearly always the body's sibling: the parent's world transform is then worked
    // out once here, not once for the body and again for each of the part's own setters. The
    // sums are the same as Entity's world functions do, so the results are too.
    Entity& self = entity();
    const Entity* parent = self.parent();
    const bool sibling = parent && body.parent() == parent;
    if (!sibling) {
        const glm::mat4 toWorld = body.worldMatrix();
        glm::vec3 at;
        glm::quat tilt;
        place(toWorld, weight, at, tilt);
        self.setWorldPosition(at);
        self.setWorldRotation(tilt * body.worldRotation() * restRotation);
        return;
    }
    const glm::mat4 parentMatrix = parent->worldMatrix();
    const glm::quat parentRotation = parent->worldRotation();
    const glm::mat4 bodyLocal = body.localMatrix();
    if (!(kept.known && sameBits(kept.weight, weight) && sameBits(kept.parentMatrix, parentMatrix) &&
          sameBits(kept.parentRotation, parentRotation) && sameBits(kept.bodyLocal, bodyLocal) &&
          sameBits(kept.bodyRotation, body.localRotation))) {
        glm::vec3 at;
        glm::quat tilt;
        place(parentMatrix * bodyLocal, weight, at, tilt);
        kept.position = glm::vec3(glm::inverse(parentMatrix) * glm::vec4(at, 1.0f));
        kept.rotation = glm::inverse(parentRotation) * (tilt * (parentRotation * body.localRotation) * restRotation);
        kept.weight = weight;
        kept.parentMatrix = parentMatrix;
        kept.parentRotation = parentRotation;
        kept.bodyLocal = bodyLocal;
        kept.bodyRotation = body.localRotation;
        kept.known = true;
    }
    // Written every frame all the same: other code may have moved the part since.
    self.localPosition = kept.position;
    self.localRotation = kept.rotation;
}

void BlendFollow::place(const glm::mat4& toWorld, float weight, glm::vec3& at, glm::quat& tilt) const {
    // The renderer moves each vertex of the body straight from its place towards the opened
    // one by this factor; the anchor does the same, so it stays on the body's surface.
    const float f = blendFactor(Deformation::Split, weight);
    at = glm::vec3(toWorld * glm::vec4(glm::mix(anchor, anchorOpen, f), 1.0f));
    const glm::vec3 up = glm::vec3(toWorld * glm::vec4(glm::mix(above, aboveOpen, f), 1.0f)) - at;
    const glm::vec3 restUp = glm::vec3(toWorld * glm::vec4(above - anchor, 0.0f));
    tilt = glm::quat{1.0f, 0.0f, 0.0f, 0.0f};
    const glm::vec3 axis = glm::cross(restUp, up);
    if (glm::length(axis) > 1e-9f)
        tilt = glm::angleAxis(std::atan2(glm::length(axis), glm::dot(restUp, up)), glm::normalize(axis));
}

const BehaviourType& BlendFollow::Type() {
    static const auto type = BehaviourType::make<BlendFollow>("BlendFollow", {field("source", &BlendFollow::source)}, {});
    return type;
}

}  // namespace morsela
