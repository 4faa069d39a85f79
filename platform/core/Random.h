// Random: the one seeded generator behind every game draw (xoshiro128**, so the numbers are the
// same on every platform and standard library).
//
//   int side = world.random().range(0, 2);          // 0 or 1: the upper end is excluded
//   float x = world.random().range(-1.0f, 1.0f);    // both ends included
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    int range(int minInclusive, int maxExclusive);  // minInclusive when the range is empty
    float range(float minInclusive, float maxInclusive);
    float value() { return range(0.0f, 1.0f); }

private:
    uint32_t s_[4];
};

}  // namespace engine
