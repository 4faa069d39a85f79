// Scene 1, cake or fake, played through the real scene file with scripted input: the verdict
// of each variant, the press-and-hold cut across releases, the knife's cut and its "Lays"
// routine, and the alternation of the two variants with their progress keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/GameManager.h"
#include "levels/morsela/KnifeScript.h"
#include "levels/morsela/MaxValue.h"
#include "levels/morsela/MorselaSceneHandler.h"
#include "levels/morsela/MorselaSceneHandlerNew.h"
#include "platform/tween/Tween.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;
using engine::Ref;

namespace {

using Settings = std::map<std::string, int>;

// The real content with a bare scene "2" to hand off to, whatever state that level is in.
std::string sceneOneContent() {
    namespace fs = std::filesystem;
    // The folder is built once per process and kept in this static, so later rounds get the same
    // path back at once.
    static std::string root;
    if (!root.empty()) return root;
    const fs::path real = MORSELA_SOURCE_DIR "/content";
    root = tempDir("morsela-content");
    // Links rather than copies keep the real files in use. This overload of create_symlink throws
    // on failure, so a folder that cannot be set up stops the test at this point.
    for (const char* item : {"sounds.json", "materials.json", "materials", "game.json", "prefabs", "lang"})
        fs::create_symlink(real / item, fs::path(root) / item);
    // "scenes" has to be a real folder, with its files linked one by one: were it a link itself,
    // the bare 2.json written below would land in the real content.
    fs::create_directories(fs::path(root) / "scenes");
    for (const char* scene : {"0.json", "1.json"})
        fs::create_symlink(real / "scenes" / scene, fs::path(root) / "scenes" / scene);
    // The stream is a temporary, so the file is closed and complete when this statement ends,
    // before a run can read it.
    std::ofstream(fs::path(root) / "scenes" / "2.json")
        << R"({"entities": [{"prefab": "score_panel"}, {"name": "Camera", "components": {"Camera": {}}}]})";
    return root;
}

// One started game together with its data folder. The path is kept beside the run so that a test
// can still read the stored settings after the run has finished.
struct Round {
    std::string data;
    std::unique_ptr<GameRun> run;

    // Runs until scene 1 has loaded and played its first frame (its set-up is done).
    bool loaded() {
        // False means that scene 1 did not come up within 10 s. Callers assert on the result,
        // because the handler and entity lookups that follow need the loaded scene.
        if (!run->untilScene("1", 10.0)) return false;
        run->frame();
        return true;
    }
};

// A run that starts at the loading screen and goes on to scene 1 with `settings` stored.
Round play(const Settings& settings, const std::string& script, uint64_t seed = 7) {
    Round r;
    r.data = tempDir("morsela");
    // The settings go into a copy, and emplace adds "Scene" only where the key is absent, so a
    // test that stored its own start scene would keep it.
    Settings all = settings;
    all.emplace("Scene", 1);
    // The settings are written before the run is built, so that the game starts with them in
    // store.
    seedSettings(r.data, all);
    r.run = std::make_unique<GameRun>(
        GameRunOptions{.content = sceneOneContent(), .dataDir = r.data, .script = script, .seed = seed});
    return r;
}

// The tag of the candidate a visit with these settings and this seed reveals.
std::string revealedTag(const Settings& settings, uint64_t seed = 7) {
    // A probe visit with an empty script: nothing is clicked, and only the set-up is needed. The
    // caller then plays the same settings with the same seed and counts on the same candidate
    // coming up.
    Round probe = play(settings, "", seed);
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(probe.loaded());
    engine::World& w = probe.run->world();
    // Each variant has its own handler type, and the one found tells which round was set up. In
    // both, temp is the candidate picked for this visit.
    if (auto* h = w.findBehaviour<MorselaSceneHandlerNew>()) return h->temp->tag;
    if (auto* h = w.findBehaviour<MorselaSceneHandler>()) return h->temp->tag;
    ADD_FAILURE() << "no round handler in scene 1";
    return "";
}

// Reads the value from the data folder and not from the running game, so it shows what was really
// written. It can be called during a run, as the alternation test does.
int stored(const std::string& data, const std::string& key) { return std::get<int>(storedValue(data, key)); }

// The two tags double as the stems of the button names: "Cake" gives "CakeButton", and its
// opposite is "FakeButton".
std::string other(const std::string& answer) { return answer == "Cake" ? "Fake" : "Cake"; }

// A null, destroyed or inactive entity counts as not shown, and the checks run in that order so
// that a null pointer is not followed. EXPECT_FALSE(shown(...)) therefore holds for an absent
// entity as well as for a hidden one.
bool shown(Entity* e) { return e && !e->isDestroyed() && e->activeInHierarchy(); }

}  // namespace

