// Scene "14", the rope level, played through the real loop: a cord picked by a ray through the
// pointer and dragged through the collider drag path, the plate pulled step by step.
#include <gtest/gtest.h>

#include <set>

#include "game/GameManager.h"
#include "levels/drag/RopeSceneHandler.h"
#include "levels/drag/StringDrag.h"
#include "tests/levels/drag/DragLevel.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// Each cord's handle on the reference screen, and a pull straight down from it.
const char* kHandle[] = {"", "80 1320", "540 1320", "1000 1320"};

// `rope` counts from 1 because entry 0 of kHandle is empty, whereas the handler's own `ropes`
// start at 0. The x is cut from the handle text and used again for the end point, so the pull is
// vertical: rope 2 gives "drag 540 1320 540 560", a stroke of 760 pixels.
std::string pull(int rope, double seconds = 2.0, const std::string& more = "") {
    std::string at = kHandle[rope];
    const std::string x = at.substr(0, at.find(' '));
    return "wait-scene 14\nwait 1\ndrag " + at + " " + x + " 560 " + std::to_string(seconds) + "\n" + more;
}

// Call this only once loaded() has succeeded: the lookup is dereferenced unchecked, and the
// reference is good only until the next scene load.
RopeSceneHandler& handler(DragLevel& level) { return *level.run->world().findBehaviour<RopeSceneHandler>(); }

}  // namespace

TEST(Rope, WhicheverCordIsPulledTheDrawnPlateComesUpAndItsNumberComesOffTheLoseCount) {
    struct Case {
        int rope;
        int lose;
    };
    // The three cords start from the same count to show that the choice of cord doesn't matter.
    // The last case starts at 3, so a plate numbered above 3 has to stop at 0 instead of going
    // negative.
    for (const Case& c : {Case{1, 30}, Case{2, 30}, Case{3, 30}, Case{2, 3}}) {
        SCOPED_TRACE("rope " + std::to_string(c.rope) + ", lose " + std::to_string(c.lose));
        DragLevel level(14, pull(c.rope), {{"Lose", c.lose}});
        ASSERT_TRUE(level.loaded());
        // One frame lets the level start, so that the plate is drawn before the handler's fields
        // are read.
        level.run->frame();
        RopeSceneHandler& h = handler(level);
        EXPECT_EQ(level.stored("Scene"), 14);
        Entity* chosen = h.plates[h.rand1].get();
        EXPECT_EQ(h.objectToPull.get(), chosen);
        // The number is read from the label on the plate itself, so this path depends on the order
        // of children in the scene file.
        const int number = std::stoi(chosen->child(2)->child(0)->child(0)->get<engine::TextLabel>()->text);
        EXPECT_EQ(h.loseDec, number);
        EXPECT_EQ(number, (std::vector<int>{h.t1c, h.t2c, h.t3c})[h.rand1]);
        Entity* gift = h.gift.get();
        ASSERT_TRUE(gift && gift->activeSelf());
        // Completion strips StringDrag from the cords, so watching the first one serves whichever
        // cord was pulled.
        ASSERT_TRUE(level.run->until([&] { return !h.ropes[0]->behaviour<StringDrag>(); }, 6.0)) << "no completion";
        const double completed = level.run->time();
        // The plate stopped on the origin; no cord can be picked any more.
        EXPECT_EQ(h.platePos->localPosition, h.origin->localPosition);
        EXPECT_LE(h.ropeScale->localScale.y, 2.5f + 1e-4f);
        for (auto& rope : h.ropes) EXPECT_FALSE(rope->behaviour<StringDrag>());
        // The prize settles on its final place; the scene load ends it and the handler with it.
        Entity* finalPos = h.finalPos.get();
        ASSERT_TRUE(level.run->until([&] { return gift->parent() == finalPos; }, 5.0)) << "the prize never settled";
        ASSERT_TRUE(level.untilHandOff(10.0));
        EXPECT_EQ(level.run->scene(), "15");
        Trace trace = level.run->finish();
        // Jump 1 s, fade 0.25 s, four turns of 1 s, 2 s wait.
        EXPECT_NEAR(eventTimes(trace, "scene", "name", "15")[0] - completed, 7.25, 3 * kFrameSlack);
        EXPECT_TRUE(eventsOf(trace, "set", "key", "Win").empty());
        // With 30 stored, a plate numbered 7 would leave 23. The last write is the one compared,
        // and the stored file must then agree with it.
        EXPECT_EQ(eventsOf(trace, "set", "key", "Lose").back()["value"], std::max(0, c.lose - number));
        EXPECT_EQ(level.stored("Lose"), std::max(0, c.lose - number));
    }
}

// "Random" carries the last plate's index from one visit to the next: the draw must avoid it and
// then store its own.
TEST(Rope, ThePlateDiffersFromTheLastVisitsAndThePlatesShowThreeDifferentObjects) {
    for (int last : {0, 1, 2}) {
        for (uint64_t seed : {1, 2, 3, 4}) {
            SCOPED_TRACE("last " + std::to_string(last) + ", seed " + std::to_string(seed));
            DragLevel level(14, "", {{"Random", last}}, -1, seed);
            ASSERT_TRUE(level.loaded());
            level.run->frame();
            RopeSceneHandler& h = handler(level);
            EXPECT_NE(h.rand1, last);
            EXPECT_EQ(level.stored("Random"), h.rand1);
            std::set<std::string> names;
            for (auto& holder : h.positions) {
                int shown = 0;
                for (size_t i = 0; i < holder->childCount(); ++i)
                    if (holder->child(i)->activeSelf()) {
                        ++shown;
                        names.insert(holder->child(i)->name);
                    }
                EXPECT_EQ(shown, 1);
            }
            // The set merges equal names, so two holders showing the same object would leave only
            // 2.
            EXPECT_EQ(names.size(), 3u);
        }
    }
}

