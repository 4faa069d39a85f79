// Entities, handles, behaviours, timed calls and routines, driven frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"

using namespace engine;

namespace {

// Shared by every Probe in the program, so the exact list comparisons below hold only because the
// fixture empties it before each test, and tests clear it again once their setup events are
// logged.
std::vector<std::string> gEvents;

// Writes each lifecycle hook to gEvents as "label:hook", so one list shows the order across
// several probes. Updates are only counted: an entry for each frame would bury the hooks in the
// list.
class Probe : public Behaviour {
public:
    // Tests set this after addBehaviour returns and still expect the new name in the create event.
    // That works because onCreate waits for the next frame's runPendingStarts.
    std::string label = "p";
    void onCreate() override { gEvents.push_back(label + ":create"); }
    void onEnable() override { gEvents.push_back(label + ":enable"); }
    void onDisable() override { gEvents.push_back(label + ":disable"); }
    void start() override { gEvents.push_back(label + ":start"); }
    void update() override { ++updates; }
    void onDestroy() override { gEvents.push_back(label + ":destroy"); }
    // The frame number in the entry lets a test check when a timed call ran, not only that it ran.
    void Ping() { gEvents.push_back(label + ":Ping@" + std::to_string(world().frame)); }
    void Say(const std::string& what) { gEvents.push_back(label + ":Say " + what); }
    int updates = 0;

    // Logs on both sides of each wait: blink0 comes from the call that starts the routine, blink1
    // once half a second has passed, and blink2 exactly one frame after that.
    Routine Blink() {
        gEvents.push_back(label + ":blink0@" + std::to_string(world().frame));
        co_await wait(0.5f);
        gEvents.push_back(label + ":blink1@" + std::to_string(world().frame));
        co_await nextFrame();
        gEvents.push_back(label + ":blink2@" + std::to_string(world().frame));
    }

