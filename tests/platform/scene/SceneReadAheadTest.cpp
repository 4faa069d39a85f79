// Scenes read ahead of their loads on the loader's thread: a load made from that data makes the
// same entities and tells the same faults as a load that reads the file itself, and a file
// changed or gone since it was read ahead is read again at its load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/Scene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A content folder of its own (the fixture's prefabs and materials) whose scenes a test writes.
struct ReadAheadTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("morsela-readahead-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::copy(MORSELA_SOURCE_DIR "/tests/fixtures/content", root, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const std::string& scene, const std::string& text) const {
        std::ofstream(root / "scenes" / (scene + ".json")) << text;
    }
};

// Every entity as it was made: its path, place, behaviours and the data it was made from,
// which holds its prefabs as expanded.
std::string dump(const World& world) {
    std::ostringstream out;
    world.forEachEntity([&](Entity& e) {
        out << e.path() << " @" << e.localPosition.x << "," << e.localPosition.y << "," << e.localPosition.z;
        for (const auto& b : e.behaviours()) out << " +" << b->type().name;
        out << " " << (e.templateData ? e.templateData->dump() : "-") << "\n";
    });
    out << "look " << world.look.backgroundTop.r << " " << world.look.backgroundBottom.g << "\n";
    return out.str();
}

const char* kClean = R"({"look": {"backgroundTop": "#102030", "backgroundBottom": "#405060"},
  "materials": {"Mine": {"unlit": true}},
  "entities": [
    {"name": "Canvas", "components": {"Canvas": {}}, "children": [
      {"prefab": "button", "name": "Left", "position": [1, 2, 3],
       "overrides": {"Label": {"components": {"TextLabel": {"text": "Cake"}}}}},
      {"prefab": "button", "name": "Right"}]},
    {"name": "Cup", "components": {"MeshRenderer": {"materials": ["Mine", "Red"]}}, "children": [{"name": "Lid"}]}]})";

// Faults of the whole file, of each root's expansion and of its making, interleaved as a reader
// meets them.
const char* kFaulty = R"({"colour": 1, "materials": 5, "look": 3, "entities": [
    {"name": "A", "components": {"UIRect": {"sizeDelta": "wide"}}},
    {"name": "B", "prefab": "nothing"},
    {"name": "C", "prefab": "loop_self"},
    {"name": "D", "prefab": "button", "overrides": {"Nobody": {}}},
    {"name": "E", "components": {"Bogus": {}}}]})";

}  // namespace

