#pragma once

#include <filesystem>
#include <string>

namespace tw {

// The per-user folder of the player's state: the preference store, the log, analytics.
// An explicit folder wins; else $XDG_DATA_HOME/tumblewick, else ~/.local/share/tumblewick.
std::filesystem::path ResolveDataFolder(const std::string& explicitFolder);

}  // namespace tw
