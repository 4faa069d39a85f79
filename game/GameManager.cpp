/*
 * Counts wins, losses and finished levels, writes each change to the settings store at once, and
 * copies the counts to the score panel every frame. The first instance created claims the static
 * i, and levels change the state through it. start() loads the stored counts, so it has to run
 * before the first verdict, or counts that began at 0 would replace the stored ones.
 */
#include "game/GameManager.h"
#include "game/LevelCycle.h"
#include "game/SaveKeys.h"

#include <algorithm>
#include <climits>

#include "platform/core/EntityTweens.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace morsela {

using namespace engine;

Ref<GameManager> GameManager::i;

namespace {
// Expects the world to have a settings store; ColourNames and GestureHint, by contrast, check for
// one.
SettingsStore& store(Behaviour& b) { return *b.world().services.settings; }
constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kRightPill{0.231f, 0.820f, 0.435f, 1.0f};  // #3BD16F
constexpr glm::vec4 kWrongPill{0.941f, 0.314f, 0.290f, 1.0f};  // #F0504A

// The game only ever stores counts of 0 or more; anything else was written by someone else.
int storedCount(const SettingsStore& s, const char* key) { return std::max(0, s.getInt(key)); }

// Counts stop at the largest int rather than wrap; the level count one short of it, because the
// panel shows it + 1.
void countOne(int& count, int largest = INT_MAX) {
    if (count < largest) ++count;
}
}  // namespace

int GameManager::storedLevel(const SettingsStore& store) {
    const int stored = store.getInt(keys::Scene.name);
    return stored >= kFirstLevel && stored <= kLastLevel ? stored : 0;
}

void GameManager::onCreate() {
    // Decided before i is assigned, since afterwards the first instance would look like a copy
    // too.
    const bool copy = bool(i);
    if (!copy) i = Ref<GameManager>::to(*this);
    entity().persistent = true;
    isFirstTime = true;
    if (copy) {
        // The copy that came with a later visit of the loading scene: it and its panel go,
        // hidden at once so the two panels are never seen together.
        entity().setActive(false);
        world().destroy(entityId());
    }
}

void GameManager::start() {
    counter = 0;
    minusCounter = 0;
    SettingsStore& s = store(*this);
    winCounter = storedCount(s, keys::Win.name);
    loseCounter = storedCount(s, keys::Lose.name);
    sceneName = storedLevel(s);
    // A stored INT_MAX has to be lowered here as well, because countOne only refuses to go further
    // up.
    levelCounter = std::min(storedCount(s, keys::MorselaLevel.name), INT_MAX - 1);
}

void GameManager::update() {
    colourNames.follow(world());
    // The panel survives scene loads, so a verdict would stay on it in the next level; a changed
    // load count is what takes it down.
    if (resultLine && resultLine->activeSelf() && resultVisit_ != world().sceneLoads()) resultLine->setActive(false);
    if (Level) Level->text = std::to_string(levelCounter + 1);
    if (Win) Win->text = std::to_string(winCounter);
    if (Lose) Lose->text = std::to_string(loseCounter);
}

void GameManager::flash(Entity& icon, glm::vec4 colour) {
    // The flash belongs to the panel, whichever level asked for it.
    World::CallScope scope(world(), this);
    // The callbacks hold a Ref instead of the plain reference, because the icon may be gone when
    // they run half a second later.
    Ref<Entity> target = Ref<Entity>::to(icon);
    tweenImageColor(icon, colour, 0.5f).onComplete([target] {
        if (target) tweenImageColor(*target, kBlack, 0.5f);
    });
    tweenScale(icon, glm::vec3(1.1f), 0.5f).onComplete([target] {
        if (target) tweenScale(*target, glm::vec3(1.0f), 0.5f);
    });
}

void GameManager::Wins() {
    if (Entity* icon = winImage.entity()) flash(*icon, kGreen);
    countOne(winCounter);
    lastVerdictWon = true;
    store(*this).setInt(keys::Win.name, winCounter);
}

