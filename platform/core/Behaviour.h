// Behaviour: game code attached to an entity, called by the frame loop.
//
// Every behaviour declares, by hand, one table of the fields that scene data may fill and the
// operations that buttons, timed calls and messages may call by name:
//
//   class Lamp : public engine::Behaviour {
//   public:
//       float speed = 1.0f;
//       engine::Ref<engine::Entity> bulb;
//       void Toggle();
//       void SetColour(const std::string& name);
//       static const engine::BehaviourType& Type();
//       const engine::BehaviourType& type() const override { return Type(); }
//   };
//
//   const engine::BehaviourType& Lamp::Type() {
//       static const auto type = engine::BehaviourType::make<Lamp>("Lamp",
//           {engine::field("speed", &Lamp::speed), engine::field("bulb", &Lamp::bulb)},
//           {engine::operation("Toggle", &Lamp::Toggle), engine::operation("SetColour", &Lamp::SetColour)});
//       return type;
//   }
//
// Hooks, in the order the frame loop calls them: onCreate (when first active), onEnable, start
// (once, before the first step or frame), fixedUpdate (every physics step) with the contact
// hooks after it, pointer hooks, update (every frame), onDisable, onDestroy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Handle.h"
#include "platform/loop/Routine.h"

namespace engine {

class Entity;
class World;
class Behaviour;

struct OperationInfo {
    std::string name;
    bool takesArgument = false;
    std::function<void(Behaviour&, const std::string&)> call;
};

template <class C>
OperationInfo operation(const char* name, void (C::*member)()) {
    return OperationInfo{name, false, [member](Behaviour& b, const std::string&) { (static_cast<C&>(b).*member)(); }};
}
template <class C>
OperationInfo operation(const char* name, void (C::*member)(const std::string&)) {
    return OperationInfo{name, true, [member](Behaviour& b, const std::string& arg) { (static_cast<C&>(b).*member)(arg); }};
}

class BehaviourType {
public:
    template <class C>
    static BehaviourType make(const char* name, std::vector<FieldInfo> fields, std::vector<OperationInfo> operations) {
        BehaviourType t;
        t.name = name;
        t.create = [] { return std::unique_ptr<Behaviour>(new C()); };
        t.object = [](Behaviour& b) -> void* { return static_cast<C*>(&b); };
        t.fields = std::move(fields);
        t.operations = std::move(operations);
        // A class that does not declare its own update names Behaviour's, which does nothing;
        // the frame loop then leaves it out of that hook's walk.
        t.hasUpdate = !std::is_same_v<decltype(&C::update), void (Behaviour::*)()>;
        t.hasFixedUpdate = !std::is_same_v<decltype(&C::fixedUpdate), void (Behaviour::*)()>;
        return t;
    }

    const FieldInfo* findField(std::string_view n) const;
    const OperationInfo* findOperation(std::string_view n) const;

    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::function<void*(Behaviour&)> object;  // the behaviour as its own class, for field access
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    bool hasUpdate = true;       // overrides update (or may: a type not made by make)
    bool hasFixedUpdate = true;  // overrides fixedUpdate
};

// Behaviour types by name, filled by the program before any scene loads.
class BehaviourRegistry {
public:
    static void add(const BehaviourType& type);
    static const BehaviourType* find(std::string_view name);
};

class Behaviour {
public:
    virtual ~Behaviour() = default;
    virtual const BehaviourType& type() const = 0;

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onDestroy() {}
    // Pointer pressed on this entity's collider, held and moved, and released.
    virtual void onPointerDown() {}
    virtual void onPointerDrag() {}
    virtual void onPointerUp() {}
    // Contacts reported after a physics step; `other` is the other collider's entity.
    virtual void onTriggerEnter(Entity& /*other*/) {}
    virtual void onTriggerStay(Entity& /*other*/) {}
    virtual void onTriggerExit(Entity& /*other*/) {}
    virtual void onCollisionEnter(Entity& /*other*/) {}

    Entity& entity() const;
    EntityId entityId() const { return entity_; }
    World& world() const;
    uint32_t serial() const { return serial_; }  // unique for the life of the process

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Runs this behaviour's operation `name` after `delaySeconds` of game time. The name must
    // be in its operation table; an unknown name is reported and nothing is scheduled.
    void invoke(std::string_view name, float delaySeconds);
    // Runs a routine owned by this behaviour: it runs now up to its first wait.
    void startRoutine(Routine routine);
    // Removes this behaviour from its entity at the end of the frame.
    void destroySelf();

private:
    friend class World;
    friend Behaviour* lookupBehaviour(EntityId id, uint32_t serial);
    friend class Entity;
    World* world_ = nullptr;
    EntityId entity_;
    uint32_t serial_ = 0;
    bool enabled_ = true;
    bool created_ = false;        // onCreate has run
    bool started_ = false;        // start has run
    bool enabledCalled_ = false;  // onEnable has run more recently than onDisable
    bool destroyed_ = false;
};

}  // namespace engine
