// Sound: a bank of synthesized sounds and an engine that plays them as voices.
//
// Usage:
//
//     engine::SoundBank bank;
//     bank.load("content/sounds.json");           // reads every recipe; each renders on first use
//
//     engine::AudioSettings settings;
//     settings.mute = commandLine.mute;            // logic unchanged, nothing heard
//     settings.forceSilent = commandLine.headless; // never touch a sound device
//     settings.openDevice = engine::makeOpenAlBackend;  // (AudioBackend.h) the device, if any
//     engine::AudioEngine audio;
//     audio.open(std::move(bank), settings);       // OpenAL if a device opens, else silent
//
//     engine::VoiceId pop = audio.play("pop", 0.8f, engine::variedPitch(random.next()));
//     engine::VoiceId hum = audio.play("press", 1.0f, 1.0f, true);
//     ...
//     audio.update(frameSeconds);                  // once a frame, on the game's clock
//     if (!audio.isPlaying(pop)) { ... }
//     audio.stop(hum);
//     clay = audio.playOrResume(clay, "squish");   // a sound source's play: resumes if paused
//     audio.pauseAll();                            // the window lost focus; resumeAll() on return
//     audio.close();
//
// A silent engine opened with AudioSettings::recordStarts keeps a list of every sound that
// started, with the game time set through setClock(): what a player would have heard, for
// tests and the QA bot. Resuming a paused voice or keeping a loop going is no start.
//
// Voice state lives in the engine, not the device: a voice's position advances by
// dt * pitch in update(), and a voice that does not loop ends when its position reaches
// the sound's length. So game logic behaves the same with or without a sound device. The
// device, which plays a little behind, is left to finish such a sound; stop() stops it there
// at once.
// A VoiceId that has ended, been stopped or been stolen reads as not playing; using it
// is harmless.
//
// Recipes are JSON objects keyed by sound name; see content/sounds.json. A recipe that
// cannot be read gives one message naming the file and key, and that sound is a short
// silence.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr int kSampleRate = 44100;  // samples per second of every rendered sound

// One sound: mono samples in [-1, 1] at kSampleRate.
struct Sound {
    std::string name;
    std::vector<float> samples;  // empty until the sound is first used (SoundBank::at, find)
    bool loopable = false;       // its end runs seamlessly into its start
    bool jingle = false;         // the music ducks while it plays
    int frames = 0;              // the samples it has once rendered, known before

    float seconds() const { return float(frames) / float(kSampleRate); }
};

// The sounds of one recipe file. Each is rendered the first time at() or find() hands it out,
// so a run that never plays a sound (headless, or silent) never synthesizes one, and a window
// spreads the work over the first plays (a second of sound takes about a millisecond).
// Names, lengths and loop flags are known from the recipes alone. Lookups are by name.
class SoundBank {
public:
    SoundBank();
    ~SoundBank();
    SoundBank(SoundBank&&) noexcept;
    SoundBank& operator=(SoundBank&&) noexcept;

    // Reads and renders every recipe of the file. False when the file cannot be read
    // as a whole (the message names it); single bad recipes still load, as silence.
    bool load(const std::string& path);
    // The same from text in memory; sourceName stands in for the file in messages.
    bool loadFromText(std::string_view jsonText, const std::string& sourceName);
    void unload();

    // Null when no sound has that name. Renders the sound if it has not been yet.
    const Sound* find(std::string_view name) const;
    // Index for at(), or -1 when no sound has that name.
    int indexOf(std::string_view name) const;
    // Seconds of the named sound at pitch 1; 0 when there is no such sound.
    float lengthSeconds(std::string_view name) const;
    int count() const { return int(sounds_.size()); }
    const Sound& at(int index) const;  // rendered, as find()
    // Renders a little more of a sound not yet rendered, about budgetSeconds of its tones,
    // so a long one can be made over several frames; true once it is rendered.
    bool renderSome(int index, float budgetSeconds) const;
    // What is known without rendering.
    const std::string& nameOf(int index) const;
    int framesOf(int index) const;
    bool isRendered(int index) const;
    bool isJingle(int index) const;
    // Every message produced by the last load, one per problem, in file order.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    struct Pending;                                          // a sound's recipe until it is rendered
    mutable std::vector<Sound> sounds_;                      // sorted by name
    mutable std::vector<std::unique_ptr<Pending>> pending_;  // by sound; null once rendered
    std::vector<std::string> problems_;
};

// A playing voice. Zero generation is never issued, so a default VoiceId is null.
struct VoiceId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool isNull() const { return generation == 0; }
    // As one number for code that stores ids as integers; 0 is the null id.
    std::uint64_t bits() const { return std::uint64_t(generation) << 32 | index; }
    static VoiceId fromBits(std::uint64_t bits) { return {std::uint32_t(bits & 0xffffffffu), std::uint32_t(bits >> 32)}; }
    friend bool operator==(VoiceId, VoiceId) = default;
};

// A sound that started, as a recording silent backend keeps it.
struct SoundStart {
    double seconds = 0.0;  // game time of the frame that started it (setClock)
    std::string sound;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

class AudioBackend;
// Opens a sound device for `voiceCount` voices; null (with whyNot in a few words) when none opens.
using AudioDeviceOpener = std::unique_ptr<AudioBackend> (*)(int voiceCount, std::string& whyNot);

struct AudioSettings {
    bool mute = false;          // voices run as usual, the device hears nothing
    bool forceSilent = false;   // use the silent backend even if a device would open
    bool recordStarts = false;  // the silent backend keeps every start (ignored with a device)
    int voiceCount = 32;        // voices that can sound at once (one device source each)
    // The device backend (makeOpenAlBackend, in engine_audio_device): a program that plays sound
    // names it, so one that never does (headless) loads no sound library at all.
    AudioDeviceOpener openDevice = nullptr;
};

class AudioEngine {
public:
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Takes the bank and chooses a backend. Prints one line when a sound device was wanted and
    // none opened, saying why.
    void open(SoundBank bank, const AudioSettings& settings = {});
    void close();
    bool isOpen() const { return backend_ != nullptr; }
    // "openal" or "silent".
    const char* backendName() const;
    const SoundBank& bank() const { return bank_; }

