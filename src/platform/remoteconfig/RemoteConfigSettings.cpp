/*
 * Reads the settings asset into a struct whose URL stays empty unless the JSON object holds a text
 * under "url".
 */
#include "platform/remoteconfig/RemoteConfigSettings.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"

namespace tw {

RemoteConfigSettings RemoteConfigSettings::Load(const Assets& assets, std::string_view name) {
    RemoteConfigSettings settings;
    std::optional<nlohmann::json> json = assets.ReadJson(name);
    // Returns the empty URL without logging anything here.
    if (!json) return settings;
    std::string file = assets.PathOf(name).string();
    if (!json->is_object()) {
        Debug::LogError(file + ": the settings must be a JSON object; no remote settings URL.");
        return settings;
    }
    for (auto& [key, value] : json->items()) {
        if (key == "url" && value.is_string()) {
            settings.url = value.get<std::string>();
        } else if (key == "url") {
            // A "url" of another type, such as 7, is reported apart from unknown keys; neither
            // ends the loop, so the remaining keys are still checked.
            Debug::LogError(file + ": url: expected a text; no remote settings URL.");
        } else if (key != "comment") {
            Debug::LogError(file + ": " + key + ": unknown setting, ignored.");
        }
    }
    return settings;
}

}  // namespace tw
