// Collider shapes as ray casts see them, enabled and trigger flags, and bad data.

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

using namespace physics_test;
using engine::BodyDesc;
using engine::BodyId;
using engine::PhysicsWorld;
using engine::Pose;
using engine::ShapeDesc;
using engine::ShapeKind;

namespace {

// Builds small physics worlds, casts rays through them and checks which body is met, how far away
// and with what normal. FaceTest runs one body per table row, RowTest gives its tests a shared
// layout of boxes and a trigger, and the remaining tests build their own worlds. Apart from the
// two tests with dynamic bodies, nothing calls step, so queries must see a create, setPose,
// setShape, setEnabled or destroy at once.
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kDown{0.0f, -1.0f, 0.0f};

struct FaceCase {
    const char* name;
    ShapeDesc shape;
    glm::vec3 origin;       // ray start; the ray goes along +x
    // Follows from the body sitting at x = 5: a box 2 wide reaches 1 towards the ray, so 5 - 1 =
    // 4.
    float distance;         // to the shape's surface
    // Flat faces and centre hits point straight back at the ray. The cap row differs: it is met
    // 0.3 short of the axis on a radius of 0.5, so x is -0.3 / 0.5 = -0.6.
    float normalX = -1.0f;  // of the surface there
};

// Sets every size field whatever the kind. The centre is an offset from the body: {-2, 3, 0} on a
// body at x = 5 puts a unit box at x = 3, with its near face at 2.5.
ShapeDesc shape(ShapeKind kind, glm::vec3 size, float radius, float height, glm::vec3 center) {
    ShapeDesc desc;
    desc.kind = kind;
    desc.size = size;
    desc.radius = radius;
    desc.height = height;
    desc.center = center;
    return desc;
}

class FaceTest : public ::testing::TestWithParam<FaceCase> {};

// A static body at x = 5: each shape's near surface is where its sizes put it.
TEST_P(FaceTest, RayMeetsTheSurfaceWhereTheSizesSay) {
    const FaceCase& face = GetParam();
    PhysicsWorld world;
    BodyDesc desc;
    desc.userId = 42;
    desc.shape = face.shape;
    desc.pose.position = {5.0f, 0.0f, 0.0f};
    world.create(desc);
    std::optional<engine::RayHit> hit = world.raycast(face.origin, kRight, 20.0f);
    // Must be an ASSERT, since the lines below dereference the hit.
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userId, 42u);
    EXPECT_NEAR(hit->distance, face.distance, 1e-3f);
    EXPECT_NEAR(hit->point.x, face.origin.x + face.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.x, face.normalX, 1e-3f);
}

// The lambda turns each row's name into the test's suffix, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FaceTest,
    ::testing::Values(
        FaceCase{"Box", shape(ShapeKind::Box, {2.0f, 1.0f, 1.0f}, 0.5f, 1.0f, {}), {0, 0, 0}, 4.0f},
        FaceCase{"Sphere", shape(ShapeKind::Sphere, {}, 1.5f, 1.0f, {}), {0, 0, 0}, 3.5f},
        // Through the capsule's straight middle, and through a cap (centre y = 1, tip y = 1.5),
        // which at y = 1.4 is 0.3 wide each side.
        FaceCase{"CapsuleSide", shape(ShapeKind::Capsule, {}, 0.5f, 3.0f, {}), {0, 0, 0}, 4.5f},
        FaceCase{"CapsuleCap", shape(ShapeKind::Capsule, {}, 0.5f, 3.0f, {}), {0, 1.4f, 0}, 4.5f + 0.5f - 0.3f, -0.6f},
        FaceCase{"CylinderSide", shape(ShapeKind::Cylinder, {}, 0.8f, 2.0f, {}), {0, 0.9f, 0}, 4.2f},
        FaceCase{
            "CenteredBox", shape(ShapeKind::Box, {1.0f, 1.0f, 1.0f}, 0.5f, 1.0f, {-2.0f, 3.0f, 0.0f}), {0, 3.0f, 0}, 2.5f}),
    [](const auto& test) { return std::string(test.param.name); });

