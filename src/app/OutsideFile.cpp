/*
 * Writes and reads files at paths that may name something other than a regular file. Writing looks
 * at the path first and picks atomic replacement, refusal or writing in place; reading opens first
 * and then checks the descriptor, so what was checked is what gets read. Failures come back as
 * text.
 */
#include "app/OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace tw {

namespace fs = std::filesystem;

FileResult WriteOutputFile(const fs::path& path, std::string_view contents) {
    std::error_code ec;
    // Passing `ec` makes a failed lookup a status value instead of an exception.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status) || fs::is_regular_file(status))
        return WriteFileAtomically(path, contents, Durability::Renamed);
    if (fs::is_directory(status)) return {false, "it is a folder"};
    // No O_CREAT: something already stands at the path here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return {false, std::strerror(errno)};
    int err = 0;
    // write may take only part of the data, so `done` tracks where the next call goes on.
    for (size_t done = 0; done < contents.size();) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO stands in for it.
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // close can report a late write error; an earlier error takes precedence.
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) return {false, std::strerror(err)};
    return {true, {}};
}

std::optional<std::string> ReadRegularFile(const fs::path& path, size_t maxBytes,
                                           std::string* why) {
    auto fail = [why](std::string text) -> std::optional<std::string> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    // Non-blocking, so a FIFO without a writer answers at once; it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    // Zeroed, so a failed fstat reads as not a folder.
    struct ::stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return fail(folder ? "it is a folder" : "it is not a regular file");
    }
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail("it is larger than " + std::to_string(maxBytes) + " bytes");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since close may change errno.
            const int err = errno;
            ::close(fd);
            return fail(std::strerror(err));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // It may have grown since the look.
        if (text.size() > maxBytes) {
            ::close(fd);
            return fail("it is larger than " + std::to_string(maxBytes) + " bytes");
        }
    }
    ::close(fd);
    return text;
}

}  // namespace tw
