#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace tw {

// What a caller gets back from a file operation that may fail: the failure comes with a
// reason fit to put in a log line.
struct FileResult {
    bool ok = false;
    std::string error;

    explicit operator bool() const { return ok; }
};

// Synced is for what must survive a power cut (a crash alone never leaves a half file).
enum class Durability { Renamed, Synced };

// Writes "<path>.tmp" in full (one left by a killed run is replaced) and renames it over
// `path`: a reader sees the old file or the new one, never a part. Synced flushes the file to disk
// before the rename and the folder after it (that last one cannot undo the rename, so it does not
// fail the write). A failure leaves the old file as it was and no temporary behind. The
// folder must exist.
FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                               Durability durability);

// Why a file is moved aside; it names the new file: "<file>.corrupt-<stamp>".
enum class AsideReason { Corrupt, Foreign };

// The files SQLite keeps beside a database, named by suffix.
inline constexpr std::array<std::string_view, 3> kSqliteSideFiles = {"-wal", "-shm", "-journal"};

struct MovedAside {
    bool ok = false;
    std::string target;  // where it went, when ok
    std::string error;

    explicit operator bool() const { return ok; }
};

// Renames `path` (a file or a folder) to "<path>.<reason>-<stamp>", the stamp the installed
// clock's UTC second (FileNameStamp). Each side file ("<path><suffix>") that exists goes
// first, to the same name plus its suffix, so a stale one never meets a new file. When that
// name, or one of its side files, is taken, "-2", "-3"... follow the stamp: nothing moved
// aside before is ever replaced. With nothing at any of those names, nothing is in the way:
// ok, and `target` is empty.
MovedAside MoveAside(const std::filesystem::path& path, AsideReason reason,
                     std::span<const std::string_view> sideFiles = {});

// A new folder of its own under the system's temporary folder, removed with everything in
// it when this goes, unless released. Only the folder this made is removed: when something
// else stands at its path by then, it is left alone.
class TemporaryFolder {
public:
    // "<temp>/<prefix>XXXXXX" (mkdtemp): a name nothing had, so nothing of anyone else's is
    // ever emptied. Nullopt with the reason in `ec` when it cannot be made.
    static std::optional<TemporaryFolder> Make(std::string_view prefix, std::error_code& ec);
    // The same, inside `parent` instead of the system's temporary folder.
    static std::optional<TemporaryFolder> MakeIn(const std::filesystem::path& parent,
                                                 std::string_view prefix, std::error_code& ec);

    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }
    // Keeps the folder; this no longer owns it.
    std::filesystem::path Release();

private:
    TemporaryFolder(std::filesystem::path path, dev_t device, ino_t inode)
        : path_(std::move(path)), device_(device), inode_(inode) {}
    void Remove();

    std::filesystem::path path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace tw