    // The strings are what invoke and sendMessage look operations up by; renaming one here breaks
    // the tests that pass "Ping" or "Say". The function-local static builds the description once,
    // on the first call.
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<Probe>(
            "Probe", {field("label", &Probe::label)}, {operation("Ping", &Probe::Ping), operation("Say", &Probe::Say)});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

// A Probe with its own fixedUpdate (its update is Probe's), and a behaviour with neither: the
// hook walks must visit a behaviour exactly when its class, or a base between, declares the hook.
class Stepper : public Probe {
public:
    void fixedUpdate() override {}
    static const BehaviourType& Type() {
        // The field is inherited, so &Stepper::label is really a pointer to a member of Probe. The
        // list of operations is empty: Ping and Say are not named again here.
        static const auto type = BehaviourType::make<Stepper>("Stepper", {field("label", &Stepper::label)}, {});
        return type;
    }
    // Without this override a Stepper would report Probe's type through a Behaviour reference.
    const BehaviourType& type() const override { return Type(); }
};

// Deliberately not a Probe, so a dynamic_cast to Probe tells the two apart where a test works out
// which behaviours have an update.
class Quiet : public Behaviour {
public:
    std::string label = "q";
    void start() override {}
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<Quiet>("Quiet", {field("label", &Quiet::label)}, {});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

// The frame loop's order, without input, physics or drawing.
void frame(World& w, float dt = 0.1f) {
    w.time += dt;
    w.deltaTime = dt;
    ++w.frame;
    // The scheduler gets the new time before anything runs, so a call due between the last frame
    // and this one is run by runDue below in this same frame.
    w.scheduler().setClock(w.time, w.frame);
    // Starts come before updates, so a behaviour gets its create, enable and start and then its
    // first update all in one frame.
    w.runPendingStarts();
    w.forEachLiveBehaviour([](Behaviour& b) { b.update(); });
    w.scheduler().runDue();
    w.tweens().update(dt);
    // Removal comes last. Until here a destroyed entity still occupies its slot, though handles to
    // it already read null.
    w.flushDestroyed();
}

struct CoreTest : ::testing::Test {
    void SetUp() override { gEvents.clear(); }
};

}  // namespace

TEST_F(CoreTest, HandlesReadNullOnceTheirTargetIsDestroyedEvenWhenTheSlotIsReused) {
    World w;
    Entity& e = w.createEntity("Ball");
    e.add<Collider>();
    Probe& p = w.addBehaviour<Probe>(e);
    Ref<Entity> entity = Ref<Entity>::to(e);
    // Made from the entity's id, not from the component, so it has to notice by itself that the
    // entity behind the id has changed.
    Ref<Collider> collider(e.id());
    Ref<Probe> probe = Ref<Probe>::to(p);
    ASSERT_TRUE(entity && collider && probe);

    w.destroy(e.id());
    // Null at once, before the end of the frame removes it.
    EXPECT_FALSE(entity);
    EXPECT_FALSE(collider);
    EXPECT_FALSE(probe);
    frame(w);
    // The slot goes to a new entity; the old handles still read null.
    Entity& other = w.createEntity("Other");
    // The new entity needs a Collider too. Without one the old collider handle would read null
    // just because the slot has no such component, and the check would prove nothing about reuse.
    other.add<Collider>();
    // Confirms that the slot really was reused; otherwise the null checks below would not test the
    // case in the test's name. The handle still gives its old id although its target is gone.
    EXPECT_EQ(other.id().index, entity.entityId().index);
    EXPECT_FALSE(entity);
    EXPECT_FALSE(collider);
    EXPECT_EQ(w.findByName("Ball"), nullptr);
}

TEST_F(CoreTest, HooksRunInLifecycleOrderAndFollowActivity) {
    World w;
    Entity& parent = w.createEntity("Parent");
    Entity& child = w.createEntity("Child", &parent);
    w.addBehaviour<Probe>(child).label = "c";
    frame(w);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:create", "c:enable", "c:start"}));
    gEvents.clear();
    // Hiding and showing the parent with no frame between them must still log both a disable and
    // an enable for the child. No second create or start follows, as those happen once in a
    // lifetime.
    parent.setActive(false);  // the child is no longer active in the hierarchy
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    parent.setActive(true);
    w.destroy(parent.id());
    frame(w);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:disable", "c:enable", "c:disable", "c:destroy"}));
}

TEST_F(CoreTest, AnEntityMadeInactiveBeforeItsFirstFrameIsNotCreatedUntilShown) {
    World w;
    Entity& e = w.createEntity("Hidden");
    e.setActive(false);
    Probe& p = w.addBehaviour<Probe>(e);
    frame(w);
    EXPECT_TRUE(gEvents.empty());
    e.setActive(true);
    frame(w);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:create", "p:enable", "p:start"}));
    // The frame spent hidden added no update; the first one came in the same frame as the start.
    EXPECT_EQ(p.updates, 1);
}

TEST_F(CoreTest, TimedCallsRunByNameAfterTheirDelayAndUnknownNamesAreReported) {
    World w;
    Probe& p = w.addBehaviour<Probe>(w.createEntity("P"));
    frame(w);  // t = 0.1
    std::vector<std::string> warnings;
    // The sink writes to a local vector, so the old one must be put back before this test returns.
    // Restoring it before the frames run also shows that the unknown name is reported by invoke
    // itself, not when the call would fall due.
    LogSink old = setWarnSink([&](const std::string& t) { warnings.push_back(t); });
    p.invoke("Ping", 0.25f);  // due at 0.35: runs in the frame at t = 0.4 (frame 4)
    p.invoke("Pong", 0.1f);
    setWarnSink(old);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Pong"), std::string::npos);
    // Only Ping is waiting; the rejected Pong left nothing queued.
    EXPECT_EQ(w.scheduler().pendingCalls(), 1u);
    for (int i = 0; i < 5; ++i) frame(w);
    EXPECT_EQ(gEvents.back(), "p:Ping@4");
}

TEST_F(CoreTest, RoutinesWaitSecondsAndFramesAndEndWithTheirBehaviour) {
    World w;
    Entity& e = w.createEntity("P");
    Probe& p = w.addBehaviour<Probe>(e);
    frame(w);  // frame 1, t = 0.1
    gEvents.clear();
    p.startRoutine(p.Blink());  // runs to its first wait at once
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:blink0@1"}));
    for (int i = 0; i < 7; ++i) frame(w);
    // 0.5 s after t = 0.1 is t = 0.6, frame 6; one frame later, frame 7.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:blink0@1", "p:blink1@6", "p:blink2@7"}));

    gEvents.clear();
    p.startRoutine(p.Blink());
    // Due at about t = 1.8, and the blink's wait ends at about 1.3. The twenty frames below run to
    // about 2.8, so both would show in the list if they outlived their entity.
    p.invoke("Ping", 1.0f);
    w.destroy(e.id());
    for (int i = 0; i < 20; ++i) frame(w);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:blink0@8", "p:disable", "p:destroy"}));
    EXPECT_EQ(w.scheduler().liveRoutines(), 0u);
    EXPECT_EQ(w.scheduler().pendingCalls(), 0u);
}

TEST_F(CoreTest, MessagesReachEveryBehaviourThatHasTheOperation) {
    World w;
    Entity& e = w.createEntity("P");
    w.addBehaviour<Probe>(e).label = "a";
    w.addBehaviour<Probe>(e).label = "b";
    frame(w);
    gEvents.clear();
    std::string arg = "hi";
    EXPECT_TRUE(w.sendMessage(e.id(), "Say", &arg));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a:Say hi", "b:Say hi"}));
    // Swallows any warning about the operation that nobody has, as this test looks only at the
    // result.
    LogSink old = setWarnSink([](const std::string&) {});
    EXPECT_FALSE(w.sendMessage(e.id(), "Nothing"));
    setWarnSink(old);
}

TEST_F(CoreTest, ReparentingKeepsTheWorldPlacementOrTheLocalValues) {
    World w;
    Entity& a = w.createEntity("A");
    a.localPosition = {10, 0, 0};
    a.setLocalEuler({0, 90, 0});
    a.localScale = glm::vec3(2.0f);
    Entity& b = w.createEntity("B");
    b.localPosition = {1, 2, 3};
    // With true the world placement stays and the local values are recomputed: B still stands at
    // (1, 2, 3) under a parent that is moved, turned and scaled.
    b.setParent(&a, true);
    glm::vec3 p = b.worldPosition();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    EXPECT_EQ(b.path(), "/A/B");
    Entity& c = w.createEntity("C");
    c.localPosition = {1, 0, 0};
    // With false the local values stay, so C moves in the world: (1, 0, 0) scaled to (2, 0, 0),
    // turned to (0, 0, -2), then shifted by A to (10, 0, -2).
    c.setParent(&a, false);
    p = c.worldPosition();
    EXPECT_NEAR(p.x, 10, 1e-4);  // (1,0,0) scaled by 2 and turned 90 degrees about y
    EXPECT_NEAR(p.z, -2, 1e-4);
    EXPECT_EQ(w.findByPath("/A/C"), &c);
    // Children keep the order in which they joined: B is child 0 and C is child 1.
    EXPECT_EQ(a.child(1), &c);
}

TEST_F(CoreTest, EntityTweensEndWithTheirOwnerOrTargetAndKillByTarget) {
    World w;
    Entity& box = w.createEntity("Box");
    Entity& owner = w.createEntity("Owner");
    Probe& p = w.addBehaviour<Probe>(owner);
    frame(w);
    {
        // Tweens started inside the scope belong to p, which is what lets destroying p's entity
        // end them further down.
        World::CallScope scope(w, &p);
        tweenLocalPosition(box, {10, 0, 0}, 1.0f).ease(Ease::Linear);
        tweenScale(box, glm::vec3(3.0f), 1.0f);
    }
    frame(w, 0.5f);
    // Half of a one-second linear move from 0 to 10. The scale tween has no ease set here, so its
    // halfway value is left unchecked.
    EXPECT_NEAR(box.localPosition.x, 5.0f, 1e-4);
    // One kill ends both tweens, as position and scale are both part of the transform, and
    // complete makes each jump to its end value.
    killTweens(box, TweenTarget::Transform, /*complete=*/true);
    EXPECT_NEAR(box.localScale.x, 3.0f, 1e-5);
    EXPECT_NEAR(box.localPosition.x, 10.0f, 1e-5);

    {
        World::CallScope scope(w, &p);
        tweenLocalPosition(box, {0, 0, 0}, 1.0f);
    }
    w.destroy(owner.id());  // the behaviour that started it goes: the tween stops where it is
    // Two half-second frames would bring a surviving tween all the way to 0, so an x still at 10
    // shows that it never moved the box.
    frame(w, 0.5f);
    frame(w, 0.5f);
    EXPECT_NEAR(box.localPosition.x, 10.0f, 1e-5);
    EXPECT_EQ(w.tweens().count(), 0);
}

// findBehaviour gives the first behaviour of its type, enabled or not, on an entity active in
// the hierarchy, in scene order: the same as a walk of the whole tree, after every change.
TEST_F(CoreTest, FindBehaviourIsTheFirstOnAnActiveEntityInSceneOrder) {
    World w;
    Entity& a = w.createEntity("A");
    Entity& b = w.createEntity("B", &a);
    Entity& c = w.createEntity("C", &b);
    Entity& d = w.createEntity("D");
    Entity& e = w.createEntity("E", &d);
    // C, D and E carry a Quiet named after their entity, while A and B have none, so the answer
    // names the entity it was found on.
    for (Entity* x : {&c, &d, &e}) w.addBehaviour<Quiet>(*x).label = x->name;
    auto walked = [&] {
        Quiet* found = nullptr;
        // The visit stops as soon as the lambda returns true, which makes this the first match in
        // scene order.
        w.visitFirst([&](Entity& x) {
            if (x.activeInHierarchy()) found = x.behaviour<Quiet>();
            return found != nullptr;
        });
        return found ? found->label : std::string("none");
    };
    auto found = [&] {
        Quiet* q = w.findBehaviour<Quiet>();
        return q ? q->label : std::string("none");
    };
    // The steps build on each other and must run in this order; each one starts from the tree the
    // previous one left.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing yet", [] {}},
        {"its entity hidden", [&] { c.setActive(false); }},
        {"a grandparent hidden, the entity shown",
         [&] {
             c.setActive(true);
             a.setActive(false);
         }},
        {"the next one's root hidden too", [&] { d.setActive(false); }},
        {"the root shown, its own behaviour disabled",
         [&] {
             d.setActive(true);
             // A disabled behaviour still counts, so the answer stays D and does not pass on to E.
             d.behaviour<Quiet>()->setEnabled(false);
         }},
        {"the first moved under a shown root, last",
         [&] {
             a.setActive(true);
             // Scene order is now D, E, C, so D stays the answer although C is active again. It
             // also puts C under D, so destroying D next takes all three.
             c.setParent(&e);
         }},
        {"its root destroyed", [&] { w.destroy(d.id()); }},
        {"the destroyed root removed", [&] { w.flushDestroyed(); }},
        {"one added to a hidden entity",
         [&] {
             b.setActive(false);
             w.addBehaviour<Quiet>(b).label = std::string("B");
         }},
        {"the entity shown", [&] { b.setActive(true); }},
    };
    std::string seen;
    for (const auto& [what, change] : steps) {
        change();
        EXPECT_EQ(found(), walked()) << "after: " << what;
        seen += found() + " ";
    }
    // Comparing found with walked alone would also pass if both were wrong in the same way, or if
    // a step changed nothing. The fixed answers, one for each step, rule that out.
    EXPECT_EQ(seen, "C D D none D D none none none B ") << "the cases are not the ones meant";
}

// The live lists are kept between frames; after every kind of change to the tree they must
// match a fresh walk of it, in scene order.
TEST_F(CoreTest, LiveListsMatchAFreshWalkAfterEveryChangeOfTheTree) {
    World w;
    Entity& a = w.createEntity("A");
    Entity& b = w.createEntity("B", &a);
    Entity& c = w.createEntity("C");
    Entity& d = w.createEntity("D", &c);
    for (Entity* e : {&a, &b, &c, &d}) {
        e->add<MeshRenderer>();
        w.addBehaviour<Probe>(*e).label = e->name;
    }
    w.addBehaviour<Quiet>(b).label = "q";
    w.addBehaviour<Stepper>(d).label = "s";
    auto label = [](Behaviour& beh) {
        // Quiet is tried first because its label is a separate member from Probe's. Whatever is
        // left is a Probe or a Stepper, so the static_cast holds; a new kind of behaviour in this
        // test would need its own case.
        if (auto* quiet = dynamic_cast<Quiet*>(&beh)) return quiet->label;
        return static_cast<Probe&>(beh).label;
    };
    auto walked = [&] {
        std::string meshes, hooks, updates, steps;
        w.forEachEntity([&](Entity& e) {
            if (e.isDestroyed() || !e.activeInHierarchy()) return;
            if (e.get<MeshRenderer>()) meshes += e.name;
            for (auto& beh : e.behaviours()) {
                // A behaviour destroyed but not yet flushed is still in the entity's list, and
                // only its handle reading null gives it away.
                if (!beh->enabled() || !Ref<Behaviour>::to(*beh)) continue;
                hooks += label(*beh);
                // Being a Probe stands for having an update: a Stepper inherits it and counts, a
                // Quiet does not. At the start this gives "ABCDs", while the list of all
                // behaviours is "ABqCDs".
                if (dynamic_cast<Probe*>(beh.get())) updates += label(*beh);
                if (dynamic_cast<Stepper*>(beh.get())) steps += label(*beh);
            }
        });
        return meshes + "|" + hooks + "|" + updates + "|" + steps;
    };
    auto listed = [&] {
        std::string meshes, hooks, updates, steps;
        for (EntityId id : w.liveWith(ComponentKind::MeshRenderer)) meshes += w.get(id)->name;
        w.forEachLiveBehaviour([&](Behaviour& beh) { hooks += label(beh); });
        w.forEachLiveBehaviour(World::Hook::Update, [&](Behaviour& beh) { updates += label(beh); });
        w.forEachLiveBehaviour(World::Hook::FixedUpdate, [&](Behaviour& beh) { steps += label(beh); });
        return meshes + "|" + hooks + "|" + updates + "|" + steps;
    };
    // Set by the step that adds a behaviour and used by the step that destroys it, so those two
    // must stay in that order.
    Probe* extra = nullptr;
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing yet", [] {}},
        {"a parent hidden", [&] { a.setActive(false); }},
        {"a parent shown", [&] { a.setActive(true); }},
        {"moved under a hidden parent",
         [&] {
             c.setActive(false);
             // B joins a parent that is already hidden, so B and its two behaviours must leave the
             // lists although B's own flag never changed.
             b.setParent(&c);
         }},
        {"the parent shown again", [&] { c.setActive(true); }},
        {"moved back, now last",
         [&] {
             b.setParent(&a);
             d.setParent(nullptr);
         }},
        {"a component removed", [&] { c.remove<MeshRenderer>(); }},
        {"a component added", [&] { c.add<MeshRenderer>(); }},
        {"a behaviour disabled", [&] { b.behaviour<Probe>()->setEnabled(false); }},
        // label = std::string, not = "X": g++ 12 takes the literal's copy for an overlapping one
        {"a behaviour added",
         [&] {
             extra = &w.addBehaviour<Probe>(d);
             extra->label = std::string("X");
         }},
        {"a behaviour destroyed", [&] { w.destroyBehaviour(*extra); }},
        {"the destroyed behaviour removed", [&] { w.flushDestroyed(); }},
        {"an entity made", [&] { w.createEntity("E", &a).add<MeshRenderer>(); }},
        {"an entity destroyed", [&] { w.destroy(a.id()); }},
        {"the destroyed entity removed", [&] { w.flushDestroyed(); }},
    };
    for (const auto& [what, change] : steps) {
        change();
        EXPECT_EQ(listed(), walked()) << "after: " << what;
    }
    // Destroying A took B and E with it. C and D remain with their meshes and probes, plus the
    // Stepper on D, which alone has a fixedUpdate.
    EXPECT_EQ(listed(), "CD|CDs|CDs|s") << "the lists were not all empty by chance";
}

