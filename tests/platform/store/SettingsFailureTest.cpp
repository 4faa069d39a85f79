// The settings store when the file is not what it should be: read-only, locked by another
// connection, not a regular file, or a database of another program.
#include "platform/store/SettingsStore.h"
#include "tests/platform/store/StoreFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <vector>

namespace {

using engine::SettingsStore;
using engine::SettingValue;
using store_test::StoreFolderTest;
namespace fs = std::filesystem;

// What a store told through its problem observer.
struct Told {
    // One entry for each report, so its size tells how often the store spoke up.
    std::vector<std::string> lines;
    // The observer holds a pointer to this object, so a Told must stay at its address while the
    // store can still report.
    void attach(SettingsStore& store) {
        store.setProblemObserver([this](const std::string& line) { lines.push_back(line); });
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --- A file that can be read but not written ------------------------------------------------

struct ReadOnlyCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and hold
    // only letters, digits or underscores.
    const char* label;
    fs::perms filePerms;
    fs::perms folderPerms;
};

class SettingsReadOnlyTest : public StoreFolderTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// Saves two values, takes the right to write away, then uses the store as a user bound by the
// permissions. Writes must fail yet be visible to reads in the same run, and the folder must end
// up as it began.
TEST_P(SettingsReadOnlyTest, ProgressIsReadAndWritesAreHeldForTheRunAndToldOnce) {
    {
        // The block closes this store before the bytes are read and the permissions change, so the
        // snapshot shows a file at rest.
        auto opened = SettingsStore::open(folder);
        ASSERT_TRUE(opened.store.setInt("Win", 4));
        ASSERT_TRUE(opened.store.setString("Name", "Ada"));
    }
    const std::string before = store_test::readBytes(dbPath());
    const std::vector<std::string> filesBefore = filesInFolder();
    fs::permissions(dbPath(), GetParam().filePerms);
    fs::permissions(folder, GetParam().folderPerms);

    const std::string path = dbPath();
    // Root passes over permission bits, so these steps run as an ordinary user. The lambda uses no
    // test macros: it returns words for the first thing that went wrong, or an empty string, and
    // the check after it compares that.
    std::string problem = morsela::testing::asUnprivilegedUser([&]() -> std::string {
        auto opened = SettingsStore::open(folder);
        SettingsStore& store = opened.store;
        Told told;
        told.attach(store);
        // Opening must succeed in silence: a file that can be read is no problem until something
        // is written.
        if (!opened.message.empty()) return "open said: " + opened.message;
        if (store.getInt("Win") != 4 || store.getString("Name") != "Ada") return "the saved progress was not read";
        if (store.setInt("Win", 5)) return "a write to a read-only file reported success";
        // Both calls are made when all is well, since the first has to return false before the
        // second is tried.
        if (store.setInt("Win", 6) || store.setString("Fresh", "yes")) return "a later write reported success";
        // The last value set wins (6, not 5), and a key that was never in the file counts as
        // present.
        if (store.getInt("Win") != 6 || store.getString("Fresh") != "yes" || !store.hasKey("Fresh"))
            return "reads do not return what was set this run";
        // Three writes failed, but the store tells of the trouble once and not for each write.
        if (told.lines.size() != 1) return "told " + std::to_string(told.lines.size()) + " lines, not 1";
        // "readonly" is SQLite's own spelling in its error text.
        if (!contains(told.lines[0], path) || !contains(told.lines[0], "readonly")) return "told: " + told.lines[0];
        return "";
    });
    EXPECT_EQ(problem, "");
    // Only the folder is opened up again; the file can be read by everyone in all three cases, so
    // its mode may stay.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(filesInFolder(), filesBefore) << "no -wal or -shm is left behind";
    EXPECT_EQ(store_test::readBytes(dbPath()), before);
}

// A file that may be written still can't be changed in a read-only folder, because SQLite has to
// create its journal files beside it. The folders keep their execute bits, without which the file
// inside could not be reached at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReadOnlyTest,
    ::testing::Values(ReadOnlyCase{"ReadOnlyFile", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                   fs::perms::all},
                      ReadOnlyCase{"ReadOnlyFolder",
                                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
                                   fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec},
                      ReadOnlyCase{"Both", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                   fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec}),
    [](const auto& test) { return std::string(test.param.label); });

// --- A database another connection holds locked ---------------------------------------------

TEST_F(StoreFolderTest, ALockedDatabaseFailsAWriteQuicklyHoldsItAndSavesItOnceTheLockIsGone) {
    auto opened = SettingsStore::open(folder);
    SettingsStore& store = opened.store;
    Told told;
    told.attach(store);
    std::vector<std::pair<std::string, SettingValue>> written;
    // Records what the store reports as written, so held and saved values can be told apart by
    // count.
    store.setWriteObserver([&](const std::string& key, const SettingValue& value) { written.emplace_back(key, value); });
    // Leaves one entry in written and makes sure the settings table exists for the other
    // connection's insert.
    ASSERT_TRUE(store.setInt("Win", 1));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until COMMIT, so each write by the
    // store in between meets a locked database.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('Other', 7)", nullptr, nullptr, nullptr),
              SQLITE_OK);

