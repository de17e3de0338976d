// Preference store costs on a real file: durable writes, reads, and opening.
// Set INKWAY_BENCH_DIR to measure on a particular disk; the default is the
// system temp folder (a tmpfs there would hide the cost of fsync).
//
// The Raw* cases run the store's upsert directly on SQLite to compare the two
// durable journal modes: WAL (what the store uses) and the rollback journal.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/preference_store.h"

namespace {

constexpr int kWrites = 10000;
// A game's worth of distinct keys, written in turn like coin and level updates.
constexpr int kKeys = 32;

class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("INKWAY_BENCH_DIR");
        std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
        std::string pattern = (root / "inkway-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string KeyFor(int64_t i) { return "key" + std::to_string(i % kKeys); }

void BM_StoreSetInt(benchmark::State& state) {
    ScratchDir dir;
    auto store = engine::PreferenceStore::Open(dir.path());
    if (!store->isPersistent()) state.SkipWithError("store is not persistent");
    int64_t i = 0;
    for (auto _ : state) {
        store->SetInt(KeyFor(i), static_cast<int32_t>(i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

void BM_StoreGetInt(benchmark::State& state) {
    ScratchDir dir;
    auto store = engine::PreferenceStore::Open(dir.path());
    for (int k = 0; k < kKeys; ++k) store->SetInt(KeyFor(k), k);
    int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(KeyFor(i++), 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetInt)->Unit(benchmark::kMicrosecond);

void BM_StoreGetString(benchmark::State& state) {
    ScratchDir dir;
    auto store = engine::PreferenceStore::Open(dir.path());
    const std::string entry(120, 'j');  // about one cross-promotion entry
    for (int k = 0; k < kKeys; ++k) store->SetString(KeyFor(k), entry);
    int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->GetString(KeyFor(i++), ""));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetString)->Unit(benchmark::kMicrosecond);

// Start-up cost: open an existing file with a few hundred keys, including the
// integrity check.
void BM_StoreOpen(benchmark::State& state) {
    ScratchDir dir;
    {
        auto store = engine::PreferenceStore::Open(dir.path());
        for (int k = 0; k < 300; ++k) store->SetInt("key" + std::to_string(k), k);
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine::PreferenceStore::Open(dir.path()));
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMicrosecond);

// The store's upsert on a bare connection in the given journal mode, with
// synchronous=FULL so each write is durable on return.
void RawDurableWrites(benchmark::State& state, const char* journalMode) {
    ScratchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "raw.sqlite3").c_str(), &db);
    std::string setup = std::string("PRAGMA journal_mode = ") + journalMode +
                        "; PRAGMA synchronous = FULL;"
                        "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)";
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, type, value) VALUES(?1, 'int', ?2) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                           "value = excluded.value",
                           -1, &upsert, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    int64_t i = 0;
    for (auto _ : state) {
        std::string key = KeyFor(i);
        sqlite3_bind_text(upsert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsert, 2, i++);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(upsert);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

void BM_RawWalFull(benchmark::State& state) { RawDurableWrites(state, "WAL"); }
BENCHMARK(BM_RawWalFull)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

void BM_RawRollbackFull(benchmark::State& state) { RawDurableWrites(state, "DELETE"); }
BENCHMARK(BM_RawRollbackFull)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
