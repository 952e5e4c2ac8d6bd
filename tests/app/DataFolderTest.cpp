/*
 * Takes locks on a temporary folder and checks which state each attempt reports. One test takes
 * the lock twice within one process, another has a forked child hold it until it is killed, and
 * the last names a folder that does not exist. The fixture puts the process id in the folder's
 * name, so test processes running at once do not share a lock.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/DataFolder.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tw-lock-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(DataFolderLockTest, ASecondTakeOnOneFolderIsRefusedAndNamesTheHolderUntilItLetsGo) {
    {
        DataFolderLock first = DataFolderLock::Take(folder);
        ASSERT_EQ(first.state(), DataFolderLock::State::Held) << first.detail();
        // The lock belongs to the open file, so the same process is refused too.
        DataFolderLock second = DataFolderLock::Take(folder);
        EXPECT_EQ(second.state(), DataFolderLock::State::Elsewhere);
        EXPECT_EQ(second.detail(), std::to_string(::getpid()));
        fs::create_directories(folder / "other");
        // Another folder has its own lock, even one nested inside the held folder. This temporary
        // releases it when the statement ends.
        EXPECT_EQ(DataFolderLock::Take(folder / "other").state(), DataFolderLock::State::Held);
        // Moving the holder keeps the lock with it.
        DataFolderLock moved = std::move(first);
        EXPECT_EQ(DataFolderLock::Take(folder).state(), DataFolderLock::State::Elsewhere);
    }
    // The block's end destroyed the moved-to holder, which frees the folder.
    EXPECT_EQ(DataFolderLock::Take(folder).state(), DataFolderLock::State::Held);
}

TEST_F(DataFolderLockTest, AKilledHolderLeavesTheFolderFree) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The endless pause keeps this object in scope, so only the child's death can release the
        // lock.
        DataFolderLock lock = DataFolderLock::Take(folder);
        char held = lock.state() == DataFolderLock::State::Held ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    // Waits until the child has tried to take the lock. With the parent's write end closed, a
    // child that dies early gives end of file, not a hang.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y');
    DataFolderLock refused = DataFolderLock::Take(folder);
    EXPECT_EQ(refused.state(), DataFolderLock::State::Elsewhere);
    EXPECT_EQ(refused.detail(), std::to_string(child));

    ::kill(child, SIGKILL);
    int status = 0;
    // SIGKILL acts asynchronously, so the child must be reaped before the lock is tried again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(DataFolderLock::Take(folder).state(), DataFolderLock::State::Held);
}

TEST_F(DataFolderLockTest, AFolderThatCannotHoldTheLockSaysWhyAndIsNotCalledTaken) {
    DataFolderLock lock = DataFolderLock::Take(folder / "missing");
    EXPECT_EQ(lock.state(), DataFolderLock::State::Unknown);
    EXPECT_NE(lock.detail(), "");
}

}  // namespace
}  // namespace tw
