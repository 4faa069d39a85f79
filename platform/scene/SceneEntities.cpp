/*
 * Turns expanded scene data into live entities. Each node becomes an entity whose plain keys are
 * read first, then its components, behaviours and children, depth first. A fault does not stop the
 * build: it is added to errors under the current entity and key_, so both must be set before a
 * value is read. References met on the way are only queued, because their target may not exist
 * yet; resolve binds them and must run after the last create, with searchRoots filled.
 */
#include "platform/scene/SceneBuild.h"

#include <algorithm>

#include "platform/lang/Lang.h"

namespace engine {

namespace {

using sceneparts::json;

// The keys an entity may have, in the order of kEntityKeys.
enum class EntityKey {
    Name,
    Tag,
    Layer,
    Active,
    Persistent,
    Position,
    Rotation,
    Scale,
    Components,
    Behaviours,
    Children,
    Prefab,
    Overrides,
    Unknown
};
constexpr std::string_view kEntityKeys[] = {"name",     "tag",      "layer",    "active",     "persistent",
                                            "position", "rotation", "scale",    "components", "behaviours",
                                            "children", "prefab",   "overrides"};
EntityKey entityKey(std::string_view k) {
    // The index is cast straight to the enum, so both lists must keep the same order: "layer" is
    // found at index 2, which is EntityKey::Layer. A new key goes at the same place in both,
    // before Unknown.
    for (size_t i = 0; i < std::size(kEntityKeys); ++i)
        if (kEntityKeys[i] == k) return EntityKey(i);
    return EntityKey::Unknown;
}

}  // namespace

using namespace sceneparts;

Entity* SceneLoader::Build::create(const std::shared_ptr<const json>& node, Entity* parent) {
    const json& e = *node;
    const std::string* given = nameOf(e);
    // A nameless entity is still made, so that the faults in its components and children are
    // reported in the same pass.
    Entity& entity = world_.createEntity(given ? *given : std::string(), parent);
    // Only roots are recorded; children are reached through their parents.
    if (!parent) created.push_back(entity.id());
    at(entity);
    if (!given || given->empty()) errorAt(where(), "name", "every entity needs a name");
    entity.templateData = node;

    // These four are remembered here and read after the loop, so the order of work does not depend
    // on the order of the keys in the data.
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
                // Read into a temporary, so a faulty value leaves the entity's rotation as it was.
                glm::vec3 euler{0.0f};
                if (readField(v, euler, *this)) entity.setLocalEuler(euler);
                break;
            }
            case EntityKey::Scale:
                // One number scales all axes alike: 1.5 becomes (1.5, 1.5, 1.5). Anything else is
                // read as a vector.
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
            // The name was read above, and prefab uses are expanded before create runs, so these
            // keys are accepted without being read.
            case EntityKey::Name:
            case EntityKey::Prefab:
            case EntityKey::Overrides: break;
            case EntityKey::Unknown:
                fail(
                    "unknown key (name, tag, layer, active, persistent, position, rotation, scale, components, behaviours, "
                    "children)");
                break;
        }
    }
    if (components) readComponents(entity, *components);
    if (behaviours) readBehaviours(entity, *behaviours);
    if (children) {
        // The child's handle points at c but shares ownership with node, so nothing is copied and
        // the whole document lives as long as any entity made from it keeps its templateData.
        for (const json& c : *children) create(std::shared_ptr<const json>(node, &c), &entity);
        // The recursion left the last descendant as the current entity; without this, a fault in
        // "active" would be reported under that one.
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

void SceneLoader::Build::readComponents(Entity& entity, const json& comps) {
    key_ = "components";
    if (!comps.is_object()) {
        fail("expected an object of component: values");
        return;
    }
    // A faulty component is skipped and the rest are still read, so one load tells all their
    // faults. key_ starts as the component's name and readRecord extends it, giving
    // "MeshRenderer.shape".
    for (auto& [kindName, values] : comps.items()) {
        key_ = kindName;
        ComponentKind kind = componentKindByName(kindName);
        if (kind == ComponentKind::Count) {
            fail("unknown component");
            continue;
        }
        if (!values.is_object()) {
            fail("expected an object, found " + jsonTypeName(values));
            continue;
        }
        void* data = addComponent(entity, kind);
        readRecord(data, componentFields(kind), values);
        // These two look at finished values, so they must come after readRecord.
        if (kind == ComponentKind::TextLabel) readLabelText(*static_cast<TextLabel*>(data));
        if (kind == ComponentKind::MeshRenderer) checkMeshSides(*static_cast<MeshRenderer*>(data));
    }
}

// A prism's sides are part of its shape, so it must say them; any other shape has none to say.
void SceneLoader::Build::checkMeshSides(const MeshRenderer& mesh) {
    key_ = "MeshRenderer.sides";
    // Zero counts as no sides given: a cylinder with 0 passes, one with 6 is a fault.
    if (mesh.shape != "prism") {
        if (mesh.sides != 0) fail("only a prism has sides, this shape is \"" + mesh.shape + "\"");
        return;
    }
    if (mesh.sides < MeshRenderer::kFewestSides || mesh.sides > MeshRenderer::kMostSides)
        fail("a prism has " + std::to_string(MeshRenderer::kFewestSides) + " to " + std::to_string(MeshRenderer::kMostSides) +
             " sides, found " + (mesh.sides == 0 ? std::string("none") : std::to_string(mesh.sides)));
}

// An empty textId leaves the label's text alone; a known one replaces it.
void SceneLoader::Build::readLabelText(TextLabel& label) {
    if (label.textId.empty()) return;
    if (!loader_.strings_ || !loader_.strings_->known(label.textId)) {
        key_ = "TextLabel.textId";
        fail("no text \"" + label.textId + "\" in " + loader_.root_ + "/lang/*.json");
        return;
    }
    label.text = loader_.strings_->text(label.textId);
}

// The untyped pointer is the component itself, so it may only be used with the fields of the same
// kind, or cast back to that type. Count is no component and gives nullptr; readComponents turns
// it away beforehand.
void* SceneLoader::Build::addComponent(Entity& e, ComponentKind kind) {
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

void SceneLoader::Build::readBehaviours(Entity& entity, const json& list) {
    key_ = "behaviours";
    if (!list.is_array()) {
        fail("expected a list of {\"type\": name, field: value}");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const json& b = list[i];
        // An entry that is not an object gets end() too, so the next test covers it along with a
        // missing type. With no type name to report, the key is the position, such as
        // "behaviours[1]".
        auto type = b.is_object() ? b.find("type") : b.end();
        if (type == b.end() || !type->is_string()) {
            key_ = "behaviours[" + std::to_string(i) + "]";
            fail("expected {\"type\": behaviour name, field: value, ...}");
            continue;
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        const BehaviourType* found = BehaviourRegistry::find(typeName);
        if (!found) {
            key_ = typeName;
            fail("unknown behaviour");
            continue;
        }
        Behaviour& behaviour = world_.addBehaviour(entity, *found);
        void* object = found->object(behaviour);
        for (auto& [k, v] : b.items()) {
            if (k == "type") continue;
            // Built in place to reuse the buffer; the result reads like "Spinner.speed".
            key_ = typeName;
            key_ += '.';
            key_ += k;
            // Handled before the field lookup, so a behaviour's own field of this name would never
            // be reached from scene data.
            if (k == "enabled") {
                bool on = true;
                if (readField(v, on, *this)) behaviour.setEnabled(on);
                continue;
            }
            const FieldInfo* f = found->findField(k);
            if (!f) {
                fail("unknown field");
                continue;
            }
            f->read(object, v, *this);
        }
    }
}

void SceneLoader::Build::resolve() {
    // accept returns an empty string when it took the target, else the reason. It must not defer
    // another reference, since that would grow the list under this loop.
    for (Deferred& d : deferred_) {
        // Puts back the entity and key from when the reference was read, so a fault names the
        // field that holds it.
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

void SceneLoader::Build::deferReference(const std::string& path, std::function<std::string(Entity&)> accept) {
    // The key is copied because key_ is overwritten by the next value read.
    deferred_.push_back({currentEntity_, key_, path, std::move(accept)});
}

bool SceneLoader::Build::readRecord(void* record, const std::vector<FieldInfo>& fields, const json& j) {
    bool ok = true;
    // For "TextLabel" outer is 9: key_ grows to "TextLabel.textId" and is cut back to 9 characters
    // before the next key. A record inside a record works the same way from its own longer prefix.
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
        // The read stands before ok, so later fields are still read, and their faults told, after
        // one has failed.
        ok = f->read(record, v, *this) && ok;
    }
    // The caller's key is restored, so a fault it reports next does not carry the last field's
    // name.
    key_.resize(outer);
    return ok;
}

Entity* SceneLoader::Build::find(const std::string& path, Entity* from) {
    if (path.empty()) return nullptr;
    Entity* at = nullptr;
    std::vector<std::string> parts;
    if (path[0] == '/') {
        parts = splitPath(std::string_view(path).substr(1));
        // The first live root of that name wins, so the order of searchRoots decides between
        // duplicates. "/Canvas/Button" matches Canvas here and leaves "Button" for the walk below.
        for (EntityId id : searchRoots)
            if (Entity* e = world_.get(id); e && !e->isDestroyed() && e->name == parts[0]) {
                at = e;
                break;
            }
        if (!at) return nullptr;
        parts.erase(parts.begin());
    } else {
        at = from;
        parts = splitPath(path);
    }
    // Each part moves one step, down to a child or up with "..": "../Lid" held by a child of Glass
    // goes to Glass, then to its Lid. A step that finds nothing makes the whole path fail.
    for (const std::string& part : parts) {
        if (!at) return nullptr;
        if (part == "..") {
            at = at->parent();
            continue;
        }
        at = at->findChild(part);
    }
    return at;
}

}  // namespace engine
