// Voices on the game's clock. The engine owns every voice's state; the backend only
// mirrors it, so a run without a device makes the same decisions as one with a device.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {
constexpr double kHalfSample = 0.5 / kSampleRate;
}

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine() { close(); }

void AudioEngine::open(SoundBank bank, const AudioSettings& settings) {
    assert(!backend_ && "AudioEngine::open was called twice; close() it first");
    assert(settings.voiceCount > 0 && "AudioSettings::voiceCount must allow at least one voice");
    bank_ = std::move(bank);
    std::string whyNot;
    if (!settings.forceSilent && settings.openDevice) backend_ = settings.openDevice(settings.voiceCount, whyNot);
    else if (!settings.forceSilent) whyNot = "this program was given no sound device to open";
    if (!backend_) {
        // Only a wanted device that fails is news; headless runs ask for silence.
        if (!settings.forceSilent) std::fprintf(stderr, "audio: sound is off: %s\n", whyNot.c_str());
        backend_ = makeSilentBackend(settings.recordStarts);
    }
    backend_->uploadSounds(bank_);
    voices_.assign(size_t(settings.voiceCount), Voice{});
    for (Voice& voice : voices_) voice.generation = 1;
    allPaused_ = false;
    setMuted(settings.mute);
}

void AudioEngine::close() {
    if (!backend_) return;
    stopAll();
    backend_.reset();
    voices_.clear();
    bank_.unload();
    unknownNames_.clear();
    music_ = {};
}

void AudioEngine::setClock(double gameSeconds) {
    if (backend_) backend_->setClock(gameSeconds);
}

const std::vector<SoundStart>* AudioEngine::recordedStarts() const {
    return backend_ ? backend_->recordedStarts() : nullptr;
}

const char* AudioEngine::backendName() const { return backend_ ? backend_->name() : "closed"; }

VoiceId AudioEngine::play(std::string_view soundName, float volume, float pitch, bool loop) {
    assert(isOpen() && "AudioEngine::play needs open() first");
    assert(pitch > 0.0f && "a voice's pitch must be above 0; 1 plays the sound as rendered");
    assert(volume >= 0.0f && "a voice's volume must not be negative");
    int sound = bank_.indexOf(soundName);
    if (sound < 0) {
        reportUnknown(soundName);
        return {};
    }
    int slot = freeSlot();
    if (slot < 0) return {};
    if (voices_[size_t(slot)].sound >= 0) release(slot);
    Voice& voice = voices_[size_t(slot)];
    voice.sound = sound;
    voice.position = 0.0f;
    voice.volume = volume;
    voice.pitch = pitch;
    voice.loop = loop;
    voice.paused = false;
    voice.startOrder = ++startCounter_;
    backend_->startVoice(slot, sound, volume, pitch, loop);
    if (allPaused_) backend_->pauseVoice(slot);
    return {std::uint32_t(slot), voice.generation};
}

VoiceId AudioEngine::playOrResume(VoiceId previous, std::string_view soundName, float volume, float pitch, bool loop) {
    Voice* voice = live(previous);
    bool same = voice && bank_.nameOf(voice->sound) == soundName;
    if (same && (voice->paused || (voice->loop && loop))) {
        setVolume(previous, volume);
        setPitch(previous, pitch);
        resume(previous);
        return previous;
    }
    stop(previous);
    return play(soundName, volume, pitch, loop);
}

void AudioEngine::stop(VoiceId id) {
    if (live(id)) release(int(id.index));
}

void AudioEngine::stopAll() {
    for (size_t slot = 0; slot < voices_.size(); ++slot) {
        if (voices_[slot].sound >= 0) release(int(slot));
    }
}

void AudioEngine::pause(VoiceId id) {
    Voice* voice = live(id);
    if (!voice || voice->paused) return;
    voice->paused = true;
    backend_->pauseVoice(int(id.index));
}

void AudioEngine::resume(VoiceId id) {
    Voice* voice = live(id);
    if (!voice || !voice->paused) return;
    voice->paused = false;
    if (!allPaused_) backend_->resumeVoice(int(id.index));
}

void AudioEngine::setPitch(VoiceId id, float pitch) {
    assert(pitch > 0.0f && "a voice's pitch must be above 0; 1 plays the sound as rendered");
    if (Voice* voice = live(id)) {
        voice->pitch = pitch;
        backend_->setVoicePitch(int(id.index), pitch);
    }
}

void AudioEngine::setVolume(VoiceId id, float volume) {
    assert(volume >= 0.0f && "a voice's volume must not be negative");
    if (Voice* voice = live(id)) {
        voice->volume = volume;
        backend_->setVoiceVolume(int(id.index), volume);
    }
}

