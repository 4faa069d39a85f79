// Scene "8", the hydraulic press, played through the real loop: the answers and the press
// button pressed through the pointer path, the broken pieces falling in real physics, on the
// virtual clock. The object and the answers' sides are drawn from the run's seed, so a case
// first finds a seed that draws what it needs.
#include <gtest/gtest.h>

#include <map>

#include "levels/objects/HydraulicSceneHandler.h"
#include "tests/levels/objects/ObjectLevel.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

std::string answerThenPress(const std::string& answer) {
    return "wait-scene 8\nwait 1.2\nclick " + answer + "\nwait 0.5\nclick PressButton\n";
}

struct Draw {
    int object, side;
};
// Seeds by what their play draws: the object's index and the answers' placement.
std::map<uint64_t, Draw>& probed() {
    static std::map<uint64_t, Draw> draws;
    return draws;
}
uint64_t seedWhere(const std::function<bool(const Draw&)>& wanted) {
    auto& draws = probed();
    for (auto& [seed, d] : draws)
        if (wanted(d)) return seed;
    for (uint64_t seed = draws.size() + 1; seed <= 96; ++seed) {
        ObjectLevel level(8, "", {}, seed);
        if (!level.loaded()) break;
        auto& h = level.handler<HydraulicSceneHandler>();
        draws[seed] = {h.mainCounter, h.rand};
        if (wanted(draws[seed])) return seed;
    }
    ADD_FAILURE() << "no seed draws what the case needs";
    return 1;
}

struct Press : ObjectLevel {
    using ObjectLevel::ObjectLevel;
    HydraulicSceneHandler& h() { return handler<HydraulicSceneHandler>(); }
    double untilPress() {
        Entity& button = *h().mainButton;
        until([&] { return button.activeSelf(); }, 5.0, "the press button");
        return until([&] { return !button.activeSelf(); }, 5.0, "the press");
    }
};

// The rigid bodies of an object's pieces, at the level the press breaks it.
std::vector<engine::RigidBody*> piecesOf(Entity& object) {
    std::vector<engine::RigidBody*> bodies;
    for (size_t i = 0; i < object.childCount(); ++i) {
        Entity& child = *object.child(i);
        if (object.name == "plates")
            for (size_t j = 0; j < child.childCount(); ++j) bodies.push_back(child.child(j)->get<engine::RigidBody>());
        else if (auto* body = child.get<engine::RigidBody>()) bodies.push_back(body);
    }
    return bodies;
}
size_t released(const std::vector<engine::RigidBody*>& bodies) {
    size_t n = 0;
    for (auto* b : bodies) n += b && !b->isKinematic;
    return n;
}

}  // namespace

