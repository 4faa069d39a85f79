// Every key the game keeps in the settings store, written once: its type, what an absent key
// reads as, the values the game writes and who owns it. Code names a key through these only:
//
//   store.setInt(keys::Win.name, winCounter);              // the game flow's own key
//   mainMat = progressIndex(keys::Orbeez.name, variants);  // a level's progress key
//   for (const keys::Key& key : keys::all()) ...           // the whole list (tests, tools)
//
// A level's progress key holds the index of the variant it plays next, 0 to `max` (one less
// than the variants of its scene file), and wraps to 0 after the last. The range is what the
// game writes; a stored value outside it (an edited file, shortened content) is read safely
// where it is used (LevelFlow.h, GameManager::storedLevel).
#pragma once

#include <climits>
#include <vector>

namespace morsela::keys {

enum class Type { Int, String };
enum class Owner { GameFlow, Ads, Level };

struct Key {
    const char* name;  // "" for a family of keys named by scene data (see RewardUnlock)
    Type type;
    int min;  // the values the game writes (0 and 0 for a String); an absent key reads as 0 (or "")
    int max;
    Owner owner;
    int scene;  // the scene whose behaviour writes it, or -1 for the persistent GameManager and AdsHandler
    const char* holds;
};

inline constexpr int kUnbounded = INT_MAX;

// The game flow (game/).
inline constexpr Key Win{"Win", Type::Int, 0, kUnbounded, Owner::GameFlow, -1, "right answers over all runs"};
inline constexpr Key Lose{
    "Lose", Type::Int, 0, kUnbounded, Owner::GameFlow, -1, "wrong answers over all runs, less the rope level's reward"};
inline constexpr Key Scene{
    "Scene", Type::Int, 0, 15, Owner::GameFlow, -1, "the level last started (0 until the first one starts)"};
inline constexpr Key MorselaLevel{"MorselaLevel", Type::Int, 0, kUnbounded, Owner::GameFlow, -1, "levels finished"};
inline constexpr Key Val{
    "val", Type::Int, 0, 1, Owner::GameFlow, 0, "1 once the first loading sequence of a fresh install has played"};
// The player's settings (the pause panel, the M key). Absent reads as 0, the default.
inline constexpr Key Mute{"settings.mute", Type::Int, 0, 1, Owner::GameFlow, -1, "1 when the player turned the sound off"};
inline constexpr Key MusicOff{
    "settings.music_off", Type::Int, 0, 1, Owner::GameFlow, -1, "1 when the player turned the music off"};
inline constexpr Key ColourNames{"settings.colour_names",
                                 Type::Int,
                                 0,
                                 1,
                                 Owner::GameFlow,
                                 -1,
                                 "1 when colour swatches and answers show their colour's name"};
// Absent: --lang, else the system's language, else English (game/Language.h).
inline constexpr Key Language{"settings.language",
                              Type::String,
                              0,
                              0,
                              Owner::GameFlow,
                              -1,
                              "the code of the language the player chose: \"de\", \"pt-BR\""};
// First-time hints (game/GestureHint.h): 1 once the player has done the gesture the level's hand
// shows; absent until then, and the hand shows on every visit.
inline constexpr Key HintHoldCut{"settings.hint_hold_cut",
                                 Type::Int,
                                 0,
                                 1,
                                 Owner::GameFlow,
                                 1,
                                 "1 once the player has held the cut button of scene 1's press-and-hold variant"};
inline constexpr Key HintMerge{
    "settings.hint_merge", Type::Int, 0, 1, Owner::GameFlow, 6, "1 once the player has dragged one ball onto the other"};
inline constexpr Key HintSquish{"settings.hint_squish",
                                Type::Int,
                                0,
                                1,
                                Owner::GameFlow,
                                7,
                                "1 once the player has held the button that squishes the clay"};
inline constexpr Key HintSweep{
    "settings.hint_sweep", Type::Int, 0, 1, Owner::GameFlow, 11, "1 once the player has swept over the honey balls"};
inline constexpr Key HintRope{
    "settings.hint_rope", Type::Int, 0, 1, Owner::GameFlow, 14, "1 once the player has pulled a rope"};
inline constexpr Key HintSwipe{
    "settings.hint_swipe", Type::Int, 0, 1, Owner::GameFlow, 13, "1 once the player has swiped the ball up"};

// The ads (ads/).
inline constexpr Key AdsCount{
    "AdsCount", Type::Int, 0, kUnbounded, Owner::Ads, -1, "shuffled interstitials shown; its parity picks the network"};
inline constexpr Key AdsNumber{"AdsNumber", Type::Int, 0, 2, Owner::Ads, 0, "the house advertisement shown last"};
// One key per unlock button: the name its RewardedVideoAdsSingle's `rewardUniqID` gives.
inline constexpr Key RewardUnlock{
    "", Type::String, 0, 0, Owner::Ads, -1, "kWatched once the button's rewarded video was watched to the end"};
inline constexpr const char* kWatched = "Watched";

// The levels (levels/<group>/), by scene.
inline constexpr Key New{"New", Type::Int, 0, 1, Owner::Level, 1, "scene 1's variant next: 0 press-and-hold, 1 knife"};
inline constexpr Key MorselaNew{"morselaNew", Type::Int, 0, 3, Owner::Level, 1, "press-and-hold variant's object root"};
inline constexpr Key Morsela{"morsela", Type::Int, 0, 9, Owner::Level, 1, "knife variant's object root"};
inline constexpr Key CatchTheGlass{"CatchTheGlass", Type::Int, 0, 4, Owner::Level, 2, "glass colour set"};
inline constexpr Key GuessTheColor{"GuessTheColor", Type::Int, 0, 4, Owner::Level, 3, "colour round"};
inline constexpr Key SpongeColor{"SpongeColor", Type::Int, 0, 5, Owner::Level, 4, "colour round"};
inline constexpr Key ColorMerge{"ColorMerge", Type::Int, 0, 6, Owner::Level, 6, "colour round"};
inline constexpr Key Clay{"Clay", Type::Int, 0, 4, Owner::Level, 7, "colour round"};
inline constexpr Key Hydraulic{
    "Hydraulic", Type::Int, 0, 16, Owner::Level, 8, "written at the hand-off, never read: the object is drawn at random"};
inline constexpr Key PopIt{"PopIt", Type::Int, 0, 3, Owner::Level, 9, "pop-it toy"};
inline constexpr Key Orbeez{"Orbeez", Type::Int, 0, 6, Owner::Level, 10, "colour round"};
inline constexpr Key SoapCutting{"SoapCutting", Type::Int, 0, 2, Owner::Level, 12, "soap bar"};
inline constexpr Key Random{
    "Random", Type::Int, 0, 2, Owner::Level, 14, "the plate that came up last visit, kept off the next one"};
inline constexpr Key Box{"Box", Type::Int, 0, 18, Owner::Level, 15, "question"};

// Every key above, the game flow's first.
const std::vector<Key>& all();
// The key of that name, or nullptr (a RewardUnlock key is not found by name).
const Key* find(const char* name);

}  // namespace morsela::keys
