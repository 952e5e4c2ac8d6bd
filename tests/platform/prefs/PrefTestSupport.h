#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/PrefStore.h"

namespace tw::test {

namespace fs = std::filesystem;

// A unique folder under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device random;
        path_ = fs::temp_directory_path() /
                ("tw-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have left a folder read-only.
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A plain SQLite connection, the way a tester or a second process sees the file.
class RawDb {
public:
    explicit RawDb(const fs::path& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
        sqlite3_busy_timeout(db_, 2000);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
        sqlite3_free(error);
    }

    // Every row, each column as text ("NULL" for null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return rows;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.push_back(text ? std::string(text, sqlite3_column_bytes(stmt, c)) : "NULL");
            }
        }
        if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        return rows;
    }

    // The first column of the first row, or "" when there is none.
    std::string One(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
    }

private:
    sqlite3* db_ = nullptr;
};

// Polls until the condition holds or the deadline passes; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A steady clock that moves only when the test moves it; the writer thread may read it.
class FakeSteadyClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    void Advance(std::chrono::steady_clock::duration time) { ticks_ += time.count(); }
    TimePoint Now() const { return TimePoint(std::chrono::steady_clock::duration(ticks_.load())); }

private:
    std::atomic<std::chrono::steady_clock::rep> ticks_{0};
};

// Runs each test of a fixture with either writer. The store's delays run on a fake steady
// clock, and Pass and Eventually let them pass alike for a writer thread and a pumped one.
class WriterTest : public ::testing::TestWithParam<PrefStore::Writer> {
protected:
    bool Inline() const { return GetParam() == PrefStore::Writer::Inline; }

    std::unique_ptr<PrefStore> OpenStore(PrefStore::Options options) {
        options.writer = GetParam();
        options.now = [this] { return clock_.Now(); };
        return PrefStore::Open(options);
    }

    // Lets `time` pass on the store's clock; a pumped writer then gets its frame.
    void Pass(PrefStore& store, std::chrono::milliseconds time) {
        clock_.Advance(time);
        if (Inline()) store.Pump();
    }

    // Whether the condition holds once the writer has done what is due: after one more frame
    // for a pumped writer, within a few seconds for a thread.
    bool Eventually(PrefStore& store, const std::function<bool()>& condition) {
        if (!Inline()) return WaitUntil(condition);
        store.Pump();
        return condition();
    }

    FakeSteadyClock clock_;
};

inline std::string WriterName(const ::testing::TestParamInfo<PrefStore::Writer>& info) {
    return info.param == PrefStore::Writer::Inline ? "Inline" : "Background";
}

// For INSTANTIATE_TEST_SUITE_P(Writers, Fixture, EachWriter(), WriterName).
inline auto EachWriter() {
    return ::testing::Values(PrefStore::Writer::Background, PrefStore::Writer::Inline);
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

}  // namespace tw::test

namespace tw {

// So a failing test names its writer rather than its bytes.
inline void PrintTo(PrefStore::Writer writer, std::ostream* out) {
    *out << (writer == PrefStore::Writer::Inline ? "Inline" : "Background");
}

}  // namespace tw
