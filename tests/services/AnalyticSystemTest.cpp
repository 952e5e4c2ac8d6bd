/*
 * Checks the events that AnalyticSystem reports, by calling its static functions and reading back
 * what a recording service received. Each report joins the day count and coins of the profile with
 * four values from the game's current settings, then adds the event's own parameter if it has one.
 * The profile also sends a firstLaunch event when the store holds no launch date. Tests that
 * expect an exact number of events therefore seed that date or count the extra event.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameTypes.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "profile/PlayerProfile.h"
#include "services/AnalyticSystem.h"
#include "settings/GameConfiguration.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

using namespace std::chrono;

// The remote values the events read; everything else as shipped.
void ApplyRemote(GameConfiguration& c, std::string version, int videoAdCyclePeriod,
                 int rewardedVideoCyclePeriod, bool videoAdsEnabled) {
    // The arguments are matched by position and many neighbours are plain numbers, so two swapped
    // values would still compile and only show up as wrong event contents.
    c.SetRemoteConfigValues(std::move(version), 0.004, true, 5.0f, videoAdCyclePeriod,
                            rewardedVideoCyclePeriod, 25, false, 5, 1, 10, 2, 2, 3, -10, 4, -20, 15,
                            -30, 30, "50,150", 15.0f, videoAdsEnabled, true);
}

std::vector<std::string> Names(const std::vector<MemoryAnalyticsService::Event>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
}

class AnalyticSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        Clock::Install(clock.get());
        PrefStore::Install(store.get());
        // Resetting after the store is installed makes each test start from its own empty store
        // and not from values the previous test left in the profile.
        PlayerProfile::ResetForNewLaunch();
        AnalyticsService::Install(&analytics);
        game = engine.CreateGameObject("Game")->AddComponent<Game>();
        game->GameConfiguration = std::make_shared<GameConfiguration>();
    }
    void TearDown() override {
        AnalyticsService::Install(nullptr);
        PlayerProfile::ResetForNewLaunch();
        PrefStore::Install(nullptr);
        Clock::Install(nullptr);
    }

    // A player on their fourth day, with coins and remote settings unlike any default.
    void SeedReturningPlayer() {
        // The launch date is written before anything uses the profile, so this player does not
        // count as new. From midnight on 20 December to 10:00 on the 23rd is three days and ten
        // hours, reported as 3.
        PlayerPrefs::SetString("FirstLaunchDate", "12/20/2026");
        PlayerProfile::SetCoins(1234);
        ApplyRemote(*game->GameConfiguration, "42", 7, 11, false);
        // Whatever the seeding itself sent is dropped, so a test counts from zero events.
        analytics.Clear();
    }
    static Clock::UtcTime Utc(sys_days day, microseconds timeOfDay = {}) {
        // The time may be negative or longer than a day and simply carries over: 10 March with -36
        // hours is noon on 8 March.
        return Clock::UtcTime{day} + timeOfDay;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(Utc(2026y / December / 23, 10h));
    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
    MemoryAnalyticsService analytics;
    Engine engine;
    Game* game = nullptr;
    test::LogCapture log;
};

// These values mirror SeedReturningPlayer and the clock's start on 23 December, so a change to
// either has to be made here too. The order matters, because whole parameter lists are compared.
const AnalyticsParams kReturningPlayerGlobals = {
    {"daysSinceFirstLaunch", 3}, {"coins", 1234},           {"adsEnabled", false},
    {"configVersion", "42"},     {"videoAdCyclePeriod", 7}, {"rewardedVideoCyclePeriod", 11},
};

TEST_F(AnalyticSystemTest, EveryEventCarriesTheGlobalsThenItsOwnParameter) {
    SeedReturningPlayer();
    struct Case {
        std::function<void()> report;
        const char* name;
        const char* ownKey;  // null: globals only
        int ownValue;
    };
    const Case cases[] = {
        {[] { AnalyticSystem::ReportLoginEvent(); }, "login", nullptr, 0},
        {[] { AnalyticSystem::ReportLevelStartedEvent(0); }, "levelStarted", "levelIndex", 0},
        {[] { AnalyticSystem::ReportLevelCompleteEvent(4); }, "levelComplete", "levelIndex", 4},
        {[] { AnalyticSystem::ReportLevelFailedEvent(9); }, "levelFailed", "levelIndex", 9},
        {[] { AnalyticSystem::ReportRewardClickEvent(); }, "rewardCollectClick", nullptr, 0},
        {[] { AnalyticSystem::ReportDoubleRewardClickEvent(); }, "doubleRewardClick", nullptr, 0},
        {[] { AnalyticSystem::ReportLevelAdStartEvent(12); }, "levelAdStart", "levelIndex", 12},
        {[] { AnalyticSystem::ReportLevelAdFinishEvent(13); }, "levelAdFinish", "levelIndex", 13},
        {[] { AnalyticSystem::ReportUserRatingPopupShowed(); }, "ratingShowed", nullptr, 0},
        {[] { AnalyticSystem::ReportUserRating(5); }, "ratingAccepted", "rating", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analytics.Clear();
        c.report();
        AnalyticsParams expected = kReturningPlayerGlobals;
        // The null key marks an event without a parameter of its own. The value cannot serve for
        // that, since levelStarted must send a levelIndex of 0.
        if (c.ownKey) expected.Add(c.ownKey, c.ownValue);
        auto events = analytics.Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.name);
        // Same keys, same order, same kinds (an integer 7 is not the text "7").
        EXPECT_EQ(events[0].params, expected);
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(AnalyticSystemTest, TheShippedConfigVersionIsTheTextZero) {
    AnalyticSystem::ReportLoginEvent();
    auto events = analytics.Events();
    // Takes the last event, because the unseeded store makes the profile report a first launch
    // before the login.
    const AnalyticsParams& params = events.back().params;
    ASSERT_NE(params.Find("configVersion"), nullptr);
    EXPECT_EQ(*params.Find("configVersion"), AnalyticsValue{"0"});
}

TEST_F(AnalyticSystemTest, TheVeryFirstRunReportsDayZeroAfterTheFirstLaunchEvent) {
    // One minute before midnight the launch day is still running, so almost 24 hours after its
    // start the count must be 0 and not rounded up to 1.
    clock->SetUtc(Utc(2026y / December / 23, 23h + 59min));
    AnalyticSystem::ReportLoginEvent();
    auto events = analytics.Events();
    EXPECT_EQ(Names(events), (std::vector<std::string>{"firstLaunch", "login"}));
    ASSERT_NE(events.back().params.Find("daysSinceFirstLaunch"), nullptr);
    EXPECT_EQ(*events.back().params.Find("daysSinceFirstLaunch"), AnalyticsValue{0});
}

TEST_F(AnalyticSystemTest, DaysSinceFirstLaunchIsTruncatedTowardZero) {
    struct Case {
        microseconds sinceFirstLaunchMidnight;
        int days;
    };
    // Offsets from midnight on 10 March: 36 hours are 1.5 days and give 1, -12 hours are -0.5 and
    // give 0, -36 hours are -1.5 and give -1. One microsecond short of 72 hours is still 2, and
    // exactly 72 gives 3.
    const Case cases[] = {
        {36h, 1},   {-12h, 0},  // a clock set back: not floored to -1
        {-36h, -1}, {72h - 1us, 2}, {72h, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceFirstLaunchMidnight.count());
        // The reset comes before the date is written, so the profile takes it from the store in
        // every round and keeps nothing from the case before.
        PlayerProfile::ResetForNewLaunch();
        PlayerPrefs::SetString("FirstLaunchDate", "03/10/2026");
        clock->SetUtc(Utc(2026y / March / 10, c.sinceFirstLaunchMidnight));
        analytics.Clear();
        AnalyticSystem::ReportLevelStartedEvent(0);
        auto events = analytics.Events();
        const AnalyticsParams& params = events.back().params;
        ASSERT_NE(params.Find("daysSinceFirstLaunch"), nullptr);
        EXPECT_EQ(*params.Find("daysSinceFirstLaunch"), AnalyticsValue{c.days});
    }
}

TEST_F(AnalyticSystemTest, TwoEventsInOneFrameCarryIndependentDictionaries) {
    SeedReturningPlayer();
    // The event with a parameter goes first, so a dictionary shared between reports would carry
    // its levelIndex into the login event.
    AnalyticSystem::ReportLevelCompleteEvent(3);
    AnalyticSystem::ReportLoginEvent();
    auto events = analytics.Events();
    ASSERT_EQ(events.size(), 2u);
    AnalyticsParams withLevel = kReturningPlayerGlobals;
    withLevel.Add("levelIndex", 3);
    EXPECT_EQ(events[0].params, withLevel);
    // The level's own key must not leak into the next event's dictionary.
    EXPECT_EQ(events[1].params, kReturningPlayerGlobals);
}

TEST_F(AnalyticSystemTest, SettingsAreReadAtEveryReport) {
    // Picks the four settings in a fixed order that the expected lists below follow. It
    // dereferences each lookup directly, so all four keys must be in the event.
    auto settingsOf = [](const MemoryAnalyticsService::Event& e) {
        return std::vector<AnalyticsValue>{
            *e.params.Find("adsEnabled"), *e.params.Find("configVersion"),
            *e.params.Find("videoAdCyclePeriod"), *e.params.Find("rewardedVideoCyclePeriod")};
    };
    // The store holds no launch date here, so this first report also brings the profile's own
    // event. That one takes index 0, and the three reports follow at 1 to 3.
    AnalyticSystem::ReportLevelStartedEvent(0);
    // Remote values land between two events of the same frame.
    ApplyRemote(*game->GameConfiguration, "17", 2, 9, true);
    AnalyticSystem::ReportLevelFailedEvent(0);
    // A replaced settings object is seen too: nothing holds on to the old one.
    game->GameConfiguration = std::make_shared<GameConfiguration>();
    game->GameConfiguration->SetVideoAdsEnabled(false);
    AnalyticSystem::ReportLevelStartedEvent(0);

    auto events = analytics.Events();
    ASSERT_EQ(events.size(), 4u);  // the profile's first-launch event comes first
    using V = std::vector<AnalyticsValue>;
    EXPECT_EQ(settingsOf(events[1]), (V{true, "0", 3, 5}));
    EXPECT_EQ(settingsOf(events[2]), (V{true, "17", 2, 9}));
    // The version and periods are back at the shipped "0", 3 and 5, and not the 17, 2 and 9 of the
    // replaced object. Ads are off because the new object says so.
    EXPECT_EQ(settingsOf(events[3]), (V{false, "0", 3, 5}));
}

TEST_F(AnalyticSystemTest, WithoutSettingsTheShippedDefaultsGoOutWithOneError) {
    SeedReturningPlayer();
    // The order is fixed: the first step still writes through the game pointer, and the second
    // destroys the object it points to.
    const std::function<void()> breakRoot[] = {
        [&] { game->GameConfiguration = nullptr; },
        [&] {
            engine.Destroy(&game->gameObject());
            // Destroy is followed by a frame, after which the instance must be gone. The assertion
            // leaves just this lambda when it fails, so the rest of the round still runs.
            engine.Frame(0.02f);
            ASSERT_EQ(Game::Instance(), nullptr);
        },
    };
    for (const auto& breakIt : breakRoot) {
        breakIt();
        analytics.Clear();
        log.Clear();
        AnalyticSystem::ReportUserRating(4);
        auto events = analytics.Events();
        ASSERT_EQ(events.size(), 1u);
        // The seeded settings were false, "42", 7 and 11, so these four values can only be the
        // defaults. Days and coins come from the profile and do not depend on the game root.
        EXPECT_EQ(events[0].params, (AnalyticsParams{{"daysSinceFirstLaunch", 3},
                                                     {"coins", 1234},
                                                     {"adsEnabled", true},
                                                     {"configVersion", "0"},
                                                     {"videoAdCyclePeriod", 3},
                                                     {"rewardedVideoCyclePeriod", 5},
                                                     {"rating", 4}}));
        // The log was cleared in this round, so one report must cause one error and not one for
        // each of the four settings it could not read.
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

}  // namespace
}  // namespace tw
