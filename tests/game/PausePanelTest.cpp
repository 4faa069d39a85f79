// The pause panel, played through the pointer on the virtual clock: a pause stops the game
// (nothing moves, no tap reaches the level, and the level plays on as if it had never
// stopped), each setting it changes is kept for the next run, and a fullscreen ad stops game
// time while its own countdown runs.
#include <gtest/gtest.h>

#include <sstream>

#include "game/PlayerSettings.h"
#include "game/SaveKeys.h"
#include "platform/admediation/AdMediation.h"
#include "platform/audio/Audio.h"
#include "platform/lang/Lang.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

const std::string kCard = "/GameManager/PausePanel/Card/";

// Everything a frame of the game moves, written out: the clock, every entity's placement
// (tweens, physics bodies, clips), its images' colours and fills and its labels' texts.
std::string fingerprint(engine::World& world) {
    std::ostringstream out;
    out << world.time << ' ' << world.frame << '\n';
    world.forEachEntity([&](engine::Entity& e) {
        const glm::vec3 p = e.worldPosition();
        const glm::quat r = e.worldRotation();
        const glm::vec3 s = e.localScale;
        out << e.path() << ' ' << e.activeInHierarchy() << ' ' << p.x << ' ' << p.y << ' ' << p.z << ' ' << r.x << ' ' << r.y
            << ' ' << r.z << ' ' << r.w << ' ' << s.x << ' ' << s.y << ' ' << s.z;
        if (const auto* image = e.get<engine::UIImage>())
            out << " img " << image->color.r << ' ' << image->color.g << ' ' << image->color.b << ' ' << image->color.a
                << ' ' << image->fillAmount;
        if (const auto* label = e.get<engine::TextLabel>()) out << " txt " << label->text;
        out << '\n';
    });
    return out.str();
}

// The trace without its last line (the quit, written when the test ends the run).
Trace withoutQuit(Trace trace) {
    if (!trace.empty() && trace.back().value("ev", "") == "quit") trace.pop_back();
    return trace;
}

struct PausedLevel {
    int scene;
    std::string before;       // the level's input up to the pause
    std::string duringPause;  // taps the paused level must not hear (aimed at its own buttons)
};

}  // namespace

// A run that pauses for five seconds in the middle of a level — after its input, while its
// tweens, routines and bodies are moving — and taps the level's buttons through the panel,
// against a run that taps an empty spot instead of the pause button: both traces are the same
// event for event, game time and frame included, and nothing moved while the panel was up.
TEST(PausePanel, AFiveSecondPauseMovesNothingAndTheLevelPlaysOnAsIfItHadNotStopped) {
    const PausedLevel cases[] = {
        // The straw falls (a physics body) while the glass glides (a tween).
        {2, "wait 2.4\nclick DropButton\nwait 0.2\n", "click DropButton\n"},
        // A colour picked, the egg cracked: the reveal's tweens and routines run.
        {3, "wait 1.2\nclick-any Red Blue Green Yellow Purple Orange Pink\nwait 0.8\nclick PressButton\nwait 0.3\n",
         "click PressButton\nclick-any Red Blue Green Yellow Purple Orange Pink\n"},
    };
    for (const PausedLevel& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene));
        const std::string scene = std::to_string(c.scene);
        auto play = [&](const std::string& pauseTap, const std::string& held, int* heldFrames, bool* stood) {
            const std::string data = tempDir("pause");
            seedSettings(data, {{keys::Scene.name, c.scene}, {keys::Val.name, 1}});
            GameRun run({.dataDir = data, .script = "wait-scene " + scene + "\n" + c.before + pauseTap + held});
            EXPECT_TRUE(run.ok());
            std::string still;
            bool left = false;
            const bool handedOff = run.until(
                [&] {
                    if (run.runtime().pausedFor(engine::PauseReason::panel)) {
                        const std::string now = fingerprint(run.world());
                        if (still.empty()) still = now;
                        else if (now != still) *stood = false;
                        if (!run.runtime().audio().isAllPaused()) *stood = false;
                        ++*heldFrames;
                    }
                    if (run.scene() == scene) left = true;
                    return left && run.scene() != scene;
                },
                40.0);
            EXPECT_TRUE(handedOff) << "the level never handed off";
            return withoutQuit(run.finish());
        };
        int heldFrames = 0, unpausedHeld = 0;
        bool stood = true, unused = true;
        const Trace paused =
            play("click PauseButton\n", "wait 1\n" + c.duringPause + "wait 4\nclick ResumeButton\n", &heldFrames, &stood);
        // The same spot of the score panel's left, where nothing takes a tap.
        const Trace plain = play("click 200 1800\n", "", &unpausedHeld, &unused);
        EXPECT_GE(heldFrames, 300) << "the panel held the game for less than five seconds";
        EXPECT_EQ(unpausedHeld, 0);
        EXPECT_TRUE(stood) << "something moved, or a sound went on, while the game was paused";
        ASSERT_EQ(paused.size(), plain.size());
        for (size_t i = 0; i < paused.size(); ++i) EXPECT_EQ(paused[i], plain[i]) << "trace line " << i;
    }
}

