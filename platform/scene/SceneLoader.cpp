#include "platform/scene/Scene.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "platform/core/ComponentFields.h"
#include "platform/core/Log.h"
#include "platform/os/Os.h"

namespace engine {

using nlohmann::json;

namespace {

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

// An entity's "name" as written, or nullptr when it has none (or one that is not text).
const std::string* nameOf(const json& e) {
    if (!e.is_object()) return nullptr;
    auto it = e.find("name");
    return it != e.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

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
        if (k == "color") { if (!parseColor(v, out.color)) fault(k, "expected a colour like \"#FFC83D\", found " + jsonTypeName(v)); }
        else if (k == "smoothness") { if (!floatFrom(v, out.smoothness)) fault(k, std::string("expected a number ") + kFloatRange + ", found " + jsonTypeName(v)); }
        else if (k == "unlit") { if (v.is_boolean()) out.unlit = v.template get<bool>(); else fault(k, "expected true or false, found " + jsonTypeName(v)); }
        else fault(k, "unknown key (color, smoothness, unlit)");
    }
    return true;
}

// The keys an entity may have, in the order of kEntityKeys.
enum class EntityKey { Name, Tag, Layer, Active, Persistent, Position, Rotation, Scale, Components, Behaviours, Children, Prefab, Overrides, Unknown };
constexpr std::string_view kEntityKeys[] = {"name", "tag", "layer", "active", "persistent", "position", "rotation",
                                            "scale", "components", "behaviours", "children", "prefab", "overrides"};
EntityKey entityKey(std::string_view k) {
    for (size_t i = 0; i < std::size(kEntityKeys); ++i)
        if (kEntityKeys[i] == k) return EntityKey(i);
    return EntityKey::Unknown;
}
const std::unordered_set<std::string> kSceneKeys = {"look", "materials", "entities"};

// Limits far above any real scene (they nest 16 values and 6 entities deep at most). Past them
// a document is refused before anything walks it: nlohmann's copy and merge recurse, and so
// do prefab expansion and entity building.
constexpr size_t kMaxJsonDepth = 256;
constexpr int kMaxEntityLevels = 64;

// Where a document nests values deeper than kMaxJsonDepth, as "ENTITY-PATH: KEY" (the key
// under the deepest entity on the way there), or "" when it does not. Walks with a stack of
// its own, since the document may be nested far deeper than the call stack would survive.
// `rootIsEntity` for a prefab file, else the root is a scene with "entities".
std::string tooDeep(const json& root, bool rootIsEntity) {
    struct Level {
        const json* node;
        json::const_iterator at;
        bool entity;      // an entity object
        bool entityList;  // a list of entities: "entities" or "children"
    };
    if (!root.is_structured()) return {};
    std::vector<Level> stack;
    stack.push_back({&root, root.cbegin(), rootIsEntity && root.is_object(), false});
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.at == top.node->cend()) {
            stack.pop_back();
            if (!stack.empty()) ++stack.back().at;
            continue;
        }
        const json& child = *top.at;
        if (!child.is_structured()) {
            ++top.at;
            continue;
        }
        if (stack.size() >= kMaxJsonDepth) break;
        const bool isObject = top.node->is_object();
        const bool list = child.is_array() && isObject &&
                          (top.entity ? top.at.key() == "children" : stack.size() == 1 && top.at.key() == "entities");
        const bool entity = top.entityList && child.is_object();
        stack.push_back({&child, child.cbegin(), entity, list});
    }
    if (stack.empty()) return {};
    std::string path;
    std::string key;
    for (const Level& level : stack) {
        if (level.entity) {
            const std::string* name = nameOf(*level.node);
            path += "/" + (name ? *name : std::string("?"));
            key = level.at.key();
        } else if (path.empty() && key.empty() && level.node->is_object()) {
            key = level.at.key();  // a scene key such as "look"
        }
    }
    return (path.empty() ? "/" : path) + (key.empty() ? "" : ": " + key);
}

// A scene's "look", read like a record so that unknown keys and wrong types are faults.
const std::vector<FieldInfo>& lookFields() {
    static const std::vector<FieldInfo> fields = {
        field("backgroundTop", &SceneLook::backgroundTop), field("backgroundBottom", &SceneLook::backgroundBottom),
        field("lightDirection", &SceneLook::lightDirection), field("ambient", &SceneLook::ambient)};
    return fields;
}

}  // namespace

// One load: builds entities from data, collects every fault, and binds references at the end.
// What a message names (the entity's path, the key) is kept as the entity and a reused key
// buffer, and spelled out only when there is a fault to report.
class SceneLoader::Build final : public FieldReader {
public:
    Build(const SceneLoader& loader, World& world, std::string file)
        : loader_(loader), world_(world), file_(std::move(file)) {}

    std::vector<std::string> errors;
    std::vector<EntityId> created;  // roots made by this build

