// The two-choice colour round of scenes 3 and 4, played through the real scene files with
// scripted clicks: the layout of the two answers, a right and a wrong pick with their marks,
// effects, counts and hand-off, the every-third hand-off through the loading screen, the
// reveal control before a pick, and content that offers no wrong colour.
#include <gtest/gtest.h>

#include <set>

#include "levels/colour/GuessTheColorHandler.h"
#include "levels/colour/SpongeSceneHandler.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

struct Level {
    const char* name;
    int scene;
    int next;
    const char* key;                   // progress key
    std::vector<std::string> colours;  // the scene's colour records, in order
    std::function<std::optional<RoundView>(engine::World&)> view;
};

template <class H>
std::function<std::optional<RoundView>(engine::World&)> viewer() {
    return [](engine::World& w) -> std::optional<RoundView> {
        H* h = w.findBehaviour<H>();
        if (!h) return std::nullopt;
        return viewOf(*h);
    };
}

const Level& guess() {
    static const Level l{
        "Guess", 3, 4, "GuessTheColor", {"Blue", "Red", "Green", "Purple", "Yellow"}, viewer<GuessTheColorHandler>()};
    return l;
}
const Level& sponge() {
    static const Level l{
        "Sponge", 4, 5, "SpongeColor", {"Pink", "Green", "Blue", "Orange", "Red", "Purple"}, viewer<SpongeSceneHandler>()};
    return l;
}

std::string pickThenPress(const Level& l, const std::string& pick) {
    return "wait-scene " + std::to_string(l.scene) + "\nwait 1\n" + pick + "wait 0.6\nclick PressButton\n";
}

RoundView roundOf(ColourRun& r, const Level& l) {
    std::optional<RoundView> v = l.view(r->world());
    EXPECT_TRUE(v.has_value()) << "no round handler in scene " << l.scene;
    return v.value_or(RoundView{});
}

int activeOptions(const Entity* slot) {
    int n = 0;
    for (size_t i = 0; i < slot->childCount(); ++i)
        if (const Entity* c = slot->child(i); c->activeSelf() && c->get<engine::UIButton>()) ++n;
    return n;
}

}  // namespace

// ---- a right and a wrong pick ----------------------------------------------------------------

struct PickCase {
    const Level* level;
    bool right;
};

class Pick : public ::testing::TestWithParam<PickCase> {};

