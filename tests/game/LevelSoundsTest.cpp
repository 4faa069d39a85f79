// Every sound a level plays on an event does start: each level is played by the built-in
// player through the real pointer path, from a stored "Scene", and the silent sound's record
// of started sounds is held against the level's table of sound sources and their events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "game/GameManager.h"
#include "levels/colour/ClaySceneHandler.h"
#include "levels/colour/GuessTheColorHandler.h"
#include "levels/colour/HoneyBallHandler.h"
#include "levels/colour/MergeColorSceneHandler.h"
#include "levels/colour/OrbeezHandler.h"
#include "levels/colour/SoapCuttingHandler.h"
#include "levels/colour/SpongeSceneHandler.h"
#include "levels/drag/RopeSceneHandler.h"
#include "levels/drag/SwipeDir.h"
#include "levels/drag/WhatIsInTheBoxHandler.h"
#include "levels/morsela/MorselaSceneHandler.h"
#include "levels/morsela/MorselaSceneHandlerNew.h"
#include "levels/objects/BalloonSceneHandler.h"
#include "levels/objects/CatchTheGlassHandler.h"
#include "levels/objects/HydraulicSceneHandler.h"
#include "levels/objects/PopItHandler.h"
#include "platform/audio/Audio.h"
#include "tests/game/FlowContent.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;
using engine::Ref;
using engine::SoundSource;
using engine::World;

