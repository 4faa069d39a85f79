#include <chrono>
#include <random>

#include "platform/os/Os.h"

namespace engine {

std::uint64_t seedFromSystem() {
    try {
        std::random_device device;
        return std::uint64_t(device()) & 0xFFFFFFFFull;
    } catch (const std::exception&) {
        // No entropy source at all (a stripped-down sandbox): the clock still differs between
        // launches, which is all a player needs of it.
        const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        return (std::uint64_t(ticks) ^ (std::uint64_t(ticks) >> 32)) & 0xFFFFFFFFull;
    }
}

}  // namespace engine
