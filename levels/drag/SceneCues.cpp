/*
 * Both updates poll a condition every frame and act on it once: a bool is set before the tweens
 * start, so later frames cannot start them again.
 */
#include "levels/drag/SceneCues.h"

#include "platform/core/EntityTweens.h"

namespace morsela {

using namespace engine;

void FadeWith::update() {
    // An unset target means no fade at all, and one already hidden at the first update starts the
    // fade right then.
    if (faded || !target || target->activeInHierarchy()) return;
    faded = true;
    if (entity().get<TextLabel>()) tweenTextAlpha(entity(), 0.0f, seconds);
    if (entity().get<UIImage>()) tweenImageAlpha(entity(), 0.0f, seconds);
    // Direct children fade only if they carry text; their images are left alone.
    for (size_t i = 0; i < entity().childCount(); ++i)
        if (Entity* child = entity().child(i); child && child->get<TextLabel>()) tweenTextAlpha(*child, 0.0f, seconds);
}

void MarkOnSound::update() {
    if (shown || !sound || !mark || !sound->isPlaying()) return;
    shown = true;
    mark->setActive(true);
    if (UIImage* image = mark->get<UIImage>()) {
        // Emptied first, so that the half-second fill runs from nothing to full.
        image->fillAmount = 0.0f;
        tweenFill(*mark, 1.0f, 0.5f);
    }
    punchScale(*mark, glm::vec3(0.25f), 0.5f, 6, 0.5f);
}

const BehaviourType& FadeWith::Type() {
    static const auto type = BehaviourType::make<FadeWith>(
        "FadeWith", {field("target", &FadeWith::target), field("seconds", &FadeWith::seconds)}, {});
    return type;
}

const BehaviourType& MarkOnSound::Type() {
    static const auto type = BehaviourType::make<MarkOnSound>(
        "MarkOnSound", {field("sound", &MarkOnSound::sound), field("mark", &MarkOnSound::mark)}, {});
    return type;
}

}  // namespace morsela