namespace {

// When a source must have started, within the visit of its level.
enum class When {
    Played,  // at some moment of the visit
    AtWin,   // in the frame the win is counted
    AtLoss,  // in the frame the loss is counted
    IfWon,   // at some moment of a visit that ends in a win
    IfLost,  // at some moment of a visit that ends in a loss
};

using Sources = std::vector<const SoundSource*>;

struct Probe {
    const char* what;
    When when;
    // The sources, read from the level as it has started; any one of them starting counts.
    std::function<Sources(World&)> sources;
    // Whether this visit plays the source at all (the object drawn decides in some levels).
    std::function<bool(World&)> applies = {};
    // Only in a visit that wrote this debug log line (the prize the ball came to rest on).
    const char* ifLogged = nullptr;
};

struct Level {
    int scene;
    std::vector<Probe> probes;
    std::map<std::string, int> settings = {};
    // Input scripts for the level, "" for the built-in player; more than one where the
    // built-in player's way never meets some outcome.
    std::vector<std::string> scripts = {""};
};

template <class H>
H& level(World& w) {
    H* h = w.findBehaviour<H>();
    EXPECT_NE(h, nullptr) << "the level's handler is not running";
    return *h;
}

Sources of(const Ref<SoundSource>& s) { return {s.get()}; }
template <class R>
Sources onEntityOf(const R& ref) {
    Entity* e = ref.entity();
    return {e ? e->template get<SoundSource>() : nullptr};
}
// The sources of the entities in a list, or on their children.
Sources ofEach(const std::vector<Ref<Entity>>& list) {
    Sources out;
    for (const Ref<Entity>& e : list)
        if (e) out.push_back(e->get<SoundSource>());
    return out;
}
Sources ofChildren(const Entity* parent) {
    Sources out;
    for (size_t i = 0; parent && i < parent->childCount(); ++i) out.push_back(parent->child(i)->get<SoundSource>());
    return out;
}

// A field of the level's handler: `H` and the member.
template <class H>
std::function<Sources(World&)> field(Ref<SoundSource> H::*member) {
    return [member](World& w) { return of(level<H>(w).*member); };
}

// The win and loss sounds every judged level has.
template <class H>
std::vector<Probe> verdict(Ref<SoundSource> H::*win, Ref<SoundSource> H::*lose) {
    return {{"the win sound", When::AtWin, field(win)}, {"the loss sound", When::AtLoss, field(lose)}};
}

template <class H>
Level colourLevel(int scene, Ref<SoundSource> H::*lose, std::vector<Probe> reveal) {
    std::vector<Probe> probes = verdict<H>(&H::winSfx, lose);
    probes.insert(probes.end(), reveal.begin(), reveal.end());
    Level l;  // (g++ 12 fails on a braced return of this aggregate)
    l.scene = scene;
    l.probes = probes;
    return l;
}

const std::vector<Level>& allLevels() {
    using M = MorselaSceneHandlerNew;
    using K = MorselaSceneHandler;
    static const std::vector<Level> levels = {
        {1,
         {{"the cut", When::Played, field(&M::cutSfx)},
          {"the confetti's own sound", When::AtWin, [](World& w) { return onEntityOf(level<M>(w).confettiFx); }},
          {"the loss sound", When::AtLoss, field(&M::loseFx)}},
         {{"New", 0}}},
        {1,
         {{"the cut", When::Played, field(&K::cutSfx)},
          {"the confetti's own sound", When::AtWin, [](World& w) { return onEntityOf(level<K>(w).confettiFx); }},
          {"the loss sound", When::AtLoss, field(&K::loseFx)}},
         {{"New", 1}}},
        {2,
         [] {
             using H = CatchTheGlassHandler;
             std::vector<Probe> p = verdict<H>(&H::winSfx, &H::loseSfx);
             p.push_back({"the splash of the catch", When::IfWon, [](World& w) { return onEntityOf(level<H>(w).splashFx); }});
             return p;
         }(),
         {},
         {"", "wait-scene 2\nwait 0.4\nclick DropButton\n"}},  // and a drop beside the glass
        colourLevel<GuessTheColorHandler>(3, &GuessTheColorHandler::loseSfx,
                                          {{"the press", When::Played, field(&GuessTheColorHandler::claySfx)}}),
        colourLevel<SpongeSceneHandler>(4, &SpongeSceneHandler::loseSfx,
                                        {{"the growing column", When::Played, field(&SpongeSceneHandler::claySfx)}}),
        {5,
         [] {
             using H = BalloonSceneHandler;
             auto holds = [](const char* name) {
                 return [name](World& w) { return level<H>(w).selected && level<H>(w).selected->name == name; };
             };
             std::vector<Probe> p = verdict<H>(&H::winSfx, &H::loseSfx);
             p.push_back({"the balloon's pop", When::Played, field(&H::balloonPopSfx)});
             p.push_back({"the slime's squash", When::Played, field(&H::slimeSfx), holds("Slime")});
             p.push_back({"the balls' clack", When::Played, field(&H::ballSfx), holds("Balls")});
             return p;
         }()},
        colourLevel<MergeColorSceneHandler>(6, &MergeColorSceneHandler::loseFx,
                                            {{"the meeting", When::Played, field(&MergeColorSceneHandler::magicSfx)},
                                             {"the growing mix", When::Played, field(&MergeColorSceneHandler::magicSfx1)}}),
        colourLevel<ClaySceneHandler>(7, &ClaySceneHandler::loseSfx,
                                      {{"the hold", When::Played, field(&ClaySceneHandler::claySfx)}}),
        {8,
         [] {
             using H = HydraulicSceneHandler;
             // An object with no sound source of its own breaks silently.
             auto objectBreaks = [](World& w) { return level<H>(w).correctName == "Yes"; };
             auto objectSounds = [](World& w) {
                 Entity* o = level<H>(w).activeObject.get();
                 Sources s = ofChildren(o);
                 s.push_back(o ? o->get<SoundSource>() : nullptr);
                 return s;
             };
             std::vector<Probe> p = verdict<H>(&H::winSfx, &H::loseSfx);
             p.push_back({"the object breaking", When::Played, objectSounds, [=](World& w) {
                              Sources s = objectSounds(w);
                              return objectBreaks(w) && std::any_of(s.begin(), s.end(), [](auto* x) { return x; });
                          }});
             p.push_back({"the press breaking", When::Played, [](World& w) { return onEntityOf(level<H>(w).Press); },
                          [objectBreaks](World& w) { return !objectBreaks(w); }});
             return p;
         }()},
        {9,
         [] {
             using H = PopItHandler;
             std::vector<Probe> p = verdict<H>(&H::winSfx, &H::loseSfx);
             p.push_back({"a bubble's pop", When::Played, [](World& w) { return ofChildren(level<H>(w).BlendParent.get()); }});
             return p;
         }()},
        colourLevel<OrbeezHandler>(10, &OrbeezHandler::loseFx,
                                   {{"balls meeting", When::Played, field(&OrbeezHandler::ballSfx)}}),
        colourLevel<HoneyBallHandler>(
            11, &HoneyBallHandler::loseFx,
            {{"a touched ball", When::Played, [](World& w) { return ofEach(level<HoneyBallHandler>(w).Balls); }}}),
        colourLevel<SoapCuttingHandler>(12, &SoapCuttingHandler::loseFx,
                                        {{"the cut", When::Played, field(&SoapCuttingHandler::sandSfx)}}),
        {13,
         {{"the touched prize", When::IfWon, field(&SwipeDir::Pick)},
          {"the prize's chime", When::AtWin, field(&SwipeDir::Chime)},
          {"the failure", When::IfLost, field(&SwipeDir::Negative)},
          {"the bomb", When::AtLoss, field(&SwipeDir::Bombb), {}, "bomb"}},
         {},
         // The built-in player's swipe rests on a prize; shorter and longer ones on the start
         // mat and on the bomb.
         {"", "wait-scene 13\nwait 1.2\ndrag 540 520 540 720 0.2\n", "wait-scene 13\nwait 1.2\ndrag 540 520 540 1070 0.2\n"}},
        {14,
         {{"the rope's pick", When::Played, field(&RopeSceneHandler::clickSfx)},
          {"the prize's effect", When::Played, [](World& w) { return onEntityOf(level<RopeSceneHandler>(w).finalFx); }}}},
        {15,
         [] {
             using H = WhatIsInTheBoxHandler;
             std::vector<Probe> p = verdict<H>(&H::winSfx, &H::loseSfx);
             p.push_back({"the pop-up", When::Played, field(&H::popSfx)});
             p.push_back({"the tapped answer", When::Played, field(&H::tickSfx)});
             return p;
         }()},
    };
    return levels;
}

struct Heard {
    double seconds;
    std::string sound;
};

bool near(double a, double b) { return std::abs(a - b) < 0.0006; }  // the trace keeps 3 decimals

class LevelSounds : public ::testing::TestWithParam<size_t> {};

// One visit of the level from a fresh start at it; checks every probe and says how it ended.
std::string playVisit(const Level& l, const std::string& script, uint64_t seed) {
    const std::string name = std::to_string(l.scene);
    const std::string data = tempDir("sounds");
    std::map<std::string, int> settings = l.settings;
    settings["Scene"] = l.scene;
    settings["val"] = 1;
    seedSettings(data, settings);
    GameRun run({.dataDir = data, .script = script, .seed = seed, .autoplay = script.empty()});
    EXPECT_TRUE(run.ok());
    if (!run.untilScene(name, 30.0)) {
        ADD_FAILURE() << "the level never loaded";
        return "none";
    }
    run.frame();  // the level's start hooks have run
    // What each probe listens for: the sound names of its sources, read as the level starts.
    std::vector<std::set<std::string>> listened;
    std::vector<bool> applies;
    for (const Probe& p : l.probes) {
        std::set<std::string> names;
        for (const SoundSource* s : p.sources(run.world()))
            if (s) names.insert(s->sound);
        applies.push_back(!p.applies || p.applies(run.world()));
        if (applies.back()) { EXPECT_FALSE(names.empty()) << p.what << ": the level has no such sound source"; }
        listened.push_back(names);
    }
    if (!run.until([&] { return run.scene() != name; }, 40.0)) {
        ADD_FAILURE() << "the level never handed off";
        return "none";
    }
    std::vector<Heard> heard;
    if (const std::vector<engine::SoundStart>* starts = run.runtime().audio().recordedStarts())
        for (const engine::SoundStart& s : *starts) heard.push_back({s.seconds, s.sound});
    else ADD_FAILURE() << "the silent sound keeps no record";
    const double handedOff = run.time();
    Trace trace = run.finish();
    const double loaded = eventTimes(trace, "scene", "name", name).back();
    auto inVisit = [&](double t) { return t >= loaded - 0.0006 && t <= handedOff + 0.0006; };
    auto verdictsOf = [&](const char* key) {
        std::vector<double> out;
        for (double t : eventTimes(trace, "set", "key", key))
            if (inVisit(t)) out.push_back(t);
        return out;
    };
    const std::vector<double> wins = verdictsOf("Win"), losses = verdictsOf("Lose");

    for (size_t i = 0; i < l.probes.size(); ++i) {
        const Probe& p = l.probes[i];
        if (!applies[i]) continue;
        if (p.ifLogged && eventsOf(trace, "log", "text", p.ifLogged).empty()) continue;
        auto startedWhen = [&](const std::function<bool(double)>& when) {
            return std::any_of(heard.begin(), heard.end(),
                               [&](const Heard& h) { return listened[i].count(h.sound) && when(h.seconds); });
        };
        std::string sounds;
        for (const std::string& n : listened[i]) sounds += " \"" + n + "\"";
        const std::string what = std::string(p.what) + " (" + sounds + " )";
        const bool won = !wins.empty(), lost = !losses.empty();
        switch (p.when) {
            case When::Played: EXPECT_TRUE(startedWhen(inVisit)) << what << " never started"; break;
            case When::IfWon:
                if (won) { EXPECT_TRUE(startedWhen(inVisit)) << what << " never started in a win"; }
                break;
            case When::IfLost:
                if (lost) { EXPECT_TRUE(startedWhen(inVisit)) << what << " never started in a loss"; }
                break;
            case When::AtWin:
            case When::AtLoss:
                for (double at : p.when == When::AtWin ? wins : losses)
                    EXPECT_TRUE(startedWhen([&](double t) { return near(t, at); }))
                        << what << " did not start in the frame the verdict was counted, at " << at << " s";
                break;
        }
    }
    return !wins.empty() ? "win" : !losses.empty() ? "loss" : "none";
}

}  // namespace

