#include "platform/scene/SceneBuild.h"

namespace engine {

namespace sceneparts {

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

const std::string* nameOf(const json& e) {
    if (!e.is_object()) return nullptr;
    auto it = e.find("name");
    return it != e.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Walks with a stack of its own, since the document may be nested far deeper than the call
// stack would survive.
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

}  // namespace sceneparts

namespace {

// A scene's "look", read like a record so that unknown keys and wrong types are faults.
const std::vector<FieldInfo>& lookFields() {
    static const std::vector<FieldInfo> fields = {
        field("backgroundTop", &SceneLook::backgroundTop), field("backgroundBottom", &SceneLook::backgroundBottom),
        field("lightDirection", &SceneLook::lightDirection), field("ambient", &SceneLook::ambient)};
    return fields;
}

}  // namespace

void SceneLoader::Build::readLook(const json& l, SceneLook& look) {
    key_ = "look";
    if (!l.is_object()) fail("expected an object, found " + jsonTypeName(l));
    else readRecord(&look, lookFields(), l);
}

}  // namespace engine
