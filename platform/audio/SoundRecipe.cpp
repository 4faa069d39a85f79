// Reading sound recipes from JSON. Every key is checked: an unknown key is a typo that
// would otherwise fail silently, so it is reported like a wrong value.
#include "platform/audio/SoundRecipe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

constexpr float kLongestSound = 120.0f;  // seconds: a music loop is the longest sound

// Thrown inside this file only, caught by readSoundRecipe.
struct RecipeError {
    std::string message;
};

// The message always starts with the full path of the key, as in "layers[0].gain: ...".
// readLayer() relies on that prefix when it moves an error from a note to its layer.
[[noreturn]] void fail(const std::string& key, const std::string& why) { throw RecipeError{key + ": " + why}; }

// The object must already be known to be a JSON object, because it.key() throws on an array. where
// is the path in front of the key: empty at the top level, otherwise ending in a dot.
void checkKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* key : allowed) known = known || it.key() == key;
        if (!known) fail(where + it.key(), "unknown key");
    }
}

// The fallback is returned without a range check. Callers use this to pass 0 as "not given" where
// the lowest legal value is higher, as with tempo (20 to 400).
float readNumber(const json& object, const std::string& where, const char* key, float fallback, float low, float high) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) fail(where + key, "expected a number, got " + it->dump());
    float value = it->get<float>();
    // The comparison is made after rounding to float, so a bound written in the file still passes:
    // 0.95 as a double is slightly above 0.95f, but as a float it is equal. Written as a negated
    // "inside" test, it would also turn down a NaN.
    if (!(value >= low && value <= high)) {
        fail(where + key, it->dump() + " is outside " + json(low).dump() + " .. " + json(high).dump());
    }
    return value;
}

// A frequency is Hz or a note name such as "E5".
float readFrequency(const json& object, const std::string& where, const char* key, float fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_string()) {
        // noteFrequency() returns 0 for a name it cannot read, and real notes are above 0, so one
        // test is enough.
        float hz = noteFrequency(it->get<std::string>());
        if (hz <= 0.0f) fail(where + key, it->dump() + " is not a note name such as \"C5\"");
        return hz;
    }
    return readNumber(object, where, key, fallback, 1.0f, 20000.0f);
}

// The fallback covers a missing key only. A value that is no string, or not in the list, fails,
// and the message lists the choices gathered in names while searching.
template <typename Enum>
Enum readChoice(const json& object, const std::string& where, const char* key, Enum fallback,
                std::initializer_list<std::pair<const char*, Enum>> choices) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    std::string names;
    for (const auto& [name, value] : choices) {
        if (it->is_string() && it->get<std::string>() == name) return value;
        names += names.empty() ? name : std::string(", ") + name;
    }
    fail(where + key, it->dump() + " is not one of " + names);
}

// Null means the key is absent, which callers take as "keep the defaults"; a value of another type
// is an error. The pointer reaches into the given object, so it must not outlive it.
const json* readObject(const json& object, const std::string& where, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (!it->is_object()) fail(where + key, "expected an object, got " + it->dump());
    return &*it;
}

// Keys left out keep the defaults of Envelope, so a recipe may set just an attack, say.
Envelope readEnvelope(const json& tone, const std::string& where) {
    Envelope envelope;
    const json* object = readObject(tone, where, "envelope");
    if (!object) return envelope;
    std::string at = where + "envelope.";
    checkKeys(*object, at, {"shape", "attack", "decay", "sustain", "release"});
    envelope.shape = readChoice(*object, at, "shape", EnvelopeShape::Adsr,
                                {{"adsr", EnvelopeShape::Adsr}, {"exp", EnvelopeShape::Exponential}});
    envelope.attack = readNumber(*object, at, "attack", envelope.attack, 0.0f, 10.0f);
    envelope.decay = readNumber(*object, at, "decay", envelope.decay, 0.0f, 10.0f);
    envelope.sustain = readNumber(*object, at, "sustain", envelope.sustain, 0.0f, 1.0f);
    envelope.release = readNumber(*object, at, "release", envelope.release, 0.0f, 10.0f);
    return envelope;
}

// A cutoff is a number, or {"from": Hz, "to": Hz} for one that glides.
Glide readGlide(const json& tone, const std::string& where, const char* key) {
    auto it = tone.find(key);
    if (it == tone.end()) return {};
    if (it->is_object()) {
        std::string at = where + key + ".";
        checkKeys(*it, at, {"from", "to"});
        float from = readNumber(*it, at, "from", 0.0f, 10.0f, 20000.0f);
        // 0 is below the lowest cutoff of 10, so it can only be the fallback for a missing "from".
        if (from == 0.0f) fail(at + "from", "missing");
        // Without a "to" the glide ends where it began, the same result as a plain number.
        return {from, readNumber(*it, at, "to", from, 10.0f, 20000.0f)};
    }
    float hz = readNumber(tone, where, key, 0.0f, 10.0f, 20000.0f);
    return {hz, hz};
}

