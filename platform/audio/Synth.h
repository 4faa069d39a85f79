// Renders a sound recipe to mono samples at kSampleRate.
#pragma once

#include "platform/audio/SoundRecipe.h"

#include <cstddef>
#include <vector>

namespace engine {

// Samples in [-1, 1]: the mix is scaled down, never clipped, if the recipe is too loud.
std::vector<float> renderSound(const SoundRecipe& recipe);

// The same render a piece at a time, for a long sound (a music loop) that must not hold up a
// frame: each step() renders whole tones until about `budgetSeconds` of tone has been made,
// and the samples are those renderSound gives, to the last bit.
//
//     SoundRenderer renderer(recipe);
//     while (!renderer.step(1.0f)) nextFrame();
//     std::vector<float> samples = renderer.take();
class SoundRenderer {
public:
    explicit SoundRenderer(SoundRecipe recipe);
    // True once every tone is in; then take() hands the finished samples over.
    bool step(float budgetSeconds);
    bool done() const { return next_ >= recipe_.tones.size(); }
    std::vector<float> take();

private:
    SoundRecipe recipe_;
    std::vector<float> mix_;
    size_t next_ = 0;  // the next tone to render
    int total_ = 0;    // samples of the finished sound
    int seam_ = 0;     // samples rendered past the end of a loop, to fade into its start
};

// Seconds the recipe renders to: its length, or the end of its last tone.
float soundSeconds(const SoundRecipe& recipe);
// Samples renderSound gives for the recipe, known without rendering it.
int soundFrames(const SoundRecipe& recipe);

}  // namespace engine