// Above a cylinder's top (y = 1) there is nothing; a centred box is not where its body is.
TEST(Rays, MissAboveCylinderAndBesideCentredBox) {
    PhysicsWorld world;
    BodyDesc can;
    can.shape = shape(ShapeKind::Cylinder, {}, 0.8f, 2.0f, {});
    can.pose.position = {5.0f, 0.0f, 0.0f};
    world.create(can);
    EXPECT_FALSE(world.raycast({0.0f, 1.1f, 0.0f}, kRight, 20.0f).has_value());
    BodyDesc box;
    box.shape = shape(ShapeKind::Box, {1.0f, 1.0f, 1.0f}, 0.5f, 1.0f, {0.0f, 3.0f, 0.0f});
    box.pose.position = {0.0f, 0.0f, 5.0f};
    world.create(box);
    // The offset lifts this box to y = 2.5 to 3.5, so a ray at y = 0 passes under it, straight
    // through the body's own position. The can is 5 away in z and cannot interfere.
    EXPECT_FALSE(world.raycast({-5.0f, 0.0f, 5.0f}, kRight, 20.0f).has_value());
}

// Three boxes in a row along +x, a trigger before them; the ray starts at the origin.
class RowTest : public ::testing::Test {
protected:
    // Box centres are x = 2, 4 and 6, so their near faces are at 1.5, 3.5 and 5.5. The trigger,
    // 0.4 thick at x = 1, starts at 0.8.
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            boxes[i] = world.create(boxDesc(uint64_t(i + 1), {2.0f + 2.0f * float(i), 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
        }
        BodyDesc zone = boxDesc(9, {1.0f, 0.0f, 0.0f}, {0.4f, 1.0f, 1.0f});
        zone.trigger = true;
        trigger = world.create(zone);
    }

    // Returns 0 for a miss, which cannot be mistaken for a body because the row's user ids start
    // at 1.
    uint64_t nearest(bool withTriggers = false) const {
        std::optional<engine::RayHit> hit = world.raycast({0.0f, 0.0f, 0.0f}, kRight, 10.0f, withTriggers);
        return hit ? hit->userId : 0;
    }

    PhysicsWorld world;
    BodyId boxes[3];
    BodyId trigger;
};

TEST_F(RowTest, NearestEnabledColliderIsHit) {
    // The direction is 3 long on purpose: the distance must still come back as 1.5 world units,
    // not scaled by the vector's length.
    std::optional<engine::RayHit> hit = world.raycast({0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 10.0f, false);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userId, 1u);
    EXPECT_EQ(hit->body, boxes[0]);
    EXPECT_NEAR(hit->distance, 1.5f, 1e-4f);

    world.setEnabled(boxes[0], false);
    EXPECT_EQ(nearest(), 2u);
    world.setEnabled(boxes[1], false);
    EXPECT_EQ(nearest(), 3u);
    world.setEnabled(boxes[0], true);
    EXPECT_EQ(nearest(), 1u);
    // Box 2 is still disabled here, so with box 1 gone the next hit is box 3.
    world.destroy(boxes[0]);
    EXPECT_EQ(nearest(), 3u);
}

TEST_F(RowTest, DisabledColliderIsMissedAltogether) {
    for (BodyId box : boxes) world.setEnabled(box, false);
    // The trigger has to go too, because raycastAll reports triggers unless told otherwise.
    world.setEnabled(trigger, false);
    EXPECT_FALSE(world.raycast({0.0f, 0.0f, 0.0f}, kRight, 10.0f).has_value());
    EXPECT_TRUE(world.raycastAll({0.0f, 0.0f, 0.0f}, kRight, 10.0f).empty());
    EXPECT_FALSE(world.isEnabled(boxes[0]));
}

TEST_F(RowTest, TriggersOnlyWhenAskedFor) {
    EXPECT_EQ(nearest(true), 9u);
    EXPECT_EQ(nearest(false), 1u);
    std::vector<engine::RayHit> all = world.raycastAll({0.0f, 0.0f, 0.0f}, kRight, 10.0f);
    ASSERT_EQ(all.size(), 4u);
    // Results come nearest first, by faces at 0.8, 1.5, 3.5 and 5.5, and not in creation order:
    // the trigger was created last.
    const uint64_t order[] = {9, 1, 2, 3};
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].userId, order[i]);
    EXPECT_EQ(world.raycastAll({0.0f, 0.0f, 0.0f}, kRight, 10.0f, false).size(), 3u);
}

