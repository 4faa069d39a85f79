#include "platform/scene/SceneBuild.h"

#include <algorithm>

#include "platform/os/Os.h"

namespace engine {

using namespace sceneparts;

const json* SceneLoader::prefab(const std::string& name, std::string& why) const {
    {
        std::lock_guard<std::mutex> lock(prefabMutex_);
        auto it = prefabCache_.find(name);
        if (it != prefabCache_.end()) return &it->second;
    }
    const std::string path = root_ + "/prefabs/" + name + ".json";
    // Prefab names are plain names: no folders, so data cannot reach outside content/prefabs.
    const bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos && name[0] != '.';
    const FileRead file = plain ? readWholeFile(path) : FileRead{};
    if (!plain || file.missing) {
        why = "no prefab \"" + name + "\" (" + path + ")";
        return nullptr;
    }
    if (!file.ok()) {
        why = "the prefab \"" + name + "\": " + file.error;
        return nullptr;
    }
    json j = json::parse(file.text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "the prefab \"" + name + "\" (" + path + ") is not a JSON object";
        return nullptr;
    }
    if (std::string deep = tooDeep(j, true); !deep.empty()) {
        why = "the prefab \"" + name + "\" (" + path + ") nests deeper than " + std::to_string(kMaxJsonDepth) +
              " levels at " + deep;
        return nullptr;
    }
    if (auto generator = j.find(kGeneratorKey); generator != j.end()) {
        if (!generator->is_string()) {
            why = "the prefab \"" + name + "\" (" + path + "): " + kGeneratorKey + ": " + kGeneratorExpected;
            return nullptr;
        }
        j.erase(generator);  // about the file, not part of the entities made from it
    }
    // Read by both threads at once, the first one kept stays: later reads use the same data.
    std::lock_guard<std::mutex> lock(prefabMutex_);
    return &prefabCache_.emplace(name, std::move(j)).first->second;
}

bool SceneLoader::Expand::expand(json& e, const Where& where, int level) {
    if (!e.is_object()) {
        errorAt(spell(where), "", "an entity must be an object, found " + jsonTypeName(e));
        return false;
    }
    // The entity's own keys, moved out of `e` when it uses a prefab; they live as long as
    // this call, since `where` names the entity by its own "name".
    json own;
    // The prefab this entity is made from stays on the chain while its insides expand.
    struct ChainEntry {
        std::vector<std::string>* chain = nullptr;
        ~ChainEntry() {
            if (chain) chain->pop_back();
        }
    } entry;
    if (auto p = e.find("prefab"); p != e.end()) {
        if (!p->is_string()) {
            errorAt(spell(where), "prefab", "expected a prefab name, found " + jsonTypeName(*p));
            return false;
        }
        const std::string& name = p->get_ref<const std::string&>();
        // A prefab met again inside itself would expand for ever.
        if (auto first = std::find(prefabChain_.begin(), prefabChain_.end(), name); first != prefabChain_.end()) {
            std::string chain;
            for (auto it = first; it != prefabChain_.end(); ++it) chain += *it + " > ";
            errorAt(spell(where), "prefab", "the prefab \"" + name + "\" contains itself: " + chain + name);
            return false;
        }
        std::string why;
        const json* base = loader_.prefab(name, why);
        if (!base) {
            errorAt(spell(where), "prefab", why);
            return false;
        }
        prefabChain_.push_back(name);
        entry.chain = &prefabChain_;
        json merged = *base;
        own = std::move(e);  // e becomes the merged entity below
        own.erase("prefab");
        json overrides = json::object();
        if (auto o = own.find("overrides"); o != own.end()) {
            overrides = std::move(*o);
            own.erase(o);
        }
        merged.merge_patch(own);
        if (merged.contains("prefab")) {  // a prefab built on another prefab
            if (!expand(merged, where, level)) return false;
        }
        if (!overrides.is_object()) {
            errorAt(spell(where), "overrides", "expected an object of path: changes");
            return false;
        }
        for (auto& [path, patch] : overrides.items()) {
            json* target = &merged;
            for (const std::string& part : splitPath(path)) {
                json* next = nullptr;
                if (auto children = target->find("children"); children != target->end() && children->is_array())
                    for (json& c : *children)
                        if (const std::string* n = nameOf(c); n && *n == part) {
                            next = &c;
                            break;
                        }
                if (!next) {
                    errorAt(spell(where), "overrides." + path, "the prefab has no child \"" + part + "\"");
                    target = nullptr;
                    break;
                }
                target = next;
            }
            if (target) target->merge_patch(patch);
        }
        e = std::move(merged);
    }
    // Named as it is now, with its prefab merged in.
    const Where here{where.up, nameOf(e)};
    bool ok = true;
    if (auto children = e.find("children"); children != e.end()) {
        if (!children->is_array()) {
            errorAt(spell(here), "children", "expected a list of entities, found " + jsonTypeName(*children));
            return false;
        }
        if (!children->empty() && level >= kMaxEntityLevels) {
            errorAt(spell(here), "children", "entities nest deeper than " + std::to_string(kMaxEntityLevels) + " levels");
            return false;
        }
        for (json& c : *children) ok = expand(c, Where{&here, nameOf(c)}, level + 1) && ok;
    }
    return ok;
}

}  // namespace engine