TEST(Rope, APickTurnsTheCordGreenAndStraightensItTheOthersWhiteAndBent) {
    DragLevel level(14, "wait-scene 14\nwait 1\npress 1000 1320\nwait 0.2\nrelease\n");
    ASSERT_TRUE(level.loaded());
    level.run->frame();
    RopeSceneHandler& h = handler(level);
    // These lookups go through StringDrag, so they work only while the cords still have it, that
    // is, before a pull completes.
    auto cord = [&](int k) { return h.ropes[k]->behaviour<StringDrag>()->scalableObject.get(); };
    auto weight = [&](int k) { return cord(k)->get<engine::DeformableMesh>()->blendWeight; };
    auto colour = [&](int k) { return cord(k)->get<engine::MeshRenderer>()->materials[0]->color; };
    ASSERT_TRUE(level.run->until([&] { return bool(h.selectedObject); }, 2.0));
    EXPECT_EQ(h.selectedObject.get(), cord(2));
    EXPECT_TRUE(h.firstClick);
    EXPECT_EQ(colour(2), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(weight(2), 95.0f) << "5 a frame, from this frame";
    // From 95 at 5 a frame, 19 more frames reach 0, and the twentieth shows that it stays there.
    // The press lasts only 0.2 s, so the cord goes on straightening after the release.
    level.run->seconds(20.0 / 60.0);
    EXPECT_EQ(weight(2), 0.0f);
    for (int k : {0, 1}) {
        EXPECT_EQ(colour(k), glm::vec4(1, 1, 1, 1));
        EXPECT_EQ(weight(k), 100.0f);
    }
    // Only a press: the plate has not moved.
    EXPECT_EQ(h.platePos->localPosition.z, 4.2f);
}

TEST(Rope, TheFirstTenDragFramesOfACordDoNothingAndTheOthersAreLockedOutOnceItPulls) {
    // A hold of a few frames only warms the cord up; the next hold pulls from its first frame.
    DragLevel level(14, "wait-scene 14\nwait 1\ndrag 540 1320 540 900 0.15\nwait 0.5\ndrag 540 1320 540 1200 0.5\n");
    ASSERT_TRUE(level.loaded());
    level.run->frame();
    RopeSceneHandler& h = handler(level);
    StringDrag& middle = *h.ropes[1]->behaviour<StringDrag>();
    const float cordStart = middle.scalableObject->localScale.y;
    // Without this wait the checks below would also pass if the first hold had never reached the
    // cord.
    ASSERT_TRUE(level.run->until([&] { return middle.dragCounter > 0; }, 3.0));
    // This lands in the gap between the holds: the first is over after 0.15 s, about 9 frames at
    // 60 a second, and the second starts 0.5 s after that.
    level.run->seconds(0.4);
    EXPECT_LE(middle.dragCounter, 10);
    EXPECT_EQ(middle.scalableObject->localScale.y, cordStart);
    EXPECT_EQ(h.ropeScale->get<engine::DeformableMesh>()->blendWeight, 0.0f);
    EXPECT_EQ(h.ropes[1]->localPosition, middle.startPos) << "let go: back to the start";
    EXPECT_TRUE(h.ropes[0]->get<engine::Collider>());
    // A count of 11 is the first that pulls; the frame after it lets the stretch, the colour and
    // the lock-out show.
    ASSERT_TRUE(level.run->until([&] { return middle.dragCounter > 10; }, 2.0));
    level.run->frame();
    EXPECT_GT(middle.scalableObject->localScale.y, cordStart);
    EXPECT_EQ(middle.scalableObject->get<engine::MeshRenderer>()->materials[0]->color, glm::vec4(1, 0, 0, 1));
    // The other cords are shut out twice over: no collider for the ray to hit, and no permission
    // to be clicked.
    for (int k : {0, 2}) {
        EXPECT_FALSE(h.ropes[k]->get<engine::Collider>());
        EXPECT_FALSE(h.ropes[k]->behaviour<StringDrag>()->canClick);
    }
    EXPECT_EQ(h.ropes[1]->get<engine::Collider>()->size, glm::vec3(10.0f));
    // The end stays inside its box whatever the pointer does.
    level.run->seconds(0.3);
    EXPECT_GE(middle.pos.y, middle.minY);
    EXPECT_LE(middle.pos.y, middle.maxY);
}

// Starting at scene 12, the levels 12 and 13 hand off first, which is why the counter is already 2
// on arrival here.
TEST(Rope, TheThirdHandOffOfARunGoesThroughTheLoadingScreen) {
    DragLevel level(14, pull(2), {}, 12);
    ASSERT_TRUE(level.loaded());
    EXPECT_EQ(GameManager::i->counter, 2);
    ASSERT_TRUE(level.untilHandOff(15.0));
    EXPECT_EQ(level.run->scene(), "0");
    EXPECT_EQ(GameManager::i->counter, 3);
    // The loading screen is the current scene now, and the level still to come is kept in
    // `sceneName`.
    EXPECT_EQ(GameManager::i->sceneName, 15);
    EXPECT_FALSE(GameManager::i->scorePanel->activeSelf());
}
