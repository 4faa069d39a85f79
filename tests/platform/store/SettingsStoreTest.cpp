/*
 * Exercises the settings store from the outside: typically a test opens a store on its own folder,
 * sets values, lets the store go out of scope and opens the folder again to see what reached the
 * file. SettingsStore::open hands back a store together with a message, which names the path when
 * the file could not be used. A separate raw SQLite connection checks what the store's own reads
 * cannot show, such as column types, schema and journal mode. The bad-file and damage tests plant
 * a broken settings.db first, then look for it under a .corrupt- name.
 */
#include "platform/store/SettingsStore.h"
#include "platform/store/SettingsDatabase.h"
#include "tests/platform/store/StoreFixture.h"

#include <vector>

namespace fs = std::filesystem;
using engine::SettingsStore;
using engine::SettingValue;

namespace {

class SettingsStoreTest : public store_test::StoreFolderTest {
protected:
    // Looks at the value through a second connection, past the store's getters, which report a
    // value of the other type as 0 or "". "absent" is not a name typeof() can return, so a missing
    // row cannot be mistaken for a stored type. The key is bound up to its first NUL, so this
    // suits keys without one.
    std::string typeOf(const std::string& key) const {
        sqlite3* db = nullptr;
        sqlite3_open(dbPath().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT typeof(value) FROM settings WHERE key = ?1", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // The text is copied into a std::string here because sqlite3_finalize frees the column's
        // buffer.
        std::string type = sqlite3_step(statement) == SQLITE_ROW
                               ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                               : "absent";
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return type;
    }
};

TEST_F(SettingsStoreTest, AbsentKeysReadAsZeroAndEmpty) {
    auto opened = SettingsStore::open(folder);
    EXPECT_EQ(opened.message, "");
    EXPECT_FALSE(opened.store.isInMemory());
    EXPECT_EQ(opened.store.getInt("Win"), 0);
    EXPECT_EQ(opened.store.getString("Name"), "");
    // Checked after the reads above: asking for an absent key must not create it.
    EXPECT_FALSE(opened.store.hasKey("Win"));
}

TEST_F(SettingsStoreTest, WritesSurviveReopen) {
    {
        // The block ends this store's life, so the values checked below come from the file and not
        // from state kept in the object.
        auto opened = SettingsStore::open(folder);
        ASSERT_TRUE(opened.store.setInt("Win", 4));
        // Setting the key again replaces its value, so the reopened store must read 5 and not 4.
        ASSERT_TRUE(opened.store.setInt("Win", 5));
        ASSERT_TRUE(opened.store.setString("Name", "Ada"));
        // The smallest 32-bit int, spelled as a subtraction because the literal 2147483648 does
        // not fit in int.
        ASSERT_TRUE(opened.store.setInt("Negative", -2147483647 - 1));
    }
    auto reopened = SettingsStore::open(folder);
    EXPECT_EQ(reopened.message, "");
    EXPECT_EQ(reopened.store.getInt("Win"), 5);
    EXPECT_EQ(reopened.store.getString("Name"), "Ada");
    EXPECT_EQ(reopened.store.getInt("Negative"), -2147483647 - 1);
    EXPECT_TRUE(reopened.store.hasKey("Name"));
}

TEST_F(SettingsStoreTest, StoredTypeDecidesWhatReadsSee) {
    auto opened = SettingsStore::open(folder);
    opened.store.setInt("Count", 7);
    opened.store.setString("Label", "7");
    // Nothing is converted in either direction: the integer 7 does not read as "7", nor the text
    // "7" as 7. Both getters give what they would give for an absent key.
    EXPECT_EQ(opened.store.getString("Count"), "");
    EXPECT_EQ(opened.store.getInt("Label"), 0);
    EXPECT_EQ(typeOf("Count"), "integer");
    // The value column declares no type, so SQLite keeps what was bound. An INTEGER column would
    // turn the text "7" into the integer 7.
    EXPECT_EQ(typeOf("Label"), "text");
    // Rewriting a key with the other type changes what it holds.
    opened.store.setString("Count", "seven");
    EXPECT_EQ(opened.store.getInt("Count"), 0);
    EXPECT_EQ(opened.store.getString("Count"), "seven");
}

TEST_F(SettingsStoreTest, KeysAndValuesAreStoredVerbatim) {
    // Quotes and SQL fragments would break a statement built by joining strings; the rest covers
    // non-ASCII text and an embedded NUL. The length 10 counts 3 + 1 + 6 characters; without it
    // the last key would stop at "nul".
    const std::vector<std::string> keys = {"it's", "\"quoted\"", "x'); DROP TABLE settings; --",
                                           "",     "ключ",       std::string("nul\0inside", 10)};
    {
        auto opened = SettingsStore::open(folder);
        for (size_t i = 0; i < keys.size(); ++i) {
            // Adding 1 keeps the expected values away from 0, which is also what an absent key
            // reads as.
            ASSERT_TRUE(opened.store.setInt(keys[i], static_cast<int>(i) + 1)) << opened.store.lastError();
            // The suffix gives the same odd string a second row, so it is tried as a value as well
            // as a key.
            ASSERT_TRUE(opened.store.setString(keys[i] + "/text", keys[i]));
        }
    }
    auto reopened = SettingsStore::open(folder);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(reopened.store.getInt(keys[i]), static_cast<int>(i) + 1) << keys[i];
        EXPECT_EQ(reopened.store.getString(keys[i] + "/text"), keys[i]);
    }
    EXPECT_EQ(typeOf("it's"), "integer");
}

TEST_F(SettingsStoreTest, ObserverSeesEverySetWithItsType) {
    auto opened = SettingsStore::open(SettingsStore::inMemory);
    std::vector<std::pair<std::string, SettingValue>> seen;
    opened.store.setWriteObserver([&](const std::string& key, const SettingValue& value) { seen.emplace_back(key, value); });
    opened.store.setInt("Win", 4);
    opened.store.setString("Name", "Ada");
    // ASSERT, because the lines below index into `seen`.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "Win");
    EXPECT_EQ(seen[0].second, SettingValue(4));
    EXPECT_EQ(seen[1].first, "Name");
    EXPECT_EQ(seen[1].second, SettingValue(std::string("Ada")));
}

// Left unescaped in a URI, the ? would end the path at "/a", the # would start a fragment and %41
// would decode to A, so the name read would differ from the folder created here.
TEST_F(SettingsStoreTest, AFolderNameWithUriCharactersIsReadAsItIs) {
    // The file is first read through a file: URI, where these characters mean something.
    const std::string odd = folder + "/a?b#c%41 d&mode=rw";
    // The folder has to exist first: in a missing one the store falls back to memory and setInt
    // returns false.
    fs::create_directory(odd);
    { ASSERT_TRUE(SettingsStore::open(odd).store.setInt("Win", 4)); }
    auto reopened = SettingsStore::open(odd);
    EXPECT_EQ(reopened.message, "");
    EXPECT_EQ(reopened.store.getInt("Win"), 4);
    // Slashes stay as they are, while ?, # and % in the path become %3F, %23 and %25. The one bare
    // ? left separates the path from the query.
    EXPECT_EQ(engine::settings_db::fileUri("/x/a?b#%", "mode=ro"), "file:/x/a%3Fb%23%25?mode=ro");
}

TEST_F(SettingsStoreTest, InMemoryStoreLeavesNoFile) {
    auto opened = SettingsStore::open(SettingsStore::inMemory);
    EXPECT_TRUE(opened.store.isInMemory());
    opened.store.setInt("Win", 3);
    EXPECT_EQ(opened.store.getInt("Win"), 3);
    // The constant that asks for a memory store must not be taken for a path and created on disk.
    EXPECT_FALSE(fs::exists(SettingsStore::inMemory));
}

TEST_F(SettingsStoreTest, FileUsesWriteAheadLogAndOurSchema) {
    {
        auto opened = SettingsStore::open(folder);
        opened.store.setInt("Win", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'settings'", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // SQLite keeps the text of the CREATE TABLE statement, so even a change of spacing between the
    // columns fails here.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
    sqlite3_finalize(statement);
    // Write-ahead mode is recorded in the database file itself, so this new connection reports it
    // without having set it.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// One unusable settings.db and what the store must say about it. A row sets exactly one of `sql`
// and `bytes`.
struct BadFileCase {
    // Becomes the last part of the test name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* label;
    const char* sql;  // run on a fresh SQLite file; null to write `bytes` instead
    // Written as a C string, so the content ends at the first NUL.
    const char* bytes;
    const char* reason;  // expected inside the message
};

class SettingsBadFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

// Follows one recovery from end to end: the bad file is moved aside unchanged, the message gives
// the path, the new name and the reason, and a fresh file takes over that the next open accepts
// without a message.
TEST_P(SettingsBadFileTest, IsMovedAsideAndStoreStartsFresh) {
    const BadFileCase& badCase = GetParam();
    if (badCase.sql) {
        ASSERT_EQ(runSql(badCase.sql), "");
    } else {
        std::ofstream(dbPath(), std::ios::binary) << badCase.bytes;
        // A leftover log beside the database has to move along under the matching name; left
        // behind, it would sit next to a new settings.db it does not belong to.
        std::ofstream(dbPath() + "-wal", std::ios::binary) << "old wal";
    }
    // Read before open, which moves the file away from this path.
    const std::string original = store_test::readBytes(dbPath());

    auto opened = SettingsStore::open(folder);
    std::vector<std::string> aside = asideFiles();
    // The names come sorted, and a name sorts before the same name with "-wal" added, so aside[0]
    // is the database itself.
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(opened.message.find(dbPath()), std::string::npos) << opened.message;
    EXPECT_NE(opened.message.find(aside[0]), std::string::npos) << opened.message;
    EXPECT_NE(opened.message.find(badCase.reason), std::string::npos) << opened.message;
    // A write made before the file is judged shows up here; switching it to write-ahead logging,
    // for one, changes its header.
    EXPECT_EQ(store_test::readBytes(folder + "/" + aside[0]), original) << "moved aside as it was";
    if (!badCase.sql) {
        ASSERT_EQ(aside.size(), 2u);
        EXPECT_EQ(aside[1], aside[0] + "-wal");
    }

    EXPECT_FALSE(opened.store.isInMemory());
    EXPECT_FALSE(opened.store.hasKey("key"));
    ASSERT_TRUE(opened.store.setInt("Win", 2));
    // An empty message on this second open shows that the replacement file passes the same checks
    // and recovery does not repeat.
    auto reopened = SettingsStore::open(folder);
    EXPECT_EQ(reopened.message, "");
    EXPECT_EQ(reopened.store.getInt("Win"), 2);
}

// The first case is no database at all, while the other three are valid SQLite files that are
// still refused. KeyNotPrimary has the right column names, but without the primary key it could
// hold the same key twice. OtherProgram has no settings table, hence its different reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsBadFileTest,
    ::testing::Values(
        BadFileCase{"NotSqlite", nullptr, "this is a text file, not a database, and it is long enough to matter",
                    "not a database"},
        BadFileCase{"OtherColumns", "CREATE TABLE settings(name TEXT, amount REAL, extra BLOB)", nullptr, "another shape"},
        BadFileCase{"KeyNotPrimary", "CREATE TABLE settings(key TEXT NOT NULL, value NOT NULL)", nullptr, "another shape"},
        BadFileCase{"OtherProgram", "CREATE TABLE scores(player TEXT, points INTEGER)", nullptr, "other tables"}),
    [](const auto& test) { return std::string(test.param.label); });

// A file of ours whose pages are overwritten with noise, or cut short, from a byte offset on.
struct DamageCase {
    const char* label;
    bool truncate;
    // Offset where the noise starts, or the new file size when `truncate` is set.
    std::uintmax_t at;
};

class SettingsDamageTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsDamageTest, IsMovedAsideAsItWas) {
    {
        auto opened = SettingsStore::open(folder);
        // 400 values of 200 characters make 80,000 bytes, well past the furthest damage, so noise
        // and cuts hit real content.
        for (int i = 0; i < 400; ++i) opened.store.setString("key" + std::to_string(i), std::string(200, 'x'));
    }
    if (GetParam().truncate) {
        fs::resize_file(dbPath(), GetParam().at);
    } else {
        // `in` together with `out` keeps the existing content; `out` alone would empty the file on
        // opening.
        std::fstream file(dbPath(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(GetParam().at));
        // Since 37 is odd, the pattern runs through all 256 byte values before it repeats, and it
        // is the same on every run. From offset 4096 it covers bytes 4096 to 12287.
        for (int i = 0; i < 8192; ++i) file.put(static_cast<char>(i * 37 + 11));
    }
    auto damagedSize = fs::file_size(dbPath());
    auto opened = SettingsStore::open(folder);
    std::vector<std::string> aside = asideFiles();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(fs::file_size(folder + "/" + aside[0]), damagedSize);
    EXPECT_NE(opened.message.find("moved it to"), std::string::npos) << opened.message;
    // key1 was written to the old file, so its absence shows that the new store starts empty and
    // carries nothing over.
    EXPECT_FALSE(opened.store.hasKey("key1"));
}

// SQLite's file header takes the first 100 bytes. Noise from 4096 leaves it intact, a cut at 50
// splits it, a cut at 100 keeps it with nothing behind it, and 6000 ends the file within the data.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsDamageTest,
                         ::testing::Values(DamageCase{"NoisePages", false, 4096}, DamageCase{"CutInTheMiddle", true, 6000},
                                           DamageCase{"CutInTheHeader", true, 50}, DamageCase{"HeaderOnly", true, 100}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(SettingsStoreTest, UnusableFolderFallsBackToMemoryWithMessage) {
    auto opened = SettingsStore::open(folder + "/no/such/folder");
    EXPECT_TRUE(opened.store.isInMemory());
    EXPECT_NE(opened.message.find(folder + "/no/such/folder/settings.db"), std::string::npos) << opened.message;
    // A store opened in memory on request returns true here. In the fallback, false tells the
    // caller that the value will not be kept, although getInt still reads it back.
    EXPECT_FALSE(opened.store.setInt("Win", 1)) << "nothing is saved";
    EXPECT_EQ(opened.store.getInt("Win"), 1);
}

TEST(SettingsAsideName, AvoidsNamesAlreadyTaken) {
    char pattern[] = "/tmp/morsela-aside-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string path = std::string(pattern) + "/settings.db";
    EXPECT_EQ(engine::settings_db::asideName(path, 100), path + ".corrupt-100");
    std::ofstream(path + ".corrupt-100") << "x";
    // With the plain name taken, the same number gets a counter that starts at 2.
    EXPECT_EQ(engine::settings_db::asideName(path, 100), path + ".corrupt-100-2");
    fs::remove_all(pattern);
}

}  // namespace

TEST(SettingsStore, AReadOverrideReadsUntilTheFirstWriteAndStoresNothingAndKeysListsEverything) {
    engine::SettingsOpenResult opened = SettingsStore::open(SettingsStore::inMemory);
    SettingsStore& store = opened.store;
    store.setInt("Win", 3);
    store.setString("Name", "Ada");
    store.setReadOverride("PopIt", 2);
    store.setReadOverride("Win", 9);
    EXPECT_EQ(store.getInt("PopIt"), 2);
    EXPECT_TRUE(store.hasKey("PopIt"));
    EXPECT_EQ(store.getInt("Win"), 9) << "over a stored value too";
    // Stored and overridden keys are merged and sorted, and Win, which is both, is listed once.
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"Name", "PopIt", "Win"}));
    std::vector<std::string> written;
    // Installed at this point, so the earlier sets of Win and Name do not appear in `written`.
    store.setWriteObserver([&](const std::string& key, const SettingValue&) { written.push_back(key); });
    EXPECT_TRUE(store.setInt("PopIt", 3));
    EXPECT_EQ(store.getInt("PopIt"), 3) << "the write ends the override";
    // The stored value is still 3; ending the PopIt override leaves the one on Win in force.
    EXPECT_EQ(store.getInt("Win"), 9) << "other overrides hold";
    EXPECT_EQ(written, (std::vector<std::string>{"PopIt"})) << "an override is never written";
}

