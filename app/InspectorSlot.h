// The inspector as a backend holds it: present with --inspect in a build that has Dear ImGui,
// absent otherwise, and then every call passes straight through to the plain game frame.
#pragma once

#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "platform/present/Present.h"
#include "platform/runtime/FrameClock.h"
#include "platform/runtime/Runtime.h"
#ifdef MORSELA_INSPECTOR
#include "platform/inspect/Inspector.h"
#endif

union SDL_Event;
struct SDL_Window;

namespace morsela {

class InspectorSlot {
public:
    // Makes the inspector (the GL context current); false with a message on stderr.
    bool open(SDL_Window* window);
    bool isOpen() const;
    void close();  // with the GL context still current
    bool handle(const SDL_Event& event, engine::Runtime& runtime);
    int gameFrames(engine::FrameClock& clock, double displaySeconds);
    // Where the game draws: all of the drawable, or its left part beside the panel.
    std::function<glm::ivec4(glm::ivec2)> gameAreaFunction() const;
    // The game into its area, then the panel.
    void draw(engine::Presenter& presenter, engine::Runtime& runtime, glm::ivec2 drawable, glm::ivec2 windowSize);
    // Offscreen: the scene's first entity with a behaviour selected, so a screenshot shows fields.
    void selectFirstBehaviour(engine::Runtime& runtime);

private:
#ifdef MORSELA_INSPECTOR
    std::unique_ptr<engine::Inspector> inspector_;
#endif
};

}  // namespace morsela
