// MeshRenderer::setMaterial: one slot set, the list grown to reach it, the other slots kept.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Components.h"

namespace engine {
namespace {

// Each call makes a separate Material, and the lists below compare by pointer, so an expected slot
// matches only the very object put there, not another with an equal name.
MaterialRef named(const char* name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
}

TEST(MeshRenderer, SetMaterialPutsOneSlotAndGrowsTheListToReachIt) {
    const MaterialRef a = named("a"), b = named("b"), c = named("c"), put = named("put");
    struct Case {
        std::vector<MaterialRef> before;
        size_t slot;
        std::vector<MaterialRef> after;
    };
    // Slot 2 of a list of one grows it to three: a stays at 0, and slot 1, which nothing set, is
    // null.
    for (const Case& k :
         {Case{{}, 0, {put}}, Case{{a}, 0, {put}}, Case{{a, b, c}, 1, {a, put, c}}, Case{{a}, 2, {a, nullptr, put}}}) {
        MeshRenderer r;
        r.materials = k.before;
        r.setMaterial(k.slot, put);
        EXPECT_EQ(r.materials, k.after) << "slot " << k.slot << " of " << k.before.size();
    }
}

}  // namespace
}  // namespace engine
