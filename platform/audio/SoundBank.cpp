// The sound bank: reads a recipe file, renders every recipe once, looks sounds up by name.
#include "platform/audio/Audio.h"
#include "platform/audio/Synth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

constexpr float kSilenceSeconds = 0.1f;  // what a sound with a bad recipe plays instead

void report(std::vector<std::string>& problems, std::string message) {
    std::fprintf(stderr, "audio: %s\n", message.c_str());
    problems.push_back(std::move(message));
}

Sound makeSound(const std::string& name, const nlohmann::json& recipeJson,
                const std::string& sourceName, std::vector<std::string>& problems) {
    Sound sound;
    sound.name = name;
    SoundRecipe recipe;
    std::string problem;
    if (!readSoundRecipe(recipeJson, recipe, problem)) {
        report(problems, sourceName + ": sound \"" + name + "\": " + problem +
                             "; it plays as a short silence");
        sound.samples.assign(size_t(kSilenceSeconds * float(kSampleRate)), 0.0f);
        return sound;
    }
    sound.samples = renderSound(recipe);
    sound.loopable = recipe.loop;
    return sound;
}

}  // namespace

bool SoundBank::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        unload();
        report(problems_, path + ": cannot open the sound recipe file; every sound is missing");
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return loadFromText(text.str(), path);
}

bool SoundBank::loadFromText(std::string_view jsonText, const std::string& sourceName) {
    unload();
    nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        report(problems_, sourceName + ": not valid JSON; every sound is missing");
        return false;
    }
    if (!root.is_object()) {
        report(problems_, sourceName + ": expected an object of sounds keyed by name; every "
                                       "sound is missing");
        return false;
    }
    // The JSON object iterates in key order, so sounds_ comes out sorted for find().
    for (auto it = root.begin(); it != root.end(); ++it) {
        sounds_.push_back(makeSound(it.key(), it.value(), sourceName, problems_));
    }
    return true;
}

void SoundBank::unload() {
    sounds_.clear();
    problems_.clear();
}

int SoundBank::indexOf(std::string_view name) const {
    auto it = std::lower_bound(sounds_.begin(), sounds_.end(), name,
                               [](const Sound& sound, std::string_view key) { return sound.name < key; });
    return it != sounds_.end() && it->name == name ? int(it - sounds_.begin()) : -1;
}

const Sound* SoundBank::find(std::string_view name) const {
    int index = indexOf(name);
    return index >= 0 ? &sounds_[size_t(index)] : nullptr;
}

float SoundBank::lengthSeconds(std::string_view name) const {
    const Sound* sound = find(name);
    return sound ? sound->seconds() : 0.0f;
}

const Sound& SoundBank::at(int index) const {
    assert(index >= 0 && index < count() && "SoundBank::at needs an index below count()");
    return sounds_[size_t(index)];
}

}  // namespace engine
