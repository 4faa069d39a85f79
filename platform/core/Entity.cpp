/*
 * Holds an entity's transform, place in the hierarchy, activity and components together. World
 * matrices and rotations are worked out on demand by walking up the parents, and a kept result is
 * reused while its recorded inputs match bit for bit. Activity is kept against the world's
 * structure version instead, so each change to parent, activity, components or behaviours made
 * here reports to the world. The material and component-name helpers at the end stand apart from
 * that machinery.
 */
#include "platform/core/Entity.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/SameBits.h"
#include "platform/core/World.h"

namespace engine {

// Serials are unique across worlds too, so a Ref kept from an earlier world never finds a
// behaviour of a later one.
static uint32_t nextBehaviourSerial() {
    static uint32_t next = 1;
    return next++;
}

Entity::Entity(World& world, EntityId id, std::string entityName) : name(std::move(entityName)), world_(&world), id_(id) {}

Entity::~Entity() = default;

// The slots hold void pointers, so the kind stored beside each one picks the real type whose
// destructor must run. A new component kind needs its own case here, or its data would leak.
void Entity::ComponentDeleter::operator()(void* p) const {
    switch (kind) {
        case ComponentKind::MeshRenderer: delete static_cast<MeshRenderer*>(p); break;
        case ComponentKind::DeformableMesh: delete static_cast<DeformableMesh*>(p); break;
        case ComponentKind::RigidBody: delete static_cast<RigidBody*>(p); break;
        case ComponentKind::Collider: delete static_cast<Collider*>(p); break;
        case ComponentKind::SoundSource: delete static_cast<SoundSource*>(p); break;
        case ComponentKind::ParticleEffect: delete static_cast<ParticleEffect*>(p); break;
        case ComponentKind::UIRect: delete static_cast<UIRect*>(p); break;
        case ComponentKind::UIImage: delete static_cast<UIImage*>(p); break;
        case ComponentKind::UIButton: delete static_cast<UIButton*>(p); break;
        case ComponentKind::TextLabel: delete static_cast<TextLabel*>(p); break;
        case ComponentKind::AnimationPlayer: delete static_cast<AnimationPlayer*>(p); break;
        case ComponentKind::Camera: delete static_cast<Camera*>(p); break;
        case ComponentKind::Canvas: delete static_cast<Canvas*>(p); break;
        case ComponentKind::Count: break;
    }
}

// Asked for every behaviour a hook walk visits, and by most systems each frame, while the tree
// rarely changes: the answer is kept with the world's structure version, which every change of
// activity, parent or destruction moves on. A parent's kept answer serves all its children.
bool Entity::activeInHierarchy() const {
    const uint64_t version = world_->structureVersion();
    if (activeAt_ == version) return activeKept_;
    bool active = activeSelf_ && !destroyed_;
    // The walk ends at the first inactive or destroyed entity, and each ancestor it asks keeps its
    // own answer for this version.
    if (active)
        if (const Entity* p = parent()) active = p->activeInHierarchy();
    activeKept_ = active;
    activeAt_ = version;
    return active;
}

void Entity::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // The version moves on before activityChanged is called, so a question about activity asked
    // from there is worked out anew instead of getting the kept answer.
    world_->structureChanged();
    world_->activityChanged(*this);
}

// Euler triples are not unique, and y comes back within 90 degrees of zero: a rotation set as 120
// about y reads as y = 60 with x and z turned by 180. Code that adds to an angle should keep its
// own copy.
glm::vec3 Entity::localEuler() const { return glm::degrees(glm::eulerAngles(localRotation)); }

void Entity::setLocalEuler(glm::vec3 degrees) { localRotation = glm::quat(glm::radians(degrees)); }

const glm::mat4& Entity::memoLocal() const {
    TransformMemo& m = memo_;
    // Game code writes the local fields directly and nothing is notified, so comparing them here
    // is what detects a change.
    if (m.localKnown && sameBits(m.position, localPosition) && sameBits(m.rotation, localRotation) &&
        sameBits(m.scale, localScale))
        return m.local;
    // Points are scaled, then rotated, then moved: with scale 2 and position (1, 0, 0), the local
    // point (1, 0, 0) lands at (3, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition);
    local *= glm::mat4_cast(localRotation);
    m.local = glm::scale(local, localScale);
    m.position = localPosition;
    m.rotation = localRotation;
    m.scale = localScale;
    m.localKnown = true;
    m.worldKnown = false;  // it was made from the old local matrix
    return m.local;
}

glm::mat4 Entity::localMatrix() const { return memoLocal(); }

// By reference all the way up: a walk from a deep entity copies no matrix per level.
const glm::mat4& Entity::memoWorld() const {
    const Entity* p = parent();
    if (!p) return memoLocal();
    const glm::mat4& parentWorld = p->memoWorld();
    // Must come before worldKnown is read, because memoLocal clears that flag when it rebuilds the
    // local matrix. Read the other way round, a moved child under a still parent would get its old
    // world matrix.
    const glm::mat4& local = memoLocal();
    TransformMemo& m = memo_;
    if (m.worldKnown && sameBits(m.parentWorld, parentWorld)) return m.world;
    m.world = parentWorld * local;
    m.parentWorld = parentWorld;
    m.worldKnown = true;
    return m.world;
}

glm::mat4 Entity::worldMatrix() const { return memoWorld(); }

const glm::mat4& Entity::worldInverse() const {
    const glm::mat4& world = memoWorld();
    TransformMemo& m = memo_;
    // Checked against the world matrix itself, so no other method has to clear this flag when a
    // transform changes.
    if (m.inverseKnown && sameBits(m.inverseOf, world)) return m.inverse;
    m.inverse = glm::inverse(world);
    m.inverseOf = world;
    m.inverseKnown = true;
    return m.inverse;
}

