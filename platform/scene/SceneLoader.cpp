#include "platform/scene/SceneBuild.h"

#include <algorithm>
#include <fstream>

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
    std::ifstream in(scenePath(name));
    return bool(in);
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
    Build build(*this, world, file);
    for (auto& [k, v] : scene.items())
        if (k == kGeneratorKey) {
            if (!v.is_string())
                build.errors.push_back(file + ": /: " + k + ": " + kGeneratorExpected + ", found " + jsonTypeName(v));
        } else if (!kSceneKeys.count(k)) {
            build.errors.push_back(file + ": /: " + k + ": unknown key (look, materials, entities)");
        }

    SceneMaterials materials{loadMaterials(build.errors), json()};
    if (auto own = scene.find("materials"); own != scene.end()) {
        if (own->is_object()) materials.own = std::move(*own);
        else
            build.errors.push_back(file + ": /: materials: expected an object of name: material, found " + jsonTypeName(*own));
    }
    build.setMaterials(materials.shared, materials.own);

    SceneLook look;
    if (auto l = scene.find("look"); l != scene.end()) build.readLook(*l, look);

    // Moved out, not copied: the scene's entities are most of its text.
    json entities = scene.contains("entities") ? std::move(scene["entities"]) : json::array();
    if (!entities.is_array()) {
        build.errors.push_back(file + ": /: entities: expected a list of entities");
        entities = json::array();
    }
    std::vector<EntityId> before = world.roots();
    // One document for the whole scene, expanded in place; its entities point into it.
    auto document = std::make_shared<json>(std::move(entities));
    for (json& e : *document)
        if (build.expand(e, Build::Where{nullptr, nameOf(e)}))
            build.create(std::shared_ptr<const json>(document, &e), nullptr);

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
