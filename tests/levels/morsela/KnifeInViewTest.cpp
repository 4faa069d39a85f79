// Scene 1's blades are where the player sees them: on every object root of both variants the
// knife, every part of it, lies wholly on screen and under the score panel from the round's start
// until it is through, and the press-and-hold cleaver still goes down to the table.
#include <gtest/gtest.h>

#include <functional>

#include "game/GameManager.h"
#include "levels/morsela/KnifeScript.h"
#include "levels/morsela/MorselaSceneHandler.h"
#include "levels/morsela/MorselaSceneHandlerNew.h"
#include "platform/camera/CameraView.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Ui.h"
#include "tests/support/GameRun.h"
#include "tests/support/MeshCorners.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

struct Bounds {
    glm::vec2 min{1e30f}, max{-1e30f};
    float lowestWorldY = 1e30f;
};

// The corners of each mesh's unit box under `root`, placed by its entity: where they lie on
// the reference screen through the main camera, and how low they reach in the world.
Bounds seenBounds(engine::World& world, const Entity& root) {
    const engine::CameraView camera = engine::CameraView::of(world);
    Bounds out;
    forEachMeshCorner(root, [&](const glm::vec3& corner) {
        out.lowestWorldY = std::min(out.lowestWorldY, corner.y);
        if (auto at = camera.worldToScreen(corner)) {
            out.min = glm::min(out.min, *at);
            out.max = glm::max(out.max, *at);
        } else {
            out.min = glm::vec2(-1e30f);  // behind the camera: not in view
        }
    });
    return out;
}

struct KnifeCase {
    int variant;  // "New": 0 press and hold, 1 the knife
    int root;     // its progress key
};

}  // namespace

// Each round played through: the cake button, then the cut button held until the verdict. Until
// the knife is through (the knife variant's then slides off to the side) every part of it stays
// in view under the panel, and the press-and-hold cleaver goes down to the table.
TEST(KnifeInView, EveryKnifeStaysWhollyOnScreenUnderTheScorePanelThroughItsCut) {
    std::vector<KnifeCase> cases;
    for (int root = 0; root < 4; ++root) cases.push_back({0, root});
    for (int root = 0; root < 10; ++root) cases.push_back({1, root});
    constexpr float kGap = 16.0f;  // reference units between the panel's edge and the blade
    for (const KnifeCase& c : cases) {
        const std::string data = tempDir("knife-view");
        seedSettings(data, {{"Scene", 1}, {"val", 1}, {"New", c.variant}, {c.variant ? "morsela" : "morselaNew", c.root}});
        GameRun run({.dataDir = data, .script = "wait-scene 1\nwait 1\nclick CakeButton\nwait 0.7\nhold CutButton 5\n"});
        ASSERT_TRUE(run.untilScene("1", 10.0));
        run.frame();
        engine::World& world = run.world();
        Entity* knife = nullptr;
        std::function<bool()> cutting;
        std::string what;
        if (c.variant == 0) {
            auto* h = world.findBehaviour<MorselaSceneHandlerNew>();
            ASSERT_NE(h, nullptr);
            knife = h->Knife.get();
            what = "hold " + h->parent->name;
            cutting = [] { return true; };
        } else {
            auto* h = world.findBehaviour<MorselaSceneHandler>();
            ASSERT_NE(h, nullptr);
            knife = h->parent->findChild("Knife");
            what = "knife " + h->parent->name;
            cutting = [knife] { return knife->behaviour<KnifeScript>() != nullptr; };
        }
        SCOPED_TRACE(what);
        ASSERT_NE(knife, nullptr);
        const Entity* panel = run.find("/GameManager/ScorePanel");
        ASSERT_NE(panel, nullptr);
        const engine::UiNode* panelNode = run.runtime().uiLayout().find(panel->id());
        ASSERT_NE(panelNode, nullptr);
        const float panelBottom = panelNode->rect.min.y;

        GameManager& g = *GameManager::i;
        float lowest = 1e30f;
        bool wasCutting = false;
        int faults = 0;
        while (g.winCounter + g.loseCounter == 0 && run.time() < 12.0) {
            if (cutting()) {
                wasCutting = true;
                const Bounds seen = seenBounds(world, *knife);
                lowest = std::min(lowest, seen.lowestWorldY);
                const bool inView = seen.min.x >= 0.0f && seen.max.x <= engine::kReferenceWidth && seen.min.y >= 0.0f &&
                                    seen.max.y <= panelBottom - kGap;
                if (!inView && faults++ == 0)
                    ADD_FAILURE() << "at " << run.time() << " s the knife is seen at x " << seen.min.x << ".." << seen.max.x
                                  << ", y " << seen.min.y << ".." << seen.max.y << "; the panel's edge less " << kGap
                                  << " is at y " << panelBottom - kGap;
            }
            run.frame();
        }
        ASSERT_GT(g.winCounter + g.loseCounter, 0) << "the cut never came to its verdict";
        EXPECT_TRUE(wasCutting);
        if (c.variant == 0) {
            EXPECT_LE(lowest, 0.0f) << "the cleaver stops short of the table";
        } else {
            EXPECT_FALSE(cutting()) << "the knife never went through";
        }
    }
}
