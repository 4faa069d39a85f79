// Field tables: how scene data fills a behaviour's (or a plain record's) fields.
//
// field("speed", &Lamp::speed) makes a FieldInfo whose reader turns a JSON value into the
// member's type. Supported types: bool, int, float, std::string, glm::vec2/3/4 (a colour may be
// "#RRGGBB" or "#RRGGBBAA"), Ref<Entity>, Ref<component>, Ref<behaviour> (a path such as
// "/Canvas/Button"), MaterialRef (a material name), std::vector of any of these, and records:
// structs with `static const std::vector<FieldInfo>& Fields()`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Components.h"
#include "platform/core/Ref.h"

namespace engine {

// What a field reader may ask of the scene loader.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Reports bad data in the current field; the loader adds the file, entity and key.
    virtual void fail(const std::string& message) = 0;
    // Resolves `path` once every entity of the scene exists. `accept` binds the target and
    // returns "" or the reason it does not fit (such as a missing component).
    virtual void deferReference(const std::string& path, std::function<std::string(Entity&)> accept) = 0;
    // A material by name; reports and returns nullptr when there is none.
    virtual MaterialRef material(const std::string& name) = 0;
    // Reads a nested record: each key must be one of `fields`.
    virtual bool readRecord(void* record, const std::vector<struct FieldInfo>& fields, const nlohmann::json& j) = 0;
};

// What a field holds, for tools that show and edit a live object (the inspector): the kinds a
// tool can edit in place point at the member itself; the rest say what they are.
struct FieldView {
    enum class Kind { Bool, Int, Float, Vec2, Vec3, Vec4, Text, Reference, List, Other };
    Kind kind = Kind::Other;
    void* address = nullptr;  // Bool to Text: the member (bool, int, float, glm::vecN, std::string)
    EntityId target;          // Reference: the entity it points at (none when null)
    size_t count = 0;         // List: how many
};

struct FieldInfo {
    std::string name;
    std::function<bool(void* object, const nlohmann::json& value, FieldReader& reader)> read;
    std::function<FieldView(void* object)> view;  // empty for a field no tool can see
};

bool parseColor(const nlohmann::json& j, glm::vec4& out);  // "#RRGGBB[AA]" or [r, g, b(, a)]
std::string jsonTypeName(const nlohmann::json& j);

// A JSON number as a float; false when it is no number or lies beyond a float's range
// (narrowing such a double is undefined behaviour, so it is refused, not converted).
inline bool floatFrom(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!(d >= -3.4028234663852886e38 && d <= 3.4028234663852886e38)) return false;
    out = float(d);
    return true;
}
// The same for a whole number that fits an int.
inline bool intFrom(const nlohmann::json& j, int& out) {
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > uint64_t(INT32_MAX)) return false;
    } else if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
        return false;
    }
    out = int(j.get<int64_t>());
    return true;
}
inline constexpr const char* kFloatRange = "from -3.4e38 to 3.4e38";

template <class T>
struct FieldCodec;

template <class T>
concept Record = requires {
    { T::Fields() } -> std::convertible_to<const std::vector<FieldInfo>&>;
};

template <class T>
bool readField(const nlohmann::json& j, T& out, FieldReader& r) {
    if constexpr (Record<T>) {
        if (!j.is_object()) {
            r.fail("expected an object, found " + jsonTypeName(j));
            return false;
        }
        return r.readRecord(&out, T::Fields(), j);
    } else {
        return FieldCodec<T>::read(j, out, r);
    }
}

