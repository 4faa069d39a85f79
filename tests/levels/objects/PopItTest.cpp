// Scene "9", the pop-it toys, played through the real loop: the answer pressed and the bubbles
// popped under a held, moving pointer through the same ray casts a finger makes, on the virtual
// clock. The hidden answer is drawn from the run's seed; the toy comes from "PopIt".
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "levels/objects/PopItHandler.h"
#include "platform/runtime/Runtime.h"
#include "tests/levels/objects/ObjectLevel.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

const char* kToys[] = {"SquarePopIt", "HoneyBee", "IcePop", "SimpleDimple"};
constexpr double kSettled = 3.0;  // seconds after the level loads: toy in place, answers grown

struct PopIt : ObjectLevel {
    using ObjectLevel::ObjectLevel;
    PopItHandler& h() { return handler<PopItHandler>(); }
    std::vector<Entity*> bubbles() {
        std::vector<Entity*> out;
        for (size_t i = 0; i < h().BlendParent->childCount(); ++i) out.push_back(h().BlendParent->child(i));
        return out;
    }
};

// Where each bubble of toy `toy` is on the reference screen once it has settled.
std::vector<glm::vec2> bubblesOnScreen(int toy) {
    static std::map<int, std::vector<glm::vec2>> known;
    if (known.count(toy)) return known[toy];
    PopIt level(9, "", {{"PopIt", toy}});
    EXPECT_TRUE(level.loaded());
    level.run->seconds(kSettled);
    const auto camera = engine::CameraView::of(level.run->world());
    for (Entity* b : level.bubbles()) known[toy].push_back(camera.worldToScreen(b->worldPosition()).value());
    return known[toy];
}

// The answer, then one held stroke through the given points.
std::string answerThenStroke(const std::string& answer, const std::vector<glm::vec2>& points, double before = 0.3) {
    std::ostringstream s;
    s << "wait-scene 9\nwait " << kSettled << "\n";
    if (!answer.empty()) s << "click " << answer << "\n";
    s << "wait " << before << "\n";
    for (size_t i = 0; i < points.size(); ++i)
        s << (i == 0 ? "press " : "move ") << points[i].x << " " << points[i].y << (i == 0 ? "" : " 0.05") << "\n";
    s << "release\n";
    return s.str();
}

uint64_t seedHiding(int randObject) {
    static std::map<int, uint64_t> found;
    for (uint64_t seed = 1; !found.count(randObject) && seed <= 32; ++seed) {
        PopIt level(9, "", {}, seed);
        if (!level.loaded()) break;
        found.emplace(level.h().randObject, seed);
    }
    EXPECT_TRUE(found.count(randObject));
    return found.count(randObject) ? found[randObject] : 1;
}

}  // namespace

