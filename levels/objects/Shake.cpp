/*
 * Turns the one-shot `start` flag into a routine that scatters the entity around a remembered
 * world position, then restores that position.
 */
#include "levels/objects/Shake.h"

namespace morsela {

using namespace engine;

namespace {
glm::vec3 insideUnitSphere(Random& random) {
    for (;;) {
        const glm::vec3 p{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
        // Points in the cube's corners are drawn again, which keeps the directions even.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace

void Shake::onCreate() { start = false; }

void Shake::update() {
    if (!start) return;
    start = false;
    startRoutine(Shaking());
}

Routine Shake::Shaking() {
    const glm::vec3 startPosition = entity().worldPosition();
    float elapsed = 0.0f;
    while (elapsed < duration) {
        // Time is added before the curve is read, so the last sample is at 1 or beyond; a zero
        // duration skips the loop and its division.
        elapsed += world().deltaTime;
        const float strength = curve.evaluate(elapsed / duration);
        entity().setWorldPosition(startPosition + insideUnitSphere(world().random()) * strength);
        co_await nextFrame();
    }
    entity().setWorldPosition(startPosition);
}

const BehaviourType& Shake::Type() {
    static const auto type = BehaviourType::make<Shake>(
        "Shake", {field("start", &Shake::start), field("curve", &Shake::curve), field("duration", &Shake::duration)}, {});
    return type;
}

}  // namespace morsela
