// The levels a run can start at (--level N [--variant K]) and the progress key each keeps.
//
//   const LevelEntry* level = findLevel(13);            // nullptr: no such level
//   int value = 0;
//   std::string fault = levelVariant(*level, "knife", value);   // "" or one line of what exists
//   options.readOverrides.push_back({level->progressKey, value});   // before Runtime::start
//   startAtLevel(*level);                               // after Runtime::start, before its first frame
//
// Scene "0" is the loading screen; 1 to 15 are the levels. A level's variants are the values of
// its progress key, the key its handler reads at its start and steps after its verdict; scene
// 1's key "New" picks its round (hold: press and hold, knife: the knife). Levels that draw their
// round at random have none. The counts are those of the scene files, checked by a test that
// plays each level from its last variant and sees the key wrap to 0.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

struct LevelEntry {
    int scene = 0;
    std::string progressKey;         // "" when the level has no variants
    std::vector<std::string> names;  // one per value of the key, in order: "0", "1"... or scene 1's round names
};

const std::vector<LevelEntry>& levelTable();
const LevelEntry* findLevel(int scene);
// "" and the key's value for `text`, or one line saying what the level's variants are.
std::string levelVariant(const LevelEntry& level, const std::string& text, int& value);
// One line listing every level, for an unknown --level.
std::string levelList();

// Makes the running game look as if a hand-off had brought it to `level`: the loading
// screen's first sequence counts as played. (The variant is a read override of the level's
// progress key, RuntimeOptions::readOverrides, so nothing of the saved progress changes
// before the level writes it.)
void startAtLevel(const LevelEntry& level);

}  // namespace morsela
