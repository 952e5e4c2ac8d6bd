/*
 * Fills the game's settings object from a JSON asset and later overwrites part of it with remote
 * values. Settings() is the table that ties each JSON field name to a pointer to member;
 * ApplyAsset looks every key up there and lets Reader check the JSON type and write the field.
 * Load starts from a freshly constructed object, so whatever the asset leaves out or gets wrong
 * keeps its construction default. SetRemoteConfigValues bypasses the table and assigns its
 * arguments directly, so it replaces what the asset set.
 */
#include "services/GameConfiguration.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Debug.h"

namespace tw {

using nlohmann::json;

// Many neighbouring parameters share a type, so two swapped ints still compile and land in the
// wrong fields; keep the order in step with the header and the callers. The fields whose row in
// Settings() has an empty remote key (the three placement ids and the two store ids) are not
// touched here and keep their asset or default value.
void GameConfiguration::SetRemoteConfigValues(
    std::string configVersion_, double estimatedCPV_, bool isFirstPlayVideoAdEnabled_,
    float sessionResetDelayMins_, int videoAdCyclePeriod_, int rewardedVideoCyclePeriod_,
    int minBotTargetRating_, bool ratingEventEnabled_, int ratingEventMinLevel_,
    int levelCompexity_tries1_, int levelCompexity_delta1_, int levelCompexity_tries2_,
    int levelCompexity_delta2_, int levelCompexity_tries3_, int levelCompexity_delta3_,
    int levelCompexity_tries4_, int levelCompexity_delta4_,
    int levelCompexity_lastSessionDelayMins_, int levelCompexity_lastSessionAfterDelayDelta_,
    int levelCompexity_default_, std::string stuffToBuyPriceList_, float videoAd_minDelaySecs_,
    bool videoAdsEnabled_, bool shopEnabled_) {
    configVersion = std::move(configVersion_);
    estimatedCPV = estimatedCPV_;
    isFirstPlayVideoAdEnabled = isFirstPlayVideoAdEnabled_;
    sessionResetDelayMins = sessionResetDelayMins_;
    videoAdCyclePeriod = videoAdCyclePeriod_;
    rewardedVideoCyclePeriod = rewardedVideoCyclePeriod_;
    minBotTargetRating = minBotTargetRating_;
    ratingEventEnabled = ratingEventEnabled_;
    ratingEventMinLevel = ratingEventMinLevel_;
    levelCompexity_tries1 = levelCompexity_tries1_;
    levelCompexity_delta1 = levelCompexity_delta1_;
    levelCompexity_tries2 = levelCompexity_tries2_;
    levelCompexity_delta2 = levelCompexity_delta2_;
    levelCompexity_tries3 = levelCompexity_tries3_;
    levelCompexity_delta3 = levelCompexity_delta3_;
    levelCompexity_tries4 = levelCompexity_tries4_;
    levelCompexity_delta4 = levelCompexity_delta4_;
    levelCompexity_lastSessionDelayMins = levelCompexity_lastSessionDelayMins_;
    levelCompexity_lastSessionAfterDelayDelta = levelCompexity_lastSessionAfterDelayDelta_;
    levelCompexity_default = levelCompexity_default_;
    // Kept as the raw comma-separated text; nothing is parsed here, and an empty string would be
    // stored as well.
    stuffToBuyPriceList = std::move(stuffToBuyPriceList_);
    videoAd_minDelaySecs = videoAd_minDelaySecs_;
    videoAdsEnabled = videoAdsEnabled_;
    shopEnabled = shopEnabled_;
}

// The rows hold pointers to members, not addresses in one object, so a single table serves every
// instance. Because the pointers are formed inside the class, code without access to the private
// fields, such as Reader, can still write through them.
const std::vector<GameConfiguration::Setting>& GameConfiguration::Settings() {
    using G = GameConfiguration;
    // Built on the first call and kept until the program ends, so references and pointers to rows
    // stay valid. ApplyAsset matches the first column: an asset has to say
    // "levelCompexity_tries1", while "lvlCmplx_tries1" would be logged as unknown. A new field
    // without a row here cannot be set from the asset.
    static const std::vector<Setting> rows = {
        {"shopEnabled", "shopEnabled", &G::shopEnabled},
        {"videoAdsEnabled", "videoAdsEnabled", &G::videoAdsEnabled},
        {"videoAd_minDelaySecs", "videoAd_MinDelaySecs", &G::videoAd_minDelaySecs},
        {"levelCompexity_default", "lvlCmplx_default", &G::levelCompexity_default},
        {"stuffToBuyPriceList", "stuffToBuyPriceList", &G::stuffToBuyPriceList},
        {"levelCompexity_tries1", "lvlCmplx_tries1", &G::levelCompexity_tries1},
        {"levelCompexity_delta1", "lvlCmplx_delta1", &G::levelCompexity_delta1},
        {"levelCompexity_tries2", "lvlCmplx_tries2", &G::levelCompexity_tries2},
        {"levelCompexity_delta2", "lvlCmplx_delta2", &G::levelCompexity_delta2},
        {"levelCompexity_tries3", "lvlCmplx_tries3", &G::levelCompexity_tries3},
        {"levelCompexity_delta3", "lvlCmplx_delta3", &G::levelCompexity_delta3},
        {"levelCompexity_tries4", "lvlCmplx_tries4", &G::levelCompexity_tries4},
        {"levelCompexity_delta4", "lvlCmplx_delta4", &G::levelCompexity_delta4},
        {"levelCompexity_lastSessionDelayMins", "lvlCmplx_lastSessionDelayMins",
         &G::levelCompexity_lastSessionDelayMins},
        {"levelCompexity_lastSessionAfterDelayDelta", "lvlCmplx_lastSessionAfterDelayDelta",
         &G::levelCompexity_lastSessionAfterDelayDelta},
        {"ratingEventEnabled", "ratingEventEnabled", &G::ratingEventEnabled},
        {"ratingEventMinLevel", "ratingEventMinLevel", &G::ratingEventMinLevel},
        {"minBotTargetRating", "minBotTargetRating", &G::minBotTargetRating},
        {"isFirstPlayVideoAdEnabled", "firstPlayVideoEnabled", &G::isFirstPlayVideoAdEnabled},
        {"firstPlayVideoAdPlacementId", "", &G::firstPlayVideoAdPlacementId},
        {"longLevelVideoAdPlacementId", "", &G::longLevelVideoAdPlacementId},
        {"shortLevelVideoAdPlacementId", "", &G::shortLevelVideoAdPlacementId},
        {"sessionResetDelayMins", "sessionResetDelayMins", &G::sessionResetDelayMins},
        {"videoAdCyclePeriod", "videoAdCyclePeriod", &G::videoAdCyclePeriod},
        {"rewardedVideoCyclePeriod", "rewardedVideoCyclePeriod", &G::rewardedVideoCyclePeriod},
        {"playStoreID", "", &G::playStoreID},
        {"appStoreID", "", &G::appStoreID},
        {"estimatedCPV", "estimatedCPV", &G::estimatedCPV},
        {"configVersion", "configVersion", &G::configVersion},
    };
    return rows;
}

namespace {

// Reads one JSON value into a field of its type; false (and nothing written) on a mismatch.
struct Reader {
    GameConfiguration& config;
    const json& value;
    // Each overload sets this before its check, so after a failed visit the caller can tell which
    // kind of value the field wanted.
    const char* expected = "";

