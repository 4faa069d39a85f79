/*
 * Picks one of three text ids and shows it on the label of its own entity; an entity without a
 * TextLabel is left alone.
 */
#include "game/PanelGreeting.h"

#include "game/GameManager.h"
#include "game/Language.h"

namespace morsela {

using namespace engine;

namespace {
void show(Behaviour& greeting, const std::string& textId) {
    if (TextLabel* label = greeting.entity().get<TextLabel>()) showText(*label, greeting.world(), textId);
}
}  // namespace

void PanelGreeting::onEnable() {
    // Without a GameManager there is no verdict to read, and the winning text is shown.
    const bool won = !GameManager::i || GameManager::i->lastVerdictWon;
    show(*this, won ? winText : loseText);
}

// Holds until the panel is next enabled, when onEnable chooses by the verdict again.
void PanelGreeting::RewardEarned() { show(*this, rewardText); }

const BehaviourType& PanelGreeting::Type() {
    static const auto type = BehaviourType::make<PanelGreeting>(
        "PanelGreeting",
        {field("winText", &PanelGreeting::winText), field("loseText", &PanelGreeting::loseText),
         field("rewardText", &PanelGreeting::rewardText)},
        {operation("RewardEarned", &PanelGreeting::RewardEarned)});
    return type;
}

}  // namespace morsela
