// Scene files: building entities from data, prefabs, references, and one message per fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/lang/Lang.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

using namespace engine;

namespace {

// Builds worlds from JSON scene text and checks both the entities that come out and the exact
// faults told when the text is wrong. Text goes through the fixture's loader into a World, and the
// report it returns carries an ok flag and a list of messages. The Lamp behaviour gives scene data
// fields, references and operations to bind to, and its ping counter shows whether timed calls and
// routines still run after a scene change. Time stands still unless a test steps it with frame().
// Tests that load twice lean on the loader being the same object, since it may reuse what it read
// before.
const std::string kContent = MORSELA_SOURCE_DIR "/tests/fixtures/content";

// Has one field for each kind of value the tests feed from JSON: a number, a whole number, an
// entity reference, a component reference and a list of materials. Its operations cover a call
// with no argument and one that needs text.
class Lamp : public Behaviour {
public:
    float speed = 1.0f;
    int count = 0;
    Ref<Entity> bulb;
    Ref<Collider> shade;
    std::vector<MaterialRef> mats;
    // Not in the field list of Type(), so scene data can't set it; SetColour fills it.
    std::string colour;
    // Raised both by the Ping operation and by each step of Forever, so a single number shows how
    // many timed calls and routine steps have run.
    int pings = 0;
    void Toggle() {}
    void SetColour(const std::string& c) { colour = c; }
    void Ping() { ++pings; }
    // Waits before it counts, so starting it adds nothing until 0.1 s have passed. It has no end
    // of its own: it runs until the scheduler drops it, which is what the scene change test counts
    // on.
    Routine Forever() {
        for (;;) {
            co_await wait(0.1f);
            ++pings;
        }
    }
    // The static local is built on the first call and shared after that, so the registry and
    // type() hand out the same object. The strings here are the keys and operation names that
    // scene text must use; a name missing from these lists is told as an unknown field or
    // operation.
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<Lamp>(
            "Lamp",
            {field("speed", &Lamp::speed), field("count", &Lamp::count), field("bulb", &Lamp::bulb),
             field("shade", &Lamp::shade), field("mats", &Lamp::mats)},
            {operation("Toggle", &Lamp::Toggle), operation("SetColour", &Lamp::SetColour), operation("Ping", &Lamp::Ping)});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

struct SceneTest : ::testing::Test {
    // Runs before each test, so the same type is added again and again when the tests share a
    // process. Without it every "Lamp" in a scene would be an unknown behaviour.
    void SetUp() override { BehaviourRegistry::add(Lamp::Type()); }
    SceneLoader loader{kContent};
    World world;
    // "test.json" is the file name that opens each fault message, and "t" is the name the world
    // reports as its current scene after a good load.
    SceneLoadReport load(const std::string& text) { return loader.loadText(world, text, "test.json", "t"); }
};

// One step of game time. The clock moves first, so that calls and routines falling due at the new
// time run in this same step, and destroyed entities are flushed last, after everything that may
// still touch them. The default of 0.1 s equals the wait in Forever, which gives one routine step
// per frame.
void frame(World& w, float dt = 0.1f) {
    w.time += dt;
    ++w.frame;
    w.scheduler().setClock(w.time, w.frame);
    w.runPendingStarts();
    w.scheduler().runDue();
    w.tweens().update(dt);
    w.flushDestroyed();
}

}  // namespace

TEST_F(SceneTest, BuildsEntitiesComponentsBehavioursAndReferences) {
    auto r = load(R"({
      "look": {"backgroundTop": "#102030"},
      "entities": [
        {"name": "Lamp", "position": [1, 2, 3], "scale": 2, "tag": "Light",
         "components": {"Collider": {"shape": "sphere", "radius": 0.25}},
         "behaviours": [{"type": "Lamp", "speed": 2.5, "bulb": "Bulb", "shade": "/Lamp", "mats": ["Red", "Glass"]}],
         "children": [{"name": "Bulb", "active": false}]},
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
          {"prefab": "button", "name": "Left",
           "components": {"UIButton": {"onClick": [{"target": "/Lamp", "operation": "SetColour", "argument": "Red"}]}},
           "overrides": {"Label": {"components": {"TextLabel": {"text": "Cake"}}}}}]}
      ]})");
    // On failure this prints the first fault; the check for an empty list keeps errors[0] from
    // being read when there is none.
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    Entity* lamp = world.findByPath("/Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->tag, "Light");
    // The scene gives the scale as the single number 2, which stands for all three axes.
    EXPECT_EQ(lamp->localScale, glm::vec3(2.0f));
    Lamp* l = lamp->behaviour<Lamp>();
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->speed, 2.5f);
    // "Bulb" has no leading slash and is looked up from the lamp itself, while "/Lamp" in shade
    // starts at the root. The bulb is inactive in the scene, and the reference must find it all
    // the same.
    EXPECT_EQ(l->bulb.get(), world.findByPath("/Lamp/Bulb"));
    EXPECT_FALSE(l->bulb->activeSelf());
    // The scene text names an entity, but the field is a Ref to a Collider, so the loader has to
    // go on from the entity to its component.
    EXPECT_EQ(l->shade.get(), lamp->get<Collider>());
    ASSERT_EQ(l->mats.size(), 2u);
    EXPECT_EQ(l->mats[1]->name, "Glass");
    // The red part of "#102030" is hex 10, so 16 / 255, about 0.063.
    EXPECT_FLOAT_EQ(world.look.backgroundTop.r, 0x10 / 255.0f);

    Entity* left = world.findByPath("/Canvas/Left");
    ASSERT_NE(left, nullptr);
    // The override is keyed by the name of a child inside the prefab, so "Cake" must land on the
    // button's Label and not on the button.
    EXPECT_EQ(left->findChild("Label")->get<TextLabel>()->text, "Cake");
    EXPECT_EQ(left->get<UIImage>()->sprite, "rounded_rect");  // kept from the prefab
    ASSERT_EQ(left->get<UIButton>()->onClick.size(), 1u);
    // A click target is kept as an entity id, not as a pointer, so it is compared with id().
    EXPECT_EQ(left->get<UIButton>()->onClick[0].target, lamp->id());

    // A copy made from the template resolves its own relative paths.
    Entity* copy = world.services.spawn ? nullptr : loader.instantiate(world, *lamp, nullptr);
    // The copy is made only while the world has no spawn service; if one were set, copy would be
    // null and the test would stop here.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id(), lamp->id());
    // "Bulb" is resolved again from the copy. Had the reference been copied as it stood, it would
    // point at the template's bulb.
    EXPECT_EQ(copy->behaviour<Lamp>()->bulb.get(), copy->findChild("Bulb"));
}

