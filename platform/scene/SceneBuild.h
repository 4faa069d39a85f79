// Inside the scene loader: internal to platform/scene/, whose one public header is Scene.h.
//
// The loader's files, one concept each:
//   SceneLoader.cpp     the loader: a scene file read, checked and built, or refused whole; copies
//   SceneFile.cpp       the file's shape: nesting limits, entity names, paths, the scene's look
//   SceneMaterials.cpp  shared materials (content/materials*.json) and a scene's own over them
//   ScenePrefabs.cpp    prefab uses expanded: the prefab files, merges and overrides by path
//   SceneEntities.cpp   entities, components and behaviours made from the data; references bound
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/ComponentFields.h"
#include "platform/scene/Scene.h"

namespace engine {

namespace sceneparts {

using nlohmann::json;

// Limits far above any real scene (they nest 16 values and 6 entities deep at most). Past them
// a document is refused before anything walks it: nlohmann's copy and merge recurse, and so
// do prefab expansion and entity building.
constexpr size_t kMaxJsonDepth = 256;
constexpr int kMaxEntityLevels = 64;

// A generated scene or prefab opens with "generator": the script that writes it (tools/scenegen/),
// which the loader checks is text and otherwise leaves alone.
inline constexpr const char* kGeneratorKey = "generator";
inline constexpr const char* kGeneratorExpected = "expected the path of the script that writes this file";

// Splits "A/B/C" into its parts; empty parts (from "//") are kept so that they fail to match.
std::vector<std::string> splitPath(std::string_view path);
// An entity's "name" as written, or nullptr when it has none (or one that is not text).
const std::string* nameOf(const json& e);

// Where a document nests values deeper than kMaxJsonDepth, as "ENTITY-PATH: KEY" (the key
// under the deepest entity on the way there), or "" when it does not. `rootIsEntity` for a
// prefab file, else the root is a scene with "entities".
std::string tooDeep(const json& root, bool rootIsEntity);

}  // namespace sceneparts

using sceneparts::json;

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
    void setMaterials(std::shared_ptr<const SharedMaterials> shared, const json& own);

    // Makes the entity of `e` (already expanded) and its children. `e` lives in a document
    // that `e`'s handle keeps alive; the entities keep handles to their own nodes as templates.
    Entity* create(const std::shared_ptr<const json>& node, Entity* parent);

    // The scene's "look"; its faults are the scene's as a whole.
    void readLook(const json& l, SceneLook& look);

    // Binds every reference now that all entities exist.
    void resolve();

    // ---- FieldReader
    void fail(const std::string& message) override { errorAt(where(), key_, message); }
    void deferReference(const std::string& path, std::function<std::string(Entity&)> accept) override;
    MaterialRef material(const std::string& name) override;
    bool readRecord(void* record, const std::vector<FieldInfo>& fields, const json& j) override;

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

    void readComponents(Entity& entity, const json& comps);
    // A label that names a text shows it in the player's language.
    void readLabelText(TextLabel& label);
    void checkMeshSides(const MeshRenderer& mesh);

    static void* addComponent(Entity& e, ComponentKind kind);

    void readBehaviours(Entity& entity, const json& list);

    Entity* find(const std::string& path, Entity* from);

    const SceneLoader& loader_;
    World& world_;
    std::string file_;
    EntityId currentEntity_;
    bool atEntity_ = false;  // else faults are the scene's as a whole: "/"
    std::string key_;
    std::shared_ptr<const SharedMaterials> shared_;
    std::map<std::string, Material, std::less<>> ownMade_;       // the scene's own, patched over the shared
    std::unordered_set<std::string> gone_;                       // shared names the scene took away
    std::map<std::string, MaterialRef, std::less<>> materials_;  // made so far, by name
    std::vector<Deferred> deferred_;
};

// Prefab uses expanded in place, with their faults. It needs nothing of the loader but its
// prefabs, so a scene is expanded on the prefetch thread as well as in a load.
class SceneLoader::Expand {
public:
    Expand(const SceneLoader& loader, const std::string& file) : loader_(loader), file_(file) {}

    std::vector<std::string> errors;

    // Where an entity sits in the scene's data, as written before its prefab is merged in.
    struct Where {
        const Where* up;
        const std::string* name;  // nullptr when it has none: "?"
    };

    // Expands prefab uses in `e` and its children, in place. `level` is the entity's depth
    // among entities (a root is 1), counted after expansion, so prefabs inside prefabs count too.
    bool expand(json& e, const Where& where, int level = 1);

private:
    // Worded as a build's faults are: "FILE: ENTITY-PATH: KEY: message".
    void errorAt(const std::string& where, const std::string& key, const std::string& message) {
        std::string text = file_ + ": " + (where.empty() ? "/" : where);
        if (!key.empty()) text += ": " + key;
        errors.push_back(text + ": " + message);
    }
    static std::string spell(const Where& w) {
        return (w.up ? spell(*w.up) : std::string()) + "/" + (w.name ? *w.name : std::string("?"));
    }

    const SceneLoader& loader_;
    const std::string& file_;
    std::vector<std::string> prefabChain_;  // the prefabs being expanded, outermost first
};

// A scene's text as read: its parts with their prefabs expanded, and the faults found on the
// way, in the order a load tells them (the whole file's, then each root's before it is made).
struct SceneLoader::SceneRead {
    std::string file;  // what its faults are reported under
    std::string text;  // the text it was read from, when it was refused (else scene->text)
    // Null when the text was refused whole (not JSON, nested too deep, not an object): then
    // `refusal` is the one fault the load tells.
    std::shared_ptr<ReadScene> scene;
    std::string refusal;
    std::vector<std::string> keyFaults;  // unknown keys of the file, a generator that is not text
    std::string ownMaterialsFault, entitiesFault;
    struct Root {
        std::vector<std::string> faults;  // of its expansion
        bool ok = false;                  // expanded, to be made
    };
    std::vector<Root> roots;  // one for each of scene->entities

    const std::string& readText() const { return scene ? scene->text : text; }
};

// The prefetch thread and what it hands over. The thread touches only its own reads (and the
// loader's prefabs, under their lock) until a read is handed over under `mutex_`; from then on
// it is the game thread's, which only reads it.
class SceneLoader::Prefetch {
public:
    Prefetch(const SceneLoader& loader, std::vector<std::string> order, size_t ahead);
    ~Prefetch();  // stops the thread and waits for it
    // Asks the thread to stop, dropping what it holds, without waiting.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Told of a load of scene `name`: the reads ahead move on past it (when it is one of the
    // order). With `want`, the read of that scene is taken (waited for while it is being
    // read), or nullptr when there is none.
    std::unique_ptr<SceneRead> loading(const std::string& name, bool want);
    // Until every read ahead is there and everything handed to be dropped is gone.
    void waitForReads();
    // Dropped on the thread.
    void dispose(std::shared_ptr<const void> data);

private:
    void run();
    // The names to be read now, in order: the next `ahead` of the order.
    std::vector<std::string> wanted() const;

    const SceneLoader& loader_;
    const std::vector<std::string> order_;
    const size_t ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;                                          // where in order_ the reads ahead begin
    std::string busy_;                                         // the scene the thread reads now
    std::map<std::string, std::unique_ptr<SceneRead>> ready_;  // by scene name; null for no file
    std::vector<std::shared_ptr<const void>> dispose_;
    bool dropping_ = false;  // what dispose_ held is being dropped
    bool stop_ = false;
    std::thread thread_;  // last: started once the rest is there
};

}  // namespace engine
