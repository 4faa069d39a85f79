// The synthesizer. Sections: oscillator, envelope and modulation, one tone, the mix.
#include "platform/audio/Synth.h"

#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kRate = float(kSampleRate);
constexpr float kEdgeFadeSeconds = 0.002f;  // a tone that starts or stops at full level clicks
constexpr float kLoopSeamSeconds = 0.03f;   // crossfade that joins a loop's end to its start
constexpr float kPeakLimit = 0.98f;
// Pitch and cutoffs move this many samples at a time (0.36 ms): far too fine to hear, and
// it spares a pow and an exp on every sample.
constexpr int kControlSamples = 16;

// --- Oscillator -------------------------------------------------------------------------

// Softens the jump of a saw or square wave over one sample either side of it, which
// removes most of the aliasing a plain jump makes at high pitches.
float polyBlep(float phase, float step) {
    if (phase < step) {
        float t = phase / step;
        return t + t - t * t - 1.0f;
    }
    if (phase > 1.0f - step) {
        float t = (phase - 1.0f) / step;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct Oscillator {
    Wave wave = Wave::Sine;
    float duty = 0.5f;
    float phase = 0.0f;       // cycles, 0..1
    std::uint32_t noise = 1;  // xorshift state, never 0

    // step: cycles per sample.
    float next(float step) {
        step = std::min(step, 0.49f);
        float value = 0.0f;
        switch (wave) {
            case Wave::Sine: value = std::sin(kTwoPi * phase); break;
            case Wave::Triangle: value = 1.0f - 4.0f * std::fabs(phase - 0.5f); break;
            case Wave::Saw: value = 2.0f * phase - 1.0f - polyBlep(phase, step); break;
            case Wave::Square:
                value = (phase < duty ? 1.0f : -1.0f) + polyBlep(phase, step) -
                        polyBlep(std::fmod(phase + 1.0f - duty, 1.0f), step);
                break;
            case Wave::Noise:
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                value = float(noise >> 8) * (2.0f / 16777216.0f) - 1.0f;
                break;
        }
        phase += step;
        if (phase >= 1.0f) phase -= 1.0f;
        return value;
    }
};

// Xorshift starts from a small seed with a run of small numbers, a thump of near -1;
// spreading the seed's bits first gives noise from its first sample.
std::uint32_t scrambled(std::uint32_t seed) {
    seed ^= seed >> 16;
    seed *= 0x7feb352du;
    seed ^= seed >> 15;
    seed *= 0x846ca68bu;
    seed ^= seed >> 16;
    return seed ? seed : 1u;
}

struct OnePole {
    float state = 0.0f;
    float coefficient = 1.0f;
    void setCutoff(float cutoffHz) { coefficient = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate); }
    float lowpass(float input) {
        state += coefficient * (input - state);
        return state;
    }
};

// --- Envelope and modulation -------------------------------------------------------------

// holdsToEnd: the tone runs into a loop's seam, so it neither releases nor fades out.
// opensLoop: the tone starts a loop, whose seam crossfade softens its start instead.
float envelopeLevel(const Envelope& envelope, float t, float duration, bool holdsToEnd, bool opensLoop) {
    float edge = opensLoop ? 1.0f : std::clamp(t / kEdgeFadeSeconds, 0.0f, 1.0f);
    float sinceAttack = t - envelope.attack;
    float level = 0.0f;
    if (sinceAttack < 0.0f) {
        level = t / envelope.attack;
    } else if (envelope.shape == EnvelopeShape::Exponential) {
        level = std::exp(-sinceAttack / std::max(envelope.decay, 1e-4f));
    } else if (sinceAttack < envelope.decay) {
        level = 1.0f - (1.0f - envelope.sustain) * sinceAttack / envelope.decay;
    } else {
        level = envelope.sustain;
    }
    level = std::min(level, edge);
    if (holdsToEnd) return level;
    float left = duration - t;
    if (envelope.shape == EnvelopeShape::Adsr && left < envelope.release) { level *= left / envelope.release; }
    return level * std::clamp(left / kEdgeFadeSeconds, 0.0f, 1.0f);
}

float glideAt(const Glide& glide, float progress) { return glide.from * std::pow(glide.to / glide.from, progress); }

float frequencyAt(const Tone& tone, float progress, float t) {
    float hz = tone.frequency;
    if (tone.frequencyTo > 0.0f) {
        hz = tone.sweep == Sweep::Exponential ? tone.frequency * std::pow(tone.frequencyTo / tone.frequency, progress)
                                              : tone.frequency + (tone.frequencyTo - tone.frequency) * progress;
    }
    if (tone.vibratoDepth > 0.0f) {
        hz *= std::pow(2.0f, tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t) / 12.0f);
    }
    return hz;
}

float tremoloLevel(const Tone& tone, float t) {
    if (tone.tremoloDepth <= 0.0f) return 1.0f;
    return 1.0f - tone.tremoloDepth * 0.5f * (1.0f - std::cos(kTwoPi * tone.tremoloRate * t));
}

// --- One tone ----------------------------------------------------------------------------

