#include "platform/scene/Scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "platform/core/ComponentFields.h"
#include "platform/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Splits "A/B/C" into its parts; empty parts (from "//") are kept so that they fail to match.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        parts.emplace_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

const std::unordered_set<std::string> kEntityKeys = {
    "name", "tag", "layer", "active", "persistent", "position", "rotation", "scale",
    "components", "behaviours", "children", "prefab", "overrides"};
const std::unordered_set<std::string> kSceneKeys = {"look", "materials", "entities"};

}  // namespace

// One load: builds entities from data, collects every fault, and binds references at the end.
class SceneLoader::Build final : public FieldReader {
public:
    Build(const SceneLoader& loader, World& world, std::string file)
        : loader_(loader), world_(world), file_(std::move(file)) {}

    std::vector<std::string> errors;
    std::vector<EntityId> created;  // roots made by this build

    void setMaterials(const json& table) {
        for (auto& [name, m] : table.items()) {
            auto mat = std::make_shared<Material>();
            mat->name = name;
            context_ = "/";
            key_ = "materials." + name;
            if (!m.is_object()) { fail("expected an object, found " + jsonTypeName(m)); continue; }
            for (auto& [k, v] : m.items()) {
                key_ = "materials." + name + "." + k;
                if (k == "color") { if (!parseColor(v, mat->color)) fail("expected a colour like \"#FFC83D\", found " + jsonTypeName(v)); }
                else if (k == "smoothness") { if (v.is_number()) mat->smoothness = v.get<float>(); else fail("expected a number, found " + jsonTypeName(v)); }
                else if (k == "unlit") { if (v.is_boolean()) mat->unlit = v.get<bool>(); else fail("expected true or false, found " + jsonTypeName(v)); }
                else fail("unknown key (color, smoothness, unlit)");
            }
            materials_[name] = mat;
        }
    }

    // Expands prefab uses in `e` and its children, in place.
    bool expand(json& e, const std::string& where, int depth = 0) {
        if (!e.is_object()) {
            errorAt(where, "", "an entity must be an object, found " + jsonTypeName(e));
            return false;
        }
        if (depth > 16) {
            errorAt(where, "prefab", "prefabs nest too deeply (a prefab that uses itself?)");
            return false;
        }
        if (e.contains("prefab")) {
            if (!e["prefab"].is_string()) {
                errorAt(where, "prefab", "expected a prefab name, found " + jsonTypeName(e["prefab"]));
                return false;
            }
            std::string name = e["prefab"].get<std::string>();
            const json* base = loader_.prefab(name);
            if (!base) {
                errorAt(where, "prefab", "no prefab \"" + name + "\" (" + loader_.root_ + "/prefabs/" + name + ".json)");
                return false;
            }
            json merged = *base;
            json own = std::move(e);  // e becomes the merged entity below
            own.erase("prefab");
            json overrides = own.contains("overrides") ? own["overrides"] : json::object();
            own.erase("overrides");
            merged.merge_patch(own);
            if (merged.contains("prefab")) {  // a prefab built on another prefab
                if (!expand(merged, where, depth + 1)) return false;
            }
            if (!overrides.is_object()) {
                errorAt(where, "overrides", "expected an object of path: changes");
                return false;
            }
            for (auto& [path, patch] : overrides.items()) {
                json* target = &merged;
                for (const std::string& part : splitPath(path)) {
                    json* next = nullptr;
                    if (target->contains("children") && (*target)["children"].is_array())
                        for (json& c : (*target)["children"])
                            if (c.is_object() && c.value("name", "") == part) { next = &c; break; }
                    if (!next) {
                        errorAt(where, "overrides." + path, "the prefab has no child \"" + part + "\"");
                        target = nullptr;
                        break;
                    }
                    target = next;
                }
                if (target) target->merge_patch(patch);
            }
            e = std::move(merged);
        }
        bool ok = true;
        if (e.contains("children")) {
            if (!e["children"].is_array()) {
                errorAt(where, "children", "expected a list of entities, found " + jsonTypeName(e["children"]));
                return false;
            }
            for (json& c : e["children"]) ok = expand(c, where + "/" + c.value("name", std::string("?")), depth) && ok;
        }
        return ok;
    }

