// Scene "5", the balloon, played through the real loop: the colour buttons and the pop button
// pressed through the pointer path, the balls landing on the floor in real physics, on the
// virtual clock. The colour and the object are drawn from the run's seed, so each case first
// finds a seed that draws it.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "levels/objects/BalloonSceneHandler.h"
#include "levels/objects/PlaneScript.h"
#include "tests/levels/objects/ObjectLevel.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

constexpr int kGreen = 0, kRed = 1;
constexpr int kSlime = 0, kBalls = 1;

std::string pickThenPop(const std::string& colourButton, const std::string& more = "") {
    return "wait-scene 5\nwait 1\nclick " + colourButton + "\nwait 0.5\nclick PopButton\n" + more;
}
const char* buttonOf(int colour) { return colour == kGreen ? "GreenButton" : "RedButton"; }

// The first seed whose play draws this colour and object.
uint64_t seedFor(int colour, int object) {
    static std::map<std::pair<int, int>, uint64_t> found;
    static uint64_t probed = 0;
    while (!found.count({colour, object}) && probed < 64) {
        ObjectLevel level(5, "", {}, ++probed);
        if (!level.loaded()) break;
        auto& h = level.handler<BalloonSceneHandler>();
        found.emplace(std::make_pair(h.colorRand, h.objectRand), probed);
    }
    EXPECT_TRUE(found.count({colour, object})) << "no seed draws colour " << colour << ", object " << object;
    return found.count({colour, object}) ? found[{colour, object}] : 1;
}

struct Balloon : ObjectLevel {
    using ObjectLevel::ObjectLevel;
    BalloonSceneHandler& h() { return handler<BalloonSceneHandler>(); }
    // Runs until the pop button has been pressed; the time of the pop.
    double untilPop() {
        auto* button = find("PopButton").get<engine::UIButton>();
        return until([&] { return !button->interactable; }, 5.0, "the pop");
    }
};

}  // namespace

