// Which element the pointer is over (topmost first), what buttons do with presses, and the
// letterbox that turns window pixels into canvas units at any window size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Ui.h"

using namespace engine;

namespace {

// Receives the buttons' bindings and writes down what it heard.
class Recorder : public Behaviour {
public:
    std::vector<std::string> heard;
    void Press(const std::string& who) { heard.push_back("press " + who); }
    void Release(const std::string& who) { heard.push_back("release " + who); }
    void Click(const std::string& who) { heard.push_back("click " + who); }
    static const BehaviourType& Type() {
        static const auto type =
            BehaviourType::make<Recorder>("Recorder", {},
                                          {operation("Press", &Recorder::Press), operation("Release", &Recorder::Release),
                                           operation("Click", &Recorder::Click)});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

// A screen of the kind the game shows:
//   canvas "Front" (order 3, first in scene order): Popup, over the top of the Right button
//   canvas "Back" (order 0): Backdrop over the whole canvas, then the Left button (with an
//     Icon that takes the pointer and a Label that does not), the Right button, two
//     overlapping siblings Under and Over, and three elements the pointer passes through:
//     Ghost (not a raycast target), Off (image disabled) and Hidden (inactive)
//   canvas "Tie" (order 0, after Back): Stamp
struct UiScreen : ::testing::Test {
    World world;
    Recorder* recorder = nullptr;

    Entity& canvas(const char* name, int order) {
        Entity& c = world.createEntity(name);
        c.add<Canvas>().order = order;
        return c;
    }
    Entity& image(Entity& parent, const char* name, glm::vec2 centreOffset, glm::vec2 size) {
        Entity& e = world.createEntity(name, &parent);
        UIRect& r = e.add<UIRect>();
        r.anchoredPosition = centreOffset;  // from the parent's centre
        r.sizeDelta = size;
        e.add<UIImage>();
        return e;
    }
    Entity& button(Entity& parent, const char* name, glm::vec2 centreOffset, glm::vec2 size) {
        Entity& e = image(parent, name, centreOffset, size);
        UIButton& b = e.add<UIButton>();
        Entity& sink = *world.findByName("Sink");
        b.onPress = {Binding{sink.id(), "Press", name, true}};
        b.onRelease = {Binding{sink.id(), "Release", name, true}};
        b.onClick = {Binding{sink.id(), "Click", name, true}};
        return e;
    }

    void SetUp() override {
        Entity& sink = world.createEntity("Sink");
        recorder = &world.addBehaviour<Recorder>(sink);

        Entity& front = canvas("Front", 3);
        image(front, "Popup", {250, 100}, {200, 200});  // (690, 960) to (890, 1160)

        Entity& back = canvas("Back", 0);
        Entity& backdrop = image(back, "Backdrop", {0, 0}, {0, 0});
        backdrop.get<UIRect>()->anchorMin = {0, 0};
        backdrop.get<UIRect>()->anchorMax = {1, 1};
        Entity& left = button(back, "Left", {-250, 0}, {400, 300});  // (90, 810) to (490, 1110)
        Entity& icon = image(left, "Icon", {0, 0}, {60, 60});
        icon.get<UIRect>()->anchorMin = icon.get<UIRect>()->anchorMax = {0, 1};
        icon.get<UIRect>()->pivot = {0, 1};
        icon.get<UIRect>()->anchoredPosition = {10, -10};  // (100, 1040) to (160, 1100)
        Entity& label = image(left, "Label", {0, 0}, {0, 0});
        label.get<UIRect>()->anchorMin = {0, 0};
        label.get<UIRect>()->anchorMax = {1, 1};
        label.get<UIImage>()->raycastTarget = false;
        label.add<TextLabel>().text = "Cake";
        button(back, "Right", {250, 0}, {400, 300});   // (590, 810) to (990, 1110)
        image(back, "Under", {0, -600}, {300, 200});   // (390, 260) to (690, 460)
        image(back, "Over", {100, -600}, {300, 200});  // (490, 260) to (790, 460)
        image(back, "Ghost", {0, 600}, {200, 200}).get<UIImage>()->raycastTarget = false;
        image(back, "Off", {-300, 600}, {200, 200}).get<UIImage>()->enabled = false;
        image(back, "Hidden", {300, 600}, {200, 200}).setActive(false);

        Entity& tie = canvas("Tie", 0);
        image(tie, "Stamp", {0, -300}, {200, 200});  // (440, 560) to (640, 760)
    }

    std::string nameAt(const UiLayout& layout, glm::vec2 p) const {
        Entity* e = world.get(layout.hitTest(p));
        return e ? e->name : "";
    }
};

struct Probe {
    glm::vec2 at;
    const char* expected;
    const char* why;
};

const Probe kProbes[] = {
    {{290, 960}, "Left", "a label that is no raycast target lets the button under it take the pointer"},
    {{130, 1070}, "Icon", "a child is drawn over its parent"},
    {{790, 900}, "Right", "a button over the backdrop"},
    {{790, 1050}, "Popup", "a higher canvas order is on top, whatever the scene order"},
    {{440, 360}, "Under", "where only the earlier sibling is"},
    {{590, 360}, "Over", "the later sibling is on top where they overlap"},
    {{540, 1560}, "Backdrop", "an image that is no raycast target is passed through"},
    {{240, 1560}, "Backdrop", "a disabled image is passed through"},
    {{840, 1560}, "Backdrop", "an inactive element is passed through"},
    {{540, 660}, "Stamp", "of two canvases of equal order the later one is on top"},
    {{540, 100}, "Backdrop", "nothing else there"},
};

}  // namespace

TEST_F(UiScreen, HitTestingFindsTheTopmostElementThatTakesThePointer) {
    UiLayout layout = layoutUi(world);
    for (const Probe& p : kProbes) EXPECT_EQ(nameAt(layout, p.at), p.expected) << p.why;

    world.findByName("Backdrop")->setActive(false);
    layout = layoutUi(world);
    EXPECT_EQ(nameAt(layout, {540, 100}), "") << "no element there at all";
}

TEST_F(UiScreen, WindowPixelsAtAnySizeLandOnTheSameElements) {
    // The 9:16 view inside each window, worked out by hand: 1600 x 900 has bars left and right,
    // 540 x 1200 above and below.
    struct Window {
        int width, height;
        glm::vec2 origin, size;
        glm::vec2 inBar;  // a window pixel outside the view, if the window has bars
    } windows[] = {
        {540, 960, {0, 0}, {540, 960}, {-1, -1}},
        {1600, 900, {546, 0}, {506.25f, 900}, {300, 450}},
        {540, 1200, {0, 120}, {540, 960}, {270, 1150}},
        {1080, 1920, {0, 0}, {1080, 1920}, {-1, -1}},
    };
    UiLayout layout = layoutUi(world);
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        Letterbox box = Letterbox::fit(w.width, w.height);
        EXPECT_EQ(box.origin, w.origin);
        EXPECT_EQ(box.size, w.size);
        EXPECT_FLOAT_EQ(box.scale(), w.size.x / 1080.0f);
        if (w.inBar.x >= 0) { EXPECT_FALSE(box.inside(w.inBar)); }
        for (const Probe& p : kProbes) {
            glm::vec2 pixel = w.origin + p.at * (w.size.x / 1080.0f);
            EXPECT_TRUE(box.inside(pixel));
            glm::vec2 reference = box.toReference(pixel);
            EXPECT_NEAR(reference.x, p.at.x, 1e-2f);
            EXPECT_NEAR(reference.y, p.at.y, 1e-2f);
            glm::vec2 back = box.toWindow(p.at);
            EXPECT_NEAR(back.x, pixel.x, 1e-3f);
            EXPECT_NEAR(back.y, pixel.y, 1e-3f);
            EXPECT_EQ(nameAt(layout, reference), p.expected) << p.why;
        }
    }
}

TEST_F(UiScreen, AButtonTakesThePressAndAReleaseOverItIsAClick) {
    struct Case {
        const char* what;
        glm::vec2 down, up;
        bool takenByUi;
        std::vector<std::string> heard;
    } cases[] = {
        {"click on the button", {290, 960}, {300, 950}, true, {"press Left", "release Left", "click Left"}},
        {"click on the button's icon", {130, 1070}, {130, 1070}, true, {"press Left", "release Left", "click Left"}},
        {"slid off onto the backdrop", {290, 960}, {540, 100}, true, {"press Left", "release Left"}},
        {"slid onto the other button", {290, 960}, {790, 900}, true, {"press Left", "release Left"}},
        {"a popup over the button keeps it", {790, 1050}, {790, 1050}, true, {}},
        {"plain UI takes the press, no button", {540, 100}, {540, 100}, true, {}},
    };
    for (const Case& c : cases) {
        recorder->heard.clear();
        UiLayout layout = layoutUi(world);
        UiPointer pointer;
        EXPECT_EQ(pointer.press(world, layout, c.down), c.takenByUi) << c.what;
        pointer.release(world, layout, c.up);
        EXPECT_EQ(recorder->heard, c.heard) << c.what;
        EXPECT_FALSE(pointer.pressedButton()) << c.what;
    }

    // With no UI under the pointer the press goes on into the world.
    world.findByName("Backdrop")->setActive(false);
    UiPointer pointer;
    EXPECT_FALSE(pointer.press(world, layoutUi(world), {540, 100}));
}

TEST_F(UiScreen, AButtonThatCannotBeClickedStillSwallowsThePress) {
    Entity& left = *world.findByName("Left");
    UiLayout layout = layoutUi(world);

    left.get<UIButton>()->interactable = false;
    UiPointer pointer;
    EXPECT_TRUE(pointer.press(world, layout, {290, 960}));
    EXPECT_FALSE(pointer.pressedButton());
    pointer.release(world, layout, {290, 960});
    EXPECT_TRUE(recorder->heard.empty());

    // Hidden while held: the release still comes, the click does not.
    left.get<UIButton>()->interactable = true;
    EXPECT_TRUE(pointer.press(world, layout, {290, 960}));
    EXPECT_EQ(pointer.pressedButton(), left.id());
    left.setActive(false);
    pointer.release(world, layoutUi(world), {290, 960});
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"press Left", "release Left"}));
}
