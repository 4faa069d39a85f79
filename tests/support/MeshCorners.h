// forEachMeshCorner: the corners of the unit box of every enabled mesh under an entity (active
// entities only), each placed in the world by its entity. The layout tests project these to
// see where a thing can be on the screen, and how low it reaches in the world.
//
//   forEachMeshCorner(root, [&](const glm::vec3& corner) { lowest = std::min(lowest, corner.y); });
#pragma once

#include <cstddef>
#include <functional>

#include <glm/glm.hpp>

#include "platform/core/Components.h"
#include "platform/core/Entity.h"

namespace morsela::testing {

template <class Seen>
void forEachMeshCorner(const engine::Entity& root, Seen&& seen) {
    std::function<void(const engine::Entity&)> visit = [&](const engine::Entity& e) {
        if (!e.activeSelf()) return;
        if (const engine::MeshRenderer* mesh = e.get<engine::MeshRenderer>(); mesh && mesh->enabled) {
            const glm::mat4 m = e.worldMatrix();
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec3 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
                seen(glm::vec3(m * glm::vec4(local, 1.0f)));
            }
        }
        for (std::size_t i = 0; i < e.childCount(); ++i) visit(*e.child(i));
    };
    visit(root);
}

}  // namespace morsela::testing
