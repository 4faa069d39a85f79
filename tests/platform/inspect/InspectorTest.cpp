// The inspector's own rules, without a screen: its clock (pause, one frame at a time, time
// scale), where the game sits beside the panel, what a click in the view picks, and that the
// field tables let it edit a live behaviour in place.
#include <gtest/gtest.h>

#include "platform/core/ComponentFields.h"
#include "platform/inspect/Inspector.h"
#include "platform/runtime/FrameClock.h"
#include "tests/platform/runtime/RuntimeTestSupport.h"

using namespace enginetest;

namespace {

// Game frames over one second of a 60 Hz display.
int framesInASecond(Inspector& inspector, FrameClock& clock) {
    // The inspector and the clock carry state between calls, so the tests pass the same pair again
    // when they change the scale or the pause.
    int frames = 0;
    for (int i = 0; i < 60; ++i) frames += inspector.gameFrames(clock, 1.0 / 60.0);
    return frames;
}

}  // namespace

TEST(Inspector, TheClockPausesStepsOneFrameAtATimeAndScalesFromAQuarterToFourTimes) {
    Inspector inspector;  // not created: the clock needs no screen
    FrameClock clock;
    EXPECT_EQ(framesInASecond(inspector, clock), 60);
    // The scale is held between 0.25 and 4, whatever is asked: 10 is kept as 4 and gives 60 * 4 =
    // 240 frames, 0 is kept as 0.25 and gives 60 / 4 = 15. A scale of zero is therefore not a way
    // to pause; setPaused is.
    struct Case {
        float asked, kept;
        int frames;
    } cases[] = {{0.25f, 0.25f, 15}, {0.5f, 0.5f, 30},   {2.0f, 2.0f, 120},
                 {4.0f, 4.0f, 240},  {10.0f, 4.0f, 240}, {0.0f, 0.25f, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        inspector.setTimeScale(c.asked);
        EXPECT_EQ(inspector.timeScale(), c.kept);
        // All cases run on one clock, so a part of a frame left over from one scale could show up
        // in the next count.
        EXPECT_EQ(framesInASecond(inspector, clock), c.frames);
    }
    inspector.setTimeScale(1.0f);
    inspector.setPaused(true);
    EXPECT_EQ(framesInASecond(inspector, clock), 0);
    // Steps asked for while paused add up, and each later display frame uses one. The 0.5 s frame
    // would be worth 30 game frames when running, yet it yields one, and the third call finds none
    // left.
    inspector.step();
    inspector.step();
    EXPECT_EQ(inspector.gameFrames(clock, 1.0 / 60.0), 1);
    EXPECT_EQ(inspector.gameFrames(clock, 0.5), 1) << "one step a display frame, however long";
    EXPECT_EQ(inspector.gameFrames(clock, 1.0 / 60.0), 0);
    inspector.setPaused(false);
    EXPECT_EQ(inspector.gameFrames(clock, 1.0 / 60.0), 1) << "nothing of the pause is made up";
}

TEST(Inspector, TheGameKeepsItsShapeOnTheLeftAndThePanelTakesTheRest) {
    Inspector inspector;
    // The game area is 9:16 at full window height: 960 * 9 / 16 = 540, which leaves 420 pixels for
    // the panel.
    EXPECT_EQ(inspector.gameArea({960, 960}), glm::ivec4(0, 0, 540, 960));
    EXPECT_EQ(inspector.gameArea({1920, 1920}), glm::ivec4(0, 0, 1080, 1920));
    EXPECT_EQ(inspector.gameArea({540, 960}), glm::ivec4(0, 0, 540, 960)) << "no room beside: the panel goes over the game";
}

TEST(Inspector, AClickInTheViewPicksTheUiElementOverTheWorldElseTheColliderBehindIt) {
    TestRun run("ui_over_collider");
    ASSERT_TRUE(run.ok());
    run.frames(2);
    // pickAt is called on the class, so picking needs a runtime and a point but no Inspector
    // object.
    EXPECT_EQ(Inspector::pickAt(run.runtime(), {540, 960}), run.entity("Canvas/Button").id());
    TestRun rays("rays");
    ASSERT_TRUE(rays.ok());
    rays.frames(2);
    EXPECT_EQ(Inspector::pickAt(rays.runtime(), {540, 960}), rays.entity("Middle").id()) << "the nearest enabled collider";
    EXPECT_FALSE(Inspector::pickAt(rays.runtime(), {5, 5})) << "nothing there";
}

TEST(Inspector, FieldViewsPointAtTheLiveMembersSoAnEditChangesTheRunningObject) {
    TestRun run("drop");
    ASSERT_TRUE(run.ok());
    run.frame();
    Entity* withBody = nullptr;
    // The walk goes on after a match, so the null check is what keeps the first entity with a body
    // instead of the last.
    run.world().forEachEntity([&](Entity& e) {
        if (!withBody && e.get<RigidBody>()) withBody = &e;
    });
    ASSERT_TRUE(withBody);
    RigidBody& body = *withBody->get<RigidBody>();
    bool sawMass = false;
    for (const FieldInfo& f : componentFields(ComponentKind::RigidBody)) {
        // A field without a view would make the next line call an empty function, so the test
        // stops here.
        ASSERT_TRUE(f.view) << f.name;
        const FieldView v = f.view(withBody->component(ComponentKind::RigidBody));
        if (f.name == "mass") {
            sawMass = true;
            // The address carries no type of its own, so the kind has to be confirmed before the
            // cast below writes a float through it.
            ASSERT_EQ(v.kind, FieldView::Kind::Float);
            *static_cast<float*>(v.address) = 7.5f;
            EXPECT_EQ(body.mass, 7.5f);
        }
        if (f.name == "useGravity") { EXPECT_EQ(v.kind, FieldView::Kind::Bool); }
        if (f.name == "velocity") { EXPECT_EQ(v.kind, FieldView::Kind::Vec3); }
    }
    // Without this the test would pass if the table had no field called mass, as the write would
    // never be tried.
    EXPECT_TRUE(sawMass);
}
