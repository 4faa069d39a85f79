/*
 * Runs the sponge round as a small state machine driven by the physics step. start selects the
 * variant and resets the counter, a colour pick shows the press control, and OnPress merely sets
 * isPressed. From then on fixedUpdate does the work: blendCounter is the single clock that sets
 * the mesh weights, the start of the spray, the growth of the column and the moment the round is
 * passed to colour::finishPress. Verdict and hand-off use the shared colour:: helpers.
 */
#include "levels/colour/SpongeSceneHandler.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/colour/ColourRound.h"
#include "platform/core/Log.h"

namespace morsela {

using namespace engine;

namespace {
constexpr int kScene = 4;
const char* const kProgressKey = keys::SpongeColor.name;
constexpr int kSprayAt = 50;         // counter value at which the spray starts
constexpr int kColumnAfter = 60;     // the column grows once the counter is past this
constexpr float kColumnFull = 0.3f;  // local scale y at which the column stops growing
constexpr float kColumnStep = 0.02f;
}  // namespace

const std::vector<FieldInfo>& SpongeSceneHandler::Mat::Fields() {
    static const std::vector<FieldInfo> fields{field("mat", &Mat::mat), field("colorName", &Mat::colorName)};
    return fields;
}

void SpongeSceneHandler::start() {
    beginLevel(kScene);
    mainMat = progressIndex(kProgressKey, int(mat.size()));
    log(std::to_string(mainMat));
    // isPressed is a registered field, so it is cleared here whatever value the scene gave it;
    // otherwise the squeeze could begin before a press.
    isPressed = false;
    blendCounter = 0;
    SetMaterial();
    SwapButtonNames();
}

void SpongeSceneHandler::SetMaterial() {
    // An index past the records leaves material, spray colour and correctName as they were.
    if (mainMat >= int(mat.size())) return;
    water = mat[size_t(mainMat)].mat;
    colour::setFirstMaterial(waterObject ? waterObject->child(0) : nullptr, water);
    // Takes just the red, green and blue of the material and sets alpha to 1, so a see-through
    // liquid still gives an opaque spray.
    if (waterParticles && water) waterParticles->setStartColor(glm::vec4(glm::vec3(water->color), 1.0f));
    correctName = mat[size_t(mainMat)].colorName;
}

void SpongeSceneHandler::SwapButtonNames() { colour::SwapButtonNames(*this); }
void SpongeSceneHandler::NonCorrectRandomizer() { colour::NonCorrectRandomizer(*this); }

void SpongeSceneHandler::OnColorButtonClicked(const std::string& name) {
    colour::showRevealControl(mainButton.get());
    colour::recordPick(*this, name);
}

void SpongeSceneHandler::OnPress() {
    isPressed = true;
    if (mainButton) mainButton->setActive(false);
}

// The squeeze, one physics step at a time: the meshes always show the counter (0 until the
// press, 101 after the verdict); the spray starts at step 25 and the column grows from step 31
// for as long as it is still short of full.
void SpongeSceneHandler::fixedUpdate() {
    // Written before the counter moves, so the meshes trail it by one step: on the step that goes
    // from 48 to 50 and starts the spray they still show 48.
    if (Blend) Blend->blendWeight = float(blendCounter);
    if (Blend1) Blend1->blendWeight = float(blendCounter);
    if (!isPressed) return;
    if (blendCounter < 100) {
        // The equality tests on 50 and 100 rely on starting at 0 and stepping by 2. A step of 3
        // would go from 48 to 51 and from 99 to 102, missing both.
        blendCounter += 2;
        if (blendCounter == kSprayAt && waterParticles) waterParticles->play();
        // Counters 62 to 100 give twenty steps, enough for 0.4 of growth, so a column that starts
        // at zero has time to reach 0.3.
        if (blendCounter > kColumnAfter && waterObject && waterObject->localScale.y < kColumnFull) {
            // The isPlaying test keeps the sound from being restarted on each step of the growth.
            if (claySfx && !claySfx->isPlaying()) claySfx->play();
            if (Entity* liquid = waterObject->child(0)) liquid->setActive(true);
            waterObject->localScale.y += kColumnStep;
        }
    }
    if (blendCounter == 100) colour::finishPress(*this);
}

void SpongeSceneHandler::Check() { colour::Check(*this); }
void SpongeSceneHandler::Win() { colour::Win(*this); }
void SpongeSceneHandler::Lose() { colour::Lose(*this, loseSfx); }

// Progress moves over the same count that start reads it with, one variant for each colour record.
void SpongeSceneHandler::SceneReload() { colour::advanceAndHandOffAfter(mainMat, kProgressKey, int(mat.size()), kScene); }

const BehaviourType& SpongeSceneHandler::Type() {
    using H = SpongeSceneHandler;
    static const auto type = BehaviourType::make<H>(
        "SpongeSceneHandler",
        colour::roundFields<H>({field("mat", &H::mat), field("water", &H::water), field("waterObject", &H::waterObject),
                                field("Blend", &H::Blend), field("Blend1", &H::Blend1), field("mainButton", &H::mainButton),
                                field("isPressed", &H::isPressed), field("left", &H::left), field("right", &H::right),
                                field("waterParticles", &H::waterParticles), field("loseSfx", &H::loseSfx),
                                field("claySfx", &H::claySfx)}),
        colour::roundOperations<H>({operation("SetMaterial", &H::SetMaterial), operation("OnPress", &H::OnPress)}));
    return type;
}

}  // namespace morsela
