/*
 * Replaces files whole, renames unwanted files out of the way and manages temporary folders, using
 * POSIX calls directly. Failures are returned as values, not thrown: errno is read right after the
 * call that failed, because cleanup calls such as close and unlink may overwrite it. Renames stay
 * within one folder, so they never cross file systems. A temporary folder is remembered by device
 * and inode as well as by path, and an empty path means that nothing is owned.
 */
#include "platform/engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

std::string ErrorText(int err) {
    return std::generic_category().message(err);
}

// A dangling link counts: renaming onto it would still replace something.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A write may accept only part of the buffer, so the loop drops what was taken and carries on: if
// 4 of 10 bytes go out, the next call gets the remaining 6.
bool WriteAll(int fd, std::string_view contents, int& err) {
    while (!contents.empty()) {
        ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolder(const fs::path& file) {
    fs::path folder = file.parent_path();
    // A bare name such as "save.json" has an empty parent path, which open would reject; the file
    // is in the current folder.
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// 0, or errno; never replaces what is at `to`. Where the file system cannot promise that,
// the caller's look just before has to do.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two codes mean the flag is not supported here, so the plain rename below takes over.
    // Other errors, EEXIST among them, go back to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // The browser's file system has no renameat2; nothing else writes the page's folder.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

FileResult WriteFileAtomically(const fs::path& path, std::string_view contents,
                               Durability durability) {
    fs::path temporary = path;
    // Appends to the whole name, so "save.json" gives "save.json.tmp" in the same folder.
    temporary += ".tmp";
    ::unlink(temporary.c_str());
    // Exclusive, so a folder or another writer's file at that name fails the write untouched.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return {false, ErrorText(errno)};

    int err = 0;
    bool ok = WriteAll(fd, contents, err);
    // The data must reach the disk before the rename does, or a power cut could leave the new name
    // on incomplete contents.
    if (ok && durability == Durability::Synced && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    // Closes even after a failed write, so the descriptor does not leak, but keeps the earlier
    // error if there was one.
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return {false, ErrorText(err)};
    }
    if (durability == Durability::Synced) SyncFolder(path);
    return {true, {}};
}

MovedAside MoveAside(const fs::path& path, AsideReason reason,
                     std::span<const std::string_view> sideFiles) {
    const std::string from = path.string();
    // The clock is read once, so the file and its side files share one stamp.
    const std::string stem = from + (reason == AsideReason::Corrupt ? ".corrupt-" : ".foreign-") +
                             FileNameStamp(Clock::Current().UtcNow());
    // The file itself goes last: a side file left beside a new one would be taken for its own.
    std::vector<std::string_view> suffixes(sideFiles.begin(), sideFiles.end());
    suffixes.push_back("");
    std::vector<std::string_view> present;
    for (std::string_view suffix : suffixes)
        if (Exists(from + std::string(suffix))) present.push_back(suffix);
    if (present.empty()) return {true, {}, {}};

    constexpr int kMaxTries = 1000;
    for (int n = 1; n <= kMaxTries; ++n) {
        const std::string target = n == 1 ? stem : stem + "-" + std::to_string(n);
        bool taken = false;
        // Looks at every suffix, not just those present, so a moved file never lands beside a side
        // file from an earlier move.
        for (std::string_view suffix : suffixes)
            taken = taken || Exists(target + std::string(suffix));
        if (taken) continue;
        // Stays true until one rename succeeds. After that, a taken name ends the call with an
        // error, as going on to the next number would split the set over two names.
        bool first = true;
        int err = 0;
        for (std::string_view suffix : present) {
            err = RenameNoReplace(from + std::string(suffix), target + std::string(suffix));
            if (err != 0) break;
            first = false;
        }
        // Taken since the look: while nothing has moved yet, the next name will do.
        if (err == EEXIST && first) continue;
        if (err != 0) return {false, {}, ErrorText(err)};
        return {true, target, {}};
    }
    return {false, {}, "no free name after " + std::to_string(kMaxTries) + " tries"};
}

std::optional<TemporaryFolder> TemporaryFolder::Make(std::string_view prefix, std::error_code& ec) {
    fs::path parent = fs::temp_directory_path(ec);
    if (ec) return std::nullopt;
    return MakeIn(parent, prefix, ec);
}

std::optional<TemporaryFolder> TemporaryFolder::MakeIn(const fs::path& parent,
                                                       std::string_view prefix,
                                                       std::error_code& ec) {
    // mkdtemp overwrites the six X characters in place, so this string must be writable and
    // afterwards holds the real path.
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    struct stat st;
    if (::lstat(pattern.c_str(), &st) != 0) {
        ec.assign(errno, std::generic_category());
        ::rmdir(pattern.c_str());
        return std::nullopt;
    }
    ec.clear();
    return TemporaryFolder(fs::path(pattern), st.st_dev, st.st_ino);
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::move(other.path_)), device_(other.device_), inode_(other.inode_) {
    // A moved-from path has unspecified contents; clearing it keeps the other object's destructor
    // from removing the folder.
    other.path_.clear();
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
    if (this != &other) {
        // The folder held so far is removed before the new one is taken over. Without the check
        // above, self-assignment would delete the folder it should keep.
        Remove();
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
        other.path_.clear();
    }
    return *this;
}

TemporaryFolder::~TemporaryFolder() {
    Remove();
}

fs::path TemporaryFolder::Release() {
    fs::path kept = std::move(path_);
    path_.clear();
    return kept;
}

void TemporaryFolder::Remove() {
    if (path_.empty()) return;
    struct stat st;
    // lstat does not follow links, so a symbolic link now standing at the path fails the directory
    // test and its target is not emptied.
    if (::lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device_ &&
        st.st_ino == inode_) {
        // The error code overload reports file system errors without throwing, which matters
        // because the destructor and the noexcept move assignment come through here.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    path_.clear();
}

}  // namespace tw
