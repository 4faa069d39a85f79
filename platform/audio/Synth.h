// Renders a sound recipe to mono samples at kSampleRate.
#pragma once

#include "platform/audio/SoundRecipe.h"

#include <vector>

namespace engine {

// Samples in [-1, 1]: the mix is scaled down, never clipped, if the recipe is too loud.
std::vector<float> renderSound(const SoundRecipe& recipe);

// Seconds the recipe renders to: its length, or the end of its last tone.
float soundSeconds(const SoundRecipe& recipe);
// Samples renderSound gives for the recipe, known without rendering it.
int soundFrames(const SoundRecipe& recipe);

}  // namespace engine