// Activity in the hierarchy is kept between changes of the tree; after every kind of change it
// must be what a walk up the parents gives now, for every entity, asked once or twice.
TEST_F(CoreTest, KeptActivityIsAWalkUpTheParentsAfterEveryChangeOfTheTree) {
    World w;
    Entity& a = w.createEntity("A");
    Entity& b = w.createEntity("B", &a);
    Entity& c = w.createEntity("C", &b);
    Entity& other = w.createEntity("Other");
    const Entity* late = nullptr;
    auto walked = [](const Entity& e) {
        // The walk starts at the entity itself, so its own flag counts as well as those of its
        // parents.
        for (const Entity* up = &e; up; up = up->parent())
            if (!up->activeSelf() || up->isDestroyed()) return false;
        return true;
    };
    // By id: the destroyed ones are gone once removed.
    auto states = [&](bool kept) {
        std::string out;
        // One digit for each entity that still exists, in the order A, B, C, Other, Late. Late has
        // a null id until its step makes it, so the string grows from four digits to five, then
        // shrinks to three when B and C are removed.
        for (EntityId id : {a.id(), b.id(), c.id(), other.id(), late ? late->id() : EntityId{}})
            if (const Entity* e = w.get(id)) out += kept ? (e->activeInHierarchy() ? "1" : "0") : (walked(*e) ? "1" : "0");
        return out;
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing yet", [] {}},
        {"the root hidden", [&] { a.setActive(false); }},
        {"the root shown", [&] { a.setActive(true); }},
        {"the middle hidden", [&] { b.setActive(false); }},
        {"the leaf moved out from under it", [&] { c.setParent(&other); }},
        {"its new parent hidden", [&] { other.setActive(false); }},
        {"the leaf moved to the root", [&] { c.setParent(nullptr, false); }},
        {"the leaf moved under the hidden middle", [&] { c.setParent(&b, false); }},
        {"the middle shown", [&] { b.setActive(true); }},
        {"one made under the hidden other", [&] { late = &w.createEntity("Late", &other); }},
        {"the other shown", [&] { other.setActive(true); }},
        {"the middle destroyed", [&] { w.destroy(b.id()); }},
        {"the destroyed removed", [&] { w.flushDestroyed(); }},
    };
    std::string seen;
    for (const auto& [what, change] : steps) {
        change();
        // Asked twice because the first call may work the answer out and the second may return the
        // kept one; both have to agree with the walk.
        for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(states(true), states(false)) << "after: " << what;
        seen += states(false) + " ";
    }
    // Read by position: "1001" after the middle is hidden means that A and Other are active while
    // B and C are not, and moving C under Other then gives "1011".
    EXPECT_EQ(seen, "1111 0001 1111 1001 1011 1000 1010 1000 1110 11100 11111 10011 111 ")
        << "the cases are not the ones meant";
}