TEST_P(Pick, MarksEffectsCountsAndTheHandOffThreeSecondsAfterTheVerdict) {
    const Level& l = *GetParam().level;
    const bool right = GetParam().right;
    const std::string colour = l.colours[0];
    ColourRun r({3, 4}, {{"Scene", l.scene}}, pickThenPress(l, right ? "click " + colour + "\n" : clickAnyBut(colour)));
    ASSERT_TRUE(r->ok());
    ASSERT_TRUE(r->untilScene(std::to_string(l.scene), 10.0));
    r->frame();

    // Laid out: the right colour on the side drawn, one wrong colour on the other.
    RoundView v = roundOf(r, l);
    ASSERT_EQ(v.correctName, colour);
    Entity* correctSlot = v.rand == 1 ? v.RightButton : v.LeftButton;
    Entity* wrongSlot = v.rand == 1 ? v.LeftButton : v.RightButton;
    Entity* correctOption = v.rand == 1 ? v.right : v.left;
    Entity* wrongOption = v.rand == 1 ? v.left : v.right;
    ASSERT_TRUE(correctOption && wrongOption);
    EXPECT_EQ(correctOption->name, colour);
    EXPECT_NE(wrongOption->name, colour);
    EXPECT_EQ(correctOption->parent(), correctSlot);
    EXPECT_EQ(wrongOption->parent(), wrongSlot);
    EXPECT_TRUE(shown(correctOption) && shown(wrongOption));
    EXPECT_EQ(activeOptions(correctSlot), 1);
    EXPECT_EQ(activeOptions(wrongSlot), 1);
    for (Entity* mark : {v.tick, v.cross}) EXPECT_EQ(mark->parent(), correctOption);
    for (Entity* mark : {v.tick1, v.cross1}) EXPECT_EQ(mark->parent(), wrongOption);
    for (Entity* mark : {v.tick, v.cross, v.tick1, v.cross1}) {
        EXPECT_EQ(fill(mark), 0.0f);
        EXPECT_EQ(mark->get<engine::UIRect>()->anchoredPosition, glm::vec2(70, 97));
    }
    EXPECT_FALSE(shown(v.mainButton)) << "the reveal control waits for a pick";

    // Picked: the option stays, locked; the other slot goes; the press control comes up.
    ASSERT_TRUE(r->until([&] { return !roundOf(r, l).userSelected.empty(); }, 3.0));
    v = roundOf(r, l);
    Entity* picked = right ? correctOption : wrongOption;
    EXPECT_EQ(v.userSelected, picked->name);
    EXPECT_TRUE(shown(picked));
    EXPECT_FALSE(picked->get<engine::UIButton>()->interactable);
    EXPECT_FALSE(shown(right ? wrongSlot : correctSlot));
    EXPECT_TRUE(shown(v.mainButton));

    // Judged when the reveal is over.
    ASSERT_TRUE(r->until([&] { return roundOf(r, l).blendCounter == 101; }, 3.0));
    const double judged = r->time();
    v = roundOf(r, l);
    EXPECT_FALSE(shown(v.mainButton));
    EXPECT_EQ(v.confetti->plays, right ? 1u : 0u);
    EXPECT_EQ(v.win->isPlaying(), right);
    EXPECT_EQ(v.lose->isPlaying(), !right);
    EXPECT_EQ(GameManager::i->winCounter, right ? 1 : 0);
    EXPECT_EQ(GameManager::i->loseCounter, right ? 0 : 1);
    // Both marks of the verdict's kind fill; the one in view is on the picked option.
    Entity* mark = right ? v.tick : v.cross1;
    EXPECT_EQ(mark->parent(), picked);
    r->seconds(0.25);
    EXPECT_GT(fill(mark), 0.0f);
    EXPECT_LT(fill(mark), 1.0f);
    r->seconds(0.25 + kFrame);
    EXPECT_EQ(fill(mark), 1.0f) << "the mark on the picked option fills in half a second";
    EXPECT_EQ(fill(right ? v.tick1 : v.cross), 1.0f);
    for (Entity* other : right ? std::vector<Entity*>{v.cross, v.cross1} : std::vector<Entity*>{v.tick, v.tick1})
        EXPECT_EQ(fill(other), 0.0f);

    ASSERT_TRUE(r->untilScene(std::to_string(l.next), 4.0));
    Trace trace = r->finish();
    const auto verdicts = eventTimes(trace, "set", "key", right ? "Win" : "Lose");
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_NEAR(verdicts[0], judged, 1e-3);  // the trace keeps milliseconds
    EXPECT_NEAR(eventTimes(trace, "scene", "name", std::to_string(l.next))[0] - judged, 3.0, kFrameSlack);
    EXPECT_EQ(r.stored(l.key), 1);
    EXPECT_EQ(r.stored("MorselaLevel"), 1);
    EXPECT_EQ(r.stored(right ? "Win" : "Lose"), 1);
    EXPECT_EQ(r.stored(right ? "Lose" : "Win"), 0);
    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", std::to_string(l.scene), std::to_string(l.next)}));
}

INSTANTIATE_TEST_SUITE_P(Levels, Pick,
                         ::testing::Values(PickCase{&guess(), true}, PickCase{&guess(), false}, PickCase{&sponge(), true},
                                           PickCase{&sponge(), false}),
                         [](const auto& test) {
                             return std::string(test.param.level->name) + (test.param.right ? "Right" : "Wrong");
                         });

// ---- the layout over many draws ----------------------------------------------------------------

class Layout : public ::testing::TestWithParam<const Level*> {};

TEST_P(Layout, BothSidesComeUpAndTheWrongAnswerIsNeverTheRightColour) {
    const Level& l = *GetParam();
    std::set<int> sides;
    std::set<std::string> wrongs;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        ColourRun r({3, 4}, {{"Scene", l.scene}, {l.key, int(seed % l.colours.size())}}, "", seed);
        ASSERT_TRUE(r->untilScene(std::to_string(l.scene), 10.0));
        r->frame();
        RoundView v = roundOf(r, l);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_TRUE(v.left && v.right);
        EXPECT_EQ((v.rand == 1 ? v.right : v.left)->name, v.correctName);
        Entity* wrong = v.rand == 1 ? v.left : v.right;
        EXPECT_NE(wrong->name, v.correctName);
        EXPECT_EQ(wrong, v.nonCorrect[size_t(v.temp)]);
        int shownWrong = 0, shownRight = 0;
        for (Entity* e : v.nonCorrect) shownWrong += e->activeSelf() ? 1 : 0;
        for (Entity* e : v.correct) shownRight += e->activeSelf() ? 1 : 0;
        EXPECT_EQ(shownWrong, 1);
        EXPECT_EQ(shownRight, 1);
        sides.insert(v.rand);
        wrongs.insert(wrong->name);
    }
    EXPECT_EQ(sides, (std::set<int>{0, 1}));
    EXPECT_GE(wrongs.size(), 4u) << "the wrong answer is drawn from the whole list";
}

INSTANTIATE_TEST_SUITE_P(Levels, Layout, ::testing::Values(&guess(), &sponge()),
                         [](const auto& test) { return std::string(test.param->name); });

