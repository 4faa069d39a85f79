/*
 * Connects scene data to components: enum values to their spellings, component names to kinds, and
 * kinds to tables of the fields that data may fill. A button's binding is read in two stages. Its
 * JSON is checked at once, while its target path is handed to the reader with a callback that
 * later checks the operation against the target entity's behaviours. The tables are built on first
 * use and then shared, so references to them stay good.
 */
#include "platform/core/ComponentFields.h"

#include "platform/core/World.h"

namespace engine {

const std::vector<std::pair<const char*, ColliderShape>>& EnumNames<ColliderShape>::list() {
    static const std::vector<std::pair<const char*, ColliderShape>> names{{"box", ColliderShape::Box},
                                                                          {"sphere", ColliderShape::Sphere},
                                                                          {"capsule", ColliderShape::Capsule},
                                                                          {"cylinder", ColliderShape::Cylinder}};
    return names;
}
// The spelling and the enumerator need not match: "radial" in scene data selects Radial360.
const std::vector<std::pair<const char*, FillMethod>>& EnumNames<FillMethod>::list() {
    static const std::vector<std::pair<const char*, FillMethod>> names{{"none", FillMethod::None},
                                                                       {"horizontal", FillMethod::Horizontal},
                                                                       {"vertical", FillMethod::Vertical},
                                                                       {"radial", FillMethod::Radial360}};
    return names;
}
const std::vector<std::pair<const char*, TextAlign>>& EnumNames<TextAlign>::list() {
    static const std::vector<std::pair<const char*, TextAlign>> names{
        {"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}};
    return names;
}

// Returning true means only that the JSON is well formed. The target is not yet set and the
// operation not yet checked; both wait for the deferred callback.
bool FieldCodec<Binding>::read(const nlohmann::json& j, Binding& out, FieldReader& r) {
    if (!j.is_object()) {
        r.fail("expected {\"target\": path, \"operation\": name}, found " + jsonTypeName(j));
        return false;
    }
    // Unknown keys are refused so that a misspelling such as "arguments" is reported here, instead
    // of passing as a binding with no argument.
    for (auto& [key, value] : j.items()) {
        if (key != "target" && key != "operation" && key != "argument") {
            r.fail("unknown key \"" + key + "\" in a binding (target, operation, argument)");
            return false;
        }
    }
    if (!j.contains("target") || !j["target"].is_string() || !j.contains("operation") || !j["operation"].is_string()) {
        r.fail("a binding needs a target path and an operation name");
        return false;
    }
    out.operation = j["operation"].get<std::string>();
    // Presence of the key decides, not its content, and the callback compares this flag with what
    // the operation takes.
    out.hasArgument = j.contains("argument");
    if (out.hasArgument) {
        if (!j["argument"].is_string()) {
            r.fail("a binding's argument must be text, found " + jsonTypeName(j["argument"]));
            return false;
        }
        out.argument = j["argument"].get<std::string>();
    }
    // The callback writes through this pointer, so the binding must stay at the same address until
    // the reference is resolved. Moving it before then, for instance by growing a vector that
    // holds it, would leave the pointer dangling.
    Binding* binding = &out;
    r.deferReference(j["target"].get<std::string>(), [binding](Entity& target) -> std::string {
        bool found = false;
        // The loop goes through all the behaviours instead of stopping at the first match, because
        // one mismatch fails the whole binding. If two behaviours both have "Toggle" and only one
        // takes text, the binding is refused whichever comes first.
        for (auto& b : target.behaviours()) {
            const OperationInfo* op = b->type().findOperation(binding->operation);
            if (!op) continue;
            if (op->takesArgument != binding->hasArgument)
                return "operation \"" + binding->operation + "\" of " + b->type().name +
                       (op->takesArgument ? " takes a text argument" : " takes no argument");
            found = true;
        }
        if (!found) return "no behaviour of " + target.path() + " has the operation \"" + binding->operation + "\"";
        // Set only after a match with no mismatch, so a failed check leaves the target as it was.
        binding->target = target.id();
        return "";
    });
    return true;
}

// Count doubles as "no such component". Callers must test for it before calling componentFields,
// whose tables have no row for it. The walk relies on the kinds being numbered from 0 up to Count
// without gaps.
ComponentKind componentKindByName(std::string_view name) {
    for (size_t k = 0; k < size_t(ComponentKind::Count); ++k)
        if (name == componentName(ComponentKind(k))) return ComponentKind(k);
    return ComponentKind::Count;
}

// A scale may be one number (uniform) in scene data; components take vectors as lists.
const std::vector<FieldInfo>& componentFields(ComponentKind kind) {
    using M = MeshRenderer;
    using D = DeformableMesh;
    using R = RigidBody;
    using C = Collider;
    using S = SoundSource;
    using P = ParticleEffect;
    using UR = UIRect;
    using UI = UIImage;
    using B = UIButton;
    using T = TextLabel;
    using A = AnimationPlayer;
    // Rows are found by position, so they must stand in the order of ComponentKind. The quoted
    // names are the keys that scene data uses, so renaming one breaks scenes that mention it,
    // while renaming only the member does not.
    static const std::vector<FieldInfo> tables[] = {
        {field("shape", &M::shape), field("bevel", &M::bevel), field("thickness", &M::thickness), field("sides", &M::sides),
         field("materials", &M::materials), field("enabled", &M::enabled), field("castShadow", &M::castShadow)},
        {field("deformation", &D::deformation), field("blendWeight", &D::blendWeight)},
        {field("mass", &R::mass), field("useGravity", &R::useGravity), field("isKinematic", &R::isKinematic),
         field("drag", &R::drag), field("angularDrag", &R::angularDrag), field("velocity", &R::velocity)},
        {field("shape", &C::shape), field("size", &C::size), field("radius", &C::radius), field("height", &C::height),
         field("center", &C::center), field("enabled", &C::enabled), field("isTrigger", &C::isTrigger)},
        {field("sound", &S::sound), field("volume", &S::volume), field("pitch", &S::pitch), field("loop", &S::loop),
         field("playOnAwake", &S::playOnAwake)},
        {field("effect", &P::effect), field("startColor", &P::startColor), field("hasStartColor", &P::hasStartColor),
         field("duration", &P::duration), field("count", &P::count), field("screenSpace", &P::screenSpace),
         field("playOnAwake", &P::playOnAwake)},
        {field("anchorMin", &UR::anchorMin), field("anchorMax", &UR::anchorMax), field("pivot", &UR::pivot),
         field("anchoredPosition", &UR::anchoredPosition), field("sizeDelta", &UR::sizeDelta)},
        {field("sprite", &UI::sprite), field("color", &UI::color), field("gradientBottom", &UI::gradientBottom),
         field("hasGradient", &UI::hasGradient), field("fillMethod", &UI::fillMethod), field("fillAmount", &UI::fillAmount),
         field("enabled", &UI::enabled), field("raycastTarget", &UI::raycastTarget), field("outline", &UI::outline)},
        {field("interactable", &B::interactable), field("onClick", &B::onClick), field("onPress", &B::onPress),
         field("onRelease", &B::onRelease), field("clickSound", &B::clickSound), field("pressedScale", &B::pressedScale)},
        {field("text", &T::text), field("textId", &T::textId), field("fontSize", &T::fontSize), field("color", &T::color),
         field("align", &T::align), field("bold", &T::bold), field("outline", &T::outline), field("enabled", &T::enabled),
         field("lines", &T::lines)},
        {field("clip", &A::clip), field("enabled", &A::enabled), field("speed", &A::speed), field("amplitude", &A::amplitude)},
        {field("fieldOfView", &Camera::fieldOfView), field("nearPlane", &Camera::nearPlane),
         field("farPlane", &Camera::farPlane)},
        {field("order", &Canvas::order)},
    };
    // Catches a kind added without a row, or the reverse, but not the order: two swapped rows
    // still compile and would give each kind the other's fields.
    static_assert(sizeof(tables) / sizeof(tables[0]) == size_t(ComponentKind::Count));
    return tables[size_t(kind)];
}

}  // namespace engine
