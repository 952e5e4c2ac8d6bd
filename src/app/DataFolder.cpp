#include "app/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace tw {

std::filesystem::path ResolveDataFolder(const std::string& explicitFolder) {
    if (!explicitFolder.empty()) return explicitFolder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG base directory rules ignore relative values.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "tumblewick";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "tumblewick";
    // Without a usable HOME the result depends on the directory the process runs in.
    return std::filesystem::current_path() / "tumblewick-data";
}

DataFolderLock DataFolderLock::Take(const std::filesystem::path& folder) {
#ifdef __EMSCRIPTEN__
    (void)folder;
    return DataFolderLock(State::Held, -1, {});
#else
    const std::filesystem::path path = folder / kFileName;
    // Close-on-exec: a child (the URL opener, a worker) must not carry the lock past our exit.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock file left read-only (or on a read-only folder) still takes the lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return DataFolderLock(State::Unknown, -1, std::generic_category().message(errno));
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return DataFolderLock(State::Unknown, -1, std::generic_category().message(err));
        }
        char text[32] = {};
        ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        std::string holder(text, n > 0 ? static_cast<size_t>(n) : 0);
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
            holder.pop_back();
        ::close(fd);
        return DataFolderLock(State::Elsewhere, -1, std::move(holder));
    }
    // Only for the refused copy's message: the lock itself is the flock.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return DataFolderLock(State::Held, fd, {});
#endif
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)), detail_(std::move(other.detail_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        state_ = other.state_;
        fd_ = std::exchange(other.fd_, -1);
        detail_ = std::move(other.detail_);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    // The pid stays in the file: the next holder overwrites it, and removing the file would
    // let a copy that opened it just before lock a name nobody else can find.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tw
