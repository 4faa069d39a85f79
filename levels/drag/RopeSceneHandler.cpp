/*
 * Sets up three plates with differently named objects and random numbers, lets the player pick one
 * of three cords, and delivers the chosen plate's object once a cord's drag calls Complete.
 * onCreate has to run before start: it draws rand1 and switches on the objects, and start then
 * finds the plate, its gift and its number from them. update turns pointer presses into a selected
 * cord through pick, which reads canClick and clears isDrag on the StringDrag behaviours. Complete
 * removes those drags and chains jump, backdrop fade, reward and spin into ReloadScene.
 */
#include "levels/drag/RopeSceneHandler.h"

#include <string>

#include "game/GameManager.h"
#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/drag/StringDrag.h"
#include "platform/core/EntityTweens.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

SettingsStore& store() { return *World::active().services.settings; }

void setColour(Entity* e, Color c) {
    if (MeshRenderer* mesh = e ? e->get<MeshRenderer>() : nullptr) mesh->instanceMaterial(0).color = c;
}

// A missing mesh or material yields transparent black, which sameColour does not take for white,
// so pick leaves such an object alone.
Color colourOf(Entity* e) {
    MeshRenderer* mesh = e ? e->get<MeshRenderer>() : nullptr;
    if (!mesh || mesh->materials.empty() || !mesh->materials[0]) return Color(0.0f);
    return mesh->materials[0]->color;
}

// Compares the squared distance over all four channels, alpha included; 1e-10 squared means a
// distance of 0.00001, which absorbs rounding but no visible difference.
bool sameColour(Color a, Color b) {
    const Color d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

StringDrag* dragOf(const Ref<Entity>& rope) { return rope ? rope->behaviour<StringDrag>() : nullptr; }

// Null when the rope, its StringDrag or the drag's scalable object is absent; setColour accepts
// that null, so callers can chain the two without a test.
Entity* scalableOf(const Ref<Entity>& rope) {
    StringDrag* drag = dragOf(rope);
    return drag ? drag->scalableObject.get() : nullptr;
}

// Child `index` of the holder, by the name its object goes by.
Entity* candidate(const Ref<Entity>& holder, int index) { return holder ? holder->child(size_t(index)) : nullptr; }
std::string nameOf(Entity* e) { return e ? e->name : std::string(); }

}  // namespace

// ---- creation: the plate that comes up, the numbers and the objects ------------------------

void RopeSceneHandler::onCreate() {
    beginLevel(14);
    Randomizer();
    RandomizerLostDecrement();
    firstClick = false;
    for (const Ref<Entity>& rope : ropes) setColour(scalableOf(rope), kWhite);
    for (const Ref<Entity>& plate : plates) {
        if (!plate) continue;
        setColour(plate->child(1), kWhite);
        setColour(plate->child(0), kWhite);
    }
    RandomObjectsInPlates();
}

// Never the plate of the last visit.
void RopeSceneHandler::Randomizer() {
    // Draws 0, 1 or 2 until it differs from the stored value: after a visit with 1, another 1 is
    // thrown away and 0 or 2 is kept. The result is stored at once, so leaving the level early
    // still counts as a visit.
    do { rand1 = world().random().range(0, 3); } while (rand1 == storedProgress(keys::Random.name));
    store().setInt(keys::Random.name, rand1);
}

void RopeSceneHandler::RandomizerLostDecrement() {
    // The upper bounds are exclusive, so the numbers run from 5 to 14, 7 to 19 and 10 to 24.
    t1c = world().random().range(5, 15);
    t2c = world().random().range(7, 20);
    t3c = world().random().range(10, 25);
}

// The order matters: RandomPos2 compares with object1, and RandomPos3 with both object1 and
// object2.
void RopeSceneHandler::RandomObjectsInPlates() {
    RandomPos1();
    RandomPos2();
    RandomPos3();
}

// Three plates, three differently named objects, whatever order each holder lists them in.
void RopeSceneHandler::RandomPos1() {
    object1 = world().random().range(0, 9);
    if (Entity* e = candidate(positions[0], object1)) e->setActive(true);
}

