// Component data. Components are plain state on an entity; the engine's systems (physics,
// renderer, audio, UI) read and write it during the frame. Game code reaches a component
// through its entity (`entity.get<Collider>()`) or a Ref<Collider> held in a field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"

namespace engine {

enum class ComponentKind : uint8_t {
    MeshRenderer,
    DeformableMesh,
    RigidBody,
    Collider,
    SoundSource,
    ParticleEffect,
    UIRect,
    UIImage,
    UIButton,
    TextLabel,
    AnimationPlayer,
    Camera,
    Canvas,
    Count
};

const char* componentName(ComponentKind kind);  // "Collider", for messages

using Color = glm::vec4;

// A named surface shared by every renderer that lists it, like a paint pot.
struct Material {
    std::string name;
    Color color{1.0f};
    float smoothness = 0.35f;  // 0 = matte, 1 = glossy highlight
    bool unlit = false;
};
using MaterialRef = std::shared_ptr<Material>;

struct MeshRenderer {
    static constexpr ComponentKind kind = ComponentKind::MeshRenderer;
    static constexpr int kFewestSides = 3, kMostSides = 64;  // a prism's, beyond which it reads as round
    std::string shape = "cube";  // cube, rounded_box, sphere, cylinder, cone, capsule, torus, plane, prism
    float bevel = 0.1f;          // rounded_box corner radius, in unit-mesh units
    float thickness = 0.25f;     // torus tube radius, in unit-mesh units
    int sides = 0;               // prism: its flat sides, kFewestSides..kMostSides; 0 on other shapes
    std::vector<MaterialRef> materials;
    bool enabled = true;
    bool castShadow = true;

    // The renderer's own copy of material `slot`, so that changing it leaves other renderers alone.
    Material& instanceMaterial(size_t slot = 0);
    // Puts `material` into `slot`, making the slots up to it (empty) when the list is shorter.
    void setMaterial(size_t slot, MaterialRef material);
};

// Shape 0 of the mesh on the same entity: a named deformation applied by weight 0..100.
struct DeformableMesh {
    static constexpr ComponentKind kind = ComponentKind::DeformableMesh;
    std::string deformation = "squash";  // squash, split, pressin, stretch, bend, pop
    float blendWeight = 0.0f;
};

enum class ForceMode : uint8_t { Force, Impulse, VelocityChange, Acceleration };

struct RigidBody {
    static constexpr ComponentKind kind = ComponentKind::RigidBody;
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};  // radians per second

    struct PendingForce {
        glm::vec3 amount;
        ForceMode mode;
    };
    std::vector<PendingForce> pendingForces;  // applied at the next physics step
    bool velocityDirty = false;               // velocity was set by game code since the last step

    void addForce(glm::vec3 amount, ForceMode mode = ForceMode::Force) { pendingForces.push_back({amount, mode}); }
    void setVelocity(glm::vec3 v) {
        velocity = v;
        velocityDirty = true;
    }
    void setAngularVelocity(glm::vec3 v) {
        angularVelocity = v;
        velocityDirty = true;
    }
};

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Cylinder };

struct Collider {
    static constexpr ComponentKind kind = ComponentKind::Collider;
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 size{1.0f};  // box: full size; in the entity's local units
    float radius = 0.5f;   // sphere, capsule, cylinder
    float height = 1.0f;   // capsule, cylinder: full height along local y
    glm::vec3 center{0.0f};
    bool enabled = true;
    bool isTrigger = false;
};

// A sound on an entity. play/stop/pause act at once on the audio engine; isPlaying follows
// the game clock, so headless runs behave like windowed ones.
struct SoundSource {
    static constexpr ComponentKind kind = ComponentKind::SoundSource;
    std::string sound;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;  // plays the first frame its entity is active
    uint64_t voice = 0;        // the audio engine's voice id, 0 when none
    bool awoken = false;       // playOnAwake has been honoured

    void play();
    void stop();
    void pause();
    bool isPlaying() const;
    void setPitch(float p);
};