void GameManager::Lost() {
    if (Entity* icon = loseImage.entity()) flash(*icon, kRed);
    countOne(loseCounter);
    lastVerdictWon = false;
    store(*this).setInt(keys::Lose.name, loseCounter);
}

void GameManager::showResult(const std::string& text, bool right) {
    if (!resultLine || !resultText) return;
    World::CallScope scope(world(), this);
    resultText->text = text;
    if (UIImage* pill = resultLine->get<UIImage>()) pill->color = right ? kRightPill : kWrongPill;
    if (resultIcon) {
        resultIcon->sprite = right ? "tick" : "cross";
        resultIcon->color = right ? kRightPill : kWrongPill;
    }
    resultLine->setActive(true);
    // update() compares this number every frame; left at an older visit, it would hide the new
    // verdict again at once.
    resultVisit_ = world().sceneLoads();
    // A verdict that follows within 0.35 s would otherwise leave two tweens scaling the same pill.
    // The kill comes before the new tween starts, or it would remove that one too.
    killAllTweens(*resultLine);
    resultLine->localScale = glm::vec3(0.6f);
    tweenScale(*resultLine, glm::vec3(1.0f), 0.35f).ease(Ease::OutBack);
}

// Asks for activeInHierarchy, so a line under a hidden parent counts as not shown.
std::string GameManager::resultShown() const {
    return resultLine && resultLine->activeInHierarchy() && resultText ? resultText->text : std::string();
}

void GameManager::LevelInc() {
    countOne(levelCounter, INT_MAX - 1);
    store(*this).setInt(keys::MorselaLevel.name, levelCounter);
}

// Stores sceneName as it stands, so callers set the field first; changing the field alone stores
// nothing.
void GameManager::SceneUpdate() { store(*this).setInt(keys::Scene.name, sceneName); }

Routine GameManager::LostDecrement(int dec) {
    // The chain runs on the game state, not on the caller, so it outlives the caller's scene.
    startRoutine(InstantiateMinus());
    lastVerdictWon = true;  // a prize
    co_await wait(1.0f);
    if (Entity* icon = loseImage.entity()) flash(*icon, kGreen);
    // Subtracts from the count as it is after the wait, so a loss counted during that second is
    // included. With 3 losses and a dec of 5 the result is 0, not -2.
    loseCounter = std::max(0, loseCounter - dec);
    store(*this).setInt(keys::Lose.name, loseCounter);
}

Routine GameManager::InstantiateMinus() {
    // The sixth link finds five counted, resets the counter for the next reward and ends the
    // chain. That is about 0.5 s in, so the count stored here is not yet reduced; LostDecrement
    // stores the reduced one after its 1 s wait.
    if (minusCounter >= 5) {
        minusCounter = 0;
        store(*this).setInt(keys::Lose.name, loseCounter);
        co_return;
    }
    // Counted before the wait and whether or not a marker can be spawned, so the chain also ends
    // when minus or minusParent is unset.
    ++minusCounter;
    co_await wait(0.1f);
    if (minus && minusParent) {
        // The copy is switched on here, so the template itself can stay inactive.
        if (Entity* marker = world().services.spawn(*minus, minusParent.get())) marker->setActive(true);
    }
    startRoutine(InstantiateMinus());
}

const BehaviourType& GameManager::Type() {
    // The counters are not among the fields, since start() fills them from the store.
    static const auto type = BehaviourType::make<GameManager>(
        "GameManager",
        {field("Level", &GameManager::Level), field("Win", &GameManager::Win), field("Lose", &GameManager::Lose),
         field("scorePanel", &GameManager::scorePanel), field("winImage", &GameManager::winImage),
         field("loseImage", &GameManager::loseImage), field("minus", &GameManager::minus),
         field("minusParent", &GameManager::minusParent), field("resultLine", &GameManager::resultLine),
         field("resultText", &GameManager::resultText), field("resultIcon", &GameManager::resultIcon)},
        {operation("Wins", &GameManager::Wins), operation("Lost", &GameManager::Lost),
         operation("LevelInc", &GameManager::LevelInc), operation("SceneUpdate", &GameManager::SceneUpdate)});
    return type;
}

}  // namespace morsela
