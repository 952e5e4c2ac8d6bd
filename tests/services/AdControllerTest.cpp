/*
 * Drives the ad controller against a fake SDK that records what it is asked and lets a test fire
 * callbacks by hand. A break passes the level and time gates, then gets a short ad or a long video
 * depending on how many short ones came before. Closing the ad, the watchdog in Update or a failed
 * opening then runs the caller's continuation. The short-ad count and the time of the last ad live
 * in PlayerProfile, which is how the tests steer and check the controller. The last test covers
 * log lines, banners and readiness in one table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/ads/AdSettings.h"
#include "platform/ads/FakeAdService.h"
#include "platform/engine/MainThreadQueue.h"
#include "profile/ProfileFixture.h"
#include "services/AdController.h"

namespace tw {
namespace {

using namespace std::chrono;

// A controller over the fake SDK with both ads loaded, at 12:00 local on a clock that
// only moves when told.
class AdControllerTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // The SDK and the settings have to be in place before the controller is built, because its
        // construction already starts the SDK with the key.
        AdService::Install(&sdk);
        settings->appKey = "0123abcd";
        settings->interstitialSeconds = 30;
        settings->videoSeconds = 15;
        settings->watchdogMarginSeconds = 10;
        ads = std::make_unique<AdController>(game->GameConfiguration, settings);
        Reload();
    }
    void TearDown() override {
        // The controller goes first, while the SDK it registered its listeners with is still
        // installed.
        ads.reset();
        AdService::Install(nullptr);
        ProfileTest::TearDown();
    }
    void Reload() {
        sdk.loaded[AdType::Interstitial] = true;
        sdk.loaded[AdType::NonSkippableVideo] = true;
    }
    // An ad break after the given time since the last ad; true when one was shown.
    bool Break(int levels = 3, double secondsSinceLastAd = 16) {
        // Each call overwrites the time of the last ad, including the one the previous break
        // stored, so breaks can follow one another without moving the clock. The defaults pass
        // both gates: 3 levels meet the period and 16 seconds exceed the delay of 15.
        PlayerProfile::SetLastVideoAdShow(DateTime::Now().AddMinutes(-secondsSinceLastAd / 60.0));
        return ads->TryShowInterstitial(levels, [this] { ++continued; });
    }
    int Events(const char* name) const {
        int n = 0;
        for (const auto& e : analytics.Events()) n += e.name == name;
        return n;
    }

    FakeAdService sdk;
    std::shared_ptr<AdSettings> settings = std::make_shared<AdSettings>();
    std::unique_ptr<AdController> ads;
    int continued = 0;
};

TEST_F(AdControllerTest, StartsTheSdkWithTheKeyFromTheSettingsAndSeedsTheShortCount) {
    // The fixture has built one controller by now, hence the single start of the SDK.
    ASSERT_EQ(sdk.initialized.size(), 1u);
    EXPECT_EQ(sdk.initialized[0].appKey, "0123abcd");
    EXPECT_EQ(sdk.initialized[0].adTypes, 135);
    EXPECT_FALSE(sdk.initialized[0].consent);
    EXPECT_EQ(sdk.listenerOrder, (std::vector<std::string>{"banner", "video", "interstitial"}));
    EXPECT_EQ(PlayerProfile::ShortVideoAdDisplaysCount(), 0);

    // With 4 already in the store, building another controller brings the count to 4, so the cycle
    // carries on from the stored value instead of starting at 0.
    store->SetInt("LevelInterstitial", 4);
    AdController again(game->GameConfiguration, settings);
    EXPECT_EQ(PlayerProfile::ShortVideoAdDisplaysCount(), 4);
}

TEST_F(AdControllerTest, FiveShortAdsThenALongOneThenShortAgain) {
    std::string kinds;
    std::vector<int> counts;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(Break()) << i;
        kinds += sdk.shown.back().adType == AdType::Interstitial ? "s" : "L";
        // Read before the ad is closed, so the list shows that the count moves when an ad is
        // shown: up by one for a short ad, back to 0 for the long one.
        counts.push_back(PlayerProfile::ShortVideoAdDisplaysCount());
        // Both kinds are closed in every round, whichever was shown. The close that matches no
        // open ad must do nothing, or there would be more than 8 continuations.
        sdk.CloseInterstitial();
        sdk.CloseVideo(true);
        Reload();
    }
    EXPECT_EQ(kinds, "sssssLss");
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2}));
    // Index 5 is the sixth break, the one that finds the count at 5 and takes the video.
    EXPECT_EQ(sdk.shown[5].placement, "LevelNonSkippable");
    EXPECT_EQ(sdk.shown[0].placement, "LevelInterstitial");
    EXPECT_EQ(continued, 8);
    EXPECT_EQ(Events("levelAdStart"), 8);
    EXPECT_EQ(Events("levelAdFinish"), 8);
    // Break had put the last ad 16 seconds back, so equality with the present shows that the
    // controller stored the time itself. The clock stands still, which makes the comparison exact.
    EXPECT_EQ(PlayerProfile::LastVideoAdShow(), DateTime::Now());
}

TEST_F(AdControllerTest, TheLevelAndTimeGates) {
    struct Case {
        int levels;
        double seconds;
        bool shown;
    };
    // The period is 3 levels and the delay 15 s; a last ad in the future gives none.
    const Case cases[] = {{3, 16, true},   {2, 16, false},    {3, 15, false},
                          {3, 15.1, true}, {7, -3600, false}, {3, 1e9, true}};
    for (const Case& c : cases) {
        // Compares the number of ads shown as well as the returned value, so a refused break must
        // also leave the SDK without a show request.
        size_t before = sdk.shown.size();
        EXPECT_EQ(Break(c.levels, c.seconds), c.shown) << c.levels << " levels, " << c.seconds;
        EXPECT_EQ(sdk.shown.size(), before + (c.shown ? 1 : 0));
        sdk.CloseInterstitial();
        Reload();
    }
    // A stored time that does not parse counts as never.
    store->SetString("LastVideoAdShow", "not a time");
    // The profile is reset so that it reads the stored text again instead of using a time it
    // already has.
    Relaunch();
    EXPECT_TRUE(ads->TryShowInterstitial(3, [] {}));
}

TEST_F(AdControllerTest, NoAdsWhenDisabledANotReadyShortAdIsTriedAgainAndPeriodZeroIsLong) {
    ASSERT_TRUE(Break());  // a continuation is stored now
    game->GameConfiguration->SetVideoAdsEnabled(false);
    // Both ads are loaded again, so the refusal that follows is due to the setting and not to a
    // missing ad.
    Reload();
    EXPECT_FALSE(Break());
    EXPECT_EQ(PlayerProfile::ShortVideoAdDisplaysCount(), 1);
    sdk.CloseInterstitial();  // the stored continuation was left alone
    // One continuation and not two: it belongs to the ad shown before ads were disabled, and the
    // refused break added none.
    EXPECT_EQ(continued, 1);

    game->GameConfiguration->SetVideoAdsEnabled(true);
    sdk.loaded[AdType::Interstitial] = false;
    // Break set this time to 16 seconds ago before it was refused, so the next attempt still meets
    // the time gate and gets as far as the ad that is not loaded. An attempt that shows nothing
    // must use up neither the count nor the delay.
    DateTime last = PlayerProfile::LastVideoAdShow();
    ads->TryShowInterstitial(3, [] {});
    EXPECT_EQ(PlayerProfile::ShortVideoAdDisplaysCount(), 1);
    EXPECT_EQ(PlayerProfile::LastVideoAdShow(), last);
    sdk.allowed["LevelInterstitial"] = false;  // loaded but not allowed: the same
    sdk.loaded[AdType::Interstitial] = true;
    EXPECT_FALSE(Break());
    // A placement with no entry counts as allowed, so emptying the map lifts the bar.
    sdk.allowed.clear();
    ASSERT_TRUE(Break());
    EXPECT_EQ(sdk.shown.back().adType, AdType::Interstitial);
    // Two ads were shown, and the refused attempts in between reported no start.
    EXPECT_EQ(Events("levelAdStart"), 2);

    // The count stands at 2 here, which with the shipped period of 5 would give another short ad.
    // A period of 0 makes the next one long whatever the count, while ads stay enabled and the
    // level period stays 3.
    game->GameConfiguration->SetRemoteConfigValues(
        "0", 0.004, true, 5.0f, 3, /*rewardedVideoCyclePeriod*/ 0, 25, false, 5, 1, 10, 2, 2, 3,
        -10, 4, -20, 15, -30, 30, "50", 15.0f, true, true);
    sdk.CloseInterstitial();
    Reload();
    ASSERT_TRUE(Break());
    EXPECT_EQ(sdk.shown.back().adType, AdType::NonSkippableVideo);
}

