/*
 * Draws a colour, takes the player's pick, then lets a held pointer collect balls until the round
 * can be judged. The index in a ball's name ties everything together: it selects the board's
 * child, the blob in Blend and the target in BlendPos, so all of these must keep the same order.
 * update() starts one PlayAnimation() routine per well-named ball, and these run side by side
 * while further balls are taken. counter2 alone decides when Check() is called.
 */
#include "levels/colour/HoneyBallHandler.h"

#include <charconv>

#include "game/LevelFlow.h"
#include "levels/colour/ColourRound.h"
#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace morsela {

using namespace engine;

namespace {
constexpr int kScene = 11;
constexpr float kBallShrinkSeconds = 0.25f;
constexpr int kBlendStep = 2;  // weight added each frame while a blob squashes
constexpr float kGrowSeconds = 0.5f;
constexpr float kJumpPower = 1.0f;
constexpr float kJumpSeconds = 1.0f;

Entity* board(World& world) { return world.findByName("Board"); }

// The index a ball's name gives, or -1 when its name is no decimal number.
int indexFromName(const std::string& name) {
    int value = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The whole name must be consumed, so "12" gives 12 but "3a" gives -1, as do an empty name and
    // a number too large for int. A name such as "-4" parses to -4, which the caller's test for a
    // negative index also turns away.
    return error == std::errc() && end == name.data() + name.size() ? value : -1;
}
}  // namespace

const std::vector<FieldInfo>& HoneyBallHandler::MaterialsClass1::Fields() {
    static const std::vector<FieldInfo> fields{field("mat1", &MaterialsClass1::mat1),
                                               field("colorName", &MaterialsClass1::colorName)};
    return fields;
}

void HoneyBallHandler::start() {
    beginLevel(kScene);
    // Set before SetMaterial(), whose loop over blobs and marks runs up to limit.
    limit = int(Blend.size());
    mainMat = world().random().range(0, int(correct.size()));
    SetMaterial();
    SwapButtonNames();
}

void HoneyBallHandler::SetMaterial() {
    if (mainMat >= int(mat1.size())) return;
    const MaterialRef& colour = mat1[size_t(mainMat)].mat1;
    Entity* marks = board(world());
    for (int i = 0; i < limit; ++i) {
        colour::setFirstMaterial(Blend[size_t(i)].get(), colour);
        Entity* mark = marks ? marks->child(size_t(i)) : nullptr;
        // The marks get their colour up front; update() later only has to enable the image of the
        // ball taken.
        if (UIImage* sprite = mark ? mark->get<UIImage>() : nullptr; sprite && colour) sprite->color = colour->color;
    }
    correctName = mat1[size_t(mainMat)].colorName;
}

void HoneyBallHandler::SwapButtonNames() { colour::SwapButtonNames(*this); }
void HoneyBallHandler::NonCorrectRandomizer() { colour::NonCorrectRandomizer(*this); }

// The colliders wait for this click, so a colour has been picked by the time the balls can be
// swept up.
void HoneyBallHandler::OnColorButtonClicked(const std::string& name) {
    ColliderOn();
    colour::recordPick(*this, name);
}

void HoneyBallHandler::ColliderOn() {
    for (Ref<Entity>& ball : Balls)
        if (Collider* c = ball ? ball->get<Collider>() : nullptr) c->enabled = true;
}

