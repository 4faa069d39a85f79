// Ref<T>: a handle to an entity, a component or a behaviour that reads as null once its
// target is gone. Behaviours keep Refs in their fields, never raw pointers.
//
//   Ref<Entity> button;            // filled from scene data: "/Canvas/Button"
//   Ref<SoundSource> cutSfx;       // the SoundSource on the entity named by the path
//   Ref<GameManager> g;            // a behaviour of that type on the entity
//   if (button) button->setActive(false);
#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>

#include "platform/core/Entity.h"

namespace engine {

class Behaviour;

// The entity in that slot if it still lives, else nullptr. Looks in the active world.
Entity* lookupEntity(EntityId id);
Behaviour* lookupBehaviour(EntityId id, uint32_t serial);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(EntityId id, uint32_t serial = 0) : id_(id), serial_(serial) {}

    // The handle of a live target.
    static Ref to(const T& target) {
        if constexpr (std::is_same_v<T, Entity>) {
            return Ref(target.id());
        } else {
            return Ref(target.entityId(), target.serial());
        }
    }

    T* get() const {
        if constexpr (std::is_same_v<T, Entity>) {
            return entity();
        } else if constexpr (std::is_base_of_v<Behaviour, T>) {
            return dynamic_cast<T*>(lookupBehaviour(id_, serial_));
        } else {
            Entity* e = entity();
            return e ? e->template get<T>() : nullptr;
        }
    }
    T* operator->() const {
        T* p = get();
        assert(p && "This Ref is null or its target was destroyed; check it before use.");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    EntityId entityId() const { return id_; }
    // The entity that carries the target (for a component or behaviour Ref).
    Entity* entity() const {
        Entity* e = lookupEntity(id_);
        return e && !e->isDestroyed() ? e : nullptr;
    }
    bool operator==(const Ref& o) const { return id_ == o.id_ && serial_ == o.serial_; }

private:
    EntityId id_;
    uint32_t serial_ = 0;  // behaviours only: which behaviour of the entity
};

}  // namespace engine
