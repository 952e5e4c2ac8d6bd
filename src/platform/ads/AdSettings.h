#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tw {

class Assets;

// The ad account and the desktop house ads, from assets/settings/Ads.json. Times are
// seconds of unscaled game time.
struct AdSettings {
    // The ad account's application key for this build. Never logged.
    std::string appKey;
    // An ad of each type is ready this long after start-up, and again after each show.
    float loadSeconds = 3;
    // The chance that a load brings an ad (0..1); a load that brings none tries again.
    float fillRate = 1;
    // The interstitial's close button appears after this; it closes itself after
    // interstitialSeconds if nobody closes it.
    float interstitialCloseAfter = 3;
    float interstitialSeconds = 30;
    // The non-skippable video's length.
    float videoSeconds = 15;
    // The shortest time between two shows of one placement.
    float placementGapSeconds = 0;
    // A shown ad whose closed callback has not come after its own length plus this margin
    // counts as closed.
    float watchdogMarginSeconds = 10;

    // How long an ad of this type stays up at most (the watchdog's base).
    float DurationOf(int adType) const;

    // Every field present replaces its default; a wrong type or unknown field is one error
    // line naming the file and the field.
    void Apply(const nlohmann::json& json, const std::string& fileName);
    // A missing or malformed file logs an error and gives the defaults (and no key).
    static std::shared_ptr<AdSettings> Load(Assets& assets, const std::string& name);
    static void RegisterAsset();
};

}  // namespace tw
