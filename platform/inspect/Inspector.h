// Inspector: a live panel beside the running game, drawn with Dear ImGui over our GL context
// (--inspect). It knows the engine only: entities, components and behaviours through their
// field tables, the settings store, the trace, and the game clock.
//
//   Inspector inspector;
//   if (!inspector.create(sdlWindow)) ...;          // sdlWindow nullptr: offscreen (no input)
//   every event:   if (inspector.handle(event, runtime)) continue;   // taken by the panel
//   every display frame:
//       due = inspector.gameFrames(clock, displaySeconds);           // pause, step, time scale
//       ...run `due` game frames...
//       presenter.draw(runtime, inspector.gameArea(drawable)); inspector.draw(runtime, drawable);
//
// The game keeps the left of the window at its 9:16 shape; the panel takes the rest (over the
// game only when the window is too narrow for both). It shows:
//   - the clock: pause, one frame at a time, time scale 0.25x to 4x, game time and frame;
//   - the entity tree: names, active flags (editable), tags, layers; a click selects;
//   - the selected entity: transform, components and behaviour fields, edited in place;
//   - the settings store: every key and value, editable (each edit is a traced write);
//   - the tail of the trace.
// A right click in the game view selects what is under it (a UI element, else a collider's
// entity); F5 loads the current scene again from its file, the saved progress as it is.
#pragma once

#include <deque>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Runtime;
class FrameClock;

class Inspector {
public:
    Inspector();
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Needs the GL context current. False (with error()) when the panel cannot be made.
    bool create(SDL_Window* window);
    void destroy();
    const std::string& error() const { return error_; }

    // True when the panel took the event (the pointer over the panel, typing into a field,
    // a pick, F5): the game must not see it.
    bool handle(const SDL_Event& event, Runtime& runtime);
    // Game frames due for this display frame: FrameClock's, scaled, none while paused but one
    // for each step asked for.
    int gameFrames(FrameClock& clock, double displaySeconds);
    // Where the game draws inside a drawable of this size (origin bottom-left, pixels).
    glm::ivec4 gameArea(glm::ivec2 drawable) const;
    // Draws the panel over what is in the bound framebuffer.
    void draw(Runtime& runtime, glm::ivec2 drawable, glm::ivec2 windowSize);

    // The clock controls, for scripted use and tests.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void step() { ++steps_; }
    void setTimeScale(float scale);
    float timeScale() const { return timeScale_; }
    void select(EntityId id) { selected_ = id; }
    EntityId selected() const { return selected_; }
    // What a press at `reference` (reference units) picks: the topmost UI element under it,
    // else the entity whose collider a ray from the camera meets first.
    static EntityId pickAt(Runtime& runtime, glm::vec2 reference);

    static constexpr int kTraceTail = 200;  // lines of trace kept for the panel

private:
    void clockPanel(Runtime& runtime);
    void entityTree(Runtime& runtime);
    void selectedPanel(Runtime& runtime);
    void settingsPanel(Runtime& runtime);
    void tracePanel();

    bool created_ = false;
    bool sdl_ = false;
    std::string error_;
    bool paused_ = false;
    int steps_ = 0;
    float timeScale_ = 1.0f;
    EntityId selected_;
    std::deque<std::string> trace_;
    bool traceGrew_ = false;
    int traceObserver_ = 0;
};

}  // namespace engine