// The toy stored under "PopIt" flies in, rises and tilts (the bee 30 degrees, the others 40),
// the answers grow in, and the next toy is stored at the hand-off: 0, 1, 2, 3, 0. A first play,
// or a stored index the toys do not have, shows toy 0.
TEST(PopIt, TheToysCycleFlyInTiltAndAdvance) {
    struct Case {
        int stored;  // -1: never stored
        int shows, next;
    };
    for (const Case& c : {Case{-1, 0, 1}, Case{0, 0, 1}, Case{1, 1, 2}, Case{2, 2, 3}, Case{3, 3, 0}, Case{7, 0, 1}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        std::map<std::string, int> settings;
        if (c.stored >= 0) settings["PopIt"] = c.stored;
        PopIt level(9, answerThenStroke("Glitter", bubblesOnScreen(c.shows)), settings);
        ASSERT_TRUE(level.loaded());
        PopItHandler& h = level.h();
        EXPECT_EQ(h.mainCounter, c.shows);
        EXPECT_EQ(h.activeObject->name, kToys[c.shows]);
        for (int t = 0; t < 4; ++t) EXPECT_EQ(h.mainObjects[t]->activeSelf(), t == c.shows) << kToys[t];
        EXPECT_EQ(h.limit, int(h.BlendParent->childCount()));
        EXPECT_EQ(h.left->localScale, glm::vec3(0.0f)) << "the answers wait for the toy";
        EXPECT_TRUE(h.glitterFx);
        EXPECT_TRUE(h.chocolate);
        level.run->seconds(kSettled - 0.1);
        EXPECT_EQ(h.activeObject->localPosition, glm::vec3(0.0f, 0.5f, 0.0f));
        EXPECT_NEAR(h.activeObject->localEuler().x, c.shows == 1 ? 30.0f : 40.0f, 0.01f);
        EXPECT_EQ(h.left->localScale, glm::vec3(1.0f));
        EXPECT_EQ(h.right->localScale, glm::vec3(1.0f));
        level.until([&] { return h.counter > h.limit; }, 4.0, "the last pop");
        level.until([&] { return level.run->scene() != "9"; }, 3.5, "the hand-off");
        EXPECT_EQ(std::get<int>(storedValue(level.data, "PopIt")), c.next);
    }
}

// Before an answer the bubbles do not pop; after it one stroke across the toy pops every bubble it
// passes, once each (a stroke back over them changes nothing), and the verdict comes in the frame
// of the last pop, once.
TEST(PopIt, BubblesPopOnlyAfterAnAnswerOnceEachAndTheLastOneBringsTheVerdict) {
    auto points = bubblesOnScreen(0);
    std::vector<glm::vec2> there = points, back(points.rbegin(), points.rend());
    // A stroke before the answer, the answer, then half the bubbles, then all of them and back.
    std::vector<glm::vec2> half(points.begin(), points.begin() + points.size() / 2);
    std::string script = answerThenStroke("", points, 0.0);
    script += "click Glitter\nwait 0.3\n";
    script += answerThenStroke("", half, 0.0).substr(std::string("wait-scene 9\nwait 3\n").size());
    script += "wait 0.5\n";
    std::vector<glm::vec2> all = there;
    all.insert(all.end(), back.begin(), back.end());
    script += answerThenStroke("", all, 0.0).substr(std::string("wait-scene 9\nwait 3\n").size());
    PopIt level(9, script, {{"PopIt", 0}});
    ASSERT_TRUE(level.loaded());
    PopItHandler& h = level.h();
    level.until([&] { return !h.userSelected.empty(); }, kSettled + 3.0, "the answer");
    EXPECT_EQ(h.counter, 0) << "nothing pops before an answer";
    std::vector<glm::vec3> unpopped;
    for (Entity* b : level.bubbles()) {
        EXPECT_TRUE(b->get<engine::Collider>()->enabled);
        unpopped.push_back(glm::vec3(b->get<engine::MeshRenderer>()->materials[0]->color));
    }
    EXPECT_FALSE(h.RightButton->activeSelf());
    EXPECT_FALSE(h.left->get<engine::UIButton>()->interactable);

    level.run->seconds(0.3 + 0.05 * half.size() + 0.1);
    EXPECT_EQ(h.counter, int(half.size()));
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);
    int judgedAt = -1;
    for (int frame = 0; frame < 240 && judgedAt < 0; ++frame) {
        const int popped = h.counter;
        level.run->frame();
        if (h.counter > h.limit) {
            judgedAt = frame;
            EXPECT_EQ(popped, h.limit - 1) << "the verdict in the frame of the last pop";
        }
    }
    ASSERT_GE(judgedAt, 0);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1);
    level.run->seconds(1.5);  // the stroke back over the popped bubbles
    EXPECT_EQ(h.counter, h.limit + 1);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 1) << "judged once";
    size_t index = 0;
    for (Entity* b : level.bubbles()) {
        EXPECT_FALSE(b->get<engine::Collider>()->enabled);
        EXPECT_FLOAT_EQ(b->get<engine::DeformableMesh>()->blendWeight, 95.0f) << "the press-in stops at 95";
        // A popped bubble is shaded in its dent, darker than it was: it reads as popped.
        const glm::vec3 now(b->get<engine::MeshRenderer>()->materials[0]->color);
        EXPECT_LT(glm::length(now), 0.6f * glm::length(unpopped[index++]));
    }
}

