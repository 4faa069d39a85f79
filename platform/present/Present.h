// Present: draws the running game. Each frame it turns a Runtime's World into pixels: the scene
// background, the lit meshes seen by the main camera, particle bursts, the UI canvases, and the
// ad layer on top, letterboxed as a 9:16 view into a drawable of any size.
//
//   engine::GpuContext gpu;                          // window or offscreen (platform/render)
//   gpu.create(desc);
//   engine::Presenter presenter;
//   if (!presenter.create()) { log(presenter.error()); ... }   // needs the context current
//   every frame:
//     runtime.frame(dt);
//     presenter.update(runtime);                     // every frame, drawn or not
//     gpu.beginFrame();
//     presenter.draw(runtime, gpu.drawableSize());
//     gpu.present();
//
// What is drawn, from the world:
//   MeshRenderer      one mesh per material slot (the first casts the contact shadow), its
//                     DeformableMesh weight mixed in; transparent colours are sorted by the renderer
//   ParticleEffect    a new burst each time `plays` changes, kept per entity while it is active;
//                     world bursts start at the entity (scaled by its largest scale), screen-space
//                     ones at the centre of its UI rect, sized by the rect's longer side (600 when
//                     it has none), and are drawn over the UI
//   UIImage/TextLabel in layout order; outlined images get a darker rim and a soft drop shadow,
//                     labels are bold white-on-dark-rim by default and shrink to fit their rect
//   UIButton          a held button squashes to its pressedScale and springs back
//   AdMediation       the banner strip and the fullscreen interstitial / rewarded overlays with
//                     their network, countdown and close button
// Particle motion and the button springs follow the world's clock, so update() belongs in every
// frame even when only some frames are drawn (screenshots); a paused runtime freezes them.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Runtime;

struct PresentStats {
    int meshDraws = 0;        // of the last drawn frame
    int particleSprites = 0;  // world and screen-space
    int uiItems = 0;          // images, labels and ad pieces
    int particleSystems = 0;  // bursts kept alive
};

class Presenter {
public:
    Presenter();
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Builds the renderers and the UI atlases; false (with error()) when GL refuses.
    bool create();
    void destroy();
    bool isCreated() const;
    const std::string& error() const;

    // Follows the world's clock since the last call: starts new bursts, moves particles, springs
    // pressed buttons. Once after every Runtime::frame.
    void update(Runtime& runtime);
    // Draws the runtime's current state into the bound framebuffer of `drawable` pixels.
    void draw(Runtime& runtime, glm::ivec2 drawable);
    PresentStats stats() const;

    struct State;

private:
    std::unique_ptr<State> state;
    std::string failure;
};

}  // namespace engine
