// What the running game records and how it treats scene requests: settings writes in the trace
// and the save file, and a scene that has no file.
#include "tests/platform/runtime/RuntimeTestSupport.h"

#include <algorithm>

using namespace enginetest;

namespace {

std::vector<std::string> linesWith(const std::vector<std::string>& trace, const std::string& part) {
    std::vector<std::string> out;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(out),
                 [&](const std::string& l) { return l.find(part) != std::string::npos; });
    return out;
}

}  // namespace

TEST(RuntimeServices, SettingsWritesAppearInTheTraceAndTheSaveFile) {
    TestRun run("settings");
    ASSERT_TRUE(run.ok());
    run.seconds(1.0);
    std::string data = run.dataDir();
    std::vector<std::string> trace = run.finish();

    // Written in frame 1 (at 1/60 s) and by the timed call half a second later (frame 31).
    EXPECT_EQ(linesWith(trace, "\"ev\":\"set\""),
              (std::vector<std::string>{
                  R"({"t":0.017,"frame":1,"ev":"set","key":"Win","value":4})",
                  R"({"t":0.017,"frame":1,"ev":"set","key":"Name","value":"Ada \"the\" first"})",
                  R"({"t":0.517,"frame":31,"ev":"set","key":"Win","value":5})",
              }));
    // The seed first, so a run can be played again; the debug log says it once too.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0], R"({"t":0.000,"frame":0,"ev":"seed","seed":1})");
    EXPECT_EQ(trace[1], R"({"t":0.000,"frame":0,"ev":"log","text":"seed 1"})");
    EXPECT_EQ(trace[2], R"({"t":0.000,"frame":0,"ev":"scene","name":"settings"})");
    EXPECT_EQ(linesWith(trace, "\"ev\":\"seed\"").size(), 1u);
    EXPECT_EQ(linesWith(trace, "seed 1").size(), 1u);
    EXPECT_EQ(trace.back(), R"({"t":1.000,"frame":60,"ev":"quit"})");

    SettingsOpenResult saved = SettingsStore::open(data);
    EXPECT_TRUE(saved.message.empty()) << saved.message;
    EXPECT_EQ(saved.store.getInt("Win"), 5);
    EXPECT_EQ(saved.store.getString("Name"), "Ada \"the\" first");
}

// With a fallback (the program names the game's first level) a scene that has no file is no
// dead end: the fallback loads instead, said in one line; a fallback that is missing too leaves
// the running scene as without one.
TEST(RuntimeServices, ASceneWithNoFileLoadsTheFallbackInsteadAndSaysSoInOneLine) {
    {
        WarningCapture warnings;
        TestRun run("hop", "", 1, "settings");
        ASSERT_TRUE(run.ok());
        run.seconds(0.5);  // the hopper asks for "nowhere" at 0.1 s
        EXPECT_EQ(run.world().currentScene(), "settings");
        EXPECT_EQ(run.world().findByPath("/Hopper"), nullptr);
        ASSERT_EQ(warnings.lines.size(), 1u) << warnings.lines[0];
        EXPECT_NE(warnings.lines[0].find("scenes/nowhere.json: no such scene file; scene settings loads instead"),
                  std::string::npos)
            << warnings.lines[0];
        std::vector<std::string> scenes = linesWith(run.finish(), "\"ev\":\"scene\"");
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_NE(scenes[1].find("\"name\":\"settings\""), std::string::npos);
    }
    WarningCapture warnings;
    TestRun run("hop", "", 1, "nowhere-either");
    ASSERT_TRUE(run.ok());
    run.seconds(0.5);
    EXPECT_EQ(run.world().currentScene(), "hop");
    EXPECT_TRUE(warnings.any("scenes/nowhere.json: no such scene file; the current scene keeps running"));
}

TEST(RuntimeServices, ASceneWithNoFileKeepsTheCurrentSceneAndSaysSo) {
    WarningCapture warnings;
    TestRun run("hop");
    ASSERT_TRUE(run.ok());
    run.seconds(0.5);  // the hopper asks for "nowhere" at 0.1 s

    EXPECT_EQ(run.world().currentScene(), "hop");
    EXPECT_NE(run.world().findByPath("/Hopper"), nullptr) << "the running scene's entities are still there";
    EXPECT_TRUE(run.world().pendingScene().empty()) << "the request was taken and refused, not kept for later";
    EXPECT_TRUE(warnings.any("scenes/nowhere.json: no such scene file; the current scene keeps running"))
        << (warnings.lines.empty() ? "no warning at all" : warnings.lines[0]);

    // The game carries on, and a scene that exists still loads.
    run.world().requestScene("settings");
    run.frame();
    EXPECT_EQ(run.world().currentScene(), "settings");
    EXPECT_EQ(run.world().findByPath("/Hopper"), nullptr);
    std::vector<std::string> scenes = linesWith(run.finish(), "\"ev\":\"scene\"");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_NE(scenes[0].find("\"name\":\"hop\""), std::string::npos);
    EXPECT_NE(scenes[1].find("\"name\":\"settings\""), std::string::npos);
}

TEST(RuntimeServices, AHostileSceneAtAHandOffIsRefusedWithOneLineAndTheGameGoesOn) {
    const struct {
        const char* scene;
        const char* message;  // what the one warning says after the file's name
    } cases[] = {
        {"bad_number", "bad_number.json: not valid JSON: "},
        {"bad_look", "bad_look.json: /: look.lightDirection: expected numbers in the array"},
        {"bad_prefab_cycle",
         "bad_prefab_cycle.json: /Outer/Inner: prefab: the prefab \"loop\" contains itself: loop > loop"},
        {"bad_nesting", "bad_nesting.json: /n/n/n"},
    };
    WarningCapture warnings;
    TestRun run("hop");
    ASSERT_TRUE(run.ok());
    run.seconds(0.2);
    for (const auto& c : cases) {
        warnings.lines.clear();
        run.world().requestScene(c.scene);
        run.frame();
        EXPECT_EQ(run.world().currentScene(), "hop") << c.scene;
        EXPECT_NE(run.world().findByPath("/Hopper"), nullptr) << c.scene;
        ASSERT_EQ(warnings.lines.size(), 1u) << c.scene;
        EXPECT_TRUE(warnings.any(c.message)) << warnings.lines[0].substr(0, 200);
    }
    run.world().requestScene("settings");
    run.frame();
    EXPECT_EQ(run.world().currentScene(), "settings") << "a good scene still loads after them";
}
