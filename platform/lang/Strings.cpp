// The string tables: reading content/lang/*.json, looking texts up with the English fallback,
// and the content check's list of gaps.
#include "platform/lang/Lang.h"

#include <dirent.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/os/Os.h"

namespace engine {

namespace {

using nlohmann::json;

// The code of the fallback table. Codes come from file names, so this table is the one read from
// en.json.
constexpr std::string_view kBase = "en";

std::string typeName(const json& v) {
    if (v.is_string()) return "a text";
    if (v.is_number()) return "a number";
    if (v.is_object()) return "an object";
    if (v.is_array()) return "a list";
    if (v.is_boolean()) return "true or false";
    return "null";
}

// Reads one text into `out`: a plain string, or an object with "plural" naming the counting
// placeholder and one string per form. It returns false after adding at least one fault, and
// loadTable then drops the whole entry, so lookups fall back to another table instead of meeting a
// half-filled one.
bool readEntry(const json& v, const Strings::Table& table, const std::string& where, Strings::Entry& out,
               std::vector<std::string>& faults) {
    if (v.is_string()) {
        out.text = v.get<std::string>();
        return true;
    }
    if (!v.is_object()) {
        faults.push_back(where + ": expected a text or an object of plural forms, found " + typeName(v));
        return false;
    }
    auto by = v.find("plural");
    // The order of these tests matters: get_ref throws on a value that is not a string, so the
    // type is checked first.
    if (by == v.end() || !by->is_string() || by->get_ref<const std::string&>().empty()) {
        faults.push_back(where + ".plural: expected the name of the placeholder that counts");
        return false;
    }
    // A non-empty countedBy is what marks an entry as plural from here on; textIn and
    // placeholdersOfEntry both branch on it.
    out.countedBy = by->get<std::string>();
    const std::vector<std::string> needed = pluralFormNames(table.plural);
    bool ok = true;
    for (auto& [form, text] : v.items()) {
        if (form == "plural") continue;
        // "other" is accepted under each rule, even Slavic, which does not ask for it. Further
        // names are faults, such as "few" under the One rule.
        if (std::find(needed.begin(), needed.end(), form) == needed.end() && form != "other") {
            std::string list;
            for (const std::string& n : needed) list += (list.empty() ? "" : ", ") + n;
            faults.push_back(where + "." + form + ": not a form of this language's plural rule (" + list + ")");
            ok = false;
            continue;
        }
        if (!text.is_string()) {
            faults.push_back(where + "." + form + ": expected a text, found " + typeName(text));
            ok = false;
            continue;
        }
        out.forms[form] = text.get<std::string>();
    }
    // Guarantees that a stored plural entry has each form its rule can pick, and so at least one
    // form, which textIn relies on.
    for (const std::string& form : needed)
        if (!out.forms.count(form)) {
            faults.push_back(where + "." + form + ": missing; this language's plural rule needs it");
            ok = false;
        }
    return ok;
}

// The enum value is the index, so PluralForm must run One, Few, Many, Other from 0. Reordering
// either side would pick the wrong text without an error.
const std::string& formName(PluralForm f) {
    static const std::string names[] = {"one", "few", "many", "other"};
    return names[int(f)];
}

// The placeholders an entry uses, over all its forms.
std::vector<std::string> placeholdersOfEntry(const Strings::Entry& e) {
    // For a plural entry the union over its forms counts. "One coin" with "{n} coins" gives just
    // n, so languages with different sets of forms can still be compared.
    if (e.countedBy.empty()) return placeholdersOf(e.text);
    std::vector<std::string> all;
    for (auto& [form, text] : e.forms) {
        std::vector<std::string> some = placeholdersOf(text);
        all.insert(all.end(), some.begin(), some.end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

}  // namespace

// Loads each table in the folder and returns the faults of all of them; one bad file does not stop
// the rest. A folder that cannot be opened adds no fault and loads nothing.
std::vector<std::string> Strings::load(const std::string& contentRoot) {
    std::vector<std::string> faults;
    const std::string folder = contentRoot + "/lang";
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name.size() > 5 && name.ends_with(".json") && name[0] != '.') names.emplace_back(name);
        }
        ::closedir(dir);
    }
    // readdir gives names in no set order; sorting keeps the order of loading and of the faults
    // the same on each run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const FileRead file = readWholeFile(path);
        if (!file.ok()) {
            faults.push_back(file.error);
            continue;
        }
        // The file name without its five-character ".json" is the language code, so "pt-BR.json"
        // becomes "pt-BR".
        std::vector<std::string> more = loadTable(name.substr(0, name.size() - 5), file.text, path);
        faults.insert(faults.end(), more.begin(), more.end());
    }
    // The chosen language may have no table, so the choice falls back to English.
    if (!tables_.count(language_)) language_ = std::string(kBase);
    return faults;
}

