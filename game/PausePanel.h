// PausePanel: the pause button on the score panel and the panel it opens over the paused game —
// Sound, Music, Colour names, Language and Resume. Lives on the persistent GameManager entity.
//
// Open holds the game still (PauseReason::panel: no game time, tweens, physics, routines or
// sound) and Resume lets it go; the panel's backdrop takes every tap, so none reaches the level
// underneath. Each toggle is kept at once (game/PlayerSettings.h); Language cycles through the
// languages of the content, each named in its own words. The small mark on the pause button
// says that the sound is off.
#pragma once

#include "platform/core/World.h"

namespace morsela {

class PausePanel : public engine::Behaviour {
public:
    static engine::Ref<PausePanel> i;

    engine::Ref<engine::Entity> panel;         // hidden until Open
    engine::Ref<engine::Entity> soundOffMark;  // on the pause button, shown while muted
    engine::Ref<engine::UIImage> soundRow;
    engine::Ref<engine::UIImage> musicRow;
    engine::Ref<engine::UIImage> namesRow;
    engine::Ref<engine::TextLabel> soundState;  // "ON" / "OFF"
    engine::Ref<engine::TextLabel> musicState;
    engine::Ref<engine::TextLabel> namesState;
    engine::Ref<engine::TextLabel> languageName;

    void onCreate() override;
    void start() override;
    void update() override;

    void Open();
    void Resume();
    void ToggleSound();
    void ToggleMusic();
    void ToggleColourNames();
    void NextLanguage();

    // Shows every setting as it stands (a change from elsewhere: the M key).
    void refresh();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

// The window's M key: Sound on or off, kept, and shown on the panel and the pause button.
void toggleSound(engine::World& world);

}  // namespace morsela