// Every object of the scene: shown alone, its answer from the scene, the strike it takes, what
// breaks, the shake, the verdict 4 s after the press button and the progress value stored at
// the hand-off. Objects alternate between a right and a wrong answer.
TEST(Hydraulic, EveryObjectTakesItsStrikeBreaksWhatItShouldAndIsJudgedFourSecondsLater) {
    ObjectLevel scan(8, "");
    ASSERT_TRUE(scan.loaded());
    const auto objects = scan.handler<HydraulicSceneHandler>().mainObjects;
    std::vector<std::pair<std::string, std::string>> expected;  // name, option
    for (const auto& o : objects) expected.emplace_back(o.ob->name, o.option);
    scan.run->finish();
    ASSERT_GE(expected.size(), 4u);
    std::map<std::string, std::string> byName(expected.begin(), expected.end());
    EXPECT_EQ(byName.at("Juicer"), "Yes");
    EXPECT_EQ(byName.at("plates"), "Yes");
    EXPECT_EQ(byName.at("ironrods"), "No");

    for (int k = 0; k < int(expected.size()); ++k) {
        const auto& [name, option] = expected[k];
        const bool answerRight = k % 2 == 0;
        SCOPED_TRACE(name + (answerRight ? ", right answer" : ", wrong answer"));
        const std::string answer = answerRight ? option : (option == "Yes" ? "No" : "Yes");
        Press level(8, answerThenPress(answer), {}, seedWhere([&](const Draw& d) { return d.object == k; }));
        ASSERT_TRUE(level.loaded());
        HydraulicSceneHandler& h = level.h();
        ASSERT_EQ(h.mainCounter, k);
        EXPECT_EQ(std::get<int>(storedValue(level.data, "Scene")), 8);
        EXPECT_EQ(h.activeObject->name, name);
        EXPECT_EQ(h.correctName, option);
        for (const auto& o : h.mainObjects) EXPECT_EQ(o.ob->activeSelf(), o.ob->name == name) << o.ob->name;
        EXPECT_TRUE(h.shake) << "the scene's Shake, found at set-up";

        Entity& press = *h.Press;
        Entity& shaken = h.shake->entity();
        const glm::vec3 still = shaken.worldPosition();
        const auto objectPieces = piecesOf(*h.activeObject);
        const auto pressParts = piecesOf(*press.child(0));
        ASSERT_FALSE(objectPieces.empty());
        ASSERT_FALSE(pressParts.empty());

        const double pressed = level.untilPress();
        EXPECT_EQ(h.userSelected, answer);
        level.run->seconds(0.9);
        EXPECT_NEAR(press.localPosition.y, 0.9f, 0.04f) << "rising at one unit a second";
        level.run->seconds(0.2);
        EXPECT_LT(press.localPosition.y, 0.9f) << "striking";
        EXPECT_EQ(released(objectPieces) + released(pressParts), 0u) << "nothing breaks before the impact";
        level.run->seconds(0.1);  // the impact came at 1.15 s
        const bool crushes = option == "Yes";
        EXPECT_FLOAT_EQ(press.localPosition.y, crushes || name == "ironrods" ? -3.0f : -2.0f);
        EXPECT_EQ(released(objectPieces), crushes ? objectPieces.size() : 0u);
        EXPECT_EQ(released(pressParts), crushes ? 0u : pressParts.size());
        const auto sounds = [&] {
            std::vector<engine::SoundSource*> s;
            if (auto* own = h.activeObject->get<engine::SoundSource>()) s.push_back(own);
            for (size_t i = 0; i < h.activeObject->childCount(); ++i)
                if (auto* c = h.activeObject->child(i)->get<engine::SoundSource>()) s.push_back(c);
            return s;
        }();
        if (crushes) {
            ASSERT_FALSE(sounds.empty());
            EXPECT_TRUE(sounds[0]->isPlaying());
            if (name == "Juicer") {
                ASSERT_GE(sounds.size(), 2u);
                EXPECT_TRUE(sounds[1]->isPlaying()) << "the juicer's second sound";
            }
            EXPECT_FALSE(press.get<engine::SoundSource>()->isPlaying());
        } else {
            EXPECT_TRUE(press.get<engine::SoundSource>()->isPlaying());
        }
        EXPECT_NE(shaken.worldPosition(), still) << "trembling";
        level.run->seconds(h.shake->duration + 0.1);
        EXPECT_EQ(shaken.worldPosition(), still) << "back where it stood";
        EXPECT_FALSE(h.shake->start);

        level.until([&] { return GameManager::i->winCounter + GameManager::i->loseCounter > 0; }, 3.0, "the verdict");
        const double judged = level.run->time();
        EXPECT_NEAR(judged - pressed, 4.0, kFrameSlack);
        level.run->seconds(0.6);
        for (const auto* mark : {&h.tick, &h.tick1})
            EXPECT_FLOAT_EQ((*mark)->get<engine::UIImage>()->fillAmount, answerRight ? 1.0f : 0.0f);
        for (const auto* mark : {&h.cross, &h.cross1})
            EXPECT_FLOAT_EQ((*mark)->get<engine::UIImage>()->fillAmount, answerRight ? 0.0f : 1.0f);
        EXPECT_EQ(h.ConfettiFx->plays, answerRight ? 1u : 0u);
        EXPECT_EQ(GameManager::i->winCounter, answerRight ? 1 : 0);
        EXPECT_EQ(GameManager::i->loseCounter, answerRight ? 0 : 1);

        level.until([&] { return level.run->scene() != "8"; }, 3.0, "the hand-off");
        EXPECT_NEAR(level.run->time() - judged, 3.0, kFrameSlack);
        EXPECT_EQ(std::get<int>(storedValue(level.data, "Hydraulic")), k + 1);
    }
}

