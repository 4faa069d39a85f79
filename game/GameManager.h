// GameManager: the one persistent holder of the game's state — win and lose counts, levels
// finished, the level being played — shown on the score panel, which lives on its entity.
//
// It arrives with the first load of scene "0" and survives every later load; a copy brought by
// a later load of scene "0" removes itself. Levels reach it through GameManager::i only:
//
//   GameManager::i->Wins();                  // right answer: flash the tick, count it, store it
//   startRoutine(GameManager::i->LostDecrement(5));   // the rope level's reward
//   GameManager::i->showResult("It was ORANGE!", false);  // the verdict in words (game/Results.h)
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/ColourNames.h"
#include "platform/core/World.h"

namespace morsela {

class GameManager : public engine::Behaviour {
public:
    // The live instance.
    static engine::Ref<GameManager> i;
    // The level stored under "Scene", or 0 (a fresh install) when the value names no level.
    static int storedLevel(const engine::SettingsStore& store);

    bool isFirstTime = false;  // until the first loading sequence of the run has finished
    int loseCounter = 0;       // mirrors "Lose"; never negative
    int winCounter = 0;        // mirrors "Win"
    int sceneName = 1;         // level being played, or the one to load after the loading screen
    int levelCounter = 0;      // levels finished over all runs; mirrors "MorselaLevel"; shown + 1
    engine::Ref<engine::TextLabel> Level;
    engine::Ref<engine::TextLabel> Win;
    engine::Ref<engine::TextLabel> Lose;
    engine::Ref<engine::Entity> scorePanel;
    engine::Ref<engine::UIImage> winImage;
    engine::Ref<engine::UIImage> loseImage;
    engine::Ref<engine::Entity> minus;  // template of one minus marker (MinusScript)
    engine::Ref<engine::Entity> minusParent;
    // The verdict in words: a pill over the level's question, under the panel, until the next
    // scene loads. Green after a right answer, red after a wrong one.
    engine::Ref<engine::Entity> resultLine;
    engine::Ref<engine::TextLabel> resultText;
    engine::Ref<engine::UIImage> resultIcon;  // a tick or a cross in a white badge
    ColourNames colourNames;
    int counter = 0;             // hand-offs since the run started; not stored
    bool lastVerdictWon = true;  // the last level's verdict: a right answer or a prize; not stored
    int minusCounter = 0;        // markers spawned by the running penalty
    // What this visit of the running scene plays from (see progressPlayed in LevelFlow.h); not
    // stored. playedVisit is the World::sceneLoads count of that visit.
    uint64_t playedVisit = 0;
    std::vector<std::pair<std::string, int>> playedFrom;

    void onCreate() override;
    void start() override;
    void update() override;

    void Wins();
    void Lost();
    void LevelInc();
    void SceneUpdate();
    // Shows `text` on the result line until the next scene load.
    void showResult(const std::string& text, bool right);
    // The text on the result line, or "" when none is shown.
    std::string resultShown() const;
    // Takes `dec` lose points off (never below 0) with a burst of five minus markers; runs as a
    // routine of the caller: startRoutine(GameManager::i->LostDecrement(dec)).
    engine::Routine LostDecrement(int dec);
    // One link of the marker chain; each link starts the next until five markers are out.
    engine::Routine InstantiateMinus();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    // Green or red flash and a little pop of a score icon, back to black after a second.
    void flash(engine::Entity& icon, glm::vec4 colour);
    uint64_t resultVisit_ = 0;  // the scene load the shown result belongs to
};

}  // namespace morsela
