// Render: the 3D renderer, its GL context, procedural meshes, particles and screenshots.
//
// Usage
//   engine::GpuContext gpu;
//   engine::GpuContextDesc desc;                   // window by default; Offscreen needs no X server
//   desc.mode = engine::GpuMode::Offscreen;
//   if (!gpu.create(desc)) { log(gpu.error()); ... }
//   engine::Renderer renderer;
//   renderer.create();                             // needs the context above to be current
//
//   engine::ParticleSettings confetti;             // simulated on the CPU, drawn by the renderer
//   confetti.kind = engine::ParticleKind::Confetti;
//   confetti.seed = 7;
//   engine::ParticleSystem burst(confetti);
//   burst.play();
//
//   every frame:
//     burst.update(dt);
//     engine::RenderFrame frame;                   // plain data: the caller fills it from its entities
//     frame.viewport = {0, 0, 540, 960};           // drawable pixels, origin bottom-left
//     frame.camera = {view, projection};
//     frame.background = {topColour, bottomColour};
//     frame.meshes.push_back({{engine::MeshShape::Sphere}, engine::Deformation::Squash, 40.0f, model, material});
//     frame.particles.push_back(&burst);           // pointers need only live for the call
//     gpu.beginFrame();
//     renderer.drawFrame(frame);                   // 3D only; draw the UI after it returns
//     gpu.present();                               // or gpu.readPixels() + engine::savePng(...)
//
// Meshes are unit sized around the origin (see MeshShape) so that a model matrix's scale sizes
// them. Colours are sRGB RGBA in 0..1. Every GL call happens on the thread that owns the context.
#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace engine {

// ---------------------------------------------------------------------------------------------
// GL context: a window, or an offscreen framebuffer with no window at all.

enum class GpuMode { Window, Offscreen };

struct GpuContextDesc {
    GpuMode mode = GpuMode::Window;
    int width = 540;  // window size in screen units, or the offscreen framebuffer in pixels
    int height = 960;
    std::string title = "Morsela";
    int samples = 4;  // MSAA; none where unavailable or on a software rasterizer
    bool vsync = true;
    bool fullscreen = false;
    bool hidden = false;  // window only: made hidden, for its owner to place and show
    // Window only: called once SDL's video has started, before the window is made.
    std::function<void()> videoStarted = nullptr;
};

class GpuContext {
public:
    GpuContext();
    ~GpuContext();
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    // Returns false with error() set when no context can be had; the object then stays closed.
    bool create(const GpuContextDesc& desc);
    void destroy();
    bool isCreated() const;
    const std::string& error() const;

    GpuMode mode() const;
    glm::ivec2 drawableSize() const;  // pixels (high-DPI windows have more than the window size)
    int samples() const;              // MSAA samples actually in use (0 = none)
    bool isSoftware() const;          // a CPU rasterizer: frames are single-sampled, edges filtered
    SDL_Window* window() const;       // for event handling; an offscreen context has a hidden one

    void resize(int width, int height);  // offscreen only: a new framebuffer size in pixels
    void setFullscreen(bool on);         // window only: borderless fullscreen on the desktop
    bool isFullscreen() const;
    void beginFrame();  // binds the framebuffer that frames draw into
    void present();     // swaps the window; finishes the frame offscreen
    // The drawable as opaque RGBA8 rows, top row first (ready for savePng). Call before present().
    std::vector<std::uint8_t> readPixels() const;

    struct State;

private:
    std::unique_ptr<State> state;
    std::string failure;  // why create() failed
};

// Writes RGBA8 top-down pixels as a PNG; false (with a message naming the path) on failure.
bool savePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height);

// ---------------------------------------------------------------------------------------------
// Procedural meshes. Every shape fits the unit box [-0.5, 0.5]^3 and touches it on y, except:
// Plane is the 1x1 square at y = 0 facing +y; Capsule is 0.5 wide (its round ends need a height
// of twice the width); Torus lies flat with its tube radius as its half height. Prism is a
// cylinder with `segments` flat sides (3 or more), a corner towards +x, each face flat-shaded.