TEST_F(AdControllerTest, EveryShownAdContinuesExactlyOnce) {
    // Closed twice.
    ASSERT_TRUE(Break());
    sdk.CloseInterstitial();
    sdk.CloseInterstitial();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(Events("levelAdFinish"), 1);

    // A video closed early still goes on, and reports the level of that moment.
    Reload();
    // The first ad brought the count to 1 and these four bring it to 5, so the next break takes
    // the video. With one continuation each that makes 5, and the video's makes 6.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Break());
        sdk.CloseInterstitial();
        Reload();
    }
    ASSERT_TRUE(Break());
    ASSERT_EQ(sdk.shown.back().adType, AdType::NonSkippableVideo);
    // The level changes between showing and closing, so a finish event carrying 4 proves that the
    // level is read at the close.
    PlayerProfile::SetCurrentLevel(4);
    sdk.CloseVideo(false);
    EXPECT_EQ(continued, 6);
    // A named copy, because the reference taken from it below must stay valid through the checks.
    auto events = analytics.Events();
    const auto& finish = events.back();
    EXPECT_EQ(finish.name, "levelAdFinish");
    EXPECT_EQ(std::get<int>(*finish.params.Find("levelIndex")), 4);

    // Never closed: the watchdog goes on after the ad's length and the margin, once.
    Reload();
    test::LogCapture log;
    ASSERT_TRUE(Break());
    // The video reset the count, so this is a short ad with a limit of 30 + 10 = 40 seconds. At
    // 39.9 it is still waiting, and the next 0.2 brings the total to 40.1 and releases the game.
    ads->Update(39.9f);
    EXPECT_EQ(continued, 6);
    EXPECT_TRUE(ads->AdOnScreen());
    ads->Update(0.2f);
    EXPECT_EQ(continued, 7);
    EXPECT_TRUE(log.Contains("LevelInterstitial"));
    sdk.CloseInterstitial();  // late: nothing more
    ads->Update(100);
    EXPECT_EQ(continued, 7);

    // One that fails to open goes on at once.
    Reload();
    sdk.showSucceeds = false;
    // The break still reports true although nothing opened, as the caller's continuation has
    // already run and the caller must not go on a second time by itself.
    ASSERT_TRUE(Break());
    EXPECT_EQ(continued, 8);
    EXPECT_FALSE(ads->AdOnScreen());
    // Breaks ended by the watchdog or by a failed opening also report their finish, so the starts
    // and finishes stay paired.
    EXPECT_EQ(Events("levelAdFinish"), Events("levelAdStart"));
}

