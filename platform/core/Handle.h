// Generation-checked ids and the typed handles built on them.
//
// An EntityId is a slot index plus the generation of the entity living in it. Index 0 is never
// used, so a zero id is null. When an entity is destroyed its slot's generation moves on, and
// every id that still names the old generation reads as dead.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct EntityId {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    bool operator==(const EntityId&) const = default;
    uint64_t key() const { return (uint64_t(generation) << 32) | index; }
};

}  // namespace engine

template <>
struct std::hash<engine::EntityId> {
    size_t operator()(const engine::EntityId& id) const noexcept { return std::hash<uint64_t>()(id.key()); }
};
