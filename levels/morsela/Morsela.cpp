/*
 * Reads the saved "New" value once at start and activates the matching root from mainObjects; an
 * empty reference there is skipped, so nothing is activated.
 */
#include "levels/morsela/Morsela.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"

namespace morsela {

using namespace engine;

void Morsela::start() {
    mainCounter = progressIndex(keys::New.name, int(mainObjects.size()));
    activeObject = mainObjects[mainCounter];
    if (activeObject) activeObject->setActive(true);
}

const BehaviourType& Morsela::Type() {
    static const auto type = BehaviourType::make<Morsela>("Morsela", {field("mainObjects", &Morsela::mainObjects)}, {});
    return type;
}

}  // namespace morsela
