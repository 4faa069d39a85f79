// The backend for runs without a sound device: the engine's voice logic runs as usual
// and nothing reaches a speaker.
#include "platform/audio/AudioBackend.h"

namespace engine {
namespace {

class SilentBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
    void uploadSounds(const SoundBank&) override {}
    void startVoice(int, int, float, float, bool) override {}
    void stopVoice(int) override {}
    void pauseVoice(int) override {}
    void resumeVoice(int) override {}
    void setVoicePitch(int, float) override {}
    void setVoiceVolume(int, float) override {}
    void setMasterVolume(float) override {}
    bool isSounding(int) const override { return false; }
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() {
    return std::make_unique<SilentBackend>();
}

}  // namespace engine