TEST_F(AdControllerTest, ACallbackFromAnotherThreadRunsOnTheNextFrame) {
    ASSERT_TRUE(Break());
    std::thread sdkThread([this] { sdk.CloseInterstitial(); });
    // Joining first guarantees that the callback has been made, so a count still at 0 shows it was
    // queued and not merely late. The frame then runs it on the main thread.
    sdkThread.join();
    EXPECT_EQ(continued, 0);
    engine.Frame(0.02f);
    EXPECT_EQ(continued, 1);
    // A callback queued for a controller that is gone by the next frame is dropped.
    ASSERT_TRUE((Reload(), Break()));
    std::thread late([this] { sdk.CloseInterstitial(); });
    late.join();
    // The callback is already queued when the controller goes, so the frame below has to notice
    // that its target no longer exists. The reset in TearDown then finds an empty pointer and does
    // nothing.
    ads.reset();
    engine.Frame(0.02f);
    EXPECT_EQ(continued, 1);
}

TEST_F(AdControllerTest, TheKeyNeverReachesTheLog) {
    // Capturing starts before the second controller is built, so its start with the key is covered
    // as well as a full break.
    test::LogCapture log;
    AdController again(game->GameConfiguration, settings);
    ASSERT_TRUE(Break());
    sdk.CloseInterstitial();
    EXPECT_FALSE(log.Contains("0123abcd"));
}