// Each row holds one fault and the start of the message it must give. A new kind of fault in the
// loader gets its row here, with the path of the entity and the key in the expected text.
TEST_F(SceneTest, EveryFaultIsOneMessageNamingFileEntityAndKey) {
    struct Case {
        const char* text;
        // Only the beginning of the message, so rows may leave out the tail, such as the detail
        // after "not valid JSON".
        const char* expected;
    } cases[] = {
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Nope"}]}]})", "test.json: /A: Nope: unknown behaviour"},
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Lamp", "sped": 1}]}]})",
         "test.json: /A: Lamp.sped: unknown field"},
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Lamp", "count": "x"}]}]})",
         "test.json: /A: Lamp.count: expected a whole number, found the text \"x\""},
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Lamp", "bulb": "/Missing"}]}]})",
         "test.json: /A: Lamp.bulb: no entity at \"/Missing\""},
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Lamp", "shade": "/A"}]}]})",
         "test.json: /A: Lamp.shade: \"/A\" has no Collider component"},
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Lamp"}]},
                          {"name": "B", "components": {"UIButton": {"onClick": [{"target": "/A", "operation": "Fly"}]}}}]})",
         "test.json: /B: UIButton.onClick: \"/A\" no behaviour of /A has the operation \"Fly\""},
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Lamp"}]},
                          {"name": "B", "components": {"UIButton": {"onClick": [{"target": "/A", "operation": "SetColour"}]}}}]})",
         "test.json: /B: UIButton.onClick: \"/A\" operation \"SetColour\" of Lamp takes a text argument"},
        {R"({"entities": [{"name": "A", "components": {"Colider": {}}}]})", "test.json: /A: Colider: unknown component"},
        {R"({"entities": [{"name": "A", "components": {"Collider": {"shape": "cube"}}}]})",
         "test.json: /A: Collider.shape: expected one of box, sphere, capsule, cylinder, found the text \"cube\""},
        {R"({"entities": [{"name": "A", "colour": 1}]})", "test.json: /A: colour: unknown key"},
        {R"({"entities": [{"name": "A", "prefab": "nothing"}]})", "test.json: /A: prefab: no prefab \"nothing\""},
        {R"({"entities": [{"name": "A", "components": {"MeshRenderer": {"materials": ["Gold"]}}}]})",
         "test.json: /A: MeshRenderer.materials: no material \"Gold\""},
        {R"({"entities": [{"name": "A", "components": {"MeshRenderer": {"shape": "prism", "sides": 2}}}]})",
         "test.json: /A: MeshRenderer.sides: a prism has 3 to 64 sides, found 2"},
        {R"({"entities": [{"name": "A", "components": {"MeshRenderer": {"shape": "prism"}}}]})",
         "test.json: /A: MeshRenderer.sides: a prism has 3 to 64 sides, found none"},
        {R"({"entities": [{"name": "A", "components": {"MeshRenderer": {"shape": "cylinder", "sides": 5}}}]})",
         "test.json: /A: MeshRenderer.sides: only a prism has sides, this shape is \"cylinder\""},
        {R"({"entities": [{"name": 7}]})", "test.json: /: name: every entity needs a name"},
        {R"({"entities": [{"name": "A", "children": [5]}]})",
         "test.json: /A/?: an entity must be an object, found the number 5"},
        {R"({"materials": {"Red": {"shine": 1}}, "entities": []})",
         "test.json: /: materials.Red.shine: unknown key (color, smoothness, unlit)"},
        {R"({"entities": [)", "test.json: not valid JSON"},
        {R"({"generator": 5, "entities": []})",
         "test.json: /: generator: expected the path of the script that writes this file, found the number 5"},
    };
    for (const Case& c : cases) {
        // A new world for each row, so the entity count below speaks of this load alone.
        World w;
        SceneLoadReport r = loader.loadText(w, c.text, "test.json", "t");
        EXPECT_FALSE(r.ok) << c.text;
        // Exactly one, so a fault may not drag further messages after it. It also guards errors[0]
        // in the next check.
        ASSERT_EQ(r.errors.size(), 1u) << c.text;
        // rfind with position 0 can match only at the very start, so it gives 0 when the message
        // begins with the expected text and npos otherwise.
        EXPECT_EQ(r.errors[0].rfind(c.expected, 0), 0u) << r.errors[0];
        EXPECT_EQ(w.entityCount(), 0u) << "a faulty scene leaves nothing behind";
    }
}

