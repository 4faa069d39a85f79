// Every character a language shows has a glyph in the font its table names (DejaVu, or the
// Japanese font cut at build time): no '?' where a letter should be.
#include <gtest/gtest.h>

#include <set>

#include "platform/lang/Lang.h"
#include "platform/ui/draw/UiDraw.h"
#include "platform/ui/draw/Utf8.h"

TEST(ContentTexts, EveryCharacterOfALanguageHasAGlyphInItsFont) {
    engine::Strings strings;
    ASSERT_TRUE(strings.load(MORSELA_SOURCE_DIR "/content").empty());
    for (const std::string& code : strings.codes()) {
        strings.setLanguage(code);
        const std::string characters = strings.characters();
        const engine::FontFiles files = engine::fontFamilyFiles(strings.font());
        const engine::FontAtlas atlas = engine::loadFontAtlas(files.bold, files.regular, characters);
        std::set<uint32_t> missing;
        for (const engine::FontFaceData& face : atlas.faces) {
            ASSERT_TRUE(face.isLoaded) << code << ": " << files.bold << " / " << files.regular;
            for (uint32_t c : engine::decodeUtf8(characters))
                if (c >= 32 && !face.glyphs.count(c)) missing.insert(c);
        }
        for (uint32_t c : missing) ADD_FAILURE() << code << ": no glyph for U+" << std::hex << c << " in " << files.bold;
    }
}
