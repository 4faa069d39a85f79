// Input scripts: what each line means, how bad lines are reported, and how the player turns
// commands into pointer presses, moves and releases frame by frame.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

using namespace engine;
using Kind = InputCommand::Kind;

// ---- parsing --------------------------------------------------------------------------------

TEST(InputScriptParse, EveryCommandReadsIntoItsFields) {
    // Fields a command does not use are expected empty or zero. A named target goes into targets
    // and leaves from at zero, while a point goes into from and leaves targets empty; move fills
    // to instead, and drag fills both.
    struct Case {
        const char* line;
        Kind kind;
        std::vector<std::string> targets;
        glm::vec2 from, to;
        float seconds;
        std::string scene;
    } cases[] = {
        {"wait 1.5", Kind::Wait, {}, {0, 0}, {0, 0}, 1.5f, ""},
        {"wait 0", Kind::Wait, {}, {0, 0}, {0, 0}, 0.0f, ""},
        {"wait-scene 12", Kind::WaitScene, {}, {0, 0}, {0, 0}, 0.0f, "12"},
        {"click /Canvas/LeftButton", Kind::Click, {"/Canvas/LeftButton"}, {0, 0}, {0, 0}, 0.0f, ""},
        {"click 540 960.5", Kind::Click, {}, {540, 960.5f}, {0, 0}, 0.0f, ""},
        {"press Knife", Kind::Press, {"Knife"}, {0, 0}, {0, 0}, 0.0f, ""},
        {"press 10 -20", Kind::Press, {}, {10, -20}, {0, 0}, 0.0f, ""},
        {"release", Kind::Release, {}, {0, 0}, {0, 0}, 0.0f, ""},
        {"move 300 400", Kind::Move, {}, {0, 0}, {300, 400}, 0.0f, ""},
        {"move 300 400 0.25", Kind::Move, {}, {0, 0}, {300, 400}, 0.25f, ""},
        {"hold Balloon 2", Kind::Hold, {"Balloon"}, {0, 0}, {0, 0}, 2.0f, ""},
        {"drag 100 200 900 1700 1.5", Kind::Drag, {}, {100, 200}, {900, 1700}, 1.5f, ""},
        {"click-any Left Right /Canvas/Middle",
         Kind::ClickAny,
         {"Left", "Right", "/Canvas/Middle"},
         {0, 0},
         {0, 0},
         0.0f,
         ""},
        {"sweep Blend 0.04", Kind::Sweep, {"Blend"}, {0, 0}, {0, 0}, 0.04f, ""},
        {"  click   Left   # the usual answer", Kind::Click, {"Left"}, {0, 0}, {0, 0}, 0.0f, ""},
    };
    for (const Case& c : cases) {
        ParsedScript parsed = parseInputScript(c.line, "t.script");
        // The text after << is evaluated only when the check fails, so errors[0] is not read from
        // an empty list.
        ASSERT_TRUE(parsed.errors.empty()) << c.line << ": " << parsed.errors[0];
        ASSERT_EQ(parsed.commands.size(), 1u) << c.line;
        const InputCommand& got = parsed.commands[0];
        EXPECT_EQ(got.kind, c.kind) << c.line;
        EXPECT_EQ(got.targets, c.targets) << c.line;
        EXPECT_EQ(got.from, c.from) << c.line;
        EXPECT_EQ(got.to, c.to) << c.line;
        EXPECT_FLOAT_EQ(got.seconds, c.seconds) << c.line;
        EXPECT_EQ(got.scene, c.scene) << c.line;
        EXPECT_EQ(got.line, 1) << c.line;
    }
}

// Skipped lines still count: the wait is on the third line and the click on the sixth. The endings
// are \r\n, so a \r left on "2" would spoil the number, and the # has to end the word Right
// without a space before it.
TEST(InputScriptParse, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers) {
    ParsedScript parsed = parseInputScript(
        "# level 3 by hand\r\n"
        "\r\n"
        "wait 2\r\n"
        "   \t\r\n"
        "# click Left\r\n"
        "click Right#no space needed\r\n",
        "three.script");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0];
    ASSERT_EQ(parsed.commands.size(), 2u);
    EXPECT_EQ(parsed.commands[0].kind, Kind::Wait);
    EXPECT_EQ(parsed.commands[0].line, 3);
    EXPECT_EQ(parsed.commands[1].targets, std::vector<std::string>{"Right"});
    EXPECT_EQ(parsed.commands[1].line, 6);
}