// The generator key is information for readers of the file; the loader must accept a path there
// and not treat it as an unknown key. The table above holds the refused case, a number.
TEST_F(SceneTest, AGeneratedSceneNamesItsGeneratorAndLoadsAsAnyOther) {
    SceneLoadReport r = load(R"({"generator": "tools/scenegen/objects/make_scenes.py", "entities": [{"name": "A"}]})");
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_NE(world.findByPath("/A"), nullptr);
}

TEST_F(SceneTest, AMissingOrFaultySceneLeavesTheRunningSceneAsItWas) {
    ASSERT_TRUE(load(R"({"entities": [{"name": "Keep", "behaviours": [{"type": "Lamp"}]}]})").ok);
    // load takes a scene name and not a path: "99" becomes scenes/99.json under the content
    // folder.
    SceneLoadReport missing = loader.load(world, "99");
    EXPECT_FALSE(missing.ok);
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors[0].find("scenes/99.json: no such scene file"), std::string::npos);
    // Joined plainly to the scenes folder, this name would reach the shared materials.json one
    // level up.
    EXPECT_FALSE(loader.load(world, "../materials").ok);  // names never leave scenes/
    // true is no number, so the field is a fault and the whole scene is refused, entity "New"
    // included.
    EXPECT_FALSE(load(R"({"entities": [{"name": "New", "behaviours": [{"type": "Lamp", "speed": true}]}]})").ok);
    EXPECT_NE(world.findByName("Keep"), nullptr);
    EXPECT_EQ(world.findByName("New"), nullptr);
    // Still the name given by the first load: neither "99" nor "../materials" took its place.
    EXPECT_EQ(world.currentScene(), "t");
}

