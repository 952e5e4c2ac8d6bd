#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>
#include <vector>

namespace tw {

class Assets;

// The one settings object of the game. Its values come in three layers: the construction
// defaults below, the shipped settings asset, and remote values applied all at once.
// Readers read a field at the moment of use and never cache it.
class GameConfiguration {
public:
    GameConfiguration() = default;

    bool ShopEnabled() const { return shopEnabled; }
    void SetShopEnabled(bool v) { shopEnabled = v; }
    bool VideoAdsEnabled() const { return videoAdsEnabled; }
    void SetVideoAdsEnabled(bool v) { videoAdsEnabled = v; }
    float VideoAd_minDelaySecs() const { return videoAd_minDelaySecs; }
    void SetVideoAd_minDelaySecs(float v) { videoAd_minDelaySecs = v; }
    int LevelCompexity_default() const { return levelCompexity_default; }
    void SetLevelCompexity_default(int v) { levelCompexity_default = v; }
    const std::string& StuffToBuyPriceList() const { return stuffToBuyPriceList; }
    void SetStuffToBuyPriceList(std::string v) { stuffToBuyPriceList = std::move(v); }
    int LevelCompexity_tries1() const { return levelCompexity_tries1; }
    void SetLevelCompexity_tries1(int v) { levelCompexity_tries1 = v; }
    int LevelCompexity_delta1() const { return levelCompexity_delta1; }
    void SetLevelCompexity_delta1(int v) { levelCompexity_delta1 = v; }
    int LevelCompexity_tries2() const { return levelCompexity_tries2; }
    void SetLevelCompexity_tries2(int v) { levelCompexity_tries2 = v; }
    int LevelCompexity_delta2() const { return levelCompexity_delta2; }
    void SetLevelCompexity_delta2(int v) { levelCompexity_delta2 = v; }
    int LevelCompexity_tries3() const { return levelCompexity_tries3; }
    void SetLevelCompexity_tries3(int v) { levelCompexity_tries3 = v; }
    int LevelCompexity_delta3() const { return levelCompexity_delta3; }
    void SetLevelCompexity_delta3(int v) { levelCompexity_delta3 = v; }
    int LevelCompexity_tries4() const { return levelCompexity_tries4; }
    void SetLevelCompexity_tries4(int v) { levelCompexity_tries4 = v; }
    int LevelCompexity_delta4() const { return levelCompexity_delta4; }
    void SetLevelCompexity_delta4(int v) { levelCompexity_delta4 = v; }
    int LevelCompexity_lastSessionDelayMins() const { return levelCompexity_lastSessionDelayMins; }
    void SetLevelCompexity_lastSessionDelayMins(int v) { levelCompexity_lastSessionDelayMins = v; }
    int LevelCompexity_lastSessionAfterDelayDelta() const {
        return levelCompexity_lastSessionAfterDelayDelta;
    }
    void SetLevelCompexity_lastSessionAfterDelayDelta(int v) {
        levelCompexity_lastSessionAfterDelayDelta = v;
    }
    bool RatingEventEnabled() const { return ratingEventEnabled; }
    int RatingEventMinLevel() const { return ratingEventMinLevel; }
    void SetRatingEventMinLevel(int v) { ratingEventMinLevel = v; }
    int MinBotTargetRating() const { return minBotTargetRating; }
    bool IsFirstPlayVideoAdEnabled() const { return isFirstPlayVideoAdEnabled; }
    const std::string& FirstPlayVideoAdPlacementId() const { return firstPlayVideoAdPlacementId; }
    const std::string& LongLevelVideoAdPlacementId() const { return longLevelVideoAdPlacementId; }
    const std::string& ShortLevelVideoAdPlacementId() const { return shortLevelVideoAdPlacementId; }
    float SessionResetDelayMins() const { return sessionResetDelayMins; }
    int VideoAdCyclePeriod() const { return videoAdCyclePeriod; }
    int RewardedVideoCyclePeriod() const { return rewardedVideoCyclePeriod; }
    const std::string& PlayStoreID() const { return playStoreID; }
    void SetPlayStoreID(std::string v) { playStoreID = std::move(v); }
    const std::string& AppStoreID() const { return appStoreID; }
    void SetAppStoreID(std::string v) { appStoreID = std::move(v); }
    double EstimatedCPV() const { return estimatedCPV; }
    const std::string& ConfigVersion() const { return configVersion; }