// Every pop bursts at its bubble with a pop at a pitch from 1 to 1.5, and lets out what is hidden:
// a glitter burst in front of the bubble, or a piece of chocolate that falls and is gone 4 s
// later. The answer is judged against it: marks, confetti, sounds and counts; the hand-off
// follows 3 s after the verdict.
TEST(PopIt, EachPopLetsOutTheHiddenGlitterOrChocolateAndTheAnswerIsJudged) {
    struct Case {
        int hidden;  // randObject
        const char* answer;
    };
    for (const Case& c : {Case{0, "Glitter"}, Case{0, "Chocolate"}, Case{1, "Chocolate"}, Case{1, "Glitter"}}) {
        const bool glitter = c.hidden == 0;
        const bool right = std::string(c.answer) == (glitter ? "Glitter" : "Chocolate");
        SCOPED_TRACE(std::string(glitter ? "glitter" : "chocolate") + " inside, answered " + c.answer);
        PopIt level(9, answerThenStroke(c.answer, bubblesOnScreen(3)), {{"PopIt", 3}}, seedHiding(c.hidden));
        ASSERT_TRUE(level.loaded());
        PopItHandler& h = level.h();
        ASSERT_EQ(h.correctName, glitter ? "Glitter" : "Chocolate");
        Entity& toy = *h.activeObject;
        const size_t before = toy.childCount();
        const auto bubbles = level.bubbles();
        Entity& first = *bubbles[0];
        level.until([&] { return h.counter >= 1; }, kSettled + 2.0, "the first pop");

        // What the first pop spawned under the toy, after what it had.
        std::vector<Entity*> spawned;
        for (size_t i = before; i < toy.childCount(); ++i) spawned.push_back(toy.child(i));
        ASSERT_EQ(spawned.size(), 2u) << "a burst and the hidden thing";
        Entity& burst = *spawned[0];
        EXPECT_LT(glm::distance(burst.worldPosition(), first.worldPosition()), 1e-4f);
        EXPECT_EQ(burst.get<engine::ParticleEffect>()->plays, 1u);
        const float pitch = first.get<engine::SoundSource>()->pitch;
        EXPECT_GE(pitch, 1.0f);
        EXPECT_LE(pitch, 1.5f);
        EXPECT_TRUE(first.get<engine::SoundSource>()->isPlaying());
        Entity& hidden = *spawned[1];
        const glm::vec3 ahead = hidden.worldPosition() - first.worldPosition();
        EXPECT_NEAR(ahead.z, glitter ? 0.3f : 0.2f, 1e-4f);
        EXPECT_NEAR(glm::length(glm::vec2(ahead.x, ahead.y)), 0.0f, 1e-4f);
        const engine::EntityId piece = hidden.id();
        if (glitter) {
            EXPECT_EQ(hidden.get<engine::ParticleEffect>()->effect, "glitter");
            EXPECT_TRUE(hidden.get<engine::ParticleEffect>()->isPlaying());
        } else {
            EXPECT_FALSE(hidden.get<engine::RigidBody>()->isKinematic);
            const float y0 = hidden.worldPosition().y;
            level.run->seconds(0.5);
            ASSERT_NE(level.run->world().get(piece), nullptr);
            EXPECT_LT(level.run->world().get(piece)->worldPosition().y, y0 - 0.5f) << "it falls";
        }

        level.until([&] { return h.counter > h.limit; }, 3.0, "the last pop");
        const double judged = level.run->time();
        size_t glitters = 0, chocolates = 0;
        for (size_t i = before; i < toy.childCount(); ++i) {
            Entity& e = *toy.child(i);
            if (e.get<engine::RigidBody>()) ++chocolates;
            else if (e.get<engine::ParticleEffect>() && e.get<engine::ParticleEffect>()->effect == "glitter") ++glitters;
        }
        EXPECT_EQ(glitters, glitter ? bubbles.size() : 0u);
        EXPECT_EQ(chocolates, glitter ? 0u : bubbles.size());

        EXPECT_EQ(h.ConfettiFx->plays, right ? 1u : 0u);
        EXPECT_EQ(h.winSfx->isPlaying(), right);
        EXPECT_EQ(h.loseSfx->isPlaying(), !right);
        level.run->seconds(0.6);
        for (const auto* mark : {&h.tick, &h.tick1})
            EXPECT_FLOAT_EQ((*mark)->get<engine::UIImage>()->fillAmount, right ? 1.0f : 0.0f);
        for (const auto* mark : {&h.cross, &h.cross1})
            EXPECT_FLOAT_EQ((*mark)->get<engine::UIImage>()->fillAmount, right ? 0.0f : 1.0f);
        EXPECT_EQ(GameManager::i->winCounter, right ? 1 : 0);
        EXPECT_EQ(GameManager::i->loseCounter, right ? 0 : 1);
        (void)judged;
    }
}

// A piece of chocolate lasts 4 s from its pop (one bubble is popped, so the play goes on).
TEST(PopIt, AChocolatePieceIsGoneFourSecondsAfterItsPop) {
    PopIt level(9, answerThenStroke("Chocolate", {bubblesOnScreen(0)[0]}), {{"PopIt", 0}}, seedHiding(1));
    ASSERT_TRUE(level.loaded());
    PopItHandler& h = level.h();
    Entity& toy = *h.activeObject;
    const size_t before = toy.childCount();
    const double popped = level.until([&] { return h.counter == 1; }, kSettled + 2.0, "the pop");
    ASSERT_EQ(toy.childCount(), before + 2);
    const engine::EntityId piece = toy.child(before + 1)->id();
    level.run->seconds(4.0 - (level.run->time() - popped) - 0.1);
    EXPECT_NE(level.run->world().get(piece), nullptr);
    level.run->seconds(0.2);
    EXPECT_EQ(level.run->world().get(piece), nullptr);
    EXPECT_EQ(h.counter, 1);
}

// The hand-off to "10" 3 s after the verdict, straight on a run's first hand-off and through the
// loading screen on its third (the run starts at 7, whose test level and 8's hand off first).
TEST(PopIt, HandsOffToTenThreeSecondsAfterTheVerdictThroughTheLoadingScreenWhenDue) {
    const auto stroke = answerThenStroke("Chocolate", bubblesOnScreen(0));
    for (const HandOffCase& c : {HandOffCase{9, {"0", "9", "10"}}, HandOffCase{7, {"0", "7", "8", "9", "0"}}}) {
        SCOPED_TRACE("from " + std::to_string(c.startScene));
        HandOff h{.content = flowContentWith(9), .level = 9, .next = 10, .script = stroke};
        ASSERT_NO_FATAL_FAILURE(h.play(c, 12.0));
        const double verdict = lastVerdict(h.trace, h.arrived).first;
        ASSERT_GT(verdict, 0.0);
        EXPECT_NEAR(h.handedOffAt(c) - verdict, 3.0, kFrameSlack);
        EXPECT_EQ(std::get<int>(storedValue(h.data, "PopIt")), 1);
    }
}
