#include "platform/audio/Audio.h"

#include <cmath>

namespace engine {

float variedPitch(std::uint32_t seed, float spreadSemitones) {
    // A full-avalanche integer hash, so neighbouring seeds (a pop counter) still scatter.
    std::uint32_t h = seed;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    float unit = float(h >> 8) * (2.0f / 16777215.0f) - 1.0f;  // -1 .. 1, both ends included
    return std::pow(2.0f, unit * spreadSemitones / 12.0f);
}

}  // namespace engine