// With no such object, rate and depth keep what the caller had in them. With one, a key left out
// becomes 0.
void readModulation(const json& tone, const std::string& where, const char* key, float& rate, float& depth, float maxDepth) {
    const json* object = readObject(tone, where, key);
    if (!object) return;
    std::string at = where + key + ".";
    checkKeys(*object, at, {"rate", "depth"});
    rate = readNumber(*object, at, "rate", 0.0f, 0.0f, 200.0f);
    depth = readNumber(*object, at, "depth", 0.0f, 0.0f, maxDepth);
}

Tone readTone(const json& object, const std::string& where) {
    // where ends in a dot, which is cut off to name the layer itself: "layers[2]." becomes
    // "layers[2]".
    if (!object.is_object()) fail(where.substr(0, where.size() - 1), "expected an object");
    checkKeys(object, where,
              {"about", "wave", "at", "duration", "freq", "to", "sweep", "gain", "envelope", "lowpass", "highpass",
               "vibrato", "tremolo", "duty", "seed"});
    Tone tone;
    tone.wave = readChoice(object, where, "wave", Wave::Sine,
                           {{"sine", Wave::Sine},
                            {"triangle", Wave::Triangle},
                            {"square", Wave::Square},
                            {"saw", Wave::Saw},
                            {"noise", Wave::Noise}});
    tone.start = readNumber(object, where, "at", 0.0f, 0.0f, kLongestSound);
    // Tested apart because readNumber() would quietly return its fallback for a missing key, and a
    // tone has no default length.
    if (!object.contains("duration")) fail(where + "duration", "missing");
    tone.duration = readNumber(object, where, "duration", 0.0f, 0.001f, 10.0f);
    tone.frequency = readFrequency(object, where, "freq", tone.frequency);
    tone.frequencyTo = readFrequency(object, where, "to", 0.0f);
    tone.sweep =
        readChoice(object, where, "sweep", Sweep::Exponential, {{"exp", Sweep::Exponential}, {"linear", Sweep::Linear}});
    tone.gain = readNumber(object, where, "gain", 1.0f, 0.0f, 4.0f);
    tone.envelope = readEnvelope(object, where);
    tone.lowpass = readGlide(object, where, "lowpass");
    tone.highpass = readGlide(object, where, "highpass");
    readModulation(object, where, "vibrato", tone.vibratoRate, tone.vibratoDepth, 12.0f);
    readModulation(object, where, "tremolo", tone.tremoloRate, tone.tremoloDepth, 1.0f);
    tone.duty = readNumber(object, where, "duty", 0.5f, 0.05f, 0.95f);
    if (auto seed = object.find("seed"); seed != object.end()) {
        // The seed does not go through readNumber(), since a float holds whole numbers exactly
        // only up to 16777216 and larger seeds would be rounded. The 64-bit comparison comes
        // before narrowing, so 4294967296 is refused instead of wrapping to 0. Negative numbers
        // and 3.0 fail the first test.
        if (!seed->is_number_unsigned() || seed->get<std::uint64_t>() > 0xffffffffu) {
            fail(where + "seed", seed->dump() + " is not a whole number from 0 to 4294967295");
        }
        tone.seed = seed->get<std::uint32_t>();
    }
    return tone;
}

// One melody token's beats: "0.5", "2", ".25"; 0 when it is not a plain positive number.
float readBeats(const std::string& text) {
    // Letting through digits and dots alone keeps out what strtof would accept besides: signs,
    // exponents, leading spaces, "inf" and "nan".
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return 0.0f;
    char* end = nullptr;
    float beats = std::strtof(text.c_str(), &end);
    // strtof stops at a second dot, so "1.2.3" does not reach the end of the text and gives 0, as
    // does a lone ".".
    return end == text.c_str() + text.size() && beats > 0.0f && beats <= 64.0f ? beats : 0.0f;
}