// Everything the controller says to the fake SDK and hears from it, one case a row: what a
// call returns, the lines it logs (on the main thread, by the next frame), the ads it hides
// and shows. Each of the SDK's 17 callbacks writes its own text; a banner is asked for with
// its screen's placement (the level result's is empty), after hiding any banner; the doubled
// reward's video counts as ready only when its placement allows it and it is loaded.
TEST_F(AdControllerTest, WhatTheSdkIsToldAndAskedGoesThroughOneTable) {
    using Banner = AdController::BannerType;
    using Run = std::function<std::string(AdController&, FakeAdService&)>;
    // Wraps a bare SDK callback as a table row. It returns empty text, so the row's transcript
    // consists of what the controller logs, hides and shows in response.
    auto call = [](std::function<void(FakeAdService&)> f) -> Run {
        return [f](AdController&, FakeAdService& s) {
            f(s);
            return std::string();
        };
    };
    auto banner = [](Banner type) -> Run {
        return [type](AdController& a, FakeAdService&) {
            a.ShowBanner(type);
            return std::string();
        };
    };
    // Answers with text of its own, which becomes the first part of the transcript. These rows
    // expect nothing after it, so asking must neither log nor touch the SDK.
    auto ready = [](AdController& a, FakeAdService&) {
        return std::string(a.RewardedVideoLoaded() ? "ready" : "not ready");
    };
    const struct {
        const char* name;
        // An ad type missing here counts as not loaded, whereas a placement missing from the next
        // map counts as allowed. Empty maps therefore mean that nothing is loaded and nothing is
        // barred.
        std::map<int, bool> loaded;
        std::map<std::string, bool> allowed;
        Run run;
        std::string expected;
    } cases[] = {
        {"interstitial loaded",
         {},
         {},
         call([](auto& s) { s.interstitial->onInterstitialLoaded(true); }),
         "log Interstitial loaded"},
        {"interstitial failed",
         {},
         {},
         call([](auto& s) { s.interstitial->onInterstitialFailedToLoad(); }),
         "log Interstitial failed"},
        {"interstitial shown",
         {},
         {},
         call([](auto& s) { s.interstitial->onInterstitialShown(); }),
         "log Interstitial opened"},
        {"interstitial closed",
         {},
         {},
         call([](auto& s) { s.interstitial->onInterstitialClosed(); }),
         "log Interstitial closed"},
        {"interstitial clicked",
         {},
         {},
         call([](auto& s) { s.interstitial->onInterstitialClicked(); }),
         "log Interstitial clicked"},
        {"interstitial expired",
         {},
         {},
         call([](auto& s) { s.interstitial->onInterstitialExpired(); }),
         "log Interstitial expired"},
        {"banner loaded",
         {},
         {},
         call([](auto& s) { s.banner->onBannerLoaded(false); }),
         "log banner loaded"},
        {"banner failed",
         {},
         {},
         call([](auto& s) { s.banner->onBannerFailedToLoad(); }),
         "log banner failed"},
        {"banner shown",
         {},
         {},
         call([](auto& s) { s.banner->onBannerShown(); }),
         "log banner opened"},
        {"banner clicked",
         {},
         {},
         call([](auto& s) { s.banner->onBannerClicked(); }),
         "log banner clicked"},
        {"banner expired",
         {},
         {},
         call([](auto& s) { s.banner->onBannerExpired(); }),
         "log banner expired"},
        {"video loaded",
         {},
         {},
         call([](auto& s) { s.video->onNonSkippableVideoLoaded(true); }),
         "log NonSkippable Video loaded"},
        {"video failed",
         {},
         {},
         call([](auto& s) { s.video->onNonSkippableVideoFailedToLoad(); }),
         "log NonSkippable Video failed to load"},
        {"video shown",
         {},
         {},
         call([](auto& s) { s.video->onNonSkippableVideoShown(); }),
         "log NonSkippable Video opened"},
        {"video closed watched",
         {},
         {},
         call([](auto& s) { s.video->onNonSkippableVideoClosed(true); }),
         "log NonSkippable Video, finished:True"},
        {"video closed early",
         {},
         {},
         call([](auto& s) { s.video->onNonSkippableVideoClosed(false); }),
         "log NonSkippable Video, finished:False"},
        {"video finished",
         {},
         {},
         call([](auto& s) { s.video->onNonSkippableVideoFinished(); }),
         "log NonSkippable Video finished"},
        {"video expired",
         {},
         {},
         call([](auto& s) { s.video->onNonSkippableVideoExpired(); }),
         "log NonSkippable Video expired"},
        {"lobby banner",
         {{AdType::Banner, true}},
         {},
         banner(Banner::StartScreen),
         "hide 4 | show 16 LobbyBanner"},
        {"level banner",
         {{AdType::Banner, true}},
         {},
         banner(Banner::LevelScreen),
         "hide 4 | show 16 LevelBanner"},
        {"level result banner",
         {{AdType::Banner, true}},
         {},
         banner(Banner::LevelResultScreen),
         "hide 4 | show 16 "},
        {"level result banner barred",
         {{AdType::Banner, true}},
         {{"", false}},
         banner(Banner::LevelResultScreen),
         "hide 4"},
        {"lobby banner barred",
         {{AdType::Banner, true}},
         {{"LobbyBanner", false}},
         banner(Banner::StartScreen),
         "hide 4"},
        {"level banner not loaded",
         {{AdType::Interstitial, true}},
         {},
         banner(Banner::LevelScreen),
         "hide 4"},
        {"banner hidden",
         {{AdType::Banner, true}},
         {},
         [](AdController& a, FakeAdService&) {
             // The row before this one ended without a banner on show, and the request to hide is
             // still passed on to the SDK.
             a.HideBanner();
             return std::string();
         },
         "hide 4"},
        {"video loaded and allowed", {{AdType::NonSkippableVideo, true}}, {}, ready, "ready"},
        {"video loaded, its placement barred",
         {{AdType::NonSkippableVideo, true}},
         {{"LevelNonSkippable", false}},
         ready,
         "not ready"},
        {"video loaded, another placement barred",
         {{AdType::NonSkippableVideo, true}},
         {{"LevelInterstitial", false}},
         ready,
         "ready"},
        {"video allowed, not loaded",
         {{AdType::Interstitial, true}, {AdType::Banner, true}},
         {},
         ready,
         "not ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller and one SDK serve all the rows, so the inputs are replaced and the
        // recordings emptied each time. The log capture is new in every round for the same reason.
        sdk.loaded = c.loaded;
        sdk.allowed = c.allowed;
        sdk.shown.clear();
        sdk.hidden.clear();
        test::LogCapture log;
        std::string transcript = c.run(*ads, sdk);
        // Log lines may wait for the main thread's next frame, so the frame must run before they
        // are collected.
        engine.Frame(0.02f);
        auto add = [&transcript](const std::string& part) {
            transcript += (transcript.empty() ? "" : " | ") + part;
        };
        // Parts are gathered by kind, log lines first, then hides, then shows, and not in the
        // order of the calls. A lobby banner thus reads "hide 4 | show 16 LobbyBanner".
        for (const auto& line : log.Lines()) add("log " + line.text);
        for (int type : sdk.hidden) add("hide " + std::to_string(type));
        for (const auto& shown : sdk.shown)
            add("show " + std::to_string(shown.adType) + " " + shown.placement);
        EXPECT_EQ(transcript, c.expected);
    }
}

}  // namespace
}  // namespace tw
