// Plural rules and placeholders: the small grammar every table shares.
#include "platform/lang/Lang.h"

#include <algorithm>

namespace engine {

// An unknown name gives nullopt, which loadTable reports as a fault while the table keeps its
// default rule. The match is exact, so "One" is refused.
std::optional<PluralRule> pluralRuleByName(std::string_view name) {
    if (name == "one") return PluralRule::One;
    if (name == "zero-one") return PluralRule::ZeroOne;
    if (name == "slavic") return PluralRule::Slavic;
    if (name == "none") return PluralRule::None;
    return std::nullopt;
}

PluralForm pluralForm(PluralRule rule, long long n) {
    // Counts shown to a player are whole and never negative, but a sign changes no form.
    const long long a = n < 0 ? -n : n;
    switch (rule) {
        case PluralRule::One: return a == 1 ? PluralForm::One : PluralForm::Other;
        case PluralRule::ZeroOne: return a <= 1 ? PluralForm::One : PluralForm::Other;
        // The last digit decides, except that 11 to 14 take Many, hence the check on the last two
        // digits. 21 gives One and 22 gives Few, while 11, 12 and 112 (112 % 100 is 12) give Many.
        case PluralRule::Slavic: {
            const long long last = a % 10, lastTwo = a % 100;
            if (last == 1 && lastTwo != 11) return PluralForm::One;
            if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralForm::Few;
            return PluralForm::Many;
        }
        case PluralRule::None: break;
    }
    return PluralForm::Other;
}

// Keep this in step with pluralForm: readEntry demands the forms listed here, and textIn then
// looks up the one pluralForm picks.
std::vector<std::string> pluralFormNames(PluralRule rule) {
    switch (rule) {
        case PluralRule::One:
        case PluralRule::ZeroOne: return {"one", "other"};
        case PluralRule::Slavic: return {"one", "few", "many"};
        case PluralRule::None: break;
    }
    return {"other"};
}

// One pass from left to right, so braces inside an inserted value are not expanded again. "Buy
// {n}!" with n as "3" copies "Buy ", adds "3", moves i to 7 and leaves "!" for the final append.
std::string fillPlaceholders(std::string_view text, const std::vector<TextArg>& args) {
    std::string out;
    out.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        // Also taken when '{' has no closing '}': the rest is then copied as it stands.
        if (close == std::string_view::npos) break;
        out.append(text, i, open - i);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        auto arg = std::find_if(args.begin(), args.end(), [&](const TextArg& a) { return a.name == name; });
        // A name without an argument stays in the text, braces included.
        if (arg != args.end()) out += arg->text;
        else out.append(text, open, close - open + 1);
        i = close + 1;
    }
    out.append(text, i, std::string_view::npos);
    return out;
}

std::vector<std::string> placeholdersOf(std::string_view text) {
    std::vector<std::string> names;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first. It also lets
    // missingTexts compare two lists whatever the order in the texts.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace engine
