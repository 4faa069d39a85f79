// The running game: one World with its scene loader, services and the frame loop.
//
//   RuntimeOptions options;                    // from the command line
//   Runtime runtime(options);
//   if (!runtime.start()) return 1;            // opens save data, loads scene "0"
//   while (!runtime.quitRequested()) runtime.frame(1.0f / 60.0f);
//   runtime.finish();                          // the quit event, trace closed
//
// The frame order is written once, in Runtime::frame. Headless and offscreen runs step a
// virtual clock by a fixed frame time, so the same seed and script give the same run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/Audio.h"
#include "platform/camera/CameraView.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/lang/Lang.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Ui.h"

namespace engine {

class PhysicsBridge;
class AudioEngine;
class SettingsStore;
class LinkOpener;
class AdMediation;

struct RuntimeOptions {
    std::string contentRoot = "content";
    std::string dataDir;  // "" = the usual data folder
    // The seed of every game draw; none (no --seed) draws one from the operating system, and
    // the trace's first line and the debug log tell it, so that the run can be played again.
    std::optional<uint64_t> seed;
    std::string scriptPath;     // --script
    bool autoplay = false;      // --autoplay: content/autoplay/N.script for each scene
    std::string tracePath;      // --trace FILE or "-"
    double quitAfter = -1.0;    // game seconds; < 0 = never
    int quitAfterCycles = -1;   // complete cycles, as the game's cycle rule counts them; < 0 = never
    std::string ads = "watch";  // watch | skip | nofill | interactive (a window)
    bool mute = false;
    bool silentAudio = true;  // headless: no sound device
    // With silentAudio off, how the sound device opens (engine::makeOpenAlBackend).
    AudioDeviceOpener soundDevice = nullptr;
    bool recordSounds = false;  // silent sound keeps a list of every sound started (tests, QA)
    bool openLinks = false;     // a window opens links in the browser; otherwise they are recorded
    std::string firstScene = "0";
    // A scene asked for that has no file loads this one instead, said in one line, so a hand-off
    // to a scene the content lacks never leaves the player on a finished screen (the program
    // names the game's first level). "" keeps the running scene.
    std::string missingSceneFallback;
    // Loaded straight after the first scene, before anything of that one has started, so only
    // its persistent entities (and what their creation did) come along: a start at a chosen
    // level that still has the score panel of the first scene. "" for none.
    std::string thenScene;
    // Settings keys that read as these integers until they are first written, from the start
    // on (a start at a chosen level variant); nothing of them is stored.
    std::vector<std::pair<std::string, int>> readOverrides;
    // The language: `language` (--lang) for this run only; otherwise the choice kept under
    // `languageKey` in the settings ("" keeps none), else the first of `systemLanguages` (tags,
    // best first: the desktop's locale, or a browser's navigator.languages) that a table
    // serves, else English.
    std::string language;
    std::string languageKey;
    // The settings key that switches the music off (1) or on (absent, 0), read at the start and
    // followed when the game writes it; "" keeps the music on. The tune is the sound that
    // content/game.json names under "music".
    std::string musicOffKey;
    std::vector<std::string> systemLanguages;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Opens save data, sound, ads and the trace and loads the first scene. False with a message
    // on stderr when something the game cannot run without fails.
    bool start();
    // One frame of `dt` game seconds.
    void frame(float dt);
    // Writes the quit event and closes the trace.
    void finish();

    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    // Pause reasons (core/World.h), each held on its own. While any is held the game stands
    // still: no game time, starts, physics, frame hooks, timed calls, routines, tweens, effects,
    // scene loads or sound. Paused for focus a frame does nothing at all; paused for a panel or
    // a fullscreen ad a frame still plays the pointer (the device's or a script's, whose clock
    // goes on) to the ad or to the UI, never into the world, and the ad's countdown runs on the
    // frame's time. The runtime holds `fullscreenAd` itself, from the frame after an ad appears
    // to the frame after it closes.
    void setPaused(PauseReason reason, bool on);
    bool paused() const { return pauseReasons_ != 0; }
    bool pausedFor(PauseReason reason) const { return (pauseReasons_ & unsigned(reason)) != 0; }
    // Seconds of the frames run, paused ones included: game time plus the time the game stood
    // still. What --quit-after counts, so a run paused for good still ends.
    double runSeconds() const { return runSeconds_; }
    // Frames run, paused ones included: the input's frame count, which a recording writes down.
    uint64_t inputFrames() const { return inputFrames_; }