// Builds the table aside and puts it in tables_ at the end, replacing one with the same code. Text
// that is not a JSON object returns early and leaves an earlier table and revision_ untouched;
// smaller faults are reported and the rest of the table is still used.
std::vector<std::string> Strings::loadTable(const std::string& code, const std::string& text, const std::string& file) {
    std::vector<std::string> faults;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test catches.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        faults.push_back(file + ": not a JSON object of a language's name, plural rule, font and texts");
        return faults;
    }
    Table table;
    table.code = code;
    // The code stands in as the name until a valid "name" replaces it.
    table.name = code;
    table.file = file;
    for (auto& [key, value] : j.items()) {
        if (key == "name" || key == "font") {
            if (value.is_string() && !value.get_ref<const std::string&>().empty())
                (key == "name" ? table.name : table.font) = value.get<std::string>();
            else faults.push_back(file + ": " + key + ": expected a text, found " + typeName(value));
        } else if (key == "plural") {
            auto rule = value.is_string() ? pluralRuleByName(value.get<std::string>()) : std::nullopt;
            if (rule) table.plural = *rule;
            else faults.push_back(file + ": plural: expected one of one, zero-one, slavic, none");
        } else if (key != "texts") {
            faults.push_back(file + ": " + key + ": unknown key (name, plural, font, texts)");
        }
    }
    // Texts after the rule, which says what forms a plural text needs.
    auto texts = j.find("texts");
    if (texts == j.end() || !texts->is_object()) {
        faults.push_back(file + ": texts: expected an object of id: text");
    } else {
        for (auto& [id, value] : texts->items()) {
            Entry entry;
            if (readEntry(value, table, file + ": texts." + id, entry, faults)) table.texts.emplace(id, std::move(entry));
        }
    }
    // Replacing a table destroys its old entries, so pointers from find() must not be kept across
    // a load.
    tables_[code] = std::move(table);
    ++revision_;
    return faults;
}

std::vector<std::string> Strings::codes() const {
    std::vector<std::string> out;
    for (auto& [code, table] : tables_) out.push_back(code);
    return out;
}

const Strings::Table* Strings::table(std::string_view code) const {
    auto it = tables_.find(code);
    return it == tables_.end() ? nullptr : &it->second;
}

// Returns false and keeps the present language when no table has this code. Choosing the same
// language again succeeds but leaves revision_ alone, as no text changes.
bool Strings::setLanguage(std::string_view code) {
    if (!tables_.count(code)) return false;
    if (language_ != code) {
        language_ = std::string(code);
        ++revision_;
    }
    return true;
}

std::string Strings::font() const {
    const Table* t = current();
    return t ? t->font : std::string("dejavu");
}

// Joins the texts without removing repeats; with English chosen, its table is added twice. English
// is included because textIn falls back to it.
std::string Strings::characters() const {
    std::string all;
    for (const Table* t : {table(kBase), current()}) {
        if (!t) continue;
        all += t->name;  // the settings panel names each language in its own words
        for (auto& [id, entry] : t->texts) {
            all += entry.text;
            for (auto& [form, text] : entry.forms) all += text;
        }
    }
    return all;
}

bool Strings::known(std::string_view id) const {
    for (auto& [code, table] : tables_)
        if (table.texts.count(id)) return true;
    return false;
}

const Strings::Entry* Strings::find(std::string_view code, std::string_view id) const {
    const Table* t = table(code);
    if (!t) return nullptr;
    auto it = t->texts.find(id);
    return it == t->texts.end() ? nullptr : &it->second;
}

std::string Strings::text(std::string_view id, const std::vector<TextArg>& args) const {
    return textIn(language_, id, args);
}

// Looks in the asked language, then English, then the other tables, and returns the id itself if
// none has it. `table` moves along with `entry`, since the plural rule must belong to the language
// of the text: an English text shown for a Slavic language with n = 2 needs "other", not "few".
std::string Strings::textIn(std::string_view code, std::string_view id, const std::vector<TextArg>& args) const {
    const Table* table = this->table(code);
    const Entry* entry = find(code, id);
    if (!entry) {
        // English where the language has none, then any table that has it.
        table = this->table(kBase);
        entry = find(kBase, id);
        for (auto it = tables_.begin(); !entry && it != tables_.end(); ++it) {
            table = &it->second;
            entry = find(it->first, id);
        }
    }
    if (!entry) return std::string(id);
    if (entry->countedBy.empty()) return fillPlaceholders(entry->text, args);
    // The count stays 0 when no argument with that name carries a number.
    long long n = 0;
    for (const TextArg& a : args)
        if (a.name == entry->countedBy && a.number) n = *a.number;
    auto form = entry->forms.find(formName(pluralForm(table->plural, n)));
    if (form == entry->forms.end()) form = entry->forms.find("other");
    if (form == entry->forms.end()) form = entry->forms.begin();
    return fillPlaceholders(form->second, args);
}

std::vector<std::string> Strings::missingTexts() const {
    std::vector<std::string> out;
    const Table* base = table(kBase);
    for (auto& [code, table] : tables_) {
        if (code == kBase) continue;
        if (base) {
            for (auto& [id, entry] : base->texts) {
                auto mine = table.texts.find(id);
                if (mine == table.texts.end()) {
                    out.push_back(table.file + ": texts." + id + ": missing; the English text is shown");
                    continue;
                }
                // Both lists are sorted and free of repeats, so "{a} of {b}" and "{b}: {a}" count
                // as equal.
                const std::vector<std::string> want = placeholdersOfEntry(entry), have = placeholdersOfEntry(mine->second);
                if (want != have) {
                    std::string w;
                    for (const std::string& p : want) w += "{" + p + "}";
                    out.push_back(table.file + ": texts." + id + ": placeholders differ from the English text's (" +
                                  (w.empty() ? "none" : w) + ")");
                }
            }
        }
        // The reverse check finds ids that English lacks, such as misspelt ones. Without an
        // English table, each text is listed.
        for (auto& [id, entry] : table.texts)
            if (!base || !base->texts.count(id)) out.push_back(table.file + ": texts." + id + ": not in the English table");
    }
    return out;
}

}  // namespace engine