enum class MeshShape { Cube, RoundedBox, Sphere, Cylinder, Cone, Capsule, Torus, Plane, Prism };

struct MeshKey {
    MeshShape shape = MeshShape::Cube;
    int segments = 0;    // 0 = the shape's default (round shapes: around the axis; boxes: per edge;
                         // a prism: its sides, 6 unless given)
    float bevel = 0.0f;  // RoundedBox: edge radius (0..0.5, default 0.1); Torus: tube radius
    bool operator==(const MeshKey&) const = default;
};

struct MeshKeyHash {
    std::size_t operator()(const MeshKey& key) const;
};

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;  // unit length; smooth where round, flat where boxy
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise from outside
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// `bends` false: for a mesh that is never deformed. A box's flat faces then take one cell each
// instead of the rows a deformation needs to curve them (its rounded edges keep theirs), which
// draws the same surface with half the triangles or fewer.
MeshData generateMesh(const MeshKey& key, bool bends = true);

// Blend shape 0: a named deformation mixed in by a weight of 0..100.
//   Squash  flat in y, bulging in xz, standing on its bottom
//   Split   cut at x = 0; the halves move apart and tip open around their bottom outer edges
//   PressIn the top pressed in like a dent
//   Stretch long in y, thin in xz, standing on its bottom
//   Bend    bent around z towards +x
//   Pop     swells up to weight 60, then shrinks to almost nothing at 100
enum class Deformation { None, Squash, Split, PressIn, Stretch, Bend, Pop };

// Names as scene data writes them: "none", "squash", "split", "pressin", "stretch", "bend", "pop".
bool deformationFromName(std::string_view name, Deformation* out);
const char* deformationName(Deformation deformation);
bool meshShapeFromName(std::string_view name, MeshShape* out);

// A mesh and its deformed target with one vertex list layout, ready to be mixed per vertex.
// Split cuts the base along x = 0 first, so `base` may hold more vertices than the input.
struct BlendMesh {
    MeshData base;
    MeshData target;
};
BlendMesh makeBlendMesh(const MeshData& mesh, Deformation deformation);
// How far towards the target a weight (0..100) moves the vertices; Pop overshoots past 1 and back.
float blendFactor(Deformation deformation, float weight);

// ---------------------------------------------------------------------------------------------
// Particles: CPU simulated, deterministic for a given seed and sequence of update() steps.

enum class ParticleKind { Confetti, Splash, Sparkle, Explosion, Glitter, Puff };
bool particleKindFromName(std::string_view name, ParticleKind* out);

struct ParticleSettings {
    ParticleKind kind = ParticleKind::Confetti;
    std::uint32_t seed = 1;
    glm::vec3 origin{0.0f};  // world units, or canvas units when screenSpace is set
    // Screen space draws over the 3D scene in canvas units (RenderFrame::canvasSize, origin
    // bottom-left, y up), e.g. UI confetti from the top centre: origin {540, 1920, 0}, scale 600.
    bool screenSpace = false;
    float scale = 1.0f;                   // multiplies sizes, speeds and gravity
    int count = 0;                        // particles per burst; 0 = the kind's default
    std::optional<glm::vec4> startColor;  // a tint; confetti is multicoloured without one
    bool looping = false;                 // keep emitting until stop()
};

// One particle as the renderer draws it: a camera-facing sprite.
enum class SpriteShape : std::uint8_t { SoftDisc, Square, Star, Puff, Droplet };
struct ParticleSprite {
    glm::vec3 position;
    float size;       // full width, same units as the position
    glm::vec4 color;  // sRGB, straight alpha
    float rotation;   // radians, in the sprite's plane
    float flip;       // -1..1 horizontal squash that makes a flat quad look like it tumbles
    SpriteShape shape;
    bool additive;  // glows add light; the rest blend over
};

class ParticleSystem {
public:
    explicit ParticleSystem(const ParticleSettings& settings);

    void play();             // restarts from the seed: same seed, same steps, same particles
    void stop();             // no more emission; the live particles finish their lives
    bool isPlaying() const;  // emitting or still showing particles
    void update(float dt);   // seconds
    void setOrigin(const glm::vec3& origin);

