// The picture of one frame as plain data: what the world side of the presenter reads from a
// Runtime and the GL side draws. It names nothing of core or render, so each side includes only
// its own headers and this one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"
#include "platform/present/Present.h"

namespace engine::present {

struct MeshItem {
    std::string shape;         // MeshRenderer::shape
    float bevel = 0.1f;        // rounded box corner radius
    float thickness = 0.25f;   // torus tube radius
    int sides = 0;             // prism sides
    std::string deformation;   // "" = none
    float blendWeight = 0.0f;  // 0..100
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
    float smoothness = 0.35f;
    bool unlit = false;
    bool castsShadow = false;
};

struct EmitterItem {
    std::uint64_t key = 0;  // the entity's id bits
    std::string effect;
    std::uint32_t plays = 0;
    bool playing = false;
    bool screenSpace = false;
    glm::vec3 origin{0.0f};  // world units, or reference units when screenSpace
    float scale = 1.0f;
    int count = 0;
    std::optional<glm::vec4> startColour;
};

enum class Fill : std::uint8_t { None, Horizontal, Vertical, Radial };
enum class Align : std::uint8_t { Left, Centre, Right };

// A UI element: an image, a label, or both (the image under the label). Reference units.
struct UiItem {
    glm::vec2 min{0.0f}, size{0.0f};
    glm::vec2 pivot{0.0f};  // a point, about which `rotation` turns
    float rotation = 0.0f;  // degrees, counter-clockwise
    bool hasImage = false;
    std::string sprite;
    glm::vec4 colour{1.0f};
    bool gradient = false;
    glm::vec4 bottomColour{1.0f};
    Fill fill = Fill::None;
    float fillAmount = 1.0f;
    bool outline = false;
    bool hasText = false;
    std::string text;
    float fontSize = 64.0f;
    glm::vec4 textColour{1.0f};
    Align align = Align::Centre;
    bool bold = true;
    bool textOutline = true;
    int lines = 1;    // the most the text wraps to before it shrinks
    EntityId entity;  // the entity the item comes from
};

enum class AdOverlayKind : std::uint8_t { Interstitial, Rewarded };

struct AdsItem {
    bool banner = false;
    bool bannerOnTop = false;
    std::string bannerNetwork;
    glm::vec2 bannerMin{0.0f}, bannerSize{0.0f};  // reference units
    bool overlay = false;
    AdOverlayKind overlayKind = AdOverlayKind::Interstitial;
    std::string overlayNetwork;
    double secondsLeft = 0.0;
    glm::vec2 closeMin{0.0f}, closeSize{0.0f};
    // What the ads say, in the player's language; network names stay as they are.
    struct Texts {
        std::string mark;       // the small "Ad" tag of a banner
        std::string pitch;      // the banner's line under the network's name
        std::string install;    // the banner's button
        std::string sponsored;  // the name shown when no network filled
        std::string title;      // over a fullscreen ad: "Advertisement" or "Rewarded video"
        std::string countdown;  // "Reward in 5 s", "Tap X to close" ...
    } texts;
};

struct Snapshot {
    glm::ivec2 drawable{0};
    glm::ivec4 viewport{0};  // the letterboxed 9:16 view: x, y, width, height (pixels, y up)
    glm::vec4 backgroundTop{1.0f}, backgroundBottom{1.0f};
    glm::vec3 lightTowards{0.0f, 1.0f, 0.0f};  // unit vector towards the key light
    float ambient = 0.45f;
    bool hasCamera = false;
    glm::mat4 view{1.0f}, projection{1.0f};
    std::vector<MeshItem> meshes;
    std::vector<UiItem> ui;
    AdsItem ads;
    // The player's language as the text needs it: its font family (ui/draw) and its texts'
    // characters, which the glyph atlas must hold; `fontRevision` changes when they may have.
    std::string font = "dejavu";
    const std::string* fontCharacters = nullptr;
    std::uint32_t fontRevision = 0;
};

// The GL side: renderers, atlases and the particle systems kept per entity.
class Painter {
public:
    Painter();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Starts reading the UI atlases (from their cache, or baking them) on a thread of its own.
    // It needs no GL context, so a backend may call it before its context exists; create()
    // takes the atlases, and starts the reading itself when nobody has.
    void prepare();
    bool create(std::string* error);
    // Starts, moves and drops bursts to match `emitters`; dt in seconds.
    void syncParticles(const std::vector<EmitterItem>& emitters, float dt);
    void paint(const Snapshot& snapshot);

    int meshDraws = 0, particleSprites = 0, uiItems = 0, particleSystems = 0;

    struct State;

private:
    void followLanguage(const Snapshot& snapshot);
    std::unique_ptr<State> state;
    struct Reading;
    std::unique_ptr<Reading> reading;  // the atlases being read, from prepare() to create()
};

// The texts of these items and of the ad layer as the pen lays them out (Present.h), in the fonts
// a language's texts are drawn with (Snapshot::font and its characters).
std::vector<LaidOutText> layOutTexts(const std::vector<UiItem>& items, const AdsItem& ads, float scale,
                                     const std::string& fontFamily = "dejavu", const std::string& characters = {});

}  // namespace engine::present
