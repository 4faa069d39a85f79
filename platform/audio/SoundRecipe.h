// A sound recipe as plain data, read from JSON and rendered by the synthesizer.
//
// One sound is a list of tones ("layers") mixed together. A tone is one oscillator with
// a pitch sweep, an envelope, optional vibrato and tremolo, and one-pole filters whose
// cutoffs may glide. A layer with "notes" is a template: each note object is laid over
// it and becomes a tone of its own, which is how jingles are sequenced.
//
// Keys of a recipe (times in seconds, frequencies in Hz or note names such as "C#5"):
//   about (text, ignored), gain (0..4, default 0.8), length (0 = end of the last tone),
//   loop (true: the end joins the start), layers (list, at least one), jingle (true: music
//   steps back while it sounds), tempo (beats a minute, for melodies), beats (the length
//   in beats instead of seconds; needs tempo)
// Keys of a layer:
//   about (text, ignored), wave (sine, triangle, square, saw, noise), at, duration (required), freq, to,
//   sweep (exp, linear), gain, envelope { shape (adsr, exp), attack, decay, sustain,
//   release }, lowpass and highpass (Hz, or { from, to } to glide), vibrato { rate,
//   depth in semitones }, tremolo { rate, depth 0..1 }, duty (square), seed (noise),
//   notes (list of objects of layer keys), melody (text; needs the recipe's tempo),
//   legato (0.05..1, default 0.9: how much of its beats a melody note sounds),
//   repeat (a melody played this many times over, default 1)
// A melody is a line of notes played one after another from the layer's "at", written
// NOTE:BEATS ("E5:0.5"; BEATS defaults to 1). NOTE is a note name, several joined by "+"
// for a chord ("C4+E4+G4:2"), "x" for the layer's own freq (a drum hit) or "-" for a rest.
// Bar lines "|" are for the reader and are skipped:
//   "melody": "C5 E5 G5:2 | A5:0.5 G5:0.5 E5 C5:2"
// In a loop, a note that rings past the end wraps round into the start, so a tune
// loops without a gap or a click.
// A loop stays seamless when its rates (pitch, tremolo, vibrato) fit whole cycles into
// its length.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class Sweep { Exponential, Linear };
enum class EnvelopeShape { Adsr, Exponential };

struct Envelope {
    EnvelopeShape shape = EnvelopeShape::Adsr;
    float attack = 0.005f;  // seconds from 0 to full level
    float decay = 0.05f;    // ADSR: seconds from full to sustain; exponential: time constant
    float sustain = 0.7f;   // ADSR level held until the release, 0..1
    float release = 0.05f;  // ADSR: seconds to 0, ending at the tone's end
};

// A value that glides exponentially from `from` to `to` over a tone; 0 means off.
struct Glide {
    float from = 0.0f;
    float to = 0.0f;
    bool isOn() const { return from > 0.0f; }
};

struct Tone {
    Wave wave = Wave::Sine;
    float start = 0.0f;        // seconds into the sound
    float duration = 0.1f;     // seconds
    float frequency = 440.0f;  // Hz at the start
    float frequencyTo = 0.0f;  // Hz at the end; 0 keeps the start frequency
    Sweep sweep = Sweep::Exponential;
    float gain = 1.0f;
    Envelope envelope;
    Glide lowpass;              // cutoff Hz
    Glide highpass;             // cutoff Hz
    float vibratoRate = 0.0f;   // Hz
    float vibratoDepth = 0.0f;  // semitones either way
    float tremoloRate = 0.0f;   // Hz
    float tremoloDepth = 0.0f;  // 0..1, how far the level dips
    float duty = 0.5f;          // square: fraction of the cycle spent high
    std::uint32_t seed = 0;     // noise: 0 picks one from the layer's place
};

struct SoundRecipe {
    float gain = 0.8f;
    float length = 0.0f;  // seconds; 0 means the end of the last tone
    bool loop = false;    // render so that the end runs seamlessly into the start
    bool jingle = false;  // the music ducks while this sound plays
    std::vector<Tone> tones;
};

// Reads one recipe. On bad data returns false and sets `problem` to a sentence naming
// the key at fault (e.g. `layers[1].wave: "sinus" is not one of ...`).
bool readSoundRecipe(const nlohmann::json& recipe, SoundRecipe& out, std::string& problem);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3"; 0 if it is not one.
float noteFrequency(const std::string& name);

}  // namespace engine
