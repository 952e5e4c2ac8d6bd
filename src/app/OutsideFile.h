#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Files.h"

namespace tw {

// Files named from outside the game (on the command line, or left in the data folder by
// someone else), where anything may stand at the path: a folder, a FIFO, a device.

// A file for the game to write (a report, a recording). A regular file, or nothing yet, is
// replaced atomically; a device or a pipe (/dev/stdout, a FIFO) is written in place, as a
// shell's redirection would, never replaced by a file; a folder is refused. Every failure
// comes back with its reason, a full device's included.
FileResult WriteOutputFile(const std::filesystem::path& path, std::string_view contents);

// The whole of a regular file of at most `maxBytes`. Anything else is refused without
// waiting: opening a FIFO never blocks, a folder is never read. Nullopt, with the reason
// in `why` ("it is a folder", "it is not a regular file", "it is larger than N bytes", the
// system's reason), otherwise.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, size_t maxBytes,
                                           std::string* why);

}  // namespace tw
