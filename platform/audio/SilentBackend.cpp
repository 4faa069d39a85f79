// The backend for runs without a sound device: the engine's voice logic runs as usual
// and nothing reaches a speaker. It can keep a record of what started, so a test or the QA
// bot can tell which sounds a player would have heard and when.
#include "platform/audio/AudioBackend.h"

namespace engine {
namespace {

class SilentBackend final : public AudioBackend {
public:
    explicit SilentBackend(bool record) : record_(record) {}

    const char* name() const override { return "silent"; }
    void uploadSounds(const SoundBank& bank) override {
        names_.clear();
        for (int i = 0; i < bank.count(); ++i) names_.push_back(bank.nameOf(i));
    }
    void startVoice(int, int sound, float volume, float pitch, bool loop) override {
        if (!record_) return;
        const std::string& name = sound >= 0 && sound < int(names_.size()) ? names_[size_t(sound)] : kUnknown;
        starts_.push_back(SoundStart{clock_, name, volume, pitch, loop});
    }
    void stopVoice(int) override {}
    void pauseVoice(int) override {}
    void resumeVoice(int) override {}
    void setVoicePitch(int, float) override {}
    void setVoiceVolume(int, float) override {}
    void setMasterVolume(float) override {}
    bool isSounding(int) const override { return false; }
    void setClock(double gameSeconds) override { clock_ = gameSeconds; }
    const std::vector<SoundStart>* recordedStarts() const override { return record_ ? &starts_ : nullptr; }

private:
    inline static const std::string kUnknown = "?";
    bool record_;
    double clock_ = 0.0;
    std::vector<std::string> names_;  // by the bank's sound index
    std::vector<SoundStart> starts_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend(bool recordStarts) { return std::make_unique<SilentBackend>(recordStarts); }

}  // namespace engine