// What a frame-by-frame reader of a setting waits for: every set and override moves the
// revision, held or committed, and nothing else does.
TEST_F(SettingsStoreTest, EverySetAndOverrideMovesTheRevisionAndReadsDoNot) {
    auto opened = SettingsStore::open(folder);
    SettingsStore& store = opened.store;
    // Later checks count from this value, so the test does not depend on where a newly opened
    // store starts.
    const std::uint64_t start = store.revision();
    EXPECT_EQ(store.getInt("Win"), 0);
    EXPECT_EQ(store.getString("Name"), "");
    EXPECT_FALSE(store.hasKey("Win"));
    EXPECT_EQ(store.keys().size(), 0u);
    EXPECT_EQ(store.revision(), start) << "reads change nothing";
    store.setInt("Win", 1);
    EXPECT_EQ(store.revision(), start + 1);
    store.setInt("Win", 1);
    EXPECT_EQ(store.revision(), start + 2) << "a write of the same value counts too";
    store.setString("Name", "Ada");
    EXPECT_EQ(store.revision(), start + 3);
    store.setReadOverride("PopIt", 2);
    EXPECT_EQ(store.revision(), start + 4);
    EXPECT_EQ(store.getInt("PopIt"), 2);
    EXPECT_EQ(store.revision(), start + 4);
}
