#include <string>
#include <vector>

#include "platform/core/ComponentFields.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "tests/fuzz/FuzzTargets.h"

namespace morsela::fuzz {

namespace {

using namespace engine;

// A nested record, as some levels keep in their tables.
struct ProbeStep {
    float at = 0.0f;
    glm::vec3 to{0.0f};
    Ref<Entity> who;
    static const std::vector<FieldInfo>& Fields() {
        static const std::vector<FieldInfo> fields = {field("at", &ProbeStep::at), field("to", &ProbeStep::to),
                                                      field("who", &ProbeStep::who)};
        return fields;
    }
};

// A behaviour with a field of every kind a behaviour's table may hold, so that scene data can
// reach every field reader. Its names are in tests/fuzz/scene_loader.dict.
class Probe : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string text;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    Ref<Entity> target;
    Ref<Collider> collider;
    Ref<UIButton> button;
    Ref<Probe> other;
    MaterialRef material;
    ColliderShape shape = ColliderShape::Box;
    std::vector<float> weights;
    std::vector<Ref<Entity>> targets;
    std::vector<MaterialRef> materials;
    std::vector<ProbeStep> steps;
    std::vector<std::vector<int>> grid;
    void Ping() {}
    void Say(const std::string&) {}
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<Probe>(
            "Probe",
            {field("flag", &Probe::flag), field("count", &Probe::count), field("speed", &Probe::speed),
             field("text", &Probe::text), field("size", &Probe::size), field("offset", &Probe::offset),
             field("tint", &Probe::tint), field("target", &Probe::target), field("collider", &Probe::collider),
             field("button", &Probe::button), field("other", &Probe::other), field("material", &Probe::material),
             field("shape", &Probe::shape), field("weights", &Probe::weights), field("targets", &Probe::targets),
             field("materials", &Probe::materials), field("steps", &Probe::steps), field("grid", &Probe::grid)},
            {operation("Ping", &Probe::Ping), operation("Say", &Probe::Say)});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

}  // namespace

int sceneLoader(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        BehaviourRegistry::add(Probe::Type());
        setWarnSink([](const std::string&) {});  // faults in copies are warned, not returned
        return true;
    }();
    (void)ready;
    static SceneLoader loader(MORSELA_SOURCE_DIR "/content");
    const std::string text(reinterpret_cast<const char*>(data), size);
    World world;
    SceneLoadReport first = loader.loadText(world, text, "fuzz.json", "fuzz");
    if (!first.ok) return 0;
    // Copies of what was loaded, as levels make them, then the same scene again over it all.
    const std::vector<EntityId> roots = world.roots();  // copies become roots too
    for (EntityId id : roots)
        if (Entity* e = world.get(id)) loader.instantiate(world, *e, nullptr);
    world.runPendingStarts();
    loader.loadText(world, text, "fuzz.json", "again");
    world.flushDestroyed();
    return 0;
}

}  // namespace morsela::fuzz
