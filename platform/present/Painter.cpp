// The GL side of the presenter: a Snapshot drawn as the 3D pass (Renderer), then the UI, the
// screen-space particles and the ad layer in one UI draw list over it, clipped to the view.
#include "platform/render/Gl.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unordered_map>

#include "platform/os/Os.h"
#include "platform/present/PresentScene.h"
#include "platform/present/UiPaint.h"
#include "platform/render/RenderShaders.h"
#include "platform/ui/draw/Utf8.h"

namespace engine::present {

namespace {

// The renderer's ambient light is tuned for the scene look's default ambient of 0.45.
constexpr float kDefaultAmbient = 0.45f;

struct Burst {
    std::uint32_t plays = 0;                 // the ParticleEffect::plays it was started for
    std::unique_ptr<ParticleSystem> system;  // null once it has finished
};

std::uint32_t burstSeed(std::uint64_t key, std::uint32_t plays) {
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull ^ (std::uint64_t(plays) * 0xBF58476D1CE4E5B9ull);
    h ^= h >> 31;
    return std::uint32_t(h) | 1u;
}

}  // namespace

struct Painter::State {
    Renderer renderer;
    UiDrawAssets assets;
    UiRenderer ui;
    UiDrawList list;
    SpriteCache sprites;
    RenderFrame frame;
    std::unordered_map<std::uint64_t, Burst> bursts;
    std::unordered_map<std::string, bool> knownEffects;  // names already checked (and reported)
    std::vector<ParticleSprite> screenSprites;
    std::string cacheFolder;            // where baked atlases are kept ("" = nowhere)
    std::string fontFamily = "dejavu";  // of the atlas loaded
    std::uint32_t fontRevision = 0;     // of the snapshot the atlas was last checked against
    bool fontChecked = false;
    bool uiWarmed = false;  // UiRenderer::warmUp done
};

namespace {

void releasePixels(UiDrawAssets& assets) {
    for (std::vector<std::uint8_t>* pixels : {&assets.sprites.pixels, &assets.fonts.pixels}) {
        pixels->clear();
        pixels->shrink_to_fit();
    }
    assets.sprites.mipLevels.clear();
    assets.sprites.mipLevels.shrink_to_fit();
}

// Whether the atlas lacks a glyph `characters` uses (that its font may have).
bool lacksGlyphs(const FontAtlas& fonts, const std::string& characters) {
    const FontFaceData& face = fonts.faces[int(FontFace::Bold)];
    for (uint32_t c : decodeUtf8(characters))
        if (c >= 32 && !face.glyphs.count(c)) return true;
    return false;
}

}  // namespace

// A language of other letters or another font family bakes the glyph atlas anew, once.
void Painter::followLanguage(const Snapshot& snap) {
    State& s = *state;
    if (s.fontChecked && snap.fontRevision == s.fontRevision) return;
    s.fontChecked = true;
    s.fontRevision = snap.fontRevision;
    const std::string none;
    const std::string& characters = snap.fontCharacters ? *snap.fontCharacters : none;
    if (snap.font == s.fontFamily && !lacksGlyphs(s.assets.fonts, characters)) return;
    s.assets.fonts = cachedFontAtlas(fontFamilyFiles(snap.font), characters, s.cacheFolder);
    s.fontFamily = snap.font;
    s.ui.reloadFonts(s.assets.fonts);
    releasePixels(s.assets);
}

struct Painter::Reading {
    std::string cacheFolder;
    UiDrawAssets assets;
    std::thread worker;
    ~Reading() {
        if (worker.joinable()) worker.join();
    }
};

Painter::Painter() = default;
Painter::~Painter() = default;

namespace {

std::string cacheFolderHere() {
#ifdef __EMSCRIPTEN__
    // The page fills this folder from the browser's storage before the game starts and keeps
    // what is written there (web/shell.html).
    return "/cache";
#else
    return usualCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
#endif
}

}  // namespace

void Painter::prepare() {
#ifndef __EMSCRIPTEN__
    // File reads and CPU work, which touch nothing a GL context, SDL or the game's start does.
    if (reading) return;
    reading = std::make_unique<Reading>();
    reading->cacheFolder = cacheFolderHere();
    Reading* r = reading.get();
    r->worker = std::thread([r] { r->assets = loadUiDrawAssets("dejavu", {}, r->cacheFolder); });
#endif
}

bool Painter::create(std::string* error) {
    auto s = std::make_unique<State>();
    s->cacheFolder = cacheFolderHere();
    setProgramCacheFolder(s->cacheFolder);  // the programs' binaries go beside the atlases (a browser hands back none)
#ifdef __EMSCRIPTEN__
    const bool rendererMade = s->renderer.create();
    if (rendererMade) s->assets = loadUiDrawAssets("dejavu", {}, s->cacheFolder);
#else
    // The atlases are read on a thread of their own (from prepare(), or from here) while the
    // renderer's programs are made on this one.
    prepare();
    const bool rendererMade = s->renderer.create();
    reading->worker.join();
    s->assets = std::move(reading->assets);
    reading.reset();
#endif
    if (!rendererMade) {
        *error = "the 3D renderer does not start: " + s->renderer.error();
        return false;
    }
    const bool loaded = s->ui.load(s->assets);
    // The pixels live on the GPU now; the layout needs only the atlases' tables.
    releasePixels(s->assets);
    if (!loaded) {
        *error = "the UI renderer does not start";
        return false;
    }
    state = std::move(s);
    return true;
}

void Painter::syncParticles(const std::vector<EmitterItem>& emitters, float dt) {
    State& s = *state;
    std::unordered_map<std::uint64_t, Burst> kept;
    kept.reserve(emitters.size());
    for (const EmitterItem& e : emitters) {
        auto found = s.bursts.find(e.key);
        Burst burst = found == s.bursts.end() ? Burst{} : std::move(found->second);
        if (burst.plays != e.plays) {
            burst.plays = e.plays;
            burst.system.reset();
            ParticleSettings settings;
            auto known = s.knownEffects.find(e.effect);
            if (known == s.knownEffects.end()) {
                const bool ok = particleKindFromName(e.effect, &settings.kind);
                if (!ok)
                    std::fprintf(stderr, "present: no particle effect named \"%s\"; it is not drawn\n", e.effect.c_str());
                known = s.knownEffects.emplace(e.effect, ok).first;
            }
            // A burst that has already ended by the time it is first seen is not started late.
            if (known->second && e.playing) {
                particleKindFromName(e.effect, &settings.kind);
                settings.seed = burstSeed(e.key, e.plays);
                settings.origin = e.origin;
                settings.screenSpace = e.screenSpace;
                settings.scale = e.scale;
                settings.count = e.count > 0 ? e.count : 0;
                settings.startColor = e.startColour;
                burst.system = std::make_unique<ParticleSystem>(settings);
                burst.system->play();
            }
        }
        if (burst.system) {
            burst.system->setOrigin(e.origin);
            if (!e.playing) burst.system->stop();
            burst.system->update(dt);
            if (!burst.system->isPlaying()) burst.system.reset();
        }
        kept.emplace(e.key, std::move(burst));
    }
    s.bursts = std::move(kept);  // entities gone or inactive take their bursts with them
    particleSystems = 0;
    for (auto& [key, burst] : s.bursts) particleSystems += burst.system ? 1 : 0;
}

void Painter::paint(const Snapshot& snap) {
    followLanguage(snap);
    State& s = *state;
    RenderFrame& frame = s.frame;
    frame.viewport = {snap.viewport.x, snap.viewport.y, snap.viewport.z, snap.viewport.w};
    frame.background = {snap.backgroundTop, snap.backgroundBottom};
    frame.camera = {snap.view, snap.projection};
    frame.lights = Lights{};
    frame.lights.keyDirection = snap.lightTowards;
    const float ambient = snap.ambient / kDefaultAmbient;
    frame.lights.skyAmbient *= ambient;
    frame.lights.groundAmbient *= ambient;
    frame.meshes.clear();
    frame.particles.clear();
    s.screenSprites.clear();

    for (const MeshItem& item : snap.meshes) {
        MeshDraw draw;
        std::string shape = item.shape;
        std::erase(shape, '_');  // scene data writes "rounded_box"
        if (!meshShapeFromName(shape, &draw.mesh.shape)) {
            if (s.knownEffects.emplace("mesh:" + item.shape, false).second)
                std::fprintf(stderr, "present: no mesh shape named \"%s\"; it is not drawn\n", item.shape.c_str());
            continue;
        }
        if (draw.mesh.shape == MeshShape::RoundedBox) draw.mesh.bevel = item.bevel;
        if (draw.mesh.shape == MeshShape::Torus) draw.mesh.bevel = item.thickness;
        if (draw.mesh.shape == MeshShape::Prism) draw.mesh.segments = item.sides;
        if (!item.deformation.empty() && !deformationFromName(item.deformation, &draw.deformation)) {
            if (s.knownEffects.emplace("deformation:" + item.deformation, false).second)
                std::fprintf(stderr, "present: no deformation named \"%s\"; the mesh is drawn plain\n",
                             item.deformation.c_str());
            draw.deformation = Deformation::None;
        }
        draw.blendWeight = item.blendWeight;
        draw.model = item.model;
        draw.material.color = item.colour;
        draw.material.smoothness = item.smoothness;
        draw.material.unlit = item.unlit;
        draw.castsShadow = item.castsShadow;
        frame.meshes.push_back(draw);
    }
    for (auto& [key, burst] : s.bursts) {
        if (!burst.system) continue;
        if (burst.system->settings().screenSpace) burst.system->appendSprites(&s.screenSprites);
        else if (snap.hasCamera) frame.particles.push_back(burst.system.get());
    }
    if (!snap.hasCamera) frame.meshes.clear();

    s.renderer.drawFrame(frame);
    meshDraws = s.renderer.stats().meshDraws;
    particleSprites = s.renderer.stats().particleSprites + int(s.screenSprites.size());

    // The 2D layers, in painter's order: the UI, screen-space particles, then the ads.
    s.list.clear();
    UiPen pen{s.list, s.assets, s.sprites, float(snap.viewport.z) / 1080.0f};
    for (const UiItem& item : snap.ui) appendUiItem(pen, item);
    appendScreenParticles(pen, s.screenSprites);
    appendAds(pen, snap.ads);
    uiItems = pen.items;
    glScissor(snap.viewport.x, snap.viewport.y, snap.viewport.z, snap.viewport.w);
    glEnable(GL_SCISSOR_TEST);
    const UiViewport view{snap.viewport.x, snap.viewport.y, snap.viewport.z, snap.viewport.w};
    s.ui.draw(s.list, view);
    // The UI's programs are warmed in the first frame with time to spare once the renderer's are.
    const RenderStats drawn = s.renderer.stats();
    if (!s.uiWarmed && drawn.spare && drawn.warmPass < 0) {
        s.ui.warmUp(view);
        s.uiWarmed = true;
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine::present
