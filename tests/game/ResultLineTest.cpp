// The verdict in words on every level that asks the player something, played through the real
// scene files with the built-in player's input and the pointer path of a mouse, on the virtual
// clock: after a right answer the result line says so, after a wrong one it names what was
// right, and it goes with the scene. The right answer of a visit is read in a first run with
// no input (the same seed lays out the same round), then the level is played with the pick
// aimed at the right or the wrong option.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "game/GameManager.h"
#include "levels/colour/ClaySceneHandler.h"
#include "levels/colour/GuessTheColorHandler.h"
#include "levels/colour/HoneyBallHandler.h"
#include "levels/colour/MergeColorSceneHandler.h"
#include "levels/colour/OrbeezHandler.h"
#include "levels/colour/SoapCuttingHandler.h"
#include "levels/colour/SpongeSceneHandler.h"
#include "levels/drag/WhatIsInTheBoxHandler.h"
#include "levels/morsela/MorselaSceneHandler.h"
#include "levels/morsela/MorselaSceneHandlerNew.h"
#include "levels/objects/BalloonSceneHandler.h"
#include "levels/objects/HydraulicSceneHandler.h"
#include "levels/objects/PopItHandler.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

// What a laid-out round asks: the script targets of its right and wrong options, and what the
// result line says after a wrong pick.
struct Answer {
    std::string right, wrong, wrongText;
};
using Probe = Answer (*)(engine::World&);

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

template <class H>
Answer colourRound(engine::World& w) {
    H* h = w.findBehaviour<H>();
    if (!h || !h->left || !h->right) return {};
    const bool rightIsRight = h->right->name == h->correctName;
    engine::Entity& good = rightIsRight ? *h->right : *h->left;
    engine::Entity& bad = rightIsRight ? *h->left : *h->right;
    return {good.path(), bad.path(), "It was " + upper(h->correctName) + "!"};
}

template <class H>
const engine::Entity* candidateOf(engine::World& w) {
    H* h = w.findBehaviour<H>();
    return h && h->enabled() && h->temp ? h->temp.get() : nullptr;
}

Answer cakeOrFake(engine::World& w) {
    const engine::Entity* shown = candidateOf<MorselaSceneHandler>(w);
    if (!shown) shown = candidateOf<MorselaSceneHandlerNew>(w);
    if (!shown) return {};
    const bool cake = shown->tag == "Cake";
    return {cake ? "CakeButton" : "FakeButton", cake ? "FakeButton" : "CakeButton",
            cake ? "It was a CAKE!" : "It was a FAKE!"};
}

Answer balloon(engine::World& w) {
    BalloonSceneHandler* h = w.findBehaviour<BalloonSceneHandler>();
    if (!h) return {};
    const bool red = h->color == "Red";
    return {red ? "RedButton" : "GreenButton", red ? "GreenButton" : "RedButton", red ? "It was RED!" : "It was GREEN!"};
}

Answer press(engine::World& w) {
    HydraulicSceneHandler* h = w.findBehaviour<HydraulicSceneHandler>();
    if (!h) return {};
    const bool crushes = h->correctName == "Yes";
    return {crushes ? "Yes" : "No", crushes ? "No" : "Yes", crushes ? "It breaks!" : "It holds!"};
}

Answer popIt(engine::World& w) {
    PopItHandler* h = w.findBehaviour<PopItHandler>();
    if (!h) return {};
    const bool glitter = h->correctName == "Glitter";
    return {glitter ? "Glitter" : "Chocolate", glitter ? "Chocolate" : "Glitter",
            glitter ? "It was GLITTER!" : "It was CHOCOLATE!"};
}

Answer box(engine::World& w) {
    WhatIsInTheBoxHandler* h = w.findBehaviour<WhatIsInTheBoxHandler>();
    if (!h || h->side.empty()) return {};
    return {h->side, h->side == "Left" ? "Right" : "Left", "It was the other one!"};
}

struct ResultCase {
    int scene;
    Probe probe;
    bool right;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << "scene " << c.scene << (c.right ? ", right pick" : ", wrong pick");
}

std::string caseName(const ::testing::TestParamInfo<ResultCase>& info) {
    return "Scene" + std::to_string(info.param.scene) + (info.param.right ? "Right" : "Wrong");
}

// The built-in player's script for the scene, with its pick (the first click) aimed at `target`.
std::string scriptPicking(int scene, const std::string& target) {
    std::ifstream in(MORSELA_SOURCE_DIR "/content/autoplay/" + std::to_string(scene) + ".script");
    std::string out = "wait-scene " + std::to_string(scene) + "\n";
    bool picked = false;
    for (std::string line; std::getline(in, line);) {
        if (!picked && line.rfind("click", 0) == 0) {
            out += "click " + target + "\n";
            picked = true;
        } else {
            out += line + "\n";
        }
    }
    EXPECT_TRUE(picked) << "scene " << scene << "'s script has no pick";
    return out;
}