TEST_F(SceneTest, ASceneLoadEndsTheOldScenesCallsRoutinesAndTweensButNotThoseOfPersistentEntities) {
    ASSERT_TRUE(load(R"({"entities": [
        {"name": "Old", "behaviours": [{"type": "Lamp"}]},
        {"name": "Keeper", "persistent": true, "behaviours": [{"type": "Lamp"}]}]})")
                    .ok);
    // Lets the new behaviours have their pending starts before any calls are queued on them.
    frame(world);
    Lamp* old = world.findByName("Old")->behaviour<Lamp>();
    Lamp* keeper = world.findByName("Keeper")->behaviour<Lamp>();
    // A Ref turns false when its target is gone, so the later check can tell whether the keeper
    // lived through the load without touching a dead object.
    Ref<Lamp> keeperRef = Ref<Lamp>::to(*keeper);
    Entity* keeperEntity = world.findByName("Keeper");
    for (Lamp* l : {old, keeper}) {
        // Lives to the end of the loop body, so the call, the routine and the tween of each lamp
        // are all started inside its own scope.
        World::CallScope scope(world, l);
        l->invoke("Ping", 0.5f);
        l->startRoutine(l->Forever());
        // Linear over one second, so the ten frames below carry it exactly to its end.
        tweenLocalPosition(l->entity(), {5, 0, 0}, 1.0f).ease(Ease::Linear);
    }
    ASSERT_TRUE(load(R"({"entities": [{"name": "Next"}]})").ok);
    // No frame has run since the load, so the old entity must be out of reach by name at once and
    // not only after the next flush.
    EXPECT_EQ(world.findByName("Old"), nullptr);
    // Ten frames of 0.1 s make one second: enough for the call due at 0.5 s, ten routine steps and
    // the whole tween.
    for (int i = 0; i < 10; ++i) frame(world);
    ASSERT_TRUE(keeperRef);
    EXPECT_EQ(keeperRef->pings, 1 + 10);  // the timed call plus one routine step per 0.1 s
    // The tolerance takes up the rounding of ten added float steps.
    EXPECT_NEAR(keeperEntity->localPosition.x, 5.0f, 1e-4);
    // The keeper's endless routine is the one left; a second would mean that the old lamp's had
    // outlived its scene.
    EXPECT_EQ(world.scheduler().liveRoutines(), 1u);
    // The keeper's call has fired and the old lamp's was dropped with its scene, so none is
    // waiting.
    EXPECT_EQ(world.scheduler().pendingCalls(), 0u);
}

