// A UI element's own transform on screen: its local position moves it off its anchors, a turn
// about z rotates it, and a turn about x or y narrows it like a card seen edge-on.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/ui/Ui.h"

using namespace engine;

TEST(UiTurn, LocalPositionAndTurnsShowOnTheLaidOutElement) {
    struct Case {
        const char* what;
        glm::vec3 position, euler;
        glm::vec2 centre, size;
        float rotation;
    };
    const Case cases[] = {
        {"at rest", {0, 0, 0}, {0, 0, 0}, {540, 960}, {200, 100}, 0.0f},
        {"moved by its local position", {8, 296, 0}, {0, 0, 0}, {548, 1256}, {200, 100}, 0.0f},
        {"turned about z", {0, 0, 0}, {0, 0, -22}, {540, 960}, {200, 100}, -22.0f},
        {"half turned about y", {0, 0, 0}, {0, 60, 0}, {540, 960}, {100, 100}, 0.0f},
        {"its back about y, upright", {0, 0, 0}, {0, 180, 0}, {540, 960}, {200, 100}, 0.0f},
        {"turned about x", {0, 0, 0}, {60, 0, 0}, {540, 960}, {200, 50}, 0.0f},
    };
    for (const Case& c : cases) {
        World world;
        Entity& canvas = world.createEntity("Canvas");
        canvas.add<Canvas>();
        Entity& e = world.createEntity("Card", &canvas);
        e.add<UIRect>().sizeDelta = {200, 100};
        e.add<UIImage>();
        e.localPosition = c.position;
        e.localRotation = glm::quat(glm::radians(c.euler));
        UiLayout layout = layoutUi(world);
        const UiNode* n = layout.find(e.id());
        ASSERT_NE(n, nullptr) << c.what;
        EXPECT_NEAR(n->rect.center().x, c.centre.x, 0.01f) << c.what;
        EXPECT_NEAR(n->rect.center().y, c.centre.y, 0.01f) << c.what;
        EXPECT_NEAR(n->rect.size.x, c.size.x, 0.01f) << c.what;
        EXPECT_NEAR(n->rect.size.y, c.size.y, 0.01f) << c.what;
        EXPECT_NEAR(n->rotation, c.rotation, 0.01f) << c.what;
    }
}
