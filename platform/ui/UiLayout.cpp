#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::fit(int w, int h) {
    Letterbox b;
    b.window = {std::max(w, 1), std::max(h, 1)};
    float aspect = kReferenceWidth / kReferenceHeight;
    float width = float(b.window.x), height = float(b.window.y);
    if (width / height > aspect) width = height * aspect;  // bars left and right
    else height = width / aspect;                          // bars top and bottom
    b.size = {width, height};
    b.origin = {std::floor((float(b.window.x) - width) * 0.5f), std::floor((float(b.window.y) - height) * 0.5f)};
    return b;
}

glm::vec2 Letterbox::toReference(glm::vec2 p) const {
    return (p - origin) / size * glm::vec2(kReferenceWidth, kReferenceHeight);
}

glm::vec2 Letterbox::toWindow(glm::vec2 r) const { return origin + r / glm::vec2(kReferenceWidth, kReferenceHeight) * size; }

bool Letterbox::inside(glm::vec2 p) const {
    return p.x >= origin.x && p.y >= origin.y && p.x < origin.x + size.x && p.y < origin.y + size.y;
}

const UiNode* UiLayout::find(EntityId id) const {
    for (const UiNode& n : nodes)
        if (n.entity == id) return &n;
    return nullptr;
}

EntityId UiLayout::hitTest(glm::vec2 p) const {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->takesPointer) continue;
        // Undo the element's rotation about its pivot before testing the rectangle.
        glm::vec2 q = p;
        if (it->rotation != 0.0f) {
            float a = glm::radians(-it->rotation);
            glm::vec2 d = p - it->pivot;
            q = it->pivot + glm::vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
        }
        if (it->rect.contains(q)) return it->entity;
    }
    return {};
}

namespace {

// How a parent's local canvas units map onto the canvas: its scale and rotation about its
// pivot, and those of its own parents, so children keep their place inside a scaled or
// turned parent. `scale` and `rotation` are the totals handed to each node.
struct Frame {
    glm::mat2 linear{1.0f};
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
    float rotation = 0.0f;  // degrees, counter-clockwise
    glm::vec2 apply(glm::vec2 p) const { return linear * p + offset; }
};

void layoutTree(const World& world, const Entity& e, const UiRectResult& parent, const Frame& frame, int order,
                std::vector<UiNode>& out) {
    if (!e.activeSelf()) return;
    UiRectResult rect = parent;
    Frame inner = frame;
    if (const UIRect* r = e.get<UIRect>()) {
        glm::vec2 lo = parent.min + r->anchorMin * parent.size;
        glm::vec2 hi = parent.min + r->anchorMax * parent.size;
        glm::vec2 size = (hi - lo) + r->sizeDelta;
        // A UI element's local position moves it from where its anchors put it.
        glm::vec2 pivotPoint = lo + (hi - lo) * r->pivot + r->anchoredPosition + glm::vec2(e.localPosition);
        // Seen flat on the screen: a turn about x or y narrows the element (a spinning coin),
        // a turn about z rotates it. Turned past a quarter it shows its back, drawn upright.
        // Most elements are not turned at all: the sums below then come to exactly these
        // values (unit axes, no angle, cos 0 and sin 0), so they are skipped.
        const bool upright = e.localRotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        glm::vec2 ownScale = glm::vec2(e.localScale);
        float ownRotation = 0.0f;
        if (!upright) {
            const glm::vec3 xAxis = e.localRotation * glm::vec3(1.0f, 0.0f, 0.0f);
            const glm::vec3 yAxis = e.localRotation * glm::vec3(0.0f, 1.0f, 0.0f);
            const float facing = xAxis.x * yAxis.y - xAxis.y * yAxis.x < 0.0f ? -1.0f : 1.0f;
            ownScale *= glm::vec2(glm::length(glm::vec2(xAxis)), glm::length(glm::vec2(yAxis)));
            ownRotation =
                glm::length(glm::vec2(xAxis)) > 1e-4f ? glm::degrees(std::atan2(facing * xAxis.y, facing * xAxis.x)) : 0.0f;
        }
        inner.scale = frame.scale * ownScale;
        inner.rotation = frame.rotation + ownRotation;
        glm::vec2 pivotOnCanvas = frame.apply(pivotPoint);
        glm::vec2 scaled = size * inner.scale;
        // Filled where it lies in the list: a node made on the stack and copied in was read back
        // in other widths than it was written, which stalled the copy on every element.
        UiNode& node = out.emplace_back();
        node.entity = e.id();
        node.rect.min = pivotOnCanvas - r->pivot * scaled;
        node.rect.size = scaled;
        node.pivot = pivotOnCanvas;
        node.rotation = inner.rotation;
        node.canvasOrder = order;
        const UIImage* image = e.get<UIImage>();
        node.takesPointer = image && image->enabled && image->raycastTarget;
        // Children lay out in the unscaled rectangle; this element's scale and rotation about
        // its pivot then carry them to the canvas.
        float a = glm::radians(ownRotation);
        const glm::mat2 turn = upright ? glm::mat2(1.0f, 0.0f, -0.0f, 1.0f)
                                       : glm::mat2(std::cos(a), std::sin(a), -std::sin(a), std::cos(a));  // columns
        inner.linear = frame.linear * turn * glm::mat2(ownScale.x, 0.0f, 0.0f, ownScale.y);
        inner.offset = pivotOnCanvas - inner.linear * pivotPoint;
        rect.min = pivotPoint - r->pivot * size;
        rect.size = size;
    }
    for (EntityId c : e.childIds())
        if (const Entity* child = world.get(c); child && !child->isDestroyed())
            layoutTree(world, *child, rect, inner, order, out);
}

}  // namespace

UiLayout layoutUi(const World& world) {
    UiLayout layout;
    layoutUi(world, layout);
    return layout;
}

void layoutUi(const World& world, UiLayout& layout) {
    layout.nodes.clear();
    std::vector<const Entity*>& canvases = layout.canvases;
    canvases.clear();
    for (EntityId id : world.liveWith(ComponentKind::Canvas))
        if (const Entity* e = world.get(id)) canvases.push_back(e);
    // Higher orders draw later, so on top; equal orders keep scene order. A scene has a few
    // canvases: sorted by insertion, which is stable and asks for no buffer.
    for (size_t i = 1; i < canvases.size(); ++i) {
        const Entity* c = canvases[i];
        const int order = c->get<Canvas>()->order;
        size_t j = i;
        for (; j > 0 && order < canvases[j - 1]->get<Canvas>()->order; --j) canvases[j] = canvases[j - 1];
        canvases[j] = c;
    }
    UiRectResult screen{{0.0f, 0.0f}, {kReferenceWidth, kReferenceHeight}};
    for (const Entity* c : canvases) {
        int order = c->get<Canvas>()->order;
        for (EntityId child : c->childIds())
            if (const Entity* e = world.get(child); e && !e->isDestroyed())
                layoutTree(world, *e, screen, Frame{}, order, layout.nodes);
    }
}

}  // namespace engine