TEST(ColourRound, RightOptionsNotInPlayAreHiddenWhateverTheSceneSaysAndAnEmptyWrongListLeavesItsSlotEmpty) {
    // Every `correct` option starts shown, and the only wrong answer offered is the right colour.
    ScenePatch patch = [](int scene, SceneJson& doc) {
        if (scene != 3) return;
        for (SceneJson& e : doc["entities"]) {
            if (e.value("name", "") == "Round") e["behaviours"][0]["nonCorrect"] = {"/Canvas/RightButton/Blue"};
            if (e.value("name", "") != "Canvas") continue;
            for (SceneJson& child : e["children"])
                if (child["name"] == "LeftButton")
                    for (SceneJson& option : child["children"])
                        if (option.value("prefab", "") == "colour_answer_button") option["active"] = true;
        }
    };
    ColourRun r({3, 4}, {{"Scene", 3}}, pickThenPress(guess(), "click Blue\n"), 3, patch);
    ASSERT_TRUE(r->untilScene("3", 10.0));
    r->frame();
    RoundView v = roundOf(r, guess());
    int shownRight = 0;
    for (Entity* e : v.correct) shownRight += e->activeSelf() ? 1 : 0;
    EXPECT_EQ(shownRight, 1);
    EXPECT_EQ(v.temp, -1);
    EXPECT_FALSE(v.rand == 1 ? v.left : v.right) << "no wrong option to refer to";
    EXPECT_FALSE(v.nonCorrect[0]->activeSelf());
    // The round still plays: the right colour can be picked and judged.
    ASSERT_TRUE(r->untilScene("4", 10.0));
    EXPECT_EQ(r.stored("Win"), 1);
}

// ---- the reveal control before a pick, and the picked option afterwards ----------------------

TEST(ColourRound, ThePressControlDoesNothingBeforeAPickAndThePickedOptionTakesNoSecondClick) {
    const Level& l = guess();
    // Clicks where the press control will be, before it is shown; then a pick by the left slot,
    // a second click on it and one where the right slot was.
    const std::string script =
        "wait-scene 3\nwait 0.5\nclick 540 300\nwait 1\nclick 320 650\nwait 0.3\nclick 320 650\nclick 760 650\n";
    ColourRun r({3, 4}, {{"Scene", 3}}, script);
    ASSERT_TRUE(r->untilScene("3", 10.0));
    r->seconds(1.2);
    RoundView v = roundOf(r, l);
    EXPECT_FALSE(v.isPressed);
    EXPECT_EQ(v.blendCounter, 0);
    EXPECT_TRUE(v.userSelected.empty());
    EXPECT_FALSE(shown(v.mainButton));
    ASSERT_TRUE(r->until([&] { return !roundOf(r, l).userSelected.empty(); }, 2.0));
    const std::string first = roundOf(r, l).userSelected;
    EXPECT_EQ(first, roundOf(r, l).left->name);
    r->seconds(1.0);
    v = roundOf(r, l);
    EXPECT_EQ(v.userSelected, first);
    EXPECT_FALSE(shown(v.RightButton));
    EXPECT_TRUE(shown(v.left));
    EXPECT_FALSE(v.isPressed) << "nothing has pressed the control yet";
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);
}

// ---- every third hand-off of a run goes through the loading screen ---------------------------

class ThirdHandOff : public ::testing::TestWithParam<const Level*> {};

TEST_P(ThirdHandOff, HidesThePanelAndLoadsTheNextLevelAfterTheLoadingScreen) {
    const Level& l = *GetParam();
    // Two stand-in levels before this one make its hand-off the third of the run.
    const int start = l.scene - 2;
    std::string script;
    for (int scene = 3; scene <= l.scene; ++scene) {
        const Level& played = scene == 3 ? guess() : sponge();
        script += pickThenPress(played, clickAnyColour());
    }
    script += "wait-scene 0\nwait 1\nclick NextButton\n";
    ColourRun r({3, 4}, {{"Scene", start}}, script);
    ASSERT_TRUE(r->untilScene(std::to_string(l.scene), 15.0));
    ASSERT_TRUE(r->untilScene("0", 8.0));
    r.checkThirdHandOff(l.next);
    EXPECT_EQ(r.stored(l.key), 1);
    ASSERT_TRUE(r->untilScene(std::to_string(l.next), 10.0));
    EXPECT_TRUE(shown(r->find("/GameManager/ScorePanel")));
    Trace trace = r->finish();
    std::vector<std::string> expected{"0"};
    for (int scene = start; scene <= l.scene; ++scene) expected.push_back(std::to_string(scene));
    expected.push_back("0");
    expected.push_back(std::to_string(l.next));
    EXPECT_EQ(scenesLoaded(trace), expected);
    EXPECT_EQ(r.stored("MorselaLevel"), 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, ThirdHandOff, ::testing::Values(&guess(), &sponge()),
                         [](const auto& test) { return std::string(test.param->name); });
