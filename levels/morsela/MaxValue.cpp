/*
 * Registers a single tunable number, which MorselaSceneHandlerNew reads once in start() to pace
 * its knife.
 */
#include "levels/morsela/MaxValue.h"

namespace morsela {

using namespace engine;

const BehaviourType& MaxValue::Type() {
    static const auto type = BehaviourType::make<MaxValue>("MaxValue", {field("blendMaxValue", &MaxValue::blendMaxValue)}, {});
    return type;
}

}  // namespace morsela
