#include "platform/scene/SceneBuild.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/os/Os.h"

namespace engine {

using namespace sceneparts;

namespace {

const std::unordered_set<std::string> kSceneKeys = {"look", "materials", "entities"};

}  // namespace

SceneLoader::SceneLoader(std::string contentRoot) : root_(std::move(contentRoot)) {}

// Here, where Prefetch is whole. prefetch_ is the last member, so its thread has stopped
// before the prefabs it reads go.
SceneLoader::~SceneLoader() = default;

std::string SceneLoader::scenePath(const std::string& name) const { return root_ + "/scenes/" + name + ".json"; }

bool SceneLoader::hasScene(const std::string& name) const {
    // Whether the file opens for reading; asked without opening a stream.
    return ::access(scenePath(name).c_str(), R_OK) == 0;
}

SceneLoadReport SceneLoader::load(World& world, const std::string& name) { return load(world, name, true); }

SceneLoadReport SceneLoader::load(World& world, const std::string& name, bool ahead) {
    std::string path = scenePath(name);
    // Scene names are the decimal text of an index, so a name never walks out of scenes/.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(),
                                              [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; });
    const FileRead file = plain ? readWholeFile(path) : FileRead{};
    if (!plain || !file.ok()) {
        SceneLoadReport r;
        r.errors.push_back((!plain || file.missing ? path + ": no such scene file" : file.error) +
                           "; the current scene keeps running");
        return r;
    }
    return loadFrom(world, file.text, path, name, ahead);
}

SceneLoadReport SceneLoader::loadText(World& world, const std::string& text, const std::string& file, const std::string& name) {
    return loadFrom(world, text, file, name, true);
}

std::unique_ptr<SceneLoader::SceneRead> SceneLoader::read(const std::string& text, const std::string& file) const {
    auto r = std::make_unique<SceneRead>();
    r->file = file;
    json scene;
    try {
        scene = json::parse(text);
    } catch (const json::exception& e) {  // a syntax fault, or a number beyond a double (out_of_range)
        r->refusal = file + ": not valid JSON: " + e.what();
    }
    if (r->refusal.empty())
        if (std::string deep = tooDeep(scene, false); !deep.empty())
            r->refusal = file + ": " + deep + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    if (r->refusal.empty() && !scene.is_object()) r->refusal = file + ": a scene file must be a JSON object";
    if (!r->refusal.empty()) {
        r->text = text;
        return r;
    }
    for (auto& [k, v] : scene.items())
        if (k == kGeneratorKey) {
            if (!v.is_string())
                r->keyFaults.push_back(file + ": /: " + k + ": " + kGeneratorExpected + ", found " + jsonTypeName(v));
        } else if (!kSceneKeys.count(k)) {
            r->keyFaults.push_back(file + ": /: " + k + ": unknown key (look, materials, entities)");
        }
    r->scene = std::make_shared<ReadScene>();
    ReadScene& parts = *r->scene;
    parts.text = text;
    if (auto own = scene.find("materials"); own != scene.end()) {
        if (own->is_object()) parts.materials = std::move(*own);
        else
            r->ownMaterialsFault = file + ": /: materials: expected an object of name: material, found " + jsonTypeName(*own);
    }
    if (auto l = scene.find("look"); l != scene.end()) {
        parts.hasLook = true;
        parts.look = std::move(*l);
    }
    // Moved out, not copied: the scene's entities are most of its text.
    if (auto e = scene.find("entities"); e != scene.end()) {
        if (e->is_array()) parts.entities = std::move(*e);
        else r->entitiesFault = file + ": /: entities: expected a list of entities";
    }
    // Expanded in place, one root at a time; the load makes each root after telling its faults.
    r->roots.reserve(parts.entities.size());
    for (json& e : parts.entities) {
        Expand expand(*this, file);
        SceneRead::Root& root = r->roots.emplace_back();
        root.ok = expand.expand(e, Expand::Where{nullptr, nameOf(e)});
        root.faults = std::move(expand.errors);
    }
    return r;
}