TEST(InputScriptParse, EachBadLineIsOneMessageNamingFileAndLine) {
    // Besides missing and extra words, the table covers numbers that parse as floats but make no
    // sense here: nan, inf and negative times. Zero seconds is refused for sweep alone among
    // these, and command names are case-sensitive, so "Wait" is unknown.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"wait", "wait takes SECONDS"},
        {"wait soon", "wait takes SECONDS"},
        {"wait -1", "wait takes SECONDS"},
        {"wait 1 2", "wait takes SECONDS"},
        {"wait nan", "wait takes SECONDS"},
        {"wait inf", "wait takes SECONDS"},
        {"wait-scene", "wait-scene takes a scene name"},
        {"wait-scene 1 2", "wait-scene takes a scene name"},
        {"click", "click takes TARGET or X Y"},
        {"click 1 2 3", "click takes TARGET or X Y"},
        {"click 540 x", "click takes TARGET or X Y"},
        {"click inf 5", "click takes TARGET or X Y"},
        {"press", "press takes TARGET or X Y"},
        {"release now", "release takes nothing"},
        {"move 1", "move takes X Y [SECONDS]"},
        {"move a b", "move takes X Y [SECONDS]"},
        {"move 1 2 3 4", "move takes X Y [SECONDS]"},
        {"move 1 2 -0.5", "move takes X Y [SECONDS]"},
        {"hold Balloon", "hold takes TARGET SECONDS"},
        {"hold Balloon -2", "hold takes TARGET SECONDS"},
        {"drag 1 2 3 4", "drag takes FROM_X FROM_Y TO_X TO_Y SECONDS"},
        {"drag 1 2 3 4 -1", "drag takes FROM_X FROM_Y TO_X TO_Y SECONDS"},
        {"click-any", "click-any takes one or more targets"},
        {"sweep Blend", "sweep takes NAME SECONDS (more than 0)"},
        {"sweep Blend 0", "sweep takes NAME SECONDS (more than 0)"},
        {"sweep 0.5", "sweep takes NAME SECONDS (more than 0)"},
        {"tap 1 2", "unknown command \"tap\""},
        {"Wait 1", "unknown command \"Wait\""},
    };
    // All in one file, between good lines: every fault is reported, with its own line number,
    // and the good lines still parse.
    std::string text = "wait 1\n";
    for (const Case& c : cases) text += std::string(c.line) + "\n";
    text += "click Left\n";
    ParsedScript parsed = parseInputScript(text, "levels/bad.script");

    // This has to stop the test on a mismatch, because the loop below indexes errors by case
    // number.
    ASSERT_EQ(parsed.errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(parsed.errors[i], "levels/bad.script:" + std::to_string(i + 2) + ": " + cases[i].message) << cases[i].line;
    ASSERT_EQ(parsed.commands.size(), 2u);
    // The last click follows the first good line and all the cases, hence the count plus 2.
    EXPECT_EQ(parsed.commands[1].line, int(std::size(cases)) + 2);
}

// ---- playing --------------------------------------------------------------------------------

