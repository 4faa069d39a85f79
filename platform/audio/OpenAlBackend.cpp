// The OpenAL backend: one source per voice slot, one buffer per sound. Sounds are
// non-positional, so every source sits on the listener.
#include "platform/audio/AudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {
namespace {

// Probing for a device that is not there makes the sound libraries print a page of errors
// (no card, no default PCM). The engine says it in one line instead, so while the device
// opens their output goes nowhere. Setting ALSOFT_LOGLEVEL brings it back for debugging.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        if (std::getenv("ALSOFT_LOGLEVEL")) return;
        std::fflush(stderr);
        int sink = ::open("/dev/null", O_WRONLY);
        if (sink < 0) return;
        saved_ = ::dup(2);
        if (saved_ >= 0) ::dup2(sink, 2);
        ::close(sink);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = std::int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    return pcm;
}

class OpenAlBackend final : public AudioBackend {
public:
    ~OpenAlBackend() override {
        if (!sources_.empty()) {
            alSourceStopv(ALsizei(sources_.size()), sources_.data());
            alDeleteSources(ALsizei(sources_.size()), sources_.data());
        }
        deleteBuffers();
        alcMakeContextCurrent(nullptr);
        if (context_) alcDestroyContext(context_);
        if (device_) alcCloseDevice(device_);
    }

    bool open(int voiceCount, std::string& whyNot) {
        {
            QuietStderr quiet;
            device_ = alcOpenDevice(nullptr);
            if (device_) context_ = alcCreateContext(device_, nullptr);
        }
        if (!device_) {
            whyNot = "no sound device could be opened";
            return false;
        }
        if (!context_ || !alcMakeContextCurrent(context_)) {
            whyNot = "the sound device refused a context";
            return false;
        }
        alGetError();
        sources_.resize(size_t(voiceCount));
        alGenSources(ALsizei(voiceCount), sources_.data());
        if (alGetError() != AL_NO_ERROR) {
            sources_.clear();
            whyNot = "the sound device has fewer than " + std::to_string(voiceCount) + " sources";
            return false;
        }
        for (ALuint source : sources_) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
        return true;
    }

    const char* name() const override { return "openal"; }
    bool playsSamples() const override { return true; }

    // A sound goes to the device the first time it is played (rendered then, if need be).
    void uploadSounds(const SoundBank& bank) override {
        deleteBuffers();
        bank_ = &bank;
        buffers_.assign(size_t(bank.count()), 0);
        uploaded_.assign(size_t(bank.count()), false);
    }

    void startVoice(int slot, int sound, float volume, float pitch, bool loop) override {
        if (!uploaded_[size_t(sound)]) upload(sound);
        ALuint source = sources_[size_t(slot)];
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, ALint(buffers_[size_t(sound)]));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_PITCH, pitch);
        alSourcef(source, AL_GAIN, volume);
        if (buffers_[size_t(sound)] != 0) alSourcePlay(source);
    }

    void stopVoice(int slot) override { alSourceStop(sources_[size_t(slot)]); }
    void pauseVoice(int slot) override { alSourcePause(sources_[size_t(slot)]); }

    void resumeVoice(int slot) override {
        ALuint source = sources_[size_t(slot)];
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A source that ran out on the device while the game clock lagged stays finished.
        if (state == AL_PAUSED) alSourcePlay(source);
    }

    void setVoicePitch(int slot, float pitch) override { alSourcef(sources_[size_t(slot)], AL_PITCH, pitch); }
    void setVoiceVolume(int slot, float volume) override { alSourcef(sources_[size_t(slot)], AL_GAIN, volume); }
    void setMasterVolume(float volume) override { alListenerf(AL_GAIN, volume); }

    bool isSounding(int slot) const override {
        ALint state = AL_STOPPED;
        alGetSourcei(sources_[size_t(slot)], AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

private:
    void upload(int index) {
        uploaded_[size_t(index)] = true;
        const Sound& sound = bank_->at(index);
        if (sound.samples.empty()) return;
        std::vector<std::int16_t> pcm = toPcm16(sound.samples);
        alGenBuffers(1, &buffers_[size_t(index)]);
        alBufferData(buffers_[size_t(index)], AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)),
                     kSampleRate);
    }

    void deleteBuffers() {
        for (ALuint buffer : buffers_) {
            if (buffer != 0) alDeleteBuffers(1, &buffer);
        }
        buffers_.clear();
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::vector<ALuint> sources_;      // index = voice slot
    std::vector<ALuint> buffers_;      // index = sound index in the bank; 0 for none
    std::vector<bool> uploaded_;       // by sound: its buffer made (or found empty)
    const SoundBank* bank_ = nullptr;  // the engine's, which outlives this backend
};

}  // namespace

std::unique_ptr<AudioBackend> makeOpenAlBackend(int voiceCount, std::string& whyNot) {
    auto backend = std::make_unique<OpenAlBackend>();
    if (!backend->open(voiceCount, whyNot)) return nullptr;
    return backend;
}

}  // namespace engine
