// Where UI elements land on the reference canvas: anchors, pivot, anchored position, size
// delta, stretching, nesting, and the scale and rotation a parent hands down to its children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Ui.h"

using namespace engine;

namespace {

struct Placement {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
};

Entity& element(World& world, Entity& parent, const std::string& name, const Placement& p) {
    Entity& e = world.createEntity(name, &parent);
    UIRect& r = e.add<UIRect>();
    r.anchorMin = p.anchorMin;
    r.anchorMax = p.anchorMax;
    r.pivot = p.pivot;
    r.anchoredPosition = p.position;
    r.sizeDelta = p.size;
    e.add<UIImage>();
    return e;
}

struct UiLayoutTest : ::testing::Test {
    World world;
    Entity& canvas = [this]() -> Entity& {
        Entity& c = world.createEntity("Canvas");
        c.add<Canvas>();
        return c;
    }();

    UiRectResult rectOf(const Entity& e) const {
        UiLayout layout = layoutUi(world);
        const UiNode* n = layout.find(e.id());
        EXPECT_NE(n, nullptr) << e.name << " was not laid out";
        return n ? n->rect : UiRectResult{};
    }
};

void expectRect(const UiRectResult& r, glm::vec2 min, glm::vec2 size, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

}  // namespace

TEST_F(UiLayoutTest, AnchorsPivotPositionAndSizeDeltaPlaceAnElementOnTheCanvas) {
    struct Case {
        const char* what;
        Placement placement;
        glm::vec2 min, size;
    } cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {440, 910}, {200, 100}},
        {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {10, 20}, {100, 50}},
        {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}}, {970, 1850}, {100, 50}},
        {"pivot at its own bottom-left", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}}, {540, 960}, {200, 100}},
        {"pivot at its bottom-right, moved down",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, -100}, {200, 100}},
         {340, 860},
         {200, 100}},
        {"stretched with a margin", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}}, {20, 30}, {1040, 1860}},
        {"stretched and shifted", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {-40, -60}}, {30, 30}, {1040, 1860}},
        {"strip along the top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}}, {0, 1720}, {1080, 200}},
        {"anchors spanning part of the canvas",
         {{0.25f, 0.1f}, {0.75f, 0.2f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         {270, 192},
         {540, 192}},
        {"column down the left", {{0, 0}, {0, 1}, {0, 0.5f}, {50, 0}, {120, -100}}, {50, 50}, {120, 1820}},
    };
    for (const Case& c : cases) {
        Entity& e = element(world, canvas, c.what, c.placement);
        expectRect(rectOf(e), c.min, c.size, c.what);
        world.destroy(e.id());
        world.flushDestroyed();
    }
}

TEST_F(UiLayoutTest, ChildrenAreAnchoredInTheirParentsRectangle) {
    // The panel spans (240, 560) to (840, 1360).
    Entity& panel = element(world, canvas, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-300, -400}, {600, 800}});
    Entity& fill = element(world, panel, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    Entity& corner = element(world, panel, "Corner", {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 100}});
    Entity& dot = element(world, corner, "Dot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20}});

    expectRect(rectOf(panel), {240, 560}, {600, 800}, "panel");
    expectRect(rectOf(fill), {250, 570}, {580, 780}, "stretched child");
    expectRect(rectOf(corner), {250, 1250}, {100, 100}, "child in the top-left corner");
    expectRect(rectOf(dot), {290, 1290}, {20, 20}, "grandchild at its parent's centre");

    // Parents are laid out before their children, so children draw on top.
    UiLayout layout = layoutUi(world);
    ASSERT_EQ(layout.nodes.size(), 4u);
    EXPECT_EQ(layout.nodes[0].entity, panel.id());
    EXPECT_EQ(layout.nodes[3].entity, dot.id());
}

TEST_F(UiLayoutTest, AScaledParentScalesItsChildrenAboutItsPivot) {
    // A 400 x 400 panel at the centre of the canvas, shrunk to half about its centre: it shows
    // from (440, 860) to (640, 1060), and a child in its corner must stay in that corner.
    Entity& panel = element(world, canvas, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    Entity& badge = element(world, panel, "Badge", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}});
    Entity& fill = element(world, panel, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    panel.localScale = {0.5f, 0.5f, 1.0f};

    expectRect(rectOf(panel), {440, 860}, {200, 200}, "scaled panel");
    expectRect(rectOf(badge), {590, 1010}, {50, 50}, "badge in the scaled panel's corner");
    expectRect(rectOf(fill), {440, 860}, {200, 200}, "child stretched over the scaled panel");

    // Scales multiply down the tree.
    badge.localScale = {2.0f, 2.0f, 1.0f};
    expectRect(rectOf(badge), {540, 960}, {100, 100}, "badge scaled back up about its own corner");
}

