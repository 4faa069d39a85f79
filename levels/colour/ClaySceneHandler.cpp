/*
 * Runs a round whose reveal is driven by how long the player holds. The start reads the saved
 * variant, paints the clay and lays out the answers; a pick then makes the press available, held
 * frames raise blendCounter, and at 100 the shared colour round takes over for the verdict and the
 * hand-off. ClayPressScript reads the handler's pick, counter and hold state to decide which
 * presses to pass on and when to show its hint.
 */
#include "levels/colour/ClaySceneHandler.h"

#include <algorithm>

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/colour/ColourRound.h"

namespace morsela {

using namespace engine;

namespace {
constexpr int kScene = 7;
const char* const kProgressKey = keys::Clay.name;
}  // namespace

const std::vector<FieldInfo>& ClaySceneHandler::Mat::Fields() {
    static const std::vector<FieldInfo> fields{field("mat", &Mat::mat), field("colorName", &Mat::colorName)};
    return fields;
}

const std::vector<FieldInfo>& ClaySceneHandler::Mat1::Fields() {
    static const std::vector<FieldInfo> fields{field("mat", &Mat1::mat)};
    return fields;
}

// The shortest of the three bounds counts, so an index below it is valid in both lists: 5 records
// of `mat` and 4 of `mat1` give 4 variants.
int ClaySceneHandler::variants() const { return std::min({kVariants, int(mat.size()), int(mat1.size())}); }

void ClaySceneHandler::start() {
    beginLevel(kScene);
    counter = 0;
    mainMat = progressIndex(kProgressKey, variants());
    isPressed = false;
    blendCounter = 0;
    // Order matters: SetMaterial needs mainMat and sets correctName, by which SwapButtonNames
    // tells the right option from the wrong ones.
    SetMaterial();
    SwapButtonNames();
}

// Slot 1 of the clay takes the hidden colour, slot 0 the same variant's other material.
void ClaySceneHandler::SetMaterial() {
    // Also covers empty lists: with 0 variants nothing is indexed and correctName stays as it was.
    if (mainMat >= variants()) return;
    MeshRenderer* clay = Blend ? Blend.entity()->get<MeshRenderer>() : nullptr;
    if (clay) {
        tempArr = clay->materials;
        // Both slots are written below, so a renderer with fewer materials is widened first; slots
        // past the second keep theirs.
        if (tempArr.size() < 2) tempArr.resize(2);
        tempArr[0] = mat1[size_t(mainMat)].mat;
        tempArr[1] = mat[size_t(mainMat)].mat;
        clay->materials = tempArr;
    }
    correctName = mat[size_t(mainMat)].colorName;
}

void ClaySceneHandler::SwapButtonNames() { colour::SwapButtonNames(*this); }
void ClaySceneHandler::NonCorrectRandomizer() { colour::NonCorrectRandomizer(*this); }

void ClaySceneHandler::OnColorButtonClicked(const std::string& name) {
    colour::showRevealControl(mainButton.get());
    colour::recordPick(*this, name);
}

// Only the first press event of a hold counts; the rest wait for a release.
void ClaySceneHandler::OnPress() {
    if (counter++ != 0) return;
    // Hidden from the first press on; later presses of a paused squeeze come in through
    // ClayPressScript.
    if (mainButton) mainButton->setActive(false);
    isPressed = true;
    if (claySfx) claySfx->play();
}

void ClaySceneHandler::OnRelease() {
    counter = 0;
    isPressed = false;
    if (claySfx) claySfx->pause();
}

// The clay always shows the counter; it moves on only in frames of a hold, so fifty held
// frames judge, and from then on the clay stays at 101.
void ClaySceneHandler::update() {
    // Written before the step, so the mesh trails the counter by one update: it shows 98 in the
    // frame that judges and 101 in the next.
    if (Blend) Blend->blendWeight = float(blendCounter);
    if (!isPressed) return;
    // Steps of 2 from 0 land exactly on 100, which the equality test below relies on. finishPress
    // then sets 101, which neither test matches, so the round is judged once.
    if (blendCounter < 100) blendCounter += 2;
    if (blendCounter == 100) colour::finishPress(*this);
}

void ClaySceneHandler::Check() { colour::Check(*this); }
void ClaySceneHandler::Win() { colour::Win(*this); }
void ClaySceneHandler::Lose() { colour::Lose(*this, loseSfx); }

// Check invokes this by its operation name, after its delay.
void ClaySceneHandler::SceneReload() { colour::advanceAndHandOffAfter(mainMat, kProgressKey, variants(), kScene); }

const BehaviourType& ClaySceneHandler::Type() {
    using H = ClaySceneHandler;
    static const auto type = BehaviourType::make<H>(
        "ClaySceneHandler",
        colour::roundFields<H>({field("mat", &H::mat), field("mat1", &H::mat1), field("Blend", &H::Blend),
                                field("mainButton", &H::mainButton), field("isPressed", &H::isPressed), field("left", &H::left),
                                field("right", &H::right), field("loseSfx", &H::loseSfx), field("claySfx", &H::claySfx)}),
        colour::roundOperations<H>({operation("SetMaterial", &H::SetMaterial), operation("OnPress", &H::OnPress),
                                    operation("OnRelease", &H::OnRelease)}));
    return type;
}

// ---- ClayPressScript -------------------------------------------------------------------------

void ClayPressScript::update() {
    Entity* shown = hint.get();
    if (!shown || !h) return;
    // Let go at 40, the hint shows; at 0 the squeeze has not begun and at 101 it is over, so it
    // stays hidden.
    const bool paused = !h->isPressed && h->blendCounter > 0 && h->blendCounter < 100;
    if (shown->activeSelf() != paused) shown->setActive(paused);
}

// From the pick until the squeeze is over.
void ClayPressScript::OnPress() {
    // The counter rests at 101 after the verdict, so a late press cannot start the clay sound
    // again.
    if (h && !h->userSelected.empty() && h->blendCounter <= 100) h->OnPress();
}

void ClayPressScript::OnRelease() {
    // Passed on without conditions, because the handler takes a new press only after a release has
    // reset its counter.
    if (h) h->OnRelease();
}

const BehaviourType& ClayPressScript::Type() {
    using P = ClayPressScript;
    static const auto type =
        BehaviourType::make<P>("ClayPressScript", {field("h", &P::h), field("hint", &P::hint)},
                               {operation("OnPress", &P::OnPress), operation("OnRelease", &P::OnRelease)});
    return type;
}

}  // namespace morsela
