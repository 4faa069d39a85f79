// Entity: a named object of a scene with a transform, components and behaviours.
//
//   Entity& lid = world.createEntity("Lid", box.id());
//   lid.localPosition = {0, 1, 0};
//   lid.add<Collider>().isTrigger = true;
//   if (auto* mesh = lid.get<MeshRenderer>()) mesh->enabled = false;
//   lid.setParent(world.get(other), /*keepWorld=*/true);
//
// Entities live in the World's slots; hold them by EntityId or Ref<Entity>, never by pointer.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "platform/core/Components.h"
#include "platform/core/Handle.h"

namespace engine {

class Behaviour;
class World;

class Entity {
public:
    Entity(World& world, EntityId id, std::string name);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    EntityId id() const { return id_; }
    World& world() const { return *world_; }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool persistent = false;  // survives scene loads
    // The scene data it was made from, for spawning copies: its node in the loaded scene's
    // document, which every entity of that scene shares (null when not made from data).
    std::shared_ptr<const nlohmann::json> templateData;

    // ---- activity
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);  // calls onEnable/onDisable of the behaviours that change
    bool isDestroyed() const { return destroyed_; }

    // ---- transform (local to the parent; rotation as a quaternion, euler helpers in degrees)
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 localEuler() const;
    void setLocalEuler(glm::vec3 degrees);
    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;
    glm::vec3 worldPosition() const;
    glm::quat worldRotation() const;
    glm::vec3 lossyScale() const;
    void setWorldPosition(glm::vec3 p);
    void setWorldRotation(glm::quat q);

    Entity* parent() const;
    const std::vector<EntityId>& childIds() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Entity* child(size_t i) const;                   // nullptr when out of range
    Entity* findChild(std::string_view name) const;  // direct child by name
    std::string path() const;                        // "/Canvas/LeftButton"
    // Moves under `newParent` (nullptr: to the scene root), appended last. With keepWorld the
    // world placement is unchanged; otherwise the local values are kept.
    void setParent(Entity* newParent, bool keepWorld = true);

    // ---- components
    template <class C>
    C* get() const {
        return static_cast<C*>(components_[size_t(C::kind)].get());
    }
    template <class C>
    C& add();
    template <class C>
    void remove() {
        if (!components_[size_t(C::kind)]) return;
        components_[size_t(C::kind)].reset();
        componentsChanged();
    }
    bool has(ComponentKind k) const { return components_[size_t(k)] != nullptr; }
    // The component of kind `k` as untyped data, or nullptr: for tools that go through the
    // component field tables (componentFields(k)) rather than the types.
    void* component(ComponentKind k) const { return components_[size_t(k)].get(); }

    // ---- behaviours
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    Behaviour& addBehaviour(std::unique_ptr<Behaviour> b);
    template <class B>
    B* behaviour() const;  // the first of that type, enabled or not

private:
    friend class World;
    friend Behaviour* lookupBehaviour(EntityId id, uint32_t serial);
    struct ComponentDeleter {
        ComponentKind kind;
        void operator()(void* p) const;
    };
    using ComponentPtr = std::unique_ptr<void, ComponentDeleter>;
    void componentsChanged();  // tells the world, whose live lists follow components
    const glm::mat4& memoLocal() const;
    const glm::mat4& memoWorld() const;
    const glm::quat& memoRotation() const;
    const glm::mat4& worldInverse() const;

    // The transform sums are asked for many times a frame (physics, followers, drawing) with
    // the same inputs; each result is kept with the exact inputs it came from and given again
    // while they are the same bit for bit, which gives the very bits the sum would. The local
    // fields stay plain members any code may write: they are compared, never trusted.
    struct TransformMemo {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        glm::mat4 local{1.0f};
        glm::mat4 parentWorld{1.0f};
        glm::mat4 world{1.0f};
        glm::mat4 inverseOf{1.0f};
        glm::mat4 inverse{1.0f};
        glm::quat parentRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat rotationLocal{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool localKnown = false;
        bool worldKnown = false;  // world = parentWorld * local, for the local above
        bool inverseKnown = false;
        bool rotationKnown = false;
    };
    mutable TransformMemo memo_;

    World* world_;
    EntityId id_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    mutable bool activeKept_ = false;           // activeInHierarchy's last answer,
    mutable uint64_t activeAt_ = ~uint64_t(0);  // at this structure version of the world
    EntityId parent_;
    std::vector<EntityId> children_;
    std::array<ComponentPtr, size_t(ComponentKind::Count)> components_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

template <class C>
C& Entity::add() {
    auto& slot = components_[size_t(C::kind)];
    if (!slot) {
        slot = ComponentPtr(new C(), ComponentDeleter{C::kind});
        componentsChanged();
    }
    return *static_cast<C*>(slot.get());
}

template <class B>
B* Entity::behaviour() const {
    for (auto& b : behaviours_)
        if (auto* typed = dynamic_cast<B*>(b.get())) return typed;
    return nullptr;
}

}  // namespace engine