void RopeSceneHandler::RandomPos2() {
    const std::string first = nameOf(candidate(positions[0], object1));
    // Names are compared, not indexes, because the same index may stand for different objects in
    // two holders. The loop ends only on a name other than the first, so this holder must offer
    // one.
    do { object2 = world().random().range(0, 9); } while (nameOf(candidate(positions[1], object2)) == first);
    if (Entity* e = candidate(positions[1], object2)) e->setActive(true);
}

void RopeSceneHandler::RandomPos3() {
    const std::string first = nameOf(candidate(positions[0], object1));
    const std::string second = nameOf(candidate(positions[1], object2));
    std::string name;
    // Needs a holder with at least one name besides the two already taken, as the loop runs until
    // it draws one.
    do {
        object3 = world().random().range(0, 9);
        name = nameOf(candidate(positions[2], object3));
    } while (name == second || name == first);
    if (Entity* e = candidate(positions[2], object3)) e->setActive(true);
}

// ---- start: the chosen plate, its prize and its number -------------------------------------

void RopeSceneHandler::start() {
    // rand1 was drawn in onCreate. Here it picks the plate whose children supply the rope, the
    // moving part and the number label.
    Entity* plate = plates[rand1].get();
    if (!plate) return;
    objectToPull = Ref<Entity>::to(*plate);
    if (Entity* rope = plate->child(0)) ropeScale = Ref<Entity>::to(*rope);
    if (Entity* moving = plate->child(1)) platePos = Ref<Entity>::to(*moving);
    // The gift is recognised by being active among the holder's nine children, so the others must
    // be inactive; if several were active, the last would win.
    if (Entity* holder = platePos ? platePos->child(0) : nullptr)
        for (size_t i = 0; i < 9; ++i)
            if (Entity* c = holder->child(i); c && c->activeSelf()) gift = Ref<Entity>::to(*c);
    if (t1) t1->text = std::to_string(t1c);
    if (t2) t2->text = std::to_string(t2c);
    if (t3) t3->text = std::to_string(t3c);
    Entity* label = plate->child(2) ? plate->child(2)->child(0) : nullptr;
    label = label ? label->child(0) : nullptr;
    // Read after the three labels are filled, so a plate whose label is one of them yields this
    // visit's number. The text must begin with a number, because std::stoi throws otherwise.
    if (TextLabel* text = label ? label->get<TextLabel>() : nullptr) loseDec = std::stoi(text->text);
}

// ---- picking a cord ------------------------------------------------------------------------

void RopeSceneHandler::update() {
    const PointerState* pointer = world().services.pointer;
    if (pointer && pointer->pressed && world().services.pick)
        if (Entity* hit = world().services.pick(pointer->position)) {
            firstClick = true;
            // Tries the hit against each cord in turn; the name test inside pick lets at most one
            // of the three calls act.
            pick(*hit, 0, 1, 2);
            pick(*hit, 1, 0, 2);
            pick(*hit, 2, 0, 1);
        }
    // The picked cord straightens, 5 a frame.
    if (firstClick && selectedObject) {
        DeformableMesh* mesh = selectedObject->get<DeformableMesh>();
        // A cord at 100 needs twenty frames to reach 0, and the frame after that clears
        // firstClick, which stops the work until the next hit.
        if (mesh && mesh->blendWeight > 0.0f) mesh->blendWeight -= 5.0f;
        else firstClick = false;
    }
}

