/*
 * Turns game events into named analytics rows. An event method has CollectGlobalParameters read
 * the profile and the configuration in force, adds its own value through With where it has one,
 * and hands the list to the analytics service through Report. Nothing is kept between calls, so a
 * change in coins or configuration shows in the next event. Collecting can load the profile, since
 * its persisted getters do so on first use.
 */
#include "services/AnalyticSystem.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Math.h"
#include "profile/PlayerProfile.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

namespace {

// An event must still go out before the root exists or while it lacks its settings.
const GameConfiguration& CurrentConfiguration() {
    if (const GameConfiguration* settings = SceneRoot::Current().Settings()) return *settings;
    // Static because the function returns a reference, which must stay valid after the call. It is
    // built once, on the first event that needs it.
    static const GameConfiguration defaults;
    Debug::LogError(!SceneRoot::Installed()
                        ? "Analytics: no game root; reporting the default configuration."
                        : "Analytics: the game root has no configuration; reporting the defaults.");
    return defaults;
}

// Takes the list by value and returns it, so a freshly collected list can be extended inside the
// Report call.
AnalyticsParams With(AnalyticsParams params, const char* key, int value) {
    params.Add(key, static_cast<int32_t>(value));
    return params;
}

void Report(const std::string& name, AnalyticsParams params) {
    AnalyticsService::Current().ReportEvent(name, std::move(params));
}

}  // namespace

AnalyticsParams AnalyticSystem::CollectGlobalParameters() {
    // Now before the first-launch date: on the very first run reading the date stores it.
    const DateTime now = DateTime::UtcNow();
    const DateTime firstLaunch = PlayerProfile::FirstLaunchDate();
    // Whole days: 36 hours after the first launch counts as 1. On the very first run the
    // difference can fall just below zero, and truncating gives 0 where rounding down would give
    // -1.
    const int32_t days = TruncateToInt32((now - firstLaunch).TotalDays());

    AnalyticsParams params;
    params.Add("daysSinceFirstLaunch", days);
    params.Add("coins", static_cast<int32_t>(PlayerProfile::Coins()));
    // Fetched once, so the four values below come from the same configuration, and a missing one
    // is logged once per event.
    const GameConfiguration& config = CurrentConfiguration();
    params.Add("adsEnabled", config.VideoAdsEnabled());
    params.Add("configVersion", config.ConfigVersion());
    params.Add("videoAdCyclePeriod", static_cast<int32_t>(config.VideoAdCyclePeriod()));
    params.Add("rewardedVideoCyclePeriod", static_cast<int32_t>(config.RewardedVideoCyclePeriod()));
    return params;
}

void AnalyticSystem::ReportLoginEvent() {
    Report("login", CollectGlobalParameters());
}

void AnalyticSystem::ReportLevelStartedEvent(int currentLevelIndex) {
    Report("levelStarted", With(CollectGlobalParameters(), "levelIndex", currentLevelIndex));
}

void AnalyticSystem::ReportLevelCompleteEvent(int currentLevelIndex) {
    Report("levelComplete", With(CollectGlobalParameters(), "levelIndex", currentLevelIndex));
}

void AnalyticSystem::ReportLevelFailedEvent(int currentLevelIndex) {
    Report("levelFailed", With(CollectGlobalParameters(), "levelIndex", currentLevelIndex));
}

void AnalyticSystem::ReportRewardClickEvent() {
    Report("rewardCollectClick", CollectGlobalParameters());
}

void AnalyticSystem::ReportDoubleRewardClickEvent() {
    Report("doubleRewardClick", CollectGlobalParameters());
}

// Sent before the SDK is asked to show, so it also counts an ad that then fails to open.
void AnalyticSystem::ReportLevelAdStartEvent(int currentLevelIndex) {
    Report("levelAdStart", With(CollectGlobalParameters(), "levelIndex", currentLevelIndex));
}

// Sent from the continuation AdController stores, so it follows a real closing, a failed opening
// or the watchdog alike.
void AnalyticSystem::ReportLevelAdFinishEvent(int currentLevelIndex) {
    Report("levelAdFinish", With(CollectGlobalParameters(), "levelIndex", currentLevelIndex));
}

void AnalyticSystem::ReportUserRatingPopupShowed() {
    Report("ratingShowed", CollectGlobalParameters());
}

// The rating goes out as given; keeping it within the star range is up to the caller.
void AnalyticSystem::ReportUserRating(int rating) {
    Report("ratingAccepted", With(CollectGlobalParameters(), "rating", rating));
}

}  // namespace tw
