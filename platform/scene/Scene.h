// Scenes: JSON files that say which entities a scene holds, with their components,
// behaviours, field values and button bindings.
//
//   SceneLoader loader("content");
//   SceneLoadReport r = loader.load(world, "2");          // content/scenes/2.json
//   if (!r.ok) for (auto& e : r.errors) warn(e);          // the old scene is still running
//
// A scene file:
//   { "look": {"backgroundTop": "#8FD3FF", "backgroundBottom": "#E9F6FF"},
//     "materials": {"Glass": {"color": "#FFFFFF80"}},
//     "entities": [ { "name": "Glass", "tag": "Glass", "position": [0, 1, 0],
//                     "rotation": [0, 90, 0], "scale": 1.5,
//                     "components": {"MeshRenderer": {"shape": "cylinder", "materials": ["Glass"]}},
//                     "behaviours": [{"type": "Spinner", "speed": 2, "lid": "Lid"}],
//                     "children": [ { "name": "Lid" } ] },
//                   { "prefab": "answer_button", "name": "Left",
//                     "overrides": {"Label": {"components": {"TextLabel": {"textId": "scene1.cake"}}}} } ] }
//
// References are paths: "/Canvas/Button" from the scene root, or "Lid" and "Lid/Knob" from
// the entity that holds the field. Shared materials live in content/materials.json and
// prefabs in content/prefabs/NAME.json; a prefab use is merged with its own keys (objects
// merge, anything else replaces) and "overrides" patch its descendants by path.
//
// A label's "textId" names a text of the string tables (platform/lang), shown in the player's
// language; an id that no table has is a fault like any other.
//
// A generated file opens with "generator": "tools/scenegen/..." naming the script that writes it;
// such a file is edited through its generator, and the test suite fails when they differ.
//
// Every fault is one message "FILE: ENTITY-PATH: KEY: what is wrong". A scene with faults,
// or with no file, is not loaded and the running scene stays as it was. Hostile files are
// faults like any other: text that is not JSON (a number beyond a double included), values
// nested deeper than 256 levels or entities deeper than 64 (real scenes: 16 and 6), a prefab
// that contains itself (the chain is named), numbers beyond the range of their field.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace engine {

class Strings;

struct SceneLoadReport {
    bool ok = false;
    std::vector<std::string> errors;
};

class SceneLoader {
public:
    explicit SceneLoader(std::string contentRoot);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    const std::string& contentRoot() const { return root_; }
    // The string tables a label's "textId" is looked up in (none: every id is a fault). The
    // loader only reads them; they outlive it.
    void setStrings(const Strings* strings) { strings_ = strings; }
    std::string scenePath(const std::string& name) const;  // content/scenes/NAME.json
    bool hasScene(const std::string& name) const;

    // Replaces the running scene (all entities not marked persistent) with scene `name`.
    // Behaviours of the new scene get their creation hooks from the frame loop afterwards.
    SceneLoadReport load(World& world, const std::string& name);
    // The same from scene text, reported under `file`.
    SceneLoadReport loadText(World& world, const std::string& text, const std::string& file, const std::string& name);
    // Checks a scene file without touching the world's running scene.
    SceneLoadReport check(const std::string& name);

    // Reads the scenes named in `order` ahead of their loads on a thread of the loader's own:
    // after a load of order[i] (or from the start, before any of them) the next `ahead` of
    // them, round again past the end, are read, parsed and their prefabs expanded. A load
    // takes that data when the file still holds the text it was read from (the text is read
    // again at every load, so an edited file is read anew) and otherwise reads it itself, as
    // without this; a load of a scene being read waits for it. What a load reports, faults
    // and all, is what it reports without this, at the same moment. Where no thread can be
    // made (a browser build without them) every load reads its own scene, as before. The
    // prefabs the thread reads are kept for the run as the loads' own are.
    void prefetch(std::vector<std::string> order, size_t ahead = 2);
    // No more reads ahead: the thread drops what it holds and ends, while the caller goes on
    // (a game closing down); loads from now on read their own scenes.
    void endReadsAhead();
    // Waits until the scenes to be read ahead now are read (for tests and tools that edit a
    // file and must know whether it was read before).
    void waitForReadsAhead();
    // How many loads were made from data read ahead.
    size_t loadsReadAhead() const { return loadsReadAhead_; }