// Makes cord k the selected one and puts the other two back to white, fully deformed and not
// dragging. It changes nothing unless the hit bears the name of cord k, may be clicked, and both
// other ropes still have their StringDrag; that check is also why dragOf can be dereferenced in
// the loop.
bool RopeSceneHandler::pick(Entity& hit, int k, int other1, int other2) {
    static const char* const kNames[] = {"Rope1", "Rope2", "Rope3"};
    StringDrag* drag = hit.behaviour<StringDrag>();
    if (hit.name != kNames[k] || !drag || !drag->canClick || !dragOf(ropes[other1]) || !dragOf(ropes[other2])) return false;
    if (clickSfx) clickSfx->play();
    if (Entity* cord = drag->scalableObject.get()) selectedObject = Ref<Entity>::to(*cord);
    for (int other : {other1, other2}) {
        Entity* cord = scalableOf(ropes[other]);
        setColour(cord, kWhite);
        if (DeformableMesh* mesh = cord ? cord->get<DeformableMesh>() : nullptr) mesh->blendWeight = 100.0f;
        dragOf(ropes[other])->isDrag = false;
    }
    // Only a white cord turns green, so one that already has another colour keeps it when picked
    // again.
    if (sameColour(colourOf(selectedObject.get()), kWhite)) setColour(selectedObject.get(), kGreen);
    return true;
}

// ---- the pull is done ----------------------------------------------------------------------

void RopeSceneHandler::Complete() {
    // Called from a cord's drag; what follows belongs to the level, not to the cords it ends.
    World::CallScope scope(world(), this);
    // With the drags gone pick refuses each hit, so no cord can be chosen while the prize is on
    // its way.
    for (const Ref<Entity>& rope : ropes)
        if (StringDrag* drag = dragOf(rope)) world().destroyBehaviour(*drag);
    if (!gift || !finalPos) return;
    // Keeping the world position lets the jump start from where the gift lies on the plate;
    // without it the gift would snap to a place relative to its new parent.
    gift->setParent(finalPos.get(), /*keepWorld=*/true);
    jumpTo(*gift, finalPos->worldPosition(), 1.0f, 1, 1.0f).onComplete([this] {
        // Held in a lambda because it has two ways in: after the backdrop's quarter-second fade,
        // or straight away when there is no backdrop.
        auto reward = [this] {
            startRoutine(GameManager::i->LostDecrement(loseDec));
            if (finalFx) {
                finalFx->play();
                if (SoundSource* sound = finalFx.entity()->get<SoundSource>()) sound->play();
            }
            if (finalPos)
                tweenLocalRotation(*finalPos, {0.0f, 360.0f, 0.0f}, 1.0f, RotateMode::Beyond360)
                    .ease(Ease::Linear)
                    .loops(4, LoopType::Incremental)
                    .onComplete([this] { startRoutine(ReloadScene()); });
        };
        if (Entity* overlay = bg.entity()) tweenImageAlpha(*overlay, 0.8f, 0.25f).onComplete(reward);
        else reward();
    });
}

Routine RopeSceneHandler::ReloadScene() {
    // The pause follows the spin, so with a backdrop the hand-off is called about 7.25 seconds
    // after Complete: 1 for the jump, 0.25 for the fade, 4 for the turns and 2 here.
    co_await wait(2.0f);
    handOffAfter(14);
}

const BehaviourType& RopeSceneHandler::Type() {
    using H = RopeSceneHandler;
    // Values such as rand1, gift and loseDec are not listed as fields, because onCreate and start
    // work them out on each visit.
    static const auto type = BehaviourType::make<H>(
        "RopeSceneHandler",
        {field("t1", &H::t1), field("t2", &H::t2), field("t3", &H::t3), field("bg", &H::bg), field("finalPos", &H::finalPos),
         field("origin", &H::origin), field("positions", &H::positions), field("ropes", &H::ropes),
         field("plates", &H::plates), field("finalFx", &H::finalFx), field("clickSfx", &H::clickSfx)},
        {operation("Complete", &H::Complete), operation("Randomizer", &H::Randomizer),
         operation("RandomizerLostDecrement", &H::RandomizerLostDecrement),
         operation("RandomObjectsInPlates", &H::RandomObjectsInPlates), operation("RandomPos1", &H::RandomPos1),
         operation("RandomPos2", &H::RandomPos2), operation("RandomPos3", &H::RandomPos3)});
    return type;
}

}  // namespace morsela
