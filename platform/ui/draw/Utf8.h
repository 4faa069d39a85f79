#pragma once
// UTF-8 to code points, for text layout and for the glyphs an atlas bakes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// A stray or cut-off byte becomes one '?' and decoding resynchronises after it.
inline std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        uint8_t lead = uint8_t(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        bool complete = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; complete && k <= extra; ++k) complete = (uint8_t(text[i + k]) & 0xC0) == 0x80;
        if (!complete) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) code = (code << 6) | (uint8_t(text[i + k]) & 0x3F);
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace engine
