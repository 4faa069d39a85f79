/*
 * Opens and closes the pause panel and turns its taps into changes of the player's settings. The
 * settings are not copied here: each toggle reads the present value, writes the opposite through
 * PlayerSettings and calls refresh, which draws the rows from the values as they now stand. Open
 * and Resume keep the panel's visibility and its pause reason in step.
 */
#include "game/PausePanel.h"

#include <algorithm>

#include "game/Language.h"
#include "game/PlayerSettings.h"
#include "platform/lang/Lang.h"

namespace morsela {

using namespace engine;

// Lets toggleSound, which is no member, reach the panel; it can be empty, so it is checked before
// use.
Ref<PausePanel> PausePanel::i;

namespace {

// A row that is on wears the game's green; one that is off, a quiet grey-lilac.
constexpr Color kOn{0.231f, 0.820f, 0.435f, 1.0f};   // #3BD16F
constexpr Color kOff{0.659f, 0.620f, 0.741f, 1.0f};  // #A89EBD

// A row or label that is not set is skipped, so the other half still updates.
void show(Ref<UIImage>& row, Ref<TextLabel>& state, const World& world, bool on) {
    if (UIImage* image = row.get()) image->color = on ? kOn : kOff;
    if (TextLabel* label = state.get()) showText(*label, world, on ? "pause.on" : "pause.off");
}

}  // namespace

void PausePanel::onCreate() {
    // The copy that a later visit of the loading scene brings goes with its GameManager.
    if (!i) i = Ref<PausePanel>::to(*this);
}

void PausePanel::start() {
    // Comes before refresh, so the rows and the mark already show a kept mute.
    applyKeptSound(world());
    if (Entity* p = panel.get()) p->setActive(false);
    refresh();
}

// The mark should be active exactly when sound is off, so equal values mean it is out of date.
// Testing first means setActive is called only on a change.
void PausePanel::update() {
    // The mark follows the mixer wherever the change came from (--mute, the M key).
    if (Entity* mark = soundOffMark.get(); mark && mark->activeSelf() == soundOn(world()))
        mark->setActive(!soundOn(world()));
}

void PausePanel::Open() {
    Entity* p = panel.get();
    // Without a panel the game must not be paused, since Resume would return early and never lift
    // the pause.
    if (!p || p->activeSelf()) return;
    refresh();
    p->setActive(true);
    world().services.setPaused(PauseReason::panel, true);
}

void PausePanel::Resume() {
    Entity* p = panel.get();
    // A panel that is already closed has no pause of its own to lift; only PauseReason::panel is
    // touched here.
    if (!p || !p->activeSelf()) return;
    p->setActive(false);
    world().services.setPaused(PauseReason::panel, false);
}

void PausePanel::ToggleSound() {
    // The present state comes from the mixer, so in a run muted by --mute the first tap turns
    // sound on.
    setSoundOn(world(), !soundOn(world()));
    refresh();
}

void PausePanel::ToggleMusic() {
    setMusicOn(world(), !musicOn(world()));
    refresh();
}

void PausePanel::ToggleColourNames() {
    setColourNamesOn(world(), !colourNamesOn(world()));
    refresh();
}

void PausePanel::NextLanguage() {
    const std::vector<LanguageChoice> choices = languageChoices(world());
    // The fallback to index 0 below needs at least one choice.
    if (choices.empty()) return;
    const std::string now = currentLanguage(world());
    auto at = std::find_if(choices.begin(), choices.end(), [&](const LanguageChoice& c) { return c.code == now; });
    // With three languages, index 2 goes to (2 + 1) % 3 = 0. A current code that is not in the
    // list also leads to the first.
    const size_t next = at == choices.end() ? 0 : (size_t(at - choices.begin()) + 1) % choices.size();
    chooseLanguage(world(), choices[next].code);
    refresh();
}

void PausePanel::refresh() {
    World& w = world();
    show(soundRow, soundState, w, soundOn(w));
    show(musicRow, musicState, w, musicOn(w));
    show(namesRow, namesState, w, colourNamesOn(w));
    // If no choice has the current code, the label keeps the text it had.
    if (TextLabel* label = languageName.get()) {
        const std::string code = currentLanguage(w);
        for (const LanguageChoice& c : languageChoices(w))
            if (c.code == code) label->text = c.name;
    }
    if (Entity* mark = soundOffMark.get()) mark->setActive(!soundOn(w));
}

// Works without a panel too: the setting is changed first, and the refresh follows only if there
// is something to redraw.
void toggleSound(World& world) {
    setSoundOn(world, !soundOn(world));
    if (PausePanel* p = PausePanel::i.get()) p->refresh();
}

const BehaviourType& PausePanel::Type() {
    static const auto type = BehaviourType::make<PausePanel>(
        "PausePanel",
        {field("panel", &PausePanel::panel), field("soundOffMark", &PausePanel::soundOffMark),
         field("soundRow", &PausePanel::soundRow), field("musicRow", &PausePanel::musicRow),
         field("namesRow", &PausePanel::namesRow), field("soundState", &PausePanel::soundState),
         field("musicState", &PausePanel::musicState), field("namesState", &PausePanel::namesState),
         field("languageName", &PausePanel::languageName)},
        {operation("Open", &PausePanel::Open), operation("Resume", &PausePanel::Resume),
         operation("ToggleSound", &PausePanel::ToggleSound), operation("ToggleMusic", &PausePanel::ToggleMusic),
         operation("ToggleColourNames", &PausePanel::ToggleColourNames), operation("NextLanguage", &PausePanel::NextLanguage)});
    return type;
}

}  // namespace morsela
