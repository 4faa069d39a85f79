/*
 * Fills the engine's behaviour registry with the game flow and advertising types, then with those
 * of the level groups. LevelGroups.inc is read twice under two meanings of MORSELA_LEVEL_GROUP: at
 * namespace level it declares one function per group, and inside the function below it calls them.
 * A group added to that list therefore needs its own registerLevelBehaviours_ function, or the
 * program does not link.
 */
#include "app/GameBehaviours.h"

#include "ads/AdsHandler.h"
#include "ads/LocalAdsShuffler.h"
#include "ads/PanelStack.h"
#include "ads/RewardedVideoAdsSingle.h"
#include "ads/UnlockedLook.h"
#include "game/GameManager.h"
#include "game/GestureHint.h"
#include "game/LoadingHandler.h"
#include "game/MinusScript.h"
#include "game/PanelGreeting.h"
#include "game/PausePanel.h"
#include "platform/core/Behaviour.h"

namespace morsela {

// Each level group registers its own behaviours; LevelGroups.inc names the groups built.
#define MORSELA_LEVEL_GROUP(group) void registerLevelBehaviours_##group();
#include "LevelGroups.inc"
#undef MORSELA_LEVEL_GROUP

// An entry for a group Foo turns into the call registerLevelBehaviours_Foo() at the second
// include, so the groups run in the order of the list.
void registerGameBehaviours() {
    using engine::BehaviourRegistry;
    // Game flow
    BehaviourRegistry::add(GameManager::Type());
    BehaviourRegistry::add(MinusScript::Type());
    BehaviourRegistry::add(LoadingHandler::Type());
    BehaviourRegistry::add(GestureHint::Type());
    BehaviourRegistry::add(PanelGreeting::Type());
    BehaviourRegistry::add(PausePanel::Type());
    // Advertising
    BehaviourRegistry::add(AdsHandler::Type());
    BehaviourRegistry::add(RemoevBannerOnAwake::Type());
    BehaviourRegistry::add(RewardedVideoAdsSingle::Type());
    BehaviourRegistry::add(LocalAdsShuffler::Type());
    BehaviourRegistry::add(privacy::Type());
    BehaviourRegistry::add(AdsShufflingScript::Type());
    BehaviourRegistry::add(UnlockedLook::Type());
    BehaviourRegistry::add(PanelStack::Type());
    // Levels
#define MORSELA_LEVEL_GROUP(group) registerLevelBehaviours_##group();
#include "LevelGroups.inc"
#undef MORSELA_LEVEL_GROUP
}

}  // namespace morsela