// Each colour with each object: the hidden object wears the drawn colour, the balloon pops, the
// object is let go, and the pick is judged 2 s after the pop against the drawn colour. Two of the
// cases pick the right colour and two the wrong one, so both objects and both colours are seen
// won and lost.
TEST(Balloon, EachColourAndObjectIsRevealedByThePopAndJudgedTwoSecondsLater) {
    struct Case {
        int colour, object;
        bool pickRight;
    };
    for (const Case& c :
         {Case{kGreen, kSlime, true}, Case{kRed, kSlime, false}, Case{kGreen, kBalls, false}, Case{kRed, kBalls, true}}) {
        SCOPED_TRACE(std::string(c.colour == kGreen ? "green " : "red ") + (c.object == kSlime ? "slime" : "balls") +
                     (c.pickRight ? ", right pick" : ", wrong pick"));
        const int picked = c.pickRight ? c.colour : 1 - c.colour;
        Balloon level(5, pickThenPop(buttonOf(picked)), {}, seedFor(c.colour, c.object));
        ASSERT_TRUE(level.loaded());
        BalloonSceneHandler& h = level.h();
        ASSERT_EQ(h.colorRand, c.colour);
        ASSERT_EQ(h.objectRand, c.object);
        EXPECT_EQ(h.color, c.colour == kGreen ? "Green" : "Red");
        EXPECT_EQ(std::get<int>(storedValue(level.data, "Scene")), 5);

        Entity& selected = *h.selected;
        Entity& other = *h.selection[1 - c.object];
        EXPECT_EQ(selected.name, c.object == kSlime ? "Slime" : "Balls");
        EXPECT_TRUE(selected.activeSelf());
        EXPECT_FALSE(other.activeSelf());
        EXPECT_EQ(selected.parent(), h.Balloon.get()) << "hidden inside the balloon";
        if (c.object == kSlime) {
            EXPECT_EQ(selected.get<engine::MeshRenderer>()->materials.at(0), h.slime[c.colour]);
        } else {
            ASSERT_GE(selected.childCount(), 6u);
            for (size_t i = 0; i < selected.childCount(); ++i)
                EXPECT_EQ(selected.child(i)->get<engine::MeshRenderer>()->materials.at(0), h.materials[c.colour]);
        }

        const double popped = level.untilPop();
        EXPECT_EQ(h.userSelected, picked == kGreen ? "Green" : "Red");
        EXPECT_EQ(h.BallonFx->plays, 1u);
        EXPECT_TRUE(h.balloonPopSfx->isPlaying());
        EXPECT_EQ(selected.parent(), nullptr) << "let go where it was";
        if (c.object == kSlime) {
            EXPECT_FLOAT_EQ(selected.get<engine::DeformableMesh>()->blendWeight, 20.0f);
            EXPECT_TRUE(h.slimeSfx->isPlaying());
            EXPECT_TRUE(selected.get<engine::AnimationPlayer>()->enabled);
        } else {
            for (size_t i = 0; i < selected.childCount(); ++i) {
                auto* body = selected.child(i)->get<engine::RigidBody>();
                EXPECT_FALSE(body->isKinematic);
                EXPECT_NEAR(body->velocity.y, -20.0f, 0.4f) << "thrown down (and a physics step of gravity since)";
            }
        }

        level.run->seconds(0.6);
        EXPECT_FALSE(h.Balloon->activeSelf()) << "shrunk away in half a second";
        EXPECT_EQ(h.Balloon->localScale, glm::vec3(0.0f));
        level.run->seconds(0.5);
        if (c.object == kSlime) {
            EXPECT_FLOAT_EQ(selected.worldPosition().y, 8.2f);
            EXPECT_FLOAT_EQ(selected.get<engine::DeformableMesh>()->blendWeight, 100.0f);
        } else {
            const float floor = level.find("/Table").worldPosition().y;
            for (size_t i = 0; i < selected.childCount(); ++i) {
                const float y = selected.child(i)->worldPosition().y;
                EXPECT_GT(y, floor) << "ball " << i << " fell through the table";
                EXPECT_LT(y, floor + 2.0f) << "ball " << i << " is still in the air";
            }
        }
        EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0) << "not judged before 2 s";

        level.until([&] { return GameManager::i->winCounter + GameManager::i->loseCounter > 0; }, 2.0, "the verdict");
        level.run->seconds(0.6);
        Entity& mark = c.pickRight ? *h.tick.entity() : *h.cross.entity();
        Entity& button = *(picked == kGreen ? h.GreenButton : h.RedButton);
        EXPECT_EQ(&mark, button.child(c.pickRight ? 0 : 1)) << "the picked button's own mark";
        EXPECT_FLOAT_EQ(mark.get<engine::UIImage>()->fillAmount, 1.0f);
        EXPECT_FLOAT_EQ((c.pickRight ? *h.cross.entity() : *h.tick.entity()).get<engine::UIImage>()->fillAmount, 0.0f);
        EXPECT_EQ(h.ConfettiFx->plays, c.pickRight ? 1u : 0u);
        EXPECT_EQ(h.winSfx->isPlaying(), c.pickRight);
        EXPECT_EQ(h.loseSfx->isPlaying(), !c.pickRight);
        EXPECT_EQ(GameManager::i->winCounter, c.pickRight ? 1 : 0);
        EXPECT_EQ(GameManager::i->loseCounter, c.pickRight ? 0 : 1);

        Trace trace = level.run->finish();
        const auto verdicts = eventTimes(trace, "set", "key", c.pickRight ? "Win" : "Lose");
        ASSERT_EQ(verdicts.size(), 1u);
        EXPECT_NEAR(verdicts[0] - popped, 2.0, kFrameSlack);
    }
}

// A pick hides the other button and the "OR", shows the pop button and stops both buttons'
// idle pulse; the picked button stays but no longer answers, so the first pick is the answer.
TEST(Balloon, OnePickOnlyAndThePopButtonComesWithIt) {
    // The green button is tapped again where it stood, and the red one where it was.
    Balloon level(5, "wait-scene 5\nwait 1\nclick GreenButton\nwait 0.3\nclick GreenButton\nwait 0.3\nclick 300 650\n");
    ASSERT_TRUE(level.loaded());
    BalloonSceneHandler& h = level.h();
    EXPECT_FALSE(h.B->activeSelf()) << "no pop before a pick";
    EXPECT_TRUE(h.GreenButton->get<engine::AnimationPlayer>()->enabled);
    level.run->seconds(1.1);
    EXPECT_EQ(h.userSelected, "Green");
    EXPECT_TRUE(h.B->activeSelf());
    EXPECT_FALSE(h.RedButton->activeSelf());
    EXPECT_FALSE(h.OR->activeSelf());
    EXPECT_TRUE(h.GreenButton->activeSelf());
    EXPECT_FALSE(h.GreenButton->get<engine::UIButton>()->interactable);
    EXPECT_FALSE(h.GreenButton->get<engine::AnimationPlayer>()->enabled);
    EXPECT_FALSE(h.RedButton->get<engine::AnimationPlayer>()->enabled);
    EXPECT_EQ(h.tick.entity(), h.GreenButton->child(0));
    EXPECT_EQ(h.cross.entity(), h.GreenButton->child(1));
    level.run->seconds(1.0);
    EXPECT_EQ(h.userSelected, "Green");
    EXPECT_TRUE(h.Balloon->activeSelf()) << "nothing pops without the pop button";
    EXPECT_EQ(h.BallonFx->plays, 0u);
}

