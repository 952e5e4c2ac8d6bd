#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Assets;

// The rivals' nicknames on the daily ladder, from assets/settings/Nicknames.json.
class NicknamesGenerator {
public:
    static constexpr size_t kTableSize = 958;
    static constexpr size_t kMaxLength = 16;
    // A longer name is shown as this many characters and "..".
    static constexpr size_t kShownLength = 9;
    static constexpr std::string_view kAssetName = "settings/Nicknames";

    // The table, loaded the first time it is asked for from the running game's assets
    // (without a root, the assets folder found as at start-up). A table with no usable
    // entry is replaced by a few built-in names.
    static const std::vector<std::string>& Nicks();

    // Seven names, each drawn on its own (repeats allowed) from every entry but the last
    // of a full table, long ones shortened.
    static std::vector<std::string> GetSevenRandomNames();

    // Reads a table. An entry that is not 1 to 16 printable ASCII characters is dropped, and
    // a missing, unreadable or short table is reported, each with an error line; empty when
    // nothing usable is there.
    static std::vector<std::string> Load(const Assets& assets, std::string_view name = kAssetName);

    // Tests: this table in place of the shipped one (empty: the built-in names); nullopt
    // loads again at the next use.
    static void InstallForTests(std::optional<std::vector<std::string>> table);
};

}  // namespace tw