    // Makes the entity of `e` (already expanded) and its children. `e` lives in a document
    // that `e`'s handle keeps alive; the entities keep handles to their own nodes as templates.
    Entity* create(const std::shared_ptr<const json>& node, Entity* parent) {
        const json& e = *node;
        std::string name = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : "";
        Entity& entity = world_.createEntity(name, parent);
        if (!parent) created.push_back(entity.id());
        context_ = pathOf(entity);
        if (name.empty()) errorAt(context_, "name", "every entity needs a name");
        entity.templateData = node;

        for (auto& [k, v] : e.items()) {
            key_ = k;
            if (!kEntityKeys.count(k)) { fail("unknown key (name, tag, layer, active, persistent, position, rotation, scale, components, behaviours, children)"); continue; }
            if (k == "tag") readField(v, entity.tag, *this);
            else if (k == "layer") readField(v, entity.layer, *this);
            else if (k == "persistent") readField(v, entity.persistent, *this);
            else if (k == "position") readField(v, entity.localPosition, *this);
            else if (k == "rotation") {
                glm::vec3 euler{0.0f};
                if (readField(v, euler, *this)) entity.setLocalEuler(euler);
            } else if (k == "scale") {
                if (v.is_number()) entity.localScale = glm::vec3(v.get<float>());
                else readField(v, entity.localScale, *this);
            }
        }
        if (e.contains("components")) readComponents(entity, e["components"]);
        if (e.contains("behaviours")) readBehaviours(entity, e["behaviours"]);
        if (e.contains("children")) {
            for (const json& c : e["children"]) create(std::shared_ptr<const json>(node, &c), &entity);
            context_ = pathOf(entity);
        }
        // Inactive last, so that children are made under an entity that is already hidden.
        if (e.contains("active")) {
            key_ = "active";
            bool active = true;
            if (readField(e["active"], active, *this)) entity.setActive(active);
        }
        return &entity;
    }

    // Binds every reference now that all entities exist.
    void resolve() {
        for (Deferred& d : deferred_) {
            context_ = d.context;
            key_ = d.key;
            Entity* from = world_.get(d.from);
            Entity* target = find(d.path, from);
            if (!target) {
                fail("no entity at \"" + d.path + "\"");
                continue;
            }
            std::string why = d.accept(*target);
            if (!why.empty()) fail("\"" + d.path + "\" " + why);
        }
        deferred_.clear();
    }

    // ---- FieldReader
    void fail(const std::string& message) override { errorAt(context_, key_, message); }
    void deferReference(const std::string& path, std::function<std::string(Entity&)> accept) override {
        deferred_.push_back({currentEntity_, context_, key_, path, std::move(accept)});
    }
    MaterialRef material(const std::string& name) override {
        auto it = materials_.find(name);
        if (it != materials_.end()) return it->second;
        fail("no material \"" + name + "\" in the scene or content/materials.json");
        return nullptr;
    }
    bool readRecord(void* record, const std::vector<FieldInfo>& fields, const json& j) override {
        bool ok = true;
        std::string outer = key_;
        for (auto& [k, v] : j.items()) {
            key_ = outer + "." + k;
            auto f = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& fi) { return fi.name == k; });
            if (f == fields.end()) {
                std::string known;
                for (auto& fi : fields) known += (known.empty() ? "" : ", ") + fi.name;
                fail("unknown key (" + known + ")");
                ok = false;
                continue;
            }
            ok = f->read(record, v, *this) && ok;
        }
        key_ = outer;
        return ok;
    }

    // Entities that references may reach: this build's roots, then the surviving ones.
    std::vector<EntityId> searchRoots;

