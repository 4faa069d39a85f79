// Scene-data tables of the component kinds: which keys a component takes and how they read.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Fields.h"

namespace engine {

template <>
struct EnumNames<ColliderShape> {
    static const std::vector<std::pair<const char*, ColliderShape>>& list();
};
template <>
struct EnumNames<FillMethod> {
    static const std::vector<std::pair<const char*, FillMethod>>& list();
};
template <>
struct EnumNames<TextAlign> {
    static const std::vector<std::pair<const char*, TextAlign>>& list();
};

// A button binding reads as {"target": "/Path", "operation": "Name", "argument": "text"}; the
// target must carry a behaviour with that operation, taking an argument exactly when one is given.
template <>
struct FieldCodec<Binding> {
    static bool read(const nlohmann::json& j, Binding& out, FieldReader& r);
};

// The component kind named `name` ("Collider"), or ComponentKind::Count when there is none.
ComponentKind componentKindByName(std::string_view name);
const std::vector<FieldInfo>& componentFields(ComponentKind kind);

}  // namespace engine