glm::vec3 Entity::worldPosition() const { return glm::vec3(memoWorld()[3]); }

// Kept apart from the matrices, so scale does not enter into it. A root returns its own
// localRotation by reference.
const glm::quat& Entity::memoRotation() const {
    const Entity* p = parent();
    if (!p) return localRotation;
    const glm::quat& parentRotation = p->memoRotation();
    TransformMemo& m = memo_;
    if (m.rotationKnown && sameBits(m.parentRotation, parentRotation) && sameBits(m.rotationLocal, localRotation))
        return m.worldRotation;
    m.worldRotation = parentRotation * localRotation;
    m.parentRotation = parentRotation;
    m.rotationLocal = localRotation;
    m.rotationKnown = true;
    return m.worldRotation;
}

glm::quat Entity::worldRotation() const { return memoRotation(); }

// Multiplies the scales axis by axis and ignores rotation between levels, so under a turned child
// of an unevenly scaled parent it is an approximation.
glm::vec3 Entity::lossyScale() const {
    const Entity* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

void Entity::setWorldPosition(glm::vec3 pos) {
    const Entity* p = parent();
    // The 1 in w makes the parent's translation count: under an unturned, unscaled parent at (5,
    // 0, 0), the target (7, 0, 0) becomes the local position (2, 0, 0).
    localPosition = p ? glm::vec3(p->worldInverse() * glm::vec4(pos, 1.0f)) : pos;
}

void Entity::setWorldRotation(glm::quat q) {
    const Entity* p = parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRotation = p ? glm::inverse(p->worldRotation()) * q : q;
}

void Entity::componentsChanged() { world_->structureChanged(); }

Entity* Entity::parent() const { return world_->get(parent_); }

Entity* Entity::child(size_t i) const { return i < children_.size() ? world_->get(children_[i]) : nullptr; }

Entity* Entity::findChild(std::string_view childName) const {
    for (EntityId c : children_)
        if (Entity* e = world_->get(c); e && e->name == childName) return e;
    return nullptr;
}

std::string Entity::path() const {
    const Entity* p = parent();
    return (p ? p->path() : std::string()) + "/" + name;
}

void Entity::setParent(Entity* newParent, bool keepWorld) {
    for (Entity* up = newParent; up; up = up->parent())
        assert(up != this && "An entity cannot become a child of itself or of its own children.");
    // Placement and activity are both read before detaching, while the old parent still determines
    // them.
    glm::mat4 world = worldMatrix();
    bool wasActive = activeInHierarchy();
    world_->detachFromParent(*this);
    if (newParent) {
        parent_ = newParent->id();
        newParent->children_.push_back(id_);
    } else {
        parent_ = {};
        world_->roots_.push_back(id_);
    }
    world_->structureChanged();  // the new parent is in place: kept activity is asked anew
    if (keepWorld) {
        // World is parent * local, so the parent's inverse recovers the local matrix. Without a
        // parent the two are the same.
        glm::mat4 local = newParent ? glm::inverse(newParent->worldMatrix()) * world : world;
        glm::vec3 skew;
        glm::vec4 perspective;
        // Writes straight into the local fields. Skew and perspective are dropped, as an entity
        // has nowhere to store them.
        glm::decompose(local, localScale, localRotation, localPosition, skew, perspective);
    }
    // Moving an active entity under an inactive parent gets here with true and false, so the world
    // is told; a move that leaves activity alone is not reported.
    if (wasActive != activeInHierarchy()) world_->activityChanged(*this);
}

// Takes ownership of a non-null behaviour. World, entity and serial are filled in before it joins
// the list, and the entity's id is queued for waking later, not here. The returned reference
// survives growth of the list, since the vector moves the owning pointers and not the behaviours.
Behaviour& Entity::addBehaviour(std::unique_ptr<Behaviour> b) {
    b->world_ = world_;
    b->entity_ = id_;
    b->serial_ = nextBehaviourSerial();
    behaviours_.push_back(std::move(b));
    world_->pendingAwake_.push_back(id_);
    world_->structureChanged();
    return *behaviours_.back();
}

const char* componentName(ComponentKind kind) {
    static const char* names[] = {"MeshRenderer",    "DeformableMesh", "RigidBody", "Collider", "SoundSource",
                                  "ParticleEffect",  "UIRect",         "UIImage",   "UIButton", "TextLabel",
                                  "AnimationPlayer", "Camera",         "Canvas"};
    // This catches a missing name but not a wrong order: the names must follow the enum's order,
    // and Count itself is not a valid argument.
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(ComponentKind::Count));
    return names[size_t(kind)];
}

void MeshRenderer::setMaterial(size_t slot, MaterialRef material) {
    if (materials.size() <= slot) materials.resize(slot + 1);
    materials[slot] = std::move(material);
}

// An empty slot gets a default material, a shared one is replaced by a copy, and one held here
// alone is returned as it is. Any other holder of the reference counts as sharing, so code that
// keeps a MaterialRef goes on seeing the old material after the copy.
Material& MeshRenderer::instanceMaterial(size_t slot) {
    if (materials.size() <= slot) materials.resize(slot + 1);
    auto& m = materials[slot];
    // Shared pots are copied the first time this renderer changes its own.
    if (!m || m.use_count() > 1) m = std::make_shared<Material>(m ? *m : Material{});
    return *m;
}

}  // namespace engine
