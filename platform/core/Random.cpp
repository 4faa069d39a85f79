/*
 * Draws repeatable numbers with xoshiro128**: reseed() spreads a 64-bit seed over the four state
 * words with splitMix(), next() steps that state, and both range() calls scale a draw of next(),
 * so equal seeds and equal calls give equal numbers.
 */
#include "platform/core/Random.h"

namespace engine {

static uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void Random::reseed(uint64_t seed) {
    // The two outputs differ, so the state is not all zero, from which next() would return only 0.
    uint64_t a = splitMix(seed), b = splitMix(seed);
    s_[0] = uint32_t(a);
    s_[1] = uint32_t(a >> 32);
    s_[2] = uint32_t(b);
    s_[3] = uint32_t(b >> 32);
}

uint32_t Random::next() {
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Multiply-shift keeps the bias below 2^-32 of a span, far under anything a player sees.
    uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
    // With a span of 2, a draw of 0x7FFFFFFF gives 0 and 0x80000000 gives 1.
    return minInclusive + int((uint64_t(next()) * span) >> 32);
}

float Random::range(float minInclusive, float maxInclusive) {
    // 24 bits over [0, 2^24] inclusive, so both ends can come up.
    float unit = float(next() % ((1u << 24) + 1)) / float(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * unit;
}

}  // namespace engine
