// The world side of the presenter: reads a Runtime into a Snapshot (PresentScene.h) and keeps
// the state that follows the game clock (button springs, the particle clock).
//
// Sections: Presenter | meshes | particles | UI and button springs | ads | laid-out texts
#include "platform/present/Present.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "platform/admediation/AdMediation.h"
#include "platform/core/World.h"
#include "platform/lang/Lang.h"
#include "platform/present/PresentScene.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Ui.h"

namespace engine {

namespace {

// A button's squash: a damped spring towards its pressed scale while held, back to 1 after.
struct Spring {
    // A new spring rests at full size, so a button's first press eases down from 1 with no jump.
    float value = 1.0f;
    float velocity = 0.0f;
};

constexpr float kSpringStiffness = 900.0f;  // per second squared: settles in about 0.2 s
// Critical damping at this stiffness would be 2 × sqrt(900) = 60, so 24 is a damping ratio of 0.4:
// the value passes its target before it rests.
constexpr float kSpringDamping = 24.0f;     // per second: a small overshoot on release
// At 1/240 s a step this is about 60 spring steps, which bounds the work after a long hitch.
constexpr float kLongestStep = 0.25f;       // seconds of clock a single update follows

void stepSpring(Spring& s, float target, float dt) {
    // Semi-implicit Euler in small steps, stable at any frame time.
    while (dt > 0.0f) {
        // A 1/60 s frame takes about four steps; the last one covers whatever is left. A dt of
        // zero never gets here, so a paused clock leaves the spring as it is.
        const float h = std::min(dt, 1.0f / 240.0f);
        // Velocity moves first and the new velocity then moves the value; this order is what keeps
        // the spring stable. From rest at 1 towards 0.9, one full step gives velocity 900 × -0.1 /
        // 240 = -0.375 and value 1 - 0.375 / 240, about 0.9984.
        s.velocity += (kSpringStiffness * (target - s.value) - kSpringDamping * s.velocity) * h;
        s.value += s.velocity * h;
        dt -= h;
    }
}

}  // namespace

// Everything that lives from create() to destroy(). A null pointer to it means "not created", and
// update() and draw() then do nothing.
struct Presenter::State {
    present::Painter painter;
    // Negative until the first update, which therefore moves nothing however late in the world's
    // clock it comes.
    double lastTime = -1.0;                             // world time at the last update
    // Keyed by the entity's id bits. A button with no entry is drawn at full size.
    std::unordered_map<std::uint64_t, Spring> springs;  // buttons squashed or springing back
    std::vector<present::EmitterItem> emitters;
    present::Snapshot snapshot;  // refilled every draw; kept so its lists keep their storage
    // The snapshot holds a pointer to this string, so it has to live as long as the snapshot does.
    std::string fontCharacters;  // of the strings' revision below
    std::uint32_t stringsRevision = ~0u;
};

// ---- Presenter -------------------------------------------------------------------------------

Presenter::Presenter() = default;
Presenter::~Presenter() { destroy(); }

// Repeated calls before create() share one waiting State. A call after create() readies another,
// which leaves the running one alone until create() is called again.
void Presenter::prepare() {
    if (!preparing) preparing = std::make_unique<State>();
    preparing->painter.prepare();
}

// The old state goes first, so a failed call leaves the presenter not created even if it was
// before. The prepared State is used up either way: a retry starts with a fresh one.
bool Presenter::create() {
    state.reset();
    std::unique_ptr<State> s = preparing ? std::move(preparing) : std::make_unique<State>();
    if (!s->painter.create(&failure)) return false;
    state = std::move(s);
    failure.clear();
    return true;
}

void Presenter::destroy() {
    state.reset();
    preparing.reset();
}
bool Presenter::isCreated() const { return state != nullptr; }
const std::string& Presenter::error() const { return failure; }

// All zeros until create() has succeeded.
PresentStats Presenter::stats() const {
    PresentStats s;
    if (!state) return s;
    s.meshDraws = state->painter.meshDraws;
    s.particleSprites = state->painter.particleSprites;
    s.uiItems = state->painter.uiItems;
    s.particleSystems = state->painter.particleSystems;
    return s;
}

// ---- meshes ----------------------------------------------------------------------------------

namespace {

// Appends without clearing, so the caller empties the list first. Each material slot becomes one
// item, in slot order.
void collectMeshes(const World& world, std::vector<present::MeshItem>& out) {
    for (EntityId id : world.liveWith(ComponentKind::MeshRenderer)) {
        const Entity* found = world.get(id);
        const MeshRenderer* mesh = found ? found->get<MeshRenderer>() : nullptr;
        if (!mesh || !mesh->enabled) continue;
        const Entity& e = *found;
        present::MeshItem item;
        item.shape = mesh->shape;
        item.bevel = mesh->bevel;
        item.thickness = mesh->thickness;
        item.sides = mesh->sides;
        if (const DeformableMesh* d = e.get<DeformableMesh>()) {
            item.deformation = d->deformation;
            item.blendWeight = d->blendWeight;
        }
        item.model = e.worldMatrix();
        // Every slot draws the whole mesh again, so later slots layer over the first.
        const size_t slots = std::max<size_t>(mesh->materials.size(), 1);
        // At least one pass, so a mesh with no materials is still drawn. Three slots with an empty
        // middle one give three items, the middle one in the neutral colour.
        for (size_t slot = 0; slot < slots; ++slot) {
            const Material* m = slot < mesh->materials.size() ? mesh->materials[slot].get() : nullptr;
            if (m) {
                item.colour = m->color;
                item.smoothness = m->smoothness;
                item.unlit = m->unlit;
            } else {
                item.colour = {0.85f, 0.85f, 0.88f, 1.0f};  // no material: a neutral clay
            }
            // One shadow per mesh, however many slots are layered over it.
            item.castsShadow = slot == 0 && mesh->castShadow;
            out.push_back(item);
        }
    }
}

// ---- particles -------------------------------------------------------------------------------

void collectEmitters(Runtime& runtime, std::vector<present::EmitterItem>& out) {
    // The list is rebuilt in full on every update: an effect whose entity has gone is simply
    // missing from it, and syncParticles() matches its bursts to what is listed.
    out.clear();
    const World& world = runtime.world();
    const UiLayout& layout = runtime.uiLayout();
    for (EntityId id : world.liveWith(ComponentKind::ParticleEffect)) {
        const Entity* found = world.get(id);
        const ParticleEffect* p = found ? found->get<ParticleEffect>() : nullptr;
        // A count of zero means the effect has not been played yet, so there is no burst to
        // follow.
        if (!p || p->plays == 0) continue;
        const Entity& e = *found;
        present::EmitterItem item;
        item.key = e.id().key();
        item.effect = p->effect;
        item.plays = p->plays;
        item.playing = p->playing;
        item.screenSpace = p->screenSpace;
        item.count = p->count;
        if (p->hasStartColor) item.startColour = p->startColor;
        if (p->screenSpace) {
            // Origins here are in the UI's reference units. An entity with a place in the layout
            // uses its rect; another is projected through the camera, or put mid-screen when it
            // has no projection.
            if (const UiNode* n = layout.find(e.id())) {
                item.origin = glm::vec3(n->rect.center(), 0.0f);
                item.scale = std::max(n->rect.size.x, n->rect.size.y);
            } else {
                auto at = CameraView::of(world).worldToScreen(e.worldPosition());
                item.origin = glm::vec3(at.value_or(glm::vec2(kReferenceWidth, kReferenceHeight) * 0.5f), 0.0f);
                item.scale = 600.0f;
            }
        } else {
            const glm::vec3 scale = e.lossyScale();
            item.origin = e.worldPosition();
            // Magnitudes, because a mirrored entity has negative scale: (-2, 1, 1) gives 2.
            item.scale = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        }
        // An entity shrunk to nothing, or one with an empty rect, is left out for as long as that
        // lasts.
        if (item.scale <= 0.0f) continue;
        out.push_back(std::move(item));
    }
}

// ---- UI and button springs -------------------------------------------------------------------

// The button the pointer holds down, or none.
EntityId heldButton(Runtime& runtime) {
    const PointerState& pointer = runtime.pointer();
    // A fullscreen ad covers the game's UI, so a press during one must not squash a button beneath
    // it.
    if (!pointer.held || runtime.ads().isShowingFullscreenAd()) return {};
    // Tested afresh on each update at the pointer's present position, so sliding off a button
    // releases it even while the pointer stays down.
    Entity* button = buttonFor(runtime.world(), runtime.uiLayout().hitTest(pointer.position));
    if (!button || !button->get<UIButton>()->interactable) return {};
    return button->id();
}

void updateSprings(Runtime& runtime, std::unordered_map<std::uint64_t, Spring>& springs, float dt) {
    EntityId held = heldButton(runtime);
    // An existing spring is kept with its value and velocity, so pressing again in mid-bounce
    // carries on from there.
    if (held) { springs.try_emplace(held.key()); }
    for (auto it = springs.begin(); it != springs.end();) {
        const bool isHeld = held && it->first == held.key();
        float target = 1.0f;
        // Needs no null checks: heldButton() has just found this entity and its UIButton in the
        // same world.
        if (isHeld) target = runtime.world().get(held)->get<UIButton>()->pressedScale;
        stepSpring(it->second, target, dt);
        // Both must be near rest. On the overshoot the value crosses 1 at speed, and testing it
        // alone would cut the bounce short.
        const bool settled = std::abs(it->second.value - 1.0f) < 1e-4f && std::abs(it->second.velocity) < 1e-3f;
        // A held button keeps its spring even at rest. Erasing returns the next entry, so the
        // iterator advances in just one of the two branches.
        if (!isHeld && settled) it = springs.erase(it);
        else ++it;
    }
}

present::Align alignOf(TextAlign a) {
    switch (a) {
        case TextAlign::Left: return present::Align::Left;
        case TextAlign::Right: return present::Align::Right;
        case TextAlign::Center: break;
    }
    return present::Align::Centre;
}

present::Fill fillOf(FillMethod f) {
    switch (f) {
        case FillMethod::Horizontal: return present::Fill::Horizontal;
        case FillMethod::Vertical: return present::Fill::Vertical;
        case FillMethod::Radial360: return present::Fill::Radial;
        case FillMethod::None: break;
    }
    return present::Fill::None;
}

// Appends one item per visible node, keeping the layout's order, which is the drawing order. The
// layout and springs are passed in so that layOutTexts() can use another layout and no squashes.
void collectUi(Runtime& runtime, const UiLayout& layout, const std::unordered_map<std::uint64_t, Spring>& springs,
               std::vector<present::UiItem>& out) {
    const World& world = runtime.world();
    for (const UiNode& node : layout.nodes) {
        const Entity* e = world.get(node.entity);
        // The layout may still list an entity that has since been destroyed or switched off.
        if (!e || e->isDestroyed() || !e->activeInHierarchy()) continue;
        present::UiItem item;
        item.entity = node.entity;
        item.min = node.rect.min;
        item.size = node.rect.size;
        item.pivot = node.pivot;
        item.rotation = node.rotation;
        if (const UIImage* image = e->get<UIImage>(); image && image->enabled) {
            item.hasImage = true;
            item.sprite = image->sprite;
            item.colour = image->color;
            item.gradient = image->hasGradient;
            item.bottomColour = image->gradientBottom;
            item.fill = fillOf(image->fillMethod);
            item.fillAmount = image->fillAmount;
            item.outline = image->outline;
        }
        if (const TextLabel* label = e->get<TextLabel>(); label && label->enabled && !label->text.empty()) {
            item.hasText = true;
            item.text = label->text;
            item.fontSize = label->fontSize;
            item.textColour = label->color;
            item.align = alignOf(label->align);
            item.bold = label->bold;
            item.textOutline = label->outline;
            item.lines = label->lines;
        }
        // A node with neither image nor text only arranges others, so it yields nothing to draw.
        if (!item.hasImage && !item.hasText) continue;
        // A squashed button takes its children with it, about its own pivot.
        for (const Entity* a = e; a; a = a->parent()) {
            // The walk starts at the element itself, so a button's own image squashes too. With
            // nested buttons the inner squash applies first and the outer one scales the result.
            auto spring = springs.find(a->id().key());
            if (spring == springs.end()) continue;
            const UiNode* buttonNode = layout.find(a->id());
            if (!buttonNode) continue;
            const glm::vec2 p = buttonNode->pivot;
            const float s = spring->second.value;
            // With the pivot at x = 100, a left edge at 60, a width of 80 and s = 0.9, the edge
            // moves to 64 and the width to 72: still centred on 100.
            item.min = p + (item.min - p) * s;
            item.size *= s;
            // The turning point has to move with the rect, or a rotated child would swing away
            // from its button. The font shrinks by the same factor to keep its proportion to the
            // box.
            item.pivot = p + (item.pivot - p) * s;
            item.fontSize *= s;
        }
        out.push_back(std::move(item));
    }
}

// ---- ads -------------------------------------------------------------------------------------

void collectAds(AdMediation& ads, const Strings& strings, present::AdsItem& out) {
    // Flags are only ever set here, not cleared, so `out` must arrive freshly reset.
    if (auto banner = ads.banner()) {
        out.banner = true;
        out.bannerOnTop = banner->position == BannerPosition::top;
        out.bannerNetwork = banner->network;
        out.bannerMin = {banner->area.x, banner->area.y};
        out.bannerSize = {banner->area.width, banner->area.height};
    }
    if (auto overlay = ads.overlay()) {
        out.overlay = true;
        out.overlayKind =
            overlay->kind == AdKind::rewarded ? present::AdOverlayKind::Rewarded : present::AdOverlayKind::Interstitial;
        out.overlayNetwork = overlay->network;
        out.secondsLeft = overlay->secondsLeft;
        out.closeMin = {overlay->closeButton.x, overlay->closeButton.y};
        out.closeSize = {overlay->closeButton.width, overlay->closeButton.height};
    }
    // With no ad up, the strings are not looked up at all.
    if (!out.banner && !out.overlay) return;
    present::AdsItem::Texts& t = out.texts;
    t.sponsored = strings.text("ads.sponsored");
    if (out.banner) {
        t.mark = strings.text("ads.mark");
        t.pitch = strings.text("ads.pitch");
        t.install = strings.text("ads.install");
    }
    if (out.overlay) {
        // Whole seconds left, counted up: 4.2 s shows as 5 until it is 4.
        const int seconds = int(std::ceil(out.secondsLeft - 1e-6));
        const bool rewarded = out.overlayKind == present::AdOverlayKind::Rewarded;
        t.title = strings.text(rewarded ? "ads.rewarded" : "ads.advertisement");
        // Rounding up keeps the countdown showing 1 until the time has run out; only then does the
        // text change to the earned or closing message.
        if (seconds > 0) t.countdown = strings.text(rewarded ? "ads.reward_in" : "ads.ends_in", {{"seconds", seconds}});
        else t.countdown = strings.text(rewarded ? "ads.reward_earned" : "ads.tap_to_close");
    }
}

}  // namespace

// ---- frame -----------------------------------------------------------------------------------

void Presenter::update(Runtime& runtime) {
    if (!state) return;
    const double now = runtime.world().time;
    float dt = state->lastTime < 0.0 ? 0.0f : float(now - state->lastTime);
    // A clock that went back gives zero, not a negative step. After a 2 s jump, motion advances
    // 0.25 s and the rest is dropped, since lastTime still takes the full time.
    dt = std::clamp(dt, 0.0f, kLongestStep);
    state->lastTime = now;
    updateSprings(runtime, state->springs, dt);
    collectEmitters(runtime, state->emitters);
    // Called even with an empty list, so that bursts whose entities are gone can be dropped.
    state->painter.syncParticles(state->emitters, dt);
}

void Presenter::draw(Runtime& runtime, glm::ivec2 drawable) {
    if (!state) return;
    World& world = runtime.world();
    present::Snapshot& snap = state->snapshot;
    snap.meshes.clear();
    snap.ui.clear();
    snap.ads = {};
    snap.drawable = drawable;
    // A 1920 × 1080 drawable leaves a 9:16 view 607.5 pixels wide, which becomes 608.
    const Letterbox box = Letterbox::fit(drawable.x, drawable.y);
    // Whole pixels: the view's size rounds to the nearest, its corner as Letterbox centres it.
    snap.viewport = {int(box.origin.x), int(box.origin.y), int(std::lround(box.size.x)), int(std::lround(box.size.y))};
    snap.backgroundTop = world.look.backgroundTop;
    snap.backgroundBottom = world.look.backgroundBottom;
    const glm::vec3 travel = world.look.lightDirection;
    // The look stores the way the light travels, so it is turned round: (0, -2, 0) becomes (0, 1,
    // 0). A near-zero vector cannot be normalised and falls back to light from straight above.
    snap.lightTowards = glm::length(travel) > 1e-6f ? -glm::normalize(travel) : glm::vec3(0, 1, 0);
    snap.ambient = world.look.ambient;
    const CameraView camera = CameraView::of(world);
    snap.hasCamera = camera.valid;
    snap.view = camera.view;
    snap.projection = camera.projection;
    // Without a valid camera the background, UI and ads are still drawn.
    if (camera.valid) collectMeshes(world, snap.meshes);
    collectUi(runtime, runtime.uiLayout(), state->springs, snap.ui);
    collectAds(runtime.ads(), runtime.strings(), snap.ads);
    const Strings& strings = runtime.strings();
    // The characters are copied only when the strings' revision moves, not every frame.
    if (strings.revision() != state->stringsRevision) {
        state->stringsRevision = strings.revision();
        state->fontCharacters = strings.characters();
    }
    snap.font = strings.font();
    snap.fontCharacters = &state->fontCharacters;
    snap.fontRevision = strings.revision();
    state->painter.paint(snap);
}

// ---- laid-out texts ---------------------------------------------------------------------------

std::vector<LaidOutText> layOutTexts(Runtime& runtime, float viewWidth) {
    return layOutTexts(runtime, viewWidth, runtime.uiLayout());
}

// Reads the runtime alone, so it works without a created Presenter. Scale is view pixels per
// reference unit: a view as wide as kReferenceWidth gives 1.
std::vector<LaidOutText> layOutTexts(Runtime& runtime, float viewWidth, const UiLayout& layout) {
    std::vector<present::UiItem> items;
    collectUi(runtime, layout, {}, items);
    present::AdsItem ads;
    const Strings& strings = runtime.strings();
    collectAds(runtime.ads(), strings, ads);
    return present::layOutTexts(items, ads, viewWidth / kReferenceWidth, strings.font(), strings.characters());
}

}  // namespace engine
