/*
 * Plays simulated ads against the autoplay bot inside one process and measures how long after Show
 * each ad closes. In every frame the bot acts first and the engine then steps; the ad service
 * reports the close to Closings, which notes the engine's time. The test compares that with the
 * settings and watches that no touch shows up in the game's input.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Autoplay.h"
#include "platform/ads/DesktopAdService.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Closings final : InterstitialCallbacks, NonSkippableVideoCallbacks {
    Engine* engine = nullptr;
    std::vector<double> closedAt;
    void onInterstitialLoaded(bool) override {}
    void onInterstitialFailedToLoad() override {}
    void onInterstitialShown() override {}
    // Unscaled time, so a game paused under the ad would not stop the measurement. The engine
    // pointer must be set before a close can arrive.
    void onInterstitialClosed() override { closedAt.push_back(engine->time().unscaledTime()); }
    void onInterstitialClicked() override {}
    void onInterstitialExpired() override {}
    void onNonSkippableVideoLoaded(bool) override {}
    void onNonSkippableVideoFailedToLoad() override {}
    void onNonSkippableVideoShown() override {}
    void onNonSkippableVideoClosed(bool) override {
        closedAt.push_back(engine->time().unscaledTime());
    }
    void onNonSkippableVideoFinished() override {}
    void onNonSkippableVideoExpired() override {}
};

// The bot's finger goes through the same input as a person's: it closes an interstitial
// as soon as the button shows, sits out a video, and its taps on an ad never reach the game.
TEST(AutoplayAdsTest, TheBotClosesAnInterstitialAtOnceAndWaitsOutAVideo) {
    test::LogCapture log;
    AdSettings settings;
    settings.loadSeconds = 1;
    settings.interstitialCloseAfter = 3;
    settings.interstitialSeconds = 30;
    settings.videoSeconds = 6;
    struct Case {
        int type;
        double closesAfter;
    };
    for (Case c : {Case{AdType::Interstitial, settings.interstitialCloseAfter},
                   Case{AdType::NonSkippableVideo, settings.videoSeconds}}) {
        SCOPED_TRACE(c.type);
        Engine engine;
        DesktopAdService ads(engine, settings, 1);
        AdService::Install(&ads);
        Closings closings;
        closings.engine = &engine;
        ads.SetInterstitialCallbacks(&closings);
        ads.SetNonSkippableVideoCallbacks(&closings);
        ads.Initialize("", AdType::Interstitial | AdType::NonSkippableVideo, true);
        std::ostringstream out;
        Autoplay bot({}, out);
        auto frame = [&] {
            bot.Apply(engine);
            engine.Frame(kFrame);
        };
        // 90 frames are 1.5 seconds, longer than the 1 second of loading, so the ad is ready to
        // show.
        for (int i = 0; i < 90; ++i) frame();
        ASSERT_TRUE(ads.Show(c.type, "P"));
        double shownAt = engine.time().unscaledTime();
        bool touched = false;
        // The limit of 40 seconds lies beyond the interstitial's full 30, so a bot that never taps
        // fails the checks below instead of hanging the test.
        while (closings.closedAt.empty() && engine.time().unscaledTime() < shownAt + 40) {
            frame();
            touched |= !Input::Of(engine).touches().empty();
        }
        ASSERT_EQ(closings.closedAt.size(), 1u);
        // Pressed in the first frame after the button shows, lifted in the next.
        EXPECT_NEAR(closings.closedAt[0] - shownAt, c.closesAfter, 4 * kFrame);
        // Another half second would catch a second close or a touch that reaches the game late.
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_FALSE(touched);
        EXPECT_TRUE(Input::Of(engine).touches().empty());
        EXPECT_EQ(closings.closedAt.size(), 1u);
        // The service dies with this pass of the loop, so its pointer is withdrawn first.
        AdService::Install(nullptr);
    }
}

}  // namespace
}  // namespace tw
