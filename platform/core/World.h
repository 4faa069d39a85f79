// World: the entities of the running game, their behaviours, and the services they use.
//
//   World world;                                   // becomes the active world
//   Entity& e = world.createEntity("Ball");
//   world.destroy(e.id());                         // at the end of the frame
//   world.findByName("Ball");                      // first active entity of that name
//   world.sendMessage(e.id(), "Pop");              // calls Pop on its behaviours
//
// There is one active world at a time; Refs resolve against it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Entity.h"
#include "platform/core/Fields.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/loop/Scheduler.h"

namespace engine {

class TweenEngine;
class Strings;
class SettingsStore;
class AdMediation;
struct PointerState;

// What sound sources ask of the sound system; the program plugs its audio engine in here.
class SoundService {
public:
    virtual ~SoundService() = default;
    // Starts `sound`, or, when `previous` is paused or the same loop still going, carries it on.
    // Returns the voice now sounding (0 for none).
    virtual uint64_t play(uint64_t previous, const std::string& sound, float volume, float pitch, bool loop) = 0;
    virtual void stop(uint64_t voice) = 0;
    virtual void pause(uint64_t voice) = 0;
    virtual bool isPlaying(uint64_t voice) const = 0;
    virtual void setPitch(uint64_t voice, float pitch) = 0;
    // Mute: every voice runs as usual and the device hears nothing (the player's Sound setting).
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
};

// Why the game stands still. Each reason is held on its own and the game goes on when none is
// left: an ad that closes while the window is out of focus leaves the game paused for focus.
//   focus         the window lost focus or is minimised, the page is hidden: nothing runs
//   panel         the pause panel is open: only the pointer runs, for the panel's buttons
//   fullscreenAd  an interstitial or rewarded video covers the game: only the pointer (for the
//                 ad) and the ad's own countdown run
enum class PauseReason : unsigned { focus = 1u, panel = 2u, fullscreenAd = 4u };

// Things the world does not own but behaviours reach through it. Set by the program; a
// missing service is a programmer's mistake, asserted where it is used.
struct Services {
    SettingsStore* settings = nullptr;
    SoundService* sound = nullptr;
    AdMediation* ads = nullptr;
    // Opens a web link in the player's browser (recorded instead in headless runs); false when
    // the link is refused.
    std::function<bool(const std::string& url)> openUrl;
    // Makes a copy of an entity made from scene data (a template), under `parent`.
    std::function<Entity*(const Entity& original, Entity* parent)> spawn;
    // A setting of the game from content/game.json ("" when it has none).
    std::function<std::string(const std::string& key)> gameSetting;
    // The pointer as this frame's input left it (platform/input/Input.h), for behaviours that
    // follow a held finger themselves; null outside a running game.
    const PointerState* pointer = nullptr;
    // The entity of the nearest enabled collider under a point of the reference screen, seen
    // from the main camera; null when the ray meets none.
    std::function<Entity*(glm::vec2 screen)> pick;
    // The texts in the player's language (platform/lang/Lang.h).
    const Strings* strings = nullptr;
    // Switches the player's language (a code of the tables: "de"), keeps the choice, and shows
    // every label that names a text anew; false for a code no table has.
    std::function<bool(const std::string& code)> setLanguage;
    // Holds or lets go of one reason the game stands still (a pause panel holds `panel`).
    std::function<void(PauseReason reason, bool on)> setPaused;
};

// How the scene looks behind its entities.
struct SceneLook {
    glm::vec4 backgroundTop{0.55f, 0.80f, 1.0f, 1.0f};
    glm::vec4 backgroundBottom{0.85f, 0.93f, 1.0f, 1.0f};
    glm::vec3 lightDirection{-0.4f, -1.0f, -0.55f};  // the way the light travels
    float ambient = 0.45f;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& active();
    static bool hasActive();

