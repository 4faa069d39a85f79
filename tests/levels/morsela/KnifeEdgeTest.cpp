// Scene 1's knife variant with its content bent the ways a scene edit could bend it: a knife
// placed outside its box, and an object root whose name matches none of the cut routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/GameManager.h"
#include "levels/morsela/KnifeScript.h"
#include "levels/morsela/MorselaSceneHandler.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* kObjects = "/Morsela/KnifeRound/Objects/";

json& childNamed(json& entity, const std::string& name) {
    for (json& c : entity["children"])
        if (c.value("name", "") == name) return c;
    ADD_FAILURE() << "no child " << name;
    static json none;
    return none;
}

// The real content, with scene 1 changed by `edit` (given the knife variant's root and its
// Objects) and a bare scene "2" to hand off to.
std::string editedContent(const std::function<void(json& round, json& objects)>& edit) {
    const fs::path real = MORSELA_SOURCE_DIR "/content";
    const fs::path root = tempDir("morsela-edited");
    for (const char* item : {"sounds.json", "materials.json", "materials", "game.json", "prefabs", "lang"})
        fs::create_symlink(real / item, root / item);
    fs::create_directories(root / "scenes");
    fs::create_symlink(real / "scenes" / "0.json", root / "scenes" / "0.json");
    std::ifstream in(real / "scenes" / "1.json");
    json scene = json::parse(in);
    for (json& e : scene["entities"])
        if (e.value("name", "") == "Morsela") {
            json& round = childNamed(e, "KnifeRound");
            edit(round, childNamed(round, "Objects"));
        }
    std::ofstream(root / "scenes" / "1.json") << scene.dump(1);
    std::ofstream(root / "scenes" / "2.json")
        << R"({"entities": [{"prefab": "score_panel"}, {"name": "Camera", "components": {"Camera": {}}}]})";
    return root.string();
}

std::unique_ptr<GameRun> play(const std::string& content, int root, const std::string& script) {
    const std::string data = tempDir("morsela-edge");
    seedSettings(data, {{"Scene", 1}, {"New", 1}, {"morsela", root}});
    return std::make_unique<GameRun>(GameRunOptions{.content = content, .dataDir = data, .script = script, .seed = 7});
}

}  // namespace

TEST(KnifeEdge, AKnifePlacedOutsideItsBoxIsMovedOntoTheNearestFaceOnTheFirstFrame) {
    // The "Cake" root (index 1): its knife put beyond the box on every axis but y, which is inside.
    const std::string content = editedContent([](json&, json& objects) {
        childNamed(childNamed(objects, "Cake"), "Knife")["position"] = {9.0, 1.5, -7.0};
    });
    auto run = play(content, 1, "");
    ASSERT_TRUE(run->ok());
    ASSERT_TRUE(run->untilScene("1", 10.0));
    Entity* knife = run->find(std::string(kObjects) + "Cake/Knife");
    ASSERT_NE(knife, nullptr);
    const KnifeScript* k = knife->behaviour<KnifeScript>();
    ASSERT_NE(k, nullptr);
    ASSERT_LT(k->yMin, 1.5f);
    ASSERT_GT(k->yMax, 1.5f);
    run->frame();
    run->frame();
    EXPECT_FLOAT_EQ(knife->localPosition.x, k->xMax);
    EXPECT_FLOAT_EQ(knife->localPosition.y, 1.5f) << "inside the box on y: left alone";
    EXPECT_FLOAT_EQ(knife->localPosition.z, k->zMin);
}

TEST(KnifeEdge, ARootNamedByNoRoutineLeavesTheKnifeStillAndTheRoundOpenAtEighty) {
    // The "Pringles" root (index 2) renamed: nothing in the list of routines matches it.
    const std::string content = editedContent([](json& round, json& objects) {
        childNamed(objects, "Pringles")["name"] = "Teapot";
        for (json& b : round["behaviours"])
            for (json& path : b["mainObjects"])
                if (path == "Objects/Pringles") path = "Objects/Teapot";
    });
    auto run = play(content, 2, "wait-scene 1\nwait 1\nclick CakeButton\nwait 0.5\nhold CutButton 4\n");
    ASSERT_TRUE(run->ok());
    ASSERT_TRUE(run->untilScene("1", 10.0));
    run->frame();
    Entity* knife = run->find(std::string(kObjects) + "Teapot/Knife");
    ASSERT_NE(knife, nullptr);
    const glm::vec3 start = knife->localPosition;
    auto* handler = run->world().findBehaviour<MorselaSceneHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->parent->name, "Teapot");

    run->seconds(7.0);  // the hold and well beyond
    EXPECT_EQ(knife->localPosition, start) << "no routine moved it";
    EXPECT_NE(knife->behaviour<KnifeScript>(), nullptr) << "never through, never removed";
    EXPECT_EQ(handler->blendCounter, 80.0f);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0) << "no verdict";
    const Trace trace = run->finish();
    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", "1"}));
}
