#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/FaultyVfs.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefTestSupport.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using test::fs::path;
using Entries = std::vector<std::pair<std::string, PrefStore::Value>>;

// Progress saved by a normal store and closed. With `killed` the last save (CurrentLevel 199)
// is only in the -wal beside its -shm, as a run killed before any checkpoint leaves it.
void SaveProgress(const path& db, bool killed = false) {
    {
        auto store = PrefStore::Open({.path = db.string()});
        store->SetInt("LevelsPassedCount", 200);
        store->SetInt("Coins", 1907);
        store->SetInt("CurrentLevel", killed ? 198 : 199);
    }
    if (!killed) return;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE prefs SET value = 199 WHERE key = 'CurrentLevel'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(raw);
    EXPECT_TRUE(test::fs::exists(db.string() + "-wal"));
}

const Entries kSaved = {{"Coins", 1907}, {"CurrentLevel", 199}, {"LevelsPassedCount", 200}};
// The saved progress with this run's few counters on top.
const Entries kSavedAndRun = {
    {"Coins", 1957}, {"CurrentLevel", 199}, {"LevelsPassedCount", 200}, {"SessionsCount", 3}};

void PlayARun(PrefStore& store) {
    store.SetInt("Coins", 1957);
    store.SetInt("SessionsCount", 3);
}

// What a store opened afresh on the file reads.
Entries Reopened(const path& db) {
    return PrefStore::Open({.path = db.string()})->Entries();
}

// The file and its -wal byte for byte; the -shm is SQLite's scratch memory, so it is left out.
std::string Bytes(const path& db) {
    return test::ReadFile(db) + "|" + test::ReadFile(db.string() + "-wal");
}

class PrefFaultTest : public test::WriterTest {
protected:
    std::unique_ptr<PrefStore> Open(const path& db) {
        return OpenStore({.path = db.string(), .commitDelay = 5ms, .retryDelay = 20ms});
    }

    test::FaultyVfs vfs_;  // first in, last out: every connection closes before it goes
    test::TempDir dir_;
    path db_ = dir_ / "prefs.db";
    test::LogCapture log_;
};

// How the last run left the file, and what the store can make of it in a read-only folder.
struct LastRun {
    const char* name;
    bool killed;
    bool readable;  // a WAL file is readable there only when its -wal and -shm exist
    const char* problem;
};

const LastRun kLastRuns[] = {
    {"closed by the game", false, false, "the folder is read-only"},
    {"killed after its last save", true, true, "the save file is read-only"},
};

TEST_P(PrefFaultTest, ReadOnlyFolderAtStartLosesNoProgressAndSavesTheRunOnceWritable) {
    for (const LastRun& last : kLastRuns) {
        SCOPED_TRACE(last.name);
        test::TempDir dir;
        const path db = dir / "prefs.db";
        SaveProgress(db, last.killed);
        const std::string bytes = Bytes(db);
        log_.Clear();

        vfs_.readOnlyFolder = true;
        auto store = Open(db);
        EXPECT_EQ(store->Loaded(), last.readable);
        EXPECT_EQ(store->SaveProblem(), last.problem);
        EXPECT_EQ(store->GetInt("CurrentLevel"), last.readable ? 199 : 0);
        PlayARun(*store);
        EXPECT_FALSE(store->FlushAndWait());
        EXPECT_EQ(store->SaveProblem(), last.problem);
        EXPECT_EQ(Bytes(db), bytes);

        vfs_.readOnlyFolder = false;
        EXPECT_TRUE(store->FlushAndWait());
        EXPECT_EQ(store->SaveProblem(), "");
        EXPECT_EQ(store->Entries(), kSavedAndRun);
        store.reset();
        EXPECT_EQ(Reopened(db), kSavedAndRun);
        EXPECT_EQ(log_.Errors().size(), 1u);  // one line for the trouble, not one per retry
    }
}

TEST_P(PrefFaultTest, ReadOnlyFileKeepsChangesInMemoryUntilWritable) {
    SaveProgress(db_);
    const std::string bytes = Bytes(db_);
    log_.Clear();

    vfs_.readOnlyFiles = true;
    auto store = Open(db_);
    EXPECT_EQ(store->Entries(), kSaved);
    EXPECT_EQ(store->SaveProblem(), "the save file is read-only");
    PlayARun(*store);
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_EQ(store->Entries(), kSavedAndRun);
    EXPECT_EQ(Bytes(db_), bytes);
    ASSERT_EQ(log_.Errors().size(), 1u);  // one line for the trouble, not one per retry
    EXPECT_NE(log_.Errors()[0].find("read-only"), std::string::npos) << log_.Errors()[0];

    vfs_.readOnlyFiles = false;
    EXPECT_TRUE(store->FlushAndWait());
    EXPECT_EQ(store->SaveProblem(), "");
    store.reset();
    EXPECT_EQ(Reopened(db_), kSavedAndRun);
    EXPECT_EQ(log_.Errors().size(), 1u);
}

TEST_P(PrefFaultTest, FullDiskMidRunKeepsTheLastCommitSoundAndSavesOnceThereIsRoom) {
    SaveProgress(db_);
    auto store = Open(db_);
    ASSERT_EQ(store->Entries(), kSaved);

    vfs_.diskFull = true;
    PlayARun(*store);
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_EQ(store->SaveProblem(), "the disk is full");
    {
        test::RawDb reader(db_);
        EXPECT_EQ(reader.One("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(reader.One("SELECT value FROM prefs WHERE key = 'Coins'"), "1907");
    }
    EXPECT_EQ(Reopened(db_), kSaved);

    vfs_.diskFull = false;
    // The writer retries by itself once the retry delay has passed.
    test::RawDb reader(db_);
    Pass(*store, 20ms);
    EXPECT_TRUE(Eventually(*store, [&] {
        return reader.One("SELECT value FROM prefs WHERE key = 'Coins'") == "1957";
    }));
    EXPECT_TRUE(store->FlushAndWait());
    EXPECT_EQ(store->SaveProblem(), "");
    store.reset();
    EXPECT_EQ(reader.One("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Reopened(db_), kSavedAndRun);
    EXPECT_EQ(log_.Errors().size(), 1u);
}

TEST_P(PrefFaultTest, ReadsFailingAtStartWriteNothingThenTheFileIsReadAndMerged) {
    SaveProgress(db_);
    const std::string bytes = Bytes(db_);

    vfs_.failReads = true;
    auto store = Open(db_);
    EXPECT_FALSE(store->Loaded());
    EXPECT_NE(store->SaveProblem(), "");
    EXPECT_FALSE(store->HasKey("LevelsPassedCount"));
    PlayARun(*store);
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_FALSE(store->Loaded());
    EXPECT_EQ(Bytes(db_), bytes);

    vfs_.failReads = false;
    // The writer retries the read by itself; the file fills the keys this run did not set.
    Pass(*store, 20ms);
    ASSERT_TRUE(Eventually(*store, [&] { return store->Loaded(); }));
    EXPECT_TRUE(store->FlushAndWait());
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_EQ(store->Entries(), kSavedAndRun);
    store.reset();
    EXPECT_EQ(Reopened(db_), kSavedAndRun);
    EXPECT_EQ(log_.Errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Writers, PrefFaultTest, test::EachWriter(), test::WriterName);

}  // namespace
}  // namespace tw