// Each setting of the panel, changed with its button in one run, holds in the next, which
// shows it on the panel and changes it back with the same button.
TEST(PausePanel, EachChoiceIsKeptAtOnceAndHoldsInTheNextRun) {
    struct Case {
        std::string row;
        std::string key;
        int storedAfter;                               // the int kept after one press; -1: a string key
        std::string storedText;                        // the string kept after one press
        std::function<bool(engine::World&)> inEffect;  // what the next run shows of it
    };
    const Case cases[] = {
        {"SoundRow", keys::Mute.name, 1, "", [](engine::World& w) { return !soundOn(w); }},
        {"MusicRow", keys::MusicOff.name, 1, "", [](engine::World& w) { return !musicOn(w); }},
        {"NamesRow", keys::ColourNames.name, 1, "", [](engine::World& w) { return colourNamesOn(w); }},
        // English is followed by Spanish in the order of the codes.
        {"LanguageRow", kLanguageKey, -1, "es", [](engine::World& w) { return w.services.strings->language() == "es"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string data = tempDir("settings");
        seedSettings(data, {{keys::Scene.name, 3}, {keys::Val.name, 1}});
        const std::string press = "wait-scene 3\nwait 0.5\nclick PauseButton\nwait 0.3\nclick " + kCard + c.row +
                                  "\nwait 0.3\nclick ResumeButton\nwait 0.3\n";
        {
            GameRun run({.dataDir = data, .script = press});
            ASSERT_TRUE(run.ok());
            ASSERT_TRUE(run.untilScene("3", 10.0));
            run.seconds(2.0);
            EXPECT_FALSE(run.runtime().paused()) << "Resume did not let the game go on";
            EXPECT_TRUE(c.inEffect(run.world())) << "not in effect in the run that chose it";
            const Trace trace = run.finish();
            if (c.storedAfter >= 0) { EXPECT_EQ(eventsOf(trace, "set", "key", c.key).size(), 1u); }
        }
        if (c.storedAfter >= 0) EXPECT_EQ(std::get<int>(storedValue(data, c.key)), c.storedAfter);
        else EXPECT_EQ(std::get<std::string>(storedValue(data, c.key, true)), c.storedText);
        // The next run: in effect from the start, and the same button takes it back.
        GameRun next({.dataDir = data, .script = press});
        ASSERT_TRUE(next.ok());
        ASSERT_TRUE(next.untilScene("3", 10.0));
        EXPECT_TRUE(c.inEffect(next.world())) << "not kept for the next run";
        next.seconds(2.0);
        EXPECT_FALSE(c.inEffect(next.world())) << "the second press did not take it back";
        next.finish();
        if (c.storedAfter >= 0) { EXPECT_EQ(std::get<int>(storedValue(data, c.key)), 0); }
    }
}

// The panel says what each setting is now, in the player's language: the kept Sound off
// shows OFF on its row and the mark on the pause button, and --mute does the same for one run.
TEST(PausePanel, ThePanelAndThePauseButtonShowTheSoundAsItIs) {
    struct Case {
        bool kept;
        bool commandLine;
        bool muted;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(std::to_string(c.kept) + " " + std::to_string(c.commandLine));
        const std::string data = tempDir("mute");
        seedSettings(data, {{keys::Scene.name, 3}, {keys::Val.name, 1}, {keys::Mute.name, c.kept ? 1 : 0}});
        GameRun run(
            {.dataDir = data, .script = "wait-scene 3\nwait 0.5\nclick PauseButton\n", .language = "de", .mute = c.commandLine});
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.untilScene("3", 10.0));
        run.seconds(1.5);
        ASSERT_TRUE(run.runtime().pausedFor(engine::PauseReason::panel));
        EXPECT_EQ(run.runtime().audio().isMuted(), c.muted);
        const engine::Entity* state = run.find(kCard + "SoundRow/State/Text");
        ASSERT_TRUE(state);
        EXPECT_EQ(state->get<engine::TextLabel>()->text, c.muted ? "AUS" : "AN");
        const engine::Entity* mark = run.find("/GameManager/ScorePanel/PauseButton/SoundOff");
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->activeInHierarchy(), c.muted);
    }
}

