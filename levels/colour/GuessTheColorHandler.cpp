/*
 * Plays a two-choice colour round whose stages are gated by flags. start() chooses the variant,
 * paints the hidden mesh and keeps its name in correctName; a colour click records the player's
 * choice; OnPress() sets isPressed, which lets update() advance blendCounter until the shared
 * finishing code is called. Most of the round's logic sits in the colour helpers, which receive
 * the whole handler and work on its public fields.
 */
#include "levels/colour/GuessTheColorHandler.h"

#include <algorithm>

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/colour/ColourRound.h"

namespace morsela {

using namespace engine;

namespace {
constexpr int kScene = 3;
const char* const kProgressKey = keys::GuessTheColor.name;
}  // namespace

const std::vector<FieldInfo>& GuessTheColorHandler::Mat::Fields() {
    static const std::vector<FieldInfo> fields{field("mat", &Mat::mat), field("colorName", &Mat::colorName)};
    return fields;
}

// The cycle shrinks to the records present: 3 in the list give 3, while 8 still give 5. start()
// and SceneReload() must use the same count so that the progress index keeps fitting the list.
int GuessTheColorHandler::variants() const { return std::min(kVariants, int(mat.size())); }

void GuessTheColorHandler::start() {
    beginLevel(kScene);
    mainMat = progressIndex(kProgressKey, variants());
    isPressed = false;
    blendCounter = 0;
    SetMaterial();
    SwapButtonNames();
}

void GuessTheColorHandler::SetMaterial() {
    // Covers an empty list, for which variants() is 0: the mesh and correctName then stay as they
    // were.
    if (mainMat >= int(mat.size())) return;
    colour::setFirstMaterial(blend1 ? blend1.entity() : nullptr, mat[size_t(mainMat)].mat);
    correctName = mat[size_t(mainMat)].colorName;
}

void GuessTheColorHandler::SwapButtonNames() { colour::SwapButtonNames(*this); }
void GuessTheColorHandler::NonCorrectRandomizer() { colour::NonCorrectRandomizer(*this); }

void GuessTheColorHandler::OnColorButtonClicked(const std::string& name) {
    colour::showRevealControl(mainButton.get());
    colour::recordPick(*this, name);
}

void GuessTheColorHandler::OnPress() {
    if (mainButton) mainButton->setActive(false);
    isPressed = true;
    if (claySfx) claySfx->play();
}

// The press: weights 0, 2, ... 98 reach the mesh in fifty frames, and the frame in which the
// counter reaches 100 judges.
void GuessTheColorHandler::update() {
    if (!isPressed) return;
    if (Blend) Blend->blendWeight = float(blendCounter);
    // The step must land on 100 exactly because the next test is for equality: 98 becomes 100,
    // whereas a step of 3 would pass from 99 to 102 and miss it.
    if (blendCounter < 100) blendCounter += 2;
    if (blendCounter == 100) colour::finishPress(*this);
}

void GuessTheColorHandler::Check() { colour::Check(*this); }
void GuessTheColorHandler::Win() { colour::Win(*this); }
void GuessTheColorHandler::Lose() { colour::Lose(*this, loseSfx); }

void GuessTheColorHandler::SceneReload() { colour::advanceAndHandOffAfter(mainMat, kProgressKey, variants(), kScene); }

const BehaviourType& GuessTheColorHandler::Type() {
    using H = GuessTheColorHandler;
    static const auto type = BehaviourType::make<H>(
        "GuessTheColorHandler",
        colour::roundFields<H>({field("mat", &H::mat), field("Blend", &H::Blend), field("blend1", &H::blend1),
                                field("mainButton", &H::mainButton), field("isPressed", &H::isPressed), field("left", &H::left),
                                field("right", &H::right), field("loseSfx", &H::loseSfx), field("claySfx", &H::claySfx)}),
        colour::roundOperations<H>({operation("SetMaterial", &H::SetMaterial), operation("OnPress", &H::OnPress)}));
    return type;
}

}  // namespace morsela
