// An entity keeps the results of its transform sums while their inputs stay the same; after
// every kind of change along a chain of three, each world function must give, bit for bit,
// what the plain sums give for the values as they are now.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "platform/core/World.h"

namespace engine {
namespace {

// Stricter than ==, which takes 0.0f and -0.0f as equal, and able to match a NaN with itself,
// which == cannot. It compares raw bytes, so T must have no padding.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A point is scaled, then turned, then moved. The grouping of the products matters too: float
// rounding depends on it, so regrouping here could change the last bits and fail a comparison.
glm::mat4 plainLocal(const Entity& e) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), e.localPosition);
    m *= glm::mat4_cast(e.localRotation);
    return glm::scale(m, e.localScale);
}

// Walks up to the root on each call and keeps nothing, so its answer cannot be out of date.
glm::mat4 plainWorld(const Entity& e) {
    const Entity* p = e.parent();
    return p ? plainWorld(*p) * plainLocal(e) : plainLocal(e);
}

// Multiplies the rotations alone, so no scale along the chain enters it.
glm::quat plainRotation(const Entity& e) {
    const Entity* p = e.parent();
    return p ? plainRotation(*p) * e.localRotation : e.localRotation;
}

TEST(Transform, KeptResultsAreTheSumsOfTheValuesAsTheyAreNow) {
    World w;
    Entity& a = w.createEntity("A");
    Entity& b = w.createEntity("B", &a);
    Entity& c = w.createEntity("C", &b);
    Entity& other = w.createEntity("Other");
    a.localPosition = {1.0f, 2.0f, 3.0f};
    b.localScale = {2.0f, 1.0f, 0.5f};
    c.localPosition = {0.25f, -1.0f, 4.0f};
    other.localPosition = {-3.0f, 0.0f, 1.0f};
    other.setLocalEuler({0.0f, 45.0f, 0.0f});
    // The steps run in order on the same entities, each starting from what the last one left, with
    // results already asked for once. The step from 0 to -0 changes a scale that == calls
    // unchanged, though its sign bit can alter the products.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing yet", [] {}},
        {"asked again", [] {}},
        {"the root moved", [&] { a.localPosition.x += 0.5f; }},
        {"the middle turned",
         [&] {
             b.setLocalEuler({10.0f, 20.0f, 30.0f});
         }},
        {"the leaf scaled",
         [&] {
             c.localScale = {3.0f, 3.0f, 1.0f};
         }},
        {"the root turned and back",
         [&] {
             a.setLocalEuler({0.0f, 90.0f, 0.0f});
             a.setLocalEuler({0.0f, 0.0f, 0.0f});
         }},
        {"a scale of 0", [&] { b.localScale.x = 0.0f; }},
        {"the same scale as -0", [&] { b.localScale.x = -0.0f; }},
        {"the scale back", [&] { b.localScale.x = 2.0f; }},
        {"the leaf placed in the world",
         [&] {
             c.setWorldPosition({5.0f, 6.0f, 7.0f});
         }},
        {"the leaf turned in the world", [&] { c.setWorldRotation(glm::quat(glm::radians(glm::vec3(5.0f, 0.0f, 9.0f)))); }},
        {"the middle moved under another parent", [&] { b.setParent(&other, false); }},
        {"the other parent moved", [&] { other.localPosition.y = 2.5f; }},
        {"the middle moved back keeping its place", [&] { b.setParent(&a, true); }},
        {"the middle moved to the root", [&] { b.setParent(nullptr, false); }},
    };
    for (const auto& [what, change] : steps) {
        change();
        // All four are asked whatever was changed, since a change to a must also reach b and c.
        for (const Entity* e : {&a, &b, &c, &other}) {
            SCOPED_TRACE(std::string(what) + ", entity " + e->name);
            EXPECT_TRUE(sameBits(e->localMatrix(), plainLocal(*e)));
            EXPECT_TRUE(sameBits(e->worldMatrix(), plainWorld(*e)));
            EXPECT_TRUE(sameBits(e->worldPosition(), glm::vec3(plainWorld(*e)[3])));
            EXPECT_TRUE(sameBits(e->worldRotation(), plainRotation(*e)));
        }
        // Placing by a world position goes through the parent's inverse, kept as well.
        const glm::vec3 target{1.0f, -2.0f, 0.5f};
        const Entity* p = c.parent();
        // While b has a scale of 0 its matrix has no finite inverse, so the expected position may
        // hold NaN or infinity; comparing bits still works there. The write to c carries over into
        // the next step.
        const glm::vec3 expected = p ? glm::vec3(glm::inverse(plainWorld(*p)) * glm::vec4(target, 1.0f)) : target;
        c.setWorldPosition(target);
        EXPECT_TRUE(sameBits(c.localPosition, expected)) << what;
    }
}

}  // namespace
}  // namespace engine
