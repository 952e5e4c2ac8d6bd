/*
 * Checks file operations against a real file system: replacing a file atomically, moving a damaged
 * file aside together with its side files, and temporary folders that remove themselves. The
 * fixture gives a test an empty folder in `root`; the test arranges files there with plain
 * streams, calls the operation, and often compares the full set of names left behind as well as
 * the contents, so a stray leftover fails it too. The move-aside tests add a fake clock, because
 * the new names carry the time to the second.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Files.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Every test works in a folder of its own, made with plain mkdtemp so that these tests do
// not lean on the class they check.
class FilesTest : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X's in the string's own buffer, so `root` is set only
    // afterwards. If it fails, `root` stays empty and the test body does not run.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tw-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // Owner rights are put back first, since a folder without them could not be emptied. The
    // error-code overloads keep a failed cleanup from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    // A file that cannot be opened reads as an empty string, so this alone does not tell a missing
    // file from an empty one.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces what the file held. The unnamed stream is destroyed at the end of the statement, so
    // the text is flushed and the file closed before the caller goes on.
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Lists one level only, folders included. A set makes the comparison independent of the order
    // the file system lists entries in. It throws if `folder` does not exist.
    static std::set<std::string> Names(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path root;
};

TEST_F(FilesTest, AtomicWriteReplacesTheFileAndLeavesNothingElse) {
    // Both levels must look the same from outside; whether the data was really synced cannot be
    // seen here.
    for (Durability durability : {Durability::Renamed, Durability::Synced}) {
        SCOPED_TRACE(static_cast<int>(durability));
        const fs::path file = root / "state.json";
        // Longer than the replacement, so that writing over it without truncating would leave a
        // tail and fail the comparison.
        Write(file, "old and longer than the new text");
        FileResult result = WriteFileAtomically(file, "new\n", durability);
        EXPECT_TRUE(result) << result.error;
        EXPECT_EQ(Read(file), "new\n");
        // A file that was not there yet is made the same way.
        EXPECT_TRUE(WriteFileAtomically(root / "fresh", "", durability));
        EXPECT_EQ(Names(root), (std::set<std::string>{"state.json", "fresh"}));
        // Removed so that the second durability also meets a missing file.
        fs::remove(root / "fresh");
    }
}

TEST_F(FilesTest, AtomicWriteReplacesATemporaryLeftByAKilledRun) {
    const fs::path file = root / "count";
    // The temporary of "count" is "count.tmp". A stale one must neither block the write nor leak
    // its "half" into the result, and it must be gone afterwards.
    Write(root / "count.tmp", "half");
    ASSERT_TRUE(WriteFileAtomically(file, "3\n", Durability::Renamed));
    EXPECT_EQ(Read(file), "3\n");
    EXPECT_EQ(Names(root), (std::set<std::string>{"count"}));
}

// Ignores SIGXFSZ and caps the size of files this process writes, for the scope's life.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process; ignored, a write past the limit fails
        // with an error that the code under test can report.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    // Undone in reverse order: the limit goes back before the signal regains its old handling, so
    // the cap is never in force with the signal live.
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(FilesTest, AFailedWriteSaysSoAndLeavesTheOldFileAlone) {
    struct Case {
        const char* name;
        bool folderExists;  // then it holds "data" with "old" before `arrange`
        std::function<void(const fs::path& folder)> arrange;
        std::string contents;
        rlim_t sizeCap = 0;  // none when 0
    };
    const auto nothing = [](const fs::path&) {};
    const Case cases[] = {
        {"the folder is missing", false, nothing, "new"},
        {"a folder holds the temporary's name", true,
         [](const fs::path& f) { fs::create_directory(f / "data.tmp"); }, "new"},
        {"a folder holds the file's name", true,
         [](const fs::path& f) {
             // Renaming a file onto a folder fails, and `inside` keeps the folder from being
             // empty, so a plain remove would not clear the way either.
             fs::remove(f / "data");
             fs::create_directories(f / "data" / "inside");
         },
         "new"},
        // The disk fills up halfway: the part written must not stay behind.
        {"the write is cut short", true, nothing, std::string(64 * 1024, 'x'), 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name;
        if (c.folderExists) {
            fs::create_directory(folder);
            Write(folder / "data", "old");
        }
        c.arrange(folder);
        // Taken after `arrange`, so what the case itself put there counts as expected. Names would
        // throw on the missing folder.
        const std::set<std::string> before =
            c.folderExists ? Names(folder) : std::set<std::string>{};
        FileResult result;
        {
            // The cap must end right after the call: it holds for the whole process and would also
            // cut short what later cases write. With 4096 bytes allowed, the 65536-byte text fails
            // partway.
            std::optional<FileSizeCap> cap;
            if (c.sizeCap) cap.emplace(c.sizeCap);
            result = WriteFileAtomically(folder / "data", c.contents, Durability::Synced);
        }
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        // A failed write must not have created the missing parent folder.
        if (!c.folderExists) {
            EXPECT_FALSE(fs::exists(folder));
            continue;
        }
        EXPECT_EQ(Names(folder), before);
        // In one case "data" is itself a folder; there the unchanged names are the whole check.
        if (fs::is_regular_file(folder / "data")) {
            EXPECT_EQ(Read(folder / "data"), "old");
        }
    }
}

class MoveAsideTest : public FilesTest {
protected:
    // The base makes `root` first. The time set is 03:45:00.123 on 23 December 2026, which appears
    // in names as "20261223-034500": the milliseconds are dropped.
    void SetUp() override {
        FilesTest::SetUp();
        clock.SetUtc(Clock::UtcTime{sys_days{2026y / December / 23} + 3h + 45min + 123ms});
    }

    FakeClock clock;
    // Declared after `clock` because it is given its address: members are destroyed in reverse, so
    // the scope ends while the clock still exists.
    Clock::Scope installed{&clock};
};

TEST_F(MoveAsideTest, TakesTheNextFreeNameAndNeverReplacesAnEarlierOne) {
    const std::string stem = "prefs.db.corrupt-20261223-034500";
    struct Case {
        const char* name;
        // Holding its own name as contents, an earlier file that was overwritten or swapped shows
        // up in the last check.
        std::vector<std::string> taken;  // already in the folder, each holding its name
        std::string expected;
    };
    // The first candidate has no number and the next is "-2". A candidate counts as taken if a
    // side file of that name exists, so a lone "-wal" pushes the move on to "-2" instead of
    // pairing an old log with a new file. The lowest free number wins: with the plain name and
    // "-3" taken, the result is "-2".
    const Case cases[] = {
        {"a free name", {}, stem},
        {"one moved aside this second", {stem}, stem + "-2"},
        {"only its side file is left", {stem + "-wal"}, stem + "-2"},
        {"two of them", {stem, stem + "-2"}, stem + "-3"},
        {"a gap is used", {stem, stem + "-3"}, stem + "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name;
        fs::create_directory(folder);
        for (const std::string& name : c.taken) Write(folder / name, name);
        Write(folder / "prefs.db", "damaged");

        MovedAside moved = MoveAside(folder / "prefs.db", AsideReason::Corrupt, kSqliteSideFiles);
        ASSERT_TRUE(moved) << moved.error;
        EXPECT_EQ(moved.target, (folder / c.expected).string());
        EXPECT_EQ(Read(moved.target), "damaged");
        EXPECT_FALSE(fs::exists(folder / "prefs.db"));
        for (const std::string& name : c.taken) EXPECT_EQ(Read(folder / name), name);
    }
}

TEST_F(MoveAsideTest, SideFilesGoWithTheFileUnderTheSameName) {
    const fs::path db = root / "prefs.db";
    Write(db, "db");
    Write(root / "prefs.db-wal", "wal");
    Write(root / "prefs.db-shm", "shm");
    Write(root / "other.db-wal", "someone else's");

    MovedAside moved = MoveAside(db, AsideReason::Foreign, kSqliteSideFiles);
    ASSERT_TRUE(moved) << moved.error;
    // The suffix follows the complete new name, because SQLite looks for its log at the database's
    // name plus "-wal". Put before the time stamp, it would no longer belong to the moved file.
    const std::string target = (root / "prefs.db.foreign-20261223-034500").string();
    EXPECT_EQ(moved.target, target);
    EXPECT_EQ(Names(root),
              (std::set<std::string>{"prefs.db.foreign-20261223-034500",
                                     "prefs.db.foreign-20261223-034500-wal",
                                     "prefs.db.foreign-20261223-034500-shm", "other.db-wal"}));
    EXPECT_EQ(Read(target + "-wal"), "wal");
    EXPECT_EQ(Read(target + "-shm"), "shm");
}

TEST_F(MoveAsideTest, WithoutSideFilesOnlyTheNamedFileOrFolderMoves) {
    fs::create_directories(root / "state.json" / "inside");
    Write(root / "state.json-wal", "not a side file here");

    // With no side files passed, the neighbour ending in "-wal" is an unrelated file and stays. A
    // folder moves whole, with what is in it.
    MovedAside moved = MoveAside(root / "state.json", AsideReason::Corrupt);
    ASSERT_TRUE(moved) << moved.error;
    EXPECT_TRUE(fs::is_directory(root / "state.json.corrupt-20261223-034500" / "inside"));
    EXPECT_EQ(Read(root / "state.json-wal"), "not a side file here");
}

// A missing file counts as success with an empty `target`, so a caller learns from `target`, not
// from the result, whether something was moved.
TEST_F(MoveAsideTest, NothingThereIsNothingInTheWay) {
    MovedAside moved = MoveAside(root / "prefs.db", AsideReason::Corrupt, kSqliteSideFiles);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(moved.target.empty());
    EXPECT_TRUE(Names(root).empty());
}

TEST_F(FilesTest, ATemporaryFolderIsNewAndGoesWithEverythingInIt) {
    std::error_code ec;
    std::optional<TemporaryFolder> a = TemporaryFolder::MakeIn(root, "replay-", ec);
    std::optional<TemporaryFolder> b = TemporaryFolder::MakeIn(root, "replay-", ec);
    ASSERT_TRUE(a && b) << ec.message();
    EXPECT_NE(a->path(), b->path());
    EXPECT_EQ(a->path().parent_path(), root);
    EXPECT_EQ(a->path().filename().string().rfind("replay-", 0), 0u);
    EXPECT_TRUE(fs::is_empty(a->path()));
    fs::create_directories(a->path() / "data" / "deep");
    Write(a->path() / "data" / "prefs.db", "x");

    const fs::path kept = b->path();
    // Destroying `a` removes its nested contents too, while `b`, made with the same prefix, is
    // untouched.
    a.reset();
    EXPECT_EQ(Names(root), (std::set<std::string>{kept.filename().string()}));
}

// The path alone does not prove ownership: when the object goes, its name belongs to another
// folder, which must survive, and so must its own folder under the new name.
TEST_F(FilesTest, ATemporaryFolderLeavesAloneWhatItDidNotMake) {
    std::error_code ec;
    const fs::path elsewhere = root / "elsewhere";
    fs::path path;
    {
        std::optional<TemporaryFolder> folder = TemporaryFolder::MakeIn(root, "replay-", ec);
        ASSERT_TRUE(folder) << ec.message();
        path = folder->path();
        // Its own folder is moved away and someone else's takes the name.
        fs::rename(path, elsewhere);
        fs::create_directory(path);
        Write(path / "theirs", "keep");
    }
    EXPECT_EQ(Read(path / "theirs"), "keep");
    EXPECT_TRUE(fs::is_directory(elsewhere));
}

TEST_F(FilesTest, AMovedOrReleasedTemporaryFolderIsRemovedOnceOrNotAtAll) {
    std::error_code ec;
    std::optional<TemporaryFolder> first = TemporaryFolder::MakeIn(root, "a-", ec);
    ASSERT_TRUE(first) << ec.message();
    const fs::path path = first->path();
    {
        // Moving out of the optional leaves it engaged, so the reset below really runs the
        // destructor of a moved-from object.
        TemporaryFolder moved = std::move(*first);
        first.reset();  // the moved-from one owns nothing any more
        EXPECT_TRUE(fs::is_directory(path));
    }
    EXPECT_FALSE(fs::exists(path));

    std::optional<TemporaryFolder> second = TemporaryFolder::MakeIn(root, "b-", ec);
    ASSERT_TRUE(second) << ec.message();
    // Release hands the path to the caller and ends the ownership, so the reset leaves the folder
    // for TearDown to remove.
    const fs::path released = second->Release();
    second.reset();
    EXPECT_TRUE(fs::is_directory(released));
}

TEST_F(FilesTest, ATemporaryFolderThatCannotBeMadeSaysWhy) {
    std::error_code ec;
    // Missing parents are not created: the result is empty and `ec` holds the reason.
    EXPECT_FALSE(TemporaryFolder::MakeIn(root / "missing", "x-", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace tw
