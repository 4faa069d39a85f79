// Whether two values hold the same bits: what a kept result is checked against before it is
// given again instead of being worked out anew. Bit for bit, so that -0 and 0 (or two NaNs)
// are told apart as the sums would tell them.
#pragma once

#include <cstring>
#include <type_traits>

namespace engine {

template <class T>
bool sameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>, "compared as bytes");
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace engine
