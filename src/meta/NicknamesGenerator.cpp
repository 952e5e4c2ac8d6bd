/*
 * Supplies rival nicknames from a JSON table that is read at the first request and then kept for
 * the whole process. Loading filters the entries one by one, so a bad name costs only itself. If
 * nothing usable remains, the built-in names take the table's place, so a draw has something to
 * pick from. Drawing and the test hook share that one cached table.
 */
#include "meta/NicknamesGenerator.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "settings/SceneRoot.h"

namespace tw {

namespace {

// So the ladder still has rivals when the shipped table is gone.
const std::vector<std::string> kBuiltInNames = {
    "Pebble", "Drizzle", "Waffle", "Otter", "Kazoo", "Snow Pea", "Sir Bounce", "Puddle Jumper"};

// nullopt means not loaded yet, which is different from a loaded but empty table.
std::optional<std::vector<std::string>>& Table() {
    static std::optional<std::vector<std::string>> table;
    return table;
}

// Empty when the entry is usable, else why it is not.
std::string Fault(const nlohmann::json& entry) {
    if (!entry.is_string()) return "not a text";
    const std::string& text = entry.get_ref<const std::string&>();
    // An empty text lands here too, since it has no character other than a space.
    if (text.find_first_not_of(' ') == std::string::npos) return "blank";
    // Bytes of 0x80 and up fail whether char is signed (negative) or unsigned (above 0x7e), so
    // accented letters are refused and one byte is one character in the length test below.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }))
        return "not printable ASCII";
    if (text.size() > NicknamesGenerator::kMaxLength)
        return "longer than " + std::to_string(NicknamesGenerator::kMaxLength) + " characters";
    return {};
}

std::vector<std::string> LoadForGame() {
    // A running scene's assets come first; the folder lookup serves callers without a scene root.
    if (const Assets* assets = SceneRoot::Current().SceneAssets())
        return NicknamesGenerator::Load(*assets);
    return NicknamesGenerator::Load(Assets(Assets::Locate("", nullptr)));
}

}  // namespace

std::vector<std::string> NicknamesGenerator::Load(const Assets& assets, std::string_view name) {
    std::string file = assets.PathOf(name).string();
    std::vector<std::string> names;
    std::optional<nlohmann::json> json = assets.ReadJson(name);
    if (!json) return names;
    if (!json->is_object() || !json->contains("names") || !(*json)["names"].is_array()) {
        Debug::LogError(file + ": expected an object with a \"names\" list; no nicknames.");
        return names;
    }
    for (const auto& item : json->items())
        if (item.key() != "names" && item.key() != "comment")
            Debug::LogError(file + ": " + item.key() + ": unknown setting, ignored.");
    const nlohmann::json& list = (*json)["names"];
    // The index in the error line is the position in the file, not in the filtered result.
    for (size_t i = 0; i < list.size(); ++i) {
        if (std::string fault = Fault(list[i]); !fault.empty())
            Debug::LogError(file + ": names[" + std::to_string(i) + "]: " + fault + "; dropped.");
        else
            names.push_back(list[i].get<std::string>());
    }
    // The draw never reaches past the table, so a short one only narrows the choice.
    if (!names.empty() && names.size() != kTableSize)
        Debug::LogError(file + ": " + std::to_string(names.size()) + " usable nicknames, not " +
                        std::to_string(kTableSize) + "; the rivals are drawn from the first " +
                        std::to_string(std::min(names.size(), kTableSize - 1)) + ".");
    return names;
}

const std::vector<std::string>& NicknamesGenerator::Nicks() {
    std::optional<std::vector<std::string>>& table = Table();
    if (!table) {
        table = LoadForGame();
        if (table->empty()) {
            Debug::LogError("No nicknames to draw from; the rivals get " +
                            std::to_string(kBuiltInNames.size()) + " built-in ones.");
            // Stored in the cache, so later calls neither reload nor log again.
            table = kBuiltInNames;
        }
    }
    return *table;
}

std::vector<std::string> NicknamesGenerator::GetSevenRandomNames() {
    const std::vector<std::string>& nicks = Nicks();
    // Every entry but the last of a full table, as the ladder has always drawn.
    int bound = static_cast<int>(std::min(nicks.size(), kTableSize - 1));
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i) {
        // The upper bound is exclusive: a full table of 958 gives bound 957 and indices 0 to 956,
        // while the eight built-in names give 0 to 7.
        std::string name = nicks[Random::Global().Range(0, bound)];
        // "Puddle Jumper" has 13 characters and becomes "Puddle Ju..", while a name of exactly 9
        // stays whole.
        if (name.size() > kShownLength) name = name.substr(0, kShownLength) + "..";
        names.push_back(std::move(name));
    }
    return names;
}

void NicknamesGenerator::InstallForTests(std::optional<std::vector<std::string>> table) {
    // Nicks() swaps in the built-in names only when it loads, so an empty table must be replaced
    // here or the draw would have no entry to index.
    if (table && table->empty()) table = kBuiltInNames;
    // This replaces the vector that Nicks() returns by reference, so don't hold such a reference
    // across this call.
    Table() = std::move(table);
}

}  // namespace tw