    World& world() { return *world_; }
    SceneLoader& scenes() { return loader_; }
    PointerState& pointer() { return pointer_; }
    const UiLayout& uiLayout() const { return layout_; }
    AudioEngine& audio() { return *audio_; }
    AdMediation& ads() { return *ads_; }
    PhysicsBridge& physics() { return *physics_; }
    const Strings& strings() const { return strings_; }
    // The player's language: switches it, keeps the choice in the settings and relabels every
    // label that names a text. False for a code no table has.
    bool setLanguage(const std::string& code);
    const RuntimeOptions& options() const { return options_; }
    // The seed in use: the one given, or the one drawn from the operating system.
    uint64_t seed() const { return seed_; }
    // The game's cycle, which the engine does not know: told the name of each scene that
    // loads, true when that load completes a cycle (what quitAfterCycles counts). Set it
    // before start(); without one no cycle ever completes.
    void setCycleRule(std::function<bool(const std::string& scene)> completesCycle) {
        completesCycle_ = std::move(completesCycle);
    }
    // Links recorded instead of opened (headless).
    std::vector<std::string> recordedLinks() const;

    // Pointer input from a device (the window backend), in reference pixels; scripts drive
    // the same state. Events wait for the next game frame, which takes them in order up to one
    // press or release: a click quicker than a frame is a press in one frame and its release in
    // the next, as an input script plays it.
    void pointerFromDevice(glm::vec2 position, bool held);
    // Told of every UI button clicked (after its click bindings ran) and every collider pressed
    // (after its press hooks): what a QA report calls the player's answer.
    void setClickObserver(std::function<void(const Entity& clicked)> observer) { clickObserver_ = std::move(observer); }
    // Told each frame (paused ones included, numbered by inputFrames) of the pointer as that
    // frame reads it (after the script or the device, before it is routed): what a recording of
    // the input writes down.
    void setInputObserver(std::function<void(uint64_t frame, const PointerState& pointer)> observer) {
        inputObserver_ = std::move(observer);
    }

    // Where an input script's TARGET is, in reference pixels (an entity path or a bare name; a
    // UI element's centre, a world entity through the camera); nothing when it is not on screen.
    std::optional<glm::vec2> locate(const std::string& target);

    static constexpr float kFixedStep = 0.02f;

private:
    void takeDeviceInput();
    // The clock a repeated tap on a link is measured on (see the definition).
    double linkSeconds() const;
    // Routes this frame's pointer; `intoWorld` false (a paused frame) keeps it to the ad and the UI.
    void dispatchPointer(bool intoWorld);
    // Input steps of a frame (the device's queue or a script), then the pointer routed.
    void playInput(float dt, bool intoWorld);
    void loadPendingScene();
    void sceneLoaded(const std::string& name);
    std::vector<glm::vec2> locateAll(const std::string& name);
    std::optional<glm::vec2> onScreen(const Entity& e, const CameraView& camera) const;
    bool chooseLanguage();

    RuntimeOptions options_;
    uint64_t seed_ = 0;
    std::unique_ptr<World> world_;
    Strings strings_;
    SceneLoader loader_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<AudioEngine> audio_;
    std::unique_ptr<SoundService> sound_;
    std::unique_ptr<LinkOpener> links_;
    std::unique_ptr<AdMediation> ads_;
    std::unique_ptr<PhysicsBridge> physics_;
    PointerState pointer_;
    PointerState framePointer_;  // this frame's pointer, for World::services.pointer
    UiLayout layout_;
    UiPointer uiPointer_;
    EntityId pressedCollider_;
    bool pointerOnUi_ = false;
    bool pointerOnAd_ = false;
    std::optional<ScriptPlayer> script_;
    std::optional<ScriptPlayer> autoplay_;
    bool deviceInput_ = false;
    struct DeviceEvent {
        glm::vec2 position;
        bool held;
    };
    std::vector<DeviceEvent> deviceQueue_;  // device input not yet taken by a game frame
    std::function<void(uint64_t, const PointerState&)> inputObserver_;
    std::function<void(const Entity&)> clickObserver_;
    double fixedAccumulator_ = 0.0;
    bool quit_ = false;
    unsigned pauseReasons_ = 0;  // PauseReason bits
    double runSeconds_ = 0.0;
    uint64_t inputFrames_ = 0;
    bool started_ = false;
    int cycles_ = 0;
    std::function<bool(const std::string&)> completesCycle_;
    int autoplayRuns_ = 0;
};

}  // namespace engine