GameRunOptions levelRun(int scene, const std::string& script, const std::string& tag) {
    const std::string data = tempDir(tag);
    seedSettings(data, {{"Scene", scene}});
    return GameRunOptions{.dataDir = data, .script = script, .seed = 7};
}

glm::vec4 pillColour() {
    const engine::UIImage* pill = GameManager::i->resultLine ? GameManager::i->resultLine->get<engine::UIImage>() : nullptr;
    return pill ? pill->color : glm::vec4(-1.0f);
}

}  // namespace

class ResultLine : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultLine, SaysWhatHappenedAfterThePickAndGoesWithTheScene) {
    const ResultCase& c = GetParam();
    const std::string scene = std::to_string(c.scene);
    Answer answer;
    {
        GameRun probe(levelRun(c.scene, "", "result-probe"));
        ASSERT_TRUE(probe.ok());
        ASSERT_TRUE(probe.untilScene(scene, 10.0));
        probe.seconds(1.0);
        answer = c.probe(probe.world());
        ASSERT_FALSE(answer.right.empty()) << "scene " << scene << " laid out no round";
    }
    GameRun run(levelRun(c.scene, scriptPicking(c.scene, c.right ? answer.right : answer.wrong), "result-play"));
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene(scene, 10.0));
    EXPECT_EQ(GameManager::i->resultShown(), "") << "nothing is said before the verdict";
    const int before = GameManager::i->winCounter;
    ASSERT_TRUE(run.until([] { return !GameManager::i->resultShown().empty(); }, 20.0)) << "no result was shown";
    EXPECT_EQ(GameManager::i->winCounter, before + (c.right ? 1 : 0)) << "the pick was not the one meant";
    EXPECT_EQ(GameManager::i->resultShown(), c.right ? std::string("Correct!") : answer.wrongText);
    EXPECT_EQ(pillColour(), c.right ? glm::vec4(0.231f, 0.820f, 0.435f, 1.0f) : glm::vec4(0.941f, 0.314f, 0.290f, 1.0f));
    const uint64_t loads = run.world().sceneLoads();  // scene 1 hands its knife visit to scene 1
    ASSERT_TRUE(run.until([&] { return run.world().sceneLoads() != loads; }, 10.0));
    run.frame();
    EXPECT_EQ(GameManager::i->resultShown(), "") << "the line stays with its scene";
}

INSTANTIATE_TEST_SUITE_P(
    GuessingLevels, ResultLine,
    ::testing::Values(
        ResultCase{1, cakeOrFake, true}, ResultCase{1, cakeOrFake, false},
        ResultCase{3, colourRound<GuessTheColorHandler>, true}, ResultCase{3, colourRound<GuessTheColorHandler>, false},
        ResultCase{4, colourRound<SpongeSceneHandler>, true}, ResultCase{4, colourRound<SpongeSceneHandler>, false},
        ResultCase{5, balloon, true}, ResultCase{5, balloon, false}, ResultCase{6, colourRound<MergeColorSceneHandler>, true},
        ResultCase{6, colourRound<MergeColorSceneHandler>, false}, ResultCase{7, colourRound<ClaySceneHandler>, true},
        ResultCase{7, colourRound<ClaySceneHandler>, false}, ResultCase{8, press, true}, ResultCase{8, press, false},
        ResultCase{9, popIt, true}, ResultCase{9, popIt, false}, ResultCase{10, colourRound<OrbeezHandler>, true},
        ResultCase{10, colourRound<OrbeezHandler>, false}, ResultCase{11, colourRound<HoneyBallHandler>, true},
        ResultCase{11, colourRound<HoneyBallHandler>, false}, ResultCase{12, colourRound<SoapCuttingHandler>, true},
        ResultCase{12, colourRound<SoapCuttingHandler>, false}, ResultCase{15, box, true}, ResultCase{15, box, false}),
    caseName);

// The glass level asks nothing; its drop is caught or missed.
TEST(ResultLine, TheGlassSaysCaughtOrMissed) {
    struct Drop {
        double after;  // seconds from the scene's start: over the glass, or beside it
        const char* text;
    };
    for (const Drop& d : {Drop{0.8, "Right in!"}, Drop{0.4, "Missed!"}}) {
        SCOPED_TRACE(d.text);
        std::ostringstream script;
        script << "wait-scene 2\nwait " << d.after << "\nclick DropButton\n";
        GameRun run(levelRun(2, script.str(), "result-glass"));
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.until([] { return GameManager::i && !GameManager::i->resultShown().empty(); }, 20.0));
        EXPECT_EQ(GameManager::i->resultShown(), d.text);
    }
}