    // ---- entities
    Entity& createEntity(std::string name, Entity* parent = nullptr);
    Entity* get(EntityId id) const;  // nullptr when dead
    // Marks the entity and its children destroyed; they are removed at the end of the frame.
    void destroy(EntityId id);
    // Removes one behaviour from its entity at the end of the frame.
    void destroyBehaviour(Behaviour& b);
    const std::vector<EntityId>& roots() const { return roots_; }
    Entity* findByName(std::string_view name) const;  // first active entity so named
    Entity* findByPath(std::string_view path) const;  // "/Canvas/LeftButton"
    template <class B>
    B* findBehaviour() const;                                          // first, on an active entity
    void forEachEntity(const std::function<void(Entity&)>& fn) const;  // depth first, scene order
    // Walks the tree in the same order, skipping destroyed entities, until `fn` returns true.
    bool visitFirst(const std::function<bool(Entity&)>& fn) const;
    size_t entityCount() const;

    // ---- what every frame needs, kept between frames
    // The live entities (active in the hierarchy, not destroyed) that have a component of
    // `kind`, in scene order. Made again only after the tree changed (an entity made, destroyed,
    // moved, shown or hidden; a component or behaviour added or removed; a behaviour enabled
    // or disabled), so a frame with no such change walks no tree. Do not hold the list across
    // code that may change the tree.
    const std::vector<EntityId>& liveWith(ComponentKind kind) const { return liveLists().withComponent[size_t(kind)]; }
    // Counts every change to the tree, for caches of it.
    uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }

    // ---- behaviours and operations
    Behaviour& addBehaviour(Entity& e, const BehaviourType& type);
    template <class B>
    B& addBehaviour(Entity& e) {
        return static_cast<B&>(addBehaviour(e, B::Type()));
    }
    // Calls operation `name` on behaviour b; false (and a log line) when it has none.
    bool callOperation(Behaviour& b, std::string_view name, const std::string* argument = nullptr);
    // Calls operation `name` on every behaviour of the entity that has it.
    bool sendMessage(EntityId target, std::string_view name, const std::string* argument = nullptr);

    // ---- lifecycle, driven by the frame loop
    // onCreate/onEnable for behaviours of entities that became active (scene load, spawn).
    void awakePending();
    void runPendingStarts();
    // Calls fn on every enabled behaviour of a live entity, in scene order. The list is taken
    // first: what a call adds waits for the next walk, what it ends is skipped.
    void forEachLiveBehaviour(const std::function<void(Behaviour&)>& fn);
    // The same walk over only the behaviours whose class has its own update (or fixedUpdate):
    // the others' hook does nothing, so they are not visited at all.
    enum class Hook { Update, FixedUpdate };
    void forEachLiveBehaviour(Hook hook, const std::function<void(Behaviour&)>& fn);
    void flushDestroyed();

    // Called when an entity's activity or a behaviour's enabled flag changes.
    void activityChanged(Entity& e);

    // The behaviour whose code is running: hooks, operations, routines and callbacks run inside
    // a CallScope, so what they start (tweens, routines) belongs to that behaviour and ends with it.
    Behaviour* current() const { return current_; }
    struct CallScope {
        CallScope(World& w, Behaviour* b) : world(w), previous(w.current_) { w.current_ = b; }
        ~CallScope() { world.current_ = previous; }
        World& world;
        Behaviour* previous;
    };

    // ---- services
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    TweenEngine& tweens() { return *tweens_; }
    Services services;

    // Scene requested by game code; loaded by the frame loop at the end of the frame.
    void requestScene(std::string name) { pendingScene_ = std::move(name); }
    const std::string& pendingScene() const { return pendingScene_; }
    std::string takePendingScene() { return std::exchange(pendingScene_, {}); }
    const std::string& currentScene() const { return currentScene_; }
    void setCurrentScene(std::string name) {
        currentScene_ = std::move(name);
        ++sceneLoads_;
    }
    // Scenes loaded so far, a reload of the same scene counted too: tells one visit from the next.
    uint64_t sceneLoads() const { return sceneLoads_; }

    SceneLook look;