TEST_P(LevelSounds, EverySoundTheLevelPlaysOnAnEventStarts) {
    const Level& l = allLevels()[GetParam()];
    const bool judged = std::any_of(l.probes.begin(), l.probes.end(), [](const Probe& p) { return p.when == When::AtWin; });
    // A few seeds for each way of playing give the level's draws; more, where needed, until
    // both verdicts have come up.
    std::set<std::string> verdicts;
    for (const std::string& script : l.scripts)
        for (uint64_t seed : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << (script.empty() ? "the built-in player" : script));
            verdicts.insert(playVisit(l, script, seed));
        }
    for (uint64_t seed = 3; judged && verdicts.count("win") + verdicts.count("loss") < 2 && seed <= 10; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        verdicts.insert(playVisit(l, l.scripts[0], seed));
    }
    if (judged) {
        EXPECT_TRUE(verdicts.count("win")) << "no visit was won, so the win sounds went unchecked";
        EXPECT_TRUE(verdicts.count("loss")) << "no visit was lost, so the loss sounds went unchecked";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSounds, ::testing::Range<size_t>(0, allLevels().size()), [](const auto& test) {
    const Level& l = allLevels()[test.param];
    return "Scene" + std::to_string(l.scene) + (l.settings.count("New") ? "New" + std::to_string(l.settings.at("New")) : "");
});

