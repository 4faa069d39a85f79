// Cost of one settings write through the store against the same upsert done with bare SQLite
// on the same journal settings. The store should stay within 1.5x of the bare write.

#include "platform/store/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string makeFolder() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/morsela-store-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return pattern;
}

void storeSetInt(benchmark::State& state) {
    std::string folder = makeFolder();
    {
        // The inner scope destroys the opened store before its folder is removed.
        auto opened = engine::SettingsStore::open(folder);
        int value = 0;
        // One key throughout, with a new value each time: the first write inserts, the later ones
        // update that row.
        for (auto _ : state) opened.store.setInt("Win", ++value);
    }
    std::filesystem::remove_all(folder);
}

void bareUpsert(benchmark::State& state) {
    std::string folder = makeFolder();
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/settings.db").c_str(), &db);
    // The table must exist before the upsert is prepared, as preparing checks its names.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, &upsert, nullptr);
    int value = 0;
    for (auto _ : state) {
        sqlite3_bind_text(upsert, 1, "Win", 3, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, ++value);
        sqlite3_step(upsert);
        // A stepped statement refuses new bindings until it is reset.
        sqlite3_reset(upsert);
    }
    // Finalized first, since sqlite3_close refuses to close while a statement remains.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(storeSetInt);
BENCHMARK(bareUpsert);
BENCHMARK_MAIN();
