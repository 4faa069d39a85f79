// The pointer through the running game: ray casts from the camera, collider press, drag and
// release hooks, UI on top of the world, and the camera's screen conversions.
#include "tests/platform/runtime/RuntimeTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace enginetest;

namespace {

// A press and a release at `p`, one frame each, as a mouse gives them.
void clickAt(TestRun& run, glm::vec2 p) {
    run.runtime().pointerFromDevice(p, true);
    run.frame();
    run.runtime().pointerFromDevice(p, false);
    run.frame();
}

std::vector<std::string> heardBy(TestRun& run, const char* name) { return run.behaviour<PointerLog>(name).kinds(); }

using Kinds = std::vector<std::string>;

}  // namespace

TEST(RuntimePointer, ARayThroughThePointerHitsTheNearestEnabledCollider) {
    TestRun run("rays");
    ASSERT_TRUE(run.ok());
    run.frames(2);

    CameraView cam = CameraView::of(run.world());
    ASSERT_TRUE(cam.valid);
    glm::vec3 origin, dir;
    cam.screenRay({540, 960}, origin, dir);
    auto hit = run.runtime().physics().raycast(origin, dir);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(*hit, run.entity("Middle").id()) << "Near is nearer, but its collider is disabled";

    clickAt(run, {540, 960});
    EXPECT_EQ(heardBy(run, "Middle"), (Kinds{"down", "up"}));
    EXPECT_TRUE(heardBy(run, "Near").empty());
    EXPECT_TRUE(heardBy(run, "Far").empty()) << "only the nearest hit hears the press";

    run.entity("Near").get<Collider>()->enabled = true;
    clickAt(run, {540, 960});
    EXPECT_EQ(heardBy(run, "Near"), (Kinds{"down", "up"}));
    EXPECT_EQ(heardBy(run, "Middle").size(), 2u);

    run.entity("Near").get<Collider>()->enabled = false;
    run.entity("Middle").setActive(false);  // a hidden entity's collider leaves the world
    clickAt(run, {540, 960});
    EXPECT_EQ(heardBy(run, "Far"), (Kinds{"down", "up"}));

    // Off the view axis: aimed at through the camera.
    std::optional<glm::vec2> aside = cam.worldToScreen(run.entity("Aside").worldPosition());
    ASSERT_TRUE(aside.has_value());
    EXPECT_GT(std::abs(aside->x - 540.0f), 100.0f);
    clickAt(run, *aside);
    EXPECT_EQ(heardBy(run, "Aside"), (Kinds{"down", "up"}));

    clickAt(run, {100, 1850});  // empty sky
    EXPECT_EQ(heardBy(run, "Aside").size() + heardBy(run, "Far").size() + heardBy(run, "Near").size(), 6u);
}

TEST(RuntimePointer, AScriptAimsAtAWorldEntityThroughTheCamera) {
    TestRun run("rays", "click Aside\nclick Middle\n");
    ASSERT_TRUE(run.ok());
    run.seconds(0.5);
    EXPECT_EQ(heardBy(run, "Aside"), (Kinds{"down", "up"}));
    EXPECT_EQ(heardBy(run, "Middle"), (Kinds{"down", "up"}));
}

TEST(RuntimePointer, AScriptedDragReachesTheColliderHooksWithThePointerPath) {
    // Pressed on the handle, dragged right well past its edge, and released there.
    TestRun run("drag", "wait 0.1\ndrag 540 960 1000 960 0.5\n");
    ASSERT_TRUE(run.ok());
    struct Heard {
        std::string kind;
        glm::vec2 pointer;
    };
    std::vector<Heard> heard;
    const PointerLog& log = run.behaviour<PointerLog>("Handle");
    for (int i = 0; i < 60; ++i) {
        size_t before = log.events.size();
        run.frame();
        for (size_t k = before; k < log.events.size(); ++k)
            heard.push_back({log.events[k].kind, run.runtime().pointer().position});
    }

    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front().kind, "down");
    EXPECT_EQ(heard.front().pointer, glm::vec2(540, 960));
    EXPECT_EQ(heard.back().kind, "up");
    EXPECT_EQ(heard.back().pointer, glm::vec2(1000, 960));
    // A drag every frame of the 0.5 s in between, along the path, ending at its far end.
    size_t drags = heard.size() - 2;
    EXPECT_GE(drags, 29u);
    EXPECT_LE(drags, 31u);
    for (size_t k = 1; k + 1 < heard.size(); ++k) {
        EXPECT_EQ(heard[k].kind, "drag");
        EXPECT_EQ(heard[k].pointer.y, 960.0f);
        EXPECT_GT(heard[k].pointer.x, heard[k - 1].pointer.x) << "moving right every frame";
        EXPECT_NEAR(heard[k].pointer.x - heard[k - 1].pointer.x, 460.0f / 30.0f, 1.0f);
    }
    EXPECT_EQ(heard[heard.size() - 2].pointer.x, 1000.0f);

    // The drag left the handle behind, and still it was the handle's to the end.
    CameraView cam = CameraView::of(run.world());
    glm::vec3 origin, dir;
    cam.screenRay({1000, 960}, origin, dir);
    EXPECT_FALSE(run.runtime().physics().raycast(origin, dir).has_value());
}

