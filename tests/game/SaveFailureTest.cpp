// The game when its settings cannot be saved: it plays on with what it holds, says so once in
// the trace, shows the progress it could read, and reports no unlock as saved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "game/GameManager.h"
#include "tests/game/FlowContent.h"
#include "tests/support/Unprivileged.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Goes through the trace's "log" events and keeps the texts that contain `part`, so the size of
// the result tells how often something was said.
std::vector<std::string> logLines(const Trace& trace, const std::string& part) {
    std::vector<std::string> lines;
    for (const auto& e : eventsOf(trace, "log"))
        if (contains(e["text"].get<std::string>(), part)) lines.push_back(e["text"]);
    return lines;
}

// Holds the write lock of a settings file, as another program (or a second copy of the game) would.
struct LockHolder {
    sqlite3* db = nullptr;
    explicit LockHolder(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for a first write, and
        // the game could still save. Other connections can go on reading, which is why the game
        // still finds its seeded values.
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    ~LockHolder() {
        // Nothing was written inside the transaction, so ending it leaves the file as it was
        // seeded.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

}  // namespace

TEST(SaveFailure, ALockedFilePlaysOnWithHeldValuesAndTheUnlockIsNotReportedAsSaved) {
    // The seeding has to come before the lock is taken, since it writes to the same file.
    const std::string data = tempDir("save");
    // A negative house-ad index read back after a failed write once indexed the pictures below 0.
    seedSettings(data, {{"Scene", 7}, {"Win", 3}, {"AdsNumber", -5}});
    const std::string script = "wait-scene 9\nclick GoldenKnifeButton\nwait 6\nclick NextButton\n";
    // Declared outside the block so that it outlives the run and the lock, and is examined after
    // both are gone.
    Trace trace;
    {
        // Declared before the run and so destroyed after it: the lock covers the run from its
        // start to its teardown.
        LockHolder other(data + "/settings.db");
        GameRun run({.content = makeFlowContent({.delay = 0.3f}), .dataDir = data, .script = script});
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.untilScene("7", 10.0));
        run.frame();
        EXPECT_EQ(GameManager::i->Win->text, "3") << "the progress that could be read shows";
        ASSERT_TRUE(run.untilScene("9", 20.0));
        ASSERT_TRUE(run.untilScene("0", 5.0));
        run.frame();
        EXPECT_EQ(run.find("HouseAd")->get<engine::UIImage>()->sprite, "ad_cake_party");
        // The reward holds for this run: the button goes as for a saved unlock.
        ASSERT_TRUE(run.until([&] { return !run.find("GoldenKnifeButton")->activeSelf(); }, 8.0));
        ASSERT_TRUE(run.untilScene("10", 20.0));
        // At least the seeded 3: failed writes must not reset the count held in memory, while a
        // round won on the way may raise it.
        EXPECT_GE(GameManager::i->winCounter, 3);
        trace = run.finish();
    }
    std::vector<std::string> told = logLines(trace, "Settings:");
    // One line for the whole run, however many writes fail in it.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(contains(told[0], data + "/settings.db")) << told[0];
    EXPECT_TRUE(contains(told[0], "database is locked")) << told[0];
    EXPECT_EQ(logLines(trace, "GoldenKnife").size(), 1u) << "the unlock says it was not saved";
    EXPECT_TRUE(eventsOf(trace, "set").empty()) << "nothing is reported as written";

    EXPECT_EQ(std::get<std::string>(storedValue(data, "GoldenKnife", true)), "");
    // The file still holds the seeded values, although the run itself went on from scene 7 to
    // scene 10.
    EXPECT_EQ(std::get<int>(storedValue(data, "Scene")), 7);
    EXPECT_EQ(std::get<int>(storedValue(data, "AdsNumber")), -5);
}

TEST(SaveFailure, AReadOnlyFileIsReadAndTheRunGoesOn) {
    const std::string data = tempDir("save");
    seedSettings(data, {{"Scene", 7}, {"Win", 12}, {"Lose", 4}});
    const std::string content = makeFlowContent({.delay = 0.3f});
    // The run happens under another user, who needs access to both directories. The data directory
    // stays writable, so it is the settings file's own mode that stops the write.
    std::filesystem::permissions(content, std::filesystem::perms::all);
    std::filesystem::permissions(data, std::filesystem::perms::all);
    std::filesystem::permissions(data + "/settings.db", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
    // Root is not bound by file modes, so under root the write would succeed and nothing would be
    // tested. The body returns its first problem as text, and an empty text means that each check
    // held.
    std::string problem = asUnprivilegedUser([&]() -> std::string {
        GameRun run({.content = content, .dataDir = data});
        if (!run.ok()) return "the run did not start";
        if (!run.untilScene("7", 10.0)) return "the saved level did not load";
        run.frame();
        if (GameManager::i->Win->text != "12" || GameManager::i->Lose->text != "4")
            return "the score panel shows " + GameManager::i->Win->text + " and " + GameManager::i->Lose->text;
        if (!run.untilScene("8", 20.0)) return "level 7 did not hand off to 8";
        Trace trace = run.finish();
        std::vector<std::string> told = logLines(trace, "Settings:");
        // SQLite's own message for this case contains "readonly", unlike the "database is locked"
        // of the test above.
        if (told.size() != 1 || !contains(told[0], "readonly")) return "told " + std::to_string(told.size()) + " lines";
        if (!eventsOf(trace, "set").empty()) return "a write is reported as done";
        return "";
    });
    EXPECT_EQ(problem, "");
    // The owner gets full rights back before the file is opened again; the count must still be the
    // seeded 12.
    std::filesystem::permissions(data + "/settings.db", std::filesystem::perms::owner_all);
    EXPECT_EQ(std::get<int>(storedValue(data, "Win")), 12);
}