    bool operator()(bool GameConfiguration::*m) {
        expected = "true or false";
        if (!value.is_boolean()) return false;
        config.*m = value.get<bool>();
        return true;
    }
    bool operator()(int GameConfiguration::*m) {
        expected = "a whole number";
        // A number written with a fraction is refused even when it is whole: 5 passes, 5.0 does
        // not.
        if (!value.is_number_integer()) return false;
        // Read as 64 bits first, so that 3000000000 is seen to exceed 2147483647 and is refused
        // instead of being changed by the narrowing to int.
        auto v = value.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        config.*m = static_cast<int>(v);
        return true;
    }
    bool operator()(float GameConfiguration::*m) {
        expected = "a number";
        // Whole numbers count too, so both 15 and 15.0 are accepted for a float field; the double
        // overload does the same.
        if (!value.is_number()) return false;
        config.*m = value.get<float>();
        return true;
    }
    bool operator()(double GameConfiguration::*m) {
        expected = "a number";
        if (!value.is_number()) return false;
        config.*m = value.get<double>();
        return true;
    }
    bool operator()(std::string GameConfiguration::*m) {
        expected = "a text";
        if (!value.is_string()) return false;
        config.*m = value.get<std::string>();
        return true;
    }
};

// Formats what the field holds at this moment as JSON, so text appears in quotes and a bool as
// true or false. It is the default only as long as nothing else has written the field, which holds
// for the object that Load has just made.
std::string DefaultText(const GameConfiguration& c, const GameConfiguration::Member& member) {
    return std::visit(
        [&](auto m) -> std::string {
            json j = c.*m;
            return j.dump();
        },
        member);
}

}  // namespace

// Entries are independent: a bad one is logged and the loop goes on, so one mistake does not cost
// the other settings. For example {"shopEnabled": 1} fails the boolean check and logs "expected
// true or false, found 1; keeping the default true."
void GameConfiguration::ApplyAsset(const json& asset, const std::string& fileName) {
    if (!asset.is_object()) {
        Debug::LogError(fileName + ": the settings must be a JSON object; using the defaults.");
        return;
    }
    const auto& rows = Settings();
    for (auto& [key, value] : asset.items()) {
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const Setting& s) { return key == s.field; });
        if (row == rows.end()) {
            // A "comment" entry of any type passes silently, which leaves room for a note in the
            // asset.
            if (key != "comment")
                Debug::LogError(fileName + ": " + key + ": unknown setting, ignored.");
            continue;
        }
        Reader reader{*this, value};
        // The reader is passed as a named object, not a temporary, because the message below needs
        // the text the chosen overload left in it.
        if (!std::visit(reader, row->member))
            Debug::LogError(fileName + ": " + key + ": expected " + reader.expected + ", found " +
                            value.dump() + "; keeping the default " +
                            DefaultText(*this, row->member) + ".");
    }
}

// The object exists before the file is read, so the result is non-null even when reading fails;
// callers see a failure only in the log.
std::shared_ptr<GameConfiguration> GameConfiguration::Load(Assets& assets,
                                                           const std::string& name) {
    auto config = std::make_shared<GameConfiguration>();
    std::string file = assets.PathOf(name).string();
    if (auto json = assets.ReadJson(name))
        config->ApplyAsset(*json, file);
    else
        Debug::LogError(file + ": using the construction defaults of every setting.");
    return config;
}

// The registered loader forwards to Load, so an asset requested by type and name gets the same
// fallback to defaults.
void GameConfiguration::RegisterAsset() {
    Assets::RegisterType<GameConfiguration>(
        "GameConfiguration",
        [](Assets& assets, const std::string& name) { return Load(assets, name); });
}

}  // namespace tw