private:
    struct Deferred {
        EntityId from;
        std::string context;
        std::string key;
        std::string path;
        std::function<std::string(Entity&)> accept;
    };

    void errorAt(const std::string& where, const std::string& key, const std::string& message) {
        std::string text = file_ + ": " + (where.empty() ? "/" : where);
        if (!key.empty()) text += ": " + key;
        errors.push_back(text + ": " + message);
    }

    std::string pathOf(Entity& e) { currentEntity_ = e.id(); return e.path(); }

    void readComponents(Entity& entity, const json& comps) {
        key_ = "components";
        if (!comps.is_object()) { fail("expected an object of component: values"); return; }
        for (auto& [kindName, values] : comps.items()) {
            key_ = kindName;
            ComponentKind kind = componentKindByName(kindName);
            if (kind == ComponentKind::Count) { fail("unknown component"); continue; }
            if (!values.is_object()) { fail("expected an object, found " + jsonTypeName(values)); continue; }
            void* data = addComponent(entity, kind);
            readRecord(data, componentFields(kind), values);
        }
    }

    static void* addComponent(Entity& e, ComponentKind kind) {
        switch (kind) {
            case ComponentKind::MeshRenderer: return &e.add<MeshRenderer>();
            case ComponentKind::DeformableMesh: return &e.add<DeformableMesh>();
            case ComponentKind::RigidBody: return &e.add<RigidBody>();
            case ComponentKind::Collider: return &e.add<Collider>();
            case ComponentKind::SoundSource: return &e.add<SoundSource>();
            case ComponentKind::ParticleEffect: return &e.add<ParticleEffect>();
            case ComponentKind::UIRect: return &e.add<UIRect>();
            case ComponentKind::UIImage: return &e.add<UIImage>();
            case ComponentKind::UIButton: return &e.add<UIButton>();
            case ComponentKind::TextLabel: return &e.add<TextLabel>();
            case ComponentKind::AnimationPlayer: return &e.add<AnimationPlayer>();
            case ComponentKind::Camera: return &e.add<Camera>();
            case ComponentKind::Canvas: return &e.add<Canvas>();
            case ComponentKind::Count: break;
        }
        return nullptr;
    }

    void readBehaviours(Entity& entity, const json& list) {
        key_ = "behaviours";
        if (!list.is_array()) { fail("expected a list of {\"type\": name, field: value}"); return; }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& b = list[i];
            key_ = "behaviours[" + std::to_string(i) + "]";
            if (!b.is_object() || !b.contains("type") || !b["type"].is_string()) {
                fail("expected {\"type\": behaviour name, field: value, ...}");
                continue;
            }
            std::string typeName = b["type"].get<std::string>();
            const BehaviourType* type = BehaviourRegistry::find(typeName);
            if (!type) { key_ = typeName; fail("unknown behaviour"); continue; }
            Behaviour& behaviour = world_.addBehaviour(entity, *type);
            void* object = type->object(behaviour);
            for (auto& [k, v] : b.items()) {
                if (k == "type") continue;
                key_ = typeName + "." + k;
                if (k == "enabled") {
                    bool on = true;
                    if (readField(v, on, *this)) behaviour.setEnabled(on);
                    continue;
                }
                const FieldInfo* f = type->findField(k);
                if (!f) { fail("unknown field"); continue; }
                f->read(object, v, *this);
            }
        }
    }

    Entity* find(const std::string& path, Entity* from) {
        if (path.empty()) return nullptr;
        Entity* at = nullptr;
        std::vector<std::string> parts;
        if (path[0] == '/') {
            parts = splitPath(std::string_view(path).substr(1));
            for (EntityId id : searchRoots)
                if (Entity* e = world_.get(id); e && !e->isDestroyed() && e->name == parts[0]) { at = e; break; }
            if (!at) return nullptr;
            parts.erase(parts.begin());
        } else {
            at = from;
            parts = splitPath(path);
        }
        for (const std::string& part : parts) {
            if (!at) return nullptr;
            if (part == "..") { at = at->parent(); continue; }
            at = at->findChild(part);
        }
        return at;
    }

    const SceneLoader& loader_;
    World& world_;
    std::string file_;
    std::string context_;
    std::string key_;
    EntityId currentEntity_;
    std::map<std::string, MaterialRef> materials_;
    std::vector<Deferred> deferred_;
};

SceneLoader::SceneLoader(std::string contentRoot) : root_(std::move(contentRoot)) {}

std::string SceneLoader::scenePath(const std::string& name) const { return root_ + "/scenes/" + name + ".json"; }

bool SceneLoader::hasScene(const std::string& name) const {
    std::ifstream in(scenePath(name));
    return bool(in);
}

const json* SceneLoader::prefab(const std::string& name) const {
    auto it = prefabCache_.find(name);
    if (it != prefabCache_.end()) return &it->second;
    // Prefab names are plain names: no folders, so data cannot reach outside content/prefabs.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.') return nullptr;
    std::string text;
    if (!readFile(root_ + "/prefabs/" + name + ".json", text)) return nullptr;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return nullptr;
    return &prefabCache_.emplace(name, std::move(j)).first->second;
}