    // Volume is linear gain (1 = as rendered); pitch is a rate (2 = an octave up, twice
    // as fast). Returns a null id for an unknown sound (one message per name). When all
    // voices are busy the oldest voice that does not loop is taken over.
    VoiceId play(std::string_view soundName, float volume = 1.0f, float pitch = 1.0f, bool loop = false);
    // What a sound source's play does with the voice it started last: a paused voice
    // resumes where it was, a loop of the same sound that is still going keeps going (both
    // take the new volume and pitch); anything else stops and the sound starts anew.
    // Returns the voice now sounding, which may be `previous`.
    VoiceId playOrResume(VoiceId previous, std::string_view soundName, float volume = 1.0f, float pitch = 1.0f,
                         bool loop = false);
    void stop(VoiceId voice);
    void stopAll();
    void pause(VoiceId voice);
    void resume(VoiceId voice);
    void setPitch(VoiceId voice, float pitch);
    void setVolume(VoiceId voice, float volume);

    // True while the voice sounds: started, not ended, not stopped, not paused.
    bool isPlaying(VoiceId voice) const;
    bool isPaused(VoiceId voice) const;
    // Seconds into the sound (at pitch 1); 0 for a voice that has ended.
    float position(VoiceId voice) const;

    // Advances every voice by dt game seconds; ends voices that reach their sound's end.
    void update(float dt);
    // The game time of the frame now running, set before the frame's game code plays sounds.
    void setClock(double gameSeconds);
    // Every sound started since open(), oldest first; null unless the backend records
    // (silent, opened with recordStarts).
    const std::vector<SoundStart>* recordedStarts() const;

    // Focus pause: holds every voice where it is without changing its own state, so
    // isPlaying still reads true for voices that were playing. resumeAll lets them go on.
    void pauseAll();
    void resumeAll();
    bool isAllPaused() const { return allPaused_; }

    void setMuted(bool muted);
    bool isMuted() const { return muted_; }

    // The music: one looping sound under all the others, started once and kept going through
    // scene changes. While a jingle (a recipe marked "jingle") sounds it glides down to
    // kMusicDucked of its volume and back up after; pauseAll holds it like any voice; switched
    // off it fades out and waits where it was, and switched on again it fades back in there.
    // With a sound device the loop renders a piece each update (about kMusicRenderPerUpdate
    // seconds of its notes, a millisecond or so) and starts when it is whole, so a long tune
    // never holds up a frame; the silent backend renders nothing and starts it at once.
    // An unknown name gives one message and no music.
    void playMusic(std::string_view soundName, float volume = 1.0f);
    void setMusicOn(bool on);
    bool isMusicOn() const { return music_.on; }
    struct MusicState {
        bool started = false;   // its voice has started (and not been stopped)
        bool sounding = false;  // started, neither faded out nor held by pauseAll
        float gain = 0.0f;      // the volume its voice plays at now
        float position = 0.0f;  // seconds into the loop
        VoiceId voice;
    };
    MusicState musicState() const;
    static constexpr float kMusicDucked = 0.3f;           // of its volume, under a jingle
    static constexpr float kMusicDuckSeconds = 0.25f;     // from full down to ducked
    static constexpr float kMusicFadeSeconds = 1.0f;      // from silence up to full
    static constexpr float kMusicRenderPerUpdate = 1.5f;  // seconds of notes

    // Device sources sounding right now, one-shots that have ended on the game clock but are
    // still playing out on the device included; always 0 on the silent backend. For
    // diagnostics and for checking that the device follows the engine.
    int soundingVoiceCount() const;

private:
    struct Voice {
        std::uint32_t generation = 0;
        int sound = -1;         // index into the bank; -1 while the slot is free
        double position = 0.0;  // seconds into the sound; double so long loops keep time
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool paused = false;
        std::uint64_t startOrder = 0;  // for taking over the oldest voice
    };

    Voice* live(VoiceId voice);
    const Voice* live(VoiceId voice) const;
    int freeSlot() const;
    void release(int slot);  // stopped: at once on the device too
    void finish(int slot);   // ended on the game clock: the device plays out its last samples
    void reportUnknown(std::string_view name);
    void updateMusic(float dt);
    bool jingleSounding() const;

    SoundBank bank_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    std::vector<std::string> unknownNames_;  // already reported once
    std::uint64_t startCounter_ = 0;
    bool allPaused_ = false;
    bool muted_ = false;
    struct Music {
        int sound = -1;  // in the bank; -1 for no music
        float volume = 1.0f;
        float level = 0.0f;  // 0..1 of volume: the fade in, the duck, the fade out
        bool on = true;
        VoiceId voice;
    } music_;
};

// A pitch a little above or below 1 for sounds that repeat (pops, clacks), drawn from
// the caller's seed: the same seed gives the same pitch. Spread is in semitones either way.
float variedPitch(std::uint32_t seed, float spreadSemitones = 1.0f);

}  // namespace engine