bool AudioEngine::isPlaying(VoiceId id) const {
    const Voice* voice = live(id);
    return voice && !voice->paused;
}

bool AudioEngine::isPaused(VoiceId id) const {
    const Voice* voice = live(id);
    return voice && voice->paused;
}

float AudioEngine::position(VoiceId id) const {
    const Voice* voice = live(id);
    return voice ? float(voice->position) : 0.0f;
}

void AudioEngine::update(float dt) {
    assert(dt >= 0.0f && "AudioEngine::update needs a frame time of 0 or more seconds");
    if (allPaused_) return;
    for (size_t slot = 0; slot < voices_.size(); ++slot) {
        Voice& voice = voices_[slot];
        if (voice.sound < 0 || voice.paused) continue;
        double length = double(bank_.framesOf(voice.sound)) / kSampleRate;
        voice.position += double(dt) * double(voice.pitch);
        // The device ends a sound on a whole sample; half a sample of slack keeps a frame
        // time such as 1/60 s, which float cannot hold exactly, from costing a whole frame.
        if (voice.position < length - kHalfSample) continue;
        if (voice.loop && length > 0.0) {
            voice.position = std::fmod(voice.position + kHalfSample, length) - kHalfSample;
            if (voice.position < 0.0) voice.position = 0.0;
        } else {
            finish(int(slot));
        }
    }
    updateMusic(dt);
}

void AudioEngine::pauseAll() {
    if (allPaused_) return;
    allPaused_ = true;
    for (size_t slot = 0; slot < voices_.size(); ++slot) {
        if (voices_[slot].sound >= 0 && !voices_[slot].paused) backend_->pauseVoice(int(slot));
    }
}

void AudioEngine::resumeAll() {
    if (!allPaused_) return;
    allPaused_ = false;
    for (size_t slot = 0; slot < voices_.size(); ++slot) {
        if (voices_[slot].sound >= 0 && !voices_[slot].paused) backend_->resumeVoice(int(slot));
    }
}

void AudioEngine::setMuted(bool muted) {
    muted_ = muted;
    if (backend_) backend_->setMasterVolume(muted ? 0.0f : 1.0f);
}

int AudioEngine::soundingVoiceCount() const {
    int count = 0;
    for (size_t slot = 0; slot < voices_.size(); ++slot) {
        if (backend_->isSounding(int(slot))) ++count;
    }
    return count;
}

// --- Slots -------------------------------------------------------------------------------

AudioEngine::Voice* AudioEngine::live(VoiceId id) {
    return const_cast<Voice*>(static_cast<const AudioEngine*>(this)->live(id));
}

const AudioEngine::Voice* AudioEngine::live(VoiceId id) const {
    if (id.isNull() || id.index >= voices_.size()) return nullptr;
    const Voice& voice = voices_[id.index];
    return voice.generation == id.generation && voice.sound >= 0 ? &voice : nullptr;
}

// A free slot whose device source is quiet, else one still playing out an ended sound (its
// tail is cut), else the oldest voice that does not loop (a loop is there on purpose and would
// be missed; a one-shot near its end hardly), else none.
int AudioEngine::freeSlot() const {
    int free = -1;
    int oldest = -1;
    for (size_t slot = 0; slot < voices_.size(); ++slot) {
        const Voice& voice = voices_[slot];
        if (voice.sound < 0) {
            if (!backend_->isSounding(int(slot))) return int(slot);
            if (free < 0) free = int(slot);
        } else if (!voice.loop && (oldest < 0 || voice.startOrder < voices_[size_t(oldest)].startOrder)) {
            oldest = int(slot);
        }
    }
    return free >= 0 ? free : oldest;
}

void AudioEngine::release(int slot) {
    backend_->stopVoice(slot);
    finish(slot);
}

// The voice has reached its end on the game clock. The device is left to play out what it
// has: it runs behind the game by its output latency, and a sound stopped here would lose its
// last samples, or all of them when it lasts no longer than a frame or two (a 30 ms tick in a
// slow frame was never heard). A one-shot stops on the device by itself.
void AudioEngine::finish(int slot) {
    Voice& voice = voices_[size_t(slot)];
    voice.sound = -1;
    // A new generation makes every id issued for this slot read as ended; 0 means null.
    if (++voice.generation == 0) voice.generation = 1;
}

void AudioEngine::reportUnknown(std::string_view name) {
    for (const std::string& known : unknownNames_) {
        if (known == name) return;
    }
    unknownNames_.emplace_back(name);
    std::fprintf(stderr, "audio: no sound named \"%.*s\" in the bank; it is not played\n", int(name.size()), name.data());
}

}  // namespace engine