// A held pointer takes the ball under it, once; the round is judged in the frame the last
// of `limit` balls is taken.
void HoneyBallHandler::update() {
    const PointerState* pointer = world().services.pointer;
    if (pointer && pointer->held && world().services.pick) {
        Entity* hit = world().services.pick(pointer->position);
        if (hit && hit->tag == "Ball") {
            if (SoundSource* sound = hit->get<SoundSource>()) {
                sound->setPitch(world().random().range(1.0f, 1.5f));
                sound->play();
            }
            // Counted before the name is parsed, so a badly named ball still brings the round
            // nearer its end.
            ++counter2;
            // The pointer stays held over many frames; without this the same ball could be hit
            // again in the next one and counted twice.
            if (Collider* c = hit->get<Collider>()) c->enabled = false;
            counter = indexFromName(hit->name);
            if (counter < 0) {
                warn("honey balls: the ball \"" + hit->name + "\" is not named by its index");
            } else {
                Entity* marks = board(world());
                if (Entity* mark = marks ? marks->child(size_t(counter)) : nullptr)
                    if (UIImage* sprite = mark->get<UIImage>()) sprite->enabled = true;
                // The index goes in as an argument because the counter field is overwritten by the
                // next ball while this routine is still running.
                startRoutine(PlayAnimation(Ref<Entity>(hit->id()), counter));
                MoveBlend(counter);
            }
        }
    }
    if (counter2 == limit) {
        // Steps past limit so that the equality holds for one frame only: with 5 blobs the fifth
        // ball makes 5, this makes 6, and Check() is not called again.
        ++counter2;
        Check();
    }
}

// Needs c to be zero or more, which update() has checked; an index past the end gives an empty
// blob, and the loop then just runs out its frames.
Routine HoneyBallHandler::PlayAnimation(Ref<Entity> o, int c) {
    if (o) tweenScale(*o, glm::vec3(0.0f), kBallShrinkSeconds);
    Ref<Entity> blob = c < int(Blend.size()) ? Blend[size_t(c)] : Ref<Entity>();
    // The weights are 0, 2, ... 100, one a frame for 51 frames. The blob is looked up anew on each
    // pass since it may have gone between frames.
    for (int j = 0; j <= 101; j += kBlendStep) {
        if (DeformableMesh* mesh = blob ? blob->get<DeformableMesh>() : nullptr) mesh->blendWeight = float(j);
        co_await nextFrame();
    }
}

// Growth and jump start together, so the blob is at full scale halfway through its one-second
// flight. If either the blob or its target is missing, neither starts.
void HoneyBallHandler::MoveBlend(int c) {
    if (c >= int(Blend.size()) || c >= int(BlendPos.size()) || !Blend[size_t(c)] || !BlendPos[size_t(c)]) return;
    Entity& blob = *Blend[size_t(c)];
    tweenScale(blob, glm::vec3(1.0f), kGrowSeconds);
    jumpTo(blob, BlendPos[size_t(c)]->worldPosition(), kJumpPower, 1, kJumpSeconds);
}

void HoneyBallHandler::Check() { colour::Check(*this); }
void HoneyBallHandler::Win() { colour::Win(*this); }
void HoneyBallHandler::Lose() { colour::Lose(*this, loseFx); }

// The can fell off the table: the loss is already counted (DestroyCan); the player sees it,
// with a cross on the colour picked, if any, and the colour that was in the honey.
void HoneyBallHandler::CanFell() {
    if (Entity* picked = colour::pickedOption(userSelected, left.get(), right.get())) {
        const bool pickedRight = userSelected == correctName;
        // A cross is shown even when the colour was right, since the fallen can has lost the
        // round; being right only selects which of the two cross objects is used.
        colour::fillMarks(pickedRight ? cross.get() : cross1.get(), nullptr, picked, false);
    }
    results::canFell(world(), correctName);
}

void HoneyBallHandler::SceneReload() { handOffAfter(kScene); }

const BehaviourType& HoneyBallHandler::Type() {
    using H = HoneyBallHandler;
    static const auto type = BehaviourType::make<H>(
        "HoneyBallHandler",
        colour::roundFields<H>({field("BlendPos", &H::BlendPos), field("Blend", &H::Blend), field("Balls", &H::Balls),
                                field("mat1", &H::mat1), field("mainMat", &H::mainMat), field("loseFx", &H::loseFx)}),
        colour::roundOperations<H>({operation("SetMaterial", &H::SetMaterial), operation("ColliderOn", &H::ColliderOn),
                                    operation("CanFell", &H::CanFell)}));
    return type;
}

}  // namespace morsela
