// The music channel of the audio engine: one loop under everything, ducked under jingles.
// Its level moves on the game clock in update(), so it stands still while the game is paused.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace engine {

void AudioEngine::playMusic(std::string_view soundName, float volume) {
    assert(isOpen() && "AudioEngine::playMusic needs open() first");
    stop(music_.voice);
    music_.voice = {};
    music_.level = 0.0f;
    music_.volume = volume;
    music_.sound = bank_.indexOf(soundName);
    // The voice starts in an update, once its samples are made.
    if (music_.sound < 0) reportUnknown(soundName);
}

void AudioEngine::setMusicOn(bool on) { music_.on = on; }

AudioEngine::MusicState AudioEngine::musicState() const {
    MusicState state;
    const Voice* voice = live(music_.voice);
    if (!voice) return state;
    state.started = true;
    state.sounding = !voice->paused && !allPaused_;
    state.gain = voice->volume;
    state.position = float(voice->position);
    state.voice = music_.voice;
    return state;
}

bool AudioEngine::jingleSounding() const {
    for (const Voice& voice : voices_)
        if (voice.sound >= 0 && !voice.paused && bank_.isJingle(voice.sound)) return true;
    return false;
}

void AudioEngine::updateMusic(float dt) {
    if (music_.sound < 0) return;
    if (!live(music_.voice)) {
        if (!music_.on) return;
        // A device needs the samples: a piece of the loop each update until it is whole.
        if (backend_->playsSamples() && !bank_.renderSome(music_.sound, kMusicRenderPerUpdate)) return;
        music_.level = 0.0f;
        music_.voice = play(bank_.nameOf(music_.sound), 0.0f, 1.0f, true);
        if (music_.voice.isNull()) return;
    }
    const float target = !music_.on ? 0.0f : jingleSounding() ? kMusicDucked : 1.0f;
    // Down quickly, so a jingle is heard clear from its start; back up gently.
    const float down = (1.0f - kMusicDucked) / kMusicDuckSeconds * dt;
    const float up = dt / kMusicFadeSeconds;
    if (music_.level > target) music_.level = std::max(target, music_.level - down);
    else music_.level = std::min(target, music_.level + up);
    setVolume(music_.voice, music_.volume * music_.level);
    // Faded right out, it waits where it is; switched on again it goes on from there.
    if (music_.level <= 0.0f && !music_.on) pause(music_.voice);
    else resume(music_.voice);
}

}  // namespace engine
