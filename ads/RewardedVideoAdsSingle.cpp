#include "ads/RewardedVideoAdsSingle.h"

#include "game/SaveKeys.h"
#include "platform/admediation/AdMediation.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace morsela {

using namespace engine;

void RewardedVideoAdsSingle::start() {
    if (isRewardCoinGiven) return;
    if (!rewardUniqID.empty() && world().services.settings->getString(rewardUniqID) == keys::kWatched)
        entity().setActive(false);
}

void RewardedVideoAdsSingle::ShowRewardeVideo() {
    log("show RewardedVideo");
    // The answer comes at a frame boundary, maybe after this scene is gone: the Ref says.
    Ref<RewardedVideoAdsSingle> self = Ref<RewardedVideoAdsSingle>::to(*this);
    world().services.ads->showRewardedVideo([self](bool watched) {
        if (RewardedVideoAdsSingle* button = self.get()) {
            World::CallScope scope(button->world(), button);
            button->CompleteMethod(watched);
        }
    });
}

void RewardedVideoAdsSingle::CompleteMethod(bool result) {
    if (!result) return;
    // The reward is earned: the player hears it as the video closes.
    if (SoundService* sound = world().services.sound) sound->play(0, "reward", 1.0f, 1.0f, false);
    // Whoever waits for the reward hears of it (the panel's greeting, a coin counter).
    if (Receiver) world().sendMessage(Receiver.entityId(), message);
    if (isRewardCoinGiven) {
        entity().setActive(false);
        return;
    }
    // The reward holds for this run either way (reads return it); only a saved one lasts.
    if (!world().services.settings->setString(rewardUniqID, keys::kWatched))
        log("reward " + rewardUniqID + " is unlocked for this run only: it could not be saved");
    entity().setActive(false);
    if (Entity* badge = unlockedBadge.get()) {
        badge->setActive(true);
        const glm::vec3 full = badge->localScale;
        badge->localScale = full * 0.5f;
        tweenScale(*badge, full, 0.45f).ease(Ease::OutBack);
    }
    if (IsNavigateToNextscene) world().requestScene(sceneName);
}

const BehaviourType& RewardedVideoAdsSingle::Type() {
    static const auto type = BehaviourType::make<RewardedVideoAdsSingle>(
        "RewardedVideoAdsSingle",
        {field("rewardUniqID", &RewardedVideoAdsSingle::rewardUniqID),
         field("IsNavigateToNextscene", &RewardedVideoAdsSingle::IsNavigateToNextscene),
         field("sceneName", &RewardedVideoAdsSingle::sceneName),
         field("isRewardCoinGiven", &RewardedVideoAdsSingle::isRewardCoinGiven),
         field("Receiver", &RewardedVideoAdsSingle::Receiver), field("message", &RewardedVideoAdsSingle::message),
         field("unlockedBadge", &RewardedVideoAdsSingle::unlockedBadge)},
        {operation("ShowRewardeVideo", &RewardedVideoAdsSingle::ShowRewardeVideo)});
    return type;
}

}  // namespace morsela
