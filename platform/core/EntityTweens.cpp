/*
 * Connects entity properties to the active world's tween engine. Each starter builds a channel,
 * which carries a key, a way to read and write the value and an alive check, and hands it to the
 * engine with the goal and duration. Fields of the entity itself are written in place, while
 * component values go through functions that look the entity up again. Killing and pausing work by
 * key, so they reach every tween of that entity and kind at once.
 */
#include "platform/core/EntityTweens.h"

#include "platform/core/World.h"

namespace engine {

// The low three bits hold the kind, so its value must stay below 8 or it would run into the
// entity's part. Entity key 5 with kind 2 gives 5 * 8 + 2 = 42.
uint64_t tweenKey(EntityId entity, TweenTarget kind) { return (entity.key() << 3) | uint64_t(kind); }

namespace {

// Alive while the target entity and the behaviour that started the tween both live.
std::function<bool()> aliveCheck(EntityId target) {
    World& w = World::active();
    Behaviour* owner = w.current();
    // Started outside any behaviour, the tween depends on the entity alone.
    if (!owner) return [target] { return Ref<Entity>(target).get() != nullptr; };
    Ref<Behaviour> ownerRef(owner->entityId(), owner->serial());
    // Held by entity id and serial rather than by pointer, so the check can still be asked after
    // the behaviour is gone.
    return [target, ownerRef] { return Ref<Entity>(target).get() && ownerRef.get(); };
}

// Builds a channel for values that may vanish. Both functions capture the id and resolve it on
// each call: once the entity is gone, a read gives V{} and a write does nothing.
template <class V>
TweenChannel<V> channel(Entity& e, TweenTarget kind, std::function<V(Entity&)> get,
                        std::function<void(Entity&, const V&)> set) {
    EntityId id = e.id();
    TweenChannel<V> c;
    c.target = tweenKey(id, kind);
    c.get = [id, get] {
        Entity* x = Ref<Entity>(id).get();
        return x ? get(*x) : V{};
    };
    c.set = [id, set](const V& v) {
        if (Entity* x = Ref<Entity>(id).get()) set(*x, v);
    };
    c.alive = aliveCheck(id);
    return c;
}

// A value that is a field of the entity itself: entities never move while they live, and the
// alive check ends the tween before the entity goes, so the engine writes it in place.
template <class V>
TweenChannel<V> inPlace(Entity& e, V* value) {
    TweenChannel<V> c;
    // Position, single-axis, scale and rotation tweens all share this key, as does the world
    // position channel, so killing Transform ends them together.
    c.target = tweenKey(e.id(), TweenTarget::Transform);
    c.value = value;
    c.alive = aliveCheck(e.id());
    return c;
}

TweenEngine& engineOf() { return World::active().tweens(); }

Vec3Channel localPositionChannel(Entity& e) { return inPlace(e, &e.localPosition); }

// World position is computed, not stored, so there is no field to write in place. Each write
// converts the value through the parent as it stands at that moment.
Vec3Channel worldPositionChannel(Entity& e) {
    return channel<glm::vec3>(
        e, TweenTarget::Transform, [](Entity& x) { return x.worldPosition(); },
        [](Entity& x, const glm::vec3& v) { x.setWorldPosition(v); });
}

Vec3Channel scaleChannel(Entity& e) { return inPlace(e, &e.localScale); }

// Without an image this reads as opaque white, and the setter below ignores the write, so a
// removed component does no harm to a running tween.
glm::vec4 imageColor(Entity& x) { return x.get<UIImage>() ? x.get<UIImage>()->color : glm::vec4(1.0f); }
void setImageColor(Entity& x, const glm::vec4& c) {
    if (auto* i = x.get<UIImage>()) i->color = c;
}

glm::vec4 materialColor(Entity& x, size_t slot) {
    auto* m = x.get<MeshRenderer>();
    return m && slot < m->materials.size() && m->materials[slot] ? m->materials[slot]->color : glm::vec4(1.0f);
}
// Goes through instanceMaterial, so a fade changes this renderer alone and not the others sharing
// the material. A slot beyond the list or an empty one is filled with a new material on the first
// write.
void setMaterialColor(Entity& x, size_t slot, const glm::vec4& c) {
    if (auto* m = x.get<MeshRenderer>()) m->instanceMaterial(slot).color = c;
}

}  // namespace

TweenBuilder tweenPosition(Entity& e, glm::vec3 to, float s) { return engineOf().to(worldPositionChannel(e), to, s); }
TweenBuilder tweenLocalPosition(Entity& e, glm::vec3 to, float s) { return engineOf().to(localPositionChannel(e), to, s); }

// Points at one float inside localPosition, so the other two axes stay free for other code to
// move. The axis must be 0, 1 or 2.
TweenBuilder tweenLocalAxis(Entity& e, int axis, float to, float s) {
    return engineOf().to(inPlace(e, &e.localPosition[axis]), to, s);
}

TweenBuilder tweenScale(Entity& e, glm::vec3 to, float s) { return engineOf().to(scaleChannel(e), to, s); }

TweenBuilder tweenLocalRotation(Entity& e, glm::vec3 euler, float s, RotateMode mode) {
    return engineOf().rotate(inPlace(e, &e.localRotation), euler, s, mode);
}

TweenBuilder punchScale(Entity& e, glm::vec3 amount, float s, int vibrato, float elasticity) {
    return engineOf().punch(scaleChannel(e), amount, s, vibrato, elasticity);
}
TweenBuilder punchPosition(Entity& e, glm::vec3 amount, float s, int vibrato, float elasticity) {
    return engineOf().punch(localPositionChannel(e), amount, s, vibrato, elasticity);
}
// The end point is in world space, unlike punchPosition, which shakes the local position.
TweenBuilder jumpTo(Entity& e, glm::vec3 end, float power, int jumps, float s) {
    return engineOf().jump(worldPositionChannel(e), end, power, jumps, s);
}

TweenBuilder tweenAlpha(Entity& e, float to, float s, size_t slot) {
    auto c = channel<float>(
        e, TweenTarget::Material, [slot](Entity& x) { return materialColor(x, slot).a; },
        [slot](Entity& x, const float& a) {
            // The colour is read again on each write and only its alpha replaced, so changes made
            // to red, green or blue during the fade are kept.
            glm::vec4 col = materialColor(x, slot);
            col.a = a;
            setMaterialColor(x, slot, col);
        });
    return engineOf().to(c, to, s);
}
TweenBuilder tweenImageColor(Entity& e, glm::vec4 to, float s) {
    auto c = channel<glm::vec4>(e, TweenTarget::Image, imageColor, setImageColor);
    return engineOf().to(c, to, s);
}
TweenBuilder tweenImageAlpha(Entity& e, float to, float s) {
    auto c = channel<float>(
        e, TweenTarget::Image, [](Entity& x) { return imageColor(x).a; },
        [](Entity& x, const float& a) {
            glm::vec4 col = imageColor(x);
            col.a = a;
            setImageColor(x, col);
        });
    return engineOf().to(c, to, s);
}
// Fill shares the Image key with the image colour and alpha tweens, so killing or pausing that
// kind affects all three.
TweenBuilder tweenFill(Entity& e, float to, float s) {
    auto c = channel<float>(
        e, TweenTarget::Image, [](Entity& x) { return x.get<UIImage>() ? x.get<UIImage>()->fillAmount : 0.0f; },
        [](Entity& x, const float& v) {
            if (auto* i = x.get<UIImage>()) i->fillAmount = v;
        });
    return engineOf().to(c, to, s);
}
TweenBuilder tweenAnchoredPosition(Entity& e, glm::vec2 to, float s) {
    auto c = channel<glm::vec2>(
        e, TweenTarget::Rect, [](Entity& x) { return x.get<UIRect>() ? x.get<UIRect>()->anchoredPosition : glm::vec2(0.0f); },
        [](Entity& x, const glm::vec2& v) {
            if (auto* r = x.get<UIRect>()) r->anchoredPosition = v;
        });
    return engineOf().to(c, to, s);
}
TweenBuilder tweenTextAlpha(Entity& e, float to, float s) {
    auto c = channel<float>(
        e, TweenTarget::Text, [](Entity& x) { return x.get<TextLabel>() ? x.get<TextLabel>()->color.a : 1.0f; },
        [](Entity& x, const float& a) {
            if (auto* t = x.get<TextLabel>()) t->color.a = a;
        });
    return engineOf().to(c, to, s);
}
// The entity supplies just the key and the lifetime; the value lives wherever the two functions
// reach. Whatever they capture must last as long as the tween may run, since the alive check knows
// only the entity and the behaviour that started it.
TweenBuilder tweenValue(Entity& e, std::function<float()> get, std::function<void(float)> set, float to, float s) {
    FloatChannel c;
    c.target = tweenKey(e.id(), TweenTarget::Value);
    c.get = std::move(get);
    c.set = [set = std::move(set)](const float& v) { set(v); };
    c.alive = aliveCheck(e.id());
    return engineOf().to(c, to, s);
}

void killTweens(const Entity& e, TweenTarget kind, bool complete) {
    engineOf().killTarget(tweenKey(e.id(), kind), complete);
}
void killAllTweens(const Entity& e, bool complete) {
    // Relies on the kinds running from 0 to Value without gaps. A kind added after Value would be
    // left out of this loop.
    for (int k = 0; k <= int(TweenTarget::Value); ++k) killTweens(e, TweenTarget(k), complete);
}
void pauseTweens(const Entity& e, TweenTarget kind) { engineOf().pauseTarget(tweenKey(e.id(), kind)); }

}  // namespace engine
