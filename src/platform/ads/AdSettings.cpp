/*
 * Reads the ad settings out of a JSON asset into a struct whose defaults stand wherever the file
 * gives nothing usable. Load is the way in for the asset system: it builds the defaults, then
 * hands the parsed JSON to Apply, which overwrites them field by field. A problem is logged and
 * skipped, so Load still returns a settings object when the file can't be read.
 */
#include "platform/ads/AdSettings.h"

#include <nlohmann/json.hpp>

#include "platform/ads/AdService.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Any type other than the video gets the interstitial's time, a banner too.
float AdSettings::DurationOf(int adType) const {
    return adType == AdType::NonSkippableVideo ? videoSeconds : interstitialSeconds;
}

void AdSettings::Apply(const nlohmann::json& json, const std::string& fileName) {
    if (!json.is_object()) {
        Debug::LogError(fileName + ": the ad settings must be a JSON object; using the defaults.");
        return;
    }
    LoadContext ctx(fileName, nullptr);
    for (auto& [key, value] : json.items()) {
        ctx.location = key;
        if (key == "appKey") {
            FieldTraits<std::string>::Load(value, appKey, ctx);
            continue;
        }
        float* field = key == "loadSeconds"              ? &loadSeconds
                       : key == "fillRate"               ? &fillRate
                       : key == "interstitialCloseAfter" ? &interstitialCloseAfter
                       : key == "interstitialSeconds"    ? &interstitialSeconds
                       : key == "videoSeconds"           ? &videoSeconds
                       : key == "placementGapSeconds"    ? &placementGapSeconds
                       : key == "watchdogMarginSeconds"  ? &watchdogMarginSeconds
                                                         : nullptr;
        if (field) {
            // Loaded into a copy, so a value that fails the range check never reaches the setting:
            // a fillRate of 1.5 is refused, while loadSeconds may be 1.5, and 0 passes for both.
            float v = *field;
            // Negative times and rates outside 0..1 would stall or never fill.
            if (FieldTraits<float>::Load(value, v, ctx)) {
                if (v < 0 || (field == &fillRate && v > 1))
                    ctx.Error(key, "out of range; keeping the default");
                else
                    *field = v;
            }
        } else if (key != "comment") {
            // A "comment" key is passed over without a message, so the file can carry notes.
            Debug::LogError(fileName + ": " + key + ": unknown setting, ignored.");
        }
    }
}

std::shared_ptr<AdSettings> AdSettings::Load(Assets& assets, const std::string& name) {
    auto settings = std::make_shared<AdSettings>();
    std::string file = assets.PathOf(name).string();
    if (auto json = assets.ReadJson(name))
        settings->Apply(*json, file);
    else
        Debug::LogError(file + ": no ad settings; ads run with the defaults and no account key.");
    return settings;
}

void AdSettings::RegisterAsset() {
    Assets::RegisterType<AdSettings>(
        "AdSettings", [](Assets& assets, const std::string& name) { return Load(assets, name); });
}

}  // namespace tw
