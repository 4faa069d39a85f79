/*
 * Looks up behaviour types, fields and operations by name, and passes a behaviour's own requests
 * on to its world, which holds the scheduler and the entities. Lookups return null for an unknown
 * name.
 */
#include "platform/core/Behaviour.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

const FieldInfo* BehaviourType::findField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* BehaviourType::findOperation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

static std::map<std::string, const BehaviourType*, std::less<>>& registry() {
    static std::map<std::string, const BehaviourType*, std::less<>> types;
    return types;
}

// Keeps the address, not a copy, so the type must live as long as lookups go on. A second type of
// the same name replaces the first.
void BehaviourRegistry::add(const BehaviourType& type) { registry()[type.name] = &type; }

const BehaviourType* BehaviourRegistry::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

Entity& Behaviour::entity() const {
    Entity* e = world_->get(entity_);
    assert(e && "A behaviour outlived its entity; the world removes them together.");
    return *e;
}

World& Behaviour::world() const { return *world_; }

void Behaviour::setEnabled(bool enabled) {
    // Setting the current value again must not notify the world.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world_->structureChanged();
    world_->updateEnabledState(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    Entity* e = world_->get(entity_);
    return enabled_ && !destroyed_ && e && e->activeInHierarchy();
}

void Behaviour::invoke(std::string_view name, float delaySeconds) {
    const OperationInfo* op = type().findOperation(name);
    if (!op) {
        warn(type().name + " has no operation \"" + std::string(name) + "\" to invoke");
        return;
    }
    // The delayed call holds a reference by id and serial instead of `this`, so it does nothing if
    // the behaviour is gone by then. The name is copied because the view's text may not last that
    // long.
    Ref<Behaviour> self(entity_, serial_);
    std::string opName(name);
    world_->scheduler().callLater(serial_, delaySeconds, [self, opName] {
        if (Behaviour* b = self.get()) b->world().callOperation(*b, opName);
    });
}

void Behaviour::startRoutine(Routine routine) {
    World::CallScope scope(*world_, this);
    world_->scheduler().start(serial_, std::move(routine));
}

void Behaviour::destroySelf() { world_->destroyBehaviour(*this); }

}  // namespace engine
