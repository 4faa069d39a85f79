/*
 * Runs two half-second tweens, each started or followed through a completion callback, and then
 * destroys its own entity, so whoever creates a marker need not remove it.
 */
#include "game/MinusScript.h"

#include "platform/core/EntityTweens.h"
#include "platform/tween/Tween.h"

namespace morsela {

using namespace engine;

void MinusScript::start() {
    tweenScale(entity(), glm::vec3(1.0f), 0.5f).ease(Ease::InOutElastic).onComplete([this] {
        // Starting here keeps the marker in place until it has grown to full size.
        tweenAnchoredPosition(entity(), glm::vec2(0.0f), 0.5f).ease(Ease::InBack).onComplete([this] {
            world().destroy(entityId());
        });
    });
}

const BehaviourType& MinusScript::Type() {
    static const auto type = BehaviourType::make<MinusScript>("MinusScript", {}, {});
    return type;
}

}  // namespace morsela