TEST_F(RowTest, MaxDistanceStopsShort) {
    EXPECT_EQ(nearest(), 1u);
    // Ends 0.1 short of the first face at 1.5; the line above shows that a longer ray does reach
    // it.
    EXPECT_FALSE(world.raycast({0.0f, 0.0f, 0.0f}, kRight, 1.4f, false).has_value());
}

// Static bodies move with setPose, and a box may change size, without any step between.
TEST(Rays, StaticBodyFollowsSetPoseAndSetShape) {
    PhysicsWorld world;
    BodyId box = world.create(boxDesc(1, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    world.setPose(box, Pose{{0.0f, -3.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    std::optional<engine::RayHit> hit = world.raycast({0.0f, 5.0f, 0.0f}, kDown, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, -2.5f, 1e-4f);

    // Starts from the current shape so that only the height changes. The box grows about its
    // centre: at y = -3, a height of 4 puts the top at -3 + 2 = -1, and the pose stays put.
    ShapeDesc taller = world.getShape(box);
    taller.size.y = 4.0f;
    world.setShape(box, taller);
    EXPECT_EQ(world.getShape(box).size.y, 4.0f);
    hit = world.raycast({0.0f, 5.0f, 0.0f}, kDown, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, -1.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(world.getPose(box).position.y, -3.0f, 1e-6f);
}

// A dynamic box grown while resting settles at its new height.
TEST(Rays, GrownDynamicBoxRestsHigher) {
    PhysicsWorld world;
    world.create(floorDesc(1));
    BodyId box = world.create(boxDesc(2, {0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, engine::MotionKind::Dynamic));
    // Lets the box come to rest first. Growing about the centre then sinks its bottom to 0.5 - 1 =
    // -0.5, and the later steps must push it out until the centre is at 1.
    for (int i = 0; i < 20; ++i) world.step(kStep);
    ShapeDesc bigger = world.getShape(box);
    bigger.size = {1.0f, 2.0f, 1.0f};
    world.setShape(box, bigger);
    for (int i = 0; i < 100; ++i) world.step(kStep);
    EXPECT_NEAR(world.getPose(box).position.y, 1.0f, 5e-3f);
}

// Bad sizes are replaced by the smallest usable one; the body still works.
TEST(BadData, NonPositiveSizesAreClampedUp) {
    PhysicsWorld world;
    BodyDesc desc = boxDesc(1, {0.0f, 0.0f, 0.0f}, {-1.0f, 2.0f, 0.0f}, engine::MotionKind::Dynamic);
    desc.mass = 0.0f;
    BodyId body = world.create(desc);
    ShapeDesc fixed = world.getShape(body);
    EXPECT_GT(fixed.size.x, 0.0f);
    // The upper bound shows that the replacement is tiny, not some ordinary default size. Each
    // axis is treated alone, so the good y stays exactly 2.
    EXPECT_LT(fixed.size.x, 0.01f);
    EXPECT_EQ(fixed.size.y, 2.0f);
    EXPECT_GT(fixed.size.z, 0.0f);
    EXPECT_EQ(world.getMass(body), 1.0f);
    world.step(kStep);
    // A position that had become NaN would fail this comparison as well, so it also catches bad
    // mass or size reaching the solver.
    EXPECT_LT(world.getPose(body).position.y, 0.0f);
}

// A slot's index is handed out again after destroy, so an old id must be told from the new one by
// more than its index.
TEST(Ids, DeadIdsStayDeadWhenTheirSlotIsReused) {
    PhysicsWorld world;
    BodyId first = world.create(boxDesc(1, {}, {1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(world.isValid(first));
    EXPECT_FALSE(world.isValid(BodyId{}));
    world.destroy(first);
    BodyId second = world.create(boxDesc(2, {}, {1.0f, 1.0f, 1.0f}));
    // The premise of the test: without the reuse, the checks below would prove little.
    EXPECT_EQ(second.index, first.index);
    EXPECT_FALSE(world.isValid(first));
    EXPECT_TRUE(world.isValid(second));
    EXPECT_EQ(world.getUserId(second), 2u);
}

}  // namespace