    // Game seconds and frames, kept by the frame loop.
    double time = 0.0;
    float deltaTime = 0.0f;
    uint64_t frame = 0;

private:
    template <class B>
    B* findBehaviourUnder(const Entity& e) const;
    friend class Entity;
    friend class Behaviour;
    friend Behaviour* lookupBehaviour(EntityId id, uint32_t serial);

    struct Slot {
        std::unique_ptr<Entity> entity;
        uint32_t generation = 1;
    };
    void destroyNow(Entity& e);
    void retireBehaviour(Behaviour& b);
    void detachFromParent(Entity& e);
    void updateEnabledState(Behaviour& b);
    void forEachInTree(Entity& e, const std::function<void(Entity&)>& fn) const;

    struct LiveLists {
        uint64_t version = ~uint64_t(0);              // the structure version they were made at
        std::vector<Ref<Behaviour>> behaviours;       // enabled, on live entities
        std::vector<Ref<Behaviour>> withUpdate;       // those of them with their own update
        std::vector<Ref<Behaviour>> withFixedUpdate;  // and with their own fixedUpdate
        std::array<std::vector<EntityId>, size_t(ComponentKind::Count)> withComponent;
    };
    const LiveLists& liveLists() const;
    void walkBehaviours(const std::vector<Ref<Behaviour>>& list, const std::function<void(Behaviour&)>& fn);
    void collectLive(const Entity& e, LiveLists& out) const;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<EntityId> roots_;
    std::vector<EntityId> pendingDestroy_;
    std::vector<std::pair<EntityId, uint32_t>> pendingBehaviourDestroy_;
    std::vector<EntityId> pendingAwake_;
    bool awakeDirty_ = false;
    Scheduler scheduler_;
    Random random_;
    std::unique_ptr<TweenEngine> tweens_;
    std::string pendingScene_;
    std::string currentScene_;
    uint64_t sceneLoads_ = 0;
    std::unordered_map<uint32_t, EntityId> owners_;  // behaviour serial -> its entity
    World* previousActive_ = nullptr;
    Behaviour* current_ = nullptr;
    uint64_t structureVersion_ = 0;
    mutable LiveLists live_;
    uint64_t startsCheckedAt_ = ~uint64_t(0);  // the version at which no start was left to run
    std::vector<Ref<Behaviour>> hookList_;     // forEachLiveBehaviour's copy, kept for its storage
    bool walkingHooks_ = false;
};

// The tree in scene order, as visitFirst walks it, but only below entities that are active and
// not destroyed: nothing below any other is active in the hierarchy. A level's behaviours look
// their handler up as they start, dozens at once in a level's first frame.
template <class B>
B* World::findBehaviourUnder(const Entity& e) const {
    if (!e.activeSelf_ || e.destroyed_) return nullptr;
    if (B* found = e.behaviour<B>()) return found;
    for (EntityId c : e.children_)
        if (const Entity* child = get(c))
            if (B* found = findBehaviourUnder<B>(*child)) return found;
    return nullptr;
}

template <class B>
B* World::findBehaviour() const {
    for (EntityId r : roots_)
        if (const Entity* e = get(r))
            if (B* found = findBehaviourUnder<B>(*e)) return found;
    return nullptr;
}

// Inline: every parent step of a transform walk asks for its entity.
inline Entity* World::get(EntityId id) const {
    if (!id || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.entity.get() : nullptr;
}

template <class T>
std::string FieldCodec<Ref<T>>::bindRef(Entity& e, Ref<T>& out) {
    if constexpr (std::is_same_v<T, Entity>) {
        out = Ref<Entity>(e.id());
    } else if constexpr (std::is_base_of_v<Behaviour, T>) {
        T* b = e.behaviour<T>();
        if (!b) return "has no " + T::Type().name + " behaviour";
        out = Ref<T>::to(*b);
    } else {
        if (!e.get<T>()) return std::string("has no ") + componentName(T::kind) + " component";
        out = Ref<T>(e.id());
    }
    return "";
}

}  // namespace engine