namespace {

// The running game as a script sees it: what can be found where, and the scene.
struct Game {
    // A name missing here is a target not found yet. Tests add entries between frames to make one
    // appear.
    std::map<std::string, glm::vec2> visible;
    std::map<std::string, std::vector<glm::vec2>> many;  // every entity of a name, for sweep
    std::string scene = "0";
    // The hooks hold a pointer to this Game and look things up when called, so they see later
    // changes to its maps and scene. They must not outlive it; step() makes new ones each frame.
    // The order is fixed by position: one target, the scene, all of a name.
    ScriptHooks hooks() {
        return {[this](const std::string& t) -> std::optional<glm::vec2> {
                    auto it = visible.find(t);
                    if (it == visible.end()) return std::nullopt;
                    return it->second;
                },
                [this] { return scene; },
                [this](const std::string& name) {
                    auto it = many.find(name);
                    // A name with no entities gives an empty list, which a sweep takes as a reason
                    // to wait.
                    return it == many.end() ? std::vector<glm::vec2>{} : it->second;
                }};
    }
};

// A copy of the pointer as it stood at the end of one frame, so a test can look back over a whole
// run. Numbers start at 1, so frames[i] of a new player's first run is frame i + 1.
struct Frame {
    int number;
    glm::vec2 position, delta;
    bool held, pressed, released;
};

struct Player {
    Player(const std::string& script, uint64_t seed = 1) {
        ParsedScript parsed = parseInputScript(script, "t.script");
        // EXPECT and not ASSERT, because a fatal gtest check returns from its function with a
        // value, which a constructor does not allow.
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors[0];
        player = ScriptPlayer(std::move(parsed.commands), seed);
    }
    // One frame as the runtime runs it: clear the edges, then let the script act.
    Frame step(float dt = 0.1f) {
        // Clearing has to come before update: pressed, released and delta describe one frame, and
        // clearing afterwards would wipe what the script just did before it is copied out.
        pointer.beginFrame();
        player.update(dt, game.hooks(), pointer);
        return {++frames, pointer.position, pointer.delta, pointer.held, pointer.pressed, pointer.released};
    }
    // Frame numbers and the script's progress carry on over calls, so a second run continues where
    // the first stopped.
    std::vector<Frame> run(int count, float dt = 0.1f) {
        std::vector<Frame> out;
        for (int i = 0; i < count; ++i) out.push_back(step(dt));
        return out;
    }
    ScriptPlayer player;
    PointerState pointer;
    Game game;
    int frames = 0;
};

// The frames in which the pointer went down or came up, as "frame:down@x,y" and "frame:up@x,y".
std::vector<std::string> edges(const std::vector<Frame>& frames) {
    std::vector<std::string> out;
    // The casts cut off fractions, so a pointer at 299.9 would read as 299. The expected strings
    // rely on the pointer standing on whole coordinates at its edges.
    auto at = [](const Frame& f) { return std::to_string(int(f.position.x)) + "," + std::to_string(int(f.position.y)); };
    for (const Frame& f : frames) {
        if (f.pressed) out.push_back(std::to_string(f.number) + ":down@" + at(f));
        if (f.released) out.push_back(std::to_string(f.number) + ":up@" + at(f));
    }
    return out;
}

using Edges = std::vector<std::string>;

// Collects warnings for as long as it lives, then puts the former sink back. The sink holds this,
// so the object must stay where it was made. lines is declared before previous and so exists by
// the time the sink is installed, and the destructor removes the sink before lines is destroyed.
struct LogCapture {
    LogCapture() : previous(setWarnSink([this](const std::string& t) { lines.push_back(t); })) {}
    ~LogCapture() { setWarnSink(previous); }
    std::vector<std::string> lines;
    LogSink previous;
};

}  // namespace

TEST(ScriptPlayer, CommandsBecomePointerEdgesOneAFrame) {
    // At 0.1 s a frame, a click takes two frames, down and then up, and the next command can press
    // in the frame after. Commands that take no time share a frame: two waits of 0 leave the click
    // in frame 1, as do a release with nothing held, which makes no edge, and a move without
    // seconds. The hold of 0.3 s goes down in frame 1 and up three frames later, in frame 4.
    struct Case {
        const char* script;
        int frames;
        Edges expected;
    } cases[] = {
        // The wait starts in frame 1 and ends 0.5 s later, in frame 6.
        {"wait 0.5\nclick 100 200", 8, {"6:down@100,200", "7:up@100,200"}},
        {"click 1 1\nclick 2 2", 5, {"1:down@1,1", "2:up@1,1", "3:down@2,2", "4:up@2,2"}},
        {"press 5 5\nrelease\npress 6 6\nrelease", 5, {"1:down@5,5", "2:up@5,5", "3:down@6,6", "4:up@6,6"}},
        {"wait 0\nwait 0\nclick 3 3", 2, {"1:down@3,3", "2:up@3,3"}},
        {"hold Balloon 0.3", 5, {"1:down@540,300", "4:up@540,300"}},
        {"click Balloon\nclick /Canvas/Left", 4, {"1:down@540,300", "2:up@540,300", "3:down@200,900", "4:up@200,900"}},
        {"release\nmove 500 600\nclick 7 7", 3, {"1:down@7,7", "2:up@7,7"}},
    };
    for (const Case& c : cases) {
        Player p(c.script);
        p.game.visible = {{"Balloon", {540, 300}}, {"/Canvas/Left", {200, 900}}};
        EXPECT_EQ(edges(p.run(c.frames)), c.expected) << c.script;
        // The frame counts above leave room for the last edge, so a player still busy here has
        // something left over.
        EXPECT_TRUE(p.player.finished()) << c.script;
    }
}

