#pragma once
// Languages: every text a player sees comes from a string table, one per language, keyed by a
// stable id ("scene1.question", "ads.reward_in"), never by the English sentence.
//
//   engine::Strings strings;
//   std::vector<std::string> faults = strings.load("content");     // content/lang/*.json
//   strings.setLanguage(engine::matchLanguage(engine::systemLanguages(), strings.codes()));
//   strings.text("scene1.question");                               // "Cake or fake?"
//   strings.text("ads.reward_in", {{"seconds", 5}});               // "Reward in 5 s"
//
// A table file, content/lang/CODE.json (CODE a language tag: "en", "pt-BR"):
//   { "name": "Deutsch",          // the language in its own words, for a language choice
//     "plural": "one",            // its plural rule, below
//     "font": "dejavu",           // the font family its texts are drawn with (ui/draw)
//     "texts": { "scene1.question": "Torte oder Fake?",
//                "ads.reward_in": {"plural": "seconds", "one": "Belohnung in {seconds} s",
//                                  "other": "Belohnung in {seconds} s"} } }
//
// "{name}" in a text is a placeholder filled from the arguments. A text that shows a number
// with a counting word is an object of plural forms, chosen by the number given for the
// placeholder that its "plural" names. The rules, as integers take them:
//   "one"      one: n = 1; other: everything else                 (en, de, es, tr)
//   "zero-one" one: n = 0 or 1; other: everything else            (fr, pt-BR)
//   "slavic"   one: n % 10 = 1 and n % 100 != 11; few: n % 10 in 2..4 and n % 100 not in
//              12..14; many: the rest                             (ru)
//   "none"     other only                                         (ja)
//
// English ("en") is the base: an id missing in another language shows the English text, and
// missingTexts() lists each such id once, for the content check. An id in no table at all is
// the content's fault; text() then gives the id itself, so the gap shows on screen.
//
// The player's language: systemLanguages() reads the desktop's locale (LC_ALL, else
// LC_MESSAGES, else LANG: the first one set decides, "C" and "POSIX" meaning none), and
// matchLanguage() takes the first preferred tag a table serves, by tag or by its language
// ("pt-PT" is served by "pt-BR", "en-GB" by "en"), or "" when none fits. A browser build hands
// matchLanguage() the browser's language list instead.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PluralRule : uint8_t { One, ZeroOne, Slavic, None };
enum class PluralForm : uint8_t { One, Few, Many, Other };

// nullopt for a rule name the tables may not use.
std::optional<PluralRule> pluralRuleByName(std::string_view name);
PluralForm pluralForm(PluralRule rule, long long n);
// The forms a plural text of this rule must give ("one", "other" ...).
std::vector<std::string> pluralFormNames(PluralRule rule);

// One value for a placeholder: a number (which may choose a plural form) or a text.
struct TextArg {
    TextArg(std::string n, long long value) : name(std::move(n)), text(std::to_string(value)), number(value) {}
    TextArg(std::string n, int value) : TextArg(std::move(n), (long long)value) {}
    TextArg(std::string n, std::string value) : name(std::move(n)), text(std::move(value)) {}
    TextArg(std::string n, const char* value) : name(std::move(n)), text(value) {}
    std::string name;
    std::string text;
    std::optional<long long> number;
};

class Strings {
public:
    struct Entry {
        std::string text;                          // a plain text
        std::string countedBy;                     // a plural text: the placeholder it counts by
        std::map<std::string, std::string> forms;  // ... and its forms, by name
    };
    struct Table {
        std::string code;  // "pt-BR"
        std::string name;  // "Português (Brasil)"
        PluralRule plural = PluralRule::One;
        std::string font = "dejavu";
        std::string file;  // where it was read from
        std::map<std::string, Entry, std::less<>> texts;
    };

    // Reads every content/lang/*.json; the faults come back as "FILE: KEY: what is wrong",
    // and a table with faults keeps the texts that are good. The language stays or becomes
    // English. No folder is no fault: a test's small content may have no texts at all.
    std::vector<std::string> load(const std::string& contentRoot);
    // Adds or replaces one table from its text (what load() does for each file).
    std::vector<std::string> loadTable(const std::string& code, const std::string& json, const std::string& file);

    std::vector<std::string> codes() const;  // every table's code, sorted
    const Table* table(std::string_view code) const;
    // False (and the language as it was) for a code no table has.
    bool setLanguage(std::string_view code);
    const std::string& language() const { return language_; }
    // The table of the language in use; null when there is no table at all.
    const Table* current() const { return table(language_); }
    std::string font() const;  // the font family of the language in use
    // Every text of the language in use and of English (which fills its gaps), run together:
    // the characters a glyph atlas must hold to show them.
    std::string characters() const;

    // Whether any table has the id: what a scene may refer to.
    bool known(std::string_view id) const;
    // The text of `id` in the language in use (English where it has none), placeholders filled.
    std::string text(std::string_view id, const std::vector<TextArg>& args = {}) const;
    // The same in a given language, for checks that go through them all.
    std::string textIn(std::string_view code, std::string_view id, const std::vector<TextArg>& args = {}) const;

    // For the content check: "FILE: texts.ID: missing; the English text is shown", one line
    // for each id of the English table that another table lacks, and the same for ids that
    // a table has and English does not ("not in the English table"), and placeholders that
    // differ from the English text's.
    std::vector<std::string> missingTexts() const;

    // Increases whenever a table or the language changes, so that a screen can tell it has
    // to show texts anew.
    uint32_t revision() const { return revision_; }

private:
    const Entry* find(std::string_view code, std::string_view id) const;
    std::map<std::string, Table, std::less<>> tables_;
    std::string language_ = "en";
    uint32_t revision_ = 0;
};

// Fills the placeholders of `text` ("{seconds}") from `args`; unknown ones stay as written.
std::string fillPlaceholders(std::string_view text, const std::vector<TextArg>& args);
// The placeholder names a text uses, sorted, each once.
std::vector<std::string> placeholdersOf(std::string_view text);

// "de_DE.UTF-8@euro" -> "de-DE"; "C", "POSIX" and "" -> "".
std::string localeToTag(std::string_view locale);
// The desktop's preferred languages as tags, best first (at most one, from LC_ALL, else
// LC_MESSAGES, else LANG); `getenv` is for tests.
std::vector<std::string> systemLanguages(const std::function<const char*(const char*)>& getenv = {});
// The first of `preferred` that `codes` serves, or "" when none does.
std::string matchLanguage(const std::vector<std::string>& preferred, const std::vector<std::string>& codes);

}  // namespace engine
