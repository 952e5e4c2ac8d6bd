// Preference store costs as the game sees them: a set on the main thread, and how long a
// change takes to become visible in the file to another reader.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Scratch directory named after the process id, so two benchmark processes running at once do not
// share a database. Each benchmark declares it before the store, so it is destroyed after the
// store and the files outlive their user.
class BenchDir {
public:
    BenchDir() {
        path_ = fs::temp_directory_path() / ("tw-bench-prefs-" + std::to_string(::getpid()));
        // Clears what an earlier run of the function left under the same name, so the store starts
        // with no old keys.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~BenchDir() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("setting." + std::to_string(i));
    return keys;
}

void BM_SetInt50Keys(benchmark::State& state) {
    BenchDir dir;
    auto store = tw::PrefStore::Open({.path = dir.File("prefs.db")});
    const auto keys = Keys(50);
    // Creates every key and waits for the flush before timing, so the loop measures updates of
    // existing keys.
    for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i));
    store->FlushAndWait();

    int value = 0;
    size_t next = 0;
    for (auto _ : state) {
        // Each set changes the stored value: key i starts at i and first receives i + 1, then 50
        // more on each later round.
        store->SetInt(keys[next], ++value);
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
    store->Close();
}
BENCHMARK(BM_SetInt50Keys)->Repetitions(10)->ReportAggregatesOnly(true);

// Reads one key through a second connection, as another process would see the file.
class Reader {
public:
    explicit Reader(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        // A read that meets a lock retries for up to a second before it gives up.
        sqlite3_busy_timeout(db_, 1000);
        sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt_, nullptr);
    }
    ~Reader() {
        // The statement belongs to the connection, so it is finalized first.
        sqlite3_finalize(stmt_);
        sqlite3_close_v2(db_);
    }
    int Value(const std::string& key) {
        sqlite3_bind_text(stmt_, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // No row and a failed step both give -1. The caller waits for values from 1 up, so -1 just
        // means polling again.
        int value = sqlite3_step(stmt_) == SQLITE_ROW ? sqlite3_column_int(stmt_, 0) : -1;
        // Ends the read, so the next call can bind again and see a newer commit.
        sqlite3_reset(stmt_);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

void BM_ChangeToCommitLatency(benchmark::State& state) {
    BenchDir dir;
    const std::string path = dir.File("prefs.db");
    auto store = tw::PrefStore::Open({.path = path});
    const auto keys = Keys(50);
    for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], 0);
    store->FlushAndWait();
    // Opened after the flush, because a read-only connection cannot create the file and the query
    // needs the prefs table to exist.
    Reader reader(path);

    std::vector<double> seconds;
    int value = 0;
    for (auto _ : state) {
        ++value;
        auto start = Clock::now();
        store->SetInt("setting.7", value);
        auto limit = start + std::chrono::seconds(5);
        // Polling adds up to one sleep, plus the read itself, to the result. A change that does
        // not show up ends the wait after about 5 s and is recorded as that long.
        while (reader.Value("setting.7") != value && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    std::sort(seconds.begin(), seconds.end());
    // With the 20 iterations set below, this is index 10, the upper of the two middle samples.
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["max_ms"] = seconds.back() * 1e3;
    store->Close();
}
BENCHMARK(BM_ChangeToCommitLatency)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