TEST(ScriptPlayer, MovesAndDragsFollowAStraightPathInTime) {
    // Pressed in frame 1; the move starts in frame 2 and takes 0.4 s; released in frame 7.
    Player p("press 100 100\nmove 300 100 0.4\nrelease");
    std::vector<Frame> frames = p.run(8);
    EXPECT_EQ(edges(frames), (Edges{"1:down@100,100", "7:up@300,100"}));
    // 200 units in 0.4 s is 50 a frame. Frame 2 only starts the move and still shows 100; frames 3
    // to 6 show 150, 200, 250 and 300, and the release comes in frame 7 without moving.
    const float xs[] = {100, 100, 150, 200, 250, 300, 300};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(frames[i].position.x, xs[i], 1e-3f) << "frame " << i + 1;
        EXPECT_EQ(frames[i].held, i < 6) << "frame " << i + 1;
    }

    // A drag goes down at its start, moves a fifth of the way each frame, and lifts at its end
    // one frame after arriving; each frame's movement is in the pointer's delta.
    Player d("drag 100 200 500 600 0.5");
    frames = d.run(8);
    EXPECT_EQ(edges(frames), (Edges{"1:down@100,200", "7:up@500,600"}));
    // Index i is frame i + 1, and frame 1 is the press at the start. 400 units in 0.5 s is 80 a
    // frame on both axes: frame 2 stands at 180, 280 and frame 6 at 500, 600. The tolerance allows
    // for rounding in the time sums.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NEAR(frames[i].position.x, 100 + 80 * i, 1e-3f) << "frame " << i + 1;
        EXPECT_NEAR(frames[i].position.y, 200 + 80 * i, 1e-3f) << "frame " << i + 1;
        EXPECT_NEAR(frames[i].delta.y, 80.0f, 1e-3f) << "frame " << i + 1;
        EXPECT_TRUE(frames[i].held);
    }
    EXPECT_EQ(frames[6].delta, glm::vec2(0.0f)) << "the lift does not move";
    EXPECT_TRUE(d.player.finished());

    // A move without seconds jumps at once and touches nothing.
    Player j("move 500 600");
    Frame f = j.step();
    EXPECT_EQ(f.position, glm::vec2(500, 600));
    // The delta is measured from 540, 960, where a new pointer stands before anything moves it,
    // giving -40, -360.
    EXPECT_EQ(f.delta, glm::vec2(500 - 540, 600 - 960));
    EXPECT_FALSE(f.held || f.pressed || f.released);
}

TEST(ScriptPlayer, ATargetIsWaitedForUntilItAppears) {
    Player p("click Late\nclick 10 10");
    // These 20 frames are 2 s of searching, which must stay below kFindTimeout; past it the player
    // would give up on Late and click at 10, 10 instead.
    EXPECT_TRUE(edges(p.run(20)).empty());
    p.game.visible["Late"] = {800, 400};
    EXPECT_EQ(edges(p.run(4)), (Edges{"21:down@800,400", "22:up@800,400", "23:down@10,10", "24:up@10,10"}));
}

TEST(ScriptPlayer, ATargetThatNeverAppearsIsReportedAndSkipped) {
    LogCapture warnings;
    Player p("wait 1\nclick Nowhere\nclick 10 10");
    // Enough frames for the wait and the whole search, plus six for the frame in which the wait
    // starts, the final click's two edges and rounding.
    std::vector<Frame> frames = p.run(int((1.0f + ScriptPlayer::kFindTimeout) / 0.1f) + 6);
    // One warning for the whole search, not one for each frame that failed to find the target.
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("line 2"), std::string::npos) << warnings.lines[0];
    EXPECT_NE(warnings.lines[0].find("\"Nowhere\" not found"), std::string::npos) << warnings.lines[0];
    // The search starts when the wait ends, at 1.1 s, and gives up kFindTimeout later.
    Edges e = edges(frames);
    ASSERT_EQ(e.size(), 2u);
    // stoi stops at the colon, so "12:down@10,10" would give 12.
    int downFrame = std::stoi(e[0]);
    // Frame n ends at n * 0.1 s. The click may not come before the timeout is used up, and may
    // come at most two frames after it; the small term absorbs float error.
    EXPECT_GE(downFrame * 0.1f, 1.1f + ScriptPlayer::kFindTimeout - 1e-3f);
    EXPECT_LE(downFrame * 0.1f, 1.1f + ScriptPlayer::kFindTimeout + 0.2f + 1e-3f);
    EXPECT_EQ(e[0].substr(e[0].find(':')), ":down@10,10");
}

TEST(ScriptPlayer, WaitSceneWaitsAsLongAsItTakes) {
    LogCapture warnings;
    Player p("wait-scene 3\nclick 10 10");
    // Nothing else in the script can run meanwhile, so the absence of edges shows that the wait is
    // still on. Once the scene matches, the click goes down in that same frame, 301.
    EXPECT_TRUE(edges(p.run(300)).empty()) << "30 s and scene 3 has not loaded";
    EXPECT_TRUE(warnings.lines.empty()) << "waiting for a scene is no missing target";
    EXPECT_FALSE(p.player.finished());
    p.game.scene = "3";
    EXPECT_EQ(edges(p.run(2)), (Edges{"301:down@10,10", "302:up@10,10"}));
}

