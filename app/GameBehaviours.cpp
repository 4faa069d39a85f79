#include "app/GameBehaviours.h"

#include "platform/core/Behaviour.h"

namespace morsela {

void registerGameBehaviours() {}

}  // namespace morsela
