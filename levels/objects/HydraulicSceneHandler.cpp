/*
 * Plays one prediction round against a press. The start draws the object and the sides of the two
 * options; a pick records the answer and brings up the press button; that button runs a rise and a
 * strike as chained tweens, with the breaking done at the moment of impact. The verdict runs on
 * its own timer, not from the strike, so the tween times and the delay of Check have to be kept in
 * step.
 */
#include "levels/objects/HydraulicSceneHandler.h"

#include "game/LevelFlow.h"
#include "game/SaveKeys.h"
#include "levels/objects/AnswerSlots.h"
#include "platform/core/EntityTweens.h"
#include "platform/store/SettingsStore.h"

namespace morsela {

using namespace engine;

namespace {
SettingsStore& store() { return *World::active().services.settings; }

constexpr int kAxisY = 1;
constexpr int kLastProgress = 16;  // the stored value runs 0..16

// The sound sources of an object in order: its own, then those of its direct children.
std::vector<SoundSource*> soundSources(Entity& e) {
    std::vector<SoundSource*> sources;
    if (SoundSource* own = e.get<SoundSource>()) sources.push_back(own);
    for (size_t i = 0; i < e.childCount(); ++i)
        if (SoundSource* s = e.child(i)->get<SoundSource>()) sources.push_back(s);
    return sources;
}
}  // namespace

void HydraulicSceneHandler::start() {
    beginLevel(8);
    tweenLocalPosition(*Press, glm::vec3(0.0f), 1.0f).ease(Ease::OutBack);
    Shake* found = world().findBehaviour<Shake>();
    // This replaces whatever reference the scene data gave. Without a Shake in the scene it is
    // empty, and the strike goes ahead without a tremble.
    shake = found ? Ref<Shake>::to(*found) : Ref<Shake>();
    Randomizer();
    // The upper bound is exclusive, so the index is valid as long as the list has at least one
    // object.
    mainCounter = world().random().range(0, int(mainObjects.size()));
    activeObject = mainObjects[mainCounter].ob;
    correctName = mainObjects[mainCounter].option;
    activeObject->setActive(true);
    // The sides depend on rand, so Randomizer must have run before this.
    SwapButtons();
}

void HydraulicSceneHandler::Randomizer() { rand = world().random().range(0, 2); }

void HydraulicSceneHandler::SwapButtons() { objects::SwapButtons(*this); }

// The name is matched against the names of the options in the slots and later against correctName,
// so all three must use the same text.
void HydraulicSceneHandler::OnColorButtonClicked(const std::string& name) {
    mainButton->setActive(true);
    objects::recordPick(*this, name);
}

// Rise for a second, then one of three strikes: A crushes the object, B (the iron rods, as deep
// as A) and C (stopped higher by a hard object) break the press instead.
void HydraulicSceneHandler::OnMainButtonClicked() {
    // With the button hidden, one pick leads to one strike and one scheduled verdict.
    mainButton->setActive(false);
    const bool crushes = correctName == "Yes";
    // Depth and outcome are chosen separately. With the answer "No", "ironrods" still gets -3 but
    // goes on to BreakHydraulic, while any other object stops the press at -2.
    const float depth = crushes || activeObject->name == "ironrods" ? -3.0f : -2.0f;
    tweenLocalAxis(*Press, kAxisY, 1.0f, 1.0f).ease(Ease::Linear).onComplete([this, crushes, depth] {
        tweenLocalAxis(*Press, kAxisY, depth, 0.15f).ease(Ease::Linear).onComplete([this, crushes] {
            if (shake) shake->start = true;
            if (crushes) BreakObject();
            else BreakHydraulic();
        });
    });
    // Impact comes at 1.15 s, after the 1 s rise and the 0.15 s strike, which leaves 2.85 s to
    // watch the pieces before the verdict.
    invoke("Check", 4.0f);
}

// The first sound found is played, be it the object's own or a child's; "Juicer" adds the second
// if there is one. Pieces start to move only when their bodies stop being kinematic.
void HydraulicSceneHandler::BreakObject() {
    const std::vector<SoundSource*> sounds = soundSources(*activeObject);
    if (!sounds.empty()) {
        sounds[0]->play();
        if (activeObject->name == "Juicer" && sounds.size() > 1) sounds[1]->play();
    }
    for (size_t i = 0; i < activeObject->childCount(); ++i) {
        Entity* piece = activeObject->child(i);
        // The bodies of "plates" sit one level deeper, so its children are treated as groups and
        // their children are released.
        if (activeObject->name == "plates")
            for (size_t j = 0; j < piece->childCount(); ++j) objects::release(piece->child(j));
        else objects::release(piece);
    }
}

void HydraulicSceneHandler::BreakHydraulic() {
    if (SoundSource* sound = Press->get<SoundSource>()) sound->play();
    Entity* parts = Press->child(0);
    // The null test is part of the loop condition, so a press without children plays its sound and
    // releases nothing.
    for (size_t i = 0; parts && i < parts->childCount(); ++i) objects::release(parts->child(i));
}

// The answer is right when it names what the press really did, so a correct "No" wins although the
// press breaks.
void HydraulicSceneHandler::Check() { objects::judge(*this, userSelected == correctName, 3.0f); }
void HydraulicSceneHandler::Win() { objects::Win(*this); }
void HydraulicSceneHandler::Lose() { objects::Lose(*this); }

void HydraulicSceneHandler::SceneReload() {
    // The saved value is one past the drawn index and wraps after the fixed limit, whatever the
    // length of mainObjects: drawing 4 saves 5, and drawing 16 saves 0.
    mainCounter = mainCounter < kLastProgress ? mainCounter + 1 : 0;
    store().setInt(keys::Hydraulic.name, mainCounter);
    handOffAfter(8);
}

// These names are the keys for each entry of mainObjects in scene data, so renaming one means
// changing the scenes as well.
const std::vector<FieldInfo>& HydraulicSceneHandler::MainObject::Fields() {
    static const std::vector<FieldInfo> fields{field("ob", &MainObject::ob), field("option", &MainObject::option)};
    return fields;
}

const BehaviourType& HydraulicSceneHandler::Type() {
    using H = HydraulicSceneHandler;
    // The drawn object, the slot contents and the answers are left out of the field list because
    // they are set during play.
    static const auto type = BehaviourType::make<H>(
        "HydraulicSceneHandler",
        {field("mainObjects", &H::mainObjects), field("Press", &H::Press), field("Yes", &H::Yes), field("No", &H::No),
         field("LeftButton", &H::LeftButton), field("RightButton", &H::RightButton), field("tick", &H::tick),
         field("tick1", &H::tick1), field("cross", &H::cross), field("cross1", &H::cross1),
         field("mainButton", &H::mainButton), field("shake", &H::shake), field("ConfettiFx", &H::ConfettiFx),
         field("winSfx", &H::winSfx), field("loseSfx", &H::loseSfx)},
        {operation("Randomizer", &H::Randomizer), operation("SwapButtons", &H::SwapButtons),
         operation("OnColorButtonClicked", &H::OnColorButtonClicked),
         operation("OnMainButtonClicked", &H::OnMainButtonClicked), operation("BreakObject", &H::BreakObject),
         operation("BreakHydraulic", &H::BreakHydraulic), operation("Check", &H::Check), operation("Win", &H::Win),
         operation("Lose", &H::Lose), operation("SceneReload", &H::SceneReload)});
    return type;
}

}  // namespace morsela