struct ParticleEffect {
    static constexpr ComponentKind kind = ComponentKind::ParticleEffect;
    std::string effect = "confetti";  // confetti, splash, sparkle, explosion, glitter, puff
    Color startColor{1.0f};
    bool hasStartColor = false;  // confetti is multicoloured unless a start colour is set
    float duration = 1.5f;       // seconds a burst plays; its last pieces fade out a little later
    int count = 60;
    bool screenSpace = false;  // drawn over the UI, positioned by the entity's UI rect
    bool playOnAwake = false;

    // Runtime state, advanced by the frame loop.
    float elapsed = 0.0f;
    bool playing = false;
    uint32_t plays = 0;  // bumped by play(), so the renderer knows to start a new burst

    void play() {
        playing = true;
        elapsed = 0.0f;
        ++plays;
    }
    void stop() { playing = false; }
    bool isPlaying() const { return playing; }
    void setStartColor(Color c) {
        startColor = c;
        hasStartColor = true;
    }
};

// Placement of a UI element inside its parent's rectangle, in reference canvas units
// (1080 x 1920, origin bottom-left).
struct UIRect {
    static constexpr ComponentKind kind = ComponentKind::UIRect;
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
};

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };

struct UIImage {
    static constexpr ComponentKind kind = ComponentKind::UIImage;
    std::string sprite = "white";
    Color color{1.0f};
    Color gradientBottom{0.0f};  // used when hasGradient: colour blends from `color` at the top
    bool hasGradient = false;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    bool enabled = true;
    bool raycastTarget = true;  // takes pointer presses
    bool outline = false;       // a darker rim, for buttons and badges
};

// A call bound in scene data: operation `operation` on the behaviours of `target`,
// with `argument` when `hasArgument`.
struct Binding {
    EntityId target;
    std::string operation;
    std::string argument;
    bool hasArgument = false;
};

struct UIButton {
    static constexpr ComponentKind kind = ComponentKind::UIButton;
    bool interactable = true;
    std::vector<Binding> onClick;
    std::vector<Binding> onPress;    // pointer went down on the button
    std::vector<Binding> onRelease;  // pointer that went down on it came up
    std::string clickSound = "click";
    float pressedScale = 0.95f;  // squash while held, then spring back
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct TextLabel {
    static constexpr ComponentKind kind = ComponentKind::TextLabel;
    std::string text;
    // A string table id ("scene1.question"): when set, `text` is that text in the player's
    // language, filled in by the scene loader and again whenever the language changes.
    std::string textId;
    float fontSize = 64.0f;  // reference units
    Color color{1.0f};
    TextAlign align = TextAlign::Center;
    bool bold = true;
    bool outline = true;  // dark rim for legibility on colour
    bool enabled = true;
    int lines = 1;  // lines the design gives the text; it wraps at spaces up to these, then shrinks
};

// A procedural clip that moves its entity: pulse, bob, spin, wobble, shake, float.
struct AnimationPlayer {
    static constexpr ComponentKind kind = ComponentKind::AnimationPlayer;
    std::string clip = "pulse";
    bool enabled = true;
    float speed = 1.0f;       // cycles per second
    float amplitude = 0.05f;  // clip-dependent: scale fraction, units, or degrees
    float time = 0.0f;
    // The pose the clip plays around, taken when it starts playing.
    bool hasBase = false;
    glm::vec3 basePosition{0.0f};
    glm::vec3 baseScale{1.0f};
    glm::vec3 baseEuler{0.0f};
};

struct Camera {
    static constexpr ComponentKind kind = ComponentKind::Camera;
    float fieldOfView = 50.0f;  // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 200.0f;
};

// Marks the root of the UI: its children are laid out on the reference canvas.
struct Canvas {
    static constexpr ComponentKind kind = ComponentKind::Canvas;
    int order = 0;  // higher canvases draw on top and take the pointer first
};

}  // namespace engine