// A layer with "melody" becomes one tone per note (chords: one per note of the chord), each
// placed after the one before by its beats at the recipe's tempo.
void readMelody(const json& layer, const std::string& where, float tempo, std::vector<Tone>& tones) {
    const json& melody = layer.at("melody");
    if (layer.contains("duration")) fail(where + "duration", "a melody's notes last their beats (see legato)");
    if (!melody.is_string()) fail(where + "melody", "expected a line of notes such as \"C5 E5:0.5\"");
    if (tempo <= 0.0f) fail(where + "melody", "needs the recipe's \"tempo\"");
    // The copy loses the keys that belong to melodies, so readTone() can check the rest of the
    // layer against its own list and still catch a mistyped key.
    json base = layer;
    base.erase("melody");
    base.erase("legato");
    base.erase("repeat");
    base["duration"] = 0.1;  // each note sets its own
    const float legato = readNumber(layer, where, "legato", 0.9f, 0.05f, 1.0f);
    // Read once as the pattern for the notes; its start, from the layer's "at", shifts the whole
    // melody.
    const Tone shape = readTone(base, where);
    const float secondsPerBeat = 60.0f / tempo;
    const int repeats = int(readNumber(layer, where, "repeat", 1.0f, 1.0f, 256.0f));
    // The cast drops the fraction, so 2.5 becomes 2 and no longer matches what was read.
    if (float(repeats) != readNumber(layer, where, "repeat", 1.0f, 1.0f, 256.0f))
        fail(where + "repeat", "expected a whole number of times");
    std::string line;
    // The space keeps the last token of one round from running into the first of the next.
    for (int i = 0; i < repeats; ++i) line += melody.get<std::string>() + " ";
    std::istringstream words(line);
    std::string word;
    // Counted in beats from the start of the melody. At tempo 120 a beat is 0.5 s, so in "C5
    // E5:0.5 - G5" the notes start at 0, 0.5 and 1.25 s, and with legato 0.9 C5 lasts 0.45 s and
    // E5 0.225 s.
    float beat = 0.0f;
    for (int index = 1; words >> word; ++index) {
        if (word == "|") {
            // Bar lines take no time and are left out of the token numbers in messages. The
            // numbers run on through repeats.
            --index;
            continue;
        }
        const std::string token = "token " + std::to_string(index) + " \"" + word + "\"";
        const size_t colon = word.find(':');
        // With no colon, substr() gets npos and returns the whole word, which then lasts one beat.
        const std::string names = word.substr(0, colon);
        const float beats = colon == std::string::npos ? 1.0f : readBeats(word.substr(colon + 1));
        if (beats <= 0.0f) fail(where + "melody", token + ": the beats after \":\" are not a number from 0 to 64");
        if (names != "-") {
            // The test is <= so that an empty name is still looked at: "C4+" leaves "" after the
            // plus, and ":2" has no name at all. Both then fail as unknown notes instead of being
            // skipped.
            for (size_t from = 0; from <= names.size();) {
                const size_t plus = std::min(names.find('+', from), names.size());
                const std::string name = names.substr(from, plus - from);
                Tone tone = shape;
                // "x" keeps the layer's own "freq" and "to", which suits noise or a drum with a
                // sweep. A named note replaces the pitch and drops the sweep target.
                if (name != "x") {
                    tone.frequency = noteFrequency(name);
                    tone.frequencyTo = 0.0f;
                    if (tone.frequency <= 0.0f)
                        fail(where + "melody",
                             token + ": \"" + name + "\" is not a note name such as \"C5\", \"x\" or \"-\"");
                }
                tone.start = shape.start + beat * secondsPerBeat;
                tone.duration = beats * secondsPerBeat * legato;
                // Note lengths are not held to the 10 s limit of readTone(), so this is the check
                // that bounds them, and the start with them.
                if (tone.start + tone.duration > kLongestSound)
                    fail(where + "melody", token + " ends past " + json(kLongestSound).dump() + " s");
                tones.push_back(tone);
                from = plus + 1;
            }
        }
        // The full beats are added, without legato, so shortened notes do not pull the next one
        // forward. It stands outside the chord loop: the notes of a chord share one start, and a
        // rest moves time on too.
        beat += beats;
    }
    if (beat == 0.0f) fail(where + "melody", "has no notes");
}

