// Colour names on the swatches of every colour level, played from the real scene files: off
// by default (the key absent), shown and legible with settings.colour_names at 1, followed
// while the level runs as the pause panel changes it, and named in the verdict of a right pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/ColourNames.h"
#include "game/GameManager.h"
#include "game/SaveKeys.h"
#include "levels/colour/GuessTheColorHandler.h"
#include "platform/ui/Ui.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// The scenes whose answers are colour swatches with a name label.
const std::vector<int>& swatchScenes() {
    static const std::vector<int> scenes{3, 4, 6, 7, 10, 11, 12};
    return scenes;
}

std::unique_ptr<GameRun> levelRun(int scene, std::map<std::string, int> settings, const std::string& lang = "") {
    const std::string data = tempDir("colour-names");
    settings["Scene"] = scene;
    seedSettings(data, settings);
    return std::make_unique<GameRun>(GameRunOptions{.dataDir = data, .seed = 4, .language = lang});
}

// The name labels of the swatches now on screen, or of every swatch of the scene.
std::vector<Entity*> shownNameLabels(GameRun& run, bool onlyShown = true) {
    std::vector<Entity*> labels;
    run.world().forEachEntity([&](Entity& e) {
        const Entity* swatch = e.parent();
        if (e.name == "Name" && e.get<engine::TextLabel>() && swatch && swatch->get<engine::UIButton>() &&
            (swatch->activeInHierarchy() || !onlyShown))
            labels.push_back(&e);
    });
    return labels;
}

double linear(float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const glm::vec4& c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }
double contrast(const glm::vec4& a, const glm::vec4& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void click(GameRun& run, const Entity& e) {
    const engine::UiNode* node = run.runtime().uiLayout().find(e.id());
    ASSERT_TRUE(node) << e.path() << " is not on screen";
    run.runtime().pointerFromDevice(node->rect.center(), true);
    run.frame();
    run.runtime().pointerFromDevice(node->rect.center(), false);
    run.frame();
}

}  // namespace

// Every swatch of the scene, shown or waiting, names its colour, in letters that stand out from it: dark letters where
// they contrast at least 4.5:1, white ones with their dark rim at least 2:1. Without the setting the
// swatches stay as they were, unnamed.
TEST(ColourNames, EverySwatchOfEveryColourLevelNamesItsColourOnlyWithTheSetting) {
    for (int scene : swatchScenes()) {
        for (bool on : {false, true}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + (on ? ", names on" : ", key absent"));
            auto run =
                levelRun(scene, on ? std::map<std::string, int>{{keys::ColourNames.name, 1}} : std::map<std::string, int>{});
            ASSERT_TRUE(run->ok());
            ASSERT_TRUE(run->untilScene(std::to_string(scene), 10.0));
            run->seconds(1.0);
            ASSERT_EQ(shownNameLabels(*run).size(), 2u) << "two answers are shown";
            const std::vector<Entity*> labels = shownNameLabels(*run, /*onlyShown=*/false);
            for (Entity* e : labels) {
                const engine::TextLabel& label = *e->get<engine::TextLabel>();
                const Entity& swatch = *e->parent();
                EXPECT_EQ(label.enabled, on) << swatch.path();
                if (!on) continue;
                EXPECT_EQ(label.text, upper(swatch.name)) << swatch.path();
                const glm::vec4 colour = swatch.get<engine::UIImage>()->color;
                // White letters carry a dark rim, which does half the work.
                EXPECT_GE(contrast(label.color, colour), label.outline ? 2.0 : 4.5) << swatch.path();
            }
        }
    }
}

// The pause panel writes the setting while a level runs: the next frame follows it, both ways,
// and the names are in the player's language.
TEST(ColourNames, FollowTheSettingWhileTheLevelRuns) {
    auto run = levelRun(3, {}, "de");
    ASSERT_TRUE(run->untilScene("3", 10.0));
    run->seconds(1.0);
    auto enabled = [&] {
        int n = 0;
        for (Entity* e : shownNameLabels(*run)) n += e->get<engine::TextLabel>()->enabled ? 1 : 0;
        return n;
    };
    EXPECT_EQ(enabled(), 0);
    run->world().services.settings->setInt(keys::ColourNames.name, 1);
    run->frame();
    EXPECT_EQ(enabled(), 2);
    GuessTheColorHandler* h = run->world().findBehaviour<GuessTheColorHandler>();
    ASSERT_TRUE(h);
    for (Entity* e : shownNameLabels(*run))
        EXPECT_EQ(e->get<engine::TextLabel>()->text, colourText(run->world(), e->parent()->name));
    EXPECT_NE(colourText(run->world(), "Blue"), "BLUE") << "the German table names the colours";
    run->world().services.settings->setInt(keys::ColourNames.name, 0);
    run->frame();
    EXPECT_EQ(enabled(), 0);
}

// With names on, a right pick's verdict names the colour found.
TEST(ColourNames, ARightPickNamesTheColourFound) {
    auto run = levelRun(3, {{keys::ColourNames.name, 1}});
    ASSERT_TRUE(run->untilScene("3", 10.0));
    run->seconds(1.0);
    GuessTheColorHandler* h = run->world().findBehaviour<GuessTheColorHandler>();
    ASSERT_TRUE(h && h->left && h->right);
    click(*run, h->right->name == h->correctName ? *h->right : *h->left);
    run->seconds(0.5);
    ASSERT_TRUE(h->mainButton && h->mainButton->activeInHierarchy());
    click(*run, *h->mainButton);
    ASSERT_TRUE(run->until([] { return !GameManager::i->resultShown().empty(); }, 10.0));
    EXPECT_EQ(GameManager::i->resultShown(), "Correct! It's " + upper(h->correctName) + "!");
}