TEST_F(UiLayoutTest, ARotatedParentTurnsItsChildrenAboutItsPivot) {
    Entity& dial = element(world, canvas, "Dial", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    Entity& mark = element(world, dial, "Mark", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {40, 40}});
    dial.setLocalEuler({0, 0, 90});  // counter-clockwise: the mark on the right edge goes to the top

    UiLayout layout = layoutUi(world);
    const UiNode* m = layout.find(mark.id());
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->rotation, 90.0f, 1e-3f);
    EXPECT_NEAR(m->pivot.x, 540.0f, 1e-2f);
    EXPECT_NEAR(m->pivot.y, 1160.0f, 1e-2f);
    // Its own centre, 20 units in from that edge, is now 20 units below the top of the dial.
    EXPECT_EQ(layout.hitTest({540, 1140}), mark.id());
    EXPECT_EQ(layout.hitTest({730, 960}), dial.id()) << "the right edge of the dial no longer holds the mark";
}

TEST_F(UiLayoutTest, HiddenDestroyedAndCanvaslessElementsAreNotLaidOut) {
    Entity& shown = element(world, canvas, "Shown", {});
    Entity& hidden = element(world, canvas, "Hidden", {});
    Entity& underHidden = element(world, hidden, "UnderHidden", {});
    Entity& doomed = element(world, canvas, "Doomed", {});
    Entity& loose = world.createEntity("Loose");  // a rect outside any canvas
    loose.add<UIRect>();
    Entity& offCanvas = world.createEntity("OffCanvas");
    offCanvas.add<Canvas>();
    element(world, offCanvas, "OnHiddenCanvas", {});
    hidden.setActive(false);
    offCanvas.setActive(false);
    world.destroy(doomed.id());

    UiLayout layout = layoutUi(world);
    ASSERT_EQ(layout.nodes.size(), 1u);
    EXPECT_EQ(layout.nodes[0].entity, shown.id());
    EXPECT_EQ(layout.find(underHidden.id()), nullptr);
}

// Canvases draw by order, lowest first, and those of equal order in scene order; a layout laid
// out again into the same storage (as the frame loop does) comes out the same.
TEST_F(UiLayoutTest, CanvasesLayOutByOrderAndEqualOrdersInSceneOrder) {
    struct Case {
        std::vector<int> orders;  // of the canvases, in scene order; each holds one element
        std::vector<int> drawn;   // which canvas's element comes where in the layout
    };
    const Case cases[] = {
        {{0}, {0}},
        {{3, 1, 2}, {1, 2, 0}},
        {{2, 0, 1, 0, -1}, {4, 1, 3, 2, 0}},
        {{5, 5, 5, 5}, {0, 1, 2, 3}},
        {{1, 1, 0, 0, 2, 0}, {2, 3, 5, 0, 1, 4}},
    };
    for (const Case& c : cases) {
        World w;
        std::vector<EntityId> elements;
        for (size_t i = 0; i < c.orders.size(); ++i) {
            Entity& canvasEntity = w.createEntity("Canvas" + std::to_string(i));
            canvasEntity.add<Canvas>().order = c.orders[i];
            elements.push_back(element(w, canvasEntity, "Element" + std::to_string(i), {}).id());
        }
        UiLayout layout;
        for (int pass = 0; pass < 2; ++pass) {
            layoutUi(w, layout);
            ASSERT_EQ(layout.nodes.size(), c.drawn.size());
            for (size_t k = 0; k < c.drawn.size(); ++k) {
                EXPECT_EQ(layout.nodes[k].entity, elements[size_t(c.drawn[k])])
                    << "case of " << c.orders.size() << ", at " << k;
                EXPECT_EQ(layout.nodes[k].canvasOrder, c.orders[size_t(c.drawn[k])]);
            }
        }
    }
}
