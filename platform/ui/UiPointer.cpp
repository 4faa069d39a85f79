/*
 * Turns a pointer's presses and releases into button messages. A press hit-tests the layout,
 * climbs from the element hit to the nearest button and keeps that button's id; the release takes
 * the id back, fires the release bindings and then decides whether it was a click. Only the id is
 * kept in between, because bindings may change or destroy the button, so it is looked up again
 * after they run.
 */
#include "platform/ui/Ui.h"

namespace engine {

Entity* buttonFor(World& world, EntityId id) {
    for (Entity* e = world.get(id); e; e = e->parent())
        if (e->get<UIButton>()) return e;
    return nullptr;
}

void fireBindings(World& world, const std::vector<Binding>& bindings) {
    // Copied first: a bound operation may change or destroy the button it came from.
    std::vector<Binding> calls = bindings;
    for (const Binding& b : calls) world.sendMessage(b.target, b.operation, b.hasArgument ? &b.argument : nullptr);
}

bool UiPointer::press(World& world, const UiLayout& layout, glm::vec2 p) {
    pressed_ = {};
    EntityId hit = layout.hitTest(p);
    if (!hit) return false;
    Entity* button = buttonFor(world, hit);
    if (!button || !button->activeInHierarchy()) return true;
    UIButton& b = *button->get<UIButton>();
    if (!b.interactable) return true;
    pressed_ = button->id();
    fireBindings(world, b.onPress);
    return true;
}

EntityId UiPointer::release(World& world, const UiLayout& layout, glm::vec2 p) {
    // Taken and cleared first, so pressedButton() is already null while the bindings below run.
    EntityId was = std::exchange(pressed_, {});
    Entity* button = world.get(was);
    if (!button || button->isDestroyed()) return {};
    UIButton& b = *button->get<UIButton>();
    // Fires wherever the pointer was let go and without asking `interactable`; only the click has
    // those conditions.
    fireBindings(world, b.onRelease);
    // Still the same button under the pointer, and still clickable: a click.
    button = world.get(was);
    if (!button || button->isDestroyed() || !button->activeInHierarchy()) return {};
    Entity* under = buttonFor(world, layout.hitTest(p));
    if (under != button || !button->get<UIButton>()->interactable) return {};
    if (SoundService* s = world.services.sound; s && !button->get<UIButton>()->clickSound.empty())
        s->play(0, button->get<UIButton>()->clickSound, 0.6f, 1.0f, false);
    fireBindings(world, button->get<UIButton>()->onClick);
    return was;
}

}  // namespace engine
