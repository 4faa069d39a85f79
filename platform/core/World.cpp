/*
 * Keeps entities in generation-checked slots and runs the life of their behaviours. Changes to the
 * tree call structureChanged(), and the live lists that the update walks use are rebuilt when that
 * version has moved. Destruction takes two steps: destroy() marks and queues, then
 * flushDestroyed() runs the last hooks and frees the slots. Since hooks may change the tree, the
 * enable, update and start loops gather Refs beforehand and look each one up again before its
 * call.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace engine {

static World* gActive = nullptr;

// Worlds stack: the newest is the one Refs look into, and the destructor puts the previous one
// back, so worlds must end in reverse order of creation.
World::World() : tweens_(std::make_unique<TweenEngine>()) {
    previousActive_ = gActive;
    gActive = this;
    slots_.resize(1);  // slot 0 stays empty so that a zero id is null
    scheduler_.setDispatch([this](OwnerId owner, const std::function<void()>& fn) {
        auto it = owners_.find(uint32_t(owner));
        Behaviour* b = it == owners_.end() ? nullptr : lookupBehaviour(it->second, uint32_t(owner));
        CallScope scope(*this, b);
        fn();
    });
}

World::~World() {
    // Callbacks end before the entities they may point at, and gActive is restored last so that
    // Refs used during the teardown still look in this world.
    scheduler_.endAll();
    tweens_->killAll();
    for (auto& s : slots_) s.entity.reset();
    gActive = previousActive_;
}

World& World::active() {
    assert(gActive && "No world exists yet; create one before using entities or Refs.");
    return *gActive;
}

bool World::hasActive() { return gActive != nullptr; }

Entity* lookupEntity(EntityId id) { return gActive ? gActive->get(id) : nullptr; }

Behaviour* lookupBehaviour(EntityId id, uint32_t serial) {
    Entity* e = lookupEntity(id);
    // A destroyed entity keeps its slot until flushDestroyed(), so finding it is not enough: its
    // mark and the behaviour's are checked too.
    if (!e || e->isDestroyed()) return nullptr;
    for (auto& b : e->behaviours_)
        if (b->serial_ == serial && !b->destroyed_) return b.get();
    return nullptr;
}

// ---- entities ------------------------------------------------------------------------------

Entity& World::createEntity(std::string name, Entity* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        // destroyNow() already moved this slot's generation on: after {5, 2} dies the slot hands
        // out {5, 3}, and Refs to {5, 2} stay null.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    structureChanged();
    Slot& slot = slots_[index];
    EntityId id{index, slot.generation};
    slot.entity = std::make_unique<Entity>(*this, id, std::move(name));
    if (parent) {
        slot.entity->parent_ = parent->id();
        parent->children_.push_back(id);
    } else {
        roots_.push_back(id);
    }
    return *slot.entity;
}

// Queues the tree parent first, which flushDestroyed() relies on. Entities marked earlier are
// passed over, so no id is queued twice.
void World::destroy(EntityId id) {
    Entity* e = get(id);
    if (!e || e->destroyed_) return;
    structureChanged();
    // Refs read null from now on; hooks and removal come at the end of the frame.
    forEachInTree(*e, [this](Entity& d) {
        if (d.destroyed_) return;
        d.destroyed_ = true;
        pendingDestroy_.push_back(d.id());
    });
    structureChanged();  // all of them marked: kept activity is asked anew
}

void World::destroyBehaviour(Behaviour& b) {
    if (b.destroyed_) return;
    structureChanged();
    b.destroyed_ = true;
    pendingBehaviourDestroy_.push_back({b.entity_, b.serial_});
}

// Walks a copy of each child list, so fn may add or detach entities. Those already marked
// destroyed are visited too, and fn must not free e, whose children are read after the call.
void World::forEachInTree(Entity& e, const std::function<void(Entity&)>& fn) const {
    fn(e);
    for (EntityId c : std::vector<EntityId>(e.children_))
        if (Entity* child = get(c)) forEachInTree(*child, fn);
}

void World::forEachEntity(const std::function<void(Entity&)>& fn) const {
    for (EntityId r : std::vector<EntityId>(roots_))
        if (Entity* e = get(r)) forEachInTree(*e, fn);
}

// Walks the lists in place and stops when fn returns true, so fn must not create, move or remove
// entities.
bool World::visitFirst(const std::function<bool(Entity&)>& fn) const {
    std::function<bool(Entity&)> walk = [&](Entity& e) {
        if (!e.destroyed_ && fn(e)) return true;
        for (EntityId c : e.children_)
            if (Entity* child = get(c); child && walk(*child)) return true;
        return false;
    };
    for (EntityId r : roots_)
        if (Entity* e = get(r); e && walk(*e)) return true;
    return false;
}

size_t World::entityCount() const {
    size_t n = 0;
    for (auto& s : slots_)
        if (s.entity && !s.entity->destroyed_) ++n;
    return n;
}

Entity* World::findByName(std::string_view name) const {
    Entity* found = nullptr;
    visitFirst([&](Entity& e) {
        if (e.name == name && e.activeInHierarchy()) found = &e;
        return found != nullptr;
    });
    return found;
}

// For "/Canvas/Button" the first round takes characters 1 to 6 and searches the roots, the second
// takes 8 to 13 and searches Canvas's children. The first sibling of a name wins, active or not.
Entity* World::findByPath(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    Entity* at = nullptr;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        Entity* next = nullptr;
        const std::vector<EntityId>& level = at ? at->children_ : roots_;
        for (EntityId id : level)
            if (Entity* e = get(id); e && !e->destroyed_ && e->name == part) {
                next = e;
                break;
            }
        if (!next) return nullptr;
        at = next;
        pos = end + 1;
    }
    return at;
}

// Leaves e in no list: until the caller adds it to a parent's children or to the roots, tree walks
// do not reach it. The old parent must still exist.
void World::detachFromParent(Entity& e) {
    structureChanged();
    auto& siblings = e.parent_ ? get(e.parent_)->children_ : roots_;
    std::erase(siblings, e.id());
    e.parent_ = {};
}

// ---- behaviours ----------------------------------------------------------------------------

Behaviour& World::addBehaviour(Entity& e, const BehaviourType& type) {
    // No hook runs yet; the flag keeps the next awakePending() from returning early.
    awakeDirty_ = true;
    Behaviour& b = e.addBehaviour(type.create());
    owners_[b.serial_] = e.id();
    return b;
}

bool World::callOperation(Behaviour& b, std::string_view name, const std::string* argument) {
    const OperationInfo* op = b.type().findOperation(name);
    if (!op) {
        warn(b.type().name + " has no operation \"" + std::string(name) + "\"");
        return false;
    }
    static const std::string none;
    CallScope scope(*this, &b);
    op->call(b, argument ? *argument : none);
    return true;
}

bool World::sendMessage(EntityId target, std::string_view name, const std::string* argument) {
    Entity* e = get(target);
    if (!e || e->destroyed_) return false;
    bool received = false;
    std::vector<Ref<Behaviour>> receivers;
    for (auto& b : e->behaviours_)
        if (b->type().findOperation(name)) receivers.emplace_back(b->entity_, b->serial_);
    // Gathered beforehand, because an operation may add or destroy behaviours. The call stands
    // left of || so that it still runs after an earlier receiver succeeded. Disabled behaviours
    // receive too.
    for (auto& r : receivers)
        if (Behaviour* b = r.get()) received = callOperation(*b, name, argument) || received;
    if (!received) warn("no behaviour of " + e->path() + " takes the message \"" + std::string(name) + "\"");
    return received;
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::updateEnabledState(Behaviour& b) {
    // Brings the hooks in line with the flags. A behaviour on an inactive entity gets nothing; the
    // first activation runs onCreate and onEnable, a deactivation onDisable, and a second
    // activation only onEnable, because created_ stays set.
    Entity* e = get(b.entity_);
    if (!e) return;
    Ref<Behaviour> self(b.entity_, b.serial_);
    bool wanted = b.enabled_ && !b.destroyed_ && e->activeInHierarchy();
    if (wanted && !b.created_) {
        // Set before the call, so a nested updateEnabledState() does not run onCreate twice.
        b.created_ = true;
        CallScope scope(*this, &b);
        b.onCreate();
    }
    // onCreate may have destroyed or deactivated it.
    if (!self.get()) return;
    wanted = b.enabled_ && !b.destroyed_ && e->activeInHierarchy();
    if (wanted && !b.enabledCalled_) {
        b.enabledCalled_ = true;
        CallScope scope(*this, &b);
        b.onEnable();
    } else if (!wanted && b.enabledCalled_) {
        b.enabledCalled_ = false;
        CallScope scope(*this, &b);
        b.onDisable();
    }
}

void World::activityChanged(Entity& e) {
    std::vector<Ref<Behaviour>> all;
    forEachInTree(e, [&](Entity& d) {
        for (auto& b : d.behaviours_) all.emplace_back(d.id(), b->serial_);
    });
    for (auto& r : all) {
        if (Behaviour* b = r.get()) updateEnabledState(*b);
    }
}

void World::awakePending() {
    if (pendingAwake_.empty() && !awakeDirty_) return;
    // The flag is cleared and the queue swapped out before any hook runs, so what a hook adds is
    // kept for the next call.
    awakeDirty_ = false;
    // Entities in the order they were given behaviours, which is scene order for a load.
    std::vector<EntityId> batch;
    batch.swap(pendingAwake_);
    std::vector<Ref<Behaviour>> all;
    for (EntityId id : batch) {
        Entity* e = get(id);
        if (!e) continue;
        for (auto& b : e->behaviours_)
            if (!b->created_ || !b->enabledCalled_) all.emplace_back(id, b->serial_);
    }
    for (auto& r : all)
        if (Behaviour* b = r.get()) updateEnabledState(*b);
}

// ---- live lists ----------------------------------------------------------------------------

void World::collectLive(const Entity& e, LiveLists& out) const {
    if (e.destroyed_ || !e.activeSelf_) return;  // and so all below it
    for (auto& b : e.behaviours_) {
        if (!b->enabled_ || b->destroyed_) continue;
        out.behaviours.emplace_back(e.id_, b->serial_);
        const BehaviourType& type = b->type();
        if (type.hasUpdate) out.withUpdate.emplace_back(e.id_, b->serial_);
        if (type.hasFixedUpdate) out.withFixedUpdate.emplace_back(e.id_, b->serial_);
    }
    for (size_t k = 0; k < e.components_.size(); ++k)
        if (e.components_[k]) out.withComponent[k].push_back(e.id_);
    for (EntityId c : e.children_)
        if (const Entity* child = get(c)) collectLive(*child, out);
}

// A change to the tree, its flags, behaviours or components that skips structureChanged() leaves
// these lists stale. The result is one shared cache, so a caller that runs hooks while walking it
// must copy it first, as walkBehaviours() does.
const World::LiveLists& World::liveLists() const {
    if (live_.version == structureVersion_) return live_;
    live_.behaviours.clear();
    live_.withUpdate.clear();
    live_.withFixedUpdate.clear();
    for (auto& list : live_.withComponent) list.clear();
    for (EntityId r : roots_)
        if (const Entity* e = get(r)) collectLive(*e, live_);
    live_.version = structureVersion_;
    return live_;
}

void World::forEachLiveBehaviour(const std::function<void(Behaviour&)>& fn) { walkBehaviours(liveLists().behaviours, fn); }

void World::forEachLiveBehaviour(Hook hook, const std::function<void(Behaviour&)>& fn) {
    const LiveLists& lists = liveLists();
    walkBehaviours(hook == Hook::Update ? lists.withUpdate : lists.withFixedUpdate, fn);
}

void World::walkBehaviours(const std::vector<Ref<Behaviour>>& list, const std::function<void(Behaviour&)>& fn) {
    // A hook that walks the behaviours again gets a list of its own.
    std::vector<Ref<Behaviour>> nested;
    std::vector<Ref<Behaviour>>& live = walkingHooks_ ? nested : hookList_;
    const bool outermost = !walkingHooks_;
    // Behaviours added during the walk are not in this copy and wait for the next one; those
    // disabled meanwhile fail the check in the loop.
    live = list;
    walkingHooks_ = true;
    for (auto& r : live) {
        Behaviour* b = r.get();
        if (!b || !b->isActiveAndEnabled()) continue;
        CallScope scope(*this, b);
        fn(*b);
    }
    if (outermost) walkingHooks_ = false;
}

// awakePending() goes first because only created behaviours are started. The 16 passes bound a
// chain of starts that each bring in another; what remains waits for the next call.
void World::runPendingStarts() {
    awakePending();
    // A start may activate entities whose behaviours then need their own start this frame.
    std::vector<Ref<Behaviour>> todo;
    for (int pass = 0; pass < 16; ++pass) {
        // With the tree as it was when nothing was left to start, nothing is.
        if (startsCheckedAt_ == structureVersion_) return;
        todo.clear();
        for (const Ref<Behaviour>& r : liveLists().behaviours)
            if (Behaviour* b = r.get(); b && !b->started_ && b->created_) todo.push_back(r);
        if (todo.empty()) {
            // Only an empty pass is recorded: if A's start activates B, pass 0 starts A, pass 1
            // starts B and pass 2 ends here.
            startsCheckedAt_ = structureVersion_;
            return;
        }
        for (auto& r : todo) {
            Behaviour* b = r.get();
            if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
            // A behaviour that an earlier start switched off was skipped above with started_ still
            // false, so it can start once it is active again.
            b->started_ = true;
            CallScope scope(*this, b);
            b->start();
        }
        awakePending();
    }
}

// The last hooks of a behaviour that is going, and the end of what it scheduled.
void World::retireBehaviour(Behaviour& b) {
    // onDisable is owed only after onEnable, and onDestroy only after onCreate, so a behaviour
    // that never became active goes without hooks. Its scheduled work ends after them, to include
    // what they scheduled themselves.
    if (b.enabledCalled_) {
        b.enabledCalled_ = false;
        CallScope scope(*this, &b);
        b.onDisable();
    }
    if (b.created_) {
        CallScope scope(*this, &b);
        b.onDestroy();
    }
    scheduler_.endOwner(b.serial_);
    owners_.erase(b.serial_);
}

void World::destroyNow(Entity& e) {
    structureChanged();
    for (auto& b : e.behaviours_) retireBehaviour(*b);
    if (Entity* p = get(e.parent_)) std::erase(p->children_, e.id());
    else std::erase(roots_, e.id());
    // Looked up after the hooks, which may have created entities and so moved the slots. The reset
    // comes last because it frees e.
    Slot& slot = slots_[e.id().index];
    ++slot.generation;
    freeSlots_.push_back(e.id().index);
    slot.entity.reset();
}

void World::flushDestroyed() {
    // Hooks run here may destroy more; keep going until nothing is left.
    while (!pendingDestroy_.empty() || !pendingBehaviourDestroy_.empty()) {
        // Taken out whole, so that hooks fill a fresh queue for the next round.
        auto behaviours = std::exchange(pendingBehaviourDestroy_, {});
        for (const auto& pending : behaviours) {
            // A plain copy, not a structured binding: clang 14 cannot capture those in a lambda.
            const uint32_t serial = pending.second;
            Entity* e = get(pending.first);
            if (!e) continue;
            auto it = std::find_if(e->behaviours_.begin(), e->behaviours_.end(),
                                   [serial](auto& b) { return b->serial_ == serial; });
            if (it == e->behaviours_.end()) continue;
            retireBehaviour(**it);
            structureChanged();
            // Searched again, since a hook in retireBehaviour() may have added behaviours and so
            // made the first iterator invalid.
            e->behaviours_.erase(std::find_if(e->behaviours_.begin(), e->behaviours_.end(),
                                              [serial](auto& x) { return x->serial_ == serial; }));
        }
        // A parent A and its child B were queued as [A, B]; the backward walk removes B, then A.
        auto entities = std::exchange(pendingDestroy_, {});
        // Children first, so a parent's onDestroy still finds its children's slots gone.
        for (auto it = entities.rbegin(); it != entities.rend(); ++it)
            if (Entity* e = get(*it)) destroyNow(*e);
    }
}

}  // namespace engine