// The screens between the levels have their sounds too, each in the frame of its event: the
// ads panel opening, the loading bar's ticks (rising, one a tenth) and its full-bar flourish,
// and a rewarded video's reward. Test levels stand in for the real ones.
TEST(ScreenSounds, EachStartsInTheFrameOfItsEvent) {
    const std::string script = "wait-scene 1\nwait-scene 0\nwait 0.5\nclick GoldenKnifeButton\nwait 6\nclick NextButton\n";
    GameRun run({.content = makeFlowContent({.delay = 0.3f}), .dataDir = tempDir("sounds"), .script = script});
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene("1", 10.0));
    ASSERT_TRUE(run.untilScene("0", 5.0));
    ASSERT_TRUE(run.until([&] { return run.scene() != "0"; }, 20.0));  // the next level
    const std::vector<engine::SoundStart> starts = *run.runtime().audio().recordedStarts();
    Trace trace = run.finish();
    const std::vector<double> loads = eventTimes(trace, "scene", "name", "0");
    const std::vector<double> loaded = eventTimes(trace, "log", "text", "LoadingComplete");
    ASSERT_EQ(loads.size(), 2u);
    ASSERT_EQ(loaded.size(), 2u);
    auto startsOf = [&](const std::string& sound) {
        std::vector<double> out;
        for (const engine::SoundStart& s : starts)
            if (s.sound == sound) out.push_back(s.seconds);
        return out;
    };
    struct Case {
        const char* what;
        const char* sound;
        std::vector<double> events;
    };
    const Case cases[] = {
        // The scene's first frame, whose start hooks choose between the panel and the sequence.
        {"the ads panel opening (the hand-off's visit)", "panel_open", {loads[1] + kFrame}},
        {"the full loading bar", "load_done", loaded},
        {"the rewarded video's reward", "reward", eventTimes(trace, "set", "key", "GoldenKnife")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> heard = startsOf(c.sound);
        ASSERT_EQ(heard.size(), c.events.size());
        ASSERT_FALSE(heard.empty());
        for (size_t i = 0; i < heard.size(); ++i)
            EXPECT_TRUE(near(heard[i], c.events[i])) << heard[i] << " s against " << c.events[i];
    }
    // Nine ticks in each fill of the bar, before it is full, each higher than the one before.
    for (size_t visit = 0; visit < loaded.size(); ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit + 1));
        std::vector<float> pitches;
        for (const engine::SoundStart& s : starts)
            if (s.sound == "load_tick" && s.seconds >= loads[visit] && s.seconds <= loaded[visit])
                pitches.push_back(s.pitch);
        ASSERT_EQ(pitches.size(), 9u);
        for (size_t i = 1; i < pitches.size(); ++i) EXPECT_GT(pitches[i], pitches[i - 1]);
    }
}