    // Stores every argument into the field of the same name, as it comes: no validation,
    // clamping or conversion. The order is the order in which the remote keys are read.
    void SetRemoteConfigValues(std::string configVersion, double estimatedCPV,
                               bool isFirstPlayVideoAdEnabled, float sessionResetDelayMins,
                               int videoAdCyclePeriod, int rewardedVideoCyclePeriod,
                               int minBotTargetRating, bool ratingEventEnabled,
                               int ratingEventMinLevel, int levelCompexity_tries1,
                               int levelCompexity_delta1, int levelCompexity_tries2,
                               int levelCompexity_delta2, int levelCompexity_tries3,
                               int levelCompexity_delta3, int levelCompexity_tries4,
                               int levelCompexity_delta4, int levelCompexity_lastSessionDelayMins,
                               int levelCompexity_lastSessionAfterDelayDelta,
                               int levelCompexity_default, std::string stuffToBuyPriceList,
                               float videoAd_minDelaySecs, bool videoAdsEnabled, bool shopEnabled);

    // One row per setting, in declaration order: the field, its remote key (empty when it
    // is never set remotely) and where it lives. Loading and tests are driven from it.
    using Member = std::variant<bool GameConfiguration::*, int GameConfiguration::*,
                                float GameConfiguration::*, double GameConfiguration::*,
                                std::string GameConfiguration::*>;
    struct Setting {
        const char* field;
        const char* remoteKey;
        Member member;
    };
    static const std::vector<Setting>& Settings();

    // Layer two: every field present in the JSON object replaces its default. A field of the
    // wrong type, an unknown field, or a file that is not an object logs one error line
    // naming the file and the field, and leaves the default in place.
    void ApplyAsset(const nlohmann::json& asset, const std::string& fileName);
    // The shipped asset by name ("settings/GameConfiguration"); a missing or malformed file
    // logs an error and gives the construction defaults.
    static std::shared_ptr<GameConfiguration> Load(Assets& assets, const std::string& name);
    // So that components can refer to it by name in scenes.
    static void RegisterAsset();

private:
    bool shopEnabled = true;
    bool videoAdsEnabled = true;
    float videoAd_minDelaySecs = 15.0f;
    int levelCompexity_default = 30;
    std::string stuffToBuyPriceList = "50,150,500,1000,2000,4000,10000,20000,50000,100000";
    int levelCompexity_tries1 = 1;
    int levelCompexity_delta1 = 10;
    int levelCompexity_tries2 = 2;
    int levelCompexity_delta2 = 2;
    int levelCompexity_tries3 = 3;
    int levelCompexity_delta3 = -10;
    int levelCompexity_tries4 = 4;
    int levelCompexity_delta4 = -20;
    int levelCompexity_lastSessionDelayMins = 15;
    int levelCompexity_lastSessionAfterDelayDelta = -30;
    bool ratingEventEnabled = false;
    int ratingEventMinLevel = 5;
    int minBotTargetRating = 25;
    bool isFirstPlayVideoAdEnabled = true;
    std::string firstPlayVideoAdPlacementId = "FirstPlay30sVideo";
    std::string longLevelVideoAdPlacementId = "Level30sVideo";
    std::string shortLevelVideoAdPlacementId = "Level5sVideo";
    float sessionResetDelayMins = 5.0f;
    int videoAdCyclePeriod = 3;
    int rewardedVideoCyclePeriod = 5;
    std::string playStoreID = "com.quillfern.tumblewick";
    std::string appStoreID = "1543827096";
    double estimatedCPV = 0.004;
    std::string configVersion = "0";
};

}  // namespace tw
