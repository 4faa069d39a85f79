// The sound bank: reads a recipe file, renders each recipe once when it is first used, looks
// sounds up by name.
#include "platform/audio/Audio.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/audio/Synth.h"
#include "platform/os/Os.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <optional>

namespace engine {
namespace {

constexpr float kSilenceSeconds = 0.1f;  // what a sound with a bad recipe plays instead

// Prints the problem at once and also keeps it in the list, so it can still be read after the
// load. The move comes last because the print reads the message first.
void report(std::vector<std::string>& problems, std::string message) {
    std::fprintf(stderr, "audio: %s\n", message.c_str());
    problems.push_back(std::move(message));
}

}  // namespace

// What a sound still needs before it has samples. Its entry in pending_ turns null once the sound
// is rendered, and the methods below read that null as "done".
struct SoundBank::Pending {
    SoundRecipe recipe;
    std::optional<SoundRenderer> renderer;  // made by the first renderSome()
};

// Defaulted here, below Pending, because destroying or moving a unique_ptr<Pending> needs the
// complete type.
SoundBank::SoundBank() = default;
SoundBank::~SoundBank() = default;
SoundBank::SoundBank(SoundBank&&) noexcept = default;
SoundBank& SoundBank::operator=(SoundBank&&) noexcept = default;

bool SoundBank::load(const std::string& path) {
    const FileRead file = readWholeFile(path);
    if (!file.ok()) {
        // Must come before report(), since unload() clears problems_ and would wipe the new
        // message. The old sounds go even when the new file cannot be read.
        unload();
        report(problems_, file.error + "; every sound is missing");
        return false;
    }
    return loadFromText(file.text, path);
}

// True means the text held a JSON object. A single bad recipe does not make it false: it is listed
// in problems_ and its name still resolves, to a silence.
bool SoundBank::loadFromText(std::string_view jsonText, const std::string& sourceName) {
    unload();
    nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        report(problems_, sourceName + ": not valid JSON; every sound is missing");
        return false;
    }
    if (!root.is_object()) {
        report(problems_, sourceName +
                              ": expected an object of sounds keyed by name; every "
                              "sound is missing");
        return false;
    }
    // The JSON object iterates in key order, so sounds_ comes out sorted for find().
    for (auto it = root.begin(); it != root.end(); ++it) {
        Sound sound;
        sound.name = it.key();
        auto pending = std::make_unique<Pending>();
        std::string problem;
        if (readSoundRecipe(it.value(), pending->recipe, problem)) {
            sound.loopable = pending->recipe.loop;
            sound.jingle = pending->recipe.jingle;
            // Worked out from the recipe alone, so framesOf() can answer before anything is
            // rendered.
            sound.frames = soundFrames(pending->recipe);
        } else {
            report(problems_, sourceName + ": sound \"" + sound.name + "\": " + problem + "; it plays as a short silence");
            sound.samples.assign(size_t(kSilenceSeconds * float(kSampleRate)), 0.0f);
            sound.frames = int(sound.samples.size());
            // Null marks the silence as already rendered, so at() leaves these samples as they
            // are.
            pending.reset();
        }
        // Both lists grow together, bad recipe or not, because one index serves both.
        sounds_.push_back(std::move(sound));
        pending_.push_back(std::move(pending));
    }
    return true;
}

void SoundBank::unload() {
    sounds_.clear();
    pending_.clear();
    problems_.clear();
}

int SoundBank::indexOf(std::string_view name) const {
    auto it = std::lower_bound(sounds_.begin(), sounds_.end(), name,
                               [](const Sound& sound, std::string_view key) { return sound.name < key; });
    return it != sounds_.end() && it->name == name ? int(it - sounds_.begin()) : -1;
}

const Sound* SoundBank::find(std::string_view name) const {
    int index = indexOf(name);
    return index >= 0 ? &at(index) : nullptr;
}

// Reads sounds_ directly instead of going through at() or find(), so asking for a length does not
// set off a render. An unknown name gives 0.
float SoundBank::lengthSeconds(std::string_view name) const {
    int index = indexOf(name);
    return index >= 0 ? sounds_[size_t(index)].seconds() : 0.0f;
}

// Const for the caller, yet the first call for a sound fills in its samples and can take as long
// as a whole render. The reference lasts until the next load or unload.
const Sound& SoundBank::at(int index) const {
    assert(index >= 0 && index < count() && "SoundBank::at needs an index below count()");
    Sound& sound = sounds_[size_t(index)];
    if (std::unique_ptr<Pending>& pending = pending_[size_t(index)]) {
        // Work begun by renderSome() is taken over here; without it the sound is rendered in one
        // go.
        sound.samples = pending->renderer ? pending->renderer->take() : renderSound(pending->recipe);
        assert(int(sound.samples.size()) == sound.frames && "soundFrames and renderSound disagree");
        pending.reset();
    }
    return sound;
}

// Call it again with the same index until it returns true; from then on the samples are ready and
// further calls cost nothing.
bool SoundBank::renderSome(int index, float budgetSeconds) const {
    assert(index >= 0 && index < count() && "SoundBank::renderSome needs an index below count()");
    std::unique_ptr<Pending>& pending = pending_[size_t(index)];
    if (!pending) return true;
    // Made once and kept between calls, since a new renderer each time would start over.
    if (!pending->renderer) pending->renderer.emplace(pending->recipe);
    if (!pending->renderer->step(budgetSeconds)) return false;
    at(index);  // the last bit: the loop's seam, the level
    return true;
}

const std::string& SoundBank::nameOf(int index) const {
    assert(index >= 0 && index < count() && "SoundBank::nameOf needs an index below count()");
    return sounds_[size_t(index)].name;
}

bool SoundBank::isRendered(int index) const {
    assert(index >= 0 && index < count() && "SoundBank::isRendered needs an index below count()");
    return pending_[size_t(index)] == nullptr;
}

bool SoundBank::isJingle(int index) const {
    assert(index >= 0 && index < count() && "SoundBank::isJingle needs an index below count()");
    return sounds_[size_t(index)].jingle;
}

int SoundBank::framesOf(int index) const {
    assert(index >= 0 && index < count() && "SoundBank::framesOf needs an index below count()");
    return sounds_[size_t(index)].frames;
}

}  // namespace engine