// A fullscreen ad stands game time still while it is up, whether it closes by itself (watch)
// or by the player's tap on its close button (interactive); its countdown runs all the same.
TEST(FullscreenAd, GameTimeStandsStillWhileItIsUpAndGoesOnWhenItCloses) {
    struct Case {
        std::string ads;
        int closeAt;  // held frames before a tap on the close button; -1: none
        int leastHeldFrames;
    };
    const Case cases[] = {
        {"watch", -1, 178},         // 3 s of 180 frames: the one that shows it, 178 held, the one it closes in
        {"interactive", 300, 300},  // up until the player closes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        const std::string data = tempDir("adpause");
        seedSettings(data, {{keys::Scene.name, 2}, {keys::Val.name, 1}});
        GameRun run({.dataDir = data, .ads = c.ads});
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.untilScene("2", 10.0));
        run.seconds(1.0);
        engine::AdMediation& ads = run.runtime().ads();
        ads.initialise();
        ads.showInterstitial();  // as a level's hand-off asks for one
        run.frame();             // the frame that shows it runs to its end
        ASSERT_TRUE(ads.isShowingFullscreenAd());
        const double stoodAt = run.time();
        const std::string still = fingerprint(run.world());
        double countdown = ads.overlay()->secondsLeft;
        int held = 0;
        bool stood = true, counted = true;
        for (int frame = 0; frame < 60 * 12 && ads.isShowingFullscreenAd(); ++frame) {
            if (frame == c.closeAt) {
                // The player's tap on the close button, through the device's pointer path.
                const engine::AdRect b = ads.overlay()->closeButton;
                const glm::vec2 centre{b.x + b.width * 0.5f, b.y + b.height * 0.5f};
                run.runtime().pointerFromDevice(centre, true);
                run.runtime().pointerFromDevice(centre, false);
            }
            run.frame();
            if (!ads.isShowingFullscreenAd()) break;
            ++held;
            if (fingerprint(run.world()) != still) stood = false;
            if (c.ads == "watch" && ads.overlay()->secondsLeft >= countdown) counted = false;
            countdown = ads.overlay()->secondsLeft;
        }
        EXPECT_FALSE(ads.isShowingFullscreenAd()) << "the ad never closed";
        EXPECT_GE(held, c.leastHeldFrames);
        EXPECT_TRUE(stood) << "the level moved under the ad";
        EXPECT_TRUE(counted) << "the ad's countdown stood still with the game";
        EXPECT_DOUBLE_EQ(run.time(), stoodAt);
        run.frame();
        run.frame();
        EXPECT_FALSE(run.runtime().paused());
        EXPECT_GT(run.time(), stoodAt) << "game time did not go on after the ad";
    }
}