json SceneLoader::loadMaterials(std::vector<std::string>& errors) const {
    // content/materials.json holds the shared ones; each level group may keep its own in
    // content/materials/NAME.json. A name given twice is a fault: which colour was meant?
    std::vector<std::string> paths{root_ + "/materials.json"};
    std::error_code ec;
    std::vector<std::string> more;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/materials", ec))
        if (entry.path().extension() == ".json") more.push_back(entry.path().string());
    std::sort(more.begin(), more.end());
    paths.insert(paths.end(), more.begin(), more.end());

    // Every load looks at the files, but reads only the ones that changed since, and gathers
    // them again only when one did.
    std::string signature;
    std::vector<std::string> present;
    for (const std::string& path : paths) {
        auto time = std::filesystem::last_write_time(path, ec);
        if (ec) continue;
        auto size = std::filesystem::file_size(path, ec);
        if (ec) continue;
        const long long stamp = time.time_since_epoch().count();
        signature += path + '\n' + std::to_string(stamp) + ' ' + std::to_string(size) + '\n';
        present.push_back(path);
        MaterialsFile& cached = materialsFiles_[path];
        if (!cached.data.is_null() && cached.stamp == stamp && cached.size == size) continue;
        std::string text;
        cached.stamp = stamp;
        cached.size = size;
        cached.data = readFile(path, text) ? json::parse(text, nullptr, false) : json(json::value_t::discarded);
        if (cached.data.is_null()) cached.data = json::value_t::discarded;  // "null" is not an object either
    }
    if (signature == materialsSignature_ && !materialsTable_.is_null()) {
        errors.insert(errors.end(), materialsErrors_.begin(), materialsErrors_.end());
        return materialsTable_;
    }

    json all = json::object();
    std::vector<std::string> faults;
    std::map<std::string, std::string> from;
    for (const std::string& path : present) {
        MaterialsFile& cached = materialsFiles_[path];
        const json& j = cached.data;
        if (j.is_discarded() || !j.is_object()) {
            faults.push_back(path + ": not a JSON object of material: values");
            continue;
        }
        for (auto& [name, value] : j.items()) {
            auto [it, fresh] = from.emplace(name, path);
            if (!fresh) {
                faults.push_back(path + ": materials." + name + ": already defined in " + it->second);
                continue;
            }
            all[name] = value;
        }
    }
    materialsSignature_ = std::move(signature);
    materialsTable_ = all;
    materialsErrors_ = faults;
    errors.insert(errors.end(), faults.begin(), faults.end());
    return all;
}

SceneLoadReport SceneLoader::load(World& world, const std::string& name) {
    std::string text;
    std::string path = scenePath(name);
    // Scene names are the decimal text of an index, so a name never walks out of scenes/.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; });
    if (!plain || !readFile(path, text)) {
        SceneLoadReport r;
        r.errors.push_back(path + ": no such scene file; the current scene keeps running");
        return r;
    }
    return loadText(world, text, path, name);
}

SceneLoadReport SceneLoader::loadText(World& world, const std::string& text, const std::string& file, const std::string& name) {
    SceneLoadReport report;
    json scene = json::parse(text, nullptr, false);
    if (scene.is_discarded()) {
        // Parse again with exceptions on, only to get the position of the fault.
        try { json ignored = json::parse(text); } catch (const json::parse_error& e) {
            report.errors.push_back(file + ": not valid JSON: " + e.what());
        }
        if (report.errors.empty()) report.errors.push_back(file + ": not valid JSON");
        return report;
    }
    if (!scene.is_object()) {
        report.errors.push_back(file + ": a scene file must be a JSON object");
        return report;
    }
    Build build(*this, world, file);
    for (auto& [k, v] : scene.items())
        if (!kSceneKeys.count(k)) build.errors.push_back(file + ": /: " + k + ": unknown key (look, materials, entities)");

    json materials = loadMaterials(build.errors);
    if (scene.contains("materials") && scene["materials"].is_object()) materials.merge_patch(scene["materials"]);
    build.setMaterials(materials);
    json sceneMaterials = materials;

    SceneLook look;
    if (scene.contains("look")) {
        const json& l = scene["look"];
        auto colour = [&](const char* key, glm::vec4& out) {
            if (l.contains(key) && !parseColor(l[key], out))
                build.errors.push_back(file + ": /: look." + key + ": expected a colour like \"#8FD3FF\"");
        };
        colour("backgroundTop", look.backgroundTop);
        colour("backgroundBottom", look.backgroundBottom);
        if (l.contains("ambient") && l["ambient"].is_number()) look.ambient = l["ambient"].get<float>();
        if (l.contains("lightDirection") && l["lightDirection"].is_array() && l["lightDirection"].size() == 3)
            for (int i = 0; i < 3; ++i) look.lightDirection[i] = l["lightDirection"][i].get<float>();
    }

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
        if (build.expand(e, "/" + (e.is_object() ? e.value("name", std::string("?")) : std::string("?"))))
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
    sceneMaterials_ = std::move(sceneMaterials);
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
    build.setMaterials(sceneMaterials_.is_object() ? sceneMaterials_ : loadMaterials(errors));
    Entity* copy = build.create(original.templateData, parent);
    build.searchRoots = world.roots();
    build.resolve();
    for (auto& e : build.errors) errors.push_back(e);
    for (auto& e : errors) warn(e);
    return copy;
}

}  // namespace engine