// wrapAt > 0: samples from there on wrap round to the start (a loop's note that rings past
// its end); otherwise the tone is cut at the end of the mix.
void renderTone(const Tone& tone, std::uint32_t seed, bool holdsToEnd, bool opensLoop, int seamSamples, int wrapAt,
                std::vector<float>& mix) {
    Oscillator oscillator{tone.wave, tone.duty, 0.0f, scrambled(seed)};
    OnePole low, high;
    int first = int(std::lround(tone.start * kRate));
    int count = int(std::lround(tone.duration * kRate)) + (holdsToEnd ? seamSamples : 0);
    if (wrapAt <= 0) count = std::min(count, int(mix.size()) - first);
    float step = 0.0f;
    for (int i = 0; i < count; ++i) {
        float t = float(i) / kRate;
        if (i % kControlSamples == 0) {
            float progress = std::min(t / tone.duration, 1.0f);
            step = frequencyAt(tone, progress, t) / kRate;
            if (tone.lowpass.isOn()) low.setCutoff(glideAt(tone.lowpass, progress));
            if (tone.highpass.isOn()) high.setCutoff(glideAt(tone.highpass, progress));
        }
        float value = oscillator.next(step);
        if (tone.lowpass.isOn()) value = low.lowpass(value);
        if (tone.highpass.isOn()) value -= high.lowpass(value);
        float level = envelopeLevel(tone.envelope, t, tone.duration, holdsToEnd, opensLoop);
        int at = first + i;
        if (wrapAt > 0 && at >= wrapAt) at %= wrapAt;
        mix[size_t(at)] += value * tone.gain * level * tremoloLevel(tone, t);
    }
}

// --- The mix -----------------------------------------------------------------------------

// The tail rendered past the end is faded into the start, so the sample after the last
// one is, in effect, the first one.
void joinLoopSeam(std::vector<float>& mix, int total, int seam) {
    for (int i = 0; i < seam; ++i) {
        float weight = float(i) / float(seam);
        mix[i] = mix[i] * weight + mix[total + i] * (1.0f - weight);
    }
}

// A recipe length that cuts a tone short would otherwise end the sound on a jump.
void fadeOutEnd(std::vector<float>& mix) {
    int fade = std::min(int(mix.size()), int(std::lround(kEdgeFadeSeconds * kRate)));
    for (int i = 0; i < fade; ++i) mix[mix.size() - 1 - size_t(i)] *= float(i) / float(fade);
}

void limitPeak(std::vector<float>& samples, float gain) {
    float peak = 0.0f;
    for (float& sample : samples) {
        sample *= gain;
        peak = std::max(peak, std::fabs(sample));
    }
    if (peak <= kPeakLimit) return;
    float scale = kPeakLimit / peak;
    for (float& sample : samples) sample *= scale;
}

}  // namespace

float soundSeconds(const SoundRecipe& recipe) {
    if (recipe.length > 0.0f) return recipe.length;
    float end = 0.0f;
    for (const Tone& tone : recipe.tones) end = std::max(end, tone.start + tone.duration);
    return end;
}

int soundFrames(const SoundRecipe& recipe) { return int(std::lround(soundSeconds(recipe) * kRate)); }

SoundRenderer::SoundRenderer(SoundRecipe recipe) : recipe_(std::move(recipe)) {
    total_ = soundFrames(recipe_);
    // A loop whose tones all end inside it needs no seam: what rings on wraps into its start.
    bool anyHolds = false;
    for (const Tone& tone : recipe_.tones) anyHolds = anyHolds || (tone.start + tone.duration) * kRate >= float(total_ - 1);
    seam_ = recipe_.loop && anyHolds ? std::min(int(std::lround(kLoopSeamSeconds * kRate)), total_ / 2) : 0;
    mix_.assign(size_t(total_ + seam_), 0.0f);
}

bool SoundRenderer::step(float budgetSeconds) {
    float spent = 0.0f;
    const bool loop = recipe_.loop;
    while (next_ < recipe_.tones.size() && spent < budgetSeconds) {
        const size_t i = next_++;
        const Tone& tone = recipe_.tones[i];
        bool holdsToEnd = loop && (tone.start + tone.duration) * kRate >= float(total_ - 1);
        bool opensLoop = loop && seam_ > 0 && tone.start * kRate < 1.0f;
        // Layers of noise get different default seeds so that they do not cancel or double.
        std::uint32_t seed = tone.seed ? tone.seed : 0x9E3779B9u * std::uint32_t(i + 1);
        const int wrapAt = loop && !holdsToEnd && total_ > 0 ? total_ : 0;
        renderTone(tone, seed, holdsToEnd, opensLoop, seam_, wrapAt, mix_);
        spent += tone.duration;
    }
    return done();
}

std::vector<float> SoundRenderer::take() {
    step(1e30f);
    if (seam_ > 0) joinLoopSeam(mix_, total_, seam_);
    mix_.resize(size_t(total_));
    if (!recipe_.loop) fadeOutEnd(mix_);
    limitPeak(mix_, recipe_.gain);
    return std::move(mix_);
}

std::vector<float> renderSound(const SoundRecipe& recipe) {
    SoundRenderer renderer(recipe);
    return renderer.take();
}

}  // namespace engine
