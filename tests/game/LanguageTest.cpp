// The player's language in the running game: which one is picked, the choice kept in the
// settings, and every label shown anew when it changes.
#include <gtest/gtest.h>

#include "game/Language.h"
#include "platform/lang/Lang.h"
#include "tests/support/GameRun.h"

using namespace morsela::testing;

namespace {

std::string labelText(GameRun& run, const std::string& path) {
    engine::Entity* e = run.find(path);
    return e && e->get<engine::TextLabel>() ? e->get<engine::TextLabel>()->text : "<none>";
}

const char* kLoading = "/Canvas/LoadingScreen/BarLabel";

}  // namespace

// Each row starts a run on its own settings and reads the loading label, whose words differ
// between the languages expected here. A source that names an unavailable language is passed over,
// not treated as an error: with "xx" kept and "fr-FR" from the system, the label is French, and
// "xx" is still stored afterwards. A region without its own translation takes a sibling's, as
// "pt-PT" shows the Portuguese text.
TEST(Language, TheCommandLineThenTheKeptChoiceThenTheSystemThenEnglishDecide) {
    struct Case {
        const char* what;
        std::string stored;               // "" = nothing kept
        std::string commandLine;          // --lang
        std::vector<std::string> system;  // the locale's tags
        const char* shown;                // the loading label
    };
    const Case cases[] = {
        {"nothing known", "", "", {}, "Loading..."},
        {"a system language we have", "", "", {"ru-RU"}, "Загрузка..."},
        {"another region of it", "", "", {"pt-PT"}, "Carregando..."},
        {"a system language we lack", "", "", {"it-IT"}, "Loading..."},
        {"the kept choice over the system", "ja", "", {"ru-RU"}, "読み込み中..."},
        {"a kept choice we lack", "xx", "", {"fr-FR"}, "Chargement..."},
        {"--lang over everything", "ja", "tr", {"ru-RU"}, "Yükleniyor..."},
    };
    for (const Case& c : cases) {
        const std::string data = tempDir("lang");
        // An empty string means no settings are seeded at all, which differs from keeping an empty
        // choice.
        if (!c.stored.empty()) seedSettings(data, {}, {{morsela::kLanguageKey, c.stored}});
        GameRun run({.dataDir = data, .language = c.commandLine, .systemLanguages = c.system});
        ASSERT_TRUE(run.ok()) << c.what;
        EXPECT_EQ(labelText(run, kLoading), c.shown) << c.what;
        run.finish();
        // --lang is for this run only: what was kept stays.
        EXPECT_EQ(std::get<std::string>(storedValue(data, morsela::kLanguageKey, true)), c.stored) << c.what;
    }
}

TEST(Language, AChoiceRelabelsEveryLabelAtOnceAndHoldsInTheNextRun) {
    const std::string data = tempDir("lang");
    {
        // The inner scope destroys this run before the second one opens the same data directory.
        GameRun run({.dataDir = data});
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.untilScene("1", 10.0));
        run.frame();
        ASSERT_NE(run.find("Question"), nullptr);
        EXPECT_EQ(labelText(run, "Question"), "Cake or fake?");
        const std::vector<morsela::LanguageChoice> choices = morsela::languageChoices(run.world());
        ASSERT_EQ(choices.size(), 8u);
        EXPECT_EQ(choices[0].code, "de");
        EXPECT_EQ(choices[0].name, "Deutsch");
        EXPECT_FALSE(morsela::chooseLanguage(run.world(), "xx"));
        EXPECT_EQ(morsela::currentLanguage(run.world()), "en");
        // No frame runs between this call and the label checks below, so the relabelling has to
        // happen inside the call itself.
        ASSERT_TRUE(morsela::chooseLanguage(run.world(), "fr"));
        EXPECT_EQ(morsela::currentLanguage(run.world()), "fr");
        EXPECT_EQ(labelText(run, "Question"), "Gâteau ou pipeau\u00a0?");
        // Stays false if no label carries the id, so a vanished panel fails the test too.
        bool panelRelabelled = false;
        run.world().forEachEntity([&](engine::Entity& e) {
            if (auto* l = e.get<engine::TextLabel>(); l && l->textId == "score.level") panelRelabelled = l->text == "NIVEAU";
        });
        EXPECT_TRUE(panelRelabelled) << "the score panel survives scene loads and is relabelled too";
        auto trace = run.finish();
        // One write in the whole run: the French choice was stored once, and the refused "xx"
        // stored nothing.
        EXPECT_EQ(eventsOf(trace, "set", "key", morsela::kLanguageKey).size(), 1u);
    }
    // With German as the system language, French can come only from the kept choice, neither from
    // the system nor from the English fallback.
    GameRun again({.dataDir = data, .systemLanguages = {"de-DE"}});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(labelText(again, kLoading), "Chargement...");
}
