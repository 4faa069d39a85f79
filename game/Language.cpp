/*
 * Passes language requests on to the world's string tables and language service and keeps no state
 * itself. Listing and choosing assert that their service exists, while currentLanguage and
 * showText also work without string tables.
 */
#include "game/Language.h"

#include <cassert>

#include "platform/lang/Lang.h"

namespace morsela {

std::vector<LanguageChoice> languageChoices(const engine::World& world) {
    assert(world.services.strings && "languages are offered in a running game, which has string tables");
    std::vector<LanguageChoice> out;
    const engine::Strings& strings = *world.services.strings;
    for (const std::string& code : strings.codes()) out.push_back({code, strings.table(code)->name});
    return out;
}

std::string currentLanguage(const engine::World& world) {
    return world.services.strings ? world.services.strings->language() : std::string("en");
}

bool chooseLanguage(engine::World& world, const std::string& code) {
    assert(world.services.setLanguage && "a language is chosen in a running game");
    return world.services.setLanguage(code);
}

void showText(engine::TextLabel& label, const engine::World& world, const std::string& id) {
    // Set even when there are no tables; the label's visible text then stays as it was.
    label.textId = id;
    if (world.services.strings) label.text = world.services.strings->text(id);
}

}  // namespace morsela
