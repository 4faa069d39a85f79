// The score panel drawn offscreen over a real level, with counts of one to five digits, at
// several window sizes: every number lies inside its box, clear of the icons and of the other
// texts, and is really seen there (its glyphs show its own colour, not an icon drawn over it).
// MORSELA_SHOTS=DIR keeps the pictures for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/present/Present.h"
#include "platform/ui/Ui.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

const std::string kPanel = "/GameManager/ScorePanel/";

struct Box {
    glm::vec2 min{0.0f}, max{0.0f};
    bool overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
    bool holds(const Box& o, float slack) const {
        return o.min.x >= min.x - slack && o.min.y >= min.y - slack && o.max.x <= max.x + slack && o.max.y <= max.y + slack;
    }
};

Box boxOf(glm::vec2 min, glm::vec2 size) { return {min, min + size}; }

// How much of a glyph's ink shows `colour` in the picture: the share of its pixels near it.
float shareOf(const std::vector<std::uint8_t>& pixels, glm::ivec2 drawable, const Box& ink, glm::vec4 colour) {
    int near = 0, all = 0;
    for (int y = int(ink.min.y); y < int(ink.max.y); ++y)
        for (int x = int(ink.min.x); x < int(ink.max.x); ++x) {
            if (x < 0 || y < 0 || x >= drawable.x || y >= drawable.y) continue;
            const std::uint8_t* p = &pixels[(size_t(drawable.y - 1 - y) * size_t(drawable.x) + size_t(x)) * 4];
            const int d = std::abs(p[0] - int(colour.r * 255)) + std::abs(p[1] - int(colour.g * 255)) +
                          std::abs(p[2] - int(colour.b * 255));
            near += d < 60;
            ++all;
        }
    return all ? float(near) / float(all) : 0.0f;
}

}  // namespace

TEST(ScorePanel, LevelWinsAndLossesOfOneToFiveDigitsNeverOverlapOrClip) {
    engine::Screen screen;
    if (!screen.open({.offscreen = true, .width = 540, .height = 960})) GTEST_SKIP() << screen.error();
    engine::Presenter presenter;
    ASSERT_TRUE(presenter.create()) << presenter.error();
    for (int value : {0, 9, 10, 123, 99999}) {
        SCOPED_TRACE(::testing::Message() << "counts of " << value);
        const std::string data = tempDir("panel");
        // The level shows levels finished + 1: the same number as the others (1 for 0).
        seedSettings(data,
                     {{"Win", value}, {"Lose", value}, {"MorselaLevel", std::max(0, value - 1)}, {"Scene", 3}, {"val", 1}});
        GameRun run({.dataDir = data});
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.untilScene("3", 20.0));
        run.seconds(0.5);
        // The reference portrait size, half of it, and a square window the view is letterboxed into.
        for (glm::ivec2 window : {glm::ivec2(540, 960), glm::ivec2(1080, 1920), glm::ivec2(1000, 1000)}) {
            SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
            screen.resize(window.x, window.y);

            presenter.update(run.runtime());
            screen.beginFrame();
            presenter.draw(run.runtime(), screen.drawableSize());
            const std::vector<std::uint8_t> pixels = screen.readPixels();
            if (const char* dir = std::getenv("MORSELA_SHOTS"))
                screen.savePng(std::string(dir) + "/score_panel_" + std::to_string(window.x) + "x" +
                               std::to_string(window.y) + "_" + std::to_string(value) + ".png");
            screen.present();

            const glm::ivec2 drawable = screen.drawableSize();
            const engine::Letterbox view = engine::Letterbox::fit(drawable.x, drawable.y);
            const float scale = view.scale();
            const std::vector<engine::LaidOutText> texts = engine::layOutTexts(run.runtime(), view.size.x);
            auto textOf = [&](const std::string& name) -> const engine::LaidOutText* {
                const engine::Entity* e = run.find(kPanel + name);
                for (const engine::LaidOutText& t : texts)
                    if (e && t.entity == e->id()) return &t;
                ADD_FAILURE() << name << " is not laid out";
                return nullptr;
            };
            // In window pixels.
            auto inkOf = [&](const engine::LaidOutText& t) { return boxOf(view.origin + t.inkMin, t.inkSize); };
            auto nodeBox = [&](const std::string& name) {
                const engine::UiNode* node = run.runtime().uiLayout().find(run.find(kPanel + name)->id());
                EXPECT_NE(node, nullptr) << name;
                return node ? boxOf(view.origin + node->rect.min * scale, node->rect.size * scale) : Box{};
            };
            const Box icons[] = {nodeBox("WinRing"), nodeBox("LoseRing")};
            const std::string shown = std::to_string(std::max(1, value));
            const struct {
                const char* name;
                std::string text;
            } numbers[] = {{"LevelText", shown}, {"WinText", std::to_string(value)}, {"LoseText", std::to_string(value)}};
            std::vector<Box> inks;
            for (const char* other : {"LevelCaption"})
                if (const engine::LaidOutText* t = textOf(other)) inks.push_back(inkOf(*t));
            for (const auto& n : numbers) {
                SCOPED_TRACE(n.name);
                const engine::LaidOutText* t = textOf(n.name);
                if (!t) continue;
                EXPECT_EQ(t->text, n.text);
                EXPECT_EQ(t->lines, 1);
                EXPECT_GE(t->drawnSize, 0.5f * t->designSize) << "shrunk past legibility";
                const Box ink = inkOf(*t);
                EXPECT_TRUE(boxOf(view.origin + t->min, t->size).holds(ink, 0.5f)) << "runs out of its box";
                for (const Box& icon : icons) EXPECT_FALSE(ink.overlaps(icon)) << "runs under an icon";
                for (const Box& other : inks) EXPECT_FALSE(ink.overlaps(other)) << "runs into another text";
                inks.push_back(ink);
                // Seen: every glyph shows the label's own colour (its fill inside the dark rim).
                const engine::Entity* e = run.find(kPanel + n.name);
                const glm::vec4 colour = e->get<engine::TextLabel>()->color;
                for (size_t g = 0; g < t->glyphs.size(); ++g) {
                    const glm::vec4 q = t->glyphs[g];
                    const Box glyph = boxOf(view.origin + glm::vec2(q.x, q.y), glm::vec2(q.z, q.w));
                    EXPECT_GT(shareOf(pixels, drawable, glyph, colour), 0.15f)
                        << "glyph " << g << " of \"" << t->text << "\" is hidden";
                }
            }
        }
    }
}