    auto started = std::chrono::steady_clock::now();
    const std::uint64_t revision = store.revision();
    EXPECT_FALSE(store.setInt("Win", 2));
    EXPECT_FALSE(store.setString("Name", "Ada"));
    // Two held writes, so two steps, even though neither has reached the file.
    EXPECT_EQ(store.revision(), revision + 2) << "a held write changes what reads see, as a committed one does";
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The old two-second busy wait could never come in under this.
    EXPECT_LT(waited, 1.5);
    EXPECT_EQ(store.getInt("Win"), 2);
    EXPECT_EQ(store.getString("Name"), "Ada");
    // Both writes met the lock, but one line covers them.
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_TRUE(contains(told.lines[0], dbPath())) << told.lines[0];
    EXPECT_TRUE(contains(told.lines[0], "database is locked")) << told.lines[0];
    // The one entry is Win = 1 from before the lock.
    EXPECT_EQ(written.size(), 1u) << "a held value is not reported as written";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The first write after the lock is gone takes the two held values along with it.
    EXPECT_TRUE(store.setInt("Lose", 3));
    // The second line tells that the trouble is over; there must be one again, not one per saved
    // value.
    ASSERT_EQ(told.lines.size(), 2u);
    EXPECT_TRUE(contains(told.lines[1], dbPath())) << told.lines[1];
    // One from before the lock, the two held ones and Lose, which comes last because the held
    // values are saved ahead of it.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[3], (std::pair<std::string, SettingValue>("Lose", 3)));

    // Another store reads from the file, so values held only in the first store's memory would not
    // show up here.
    auto reopened = SettingsStore::open(folder);
    EXPECT_EQ(reopened.store.getInt("Win"), 2);
    EXPECT_EQ(reopened.store.getString("Name"), "Ada");
    EXPECT_EQ(reopened.store.getInt("Lose"), 3);
    // The other connection's row must survive the late saving of the held values.
    EXPECT_EQ(reopened.store.getInt("Other"), 7);
}

// --- Something other than a regular file at the settings path -------------------------------

struct NotAFileCase {
    const char* label;
    const char* name;  // made at this name in the folder
    enum Kind { fifo, deviceLink, directory } kind;
    bool movedAside;  // a directory is a damaged settings file; a FIFO or device is refused
};

class SettingsNotAFileTest : public StoreFolderTest, public ::testing::WithParamInterface<NotAFileCase> {};

