#pragma once

#include "platform/analytics/AnalyticsService.h"

namespace tw {

// The game's only route to analytics: one call per kind of game event. Each call builds a
// fresh parameter list, so every event row can be cut by the player's age, coins and the
// configuration in force at that moment. Main thread only; no state, no locks.
class AnalyticSystem {
public:
    AnalyticSystem() = delete;

    static void ReportLoginEvent();
    // Level indices are the zero-based level counter.
    static void ReportLevelStartedEvent(int currentLevelIndex);
    static void ReportLevelCompleteEvent(int currentLevelIndex);
    static void ReportLevelFailedEvent(int currentLevelIndex);
    static void ReportRewardClickEvent();
    static void ReportDoubleRewardClickEvent();
    static void ReportLevelAdStartEvent(int currentLevelIndex);
    static void ReportLevelAdFinishEvent(int currentLevelIndex);
    // Without the global parameters: it is sent while the profile is still loading.
    static void ReportUserRatingPopupShowed();
    // 1 to 5 stars.
    static void ReportUserRating(int rating);

private:
    static AnalyticsParams CollectGlobalParameters();
};

}  // namespace tw
