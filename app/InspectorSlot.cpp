/*
 * Forwards a backend's events, frame timing and drawing through an optional inspector, with
 * inspector_ as the one state: null means the plain path. A successful open() fills it, and
 * close() or a failed open() empties it. Without MORSELA_INSPECTOR a second set of the same
 * methods keeps callers free of conditionals.
 */
#include "app/InspectorSlot.h"

#include <cstdio>

namespace morsela {

#ifdef MORSELA_INSPECTOR

bool InspectorSlot::open(SDL_Window* window) {
    inspector_ = std::make_unique<engine::Inspector>();
    if (inspector_->create(window)) return true;
    std::fprintf(stderr, "morsela: --inspect: %s\n", inspector_->error().c_str());
    // The message is read from the inspector, so the reset follows the print; afterwards the slot
    // behaves as if never opened.
    inspector_.reset();
    return false;
}

bool InspectorSlot::isOpen() const { return inspector_ != nullptr; }
void InspectorSlot::close() { inspector_.reset(); }

bool InspectorSlot::handle(const SDL_Event& event, engine::Runtime& runtime) {
    return inspector_ && inspector_->handle(event, runtime);
}

int InspectorSlot::gameFrames(engine::FrameClock& clock, double displaySeconds) {
    return inspector_ ? inspector_->gameFrames(clock, displaySeconds) : clock.advance(displaySeconds);
}

// An empty function stands for the whole drawable, so a caller tests it before calling. The other
// one holds a bare pointer to the inspector and must not be called after close().
std::function<glm::ivec4(glm::ivec2)> InspectorSlot::gameAreaFunction() const {
    if (!inspector_) return nullptr;
    const engine::Inspector* inspector = inspector_.get();
    return [inspector](glm::ivec2 size) { return inspector->gameArea(size); };
}

void InspectorSlot::draw(engine::Presenter& presenter, engine::Runtime& runtime, glm::ivec2 drawable, glm::ivec2 windowSize) {
    if (!inspector_) {
        presenter.draw(runtime, drawable);
        return;
    }
    const glm::ivec4 area = inspector_->gameArea(drawable);
    // Only the area's z and w, its width and height, go to the presenter. The panel is drawn
    // second, over the finished game picture.
    presenter.draw(runtime, {area.z, area.w});
    inspector_->draw(runtime, drawable, windowSize);
}

void InspectorSlot::selectFirstBehaviour(engine::Runtime& runtime) {
    // An existing selection stays, so runOffscreen can call this before every picture.
    if (!inspector_ || inspector_->selected()) return;
    engine::World& world = runtime.world();
    for (engine::EntityId root : world.roots()) {
        engine::Entity* e = world.get(root);
        // Only root entities and their first behaviour are looked at: a root whose first behaviour
        // has no fields is passed over even if its second has some. With no match nothing is
        // selected.
        if (e && !e->persistent && !e->behaviours().empty() && !e->behaviours().front()->type().fields.empty()) {
            inspector_->select(root);
            return;
        }
    }
}

#else

// False here makes runOffscreen end with exit code 1 when --inspect was given.
bool InspectorSlot::open(SDL_Window*) {
    std::fprintf(stderr, "morsela: --inspect: this build has no inspector\n");
    return false;
}
bool InspectorSlot::isOpen() const { return false; }
void InspectorSlot::close() {}
bool InspectorSlot::handle(const SDL_Event&, engine::Runtime&) { return false; }
int InspectorSlot::gameFrames(engine::FrameClock& clock, double displaySeconds) { return clock.advance(displaySeconds); }
std::function<glm::ivec4(glm::ivec2)> InspectorSlot::gameAreaFunction() const { return nullptr; }
void InspectorSlot::draw(engine::Presenter& presenter, engine::Runtime& runtime, glm::ivec2 drawable, glm::ivec2) {
    presenter.draw(runtime, drawable);
}
void InspectorSlot::selectFirstBehaviour(engine::Runtime&) {}

#endif

}  // namespace morsela