// Once pressed, the pop button looks spent: grey, still, taking no more presses.
TEST(Balloon, ThePressedPopButtonLooksSpent) {
    Balloon level(5, pickThenPop("RedButton"));
    ASSERT_TRUE(level.loaded());
    BalloonSceneHandler& h = level.h();
    ASSERT_TRUE(level.run->until([&] { return h.B->activeSelf(); }, 3.0));
    level.run->frame();
    const glm::vec3 ready(h.B->get<engine::UIImage>()->color);
    EXPECT_TRUE(h.B->get<engine::UIButton>()->interactable);
    ASSERT_TRUE(level.run->until([&] { return !h.B->get<engine::UIButton>()->interactable; }, 3.0));
    const glm::vec3 spent(h.B->get<engine::UIImage>()->color);
    auto saturation = [](glm::vec3 c) { return std::max(c.r, std::max(c.g, c.b)) - std::min(c.r, std::min(c.g, c.b)); };
    EXPECT_LT(saturation(spent), 0.5f * saturation(ready)) << "greyed";
    EXPECT_FALSE(h.B->get<engine::AnimationPlayer>() && h.B->get<engine::AnimationPlayer>()->enabled) << "no pulse";
}

// Every ball that lands on the floor restarts the clack at a new pitch between 1 and 2; a body of
// any other name lands in silence.
TEST(Balloon, BallsClackOnTheFloorAtRandomPitchesAndNothingElseDoes) {
    {
        Balloon level(5, pickThenPop("RedButton"), {}, seedFor(kRed, kBalls));
        ASSERT_TRUE(level.loaded());
        engine::SoundSource& clack = *level.h().ballSfx;
        const double popped = level.untilPop();
        std::set<float> pitches;
        double firstClack = -1.0;
        while (level.run->time() < popped + 1.5) {
            level.run->frame();
            if (clack.isPlaying()) {
                pitches.insert(clack.pitch);
                if (firstClack < 0.0) firstClack = level.run->time();
            }
        }
        EXPECT_GT(firstClack, popped) << "the balls land after the pop";
        EXPECT_LT(firstClack - popped, 0.5) << "thrown down at 20 units a second";
        EXPECT_GE(pitches.size(), 4u) << "one clack per landing, each at its own pitch";
        for (float p : pitches) {
            EXPECT_GE(p, 1.0f);
            EXPECT_LE(p, 2.0f);
        }
    }
    {
        Balloon level(5, pickThenPop("GreenButton"), {}, seedFor(kGreen, kSlime));
        ASSERT_TRUE(level.loaded());
        Entity& pebble = level.run->world().createEntity("Pebble");
        pebble.localPosition = {1.5f, 10.0f, 0.0f};
        pebble.add<engine::Collider>().shape = engine::ColliderShape::Sphere;
        pebble.get<engine::Collider>()->radius = 0.3f;
        pebble.add<engine::RigidBody>();
        level.run->seconds(3.0);
        EXPECT_LT(pebble.worldPosition().y, 8.5f) << "the pebble should have landed on the table";
        EXPECT_FALSE(level.h().ballSfx->isPlaying());
        EXPECT_FLOAT_EQ(level.h().ballSfx->pitch, 1.0f);
    }
}

// The hand-off 4 s after the verdict (6 s after the pop), with no progress key of the level's
// own, on the game's test levels around the real scene 5: straight on to "6" on a run's first
// hand-off, through the loading screen on its third (the run starts at 3, and 3 and 4 hand off
// first).
TEST(Balloon, HandsOffToSixFourSecondsAfterTheVerdictThroughTheLoadingScreenWhenDue) {
    for (const HandOffCase& c : {HandOffCase{5, {"0", "5", "6"}}, HandOffCase{3, {"0", "3", "4", "5", "0"}}}) {
        SCOPED_TRACE("from " + std::to_string(c.startScene));
        HandOff h{.content = flowContentWith(5), .level = 5, .next = 6, .script = pickThenPop("RedButton")};
        ASSERT_NO_FATAL_FAILURE(h.play(c, 10.0));
        const auto [verdict, verdictKey] = lastVerdict(h.trace, h.arrived);
        ASSERT_GT(verdict, 0.0);
        EXPECT_NEAR(h.handedOffAt(c) - verdict, 4.0, kFrameSlack);
        // Nothing of its own is stored: only the level started, the verdict and the level count.
        std::set<std::string> stored;
        for (const auto& e : eventsOf(h.trace, "set"))
            if (e["t"].get<double>() >= h.arrived) stored.insert(e["key"].get<std::string>());
        EXPECT_EQ(stored, (std::set<std::string>{"Scene", verdictKey, "MorselaLevel"}));
    }
}