    // The materials renderers may name: the shared ones, patched by `own` (a scene's own
    // "materials", or null) as a merge patch. All of them are checked here, in name order;
    // each is made when a renderer first names it.
    void setMaterials(std::shared_ptr<const SharedMaterials> shared, const json& own) {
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
                if (patch.is_null()) {  // a null takes the shared one away
                    gone_.insert(name);
                    continue;
                }
                auto base = shared_->table.find(name);
                json m = base != shared_->table.end() ? *base : json();
                m.merge_patch(patch);
                Material made;
                if (readMaterial(name, m, made, [&](const std::string& key, const std::string& message) { materialFault(name, key, message); }))
                    ownMade_.emplace(name, std::move(made));
                else
                    gone_.insert(name);
            }
        }
        reportShared(nullptr);
    }

    // Where an entity sits in the scene's data, as written before its prefab is merged in.
    struct Where {
        const Where* up;
        const std::string* name;  // nullptr when it has none: "?"
    };

    // Expands prefab uses in `e` and its children, in place. `level` is the entity's depth
    // among entities (a root is 1), counted after expansion, so prefabs inside prefabs count too.
    bool expand(json& e, const Where& where, int level = 1) {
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
            ~ChainEntry() { if (chain) chain->pop_back(); }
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
                            if (const std::string* n = nameOf(c); n && *n == part) { next = &c; break; }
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

    // Makes the entity of `e` (already expanded) and its children. `e` lives in a document
    // that `e`'s handle keeps alive; the entities keep handles to their own nodes as templates.
    Entity* create(const std::shared_ptr<const json>& node, Entity* parent) {
        const json& e = *node;
        const std::string* given = nameOf(e);
        Entity& entity = world_.createEntity(given ? *given : std::string(), parent);
        if (!parent) created.push_back(entity.id());
        at(entity);
        if (!given || given->empty()) errorAt(where(), "name", "every entity needs a name");
        entity.templateData = node;

        const json* components = nullptr;
        const json* behaviours = nullptr;
        const json* children = nullptr;
        const json* active = nullptr;
        for (auto& [k, v] : e.items()) {
            key_ = k;
            switch (entityKey(k)) {
                case EntityKey::Tag: readField(v, entity.tag, *this); break;
                case EntityKey::Layer: readField(v, entity.layer, *this); break;
                case EntityKey::Persistent: readField(v, entity.persistent, *this); break;
                case EntityKey::Position: readField(v, entity.localPosition, *this); break;
                case EntityKey::Rotation: {
                    glm::vec3 euler{0.0f};
                    if (readField(v, euler, *this)) entity.setLocalEuler(euler);
                    break;
                }
                case EntityKey::Scale:
                    if (float uniform; v.is_number()) {
                        if (readField(v, uniform, *this)) entity.localScale = glm::vec3(uniform);
                    } else {
                        readField(v, entity.localScale, *this);
                    }
                    break;
                case EntityKey::Components: components = &v; break;
                case EntityKey::Behaviours: behaviours = &v; break;
                case EntityKey::Children: children = &v; break;
                case EntityKey::Active: active = &v; break;
                case EntityKey::Name:
                case EntityKey::Prefab:
                case EntityKey::Overrides: break;
                case EntityKey::Unknown:
                    fail("unknown key (name, tag, layer, active, persistent, position, rotation, scale, components, behaviours, children)");
                    break;
            }
        }
        if (components) readComponents(entity, *components);
        if (behaviours) readBehaviours(entity, *behaviours);
        if (children) {
            for (const json& c : *children) create(std::shared_ptr<const json>(node, &c), &entity);
            at(entity);
        }
        // Inactive last, so that children are made under an entity that is already hidden.
        if (active) {
            key_ = "active";
            bool on = true;
            if (readField(*active, on, *this)) entity.setActive(on);
        }
        return &entity;
    }

    // The scene's "look"; its faults are the scene's as a whole.
    void readLook(const json& l, SceneLook& look) {
        key_ = "look";
        if (!l.is_object()) fail("expected an object, found " + jsonTypeName(l));
        else readRecord(&look, lookFields(), l);
    }

    // Binds every reference now that all entities exist.
    void resolve() {
        for (Deferred& d : deferred_) {
            currentEntity_ = d.from;
            atEntity_ = true;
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
    void fail(const std::string& message) override { errorAt(where(), key_, message); }
    void deferReference(const std::string& path, std::function<std::string(Entity&)> accept) override {
        deferred_.push_back({currentEntity_, key_, path, std::move(accept)});
    }
    MaterialRef material(const std::string& name) override {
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
    bool readRecord(void* record, const std::vector<FieldInfo>& fields, const json& j) override {
        bool ok = true;
        const size_t outer = key_.size();  // key_ is "outer" and gets ".k" while k is read
        for (auto& item : j.items()) {
            const std::string& k = item.key();  // captured below: no structured binding (clang 14)
            const json& v = item.value();
            key_.resize(outer);
            key_ += '.';
            key_ += k;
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
        key_.resize(outer);
        return ok;
    }

    // Entities that references may reach: this build's roots, then the surviving ones.
    std::vector<EntityId> searchRoots;

private:
    struct Deferred {
        EntityId from;
        std::string key;
        std::string path;
        std::function<std::string(Entity&)> accept;
    };

    void errorAt(const std::string& where, const std::string& key, const std::string& message) {
        std::string text = file_ + ": " + (where.empty() ? "/" : where);
        if (!key.empty()) text += ": " + key;
        errors.push_back(text + ": " + message);
    }
    void materialFault(const std::string& name, const std::string& key, const std::string& message) {
        errorAt("/", key.empty() ? "materials." + name : "materials." + name + "." + key, message);
    }

    // Faults from now on are the entity's.
    void at(Entity& e) {
        currentEntity_ = e.id();
        atEntity_ = true;
    }
    std::string where() {
        Entity* e = atEntity_ ? world_.get(currentEntity_) : nullptr;
        return e ? e->path() : "/";
    }
    static std::string spell(const Where& w) {
        return (w.up ? spell(*w.up) : std::string()) + "/" + (w.name ? *w.name : std::string("?"));
    }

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
            auto type = b.is_object() ? b.find("type") : b.end();
            if (type == b.end() || !type->is_string()) {
                key_ = "behaviours[" + std::to_string(i) + "]";
                fail("expected {\"type\": behaviour name, field: value, ...}");
                continue;
            }
            const std::string& typeName = type->get_ref<const std::string&>();
            const BehaviourType* found = BehaviourRegistry::find(typeName);
            if (!found) { key_ = typeName; fail("unknown behaviour"); continue; }
            Behaviour& behaviour = world_.addBehaviour(entity, *found);
            void* object = found->object(behaviour);
            for (auto& [k, v] : b.items()) {
                if (k == "type") continue;
                key_ = typeName;
                key_ += '.';
                key_ += k;
                if (k == "enabled") {
                    bool on = true;
                    if (readField(v, on, *this)) behaviour.setEnabled(on);
                    continue;
                }
                const FieldInfo* f = found->findField(k);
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
    EntityId currentEntity_;
    bool atEntity_ = false;  // else faults are the scene's as a whole: "/"
    std::string key_;
    std::shared_ptr<const SharedMaterials> shared_;
    std::map<std::string, Material, std::less<>> ownMade_;  // the scene's own, patched over the shared
    std::unordered_set<std::string> gone_;                   // shared names the scene took away
    std::map<std::string, MaterialRef, std::less<>> materials_;  // made so far, by name
    std::vector<Deferred> deferred_;
    std::vector<std::string> prefabChain_;  // the prefabs being expanded, outermost first
};

SceneLoader::SceneLoader(std::string contentRoot) : root_(std::move(contentRoot)) {}

std::string SceneLoader::scenePath(const std::string& name) const { return root_ + "/scenes/" + name + ".json"; }

bool SceneLoader::hasScene(const std::string& name) const {
    std::ifstream in(scenePath(name));
    return bool(in);
}

const json* SceneLoader::prefab(const std::string& name, std::string& why) const {
    auto it = prefabCache_.find(name);
    if (it != prefabCache_.end()) return &it->second;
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
        why = "the prefab \"" + name + "\" (" + path + ") nests deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + deep;
        return nullptr;
    }
    return &prefabCache_.emplace(name, std::move(j)).first->second;
}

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
        auto fault = [&](const std::string& key, const std::string& message) { gathered->faults.push_back({name, key, message}); };
        if (readMaterial(name, m, made, fault)) gathered->made.emplace(name, std::move(made));
    }
    materialsStamps_ = std::move(stamps);
    materials_ = gathered;
    errors.insert(errors.end(), gathered->fileFaults.begin(), gathered->fileFaults.end());
    return gathered;
}

SceneLoadReport SceneLoader::load(World& world, const std::string& name) {
    std::string path = scenePath(name);
    // Scene names are the decimal text of an index, so a name never walks out of scenes/.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; });
    const FileRead file = plain ? readWholeFile(path) : FileRead{};
    if (!plain || !file.ok()) {
        SceneLoadReport r;
        r.errors.push_back((!plain || file.missing ? path + ": no such scene file" : file.error) + "; the current scene keeps running");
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
        if (!kSceneKeys.count(k)) build.errors.push_back(file + ": /: " + k + ": unknown key (look, materials, entities)");

    SceneMaterials materials{loadMaterials(build.errors), json()};
    if (auto own = scene.find("materials"); own != scene.end()) {
        if (own->is_object()) materials.own = std::move(*own);
        else build.errors.push_back(file + ": /: materials: expected an object of name: material, found " + jsonTypeName(*own));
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
        if (build.expand(e, Build::Where{nullptr, nameOf(e)})) build.create(std::shared_ptr<const json>(document, &e), nullptr);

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
