#include "platform/runtime/Runtime.h"

#include <chrono>
#include <cstdio>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/admediation/AdMediation.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/os/Os.h"
#include "platform/runtime/Effects.h"
#include "platform/runtime/PhysicsBridge.h"
#include "platform/store/SettingsStore.h"
#include "platform/trace/Trace.h"
#include "platform/tween/Tween.h"

namespace engine {

namespace {

// Sound sources speak to the audio engine through this.
class EngineSound final : public SoundService {
public:
    explicit EngineSound(AudioEngine& audio) : audio_(audio) {}
    uint64_t play(uint64_t previous, const std::string& sound, float volume, float pitch, bool loop) override {
        return audio_.playOrResume(VoiceId::fromBits(previous), sound, volume, pitch, loop).bits();
    }
    void stop(uint64_t voice) override { audio_.stop(VoiceId::fromBits(voice)); }
    void pause(uint64_t voice) override { audio_.pause(VoiceId::fromBits(voice)); }
    bool isPlaying(uint64_t voice) const override { return audio_.isPlaying(VoiceId::fromBits(voice)); }
    void setPitch(uint64_t voice, float pitch) override { audio_.setPitch(VoiceId::fromBits(voice), pitch); }
    void setMuted(bool muted) override { audio_.setMuted(muted); }
    bool isMuted() const override { return audio_.isMuted(); }

private:
    AudioEngine& audio_;
};

}  // namespace

// ---- runtime --------------------------------------------------------------------------------

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      seed_(options_.seed ? *options_.seed : seedFromSystem()),
      world_(std::make_unique<World>()),
      loader_(options_.contentRoot) {
    audio_ = std::make_unique<AudioEngine>();
    sound_ = std::make_unique<EngineSound>(*audio_);
    links_ = std::make_unique<LinkOpener>(options_.openLinks ? LinkOpener::Mode::open : LinkOpener::Mode::record);
    physics_ = std::make_unique<PhysicsBridge>(*world_);
    world_->random().reseed(seed_);
    world_->services.sound = sound_.get();
    world_->services.openUrl = [this](const std::string& url) {
        LinkResult r = links_->open(url, linkSeconds());
        if (r.repeated) return false;  // a quick second tap: the page is on its way already
        if (!r.opened) {
            warn(r.message);
            return false;
        }
        gameTrace().writeUrl(url);
        return true;
    };
    world_->services.spawn = [this](const Entity& original, Entity* parent) {
        return loader_.instantiate(*world_, original, parent);
    };
    loader_.setStrings(&strings_);
    world_->services.strings = &strings_;
    world_->services.setLanguage = [this](const std::string& code) { return setLanguage(code); };
    world_->services.setPaused = [this](PauseReason reason, bool on) { setPaused(reason, on); };
}

double Runtime::linkSeconds() const {
    // Links that really open go to the player's browser, which takes the window's focus and so
    // pauses the game clock: a tap a minute later must open the page again, so the real clock
    // counts. Recorded links (headless, offscreen) count on the game clock, the only clock of
    // such a run, so its trace stays the same from run to run.
    if (!options_.openLinks) return world_->time;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Runtime::~Runtime() {
    setLogSink(nullptr);
    world_.reset();
}

bool Runtime::start() {
    TraceWriter& trace = gameTrace();
    if (!options_.tracePath.empty()) {
        std::string problem = trace.open(options_.tracePath);
        if (!problem.empty()) {
            std::fprintf(stderr, "morsela: %s\n", problem.c_str());
            return false;
        }
    }
    trace.setClock(0.0, 0);
    trace.writeSeed(seed_);
    setLogSink([](const std::string& text) { debugLog(text); });
    log("seed " + std::to_string(seed_));

    DataFolder data = openDataFolder(options_.dataDir);
    if (!data.ok()) {
        std::fprintf(stderr, "morsela: %s\n", data.error.c_str());
        return false;
    }
    SettingsOpenResult opened = SettingsStore::open(data.path);
    if (!opened.message.empty()) std::fprintf(stderr, "morsela: %s\n", opened.message.c_str());
    store_ = std::make_unique<SettingsStore>(std::move(opened.store));
    store_->setWriteObserver([this](const std::string& key, const SettingValue& value) {
        if (auto* i = std::get_if<int>(&value)) gameTrace().writeSet(key, *i);
        else gameTrace().writeSet(key, std::get<std::string>(value));
        // The player's music switch, whoever writes it (the pause panel), takes effect at once.
        if (!options_.musicOffKey.empty() && key == options_.musicOffKey) {
            const int* off = std::get_if<int>(&value);
            audio_->setMusicOn(!off || *off == 0);
        }
    });
    // A write that did not get through: told where a developer and an outside check look.
    store_->setProblemObserver([](const std::string& line) {
        std::fprintf(stderr, "morsela: %s\n", line.c_str());
        gameTrace().writeLog(line);
    });
    for (const auto& [key, value] : options_.readOverrides) store_->setReadOverride(key, value);
    world_->services.settings = store_.get();

    // The game's own settings (links, texts): a flat object of strings in content/game.json.
    auto gameSettings = std::make_shared<std::map<std::string, std::string>>();
    if (const FileRead file = readWholeFile(options_.contentRoot + "/game.json"); file.ok()) {
        nlohmann::json j = nlohmann::json::parse(file.text, nullptr, false);
        if (!j.is_object()) warn(options_.contentRoot + "/game.json: expected an object of settings");
        else
            for (auto& [key, value] : j.items()) {
                if (value.is_string()) (*gameSettings)[key] = value.get<std::string>();
                else warn(options_.contentRoot + "/game.json: " + key + ": expected a string");
            }
    }
    world_->services.gameSetting = [gameSettings](const std::string& key) {
        auto it = gameSettings->find(key);
        return it == gameSettings->end() ? std::string() : it->second;
    };

    if (!chooseLanguage()) return false;

    SoundBank bank;
    if (!bank.load(options_.contentRoot + "/sounds.json"))
        for (const std::string& p : bank.problems()) std::fprintf(stderr, "morsela: %s\n", p.c_str());
    AudioSettings audioSettings;
    audioSettings.mute = options_.mute;
    audioSettings.forceSilent = options_.silentAudio;
    audioSettings.openDevice = options_.soundDevice;
    audioSettings.recordStarts = options_.recordSounds;
    audio_->open(std::move(bank), audioSettings);
    if (const std::string music = world_->services.gameSetting("music"); !music.empty()) {
        if (audio_->bank().indexOf(music) < 0)
            warn(options_.contentRoot + "/game.json: music: no sound \"" + music + "\" in " + options_.contentRoot +
                 "/sounds.json; the game plays without music");
        else audio_->playMusic(music);
    }
    if (!options_.musicOffKey.empty()) audio_->setMusicOn(store_->getInt(options_.musicOffKey) == 0);

    AdMediationConfig adConfig;
    if (!parseAdMode(options_.ads, adConfig.mode)) {
        std::fprintf(stderr, "morsela: --ads takes watch, skip or nofill, not \"%s\"\n", options_.ads.c_str());
        return false;
    }
    adConfig.dataFolder = data.path;
    ads_ = std::make_unique<AdMediation>(adConfig);
    ads_->setObserver([](const AdEvent& e) {
        if (e.type == AdEvent::Type::request) gameTrace().writeAd(e.op, e.network);
        else gameTrace().writeAdResult(e.watched);
    });
    world_->services.ads = ads_.get();
    world_->services.pointer = &framePointer_;
    world_->services.pick = [this](glm::vec2 screen) -> Entity* {
        CameraView cam = CameraView::of(*world_);
        if (!cam.valid) return nullptr;
        glm::vec3 origin, dir;
        cam.screenRay(screen, origin, dir);
        auto hit = physics_->raycast(origin, dir);
        return hit ? world_->get(*hit) : nullptr;
    };

    if (!options_.scriptPath.empty()) {
        const FileRead script = readWholeFile(options_.scriptPath);
        if (!script.ok()) {
            std::fprintf(stderr, "morsela: --script: %s\n", script.error.c_str());
            return false;
        }
        ParsedScript parsed = parseInputScript(script.text, options_.scriptPath);
        if (!parsed.errors.empty()) {
            for (auto& e : parsed.errors) std::fprintf(stderr, "morsela: %s\n", e.c_str());
            return false;
        }
        script_.emplace(std::move(parsed.commands), seed_);
    }

    if (!loader_.hasScene(options_.firstScene)) {
        std::fprintf(stderr, "morsela: %s: no such scene file, and the game cannot start without it\n",
                     loader_.scenePath(options_.firstScene).c_str());
        return false;
    }
    SceneLoadReport first = loader_.load(*world_, options_.firstScene);
    if (!first.ok) {
        for (auto& e : first.errors) std::fprintf(stderr, "morsela: %s\n", e.c_str());
        return false;
    }
    sceneLoaded(options_.firstScene);
    if (!options_.thenScene.empty()) {
        world_->awakePending();  // the first scene's creation hooks: what makes its persistent ones stay
        SceneLoadReport then = loader_.load(*world_, options_.thenScene);
        if (!then.ok) {
            for (auto& e : then.errors) std::fprintf(stderr, "morsela: %s\n", e.c_str());
            return false;
        }
        sceneLoaded(options_.thenScene);
    }
    started_ = true;
    return true;
}

// ---- language --------------------------------------------------------------------------------

bool Runtime::chooseLanguage() {
    for (const std::string& fault : strings_.load(options_.contentRoot))
        std::fprintf(stderr, "morsela: %s\n", fault.c_str());
    const std::vector<std::string> codes = strings_.codes();
    std::string code = options_.language;
    if (!code.empty() && !strings_.table(code)) {
        std::fprintf(stderr, "morsela: --lang: no texts for \"%s\" in %s/lang\n", code.c_str(), options_.contentRoot.c_str());
        return false;
    }
    if (code.empty() && !options_.languageKey.empty()) {
        code = store_->getString(options_.languageKey);
        if (!code.empty() && !strings_.table(code)) {
            std::fprintf(stderr, "morsela: settings: %s: no texts for \"%s\"; the system's language is used\n",
                         options_.languageKey.c_str(), code.c_str());
            code.clear();
        }
    }
    if (code.empty()) code = matchLanguage(options_.systemLanguages, codes);
    if (code.empty()) code = "en";
    strings_.setLanguage(code);
    // Each gap of the language in use, once a run; the content check lists them all.
    if (const Strings::Table* table = strings_.current())
        for (const std::string& gap : strings_.missingTexts())
            if (gap.starts_with(table->file + ":")) std::fprintf(stderr, "morsela: %s\n", gap.c_str());
    return true;
}

bool Runtime::setLanguage(const std::string& code) {
    if (!strings_.setLanguage(code)) return false;
    if (!options_.languageKey.empty() && store_) store_->setString(options_.languageKey, code);
    // Labels that name a text show it in the new language; the surviving ones too.
    world_->forEachEntity([&](Entity& e) {
        if (TextLabel* label = e.get<TextLabel>(); label && !label->textId.empty())
            label->text = strings_.text(label->textId);
    });
    return true;
}

void Runtime::finish() {
    loader_.endReadsAhead();  // its thread drops the scenes it read while this one closes
    gameTrace().setClock(world_->time, world_->frame);
    gameTrace().writeQuit();
    gameTrace().close();
}

void Runtime::setPaused(PauseReason reason, bool on) {
    const bool was = paused();
    if (on) pauseReasons_ |= unsigned(reason);
    else pauseReasons_ &= ~unsigned(reason);
    if (paused() == was) return;
    if (paused()) audio_->pauseAll();
    else audio_->resumeAll();
}

std::vector<std::string> Runtime::recordedLinks() const { return links_->recorded(); }

void Runtime::pointerFromDevice(glm::vec2 position, bool held) {
    deviceInput_ = true;
    deviceQueue_.push_back({position, held});
}

void Runtime::takeDeviceInput() {
    const glm::vec2 start = pointer_.position;
    size_t taken = 0;
    for (; taken < deviceQueue_.size(); ++taken) {
        const DeviceEvent& e = deviceQueue_[taken];
        const bool edge = e.held != pointer_.held;
        if (edge && (pointer_.pressed || pointer_.released)) break;  // a second edge waits for the next frame
        if (e.held) pointer_.down(e.position);
        else {
            pointer_.moveTo(e.position);
            pointer_.up();
        }
    }
    deviceQueue_.erase(deviceQueue_.begin(), deviceQueue_.begin() + std::ptrdiff_t(taken));
    // The frame's movement in one subtraction, as a script's single move makes it, so a replay
    // of this frame reads the very same delta.
    pointer_.delta = pointer_.position - start;
}

std::optional<glm::vec2> Runtime::locate(const std::string& target) {
    Entity* e = !target.empty() && target[0] == '/' ? world_->findByPath(target) : world_->findByName(target);
    return e ? onScreen(*e, CameraView::of(*world_)) : std::nullopt;
}

std::vector<glm::vec2> Runtime::locateAll(const std::string& name) {
    const CameraView camera = CameraView::of(*world_);
    std::vector<glm::vec2> found;
    world_->forEachEntity([&](Entity& e) {
        if (e.name != name || e.isDestroyed()) return;
        if (auto p = onScreen(e, camera)) found.push_back(*p);
    });
    return found;
}

std::optional<glm::vec2> Runtime::onScreen(const Entity& e, const CameraView& camera) const {
    if (!e.activeInHierarchy()) return std::nullopt;
    if (const UiNode* n = layout_.find(e.id())) return n->rect.center();
    if (e.get<UIRect>()) return std::nullopt;  // a UI element that is not laid out (hidden)
    return camera.worldToScreen(e.worldPosition());
}

void Runtime::dispatchPointer(bool intoWorld) {
    // The pressed collider's behaviours hear each pointer hook; a hook may destroy any of them.
    auto toCollider = [&](void (Behaviour::*hook)()) {
        Entity* e = world_->get(pressedCollider_);
        if (!e || e->isDestroyed()) return;
        std::vector<Ref<Behaviour>> v;
        for (auto& b : e->behaviours()) v.push_back(Ref<Behaviour>::to(*b));
        for (auto& r : v)
            if (Behaviour* b = r.get(); b && b->isActiveAndEnabled()) {
                World::CallScope scope(*world_, b);
                (b->*hook)();
            }
    };
    // Presses go to an ad on screen first, then the UI, then the colliders of the world.
    if (pointer_.pressed) {
        pointerOnAd_ = ads_->isShowingFullscreenAd();
        if (pointerOnAd_) {
            ads_->pointerPressed(pointer_.position.x, pointer_.position.y);
        } else {
            pointerOnUi_ = uiPointer_.press(*world_, layout_, pointer_.position);
            if (!pointerOnUi_ && intoWorld) {
                CameraView cam = CameraView::of(*world_);
                if (cam.valid) {
                    glm::vec3 origin, dir;
                    cam.screenRay(pointer_.position, origin, dir);
                    if (auto hit = physics_->raycast(origin, dir)) {
                        pressedCollider_ = *hit;
                        toCollider(&Behaviour::onPointerDown);
                        if (const Entity* e = world_->get(*hit); e && clickObserver_) clickObserver_(*e);
                    }
                }
            }
        }
    }
    if (pointer_.held && !pointer_.pressed && pressedCollider_ && intoWorld) toCollider(&Behaviour::onPointerDrag);
    if (pointer_.released) {
        if (pointerOnUi_) {
            const EntityId clicked = uiPointer_.release(*world_, layout_, pointer_.position);
            if (const Entity* button = world_->get(clicked); button && clickObserver_) clickObserver_(*button);
        }
        if (pressedCollider_) toCollider(&Behaviour::onPointerUp);
        pressedCollider_ = {};
        pointerOnUi_ = pointerOnAd_ = false;
    }
}

void Runtime::playInput(float dt, bool intoWorld) {
    pointer_.beginFrame();
    ScriptHooks hooks{[this](const std::string& t) { return locate(t); }, [this] { return world_->currentScene(); },
                      [this](const std::string& name) { return locateAll(name); }};
    if (deviceInput_) takeDeviceInput();
    if (script_) script_->update(dt, hooks, pointer_);
    else if (autoplay_) autoplay_->update(dt, hooks, pointer_);
    ++inputFrames_;
    if (inputObserver_) inputObserver_(inputFrames_, pointer_);
    layoutUi(*world_, layout_);
    // What every hook of this frame reads, edges included; the collider hooks called by
    // dispatchPointer already see this frame's movement.
    framePointer_ = pointer_;
    dispatchPointer(intoWorld);
}

void Runtime::frame(float dt) {
    if (!started_ || pausedFor(PauseReason::focus)) return;
    runSeconds_ += dt;
    // A fullscreen ad holds the game from the frame after it appeared to the frame after it
    // closed, so the level under it (loaded already, as a phone's would be) waits for the player.
    setPaused(PauseReason::fullscreenAd, ads_->isShowingFullscreenAd());
    if (paused()) {
        // Only the pointer runs (a script's clock too), for the ad or the panel that holds the
        // game, and the ad's countdown on this frame's time; game time stands still.
        playInput(dt, false);
        ads_->update(dt);
        for (const std::string& problem : links_->reapFinished()) warn(problem);
        if (options_.quitAfter >= 0.0 && runSeconds_ + 1e-9 >= options_.quitAfter) quit_ = true;
        return;
    }
    World& w = *world_;
    // 1. The clock.
    w.deltaTime = dt;
    w.time += dt;
    ++w.frame;
    w.scheduler().setClock(w.time, w.frame);
    w.tweens().setClock(w.time);  // a tween started from here on starts at this frame's time
    audio_->setClock(w.time);     // what starts a sound from here on starts it now
    gameTrace().setClock(w.time, w.frame);

    // 2. Behaviours that arrived since the last frame are created and started.
    w.runPendingStarts();

    // 3. Input: the device's queued events or a script write the pointer, then it is routed.
    playInput(dt, true);

    // 4. Physics at a fixed 0.02 s: physics-step hooks, the step, then its contact events.
    fixedAccumulator_ += dt;
    while (fixedAccumulator_ + 1e-9 >= kFixedStep) {
        fixedAccumulator_ -= kFixedStep;
        w.forEachLiveBehaviour(World::Hook::FixedUpdate, [](Behaviour& b) { b.fixedUpdate(); });
        physics_->step(kFixedStep);
    }

    // 5. Frame hooks.
    w.forEachLiveBehaviour(World::Hook::Update, [](Behaviour& b) { b.update(); });

    // 6. Timed calls and routines that are due.
    w.scheduler().runDue();

    // 7. Tweens, brought to the frame's time.
    w.tweens().update();
    advanceEffects(w, dt);  // animation clips and particle clocks, the same on every backend

    // 8. Deferred destruction, then a scene load asked for this frame.
    w.flushDestroyed();
    loadPendingScene();

    // 9. Sound and ads advance on the same clock. (Drawing is the window's, after this.)
    audio_->update(dt);
    ads_->update(dt);
    for (const std::string& problem : links_->reapFinished()) warn(problem);

    if (options_.quitAfter >= 0.0 && runSeconds_ + 1e-9 >= options_.quitAfter) quit_ = true;
}

void Runtime::loadPendingScene() {
    std::string name = world_->takePendingScene();
    if (name.empty()) return;
    const std::string& fallback = options_.missingSceneFallback;
    if (!fallback.empty() && name != fallback && !loader_.hasScene(name) && loader_.hasScene(fallback)) {
        warn(loader_.scenePath(name) + ": no such scene file; scene " + fallback + " loads instead");
        name = fallback;
    }
    SceneLoadReport r = loader_.load(*world_, name);
    if (!r.ok) {
        for (auto& e : r.errors) warn(e);
        return;
    }
    sceneLoaded(name);
}

void Runtime::sceneLoaded(const std::string& name) {
    gameTrace().writeScene(name);
    fixedAccumulator_ = 0.0;
    pressedCollider_ = {};
    if (completesCycle_ && completesCycle_(name)) {
        ++cycles_;
        if (options_.quitAfterCycles >= 0 && cycles_ >= options_.quitAfterCycles) quit_ = true;
    }
    if (options_.autoplay && !script_) {
        autoplay_.reset();
        std::string path = options_.contentRoot + "/autoplay/" + name + ".script";
        if (const FileRead script = readWholeFile(path); script.ok()) {
            ParsedScript parsed = parseInputScript(script.text, path);
            for (auto& e : parsed.errors) warn(e);
            autoplay_.emplace(std::move(parsed.commands), seed_ * 31 + uint64_t(++autoplayRuns_));
        }
    }
}

}  // namespace engine
