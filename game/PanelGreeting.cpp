#include "game/PanelGreeting.h"

#include "game/GameManager.h"
#include "platform/lang/Lang.h"

namespace morsela {

using namespace engine;

void PanelGreeting::onEnable() {
    TextLabel* label = entity().get<TextLabel>();
    if (!label) return;
    const bool won = !GameManager::i || GameManager::i->lastVerdictWon;
    label->textId = won ? winText : loseText;
    if (world().services.strings) label->text = world().services.strings->text(label->textId);
}

const BehaviourType& PanelGreeting::Type() {
    static const auto type = BehaviourType::make<PanelGreeting>(
        "PanelGreeting", {field("winText", &PanelGreeting::winText), field("loseText", &PanelGreeting::loseText)}, {});
    return type;
}

}  // namespace morsela
