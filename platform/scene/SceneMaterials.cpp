#include "platform/scene/SceneBuild.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/os/Os.h"

namespace engine {

namespace {

using sceneparts::json;

// Reads material `name` from `m` over the defaults; `fault(key, message)` hears of each bad
// key, with an empty key when `m` is no material at all (then there is none: false).
template <class Fault>
bool readMaterial(const std::string& name, const json& m, Material& out, Fault&& fault) {
    out = Material{};
    out.name = name;
    if (!m.is_object()) {
        fault(std::string(), "expected an object, found " + jsonTypeName(m));
        return false;
    }
    for (auto& [k, v] : m.items()) {
        if (k == "color") {
            if (!parseColor(v, out.color)) fault(k, "expected a colour like \"#FFC83D\", found " + jsonTypeName(v));
        } else if (k == "smoothness") {
            if (!floatFrom(v, out.smoothness))
                fault(k, std::string("expected a number ") + kFloatRange + ", found " + jsonTypeName(v));
        } else if (k == "unlit") {
            if (v.is_boolean()) out.unlit = v.template get<bool>();
            else fault(k, "expected true or false, found " + jsonTypeName(v));
        } else fault(k, "unknown key (color, smoothness, unlit)");
    }
    return true;
}

}  // namespace

std::shared_ptr<const SceneLoader::SharedMaterials> SceneLoader::loadMaterials(std::vector<std::string>& errors) const {
    // content/materials.json holds the shared ones; each level group may keep its own in
    // content/materials/NAME.json. A name given twice is a fault: which colour was meant?
    std::vector<std::string> paths{root_ + "/materials.json"};
    std::vector<std::string> more;
    if (DIR* dir = ::opendir((root_ + "/materials").c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            // NAME.json, where NAME is not empty: ".json" alone is a hidden file's name
            if (name.size() > 5 && name.ends_with(".json")) more.push_back(root_ + "/materials/" + std::string(name));
        }
        ::closedir(dir);
    }
    std::sort(more.begin(), more.end());
    paths.insert(paths.end(), more.begin(), more.end());

    // Every load looks at the files (one stat each), but reads only the ones that changed
    // since, and gathers them again only when one did.
    std::vector<MaterialsStamp> stamps;
    stamps.reserve(paths.size());
    for (std::string& path : paths) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const long long stamp = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        const auto size = (unsigned long long)st.st_size;
        MaterialsFile& cached = materialsFiles_[path];
        if (cached.data.is_null() || cached.stamp != stamp || cached.size != size) {
            const FileRead file = readWholeFile(path);
            cached.stamp = stamp;
            cached.size = size;
            cached.data = file.ok() ? json::parse(file.text, nullptr, false) : json(json::value_t::discarded);
            if (cached.data.is_null()) cached.data = json::value_t::discarded;  // "null" is not an object either
            // Too deep to copy into the table safely (a copy recurses): refused like bad text.
            cached.tooDeep = !cached.data.is_discarded() && !sceneparts::tooDeep(cached.data, false).empty();
            if (cached.tooDeep) cached.data = json::value_t::discarded;
        }
        stamps.push_back({std::move(path), stamp, size});
    }
    if (materials_ && stamps == materialsStamps_) {
        errors.insert(errors.end(), materials_->fileFaults.begin(), materials_->fileFaults.end());
        return materials_;
    }

    auto gathered = std::make_shared<SharedMaterials>();
    std::map<std::string, std::string> from;
    for (const MaterialsStamp& file : stamps) {
        const std::string& path = file.path;
        MaterialsFile& cached = materialsFiles_[path];
        const json& j = cached.data;
        if (cached.tooDeep) {
            gathered->fileFaults.push_back(path + ": nested deeper than " + std::to_string(sceneparts::kMaxJsonDepth) +
                                           " levels");
            continue;
        }
        if (j.is_discarded() || !j.is_object()) {
            gathered->fileFaults.push_back(path + ": not a JSON object of material: values");
            continue;
        }
        for (auto& [name, value] : j.items()) {
            auto [it, fresh] = from.emplace(name, path);
            if (!fresh) {
                gathered->fileFaults.push_back(path + ": materials." + name + ": already defined in " + it->second);
                continue;
            }
            gathered->table[name] = value;
        }
    }
    // Each is read and checked once here; a load reports the faults again and makes the
    // materials its renderers name from these.
    for (auto& item : gathered->table.items()) {
        const std::string& name = item.key();  // captured below: no structured binding (clang 14)
        const json& m = item.value();
        Material made;
        auto fault = [&](const std::string& key, const std::string& message) {
            gathered->faults.push_back({name, key, message});
        };
        if (readMaterial(name, m, made, fault)) gathered->made.emplace(name, std::move(made));
    }
    materialsStamps_ = std::move(stamps);
    materials_ = gathered;
    errors.insert(errors.end(), gathered->fileFaults.begin(), gathered->fileFaults.end());
    return gathered;
}

void SceneLoader::Build::setMaterials(std::shared_ptr<const SharedMaterials> shared, const json& own) {
    shared_ = std::move(shared);
    auto fault = shared_->faults.begin();
    const auto faultsEnd = shared_->faults.end();
    auto reportShared = [&](const std::string* before) {
        for (; fault != faultsEnd && (!before || fault->name < *before); ++fault)
            materialFault(fault->name, fault->key, fault->message);
    };
    if (own.is_object()) {
        for (auto& item : own.items()) {
            // Plain references, not a structured binding: clang 14 cannot capture those.
            const std::string& name = item.key();
            const json& patch = item.value();
            reportShared(&name);
            while (fault != faultsEnd && fault->name == name) ++fault;  // checked again below, patched
            if (patch.is_null()) {                                      // a null takes the shared one away
                gone_.insert(name);
                continue;
            }
            auto base = shared_->table.find(name);
            json m = base != shared_->table.end() ? *base : json();
            m.merge_patch(patch);
            Material made;
            if (readMaterial(name, m, made,
                             [&](const std::string& key, const std::string& message) { materialFault(name, key, message); }))
                ownMade_.emplace(name, std::move(made));
            else gone_.insert(name);
        }
    }
    reportShared(nullptr);
}

MaterialRef SceneLoader::Build::material(const std::string& name) {
    auto it = materials_.find(name);
    if (it != materials_.end()) return it->second;
    const Material* made = nullptr;
    if (auto o = ownMade_.find(name); o != ownMade_.end()) made = &o->second;
    else if (!gone_.count(name))
        if (auto s = shared_->made.find(name); s != shared_->made.end()) made = &s->second;
    if (!made) {
        fail("no material \"" + name + "\" in the scene or content/materials.json");
        return nullptr;
    }
    // Every renderer of this build that names it shares this one.
    MaterialRef ref = std::make_shared<Material>(*made);
    materials_.emplace(name, ref);
    return ref;
}

}  // namespace engine