TEST_F(SceneTest, ASceneOwnMaterialsPatchTheSharedOnesAndEveryLoadMakesItsOwn) {
    // Glass keeps the shared smoothness under its new colour; Red is taken away; Mine is new.
    const char* scene = R"({"materials": {"Glass": {"color": "#000000"}, "Red": null, "Mine": {"unlit": true}},
        "entities": [{"name": "A", "components": {"MeshRenderer": {"materials": ["Glass", "Mine", "Glass"]}}},
                     {"name": "B", "components": {"MeshRenderer": {"materials": ["Glass"]}}}]})";
    ASSERT_TRUE(load(scene).ok);
    const auto& a = world.findByName("A")->get<MeshRenderer>()->materials;
    ASSERT_EQ(a.size(), 3u);
    // A colour of six hex digits carries no alpha, which comes out as 1.
    EXPECT_EQ(a[0]->color, glm::vec4(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(a[0]->smoothness, 0.9f);
    EXPECT_TRUE(a[1]->unlit);
    // The first and third slots both say "Glass" and must hold the same material, not two equal
    // ones.
    EXPECT_EQ(a[0], a[2]);
    EXPECT_EQ(a[0], world.findByName("B")->get<MeshRenderer>()->materials[0]) << "one scene shares one Glass";
    // Changed on purpose: if the second load reused this material, its Glass would come out red
    // instead of black below.
    a[0]->color = glm::vec4(1, 0, 0, 1);

    // A second world with the same loader and the same text, while the first world stays alive and
    // keeps the reference a valid.
    World next;
    ASSERT_TRUE(loader.loadText(next, scene, "test.json", "t").ok);
    const MaterialRef& again = next.findByName("A")->get<MeshRenderer>()->materials[0];
    EXPECT_NE(again, a[0]);
    EXPECT_EQ(again->color, glm::vec4(0, 0, 0, 1)) << "a change made in one load stays out of the next";

    // A null entry takes the shared material away for this scene, so using its name is the same
    // fault as using one that was never defined.
    SceneLoadReport gone = load(
        R"({"materials": {"Red": null}, "entities": [{"name": "A", "behaviours": [{"type": "Lamp", "mats": ["Red"]}]}]})");
    ASSERT_EQ(gone.errors.size(), 1u);
    EXPECT_EQ(gone.errors[0], "test.json: /A: Lamp.mats: no material \"Red\" in the scene or content/materials.json");
}

// A load of the same text while entities made from it live (the first scene's persistent
// ones, a scene that reloads itself) makes its entities from the data that load read and
// expanded; they come out as they did, and a changed text is read anew.
TEST_F(SceneTest, TheSameTextLoadedAgainIsMadeFromTheDataReadBeforeAndAChangedTextIsReadAnew) {
    // The keeper is persistent, so one more stays behind after each good load. That keeps the data
    // of earlier loads alive and lets the test count loads by counting keepers.
    const std::string scene = R"({"look": {"backgroundTop": "#102030"}, "materials": {"Mine": {"unlit": true}},
      "entities": [
        {"name": "Keeper", "persistent": true},
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
          {"prefab": "button", "name": "Left", "overrides": {"Label": {"components": {"TextLabel": {"text": "Cake"}}}}}]},
        {"name": "A", "components": {"MeshRenderer": {"materials": ["Mine"]}},
         "behaviours": [{"type": "Lamp", "bulb": "/Canvas/Left/Label"}]}]})";
    // Skips entities that are destroyed but not yet flushed, since no frame runs in this test. The
    // checks on templateData below take the list as oldest first.
    auto keepers = [&] {
        std::vector<Entity*> found;
        world.forEachEntity([&](Entity& e) {
            if (e.name == "Keeper" && !e.isDestroyed()) found.push_back(&e);
        });
        return found;
    };
    // A failed ASSERT in here leaves only the lambda; the test itself goes on to its next line.
    auto expectMade = [&](const char* text) {
        Entity* label = world.findByPath("/Canvas/Left/Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->get<TextLabel>()->text, text);
        EXPECT_EQ(world.findByPath("/Canvas/Left")->get<UIImage>()->sprite, "rounded_rect") << "from the prefab";
        Entity* a = world.findByPath("/A");
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->get<MeshRenderer>()->materials.at(0)->unlit);
        // The path leads to a child that comes from the prefab, so references can be resolved only
        // once the prefabs are expanded.
        EXPECT_EQ(a->behaviour<Lamp>()->bulb.get(), label);
        EXPECT_FLOAT_EQ(world.look.backgroundTop.r, 0x10 / 255.0f);
    };
    ASSERT_TRUE(load(scene).ok);
    expectMade("Cake");
    // Wiped so that the next check proves the second load set the look again, and didn't merely
    // find the first one's values.
    world.look = SceneLook{};
    ASSERT_TRUE(load(scene).ok);
    expectMade("Cake");
    ASSERT_EQ(keepers().size(), 2u);
    // Compares addresses: the two keepers must share one data object, not hold equal copies.
    EXPECT_EQ(keepers()[0]->templateData.get(), keepers()[1]->templateData.get()) << "made from the data read before";

    std::string changed = scene;
    changed.replace(changed.find("Cake"), 4, "Pie");
    ASSERT_TRUE(load(changed).ok);
    expectMade("Pie");
    ASSERT_EQ(keepers().size(), 3u);
    EXPECT_NE(keepers()[2]->templateData.get(), keepers()[0]->templateData.get()) << "a changed text is read anew";
}

