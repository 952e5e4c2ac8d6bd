/*
 * Picks the data folder from the first source that gives a usable one, and only builds the path:
 * nothing is created here.
 */
#include "app/DataFolder.h"

#include <cstdlib>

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

}  // namespace tw
