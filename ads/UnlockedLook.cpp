#include "ads/UnlockedLook.h"

#include "game/SaveKeys.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

void UnlockedLook::onEnable() {
    if (rewardUniqID.empty() || world().services.settings->getString(rewardUniqID) != keys::kWatched) return;
    // Images keep their alpha (it may be fading); meshes take the colour on their own copy.
    if (UIImage* image = entity().get<UIImage>()) image->color = glm::vec4(glm::vec3(unlockedColor), image->color.a);
    if (MeshRenderer* mesh = entity().get<MeshRenderer>(); mesh && !mesh->materials.empty())
        mesh->instanceMaterial(0).color = unlockedColor;
}

const BehaviourType& UnlockedLook::Type() {
    static const auto type = BehaviourType::make<UnlockedLook>(
        "UnlockedLook",
        {field("rewardUniqID", &UnlockedLook::rewardUniqID), field("unlockedColor", &UnlockedLook::unlockedColor)}, {});
    return type;
}

}  // namespace morsela
