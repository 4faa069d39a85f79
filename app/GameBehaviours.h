// Every behaviour type the game's scenes may name, registered before the first scene loads.
#pragma once

namespace morsela {
void registerGameBehaviours();
}
