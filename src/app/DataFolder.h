#pragma once

#include <filesystem>
#include <string>

namespace tw {

// The per-user folder of the player's state: the preference store, the log, analytics.
// An explicit folder wins; else $XDG_DATA_HOME/tumblewick, else ~/.local/share/tumblewick.
std::filesystem::path ResolveDataFolder(const std::string& explicitFolder);

// One copy of the game per data folder: two would each keep their own progress in memory and
// save over each other's. An advisory lock (flock) on a file in the folder, held while this
// lives; the kernel lets go of it whenever the process ends, a kill -9 included, so a crash
// never leaves the folder locked. The lock belongs to the open file, so a second Take in the
// same process is refused as well. The page has one tab per folder: there it is always held.
class DataFolderLock {
public:
    static constexpr const char* kFileName = "tumblewick.lock";

    enum class State {
        Held,       // this copy has the folder
        Elsewhere,  // another copy has it
        Unknown,    // the lock cannot be taken here (a read-only folder, a file system without
                    // locks): nothing says another copy runs
    };

    // Never waits.
    static DataFolderLock Take(const std::filesystem::path& folder);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    State state() const { return state_; }
    // Elsewhere: the holder's process id as it wrote it (empty if it did not yet); Unknown:
    // why the lock could not be taken.
    const std::string& detail() const { return detail_; }

private:
    DataFolderLock(State state, int fd, std::string detail)
        : state_(state), fd_(fd), detail_(std::move(detail)) {}

    State state_;
    int fd_ = -1;
    std::string detail_;
};

}  // namespace tw