// Both placements of the answers occur; the pressed answer's slot stays with its button no longer
// taking the pointer, the other slot goes, and the press button comes.
TEST(Hydraulic, TheAnswersSidesAreDrawnAndOnlyThePressedOneStays) {
    for (int side : {0, 1}) {
        for (const char* answer : {"Yes", "No"}) {
            SCOPED_TRACE(std::string("side ") + std::to_string(side) + ", " + answer);
            Press level(8, "wait-scene 8\nwait 1.2\nclick " + std::string(answer) + "\nwait 0.3\nclick Yes\nclick No\n", {},
                        seedWhere([&](const Draw& d) { return d.side == side; }));
            ASSERT_TRUE(level.loaded());
            HydraulicSceneHandler& h = level.h();
            Entity& yesSlot = side == 0 ? *h.LeftButton : *h.RightButton;
            Entity& noSlot = side == 0 ? *h.RightButton : *h.LeftButton;
            EXPECT_EQ(h.Yes->parent(), &yesSlot);
            EXPECT_EQ(h.No->parent(), &noSlot);
            EXPECT_EQ((side == 0 ? h.left : h.right).get(), h.Yes.get());
            EXPECT_EQ(h.Yes->get<engine::UIRect>()->anchoredPosition, glm::vec2(0.0f));
            EXPECT_FALSE(h.mainButton->activeSelf()) << "no press before an answer";
            level.run->seconds(2.0);
            Entity& kept = std::string(answer) == "Yes" ? yesSlot : noSlot;
            Entity& gone = std::string(answer) == "Yes" ? noSlot : yesSlot;
            EXPECT_EQ(h.userSelected, answer) << "the first answer is the one";
            EXPECT_TRUE(kept.activeSelf());
            EXPECT_FALSE(gone.activeSelf());
            EXPECT_FALSE(kept.child(0)->get<engine::UIButton>()->interactable);
            EXPECT_TRUE(h.mainButton->activeSelf());
        }
    }
}

// The progress value written at the hand-off is the drawn index plus 1, and 0 after index 16.
TEST(Hydraulic, TheStoredProgressValueWrapsAfterSixteen) {
    for (int drawn : {15, 16, 20}) {
        SCOPED_TRACE(drawn);
        Press level(8, answerThenPress("Yes"));
        ASSERT_TRUE(level.loaded());
        level.h().mainCounter = drawn;  // as if the list were that long
        level.until([&] { return level.run->scene() != "8"; }, 12.0, "the hand-off");
        EXPECT_EQ(std::get<int>(storedValue(level.data, "Hydraulic")), drawn < 16 ? drawn + 1 : 0);
    }
}

// The hand-off to "9", straight on a run's first hand-off and through the loading screen on its
// third (the run starts at 6, whose test level and 7's hand off first).
TEST(Hydraulic, HandsOffToNineThroughTheLoadingScreenWhenDue) {
    for (const HandOffCase& c : {HandOffCase{8, {"0", "8", "9"}}, HandOffCase{6, {"0", "6", "7", "8", "0"}}}) {
        SCOPED_TRACE("from " + std::to_string(c.startScene));
        HandOff h{.content = flowContentWith(8), .level = 8, .next = 9, .script = answerThenPress("No")};
        ASSERT_NO_FATAL_FAILURE(h.play(c, 12.0));
        EXPECT_EQ(eventsOf(h.trace, "set", "key", "Hydraulic").size(), 1u);
    }
}
