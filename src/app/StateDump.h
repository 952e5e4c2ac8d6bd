#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tw {

// `--dump-state FILE`: the character's parts (name, position, angle, broken), its hit points,
// whether it is dead, the coins, the flips, the level and the daily quests with their day, as
// JSON, so two runs can be compared.
nlohmann::ordered_json StateDump();
bool WriteStateDump(const std::string& path);

}  // namespace tw
