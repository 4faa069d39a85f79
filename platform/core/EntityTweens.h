// Tweens of entities: position, rotation, scale, material colour, UI colour, fill and placement.
//
//   tweenLocalPosition(lid, {0, 2, 0}, 0.5f).ease(Ease::OutBack).onComplete([this] { Open(); });
//   tweenFill(bar, 1.0f, 5.0f).ease(Ease::Linear);
//   killTweens(lid, TweenTarget::Transform);
//
// Every tween belongs to the behaviour whose code started it (World::current()) and to its
// target entity: once either is gone the tween ends silently, so a scene load ends the old
// scene's tweens while persistent entities keep theirs. Tweens of one target kind of one
// entity share a key, which kill and pause act on.
#pragma once

#include <functional>

#include "platform/core/Entity.h"
#include "platform/tween/Tween.h"

namespace engine {

enum class TweenTarget : uint8_t { Transform, Material, Image, Rect, Text, Value };

uint64_t tweenKey(EntityId entity, TweenTarget kind);

TweenBuilder tweenPosition(Entity& e, glm::vec3 to, float seconds);  // world position
TweenBuilder tweenLocalPosition(Entity& e, glm::vec3 to, float seconds);
TweenBuilder tweenLocalAxis(Entity& e, int axis, float to, float seconds);  // 0 = x, 1 = y, 2 = z
TweenBuilder tweenScale(Entity& e, glm::vec3 to, float seconds);            // local scale
TweenBuilder tweenLocalRotation(Entity& e, glm::vec3 eulerDegrees, float seconds, RotateMode mode = RotateMode::Shortest);
TweenBuilder punchScale(Entity& e, glm::vec3 amount, float seconds, int vibrato = 10, float elasticity = 1.0f);
TweenBuilder punchPosition(Entity& e, glm::vec3 amount, float seconds, int vibrato = 10, float elasticity = 1.0f);
TweenBuilder jumpTo(Entity& e, glm::vec3 worldEnd, float power, int jumps, float seconds);

// The alpha of the entity's own copy of material `slot` (other renderers keep theirs).
TweenBuilder tweenAlpha(Entity& e, float to, float seconds, size_t slot = 0);
TweenBuilder tweenImageColor(Entity& e, glm::vec4 to, float seconds);
TweenBuilder tweenImageAlpha(Entity& e, float to, float seconds);
TweenBuilder tweenFill(Entity& e, float to, float seconds);
TweenBuilder tweenAnchoredPosition(Entity& e, glm::vec2 to, float seconds);
TweenBuilder tweenTextAlpha(Entity& e, float to, float seconds);
// Any float (a blend weight, a pitch) read and written through the callbacks, with the entity
// as its target.
TweenBuilder tweenValue(Entity& e, std::function<float()> get, std::function<void(float)> set, float to, float seconds);

void killTweens(const Entity& e, TweenTarget kind, bool complete = false);
void killAllTweens(const Entity& e, bool complete = false);
void pauseTweens(const Entity& e, TweenTarget kind);

}  // namespace engine
