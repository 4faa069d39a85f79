/*
 * Plays a colour round in which a button press squashes an object, swaps it for its final form and
 * releases the coloured balls. A colour click reveals the button, the button starts PlayBlend(),
 * and that routine schedules Check() once the balls are loose. SoundBball finds the handler at
 * start and plays the handler's ballSfx when its entity hits a ball, so the sound source is shared
 * through OrbeezHandler.
 */
#include "levels/colour/OrbeezHandler.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/colour/ColourRound.h"

namespace morsela {

using namespace engine;

namespace {
constexpr int kScene = 10;
const char* const kProgressKey = keys::Orbeez.name;
constexpr int kVariants = 7;
// Must divide 100, as the reveal waits for i to equal 100: a step of 7 would stop at 98 and never
// release the balls.
constexpr int kBlendStep = 5;        // weight added each frame of the reveal
constexpr float kCheckDelay = 1.0f;  // seconds from the balls' release to the verdict
}  // namespace

const std::vector<FieldInfo>& OrbeezHandler::MaterialsClass1::Fields() {
    static const std::vector<FieldInfo> fields{field("mat1", &MaterialsClass1::mat1),
                                               field("colorName", &MaterialsClass1::colorName)};
    return fields;
}

void OrbeezHandler::start() {
    beginLevel(kScene);
    mainMat = progressIndex(kProgressKey, kVariants);
    SetMaterial();
    SwapButtonNames();
}

void OrbeezHandler::SetMaterial() {
    // kVariants is fixed and not cut to the list, so the index can lie beyond a short mat1; the
    // balls and correctName are then left alone.
    if (mainMat >= int(mat1.size())) return;
    const MaterialRef& colour = mat1[size_t(mainMat)].mat1;
    for (Ref<Entity>& ball : Balls) colour::setFirstMaterial(ball.get(), colour);
    correctName = mat1[size_t(mainMat)].colorName;
}

void OrbeezHandler::SwapButtonNames() { colour::SwapButtonNames(*this); }
void OrbeezHandler::NonCorrectRandomizer() { colour::NonCorrectRandomizer(*this); }

void OrbeezHandler::OnColorButtonClicked(const std::string& name) {
    colour::showRevealControl(mainButton.get());
    colour::recordPick(*this, name);
}

void OrbeezHandler::MainButtonClicked() {
    if (mainButton) mainButton->setActive(false);
    startRoutine(PlayBlend());
}

// One step of 5 a frame while the object is still short of 100; at 100 it gives way to its
// final form and the balls fall free.
Routine OrbeezHandler::PlayBlend() {
    for (int i = 0; i <= 100; i += kBlendStep) {
        DeformableMesh* mesh = Blend ? Blend->get<DeformableMesh>() : nullptr;
        // Skips the frame wait too, so the rest of the loop runs out at once. A second run that
        // finds the weight already at 100 therefore ends without scheduling another Check().
        if (!mesh || mesh->blendWeight >= 100.0f) continue;
        mesh->blendWeight = float(i);
        if (i == 100) {
            Blend->setActive(false);
            if (final) final->setActive(true);
            // The balls stay kinematic until now, so physics cannot move them while the object is
            // still being squashed.
            for (Ref<Entity>& ball : Balls)
                if (RigidBody* body = ball ? ball->get<RigidBody>() : nullptr) body->isKinematic = false;
            invoke("Check", kCheckDelay);
        }
        co_await nextFrame();
    }
}

void OrbeezHandler::Check() { colour::Check(*this); }
void OrbeezHandler::Win() { colour::Win(*this); }
void OrbeezHandler::Lose() { colour::Lose(*this, loseFx); }

void OrbeezHandler::SceneReload() { colour::advanceAndHandOffAfter(mainMat, kProgressKey, kVariants, kScene); }

const BehaviourType& OrbeezHandler::Type() {
    using H = OrbeezHandler;
    static const auto type = BehaviourType::make<H>(
        "OrbeezHandler",
        colour::roundFields<H>({field("Blend", &H::Blend), field("Balls", &H::Balls), field("mat1", &H::mat1),
                                field("mainMat", &H::mainMat), field("final", &H::final), field("loseFx", &H::loseFx),
                                field("mainButton", &H::mainButton), field("ballSfx", &H::ballSfx)}),
        colour::roundOperations<H>(
            {operation("SetMaterial", &H::SetMaterial), operation("MainButtonClicked", &H::MainButtonClicked)}));
    return type;
}

// ---- SoundBball ------------------------------------------------------------------------------

void SoundBball::start() {
    // Looked up once; if no handler is found, h stays empty and collisions are silent.
    if (OrbeezHandler* found = world().findBehaviour<OrbeezHandler>()) h = Ref<OrbeezHandler>::to(*found);
}

void SoundBball::onCollisionEnter(Entity& other) {
    // Matches the entity's name, not its tag, so a ball that is renamed no longer makes a sound.
    if (other.name != "Ball" || !h || !h->ballSfx) return;
    // The source is shared, so each hit sets a new random pitch on it just before playing.
    h->ballSfx->setPitch(world().random().range(1.0f, 2.0f));
    h->ballSfx->play();
}

const BehaviourType& SoundBball::Type() {
    static const auto type = BehaviourType::make<SoundBball>("SoundBball", {}, {});
    return type;
}

}  // namespace morsela