// A layer with "notes" becomes one tone per note, each note's keys laid over the layer's.
void readLayer(const json& layer, const std::string& where, float tempo, std::vector<Tone>& tones) {
    // A value that is no object passes over the tests here and reaches readTone(), which reports
    // it.
    if (layer.is_object() && layer.contains("melody")) {
        if (layer.contains("notes")) fail(where + "melody", "a layer has notes or a melody, not both");
        readMelody(layer, where, tempo, tones);
        return;
    }
    // readTone() would refuse these keys as unknown; caught here, the message can say where they
    // belong.
    for (const char* key : {"legato", "repeat"})
        if (layer.is_object() && layer.contains(key)) fail(where + key, "only a melody has it");
    auto notes = layer.is_object() ? layer.find("notes") : layer.end();
    if (!layer.is_object() || notes == layer.end()) {
        tones.push_back(readTone(layer, where));
        return;
    }
    if (!notes->is_array() || notes->empty()) fail(where + "notes", "expected a list of notes");
    json base = layer;
    base.erase("notes");
    for (size_t i = 0; i < notes->size(); ++i) {
        std::string at = where + "notes[" + std::to_string(i) + "].";
        if (!(*notes)[i].is_object()) fail(at.substr(0, at.size() - 1), "expected an object");
        json tone = base;
        // update() replaces whole values and does not merge deeper, so a note with its own
        // "envelope" loses all of the layer's envelope settings.
        tone.update((*notes)[i]);
        try {
            tones.push_back(readTone(tone, at));
        } catch (RecipeError& error) {
            // A key the note does not set came from the layer: name it there.
            std::string rest = error.message.substr(at.size());
            // rest begins with the key, up to a dot or colon: "envelope.attack: ..." gives
            // "envelope". If the note has no such key, the path changes from "layers[0].notes[3]."
            // to "layers[0].". The bare throw passes on this same edited object, which is why it
            // is caught by non-const reference.
            if (!(*notes)[i].contains(rest.substr(0, rest.find_first_of(".:")))) { error.message = where + rest; }
            throw;
        }
    }
}

}  // namespace

// On false, problem holds the first fault found and out may be half filled, so the caller should
// drop it. A RecipeError does not get past this function.
bool readSoundRecipe(const json& recipe, SoundRecipe& out, std::string& problem) {
    try {
        if (!recipe.is_object()) fail("recipe", "expected an object, got " + recipe.dump());
        checkKeys(recipe, "", {"about", "gain", "length", "loop", "layers", "jingle", "tempo", "beats"});
        // Cleared first, so tones from an earlier use of out do not stay and the gain fallback
        // below is the default.
        out = {};
        out.gain = readNumber(recipe, "", "gain", out.gain, 0.0f, 4.0f);
        out.length = readNumber(recipe, "", "length", 0.0f, 0.0f, kLongestSound);
        // 0 stands for "no tempo", as given values start at 20. It matters to beats and melodies
        // only.
        const float tempo = readNumber(recipe, "", "tempo", 0.0f, 20.0f, 400.0f);
        if (recipe.contains("beats")) {
            if (tempo <= 0.0f) fail("beats", "needs \"tempo\"");
            if (recipe.contains("length")) fail("beats", "a recipe has a length or beats, not both");
            // 16 beats at tempo 120 make 16 * 60 / 120 = 8 s. Both numbers can be in range and
            // still make too long a sound: 1024 beats at 400 would be 153.6 s, hence the check
            // that follows.
            out.length = readNumber(recipe, "", "beats", 0.0f, 1.0f, 1024.0f) * 60.0f / tempo;
            if (out.length > kLongestSound) fail("beats", "make more than " + json(kLongestSound).dump() + " s");
        }
        auto flag = [&](const char* key) {
            auto it = recipe.find(key);
            if (it != recipe.end() && !it->is_boolean()) fail(key, "expected true or false");
            return it != recipe.end() && it->get<bool>();
        };
        out.loop = flag("loop");
        out.jingle = flag("jingle");
        auto layers = recipe.find("layers");
        if (layers == recipe.end() || !layers->is_array() || layers->empty()) {
            fail("layers", "expected a list of at least one layer");
        }
        for (size_t i = 0; i < layers->size(); ++i) {
            // Tones are appended in file order, and a layer may add one or many.
            readLayer((*layers)[i], "layers[" + std::to_string(i) + "].", tempo, out.tones);
        }
        return true;
    } catch (const RecipeError& error) {
        problem = error.message;
        return false;
    }
}

float noteFrequency(const std::string& name) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name.size() > 3) return 0.0f;
    char letter = char(std::toupper((unsigned char)name[0]));
    if (letter < 'A' || letter > 'G') return 0.0f;
    int semitone = kSemitone[letter - 'A'];
    size_t next = 1;
    // The accidental is looked for from the second character on, so the first "b" of "bb3" is the
    // note and the second the flat. The octave stays as written: "Cb4" gives midi 59, the same
    // pitch as "B3".
    if (name[next] == '#' || name[next] == 'b') semitone += name[next++] == '#' ? 1 : -1;
    // The length test comes first: for "C#" next is already past the end, and the name is turned
    // down before a digit is looked for.
    if (next + 1 != name.size() || !std::isdigit((unsigned char)name[next])) return 0.0f;
    int octave = name[next] - '0';
    int midi = 12 * (octave + 1) + semitone;  // C4 = 60, A4 = 69
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

}  // namespace engine
