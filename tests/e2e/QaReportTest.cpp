// --report FILE and scripts/qa.sh: a visit's line says the scene, the progress value it played
// from, the answer, the verdict and its times; the lines follow the scenes of the trace one for
// one; the QA script prints a row for every variant and ends non-zero when a level stalls.
#include <gtest/gtest.h>

#include "tests/e2e/GameProcess.h"

using namespace morsela::testing;

namespace {

// The report is read by the same parser as the trace, so entries of the two can be compared value
// for value.
std::vector<nlohmann::json> lines(const std::string& path) { return parse(readAll(path)); }

// Runs scripts/qa.sh with the built program and more environment; its output and exit status.
std::pair<int, std::string> runQa(const std::vector<std::string>& environment) {
    // Each call has its own folder for the output file, and removes it once the text has been read
    // into memory.
    const std::string dir = tempDir("qa");
    const std::string out = dir + "/out";
    std::vector<std::string> argv = {"/bin/bash", MORSELA_SOURCE_DIR "/scripts/qa.sh"};
    std::vector<std::string> env = environment;
    env.push_back(std::string("MORSELA=") + MORSELA_BINARY);
    // The whole inherited environment goes along, since posix_spawn passes on just what it is
    // given and the script needs things like PATH to find its tools.
    for (char** e = environ; *e; ++e) env.push_back(*e);
    // posix_spawn takes null-terminated arrays of char*. These pointers refer into the strings of
    // argv and env, so both vectors must be complete before this point and outlive the spawn.
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: stdout is opened on the file first, then
    // stderr is made a copy of it, so error messages land in the returned text too.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // The value -1 does not count as a normal exit, so a script that could not be started returns
    // -1, as does one ended by a signal.
    int status = -1;
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::string text = readAll(out);
    std::filesystem::remove_all(dir);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace

TEST(QaReport, AVisitTellsItsProgressAnswerVerdictAndTimes) {
    GameProcess run = runGame({"--level", "3", "--variant", "1", "--autoplay", "--seed", "2", "--quit-after", "20",
                               "--report", "{data}/report.jsonl"});
    const std::vector<nlohmann::json> visits = lines(run.dataDir + "/report.jsonl");
    // Three visits at least, so that visits[1] was ended by another scene load. A run's last visit
    // has a toHandOff of -1, which would break the hand-off check below.
    ASSERT_GE(visits.size(), 3u);
    const nlohmann::json& v = visits[1];  // visits[0]: the score panel's scene, gone at once
    EXPECT_EQ(v["scene"], "3");
    EXPECT_EQ(v["key"], "GuessTheColor");
    EXPECT_EQ(v["progress"], 1);
    const std::vector<std::string> colours = {"Red", "Blue", "Green", "Yellow", "Purple", "Orange", "Pink"};
    EXPECT_NE(std::find(colours.begin(), colours.end(), v["answer"].get<std::string>()), colours.end()) << v;
    // The clicks are in the order they were made: the answer is picked first, and PressButton
    // confirms it last.
    EXPECT_EQ(v["clicks"].back(), "PressButton");
    EXPECT_TRUE(v["verdict"] == "win" || v["verdict"] == "lose") << v;
    EXPECT_GT(v["toVerdict"].get<double>(), 1.2) << "the player waits 1.2 s before it answers";
    // The tolerance is one sixtieth of a second plus rounding, so about 2.9833 to 3.0167 s passes.
    EXPECT_NEAR(v["toHandOff"].get<double>() - v["toVerdict"].get<double>(), 3.0, 1.0 / 60.0 + 1e-6)
        << "the round hands off 3 s after its verdict";
    EXPECT_EQ(v["stall"], "");
    // The verdict is the one the trace counted.
    const std::vector<nlohmann::json> trace = parse(run.trace);
    // The run plays on after this round and later levels may write their own verdicts, so the
    // search keeps the first Win or Lose and passes over the rest.
    std::string first;
    for (const auto& e : trace)
        if (first.empty() && e["ev"] == "set" && (e["key"] == "Win" || e["key"] == "Lose")) first = e["key"];
    EXPECT_EQ(first, v["verdict"] == "win" ? "Win" : "Lose");
}

TEST(QaReport, ThereIsOneLinePerSceneLoadAndEachEndsWhereTheNextBegins) {
    GameProcess run = runGame({"--autoplay", "--seed", "4", "--quit-after", "40", "--report", "{data}/report.jsonl"});
    const std::vector<nlohmann::json> visits = lines(run.dataDir + "/report.jsonl");
    std::vector<double> loads;
    std::vector<std::string> scenes;
    for (const auto& e : parse(run.trace))
        if (e["ev"] == "scene") {
            // loads and scenes grow together: index i in both is the same scene line of the trace,
            // and should be visit i of the report.
            loads.push_back(e["t"].get<double>());
            scenes.push_back(e["name"]);
        }
    // This has to stop the test on a mismatch, because the loop below indexes scenes and loads by
    // the visit's number.
    ASSERT_EQ(visits.size(), scenes.size());
    ASSERT_GE(visits.size(), 4u);
    for (size_t i = 0; i < visits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(visits[i]["scene"], scenes[i]);
        // A visit lasts from its own load to the next one: loads at 2.0 and 9.5 s would need a
        // toHandOff of 7.5.
        if (i + 1 < visits.size()) EXPECT_NEAR(visits[i]["toHandOff"].get<double>(), loads[i + 1] - loads[i], 1e-3);
        else EXPECT_EQ(visits[i]["toHandOff"], -1.0) << "the run ended in the middle of the last visit";
    }
}

TEST(QaScript, ItPrintsARowForEveryVariantAndEndsNonZeroWhenALevelStalls) {
    auto [status, out] = runQa({"QA_LEVELS=3 13", "QA_SEED=2"});
    EXPECT_EQ(status, 0) << out;
    int rows = 0;
    std::istringstream text(out);
    // rfind with position 0 matches at the start of the line alone, so a "13 " row is not taken
    // for one of scene 3, and summary lines are not counted.
    for (std::string line; std::getline(text, line);)
        if (line.rfind("3 ", 0) == 0 || line.rfind("13 ", 0) == 0) ++rows;
    EXPECT_EQ(rows, 6) << "five colour sets of scene 3 and the swipe level\n" << out;
    EXPECT_NE(out.find("qa: 0 stalled, 0 failed"), std::string::npos) << out;

    // The same content without the swipe level's player: it comes to nothing, a stall.
    namespace fs = std::filesystem;
    // The copy is made of symlinks, but autoplay has to be a real folder: linked whole, it would
    // bring 13.script along, and deleting the script through the link would delete it from the
    // source tree.
    const fs::path content = tempDir("qa-content");
    for (const auto& entry : fs::directory_iterator(MORSELA_SOURCE_DIR "/content"))
        if (entry.path().filename() != "autoplay") fs::create_symlink(entry.path(), content / entry.path().filename());
    fs::create_directory(content / "autoplay");
    for (const auto& entry : fs::directory_iterator(MORSELA_SOURCE_DIR "/content/autoplay"))
        if (entry.path().filename() != "13.script")
            fs::create_symlink(entry.path(), content / "autoplay" / entry.path().filename());
    auto [stalled, stallOut] = runQa({"QA_LEVELS=13", "QA_ARGS=--content " + content.string()});
    // remove_all deletes symlinks without following them, so the real content stays. It runs
    // before the expectations, which need just the returned status and text.
    fs::remove_all(content);
    EXPECT_NE(stalled, 0) << stallOut;
    EXPECT_NE(stallOut.find("STALL"), std::string::npos) << stallOut;
    EXPECT_NE(stallOut.find("qa: 1 stalled"), std::string::npos) << stallOut;
}