    // A copy of `original` (and its children) from the data it was made from, under `parent`.
    // Paths inside the copy resolve against the copy. nullptr when it was not made from data.
    Entity* instantiate(World& world, const Entity& original, Entity* parent);

private:
    class Build;
    class Expand;
    class Prefetch;
    struct SceneRead;
    // The shared materials (content/materials.json and content/materials/*.json) as one table,
    // each one read into a Material once, with the faults found in them.
    struct SharedMaterials {
        struct Fault {
            std::string name;  // the material
            std::string key;   // one of its keys, or "" when the material itself is wrong
            std::string message;
        };
        nlohmann::json table = nlohmann::json::object();    // by name, as written
        std::map<std::string, Material, std::less<>> made;  // the ones that are objects
        std::vector<Fault> faults;                          // in name order
        std::vector<std::string> fileFaults;                // files that clash or do not parse
    };
    // The materials a loaded scene's entities were made with: the shared ones as they were then,
    // patched by the scene's own "materials".
    struct SceneMaterials {
        std::shared_ptr<const SharedMaterials> shared;
        nlohmann::json own;  // null when the scene has none
    };
    // The prefab's data, or nullptr with the reason in `why`.
    const nlohmann::json* prefab(const std::string& name, std::string& why) const;
    std::shared_ptr<const SharedMaterials> loadMaterials(std::vector<std::string>& errors) const;

    // A scene file's parts as read from its text, its entities' prefabs expanded in place. The
    // entities made from it keep it alive (their templates point into it); while it lives, a
    // load of the very same text makes its entities from it again instead of parsing and
    // expanding the text anew (a scene that reloads itself; the first scene, whose persistent
    // entities stay). Prefabs are read once a run, so the same text expands the same way.
    struct ReadScene {
        std::string text;
        bool hasLook = false;
        nlohmann::json look;
        nlohmann::json materials;  // the scene's own, null when it has none
        nlohmann::json entities = nlohmann::json::array();
    };

    // Reads `text`, reported under `file`: parsed, checked as a whole and its entities' prefabs
    // expanded, with every fault found on the way kept for the load to tell. Touches nothing
    // of the loader but its prefabs, so the prefetch thread runs it too.
    std::unique_ptr<SceneRead> read(const std::string& text, const std::string& file) const;
    SceneLoadReport load(World& world, const std::string& name, bool ahead);
    SceneLoadReport loadFrom(World& world, const std::string& text, const std::string& file, const std::string& name,
                             bool ahead);
    // Drops a last reference to read data where it costs the game's thread nothing: on the
    // prefetch thread when there is one.
    void dispose(std::shared_ptr<const void> data);

    std::string root_;
    const Strings* strings_ = nullptr;
    std::map<std::string, std::weak_ptr<const ReadScene>> readScenes_;  // by file, from loads without faults
    std::shared_ptr<const ReadScene> current_;                          // the scene loaded last
    size_t loadsReadAhead_ = 0;
    // Prefabs as first read, by name; the prefetch thread reads them too. Entries are never
    // replaced or erased, so a prefab's data stays where it is once read.
    mutable std::mutex prefabMutex_;
    mutable std::map<std::string, nlohmann::json> prefabCache_;
    // Materials files as last read, by path; read again when their time or size changes.
    struct MaterialsFile {
        long long stamp = 0;  // modification time, ns
        unsigned long long size = 0;
        nlohmann::json data;   // discarded when the file is not a JSON object
        bool tooDeep = false;  // or when it nests deeper than a scene may
    };
    mutable std::map<std::string, MaterialsFile> materialsFiles_;
    // The shared materials gathered last, and the files they came from as they were then.
    struct MaterialsStamp {
        std::string path;
        long long time = 0;
        unsigned long long size = 0;
        bool operator==(const MaterialsStamp&) const = default;
    };
    mutable std::vector<MaterialsStamp> materialsStamps_;
    mutable std::shared_ptr<const SharedMaterials> materials_;
    SceneMaterials sceneMaterials_;       // of the scene loaded last, for copies made from its entities
    std::unique_ptr<Prefetch> prefetch_;  // last: its thread stops before anything it reads goes
    friend class Build;
};

}  // namespace engine