TEST_F(ReadAheadTest, ASceneReadAheadMakesTheSameEntitiesAndFaultsAsALoadThatReadsIt) {
    struct Case {
        const char* scene;
        const char* text;  // nullptr: no such file
        bool ok;
    };
    const std::string deep = R"({"entities": [{"name": "A", "components": {"UIRect": {"sizeDelta": )" +
                             std::string(300, '[') + std::string(300, ']') + "}}}]}";
    const Case cases[] = {
        {"clean", kClean, true},       {"faulty", kFaulty, false}, {"broken", R"({"entities": [)", false},
        {"deep", deep.c_str(), false}, {"array", "[1, 2]", false}, {"gone", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        if (c.text) write(c.scene, c.text);

        SceneLoader direct(root.string());
        World directWorld;
        const SceneLoadReport want = direct.load(directWorld, c.scene);

        SceneLoader ahead(root.string());
        ahead.prefetch({c.scene}, 1);
        ahead.waitForReadsAhead();
        World world;
        const SceneLoadReport got = ahead.load(world, c.scene);

        EXPECT_EQ(want.ok, c.ok);
        EXPECT_EQ(got.ok, want.ok);
        EXPECT_EQ(got.errors, want.errors);
        EXPECT_EQ(dump(world), dump(directWorld));
        // The file's data came from the read ahead whenever there was a file to read.
        EXPECT_EQ(ahead.loadsReadAhead(), c.text ? 1u : 0u);
        EXPECT_EQ(direct.loadsReadAhead(), 0u);
    }
}

TEST_F(ReadAheadTest, TheFaultsOfASceneReadAheadAreToldInTheOrderAReaderMeetsThem) {
    write("faulty", kFaulty);
    SceneLoader loader(root.string());
    loader.prefetch({"faulty"}, 1);
    loader.waitForReadsAhead();
    World world;
    const SceneLoadReport r = loader.load(world, "faulty");
    ASSERT_EQ(loader.loadsReadAhead(), 1u);
    const std::string file = (root / "scenes" / "faulty.json").string() + ": ";
    const std::vector<std::string> starts = {
        "/: colour: unknown key",      "/: materials: expected an object",
        "/: look: expected an object", "/A: UIRect.sizeDelta:",
        "/B: prefab: no prefab",       "/C/Again: prefab: the prefab \"loop_self\" contains itself",
        "/D: overrides.Nobody:",       "/E: Bogus: unknown component"};
    ASSERT_EQ(r.errors.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(r.errors[i].rfind(file + starts[i], 0), 0u) << r.errors[i];
    EXPECT_EQ(world.entityCount(), 0u);
}

TEST_F(ReadAheadTest, AFileChangedOrGoneAfterItWasReadAheadIsReadAgainAtItsLoad) {
    const std::string changed = [] {
        std::string text = kClean;
        text.replace(text.find("Cake"), 4, "Pie");
        return text;
    }();
    struct Case {
        const char* what;
        const char* then;  // the file's text at the load, nullptr: removed
    };
    const Case cases[] = {{"changed", changed.c_str()}, {"removed", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("s", kClean);
        SceneLoader loader(root.string());
        loader.prefetch({"s"}, 1);
        loader.waitForReadsAhead();
        if (c.then) write("s", c.then);
        else fs::remove(root / "scenes" / "s.json");

        World world;
        const SceneLoadReport r = loader.load(world, "s");
        EXPECT_EQ(loader.loadsReadAhead(), 0u) << "the text read ahead is not the file's any more";
        if (c.then) {
            ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
            EXPECT_EQ(world.findByPath("/Canvas/Left/Label")->get<TextLabel>()->text, "Pie");
        } else {
            EXPECT_FALSE(r.ok);
            ASSERT_EQ(r.errors.size(), 1u);
            EXPECT_NE(r.errors[0].find("s.json: no such scene file"), std::string::npos) << r.errors[0];
        }
    }
}

TEST_F(ReadAheadTest, LoadsGoOnThroughTheOrderAndTheOldScenesDataIsDropped) {
    const char* names[] = {"a", "b", "c"};
    for (const char* n : names)
        write(n, std::string(R"({"entities": [{"name": ")") + n + R"(", "children": [{"prefab": "button"}]}]})");
    SceneLoader loader(root.string());
    loader.prefetch({"a", "b", "c"}, 2);
    World world;
    std::weak_ptr<const nlohmann::json> previous;
    // Round the order twice, each load of the next scene, then one out of order.
    const char* plays[] = {"a", "b", "c", "a", "b", "c", "b"};
    size_t loads = 0;
    for (const char* n : plays) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(loader.load(world, n).ok);
        ++loads;
        Entity* made = world.findByPath(std::string("/") + n + "/Button/Label");
        ASSERT_NE(made, nullptr);
        loader.waitForReadsAhead();
        EXPECT_TRUE(previous.expired()) << "the scene before is gone with its entities";
        previous = world.findByPath(std::string("/") + n)->templateData;
    }
    // The reads ahead after "c" are "a" and "b": the last load of "b" found it read too.
    EXPECT_EQ(loader.loadsReadAhead(), loads);
}

TEST_F(ReadAheadTest, AfterTheReadsAheadEndLoadsReadTheirOwnScenes) {
    write("a", R"({"entities": [{"name": "A"}]})");
    write("b", R"({"entities": [{"name": "B"}]})");
    SceneLoader loader(root.string());
    loader.prefetch({"a", "b"}, 2);
    loader.waitForReadsAhead();
    loader.endReadsAhead();
    World world;
    for (const char* n : {"a", "b"}) {
        ASSERT_TRUE(loader.load(world, n).ok) << n;
        EXPECT_NE(world.findByPath(std::string("/") + char(std::toupper(n[0]))), nullptr) << n;
    }
    EXPECT_EQ(loader.loadsReadAhead(), 0u);
}