// A faulty scene keeps nothing for the next load: loaded again, it tells the same faults, in
// the order a reader meets them.
TEST_F(SceneTest, AFaultySceneLoadedAgainTellsTheSameFaultsInTheSameOrder) {
    // Three faults of the whole file come first, then one in each entity, so the order of the
    // messages can be checked across both stages.
    const char* text = R"({"colour": 1, "materials": 5, "look": 3, "entities": [
        {"name": "A", "prefab": "nothing"}, {"name": "B", "behaviours": [{"type": "Lamp", "sped": 1}]}]})";
    const SceneLoadReport first = load(text);
    const SceneLoadReport again = load(text);
    EXPECT_FALSE(again.ok);
    // Compares the full messages and their order. Had the first load kept half-read data, the
    // second could lose the faults found while reading.
    EXPECT_EQ(again.errors, first.errors);
    const std::vector<std::string> starts = {"test.json: /: colour: unknown key",
                                             "test.json: /: materials: expected an object",
                                             "test.json: /: look: expected an object", "test.json: /A: prefab: no prefab",
                                             "test.json: /B: Lamp.sped: unknown field"};
    ASSERT_EQ(first.errors.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(first.errors[i].rfind(starts[i], 0), 0u) << first.errors[i];
    EXPECT_EQ(world.entityCount(), 0u);
}

