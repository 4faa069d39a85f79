// The UI layer: where each element of a canvas sits, which one the pointer is over, and what
// buttons do when pressed, released and clicked.
//
// All UI geometry is in reference units: the 1080 x 1920 canvas, origin bottom-left, y up.
// The game's 9:16 view is letterboxed into the window, so the canvas always fills the view;
// `Letterbox` converts between window pixels and reference units.
//
//   UiLayout layout = layoutUi(world);                  // once a frame, after the frame hooks
//   EntityId hit = layout.hitTest({540, 960});          // topmost element that takes the pointer
//   UiPointer pointer;
//   pointer.press(world, layout, {540, 960});           // true: a UI element took the press
//   pointer.release(world, layout, {540, 960});         // a click when still over the button
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/World.h"

namespace engine {

constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;

// The 9:16 view inside a window of any size, in window pixels (origin bottom-left).
struct Letterbox {
    glm::ivec2 window{540, 960};
    glm::vec2 origin{0.0f};  // bottom-left corner of the view
    glm::vec2 size{540.0f, 960.0f};

    static Letterbox fit(int windowWidth, int windowHeight);
    glm::vec2 toReference(glm::vec2 windowPixel) const;  // y up in both
    glm::vec2 toWindow(glm::vec2 reference) const;
    bool inside(glm::vec2 windowPixel) const;
    float scale() const { return size.x / kReferenceWidth; }  // window pixels per reference unit
};

struct UiRectResult {
    glm::vec2 min{0.0f};  // bottom-left corner
    glm::vec2 size{0.0f};
    glm::vec2 center() const { return min + size * 0.5f; }
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

// One laid-out element, in drawing order (later elements are drawn over earlier ones).
struct UiNode {
    EntityId entity;
    UiRectResult rect;      // with the entity's scale applied about its pivot
    float rotation = 0.0f;  // degrees, counter-clockwise, about the pivot
    glm::vec2 pivot{0.0f};  // the pivot point, reference units
    int canvasOrder = 0;
    bool takesPointer = false;  // an enabled image marked as a raycast target
};

struct UiLayout {
    std::vector<UiNode> nodes;
    const UiNode* find(EntityId id) const;
    // The topmost element under `p` that takes the pointer; null id when none.
    EntityId hitTest(glm::vec2 p) const;
    std::vector<const Entity*> canvases;  // layoutUi's sorting room, kept for its storage
};

UiLayout layoutUi(const World& world);
// The same into `layout`, reusing its storage (the frame loop lays out every frame).
void layoutUi(const World& world, UiLayout& layout);

// Button behaviour for one pointer: press on a button fires its press bindings, release fires
// its release bindings, and a release over the button it went down on is a click.
class UiPointer {
public:
    // True when a UI element is under the pointer, whether or not it is a button: the press is
    // the UI's and goes no further into the world.
    bool press(World& world, const UiLayout& layout, glm::vec2 p);
    // The button clicked (released over the button it went down on), or null.
    EntityId release(World& world, const UiLayout& layout, glm::vec2 p);
    EntityId pressedButton() const { return pressed_; }

private:
    EntityId pressed_;
};

// The button that would handle a press on `e`: its own or its nearest ancestor's.
Entity* buttonFor(World& world, EntityId e);
void fireBindings(World& world, const std::vector<Binding>& bindings);

}  // namespace engine