// ---- the verdict, the marks and the hand-off, in each variant ------------------------------

struct VerdictCase {
    // Becomes the suffix of the test's name, so it has to be unique in the suite and made of
    // letters and digits.
    const char* name;
    int variant;  // "New"
    // Whether the script picks the answer that matches the revealed tag.
    bool right;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

// Plays one round twice: a probe learns the tag, then the scripted run picks the right or the
// wrong button. It is checked in the order things happen: before the pick, after it, at the
// verdict, at the hand-off, and last in the trace and the stored settings.
TEST_P(Verdict, JudgedByTheRevealedTagFillsOneMarkDestroysTheOtherAndHandsOff) {
    const VerdictCase c = GetParam();
    const bool hold = c.variant == 0;
    // Both keys start at 2, so after the round the key that moved on reads 3 and the untouched one
    // still reads 2.
    const Settings settings{{"New", c.variant}, {"morselaNew", 2}, {"morsela", 2}};
    const std::string tag = revealedTag(settings);
    const std::string answer = c.right ? tag : other(tag);
    const std::string rootPath = hold ? "/Morsela/HoldRound" : "/Morsela/KnifeRound";
    const std::string picked = rootPath + "/Canvas/" + answer + "Button";
    // The 3.5 s hold has to outlast the cut. In the press-and-hold variant that is 101 steps of
    // 0.02 s, about 2 s.
    Round r = play(settings, "wait-scene 1\nwait 1\nclick " + picked + "\nwait 0.7\nhold CutButton 3.5\n");
    GameRun& run = *r.run;
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(r.loaded());

    // The Ref turns empty when the entity is destroyed, and the wait for the hand-off below relies
    // on that. A plain pointer would be left dangling.
    const Ref<Entity> root = Ref<Entity>::to(*run.find(rootPath));
    EXPECT_TRUE(shown(root.get()));
    EXPECT_FALSE(shown(run.find(hold ? "/Morsela/KnifeRound" : "/Morsela/HoldRound")));
    EXPECT_TRUE(shown(run.find(rootPath + "/Objects/" + (hold ? "TissueRoll" : "Pringles"))));
    EXPECT_FALSE(shown(run.find(rootPath + "/Canvas/CutButton"))) << "hidden until an answer is picked";

    // The click comes 1 s after the scene loads and the hold 0.7 s after the click, so 1.3 s lands
    // between them: answered, but not yet cutting.
    run.seconds(1.3);  // picked
    Entity* button = run.find(picked);
    EXPECT_TRUE(shown(button));
    EXPECT_FALSE(shown(run.find(rootPath + "/Canvas/" + other(answer) + "Button")));
    EXPECT_TRUE(shown(run.find(rootPath + "/Canvas/CutButton")));
    // The picked button stays on screen but is dead: it takes no second click and its animation is
    // switched off.
    EXPECT_FALSE(button->get<engine::UIButton>()->interactable);
    EXPECT_FALSE(button->get<engine::AnimationPlayer>()->enabled);

    GameManager& g = *GameManager::i;
    // Either counter going up means a verdict; which one it was is read from the trace further
    // down.
    ASSERT_TRUE(run.until([&] { return g.winCounter + g.loseCounter > 0; }, 5.0));
    EXPECT_FALSE(shown(run.find(rootPath + "/Canvas/CutButton"))) << "hidden at the verdict";
    const std::string kept = picked + (c.right ? "/Tick" : "/Cross");
    const std::string gone = picked + (c.right ? "/Cross" : "/Tick");
    // The wrong mark is looked up one frame after the verdict, when its removal has gone through.
    // The right one gets another half second to fill up.
    run.frame();
    EXPECT_EQ(run.find(gone), nullptr);
    run.seconds(0.5);
    ASSERT_NE(run.find(kept), nullptr);
    EXPECT_FLOAT_EQ(run.find(kept)->get<engine::UIImage>()->fillAmount, 1.0f);
    const Entity* confetti = run.find("/Effects/Confetti");
    EXPECT_EQ(confetti->get<engine::ParticleEffect>()->plays, c.right ? 1u : 0u);

    // The old round's root goes away when the next scene replaces it. Half a second of the 2.5 s
    // delay has already passed, so 3 s is ample.
    ASSERT_TRUE(run.until([&] { return !root; }, 3.0)) << "the hand-off";
    run.frame();
    EXPECT_EQ(g.counter, 0) << "scene 1 hands off without counting";
    Trace trace = run.finish();

    // A press-and-hold round loads scene 1 again for the knife's turn, and a knife round goes on
    // to scene 2.
    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", "1", hold ? "1" : "2"}));
    const auto verdicts = eventsOf(trace, "set", "key", c.right ? "Win" : "Lose");
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_TRUE(eventsOf(trace, "set", "key", c.right ? "Lose" : "Win").empty());
    // Scene events count from the loading screen: index 0 is scene "0", 1 is the round itself and
    // 2 is the hand-off.
    const double handOff = eventTimes(trace, "scene")[2];
    EXPECT_NEAR(handOff - verdicts[0]["t"].get<double>(), 2.5, kTraceRounding);
    // The stored variant flips, 0 to 1 or 1 to 0, whether the answer was right or wrong, and the
    // key of the variant just played goes from 2 to 3.
    EXPECT_EQ(stored(r.data, "New"), hold ? 1 : 0);
    EXPECT_EQ(stored(r.data, hold ? "morselaNew" : "morsela"), 3);
    EXPECT_EQ(stored(r.data, hold ? "morsela" : "morselaNew"), 2) << "the other variant's key is left alone";
    EXPECT_EQ(stored(r.data, "MorselaLevel"), 1);
    EXPECT_EQ(stored(r.data, "Scene"), 1);
}

INSTANTIATE_TEST_SUITE_P(Scene1, Verdict,
                         ::testing::Values(VerdictCase{"HoldRight", 0, true}, VerdictCase{"HoldWrong", 0, false},
                                           VerdictCase{"KnifeRight", 1, true}, VerdictCase{"KnifeWrong", 1, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- press and hold ------------------------------------------------------------------------

TEST(MorselaHold, ReleasingKeepsTheWeightsAndTheKnifeFollowsTheObjectUpToItsMax) {
    // Root 2 has a knife that closes at 90: it gets there before the object is through.
    Round r = play({{"New", 0}, {"morselaNew", 2}},
                   "wait-scene 1\nwait 1\nclick CakeButton\nwait 0.7\nhold CutButton 1\nwait 1\nhold CutButton 3\n");
    // Script times from the scene's load: click at 1 s, first hold from 1.7 to 2.7 s, released for
    // 1 s, second hold from 3.7 s. The waits below are cut to fall between these.
    GameRun& run = *r.run;
    ASSERT_TRUE(r.loaded());
    auto* h = run.world().findBehaviour<MorselaSceneHandlerNew>();
    ASSERT_NE(h, nullptr);
    Ref<Entity> knifeEntity = h->Knife;
    const float knifeMax = knifeEntity->behaviour<MaxValue>()->blendMaxValue;
    // The test needs a knife that closes below 100, or there would be no stretch in which it waits
    // for the object.
    ASSERT_EQ(knifeMax, 90.0f);
    // The knife's weight is the object's times this ratio, about 1.11, so it gets to 90 when the
    // object is only at 81.
    EXPECT_FLOAT_EQ(h->blendValue, 100.0f / 90.0f);
    auto objectWeight = [&] { return h->temp->child(0)->get<engine::DeformableMesh>()->blendWeight; };
    auto knifeWeight = [&] { return knifeEntity->get<engine::DeformableMesh>()->blendWeight; };

    run.seconds(1.75);  // picked; the first hold of 1 s has just begun
    run.seconds(1.1);   // and ended
    const float afterFirst = objectWeight();
    // 1 s of holding is 50 steps of 0.02 s. The one point of slack allows for where the press and
    // the release fall between steps.
    EXPECT_NEAR(afterFirst, 50.0f, 1.0f) << "one point per 0.02 s step held";
    const float knifeAfterFirst = knifeWeight();
    EXPECT_NEAR(knifeAfterFirst, afterFirst * h->blendValue, 1e-3f);
    EXPECT_FALSE(h->isPressed);
    run.seconds(0.8);  // still released
    // Exact equality is meant: while the button is up, no step may add anything to either weight.
    EXPECT_EQ(objectWeight(), afterFirst);
    EXPECT_EQ(knifeWeight(), knifeAfterFirst);

    GameManager& g = *GameManager::i;
    float lastObject = afterFirst;
    bool knifeWaitedAtMax = false;
    // About 3.65 s have gone by, so the second press at 3.7 s is close.
    ASSERT_TRUE(run.until([&] { return h->isPressed; }, 1.0));
    // Input comes before the physics steps in a frame: this frame's step cut already.
    const double secondPress = run.time() - kFrame;
    EXPECT_LE(objectWeight(), afterFirst + h->multiplier) << "from where it was";
    double verdictAt = -1;
    // The limit is the length of the second hold. From about 50 points the rest takes some 51
    // steps, or 1.02 s.
    while (run.time() < secondPress + 3.0 && verdictAt < 0) {
        run.frame();
        EXPECT_GE(objectWeight(), lastObject) << "continues from where it was";
        lastObject = objectWeight();
        if (objectWeight() < 100.0f && knifeWeight() >= knifeMax) knifeWaitedAtMax = true;
        if (objectWeight() < 100.0f) {
            // The step that takes the knife past its maximum may overshoot, but by less than one
            // step's worth. At the end the weight is exactly the maximum, as checked after the
            // loop.
            EXPECT_LT(knifeWeight(), knifeMax + h->blendValue * h->multiplier) << "no further once closed";
        }
        if (g.winCounter + g.loseCounter > 0) verdictAt = run.time();
    }
    ASSERT_GT(verdictAt, 0);
    EXPECT_TRUE(knifeWaitedAtMax);
    EXPECT_EQ(objectWeight(), 100.0f);
    EXPECT_EQ(knifeWeight(), knifeMax);
    // 101 steps held in all: the step after the one that reached 100 gives the verdict.
    EXPECT_NEAR(verdictAt - secondPress, (101.0f - afterFirst) * 0.02f, 0.05);
}

// ---- the knife -----------------------------------------------------------------------------

TEST(MorselaKnife, HoldingOpensTo80AtMostAndOnlyTheKnifeThroughCompletesTheCut) {
    // Root 1 ("Cake"): the knife comes straight down at 1.5 units a second.
    Round r = play({{"New", 1}, {"morsela", 1}},
                   "wait-scene 1\nwait 1\nclick FakeButton\nwait 0.7\nhold CutButton 1.5\nwait 1\nhold CutButton 4\n");
    // Script times from the scene's load: first hold from 1.7 to 3.2 s, released for 1 s, second
    // hold from 4.2 s for 4 s.
    GameRun& run = *r.run;
    ASSERT_TRUE(r.loaded());
    auto* h = run.world().findBehaviour<MorselaSceneHandler>();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->parent->name, "Cake");
    Ref<Entity> knife = Ref<Entity>::to(*h->parent->findChild("Knife"));
    const KnifeScript* script = knife->behaviour<KnifeScript>();
    ASSERT_NE(script, nullptr);
    // Copied out now, because the script removes itself once the knife is through and its pointer
    // must not be used after that.
    const float yMin = script->yMin, speed = script->speed;
    auto opening = [&] { return h->blend->get<engine::DeformableMesh>()->blendWeight; };

    run.seconds(1.75);  // the first hold begins
    float maxOpening = 0.0f;
    // The hold began about 0.05 s ago, so this loop runs just past the release and sees the whole
    // hold.
    const double firstEnd = run.time() + 1.5;
    while (run.time() < firstEnd) {
        run.frame();
        maxOpening = std::max(maxOpening, opening());
    }
    EXPECT_EQ(maxOpening, 80.0f);
    run.seconds(0.1);
    const glm::vec3 rested = knife->localPosition;
    EXPECT_GT(rested.y, yMin) << "not through yet";
    // Ends at about 4.15 s, just before the second press.
    run.seconds(0.8);
    EXPECT_EQ(knife->localPosition, rested) << "the knife rests while the button is up";
    EXPECT_EQ(opening(), 80.0f);

    GameManager& g = *GameManager::i;
    bool pressedAgain = false;
    while (knife->behaviour<KnifeScript>() && run.time() < firstEnd + 6.0) {
        run.frame();
        // Catches the first frame in which the knife moves again. A drop of exactly one frame's
        // travel shows that it went on from its resting place without a jump.
        if (!pressedAgain && knife->localPosition.y < rested.y) {
            pressedAgain = true;
            EXPECT_NEAR(knife->localPosition.y, rested.y - speed * kFrame, 1e-4f) << "from the same place";
        }
        EXPECT_LE(opening(), 80.0f);
    }
    ASSERT_EQ(knife->behaviour<KnifeScript>(), nullptr) << "through, the knife's script removes itself";
    // With no parent its local position is its world position, so the slide to x 20 checked below
    // is in world units.
    EXPECT_EQ(knife->parent(), nullptr) << "detached, keeping its place";
    EXPECT_LE(knife->worldPosition().y, yMin + 1e-4f);
    EXPECT_FALSE(shown(h->Button.get()));
    EXPECT_EQ(g.winCounter + g.loseCounter, 0) << "the verdict waits for the opening";
    ASSERT_TRUE(run.until([&] { return g.winCounter + g.loseCounter > 0; }, 1.0));
    EXPECT_GE(opening(), 99.0f);
    run.seconds(1.2);
    EXPECT_NEAR(knife->localPosition.x, 20.0f, 1e-3f) << "slid off to the side";
    Trace trace = run.finish();
    // The tag was not probed here, so either verdict will do, as long as there is just one.
    EXPECT_EQ(eventsOf(trace, "set", "key", "Win").size() + eventsOf(trace, "set", "key", "Lose").size(), 1u);
}

TEST(MorselaKnife, LaysDropsAndTiltsOnceOnItsFirstStepThenPushesAlongItsOwnBack) {
    Round r = play({{"New", 1}, {"morsela", 0}},
                   "wait-scene 1\nwait 1\nclick CakeButton\nwait 0.7\npress CutButton\nwait 0.05\nrelease\n"
                   "wait 0.5\npress CutButton\nwait 0.5\nrelease\nwait 0.2\nhold CutButton 4\n");
    // The first press lasts only 0.05 s, from 1.7 s, to show that the drop and tilt run on to
    // their end after the release. The next presses begin at 2.25 and 2.95 s.
    GameRun& run = *r.run;
    ASSERT_TRUE(r.loaded());
    auto* h = run.world().findBehaviour<MorselaSceneHandler>();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->parent->name, "Lays");
    Ref<Entity> knife = Ref<Entity>::to(*h->parent->findChild("Knife"));
    const KnifeScript& script = *knife->behaviour<KnifeScript>();
    // Copies again, since the script is gone by the time zMin is compared at the end.
    const float yMin = script.yMin, zMin = script.zMin;
    const glm::vec3 start = knife->localPosition;
    engine::TweenEngine& tweens = run.world().tweens();

    ASSERT_TRUE(run.until([&] { return h->isPressed; }, 3.0));
    EXPECT_EQ(tweens.count(), 2) << "the drop and the tilt";
    // Lands at about 2 s, after both tweens have ended and before the second press.
    run.seconds(0.3);
    EXPECT_FALSE(h->isPressed);
    EXPECT_EQ(tweens.count(), 0);
    EXPECT_FLOAT_EQ(knife->localPosition.y, yMin);
    const glm::vec3 tilt = knife->localEuler();
    EXPECT_NEAR(tilt.x, 2.0f, 1e-3f);
    EXPECT_NEAR(tilt.y, 0.0f, 1e-3f);
    EXPECT_LT(knife->localPosition.z, start.z);

    ASSERT_TRUE(run.until([&] { return h->isPressed; }, 1.0));
    const glm::vec3 before = knife->localPosition;
    while (h->isPressed) {
        EXPECT_EQ(tweens.count(), 0) << "no second drop and tilt on a later press";
        run.frame();
    }
    EXPECT_LT(knife->localPosition.z, before.z);
    // Tilted by 2 degrees, the knife's back direction rises by sin 2°, about 0.035 units for each
    // unit pushed, so y creeps up from yMin.
    EXPECT_GT(knife->localPosition.y, yMin) << "its own back runs slightly up: the tilt";

    GameManager& g = *GameManager::i;
    ASSERT_TRUE(run.until([&] { return !knife->behaviour<KnifeScript>(); }, 5.0));
    // This knife is through by its depth z, where the one in the test above was through by its
    // height.
    EXPECT_LE(knife->worldPosition().z, zMin + 1e-4f);
    ASSERT_TRUE(run.until([&] { return g.winCounter + g.loseCounter > 0; }, 1.0));
}

// ---- the two variants take turns -----------------------------------------------------------

TEST(MorselaCycle, NewAlternatesAndEachProgressKeyWrapsAfterItsLastRoot) {
    Round r = play({{"New", 0}, {"morselaNew", 3}, {"morsela", 9}},
                   "wait-scene 1\nwait 1\nclick CakeButton\nwait 0.7\nhold CutButton 3.5\n"
                   "wait 2\nclick CakeButton\nwait 0.7\nhold CutButton 4\n");
    // Both keys start on their last root. The first verdict falls near 3.7 s and the hand-off 2.5
    // s later, near 6.2 s. The script's first hold ends at 5.2 s, and its 2 s wait puts the second
    // click at 7.2 s, inside the second visit.
    GameRun& run = *r.run;
    ASSERT_TRUE(r.loaded());
    auto* hold = run.world().findBehaviour<MorselaSceneHandlerNew>();
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->parent->name, "Sofa") << "the last of the press-and-hold roots";
    EXPECT_EQ(hold->mainObjects.size(), 4u);
    EXPECT_EQ(hold->Plane->get<engine::MeshRenderer>()->materials[0]->name, "MorselaWallPeach") << "odd round, Wall1";
    EXPECT_EQ(run.world().findBehaviour<MorselaSceneHandler>(), nullptr);

    // Both visits load scene "1", so the handler's type, not the scene's name, tells that the
    // second has begun.
    ASSERT_TRUE(run.until([&] { return run.world().findBehaviour<MorselaSceneHandler>() != nullptr; }, 12.0));
    run.frame();
    auto* knife = run.world().findBehaviour<MorselaSceneHandler>();
    EXPECT_EQ(knife->parent->name, "Sofa") << "the last of the knife roots";
    EXPECT_EQ(knife->mainObjects.size(), 10u);
    // Already written while the second round is being played: the variant has flipped and the
    // first key has wrapped from 3 to 0.
    EXPECT_EQ(stored(r.data, "New"), 1);
    EXPECT_EQ(stored(r.data, "morselaNew"), 0);

    ASSERT_TRUE(run.untilScene("2", 12.0));
    run.frame();
    EXPECT_EQ(GameManager::i->counter, 0);
    Trace trace = run.finish();
    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", "1", "1", "2"}));
    std::vector<int> news;
    // Collects each write of the key in order, so a second write within one round would show up as
    // an extra value.
    for (const auto& e : eventsOf(trace, "set", "key", "New")) news.push_back(e["value"].get<int>());
    EXPECT_EQ(news, (std::vector<int>{1, 0}));
    EXPECT_EQ(stored(r.data, "morsela"), 0);
    EXPECT_EQ(stored(r.data, "MorselaLevel"), 2);
}

// Stored numbers outside the scene's range, and the object root that must be showing in spite of
// them.
struct StoredCase {
    const char* name;
    Settings settings;
    const char* root;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredValues : public ::testing::TestWithParam<StoredCase> {};

// 7 is neither variant and reads as press and hold; 42 lies past that variant's 4 roots, and -3
// lies below zero. Each has to fall back to index 0 rather than index out of the list.
TEST_P(StoredValues, ThatDoNotFitTheSceneReadAsTheFirst) {
    Round r = play(GetParam().settings, "");
    ASSERT_TRUE(r.loaded());
    EXPECT_TRUE(shown(r.run->find(GetParam().root)));
}

INSTANTIATE_TEST_SUITE_P(
    Scene1, StoredValues,
    ::testing::Values(StoredCase{"NewAndHoldKey", {{"New", 7}, {"morselaNew", 42}}, "/Morsela/HoldRound/Objects/Cake"},
                      StoredCase{"KnifeKey", {{"New", 1}, {"morsela", -3}}, "/Morsela/KnifeRound/Objects/Lays"}),
    [](const auto& test) { return std::string(test.param.name); });