TEST(RuntimePointer, AUiButtonOverAColliderTakesThePress) {
    // The button (810 to 1110 high) covers the middle of the target (about 550 to 1370).
    TestRun run("ui_over_collider", "wait 0.1\nclick /Canvas/Button\nwait 0.1\nclick 540 1300\n");
    ASSERT_TRUE(run.ok());
    run.seconds(1.0);
    EXPECT_EQ(heardBy(run, "Target"), (Kinds{"click", "down", "up"}))
        << "the first click went to the button (bound to the target), the second to the collider";
}

TEST(RuntimePointer, CameraWorldToScreenAndBackAgreeInReferencePixels) {
    TestRun run("camera");
    ASSERT_TRUE(run.ok());
    run.frame();
    CameraView cam = CameraView::of(run.world());
    ASSERT_TRUE(cam.valid);
    EXPECT_NEAR(glm::length(cam.position - glm::vec3(0, 5, -10)), 0.0f, 1e-4f) << "the active camera, not the hidden one";

    // The rig looks down at the origin, so the origin is at the centre of the screen.
    std::optional<glm::vec2> centre = cam.worldToScreen({0, 0, 0});
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 540.0f, 0.01f);
    EXPECT_NEAR(centre->y, 960.0f, 0.01f);

    const glm::vec3 forward = glm::normalize(glm::vec3(0, -5, 10));
    const glm::vec3 up = glm::normalize(glm::cross(glm::cross(forward, glm::vec3(0, 1, 0)), forward));
    const glm::vec3 side = glm::normalize(glm::cross(forward, up));
    const float tanHalf = std::tan(glm::radians(30.0f));  // a 60 degree view, top to bottom
    const float aspect = 1080.0f / 1920.0f;

    // The edges of the view land on the edges of the reference screen, at any depth.
    for (float depth : {1.0f, 10.0f, 60.0f}) {
        SCOPED_TRACE(depth);
        glm::vec3 ahead = cam.position + forward * depth;
        auto top = cam.worldToScreen(ahead + up * depth * tanHalf);
        auto bottom = cam.worldToScreen(ahead - up * depth * tanHalf);
        auto one = cam.worldToScreen(ahead + side * depth * tanHalf * aspect);
        auto other = cam.worldToScreen(ahead - side * depth * tanHalf * aspect);
        ASSERT_TRUE(top && bottom && one && other);
        EXPECT_NEAR(top->y, 1920.0f, 0.05f);
        EXPECT_NEAR(top->x, 540.0f, 0.05f);
        EXPECT_NEAR(bottom->y, 0.0f, 0.05f);
        EXPECT_NEAR(std::min(one->x, other->x), 0.0f, 0.05f);
        EXPECT_NEAR(std::max(one->x, other->x), 1080.0f, 0.05f);
        EXPECT_NEAR(one->y, 960.0f, 0.05f);
    }

    // World -> screen -> world, with the depth along the view axis.
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(2, 1, 3), glm::vec3(-3, -1, 5), glm::vec3(1, 4, -5)}) {
        auto s = cam.worldToScreen(p);
        ASSERT_TRUE(s.has_value());
        glm::vec3 back = cam.screenToWorld(*s, glm::dot(p - cam.position, forward));
        EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-3f) << p.x << " " << p.y << " " << p.z;
    }
    // Screen -> world -> screen.
    for (glm::vec2 s : {glm::vec2(0, 0), glm::vec2(1080, 1920), glm::vec2(200, 1500), glm::vec2(540, 960)})
        for (float depth : {0.5f, 7.5f, 50.0f}) {
            glm::vec3 w = cam.screenToWorld(s, depth);
            EXPECT_NEAR(glm::dot(w - cam.position, forward), depth, 1e-3f * depth);
            auto again = cam.worldToScreen(w);
            ASSERT_TRUE(again.has_value());
            EXPECT_NEAR(again->x, s.x, 0.05f);
            EXPECT_NEAR(again->y, s.y, 0.05f);
        }

    EXPECT_FALSE(cam.worldToScreen(cam.position - forward * 3.0f).has_value()) << "behind the camera";
    glm::vec3 origin, dir;
    cam.screenRay({540, 960}, origin, dir);
    EXPECT_NEAR(glm::length(dir - forward), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(origin - cam.position), 0.0f, 1e-4f);
}