TEST(ScriptPlayer, ClickAnyPicksAmongTheTargetsFoundWithItsOwnSeededGenerator) {
    std::string script;
    for (int i = 0; i < 40; ++i) script += "click-any A B C Missing\n";
    // Plays the script with a new player and returns where each press landed, as "x,y". 40 clicks
    // of two frames each fill the 80 frames exactly.
    auto picks = [&](uint64_t seed) {
        Player p(script, seed);
        p.game.visible = {{"A", {100, 100}}, {"B", {200, 200}}, {"C", {300, 300}}};
        Edges out;
        for (const std::string& e : edges(p.run(80)))
            if (e.find("down") != std::string::npos) out.push_back(e.substr(e.find('@') + 1));
        return out;
    };
    Edges one = picks(1);
    // Missing is listed in each command but never visible. A pick of it would have to wait and
    // cost frames, leaving fewer than 40 presses.
    ASSERT_EQ(one.size(), 40u);
    // With fixed seeds this does not hang on luck from run to run, but a change to the generator
    // or to the way it is drawn from could change the picks.
    for (const char* target : {"100,100", "200,200", "300,300"})
        EXPECT_NE(std::find(one.begin(), one.end(), target), one.end()) << target << " never picked";
    EXPECT_EQ(picks(1), one) << "the same seed picks the same way";
    EXPECT_NE(picks(2), one) << "another seed picks another way";

    // Two players running side by side draw from their own generators only.
    Player a(script, 1), b(script, 2);
    a.game.visible = b.game.visible = {{"A", {100, 100}}, {"B", {200, 200}}, {"C", {300, 300}}};
    Edges interleaved;
    // The two players take turns frame by frame. If they shared a generator, b's draws would shift
    // a's picks away from those it made alone with seed 1.
    for (int i = 0; i < 80; ++i) {
        Frame fa = a.step();
        b.step();
        if (fa.pressed) interleaved.push_back(std::to_string(int(fa.position.x)) + "," + std::to_string(int(fa.position.y)));
    }
    EXPECT_EQ(interleaved, one);
}

TEST(ScriptPlayer, ASweepHoldsThePointerDownAcrossEveryEntityOfTheNameAndStopsOnEachForAFrame) {
    // Three bubbles found when the sweep starts; 0.2 s a hop at 0.1 s a frame: down on the first
    // in frame 1, on the second in frame 3 and the third in frame 5, up there in frame 6.
    Player p("sweep Blend 0.2\nclick 10 10");
    p.game.many["Blend"] = {{100, 100}, {300, 100}, {300, 500}};
    std::vector<Frame> frames = p.run(8);
    EXPECT_EQ(edges(frames), (Edges{"1:down@100,100", "6:up@300,500", "7:down@10,10", "8:up@10,10"}));
    // Two frames a hop put a halfway point between neighbours: 200, 100 on the first hop and 300,
    // 300 on the second. The last place appears twice because the lift comes one frame after
    // arriving, at the same spot.
    const glm::vec2 at[] = {{100, 100}, {200, 100}, {300, 100}, {300, 300}, {300, 500}, {300, 500}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(frames[i].position.x, at[i].x, 1e-3f) << "frame " << i + 1;
        EXPECT_NEAR(frames[i].position.y, at[i].y, 1e-3f) << "frame " << i + 1;
        // Held without a break through frame 5, hops included, so the sweep is one long press and
        // not a click on each entity.
        EXPECT_EQ(frames[i].held, i < 5) << "frame " << i + 1;
    }
    EXPECT_TRUE(p.player.finished());

    // One entity: a click on it. None yet: waited for like any other target.
    Player one("sweep Blend 0.2");
    one.game.many["Blend"] = {{70, 80}};
    // With no hop to make, the 0.2 s is not spent: the lift follows in the very next frame.
    EXPECT_EQ(edges(one.run(3)), (Edges{"1:down@70,80", "2:up@70,80"}));
    Player late("sweep Blend 0.2");
    EXPECT_TRUE(edges(late.run(5)).empty());
    late.game.many["Blend"] = {{70, 80}, {90, 80}};
    // Found in frame 6, the first frame after they appear. The hop passes 80, 80 in frame 7 and
    // arrives in frame 8, so the lift is in frame 9.
    EXPECT_EQ(edges(late.run(5)), (Edges{"6:down@70,80", "9:up@90,80"}));
}
