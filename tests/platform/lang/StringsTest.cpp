/*
 * Checks how a text id becomes the words on screen: JSON tables are loaded, a plural form is
 * chosen by number, and placeholders are filled by name. Small English, Russian and Japanese
 * tables held in memory feed the lookup tests. English is the reference, both as a fallback for
 * lookups and as the measure for the gap check. The locale tests cover the step before that, from
 * environment variables to language tags and from tags to the code of a table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/lang/Lang.h"

using namespace engine;

namespace {

// The word "plural" has two uses here. At the top it names the language's rule; inside a text it
// names the placeholder whose number picks the form, so "wins" is chosen by {count}.
const char* kEnglish = R"({"name": "English", "plural": "one", "font": "dejavu", "texts": {
    "title": "Cake or fake?",
    "reward": "Reward in {seconds} s",
    "wins": {"plural": "count", "one": "{count} win", "other": "{count} wins"},
    "only.en": "English only"}})";
// Leaves out "only.en" and the font on purpose of the fallback checks below, and gives the three
// forms that the slavic rule needs.
const char* kRussian = R"({"name": "Русский", "plural": "slavic", "texts": {
    "title": "Торт или фейк?",
    "reward": "Награда через {seconds} с",
    "wins": {"plural": "count", "one": "{count} победа", "few": "{count} победы", "many": "{count} побед"}}})";
// The rule "none" has the single form "other". The id "extra" is in neither of the other tables,
// which the lookup and gap tests rely on.
const char* kJapanese = R"({"name": "日本語", "plural": "none", "font": "noto-cjk-jp", "texts": {
    "title": "ケーキかフェイクか？", "reward": "あと{seconds}秒", "only.en": "ええ",
    "wins": {"plural": "count", "other": "{count}勝"}, "extra": "余分"}})";

Strings threeTables() {
    // loadTable returns its faults as a list, so an empty list means the table was accepted.
    Strings s;
    EXPECT_TRUE(s.loadTable("en", kEnglish, "en.json").empty());
    EXPECT_TRUE(s.loadTable("ru", kRussian, "ru.json").empty());
    EXPECT_TRUE(s.loadTable("ja", kJapanese, "ja.json").empty());
    return s;
}

}  // namespace

TEST(PluralRules, GiveEachLanguagesForms) {
    struct Case {
        PluralRule rule;
        long long n;
        PluralForm form;
    };
    // The slavic rule looks at the last two digits as well as the last one: 21 and 101 take One,
    // but 11 and 111 take Many; 22 takes Few, but 12 and 112 take Many. Zero is One under ZeroOne
    // and Other under One.
    const Case cases[] = {
        {PluralRule::One, 0, PluralForm::Other},     {PluralRule::One, 1, PluralForm::One},
        {PluralRule::One, 2, PluralForm::Other},     {PluralRule::One, 11, PluralForm::Other},
        {PluralRule::ZeroOne, 0, PluralForm::One},   {PluralRule::ZeroOne, 1, PluralForm::One},
        {PluralRule::ZeroOne, 2, PluralForm::Other}, {PluralRule::Slavic, 1, PluralForm::One},
        {PluralRule::Slavic, 21, PluralForm::One},   {PluralRule::Slavic, 101, PluralForm::One},
        {PluralRule::Slavic, 11, PluralForm::Many},  {PluralRule::Slavic, 2, PluralForm::Few},
        {PluralRule::Slavic, 4, PluralForm::Few},    {PluralRule::Slavic, 22, PluralForm::Few},
        {PluralRule::Slavic, 12, PluralForm::Many},  {PluralRule::Slavic, 14, PluralForm::Many},
        {PluralRule::Slavic, 5, PluralForm::Many},   {PluralRule::Slavic, 0, PluralForm::Many},
        {PluralRule::Slavic, 111, PluralForm::Many}, {PluralRule::Slavic, 112, PluralForm::Many},
        {PluralRule::None, 1, PluralForm::Other},    {PluralRule::None, 5, PluralForm::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(pluralForm(c.rule, c.n), c.form) << "rule " << int(c.rule) << ", n " << c.n;
}

TEST(Placeholders, AreFilledByNameAndUnknownOnesStay) {
    EXPECT_EQ(fillPlaceholders("Reward in {seconds} s", {{"seconds", 5}}), "Reward in 5 s");
    // A value may be a text or a number, and a name may be used more than once.
    EXPECT_EQ(fillPlaceholders("{a}+{b}={a}{b}", {{"a", "x"}, {"b", 2}}), "x+2=x2");
    // A name with no value keeps its braces, and a brace that is never closed is copied as it
    // stands.
    EXPECT_EQ(fillPlaceholders("{missing} and {", {}), "{missing} and {");
    // The names come back sorted and without repeats, so two texts can be compared whatever order
    // their placeholders are in.
    EXPECT_EQ(placeholdersOf("{b} {a} {b}"), (std::vector<std::string>{"a", "b"}));
}

TEST(Strings, ShowTheLanguageInUseWithPluralsAndFallBackToEnglish) {
    Strings s = threeTables();
    // No language has been set yet, so English is what a lookup uses at the start.
    EXPECT_EQ(s.language(), "en");
    EXPECT_EQ(s.text("wins", {{"count", 1}}), "1 win");
    EXPECT_EQ(s.text("wins", {{"count", 3}}), "3 wins");
    ASSERT_TRUE(s.setLanguage("ru"));
    EXPECT_EQ(s.text("title"), "Торт или фейк?");
    EXPECT_EQ(s.text("reward", {{"seconds", 3}}), "Награда через 3 с");
    const std::map<int, std::string> russian = {
        {1, "1 победа"}, {3, "3 победы"}, {5, "5 побед"}, {11, "11 побед"}, {21, "21 победа"}};
    // The number does two jobs: 3 first picks the form "few", then fills {count} in it.
    for (auto& [n, want] : russian) EXPECT_EQ(s.text("wins", {{"count", n}}), want);
    // Together these three show the order of a lookup: the language in use, then English, then
    // another table that has the id, and last the id itself.
    EXPECT_EQ(s.text("only.en"), "English only");  // Russian lacks it
    EXPECT_EQ(s.text("extra"), "余分");            // in no table but Japanese
    EXPECT_EQ(s.text("nowhere"), "nowhere");       // in none: the id shows
    // A code with no table is refused and leaves the earlier choice in force.
    EXPECT_FALSE(s.setLanguage("xx"));
    EXPECT_EQ(s.language(), "ru");
    // textIn reads the named table while Russian stays in use, and it counts by that table's own
    // rule, so 1 takes "other" here.
    EXPECT_EQ(s.textIn("ja", "wins", {{"count", 1}}), "1勝");
    EXPECT_EQ(s.font(), "dejavu");
    s.setLanguage("ja");
    EXPECT_EQ(s.font(), "noto-cjk-jp");
    // One table with the id is enough for it to be known, even if that table is not English.
    EXPECT_TRUE(s.known("extra"));
    EXPECT_FALSE(s.known("nowhere"));
}

TEST(Strings, ContentCheckListsEachGapOnce) {
    Strings s = threeTables();
    // The Japanese gap comes first although that table was loaded last, so the list does not
    // follow the order of loading. An id that is extra and an id that is missing are both
    // reported, in different words.
    EXPECT_EQ(s.missingTexts(), (std::vector<std::string>{
                                    "ja.json: texts.extra: not in the English table",
                                    "ru.json: texts.only.en: missing; the English text is shown",
                                }));
    // "reward" has lost {seconds}. In "wins" the form "one" is right and "other" has {n} for
    // {count}, which still makes one line for the whole text, not one for each form.
    Strings t;
    t.loadTable("en", kEnglish, "en.json");
    t.loadTable(
        "de",
        R"({"texts": {"title": "x", "reward": "Belohnung", "wins": {"plural": "count", "one": "{count}", "other": "{n}"}, "only.en": "y"}})",
        "de.json");
    EXPECT_EQ(t.missingTexts(), (std::vector<std::string>{
                                    "de.json: texts.reward: placeholders differ from the English text's ({seconds})",
                                    "de.json: texts.wins: placeholders differ from the English text's ({count})",
                                }));
}

TEST(Strings, BadTablesSayFileAndKey) {
    struct Case {
        const char* json;
        const char* fault;
    };
    // Each table holds exactly one mistake, so a second message would mean that one fault sets off
    // another. The last two cases show that forms are checked against the rule both ways: a form
    // the rule needs must be there, and one it does not use must not.
    const Case cases[] = {
        {"[1]", "x.json: not a JSON object of a language's name, plural rule, font and texts"},
        {R"({"plural": "two", "texts": {}})", "x.json: plural: expected one of one, zero-one, slavic, none"},
        {R"({"colour": 1, "texts": {}})", "x.json: colour: unknown key (name, plural, font, texts)"},
        {R"({"name": 3, "texts": {}})", "x.json: name: expected a text, found a number"},
        {R"({"texts": []})", "x.json: texts: expected an object of id: text"},
        {R"({"texts": {"a": 1}})", "x.json: texts.a: expected a text or an object of plural forms, found a number"},
        {R"({"texts": {"a": {"one": "x", "other": "y"}}})",
         "x.json: texts.a.plural: expected the name of the placeholder that counts"},
        {R"({"plural": "slavic", "texts": {"a": {"plural": "n", "one": "x", "few": "y"}}})",
         "x.json: texts.a.many: missing; this language's plural rule needs it"},
        {R"({"plural": "none", "texts": {"a": {"plural": "n", "one": "x", "other": "y"}}})",
         "x.json: texts.a.one: not a form of this language's plural rule (other)"},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps an earlier table from affecting the result.
        Strings s;
        std::vector<std::string> faults = s.loadTable("x", c.json, "x.json");
        // Stops the test before faults[0] is read from an empty list.
        ASSERT_EQ(faults.size(), 1u) << c.json;
        EXPECT_EQ(faults[0], c.fault);
    }
}

TEST(Strings, ATableThatCannotBeReadIsOneFaultAndTheOthersLoad) {
    namespace fs = std::filesystem;
    // mkdtemp writes the folder's real name over the X characters, so this must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/morsela-lang-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path lang = fs::path(pattern) / "lang";
    // Reading a folder as a file fails for any user, whereas a file without read permission could
    // still be read by root. The call also creates lang itself.
    fs::create_directories(lang / "de.json");  // a folder where a table belongs
    // The stream is a temporary that closes at the end of the statement, so the table is fully
    // written before load runs.
    std::ofstream(lang / "en.json") << kEnglish;
    Strings s;
    // load is given the parent folder and finds the tables in its lang folder.
    EXPECT_EQ(s.load(pattern), std::vector<std::string>{(lang / "de.json").string() + ": cannot be read (Is a directory)"});
    EXPECT_EQ(s.text("title"), "Cake or fake?");
    fs::remove_all(pattern);
}

TEST(Locale, NamesBecomeTagsAndTheFirstSetVariableDecides) {
    // The encoding after the dot and the modifier after the @ are dropped, and the underscore
    // becomes a hyphen. C and POSIX name no language and give an empty tag.
    EXPECT_EQ(localeToTag("de_DE.UTF-8"), "de-DE");
    EXPECT_EQ(localeToTag("pt_BR"), "pt-BR");
    EXPECT_EQ(localeToTag("ru_RU.UTF-8@euro"), "ru-RU");
    EXPECT_EQ(localeToTag("ja"), "ja");
    EXPECT_EQ(localeToTag("C.UTF-8"), "");
    EXPECT_EQ(localeToTag("POSIX"), "");

    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> tags;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. The search ends at the first variable
    // that is not empty, so LC_ALL=C gives no tag at all instead of moving on to the French in
    // LANG.
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "fr_FR.UTF-8"}}, {"fr-FR"}},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "tr_TR.UTF-8"}}, {"tr-TR"}},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "tr_TR"}, {"LC_ALL", "ja_JP.UTF-8"}}, {"ja-JP"}},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", ""}}, {"fr-FR"}},  // empty counts as unset
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "C"}}, {}},        // C: no language, so English
    };
    for (const Case& c : cases) {
        // Takes the place of the real getenv, null for unset included, so the result does not
        // depend on the machine's own locale. The returned pointer stays good because the case
        // outlives the call.
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(systemLanguages(getenv), c.tags);
    }
}

TEST(Locale, PreferredTagsFindTheTableThatServesThem) {
    const std::vector<std::string> codes = {"de", "en", "es", "fr", "ja", "pt-BR", "ru", "tr"};
    struct Case {
        std::vector<std::string> preferred;
        const char* code;
    };
    // Letter case does not matter, and a tag without its own table falls back to one for the same
    // language, so pt-PT gets pt-BR. Preferences are tried in order: with it-IT, fr-CA, de, the
    // loose match for French wins over the exact one for German behind it. No match gives an empty
    // code.
    const Case cases[] = {
        {{"de-DE"}, "de"},
        {{"de-AT"}, "de"},
        {{"pt-BR"}, "pt-BR"},
        {{"pt-PT"}, "pt-BR"},
        {{"pt"}, "pt-BR"},
        {{"PT-br"}, "pt-BR"},
        {{"es-MX"}, "es"},
        {{"en-GB"}, "en"},
        {{"ja-JP"}, "ja"},
        {{"it-IT"}, ""},
        {{}, ""},
        {{"it-IT", "fr-CA", "de"}, "fr"},
        {{"zh-Hant-TW", "en-US"}, "en"},
    };
    for (const Case& c : cases) EXPECT_EQ(matchLanguage(c.preferred, codes), c.code);
}