template <>
struct FieldCodec<bool> {
    static bool read(const nlohmann::json& j, bool& out, FieldReader& r) {
        if (!j.is_boolean()) {
            r.fail("expected true or false, found " + jsonTypeName(j));
            return false;
        }
        out = j.get<bool>();
        return true;
    }
};
template <>
struct FieldCodec<int> {
    static bool read(const nlohmann::json& j, int& out, FieldReader& r) {
        if (!j.is_number_integer()) {
            r.fail("expected a whole number, found " + jsonTypeName(j));
            return false;
        }
        if (!intFrom(j, out)) {
            r.fail("expected a whole number from -2147483648 to 2147483647, found " + jsonTypeName(j));
            return false;
        }
        return true;
    }
};
template <>
struct FieldCodec<float> {
    static bool read(const nlohmann::json& j, float& out, FieldReader& r) {
        if (!j.is_number()) {
            r.fail("expected a number, found " + jsonTypeName(j));
            return false;
        }
        if (!floatFrom(j, out)) {
            r.fail(std::string("expected a number ") + kFloatRange + ", found " + jsonTypeName(j));
            return false;
        }
        return true;
    }
};
template <>
struct FieldCodec<std::string> {
    static bool read(const nlohmann::json& j, std::string& out, FieldReader& r) {
        if (!j.is_string()) {
            r.fail("expected a string, found " + jsonTypeName(j));
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
};
template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static bool read(const nlohmann::json& j, glm::vec<N, float, glm::defaultp>& out, FieldReader& r) {
        if constexpr (N == 4) {
            if (j.is_string()) {
                if (parseColor(j, out)) return true;
                r.fail("expected a colour like \"#FFC83D\", found \"" + j.get<std::string>() + "\"");
                return false;
            }
        }
        if (!j.is_array() || j.size() != size_t(N)) {
            r.fail("expected an array of " + std::to_string(N) + " numbers, found " + jsonTypeName(j));
            return false;
        }
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) {
                r.fail("expected numbers in the array");
                return false;
            }
            if (!floatFrom(j[i], out[i])) {
                r.fail(std::string("expected numbers ") + kFloatRange + " in the array");
                return false;
            }
        }
        return true;
    }
};
template <>
struct FieldCodec<MaterialRef> {
    static bool read(const nlohmann::json& j, MaterialRef& out, FieldReader& r) {
        if (!j.is_string()) {
            r.fail("expected a material name, found " + jsonTypeName(j));
            return false;
        }
        out = r.material(j.get<std::string>());
        return out != nullptr;
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static bool read(const nlohmann::json& j, Ref<T>& out, FieldReader& r) {
        if (j.is_null()) {
            out = Ref<T>();
            return true;
        }
        if (!j.is_string()) {
            r.fail("expected a path such as \"/Canvas/Button\", found " + jsonTypeName(j));
            return false;
        }
        Ref<T>* target = &out;
        r.deferReference(j.get<std::string>(), [target](Entity& e) -> std::string { return bindRef(e, *target); });
        return true;
    }
    static std::string bindRef(Entity& e, Ref<T>& out);  // defined in World.h, where Behaviour is complete
};

// Enums are written as names in scene data; each enum lists its names once (EnumNames<E>).
template <class E>
struct EnumNames;

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static bool read(const nlohmann::json& j, E& out, FieldReader& r) {
        std::string choices;
        for (auto& [name, value] : EnumNames<E>::list()) {
            if (j.is_string() && j.get_ref<const std::string&>() == name) {
                out = value;
                return true;
            }
            choices += std::string(choices.empty() ? "" : ", ") + name;
        }
        r.fail("expected one of " + choices + ", found " + jsonTypeName(j));
        return false;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
        if (!j.is_array()) {
            r.fail("expected a list, found " + jsonTypeName(j));
            return false;
        }
        // Sized once: deferred references point into the elements.
        out.clear();
        out.resize(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) ok = readField(j[i], out[i], r) && ok;
        return ok;
    }
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

template <class T>
FieldView viewField(T& value) {
    using K = FieldView::Kind;
    FieldView v;
    v.address = &value;
    if constexpr (std::is_same_v<T, bool>) v.kind = K::Bool;
    else if constexpr (std::is_same_v<T, int>) v.kind = K::Int;
    else if constexpr (std::is_same_v<T, float>) v.kind = K::Float;
    else if constexpr (std::is_same_v<T, glm::vec2>) v.kind = K::Vec2;
    else if constexpr (std::is_same_v<T, glm::vec3>) v.kind = K::Vec3;
    else if constexpr (std::is_same_v<T, glm::vec4>) v.kind = K::Vec4;
    else if constexpr (std::is_same_v<T, std::string>) v.kind = K::Text;
    else if constexpr (IsRef<T>::value) {
        v.kind = K::Reference;
        v.target = value.entityId();
        v.address = nullptr;
    } else if constexpr (IsList<T>::value) {
        v.kind = K::List;
        v.count = value.size();
        v.address = nullptr;
    } else {
        v.address = nullptr;
    }
    return v;
}

template <class C, class T>
FieldInfo field(const char* name, T C::*member) {
    return FieldInfo{name,
                     [member](void* object, const nlohmann::json& j, FieldReader& r) {
                         return readField(j, static_cast<C*>(object)->*member, r);
                     },
                     [member](void* object) { return viewField(static_cast<C*>(object)->*member); }};
}

}  // namespace engine
