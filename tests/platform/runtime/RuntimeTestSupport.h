// The real Runtime on the small scenes of tests/fixtures/runtime, with test-only behaviours
// that write down what reached them. Each run gets its own data folder and trace file.
//
//   TestRun run("drop");                          // tests/fixtures/runtime/scenes/drop.json
//   ASSERT_TRUE(run.ok());
//   run.seconds(1.0);
//   auto* log = run.behaviour<ContactLog>("Ball");
//   std::vector<std::string> trace = run.finish(); // the trace file's lines
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EntityTweens.h"
#include "platform/core/Log.h"
#include "platform/runtime/PhysicsBridge.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/RunLoop.h"

namespace enginetest {

using namespace engine;

using morsela::testing::kFrame;
inline const std::string kFixtureContent = MORSELA_SOURCE_DIR "/tests/fixtures/runtime";

// ---- behaviours the fixture scenes name ------------------------------------------------------

// Every contact its entity takes part in, as "kind other".
class ContactLog : public Behaviour {
public:
    struct Event {
        std::string kind, other;
        double time;
        uint64_t frame;
    };
    std::vector<Event> events;
    int count(const std::string& kind) const {
        int n = 0;
        for (const Event& e : events) n += e.kind == kind;
        return n;
    }
    void onTriggerEnter(Entity& o) override { add("trigger-enter", o); }
    void onTriggerStay(Entity& o) override { add("trigger-stay", o); }
    void onTriggerExit(Entity& o) override { add("trigger-exit", o); }
    void onCollisionEnter(Entity& o) override { add("collision-enter", o); }
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<ContactLog>("ContactLog", {}, {});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }

private:
    void add(const char* kind, Entity& other) { events.push_back({kind, other.name, world().time, world().frame}); }
};

// The pointer hooks of its collider and the clicks of buttons bound to it, with their frames.
class PointerLog : public Behaviour {
public:
    struct Event {
        std::string kind;
        uint64_t frame;
    };
    std::vector<Event> events;
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.kind);
        return out;
    }
    void onPointerDown() override { add("down"); }
    void onPointerDrag() override { add("drag"); }
    void onPointerUp() override { add("up"); }
    void Clicked() { add("click"); }
    static const BehaviourType& Type() {
        static const auto type =
            BehaviourType::make<PointerLog>("PointerLog", {}, {operation("Clicked", &PointerLog::Clicked)});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }

private:
    void add(const char* kind) { events.push_back({kind, world().frame}); }
};

// Moves its entity to `to` in `seconds` with a linear tween, from its start.
class Slide : public Behaviour {
public:
    glm::vec3 to{0.0f};
    float seconds = 1.0f;
    double startedAt = -1.0;
    void start() override {
        startedAt = world().time;
        tweenPosition(entity(), to, seconds).ease(Ease::Linear);
    }
    static const BehaviourType& Type() {
        static const auto type =
            BehaviourType::make<Slide>("Slide", {field("to", &Slide::to), field("seconds", &Slide::seconds)}, {});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

// Adds `amount` to its rigid body every physics step (or only the first, with `once`).
class Push : public Behaviour {
public:
    std::string mode = "force";  // force, acceleration, impulse, velocity
    glm::vec3 amount{0.0f};
    bool once = false;
    int steps = 0;
    void fixedUpdate() override {
        if (once && steps > 0) return;
        ForceMode m = mode == "acceleration" ? ForceMode::Acceleration
                      : mode == "impulse"    ? ForceMode::Impulse
                      : mode == "velocity"   ? ForceMode::VelocityChange
                                             : ForceMode::Force;
        entity().get<RigidBody>()->addForce(amount, m);
        ++steps;
    }
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<Push>(
            "Push", {field("mode", &Push::mode), field("amount", &Push::amount), field("once", &Push::once)}, {});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

// Writes settings at its start and once more half a second later.
class Saver : public Behaviour {
public:
    void start() override {
        world().services.settings->setInt("Win", 4);
        world().services.settings->setString("Name", "Ada \"the\" first");
        invoke("Later", 0.5f);
    }
    void Later() { world().services.settings->setInt("Win", world().services.settings->getInt("Win") + 1); }
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<Saver>("Saver", {}, {operation("Later", &Saver::Later)});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

// Asks for scene `to` after `after` seconds.
class Hopper : public Behaviour {
public:
    std::string to;
    float after = 0.0f;
    void start() override { invoke("Go", after); }
    void Go() { world().requestScene(to); }
    static const BehaviourType& Type() {
        static const auto type = BehaviourType::make<Hopper>(
            "Hopper", {field("to", &Hopper::to), field("after", &Hopper::after)}, {operation("Go", &Hopper::Go)});
        return type;
    }
    const BehaviourType& type() const override { return Type(); }
};

inline void registerTestBehaviours() {
    for (const BehaviourType* t :
         {&ContactLog::Type(), &PointerLog::Type(), &Slide::Type(), &Push::Type(), &Saver::Type(), &Hopper::Type()})
        BehaviourRegistry::add(*t);
}

// ---- the run --------------------------------------------------------------------------------

// Collects warnings (bad data, missing scenes) while it lives.
struct WarningCapture {
    WarningCapture() : previous(setWarnSink([this](const std::string& t) { lines.push_back(t); })) {}
    ~WarningCapture() { setWarnSink(previous); }
    bool any(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    LogSink previous;
};

class TestRun {
public:
    explicit TestRun(const std::string& scene, const std::string& script = "", uint64_t seed = 1,
                     const std::string& missingSceneFallback = "") {
        registerTestBehaviours();
        dataDir_ = morsela::testing::tempDir("runtime");
        RuntimeOptions o;
        o.contentRoot = kFixtureContent;
        o.dataDir = dataDir_;
        o.seed = seed;
        o.firstScene = scene;
        o.missingSceneFallback = missingSceneFallback;
        o.tracePath = dataDir_ + "/trace.jsonl";
        if (!script.empty()) {
            o.scriptPath = dataDir_ + "/input.script";
            std::ofstream(o.scriptPath) << script;
        }
        runtime_ = std::make_unique<Runtime>(o);
        ok_ = runtime_->start();
    }
    ~TestRun() {
        if (!finished_) finish();
        runtime_.reset();
        std::filesystem::remove_all(dataDir_);
    }

    bool ok() const { return ok_; }
    Runtime& runtime() { return *runtime_; }
    World& world() { return runtime_->world(); }
    const std::string& dataDir() const { return dataDir_; }
    double time() { return world().time; }

    void frame() { runtime_->frame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { morsela::testing::runFor(*runtime_, s); }
    // Frames until `done` holds after one; false when `maxSeconds` pass first.
    bool until(const std::function<bool()>& done, double maxSeconds) {
        return morsela::testing::runUntil(*runtime_, done, maxSeconds);
    }

    Entity& entity(const std::string& path) {
        Entity* e = world().findByPath(path[0] == '/' ? path : "/" + path);
        if (!e) ADD_FAILURE() << "no entity " << path;
        return *e;
    }
    template <class B>
    B& behaviour(const std::string& path) {
        return *entity(path).behaviour<B>();
    }

    // Ends the run (the quit event) and returns the lines of the trace file.
    std::vector<std::string> finish() {
        finished_ = true;
        runtime_->finish();
        std::vector<std::string> lines;
        std::ifstream in(dataDir_ + "/trace.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::unique_ptr<Runtime> runtime_;
    std::string dataDir_;
    bool ok_ = false;
    bool finished_ = false;
};

}  // namespace enginetest
