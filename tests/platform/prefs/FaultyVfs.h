#pragma once

#include <sqlite3.h>

#include <atomic>

namespace tw::test {

// SQLite's default file system with faults a test switches on and off at any moment, from any
// thread. It stands in as the default while it lives, so every connection opened meanwhile
// (the store's and the test's) goes through it; close them all before it goes.
class FaultyVfs {
public:
    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // A folder this process may not write, nor its files: they open read-only, side files
    // that are not there yet cannot be made, and writes, truncates and deletes fail.
    std::atomic<bool> readOnlyFolder{false};
    // Files this process may not write, in a folder it may: a file that exists opens read-only
    // (as the unix VFS reopens one after EACCES), so SQLite answers writes with SQLITE_READONLY;
    // new files can still be made and any file deleted. The -shm SQLite opens itself, so it
    // stays writable, as it is when SQLite makes it afresh beside a read-only database.
    std::atomic<bool> readOnlyFiles{false};
    // Writing and growing a file fail with SQLITE_FULL; reading works.
    std::atomic<bool> diskFull{false};
    // Every read fails, as on a flaky disk.
    std::atomic<bool> failReads{false};

private:
    friend struct FaultyHooks;

    sqlite3_vfs vfs_;
    sqlite3_vfs* real_;
};

}  // namespace tw::test