// Needs no Lamp, so it goes without the fixture and points a loader at a small content folder of
// its own, whose material files it rewrites between loads.
TEST(SceneMaterials, GroupFilesAddToTheSharedListAndANameGivenTwiceIsAFault) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("morsela-materials-" + std::to_string(::getpid()));
    // A failed ASSERT returns before the removal at the end, so the test clears any leftovers
    // first.
    fs::remove_all(root);
    fs::create_directories(root / "materials");
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a loader reads it.
    auto write = [](const fs::path& p, const char* text) { std::ofstream(p) << text; };
    write(root / "materials.json", R"({"White": {"color": "#FFFFFF"}})");
    write(root / "materials" / "glass.json", R"({"Straw": {"color": "#FF3366"}})");
    // Not JSON at all: if the loader took in every file of the folder, the first load would fail.
    write(root / "materials" / "notes.txt", "not a material file");
    SceneLoader loader(root.string());
    const char* scene = R"({"entities": [{"name": "A", "components": {"MeshRenderer": {"materials": ["White", "Straw"]}}}]})";
    World world;
    SceneLoadReport ok = loader.loadText(world, scene, "test.json", "t");
    EXPECT_TRUE(ok.ok) << (ok.errors.empty() ? "" : ok.errors[0]);

    // Defines Straw a second time, next to glass.json. The loader stays the same, so it has to
    // notice the new file by itself.
    write(root / "materials" / "knife.json", R"({"Straw": {"color": "#00FF00"}})");
    World again;
    SceneLoadReport twice = loader.loadText(again, scene, "test.json", "t");
    EXPECT_FALSE(twice.ok);
    ASSERT_FALSE(twice.errors.empty());
    EXPECT_NE(twice.errors[0].find("materials.Straw: already defined in"), std::string::npos) << twice.errors[0];

    // Faults inside a shared material are the loading scene's, on every load of the same files.
    write(root / "materials" / "knife.json", R"({"Blade": {"colour": "#00FF00"}})");
    // Two scene names over unchanged material files: the second load must tell the fault again,
    // and under its own file name.
    for (const char* file : {"one.json", "two.json"}) {
        World w;
        SceneLoadReport r = loader.loadText(w, scene, file, "t");
        ASSERT_EQ(r.errors.size(), 1u) << file;
        EXPECT_EQ(r.errors[0], std::string(file) + ": /: materials.Blade.colour: unknown key (color, smoothness, unlit)");
    }

    // A hostile group file is one fault too: nested far past what a copy of it would survive.
    write(root / "materials" / "knife.json",
          ("{\"Deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}").c_str());
    World deep;
    SceneLoadReport tooDeep = loader.loadText(deep, scene, "test.json", "t");
    ASSERT_EQ(tooDeep.errors.size(), 1u);
    // Here the message opens with the path of the material file and not with test.json, since the
    // file could not be taken in at all.
    EXPECT_EQ(tooDeep.errors[0], (root / "materials" / "knife.json").string() + ": nested deeper than 256 levels");
    fs::remove_all(root);
}

TEST_F(SceneTest, LabelsShowTheirTextInTheLanguageAndAnIdInNoTableIsAFault) {
    Strings strings;
    ASSERT_TRUE(strings.loadTable("en", R"({"texts": {"cake": "CAKE", "hint": "Only in English"}})", "en.json").empty());
    // "hint" is left out of the German table on purpose, to show the fallback to English.
    ASSERT_TRUE(strings.loadTable("de", R"({"texts": {"cake": "TORTE"}})", "de.json").empty());
    loader.setStrings(&strings);
    const std::string scene = R"({"entities": [{"name": "Canvas", "children": [
        {"prefab": "button", "name": "Left", "overrides": {"Label": {"components": {"TextLabel": {"textId": "cake"}}}}},
        {"name": "Hint", "components": {"TextLabel": {"textId": "hint"}}}]}]})";
    // Chosen before the load, because the labels are checked right after it with no further step.
    strings.setLanguage("de");
    auto r = load(scene);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(world.findByPath("/Canvas/Left/Label")->get<TextLabel>()->text, "TORTE");
    EXPECT_EQ(world.findByPath("/Canvas/Hint")->get<TextLabel>()->text, "Only in English");
    // A copy made at run time must look its text up too, not only entities made by a scene load.
    Entity* copy = loader.instantiate(world, *world.findByPath("/Canvas/Left"), nullptr);
    EXPECT_EQ(copy->findChild("Label")->get<TextLabel>()->text, "TORTE");

    auto bad = load(R"({"entities": [{"name": "Canvas", "children": [
        {"name": "Title", "components": {"TextLabel": {"textId": "title"}}}]}]})");
    ASSERT_FALSE(bad.ok);
    ASSERT_EQ(bad.errors.size(), 1u);
    // The message points to the lang folder of the content, even though this test handed its
    // tables over as text.
    EXPECT_EQ(bad.errors[0], "test.json: /Canvas/Title: TextLabel.textId: no text \"title\" in " + kContent + "/lang/*.json");
    loader.setStrings(nullptr);  // no tables at all: every id is a fault
    // The same text loaded well above, so an earlier success must not hide the fault once the
    // tables are gone.
    EXPECT_FALSE(load(scene).ok);
}
