/*
 * Runs the store against real SQLite files and checks what reaches the disk, when it gets there,
 * and what becomes of a file that is locked, damaged, foreign or too new. Each test opens a store
 * through the fixture, changes values, and looks at the file through a second raw connection or
 * byte for byte. Time moves when a test calls Pass, and Eventually waits for work the writer does
 * on its own. Most tests also count the logged errors, since one trouble must give one line
 * however often it is retried. Stores are closed with reset() before the final look at the file,
 * so that whatever closing writes is included.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefTestSupport.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using test::RawDb;
using test::TempDir;
using Rows = std::vector<std::vector<std::string>>;

// Gives each test its own folder, database path and log capture. Members are built in the order
// they are declared, and db_ is made from dir_, so dir_ has to stay above it.
class PrefFileTest : public test::WriterTest {
protected:
    std::unique_ptr<PrefStore> Open(std::chrono::milliseconds commitDelay = 20ms,
                                    std::chrono::milliseconds retryDelay = 50ms) {
        return OpenStore(
            {.path = db_.string(), .commitDelay = commitDelay, .retryDelay = retryDelay});
    }
    // Counts log lines of any level, not just errors, that contain the fragment. A line holding it
    // twice still counts once.
    size_t Count(const std::string& fragment) const {
        auto lines = log_.Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.text.find(fragment) != std::string::npos;
        });
    }

    TempDir dir_;
    test::fs::path db_ = dir_ / "prefs.db";
    test::LogCapture log_;
};

TEST_P(PrefFileTest, FileHoldsTypedRowsAndChangesReachItWithoutAFlush) {
    auto store = Open();
    store->SetInt("coins", 7);
    store->SetString("name", "Ada");
    ASSERT_TRUE(store->FlushAndWait());

    RawDb raw(db_);
    EXPECT_EQ(raw.Rows("SELECT key, typeof(value), value FROM prefs ORDER BY key"),
              (Rows{{"coins", "integer", "7"}, {"name", "text", "Ada"}}));
    EXPECT_EQ(raw.One("PRAGMA user_version"), "1");
    EXPECT_EQ(raw.One("PRAGMA journal_mode"), "wal");
    // The value column has no declared type, so SQLite applies no conversion to what is stored
    // there. That is what lets integers and text share the column: with an INTEGER column the
    // string "7" would come back as a number.
    EXPECT_EQ(raw.One("SELECT type FROM pragma_table_info('prefs') WHERE name = 'value'"), "");

    store->SetInt("coins", 8);
    store->DeleteKey("name");
    // The fixture's default commit delay is 20 ms. After 19 ms the file must still show the old
    // rows, and the next 1 ms makes the batch due.
    Pass(*store, 19ms);
    EXPECT_EQ(raw.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (Rows{{"coins", "7"}, {"name", "Ada"}}));
    Pass(*store, 1ms);
    EXPECT_TRUE(Eventually(*store, [&] {
        return raw.Rows("SELECT key, value FROM prefs") == Rows{{"coins", "8"}};
    }));
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_P(PrefFileTest, ChangesWithinTheDelayShareOneCommit) {
    // With an hour's delay nothing is due by itself during the test, so the Flush below is what
    // brings the commit.
    auto store = Open(std::chrono::hours(1));
    RawDb raw(db_);
    // Works out how many page images the -wal holds. The file is a 32-byte header followed by
    // frames of a 24-byte header and one page each, so with 4096-byte pages ten frames make 32 +
    // 10 * 4120 = 41232 bytes, and (41232 - 32) / 4120 gives 10 again.
    const auto walFrames = [&] {
        long pageSize = std::stol(raw.One("PRAGMA page_size"));
        return (test::fs::file_size(db_.string() + "-wal") - 32) / (24 + pageSize);
    };
    // Opening the store may already have put frames in the log, so only the growth from here on is
    // measured.
    auto before = walFrames();

    for (int i = 0; i < 200; ++i) store->SetInt("key" + std::to_string(i), i);
    // Sets the 100 even keys a second time, which makes 300 changes for 200 rows. Only the later
    // value may reach the file: key10 is first 10, then -10.
    for (int i = 0; i < 200; i += 2) store->SetInt("key" + std::to_string(i), -i);
    EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), "0");  // the hour has not passed

    store->Flush();
    ASSERT_TRUE(Eventually(*store, [&] { return raw.One("SELECT count(*) FROM prefs") == "200"; }));
    EXPECT_EQ(raw.One("SELECT value FROM prefs WHERE key = 'key10'"), "-10");
    // One transaction rewrites each touched page once; 300 commits would take 300+ frames.
    EXPECT_LT(walFrames() - before, 30u);
}

TEST_P(PrefFileTest, HandSeededFileIsReadAndOddRowsAreLeftInPlace) {
    {
        RawDb raw(db_);
        raw.Exec(
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
            "INSERT INTO prefs VALUES ('coins', 12), ('name', 'Bob'), ('edge', -2147483648),"
            "  ('ratio', 0.5), ('nothing', NULL), ('blob', x'00ff'),"
            "  ('huge', 4294967296), ('tiny', -2147483649);");
    }
    // Rows the store cannot hold as a 32-bit int or a string: a real, a NULL, a blob, and integers
    // just outside the range. 4294967296 is 2^32, and -2147483649 is one below INT_MIN, while
    // "edge" is INT_MIN itself and must load.
    const std::vector<std::string> odd = {"ratio", "nothing", "blob", "huge", "tiny"};

    auto store = Open();
    EXPECT_EQ(store->GetInt("coins"), 12);
    EXPECT_EQ(store->GetString("name"), "Bob");
    EXPECT_EQ(store->GetInt("edge"), INT_MIN);
    for (const std::string& key : odd) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store->HasKey(key));
        // The key is searched for in quotes, and each odd row must be logged exactly once.
        EXPECT_EQ(Count("'" + key + "'"), 1u);
    }
    RawDb raw(db_);
    // The seeded file never set a version, so it started at SQLite's default of 0. Opening alone
    // marks it as version 1.
    EXPECT_EQ(raw.One("PRAGMA user_version"), "1");

    store->SetInt("coins", 13);
    // Setting a key whose row was odd replaces that row: ratio goes from 0.5 to the integer 2. The
    // four odd rows that were not set must come through unchanged.
    store->SetInt("ratio", 2);
    ASSERT_TRUE(store->FlushAndWait());
    store.reset();
    EXPECT_EQ(raw.Rows("SELECT key, typeof(value), quote(value) FROM prefs ORDER BY key"),
              (Rows{{"blob", "blob", "X'00FF'"},
                    {"coins", "integer", "13"},
                    {"edge", "integer", "-2147483648"},
                    {"huge", "integer", "4294967296"},
                    {"name", "text", "'Bob'"},
                    {"nothing", "null", "NULL"},
                    {"ratio", "integer", "2"},
                    {"tiny", "integer", "-2147483649"}}));
}

TEST_P(PrefFileTest, NewerFileIsReadButNeverWritten) {
    {
        RawDb raw(db_);
        raw.Exec(
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
            "INSERT INTO prefs VALUES ('coins', 99);"
            "PRAGMA user_version = 2;");
    }
    // Read once the raw connection is gone, so this is the file exactly as the store will find it.
    const std::string bytes = test::ReadFile(db_);

    auto store = Open();
    EXPECT_EQ(store->GetInt("coins"), 99);
    EXPECT_TRUE(store->Loaded());
    EXPECT_EQ(store->SaveProblem(), "the save file is from a newer version of the game");
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("version 2"), std::string::npos);
    store->SetInt("coins", 100);
    store->SetString("new", "x");
    EXPECT_EQ(store->GetInt("coins"), 100);  // the game still runs from memory
    EXPECT_FALSE(store->FlushAndWait());
    store.reset();

    // Compared after the store has closed, so a write made while closing would show up as well.
    // The absent -wal shows that the refused changes were not left beside the file either.
    EXPECT_EQ(test::ReadFile(db_), bytes);
    EXPECT_FALSE(test::fs::exists(db_.string() + "-wal"));
}

// Damaged files of several kinds, each with side files that must travel with it.
struct Damage {
    const char* name;
    // Returns the damaged file's bytes. `scratch` is a path where a real database may be built
    // first, for the kinds of damage that start from one.
    std::string (*make)(const test::fs::path& scratch);
};

// Builds a database large enough to cut or overwrite: 2000 rows of 100-digit values come to more
// than 200,000 bytes. The connection closes before the file is read back.
std::string RealDatabase(const test::fs::path& path) {
    {
        RawDb raw(path);
        raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value)");
        raw.Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            "INSERT INTO prefs SELECT 'k' || i, printf('%0100d', i) FROM n");
    }
    return test::ReadFile(path);
}

// The cut keeps 5 * 4096 = 20480 bytes, far fewer than the database needs. The last kind keeps the
// 100 bytes of SQLite's file header and fills the rest up to 8 * 4096 with noise, so the file
// still looks like a database until its pages are read.
const Damage kDamages[] = {
    {"random bytes", [](const test::fs::path&) { return test::RandomBytes(8192, 1); }},
    {"truncated database",
     [](const test::fs::path& scratch) { return RealDatabase(scratch).substr(0, 5 * 4096); }},
    {"valid header, garbage pages",
     [](const test::fs::path& scratch) {
         return RealDatabase(scratch).substr(0, 100) + test::RandomBytes(8 * 4096 - 100, 2);
     }},
};

TEST_P(PrefFileTest, DamagedFileIsMovedAsideWithItsSideFiles) {
    using namespace std::chrono;
    // The name of the moved file carries the time, so the clock is fixed: 23 December 2026 at
    // 03:45:00 gives the suffix 20261223-034500 expected below.
    auto clock = std::make_shared<FakeClock>(
        time_point_cast<microseconds>(sys_days{2026y / December / 23} + 3h + 45min));
    Clock::Install(clock.get());

    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const test::fs::path db = dir / "prefs.db";
        const std::string bytes = damage.make(dir / "scratch.db");
        const std::string wal = test::RandomBytes(4000, 3), shm = test::RandomBytes(32768, 4);
        test::WriteFile(db, bytes);
        test::WriteFile(db.string() + "-wal", wal);
        test::WriteFile(db.string() + "-shm", shm);
        log_.Clear();

        auto store = OpenStore({.path = db.string(), .commitDelay = 10ms});
        const std::string aside = db.string() + ".corrupt-20261223-034500";
        ASSERT_EQ(log_.Errors().size(), 1u);
        EXPECT_NE(log_.Errors()[0].find(aside), std::string::npos) << log_.Errors()[0];
        EXPECT_EQ(test::ReadFile(aside), bytes);
        EXPECT_EQ(test::ReadFile(aside + "-wal"), wal);
        EXPECT_TRUE(test::fs::exists(aside + "-shm"));  // SQLite may rebuild its index

        // k1 was a row of the real database that two of the damaged files were made from. Nothing
        // is salvaged from a damaged file, so the new store starts empty.
        EXPECT_FALSE(store->HasKey("k1"));
        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->FlushAndWait());
        store.reset();
        // Opened a second time to show that the replacement file is itself accepted: the value is
        // there, and the error count stays at the one line from the move.
        store = OpenStore({.path = db.string()});
        EXPECT_EQ(store->GetInt("fresh"), 1);
        store.reset();
        EXPECT_EQ(RawDb(db).One("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(log_.Errors().size(), 1u);
    }
    Clock::Install(nullptr);
}

TEST_P(PrefFileTest, LockedFileKeepsChangesInMemoryAndCommitsOnceFree) {
    // With no retry delay a writer thread takes a failed batch straight back out, so the sets
    // that follow a failed FlushAndWait meet a batch in flight.
    auto store = Open(20ms, 0ms);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->FlushAndWait());

    auto other = std::make_unique<RawDb>(db_);
    // Holds the write lock, so the store's commits fail until this transaction ends. The store has
    // already read the file, so only saving is affected and reads are answered from memory.
    other->Exec("BEGIN EXCLUSIVE");
    store->SetInt("a", 2);
    store->SetString("b", "x");
    EXPECT_FALSE(store->FlushAndWait());
    store->SetInt("a", 3);  // newer than the failed batch: it must win
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_EQ(store->GetInt("a"), 3);
    EXPECT_EQ(log_.Errors().size(), 1u);
    EXPECT_EQ(Count("cannot save"), 1u);
    EXPECT_EQ(other->One("SELECT value FROM prefs WHERE key = 'a'"), "1");  // nothing damaged

    other->Exec("COMMIT");
    other.reset();
    // The writer retries by itself after the retry delay.
    RawDb raw(db_);
    EXPECT_TRUE(Eventually(*store, [&] {
        return raw.Rows("SELECT key, value FROM prefs ORDER BY key") ==
               Rows{{"a", "3"}, {"b", "x"}};
    }));
    EXPECT_TRUE(store->FlushAndWait());
    // The recovery is logged once and not as an error, which is why the error count below is still
    // 1.
    EXPECT_EQ(Count("works again"), 1u);
    EXPECT_EQ(log_.Errors().size(), 1u);
}

TEST_P(PrefFileTest, FileLockedAtOpenIsWrittenOnceFree) {
    auto other = std::make_unique<RawDb>(db_);
    // The table is committed before the transaction begins, but the row added next is not. The
    // store therefore opens on a file whose contents it cannot read yet.
    other->Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value); BEGIN EXCLUSIVE;");
    other->Exec("INSERT INTO prefs VALUES ('theirs', 1)");

    auto store = Open();
    EXPECT_EQ(log_.Errors().size(), 1u);
    store->SetInt("ours", 2);
    EXPECT_EQ(store->GetInt("ours"), 2);
    EXPECT_FALSE(store->FlushAndWait());

    other->Exec("COMMIT");
    other.reset();
    // No time has been passed, so FlushAndWait must itself read the file and then write. Both rows
    // have to survive: the other connection's and the one set while the file was locked.
    EXPECT_TRUE(store->FlushAndWait());
    store.reset();
    RawDb raw(db_);
    EXPECT_EQ(raw.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (Rows{{"ours", "2"}, {"theirs", "1"}}));
    EXPECT_EQ(raw.One("PRAGMA user_version"), "1");
    EXPECT_EQ(log_.Errors().size(), 1u);
}

TEST_P(PrefFileTest, ARetriedReadTakesTheFileInAtOnceWithoutWaitingOutTheDelay) {
    RawDb(db_).Exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES ('Coins', "
        "1907);");
    auto other = std::make_unique<RawDb>(db_);
    // In this locking mode a connection keeps its locks even after a transaction ends, so the
    // store stays shut out until the connection is dropped by other.reset(). The uncommitted
    // update is rolled back then, leaving Coins at 1907.
    other->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
    other->Exec("UPDATE prefs SET value = value WHERE key = 'Coins'");
    auto store = Open(20ms, std::chrono::hours(1));  // the test's clock never gets there
    EXPECT_FALSE(store->Loaded());
    EXPECT_FALSE(store->RetryRead());
    other.reset();
    EXPECT_TRUE(store->RetryRead());
    EXPECT_EQ(store->GetInt("Coins"), 1907);
    EXPECT_TRUE(store->RetryRead());  // once read, nothing more to do
    // A store without a file has nothing left to read, so it answers true at once.
    EXPECT_TRUE(PrefStore::InMemory()->RetryRead());
}

// Ways the saved file can be out of reach at start; each returns what gives it back.
struct Blocker {
    const char* name;
    const char* problem;
    // Puts the file out of reach and returns the function that undoes it. The lock holders are
    // captured as shared pointers because std::function needs a callable it can copy, which a
    // unique_ptr capture would prevent.
    std::function<std::function<void()>(const test::fs::path& db)> block;
};

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

const Blocker kBlockers[] = {
    {"exclusive lock on a WAL file", "the save file is locked",
     [](const test::fs::path& db) -> std::function<void()> {
         auto other = std::make_shared<RawDb>(db);
         other->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
         other->Exec("UPDATE prefs SET value = value WHERE key = 'Coins'");
         return [other]() mutable { other.reset(); };
     }},
    {"exclusive transaction on a rollback-journal file", "the save file is locked",
     [](const test::fs::path& db) -> std::function<void()> {
         // The journal mode is stored in the file, so this takes it out of WAL for later
         // connections too. With a rollback journal an exclusive transaction shuts out readers as
         // well as writers; in WAL mode readers could carry on.
         RawDb(db).Exec("PRAGMA journal_mode=DELETE");
         auto other = std::make_shared<RawDb>(db);
         other->Exec("BEGIN EXCLUSIVE; UPDATE prefs SET value = value WHERE key = 'Coins';");
         return [other]() mutable {
             other->Exec("COMMIT");
             other.reset();
         };
     }},
    {"read-only folder", "the folder is read-only",
     [](const test::fs::path& db) -> std::function<void()> {
         const auto folder = db.parent_path();
         // Removes write permission from the folder but not from the file. The seeding store
         // closed cleanly and left no side files, and SQLite cannot read a WAL database when it
         // can neither find nor create its -wal and -shm.
         chmod(folder.c_str(), 0555);
         return [folder] { chmod(folder.c_str(), 0755); };
     }},
};

TEST_P(PrefFileTest, SavedValuesOutOfReachAtStartAreReadLaterAndKeysSetMeanwhileWin) {
    for (const Blocker& blocker : kBlockers) {
        SCOPED_TRACE(blocker.name);
        if (std::string(blocker.name) == "read-only folder" && RunningAsRoot()) {
            std::cout << "skipped " << blocker.name << ": root ignores folder permissions\n";
            continue;
        }
        TempDir dir;
        const test::fs::path db = dir / "prefs.db";
        {
            // Scoped so that the seeding store has closed and its values are in the file before
            // the blocker gets hold of it.
            auto seed = PrefStore::Open({.path = db.string()});
            seed->SetInt("LevelsPassedCount", 200);
            seed->SetInt("Coins", 1907);
            seed->SetInt("CurrentLevel", 199);
            seed->SetString("Name", "Ada");
            seed->SetInt("Banned", 1);
        }
        std::function<void()> release = blocker.block(db);
        // Taken after the blocker has run, because one of them changes the journal mode and with
        // it the file.
        const std::string bytes = test::ReadFile(db);
        log_.Clear();

        auto store = OpenStore({.path = db.string(), .commitDelay = 5ms, .retryDelay = 20ms});
        EXPECT_FALSE(store->Loaded());
        EXPECT_EQ(store->SaveProblem(), blocker.problem);
        EXPECT_FALSE(store->HasKey("LevelsPassedCount"));
        store->SetInt("Coins", 257);  // the game's own change this run
        store->SetString("Fresh", "new");
        // A deletion has to be remembered like a set value. Otherwise the later read would bring
        // Banned back from the file, where it is still 1.
        store->DeleteKey("Banned");
        EXPECT_FALSE(store->FlushAndWait());
        EXPECT_EQ(test::ReadFile(db), bytes);  // nothing written before the file is read
        EXPECT_EQ(Count("cannot read"), 1u);

        release();
        store->Pump();
        EXPECT_FALSE(store->Loaded());  // the retry waits out its delay
        Pass(*store, 20ms);
        ASSERT_TRUE(Eventually(*store, [&] { return store->Loaded(); }));
        EXPECT_TRUE(store->FlushAndWait());
        EXPECT_EQ(store->SaveProblem(), "");
        // The merge goes key by key: those untouched this run come from the file, while Coins
        // stays at 257 rather than 1907 and Banned stays deleted.
        EXPECT_EQ(store->GetInt("LevelsPassedCount"), 200);
        EXPECT_EQ(store->GetInt("CurrentLevel"), 199);
        EXPECT_EQ(store->GetString("Name"), "Ada");
        EXPECT_EQ(store->GetInt("Coins"), 257);
        EXPECT_EQ(store->GetString("Fresh"), "new");
        EXPECT_FALSE(store->HasKey("Banned"));
        store.reset();
        EXPECT_EQ(RawDb(db).Rows("SELECT key, value FROM prefs ORDER BY key"),
                  (Rows{{"Coins", "257"},
                        {"CurrentLevel", "199"},
                        {"Fresh", "new"},
                        {"LevelsPassedCount", "200"},
                        {"Name", "Ada"}}));
    }
}

// A path with no file yet counts as loaded: there is nothing to read, so nothing is out of reach.
TEST_P(PrefFileTest, StoreReadAtOpenReportsLoadedAndNoProblem) {
    EXPECT_TRUE(PrefStore::InMemory()->Loaded());
    EXPECT_EQ(PrefStore::InMemory()->SaveProblem(), "");
    auto store = Open();
    EXPECT_TRUE(store->Loaded());
    EXPECT_EQ(store->SaveProblem(), "");
}

// Objects beside a prefs table of the game's shape: the store is the player's all the same,
// read and written in place, and the objects stay as they were.
struct Beside {
    const char* name;
    const char* sql;  // run after the prefs table is made and seeded
};

// None of these can make SQLite refuse a write to prefs. Even the unique index over key and value
// cannot, since the key alone is already unique, and the trigger fires on the tool's own table.
const Beside kBeside[] = {
    {"statistics from ANALYZE", "ANALYZE;"},
    {"an index on the values", "CREATE INDEX byvalue ON prefs(value);"},
    {"a unique index over the key", "CREATE UNIQUE INDEX pair ON prefs(key, value);"},
    {"a tool's own table", "CREATE TABLE notes(n); INSERT INTO notes VALUES ('mine');"},
    {"a tool's view, trigger and index on its own table",
     "CREATE TABLE log(k); CREATE INDEX bykey ON log(k); CREATE VIEW recent AS SELECT * FROM log;"
     "CREATE TRIGGER stamp AFTER INSERT ON log BEGIN SELECT 1; END;"},
};

TEST_P(PrefFileTest, ObjectsBesideThePrefsTableLeaveTheStoreInPlace) {
    for (const Beside& beside : kBeside) {
        SCOPED_TRACE(beside.name);
        TempDir dir;
        const test::fs::path db = dir / "prefs.db";
        // Lists every table, index, view and trigger in the file. Comparing the list from before
        // the store opened with the one after it closed shows that none was dropped, added or
        // renamed.
        const std::string objects = "SELECT type, name FROM sqlite_master ORDER BY name";
        Rows before;
        {
            RawDb raw(db);
            raw.Exec(
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                "INSERT INTO prefs VALUES ('Coins', 423), ('result_gdpr', 1);");
            raw.Exec(beside.sql);
            before = raw.Rows(objects);
        }
        log_.Clear();

        auto store = OpenStore({.path = db.string(), .commitDelay = 5ms});
        EXPECT_EQ(store->GetInt("Coins"), 423);
        EXPECT_EQ(store->GetInt("result_gdpr"), 1);
        store->SetInt("Coins", 500);
        EXPECT_TRUE(store->FlushAndWait());
        store.reset();
        // gtest evaluates the streamed part only when the check fails, so the first error is read
        // only when there is one.
        EXPECT_TRUE(log_.Errors().empty()) << log_.Errors()[0];
        for (const auto& entry : test::fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".foreign-"), std::string::npos)
                << entry.path();
        RawDb raw(db);
        EXPECT_EQ(raw.Rows("SELECT key, value FROM prefs ORDER BY key"),
                  (Rows{{"Coins", "500"}, {"result_gdpr", "1"}}));
        EXPECT_EQ(raw.Rows(objects), before);
    }
}

// Files that are sound SQLite (or not files at all) yet not a store the game can use: moved
// aside whole, and the rows of a prefs table that still read go on in the fresh store.
struct Foreign {
    const char* name;
    const char* sql;     // run on the file before the store opens it; null for none
    const char* folder;  // a folder made at this suffix of the path; null for none
    bool carried;        // its k1 = 5 goes on in the fresh store
};

// Several of these accept k1 = 5 but would refuse later saves: a unique index on the values
// rejects two keys with the same value, and json_extract raises an error on text that is not JSON.
// Rows are carried only from a real table named prefs, so the view's row stays behind. The empty
// suffix in the last entry puts the folder at the database path itself.
const Foreign kForeign[] = {
    {"prefs table with other columns",
     "CREATE TABLE prefs(id INTEGER PRIMARY KEY, key TEXT, value, note);"
     "INSERT INTO prefs(key, value) VALUES ('k1', 5);",
     nullptr, true},
    {"view named prefs",
     "CREATE TABLE t(k, v); INSERT INTO t VALUES ('k1', 5);"
     "CREATE VIEW prefs AS SELECT k AS key, v AS value FROM t;",
     nullptr, false},
    {"STRICT prefs table",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value ANY) STRICT;"
     "INSERT INTO prefs VALUES ('k1', 5);",
     nullptr, true},
    {"trigger that aborts writes",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES ('k1', 5);"
     "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;",
     nullptr, true},
    {"unique index on the values",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES ('k1', 5);"
     "CREATE UNIQUE INDEX once ON prefs(value);",
     nullptr, true},
    {"unique value column",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value UNIQUE); INSERT INTO prefs VALUES ('k1', 5);",
     nullptr, true},
    {"index on an expression that fails on text",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES ('k1', 5);"
     "CREATE INDEX parsed ON prefs(json_extract(value, '$.a'));",
     nullptr, true},
    {"another program's database", "CREATE TABLE notes(k1); INSERT INTO notes VALUES (1);", nullptr,
     false},
    {"folder named prefs.db", nullptr, "", false},
};

TEST_P(PrefFileTest, ForeignFileIsMovedAsideAndAFreshStoreSaves) {
    using namespace std::chrono;
    FakeClock clock(time_point_cast<microseconds>(sys_days{2026y / December / 23} + 3h + 45min));
    // Declared after the clock, so it is destroyed first and the clock outlives its installation.
    Clock::Scope installed(&clock);

    for (const Foreign& foreign : kForeign) {
        SCOPED_TRACE(foreign.name);
        TempDir dir;
        const test::fs::path db = dir / "prefs.db";
        if (foreign.sql) RawDb(db).Exec(foreign.sql);
        if (foreign.folder) {
            test::fs::create_directories(db.string() + foreign.folder);
            test::WriteFile(db.string() + foreign.folder + "/theirs", "x");
        }
        const std::string bytes = foreign.sql ? test::ReadFile(db) : "";
        log_.Clear();

        auto store = OpenStore({.path = db.string(), .commitDelay = 5ms});
        const std::string aside = db.string() + ".foreign-20261223-034500";
        ASSERT_EQ(log_.Errors().size(), 1u);
        EXPECT_NE(log_.Errors()[0].find(aside), std::string::npos) << log_.Errors()[0];
        if (foreign.sql) {
            EXPECT_EQ(test::ReadFile(aside), bytes);
        }
        if (foreign.folder) {
            EXPECT_EQ(test::ReadFile(aside + foreign.folder + "/theirs"), "x");
        }
        EXPECT_TRUE(store->Loaded());
        EXPECT_EQ(store->HasKey("k1"), foreign.carried);
        EXPECT_EQ(store->GetInt("k1"), foreign.carried ? 5 : 0);
        // In the new file at once, before the game changes anything.
        const Rows carried = foreign.carried ? Rows{{"k1", "5"}} : Rows{};
        EXPECT_EQ(RawDb(db).Rows("SELECT key, value FROM prefs"), carried);

        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->FlushAndWait());
        EXPECT_EQ(store->SaveProblem(), "");
        store.reset();
        RawDb raw(db);
        Rows rows{{"fresh", "1"}};
        if (foreign.carried) rows.push_back({"k1", "5"});
        EXPECT_EQ(raw.Rows("SELECT key, value FROM prefs ORDER BY key"), rows);
        // The one object that is not a table is the index SQLite makes by itself for a TEXT
        // PRIMARY KEY. Any more would mean that a view, trigger or index had been carried over
        // from the old file.
        EXPECT_EQ(raw.One("SELECT count(*) FROM sqlite_master WHERE type != 'table'"), "1");
        EXPECT_EQ(log_.Errors().size(), 1u);
    }
}

TEST_P(PrefFileTest, FolderWhereASideFileBelongsIsMovedAsideAndTheStoreKept) {
    using namespace std::chrono;
    FakeClock clock(time_point_cast<microseconds>(sys_days{2026y / December / 23} + 3h + 45min));
    Clock::Scope installed(&clock);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        TempDir dir;
        const test::fs::path db = dir / "prefs.db";
        // The temporary store is destroyed at the end of this statement, which saves Coins. A
        // clean close also removes SQLite's side files, leaving their names free for the folder
        // made next.
        PrefStore::Open({.path = db.string()})->SetInt("Coins", 1907);
        test::fs::create_directories(db.string() + suffix);
        log_.Clear();

        auto store = OpenStore({.path = db.string(), .commitDelay = 5ms});
        EXPECT_EQ(store->GetInt("Coins"), 1907);
        ASSERT_EQ(log_.Errors().size(), 1u);
        // Only the folder is renamed, with the side file's suffix kept in its name. The database
        // stays where it was, so Coins is still in it at the end.
        EXPECT_TRUE(test::fs::is_directory(db.string() + suffix + ".foreign-20261223-034500"));
        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->FlushAndWait());
        store.reset();
        EXPECT_EQ(RawDb(db).Rows("SELECT key, value FROM prefs ORDER BY key"),
                  (Rows{{"Coins", "1907"}, {"fresh", "1"}}));
    }
}

// TEST_P only defines the test bodies; this line turns each of them into one running test per
// writer.
INSTANTIATE_TEST_SUITE_P(Writers, PrefFileTest, test::EachWriter(), test::WriterName);

}  // namespace
}  // namespace tw
