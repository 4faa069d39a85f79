// What the engine asks of a sound device. The engine keeps all voice state itself and
// only tells the backend what to mirror; a slot is a voice index, one device source each.
#pragma once

#include "platform/audio/Audio.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    // Called once after opening, with the bank the engine will play from (it outlives the
    // backend; its sounds render when first asked for).
    virtual void uploadSounds(const SoundBank& bank) = 0;

    virtual void startVoice(int slot, int sound, float volume, float pitch, bool loop) = 0;
    virtual void stopVoice(int slot) = 0;
    virtual void pauseVoice(int slot) = 0;
    virtual void resumeVoice(int slot) = 0;
    virtual void setVoicePitch(int slot, float pitch) = 0;
    virtual void setVoiceVolume(int slot, float volume) = 0;
    virtual void setMasterVolume(float volume) = 0;

    virtual bool isSounding(int slot) const = 0;
    // True for a backend that plays the samples (a device), which must be rendered first.
    virtual bool playsSamples() const { return false; }

    // The game time of the current frame; a backend that records starts stamps them with it.
    virtual void setClock(double /*gameSeconds*/) {}
    // Null for a backend that keeps no record.
    virtual const std::vector<SoundStart>* recordedStarts() const { return nullptr; }
};

// Never fails; nothing is heard. With recordStarts it keeps every start it is told of.
std::unique_ptr<AudioBackend> makeSilentBackend(bool recordStarts = false);
// Null when no device opens; then whyNot says why in a few words.
std::unique_ptr<AudioBackend> makeOpenAlBackend(int voiceCount, std::string& whyNot);

}  // namespace engine