    const ParticleSettings& settings() const;
    std::size_t liveCount() const;
    void appendSprites(std::vector<ParticleSprite>* out) const;

    struct Particle {
        glm::vec3 position, velocity;
        glm::vec4 color;
        float age, lifetime, size, endSize, rotation, spin, flipPhase, flipSpeed, twinkle;
        SpriteShape shape;
        bool additive;
    };

private:
    void emit(int count);
    float random01();

    ParticleSettings config;
    std::vector<Particle> live;
    std::uint64_t rngState = 0;
    float emitTime = 0.0f;   // seconds of emission left for continuous kinds
    float emitCarry = 0.0f;  // fractional particles owed to the next update
    bool emitting = false;
};

// ---------------------------------------------------------------------------------------------
// A frame: plain data in, pixels out.

struct Viewport {
    int x = 0, y = 0;  // drawable pixels, origin bottom-left
    int width = 540, height = 960;
};

struct ViewCamera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};

struct Lights {
    glm::vec3 keyDirection{-0.55f, 0.75f, 0.45f};  // towards the light: upper left, in front
    glm::vec3 keyColor{1.0f, 0.93f, 0.82f};        // warm
    float keyIntensity = 1.1f;
    glm::vec3 skyAmbient{0.62f, 0.70f, 0.88f};     // cool, from above
    glm::vec3 groundAmbient{0.42f, 0.38f, 0.40f};  // from below
};

struct Background {
    glm::vec4 top{0.64f, 0.84f, 0.98f, 1.0f};  // a flat colour when top == bottom
    glm::vec4 bottom{0.86f, 0.95f, 1.0f, 1.0f};
};

struct SurfaceLook {
    glm::vec4 color{1.0f};     // alpha < 1 is drawn after the opaque objects, back to front
    float smoothness = 0.35f;  // 0 = matte, 1 = a small sharp highlight
    bool unlit = false;        // the colour as is, e.g. glowing or flat UI-like objects
};

struct MeshDraw {
    MeshKey mesh;
    Deformation deformation = Deformation::None;
    float blendWeight = 0.0f;  // 0..100
    glm::mat4 model{1.0f};
    SurfaceLook material;
    bool castsShadow = false;
};

struct Shadows {
    // With a floor, every shadow lies at floorY and fades as its object rises; without one, each
    // shadow lies at its object's lowest point.
    std::optional<float> floorY;
    float opacity = 0.4f;
};

struct RenderFrame {
    Viewport viewport;
    glm::vec4 barColor{0.09f, 0.09f, 0.11f, 1.0f};  // the letterbox around the viewport
    Background background;
    ViewCamera camera;
    Lights lights;
    Shadows shadows;
    std::vector<MeshDraw> meshes;
    std::vector<const ParticleSystem*> particles;
    glm::vec2 canvasSize{1080.0f, 1920.0f};  // what the viewport spans for screen-space particles
};

struct RenderStats {
    int meshDraws = 0;
    int culledDraws = 0;  // opaque meshes drawn without their back faces (closed, seen from outside)
    int shadowDraws = 0;
    int particleSprites = 0;
    bool filtered = false;  // the 3D pass went through the edge filter
    bool spare = false;     // nothing but the background, and not the first frame: time to spare
    int warmPass = -1;      // the pass that warmed the driver with this frame (0..3), -1 none
};

// Draws a RenderFrame into the bound framebuffer. After drawFrame the viewport is the frame's,
// depth testing is off and blending is premultiplied alpha, so a UI renderer can draw on top.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool create();  // compiles shaders; false (with error()) when GL refuses
    void destroy();
    bool isCreated() const;
    const std::string& error() const;

    void drawFrame(const RenderFrame& frame);
    RenderStats stats() const;            // of the last frame
    std::size_t cachedMeshCount() const;  // GPU meshes kept, one per (MeshKey, Deformation)
    // Programs linked so far: the background's from the start, the others (meshes, shadows,
    // particles, the edge filter) by the first frame that draws with them.
    int linkedPrograms() const;

private:
    struct State;
    std::unique_ptr<State> state;
    std::string failure;  // why create() failed
};

}  // namespace engine
