// The ads panel's small behaviours: the house advertisement that shows the next of our other
// games at each appearance and opens its store page when tapped, and the privacy link.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class LocalAdsShuffler : public engine::Behaviour {
public:
    std::vector<std::string> AdsImages;     // sprite names of the pictures
    std::vector<std::string> linksAndroid;  // store link of each picture
    std::vector<std::string> linkIOS;       // kept for another platform's build

    void start() override;

    void LoadAD();
    void ClickADs();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    int numberAD = 0;
};

// Opens the privacy-policy page, a setting of the game ("privacyPolicyUrl").
class privacy : public engine::Behaviour {
public:
    void clickPrivacy();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

// Marks a screen that shuffles ads; it has no behaviour of its own.
class AdsShufflingScript : public engine::Behaviour {
public:
    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
