#include "platform/scene/SceneBuild.h"

#include <unistd.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/os/Os.h"

namespace engine {

using namespace sceneparts;

namespace {

const std::unordered_set<std::string> kSceneKeys = {"look", "materials", "entities"};

}  // namespace

SceneLoader::SceneLoader(std::string contentRoot) : root_(std::move(contentRoot)) {}

std::string SceneLoader::scenePath(const std::string& name) const { return root_ + "/scenes/" + name + ".json"; }

bool SceneLoader::hasScene(const std::string& name) const {
    // Whether the file opens for reading; asked without opening a stream.
    return ::access(scenePath(name).c_str(), R_OK) == 0;
}

SceneLoadReport SceneLoader::load(World& world, const std::string& name) {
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
    return loadText(world, file.text, path, name);
}

SceneLoadReport SceneLoader::loadText(World& world, const std::string& text, const std::string& file, const std::string& name) {
    SceneLoadReport report;
    std::shared_ptr<const ReadScene> kept;
    if (auto it = readScenes_.find(file); it != readScenes_.end())
        if (auto alive = it->second.lock(); alive && alive->text == text) kept = std::move(alive);
    Build build(*this, world, file);
    // Faults of the file's parts, told in the order a reader meets them below.
    std::string ownMaterialsFault, entitiesFault;
    std::shared_ptr<ReadScene> fresh;
    if (!kept) {
        json scene;
        try {
            scene = json::parse(text);
        } catch (const json::exception& e) {  // a syntax fault, or a number beyond a double (out_of_range)
            report.errors.push_back(file + ": not valid JSON: " + e.what());
            return report;
        }
        if (std::string deep = tooDeep(scene, false); !deep.empty()) {
            report.errors.push_back(file + ": " + deep + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return report;
        }
        if (!scene.is_object()) {
            report.errors.push_back(file + ": a scene file must be a JSON object");
            return report;
        }
        for (auto& [k, v] : scene.items())
            if (k == kGeneratorKey) {
                if (!v.is_string())
                    build.errors.push_back(file + ": /: " + k + ": " + kGeneratorExpected + ", found " + jsonTypeName(v));
            } else if (!kSceneKeys.count(k)) {
                build.errors.push_back(file + ": /: " + k + ": unknown key (look, materials, entities)");
            }
        fresh = std::make_shared<ReadScene>();
        fresh->text = text;
        if (auto own = scene.find("materials"); own != scene.end()) {
            if (own->is_object()) fresh->materials = std::move(*own);
            else
                ownMaterialsFault = file + ": /: materials: expected an object of name: material, found " + jsonTypeName(*own);
        }
        if (auto l = scene.find("look"); l != scene.end()) {
            fresh->hasLook = true;
            fresh->look = std::move(*l);
        }
        // Moved out, not copied: the scene's entities are most of its text.
        if (auto e = scene.find("entities"); e != scene.end()) {
            if (e->is_array()) fresh->entities = std::move(*e);
            else entitiesFault = file + ": /: entities: expected a list of entities";
        }
    }
    const ReadScene& parts = kept ? *kept : *fresh;

    SceneMaterials materials{loadMaterials(build.errors), parts.materials};
    if (!ownMaterialsFault.empty()) build.errors.push_back(ownMaterialsFault);
    build.setMaterials(materials.shared, materials.own);

    SceneLook look;
    if (parts.hasLook) build.readLook(parts.look, look);
    if (!entitiesFault.empty()) build.errors.push_back(entitiesFault);

    std::vector<EntityId> before = world.roots();
    if (kept) {
        for (const json& e : kept->entities) build.create(std::shared_ptr<const json>(kept, &e), nullptr);
    } else {
        // Expanded in place, one root at a time as it is made; its entities point into it.
        for (json& e : fresh->entities)
            if (build.expand(e, Build::Where{nullptr, nameOf(e)}))
                build.create(std::shared_ptr<const json>(fresh, &e), nullptr);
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
    world.look = look;
    world.setCurrentScene(name);
    sceneMaterials_ = std::move(materials);
    report.ok = true;
    return report;
}

SceneLoadReport SceneLoader::check(const std::string& name) {
    World scratch;
    SceneLoadReport r = load(scratch, name);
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
