// The player's language from the system: locale names to tags, and tags to the tables we have.
#include "platform/lang/Lang.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower((unsigned char)c));
    return out;
}

// The language part of a tag: "pt" of "pt-BR".
std::string_view primary(std::string_view tag) { return tag.substr(0, tag.find('-')); }

}  // namespace

std::string localeToTag(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const size_t cut = locale.find_first_of(".@");
    std::string tag(locale.substr(0, cut));
    if (tag.empty() || tag == "C" || tag == "POSIX") return "";
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

std::vector<std::string> systemLanguages(const std::function<const char*(const char*)>& getenv) {
    auto read = [&](const char* name) -> const char* { return getenv ? getenv(name) : std::getenv(name); };
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = read(name);
        if (!value || !*value) continue;
        // The first variable that is set decides, even when it names no language we have.
        std::string tag = localeToTag(value);
        if (tag.empty()) return {};
        return {tag};
    }
    return {};
}

std::string matchLanguage(const std::vector<std::string>& preferred, const std::vector<std::string>& codes) {
    for (const std::string& want : preferred) {
        const std::string w = lower(want);
        for (const std::string& code : codes)
            if (lower(code) == w) return code;
        // Another region of the same language reads ours better than English.
        for (const std::string& code : codes)
            if (lower(primary(code)) == lower(primary(w))) return code;
    }
    return "";
}

}  // namespace engine
