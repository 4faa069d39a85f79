// The player's language: the choice a settings panel offers, and where it is kept.
//
//   for (const morsela::LanguageChoice& c : morsela::languageChoices(world()))
//       addRow(c.name, c.code == morsela::currentLanguage(world()));   // "Deutsch", "日本語" ...
//   morsela::chooseLanguage(world(), "de");   // every label shows German at once, and next run
//
// The runtime picks the language before the first scene loads: --lang, else the choice kept
// under kLanguageKey, else the system's language, else English (platform/lang/Lang.h).
#pragma once

#include <string>
#include <vector>

#include "game/SaveKeys.h"
#include "platform/core/World.h"

namespace morsela {

// Where the choice is kept (listed with every other saved key in game/SaveKeys.h).
inline constexpr const char* kLanguageKey = keys::Language.name;

struct LanguageChoice {
    std::string code;  // "pt-BR"
    std::string name;  // in its own words: "Português (Brasil)"
};

// Every language the content has texts for, in the order of their codes.
std::vector<LanguageChoice> languageChoices(const engine::World& world);
std::string currentLanguage(const engine::World& world);
// Switches to `code` and keeps the choice; false for a code the content has no texts for.
bool chooseLanguage(engine::World& world, const std::string& code);

// Shows the text `id` on `label` in the language in use. The id stays on the label, so a later
// language change relabels it along with every other.
void showText(engine::TextLabel& label, const engine::World& world, const std::string& id);

}  // namespace morsela