SceneLoadReport SceneLoader::loadFrom(World& world, const std::string& text, const std::string& file,
                                      const std::string& name, bool ahead) {
    SceneLoadReport report;
    std::shared_ptr<const ReadScene> kept;
    if (auto it = readScenes_.find(file); it != readScenes_.end())
        if (auto alive = it->second.lock(); alive && alive->text == text) kept = std::move(alive);
    // The read made ahead is used only when it was read from this very text; otherwise the
    // file changed since, and it is read anew here.
    std::unique_ptr<SceneRead> read;
    if (ahead && prefetch_) read = prefetch_->loading(name, !kept);
    if (read && (read->file != file || read->readText() != text)) dispose(std::shared_ptr<const SceneRead>(std::move(read)));
    if (read) ++loadsReadAhead_;
    if (!kept && !read) read = this->read(text, file);
    if (read && !read->scene) {
        report.errors.push_back(read->refusal);
        return report;
    }
    Build build(*this, world, file);
    const std::shared_ptr<ReadScene> fresh = kept ? nullptr : read->scene;
    if (fresh) build.errors = read->keyFaults;
    const ReadScene& parts = kept ? *kept : *fresh;

    SceneMaterials materials{loadMaterials(build.errors), parts.materials};
    if (fresh && !read->ownMaterialsFault.empty()) build.errors.push_back(read->ownMaterialsFault);
    build.setMaterials(materials.shared, materials.own);

    SceneLook look;
    if (parts.hasLook) build.readLook(parts.look, look);
    if (fresh && !read->entitiesFault.empty()) build.errors.push_back(read->entitiesFault);

    std::vector<EntityId> before = world.roots();
    if (kept) {
        for (const json& e : kept->entities) build.create(std::shared_ptr<const json>(kept, &e), nullptr);
    } else {
        // Each root's expansion faults are told just before it is made, as it was expanded.
        for (size_t i = 0; i < fresh->entities.size(); ++i) {
            SceneRead::Root& root = read->roots[i];
            for (std::string& fault : root.faults) build.errors.push_back(std::move(fault));
            if (root.ok) build.create(std::shared_ptr<const json>(fresh, &fresh->entities[i]), nullptr);
        }
    }

    // References reach this scene's entities first, then the ones that survive the load.
    build.searchRoots = build.created;
    for (EntityId id : before)
        if (Entity* e = world.get(id); e && e->persistent) build.searchRoots.push_back(id);
    build.resolve();

    if (!build.errors.empty()) {
        // Nothing of the new scene ran yet; take it away again and keep the old one.
        for (EntityId id : build.created) world.destroy(id);
        world.flushDestroyed();
        report.errors = std::move(build.errors);
        return report;
    }
    if (fresh) readScenes_[file] = fresh;
    for (EntityId id : before)
        if (Entity* e = world.get(id); e && !e->persistent) world.destroy(id);
    world.flushDestroyed();
    // The old scene's data goes with its last entity; when that was the last of them, it is
    // dropped on the prefetch thread instead of here.
    std::shared_ptr<const ReadScene> old = std::exchange(current_, kept ? kept : fresh);
    dispose(std::move(old));
    world.look = look;
    world.setCurrentScene(name);
    sceneMaterials_ = std::move(materials);
    report.ok = true;
    return report;
}

SceneLoadReport SceneLoader::check(const std::string& name) {
    // Loaded into a world of its own, and past the reads ahead, which are for the game's loads.
    World scratch;
    SceneLoadReport r = load(scratch, name, false);
    return r;
}

Entity* SceneLoader::instantiate(World& world, const Entity& original, Entity* parent) {
    if (!original.templateData) return nullptr;
    std::vector<std::string> errors;
    Build build(*this, world, "copy of " + original.path());
    if (sceneMaterials_.shared) build.setMaterials(sceneMaterials_.shared, sceneMaterials_.own);
    else build.setMaterials(loadMaterials(errors), json());
    Entity* copy = build.create(original.templateData, parent);
    build.searchRoots = world.roots();
    build.resolve();
    for (auto& e : build.errors) errors.push_back(e);
    for (auto& e : errors) warn(e);
    return copy;
}

}  // namespace engine