// Puts something odd at the path of the database or of one of its companions and opens the store.
// A directory is moved out of the way and replaced by a working database; a FIFO or device stays
// put and the store falls back to memory.
TEST_P(SettingsNotAFileTest, IsRefusedInOneLineWithoutBlocking) {
    const NotAFileCase& c = GetParam();
    const std::string made = folder + "/" + c.name;
    // A companion file is odd next to a good database of ours.
    if (made != dbPath()) { ASSERT_EQ(runSql("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)"), ""); }
    // Opening a FIFO waits until someone opens its other end, and nobody does here, so the store
    // has to look at the kind of file before it opens it.
    if (c.kind == NotAFileCase::fifo) { ASSERT_EQ(mkfifo(made.c_str(), 0666), 0); }
    if (c.kind == NotAFileCase::deviceLink) fs::create_symlink("/dev/zero", made);
    if (c.kind == NotAFileCase::directory) fs::create_directory(made);

    alarm(60);  // a blocking open would hang the test for ever; this ends it as a failure
    auto opened = SettingsStore::open(folder);
    // Cancels the timer, which would otherwise end the whole test process later on.
    alarm(0);
    EXPECT_TRUE(contains(opened.message, made)) << opened.message;
    EXPECT_EQ(opened.message.find('\n'), std::string::npos);
    if (c.movedAside) {
        EXPECT_FALSE(opened.store.isInMemory());
        ASSERT_EQ(asideFiles().size(), 1u);
        EXPECT_TRUE(fs::is_directory(folder + "/" + asideFiles()[0]));
        EXPECT_TRUE(opened.store.setInt("Win", 1));
        // The checks below are for what is refused, where nothing is moved and nothing is saved.
        return;
    }
    EXPECT_TRUE(contains(opened.message, "not a regular file")) << opened.message;
    EXPECT_TRUE(opened.store.isInMemory());
    EXPECT_TRUE(asideFiles().empty());
    // symlink_status looks at the link itself; a plain exists would follow it to /dev/zero and so
    // say nothing about a link that was replaced.
    EXPECT_TRUE(fs::exists(fs::symlink_status(made))) << "what is not ours stays where it is";
    // The write reports false because it won't last, yet the value can be read back for the rest
    // of the run.
    EXPECT_FALSE(opened.store.setInt("Win", 3)) << "nothing is saved";
    EXPECT_EQ(opened.store.getInt("Win"), 3);
}

// The -wal and -shm names are the companions SQLite opens beside a database in WAL mode, so a FIFO
// there could block even when settings.db itself is good.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsNotAFileTest,
                         ::testing::Values(NotAFileCase{"Fifo", "settings.db", NotAFileCase::fifo, false},
                                           NotAFileCase{"FifoAsWal", "settings.db-wal", NotAFileCase::fifo, false},
                                           NotAFileCase{"FifoAsShm", "settings.db-shm", NotAFileCase::fifo, false},
                                           NotAFileCase{"DeviceLink", "settings.db", NotAFileCase::deviceLink, false},
                                           NotAFileCase{"Directory", "settings.db", NotAFileCase::directory, true}),
                         [](const auto& test) { return std::string(test.param.label); });

// --- A database of another program ----------------------------------------------------------

struct ForeignCase {
    const char* label;
    const char* sql;
};

class SettingsForeignTest : public StoreFolderTest, public ::testing::WithParamInterface<ForeignCase> {};

// The foreign file must be kept exactly as it was under another name, while the store starts
// afresh at the old path.
TEST_P(SettingsForeignTest, IsMovedAsideByteForByteWithNothingAddedToIt) {
    ASSERT_EQ(runSql(GetParam().sql), "");
    // The starting point must be one file alone, or the count of files moved aside would prove
    // nothing.
    ASSERT_EQ(filesInFolder(), std::vector<std::string>{"settings.db"});
    const std::string original = store_test::readBytes(dbPath());

    auto opened = SettingsStore::open(folder);
    std::vector<std::string> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u) << "the file alone, with no -wal or -shm made for it";
    EXPECT_EQ(store_test::readBytes(folder + "/" + aside[0]), original);
    EXPECT_TRUE(contains(opened.message, aside[0])) << opened.message;
    EXPECT_TRUE(opened.store.setInt("Win", 1));
}

// OtherShape has a table with the right name but other columns, so the name alone must not make it
// ours. The WAL case matters because the mode is stored in the file: merely reading it with SQLite
// can create -wal and -shm beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsForeignTest,
    ::testing::Values(
        ForeignCase{"OtherTables", "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)"},
        ForeignCase{"OtherShape", "CREATE TABLE settings(name TEXT, amount REAL)"},
        ForeignCase{"OtherTablesInWalMode", "PRAGMA journal_mode=WAL; CREATE TABLE scores(player TEXT, points INTEGER)"}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
