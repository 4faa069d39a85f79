// RewardedVideoAdsSingle: a button that unlocks one thing for a rewarded video watched to the
// end. In unlock mode the unlock is remembered under `rewardUniqID` ("Watched") and the button
// stays hidden on every later visit, optionally opening a scene; in message mode the button
// hides for this visit only. Either way a watched video sends `message` to `Receiver` when one
// is set (the ads panel's greeting hears of the unlock). An unlock just won shows
// `unlockedBadge` (optional), which says what the player got, in the button's place.
#pragma once

#include <string>

#include "platform/core/World.h"

namespace morsela {

class RewardedVideoAdsSingle : public engine::Behaviour {
public:
    std::string rewardUniqID;
    bool IsNavigateToNextscene = false;
    std::string sceneName;
    engine::Ref<engine::Entity> Receiver;
    std::string message;
    engine::Ref<engine::Entity> unlockedBadge;

    void start() override;

    void ShowRewardeVideo();
    void CompleteMethod(bool result);

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    bool isRewardCoinGiven = false;  // message mode; set from scene data only
};

}  // namespace morsela
